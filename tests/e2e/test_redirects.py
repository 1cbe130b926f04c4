"""Redirects: up to five are followed, of every kind and relative ones
too, for a page and for a download; a sixth, or a loop, fails. Only 301,
302, 303, 307 and 308 are followed: any other response is a page's
answer, and fails a download."""

import unittest

import harness
import server
from harness import SITE, run
from test_menu import listing

S = "http://template-site.invalid/soft/2031/"
D = "http://template-site.invalid/soft/2032/"
TOO_MANY = "too many redirects: Maximum (5) redirects followed"
FOLLOWED = [SITE + "/t/followed.html", SITE + "/ppt/followed.html"]
OWN = SITE + "/ppt/own.html"   # named by the body of the redirect response itself


def is_subsequence(wanted, seen):
    rest = iter(seen)
    return all(any(w == s for s in rest) for w in wanted)


class Redirects(unittest.TestCase):
    def test_five_redirects_of_every_kind_are_followed(self):
        r = run("1\n", "redirect")
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.lines, [listing("moban", "jianjie"), f"['{S}five.zip'] <五次跳转>下载完毕", "1"])
        self.assertEqual(r.files, {"五次跳转.zip": server.generated_bytes(3000, 91)})
        paths = [q["path"] for q in r.requests]
        self.assertEqual(paths[:6], ["/moban/jianjie//ppt_jianjie_1.html", "/p5/1", "/p5/2", "/p5/3",
                                     "/p5/4", "/moban/jianjie/listing-five.html"])
        self.assertEqual(paths[-6:], ["/soft/2031/five.zip", "/d5/1", "/d5/2", "/d5/3", "/d5/4",
                                      "/files/five.zip"])

    def test_relative_locations_resolve_against_the_address(self):
        r = run("6\n", "redirect")
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.files, {"相对跳转.zip": server.generated_bytes(3000, 93)})
        paths = [q["path"] for q in r.requests]
        self.assertEqual(paths[:2], ["/moban/aiqing//ppt_aiqing_1.html", "/moban/aiqing//sub/list.html"])
        self.assertEqual(paths[-2:], ["/soft/2031/rel.zip", "/soft/mirror/rel.zip?v=1"])

    def test_each_kind_of_response_and_location(self):
        """(answer, what the site does, error line or None, targets requested
        in this order, targets never requested, files stored)"""
        def page(slug, *then):
            return [listing("moban", slug), *then]
        ok = {"跳转meirong.zip": server.generated_bytes(4000, 94)}
        cases = [
            ("7", "page 301", None, page("jianzhu", *FOLLOWED), [OWN], {}),
            ("8", "page 302", None, page("gudian", *FOLLOWED), [OWN], {}),
            ("9", "page 303", None, page("shishang", *FOLLOWED), [OWN], {}),
            ("10", "page 307", None, page("ziran", *FOLLOWED), [OWN], {}),
            ("11", "page 308", None, page("renwu", *FOLLOWED), [OWN], {}),
            ("12", "page 300: its body stands", None, page("zhiwu", OWN), FOLLOWED[:1], {}),
            ("13", "page 304: no body", None, page("liti"), FOLLOWED[:1] + [OWN], {}),
            ("14", "page 305: its body stands", None, page("zhongguofeng", OWN), FOLLOWED[:1], {}),
            ("15", "page 306: its body stands", None, page("keji", OWN), FOLLOWED[:1], {}),
            ("16", "#frag: the page itself, a loop", f"fetching {listing('moban', 'jiaoyu')}: {TOO_MANY}",
             page("jiaoyu") * 6, [SITE + "/moban/jiaoyu//"], {}),
            ("17", "?q", None, page("canyin", listing("moban", "canyin") + "?q", FOLLOWED[1]), [OWN], {}),
            ("18", "../x", None, page("jingji", SITE + "/moban/jingji/x", FOLLOWED[1]), [OWN], {}),
            ("19", "//host/x", None,
             page("tiyu", "http://mirror.template-site.invalid/t/followed.html", FOLLOWED[1]), [OWN], {}),
            ("20", "empty Location: not followed", None, page("dangzheng", OWN), FOLLOWED[:1], {}),
            ("28", "two Locations: the first stands", None, page("fangdichan", *FOLLOWED),
             [SITE + "/t/second.html", OWN], {}),
            ("21", "non-ASCII Location", None,
             page("junshi", SITE + "/sp%20ace/%C3%A9.html", FOLLOWED[1]), [OWN], {}),
            ("22", "download 300", f"downloading {D}lvyou.zip: The requested URL returned error: 300",
             page("lvyou", D + "lvyou.zip"), [SITE + "/files/ok.zip"], {}),
            ("23", "download 304", f"downloading {D}yixue.zip: The requested URL returned error: 304",
             page("yixue", D + "yixue.zip"), [SITE + "/files/ok.zip"], {}),
            ("24", "download 305", f"downloading {D}qiche.zip: The requested URL returned error: 305",
             page("qiche", D + "qiche.zip"), [SITE + "/files/ok.zip"], {}),
            ("25", "download 306", f"downloading {D}gongye.zip: The requested URL returned error: 306",
             page("gongye", D + "gongye.zip"), [SITE + "/files/ok.zip"], {}),
            ("26", "download to file:",
             f"downloading {D}jixie.zip: redirect to another scheme: file:///etc/hostname",
             page("jixie", D + "jixie.zip"), [], {}),
            ("27", "302 with an endless body", None, page("meirong", D + "meirong.zip", SITE + "/files/ok.zip"),
             [], ok),
            ("2", "six page redirects", f"fetching {listing('moban', 'danya')}: {TOO_MANY}",
             page("danya", *[SITE + f"/p6/{i}" for i in range(1, 6)]), [SITE + "/moban/jianjie/listing-five.html"],
             {}),
            ("3", "six download redirects", f"downloading {S}six.zip: {TOO_MANY}",
             page("shangwu", S + "six.zip", *[SITE + f"/d6/{i}" for i in range(1, 6)]), [SITE + "/files/six.zip"],
             {}),
            ("4", "page loop", f"fetching {listing('moban', 'yishu')}: {TOO_MANY}",
             page("yishu", SITE + "/loop/a", SITE + "/loop/b"), [], {}),
            ("5", "download loop", f"downloading {S}loop.zip: {TOO_MANY}", page("katong", *[S + "loop.zip"] * 6), [],
             {}),
        ]
        for answer, what, error, seen, unseen, files in cases:
            with self.subTest(what):
                # the endless body is the thing to beat: a run that reads it never ends
                r = run(answer + "\n", "redirect", timeout=60)
                self.assertEqual(r.rc, 1 if error else 0, (r.stderr, r.stdout[-300:], r.targets))
                self.assertEqual(r.stderr.rstrip("\r\n"), f"deckfetch: error: {error}" if error else "")
                self.assertTrue(is_subsequence(seen, r.targets), r.targets)
                for target in unseen:
                    self.assertNotIn(target, r.targets)
                self.assertEqual(r.files, files)   # nothing else stored, no temporary file left
                if error:
                    lines = [] if error.startswith("fetching") else [seen[0]]
                elif files:
                    lines = [seen[0], f"['{D}meirong.zip'] <跳转meirong>下载完毕", "1"]
                else:
                    lines = [seen[0], "1"]
                self.assertEqual(r.lines, lines)
                if files:
                    starts = {t: q["start"] for t, q in zip(r.targets, r.requests)}
                    # the redirect's body is left unread: the next hop follows its headers
                    self.assertLess(starts[SITE + "/files/ok.zip"] - starts[D + "meirong.zip"], 5)


    def test_a_sixth_redirect_or_a_loop_fails(self):
        cases = [
            ("2\n", "fetching " + listing("moban", "danya")),
            ("3\n", "downloading " + S + "six.zip"),
            ("4\n", "fetching " + listing("moban", "yishu")),
            ("5\n", "downloading " + S + "loop.zip"),
        ]
        for answer, doing in cases:
            with self.subTest(answer=answer):
                r = run(answer, "redirect", timeout=30)   # a loop followed without end fails here
                self.assertEqual(r.rc, 1)
                self.assertEqual(r.stderr.rstrip("\r\n"), f"deckfetch: error: {doing}: {TOO_MANY}")
                self.assertEqual(r.files, {})   # nothing stored, no temporary file left
                self.assertNotIn("/files/six.zip", [q["path"] for q in r.requests])


if __name__ == "__main__":
    harness.main()
