"""Redirects: up to five are followed, of every kind and relative ones
too, for a page and for a download; a sixth, or a loop, fails."""

import unittest

import harness
import server
from harness import run
from test_menu import listing

S = "http://template-site.invalid/soft/2031/"
TOO_MANY = "too many redirects: Maximum (5) redirects followed"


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
