"""Answers cut short or framed wrong: each fails its download with one line,
stores nothing and leaves the folder as it was. The sample site sends each
exactly as written (its "head" routes); each row is one run, one category of
scenarios/answers with one template."""

import gzip
import json
import os
import shutil
import tempfile
import unittest

import harness
import server
from harness import SITE, nl, run
from test_menu import listing

S = "http://template-site.invalid/soft/2040/"
EARLIER = {"早先.zip": b"stored by an earlier run"}
CUT_CHUNKS = "transfer closed with outstanding read data remaining"


def templates_scenario(test, templates, listing_route=None):
    """A scenario of its own, in a folder removed when `test` ends: category
    1's listing page (answered by `listing_route` when given) linking one
    detail page for each (title, download route) of `templates`, each linking
    its download /soft/2040/<n>.zip. Returns its folder."""
    folder = tempfile.mkdtemp(prefix="deckfetch-answers-")
    test.addCleanup(shutil.rmtree, folder, True)
    links = "".join(f'<h2><a href="ppt/{n}.html" target="_blank">{title}</a></h2>\n'
                    for n, (title, _) in enumerate(templates))
    with open(os.path.join(folder, "listing.html"), "w", encoding="utf-8") as f:
        f.write(f"<html><body>\n{links}</body></html>\n")
    routes = {"/moban/jianjie//ppt_jianjie_1.html": dict({"page": "listing.html"}, **(listing_route or {}))}
    for n, (title, download) in enumerate(templates):
        with open(os.path.join(folder, f"detail-{n}.html"), "w", encoding="utf-8") as f:
            f.write(f'<html><body>\n<h1>{title}</h1>\n<a href="{SITE}/soft/2040/{n}.zip" target="_blank"> '
                    "第一PPT素材下载（网通电信双线） </a>\n</body></html>\n")
        routes[f"/ppt/{n}.html"] = {"page": f"detail-{n}.html"}
        routes[f"/soft/2040/{n}.zip"] = download
    with open(os.path.join(folder, "site.json"), "w", encoding="utf-8") as f:
        json.dump({"routes": routes}, f, ensure_ascii=False)
    return folder


def no_length(value):
    return f"the answer's Content-Length \"{value}\" is no length"


def no_field(line):
    return f"the answer's head holds a line that is no header field: \"{line}\""


class Answers(unittest.TestCase):
    def test_a_cut_or_misframed_download_stores_nothing(self):
        rows = [
            # category, slug, why the download fails
            (1, "jianjie", CUT_CHUNKS),  # cut after 1,200,000 of 2,000,000 bytes
            (2, "danya", CUT_CHUNKS),  # cut inside the first chunk
            (3, "shangwu", CUT_CHUNKS),  # cut after 16 whole chunks: no last chunk
            (4, "yishu", CUT_CHUNKS),  # "Chunked"
            (5, "katong", CUT_CHUNKS),  # beside a Content-Length of 2,000,000
            (6, "aiqing", "Illegal or missing hexadecimal sequence in chunked-encoding"),  # a chunk size "zz"
            (7, "jianzhu", no_length("+100000")),
            (9, "shishang", "transfer closed with 50000 bytes remaining to read"),  # "100000, 100000"
            (10, "ziran", no_length("100000abc")),
            (11, "renwu", no_length("1e5")),
            (12, "zhiwu", no_length("1000, 500")),  # two headers
            (13, "liti", no_length("99999999999999999999")),  # 1,000 bytes sent
            (14, "zhongguofeng", "The requested URL returned error: 204"),
            (15, "keji", "The requested URL returned error: 205"),
            (16, "jiaoyu", "The requested URL returned error: 206"),  # bytes 0-499/1000
            # a header line with a blank in its name, before a Content-Length of 2,000,000; 1,000 sent
            (19, "tiyu", no_field("X Bad : y")),
            # "Content-Length: 1000" folded onto a second line, read unfolded
            (20, "dangzheng", no_length("1000 000")),
            # a line without a colon after "Server: sample", before a Content-Length of 2,000,000; 1,000 sent:
            # libcurl reads no further than the line before
            (22, "lvyou", "the answer's head cannot be read after \"Server: sample\": Header without colon"),
            (23, "yixue", "the answer's head is larger than 307200 bytes"),  # 5,000 lines of 74 bytes
        ]
        for number, slug, why in rows:
            with self.subTest(slug=slug):
                r = run(f"{number}\n", "answers", preload=EARLIER, timeout=60)
                self.assertEqual(r.rc, 1, r.stderr)
                self.assertEqual(r.stderr, nl(f"deckfetch: error: downloading {S}{slug}.zip: {why}\n"))
                self.assertEqual(r.lines, [listing("moban", slug)])
                # no .part, no file under the title: the folder as it was
                self.assertEqual(r.files, EARLIER)

    def test_one_length_in_a_list_is_the_length(self):
        r = run("8\n", "answers", preload=EARLIER, timeout=60)
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.lines, [listing("moban", "gudian"), f"['{S}gudian.zip'] <重复长度>下载完毕", "1"])
        self.assertEqual(r.files, dict(EARLIER, **{"重复长度.zip": server.generated_bytes(100000, 108)}))
        self.assertEqual([q["path"] for q in r.requests], ["/moban/gudian//ppt_gudian_1.html"] * 2 +
                         ["/ppt/gudian.html", "/soft/2040/gudian.zip"])

    def test_a_body_longer_than_its_length_is_stored_as_far_as_its_length(self):
        # 3,000 bytes after a Content-Length of 1,000: the file is the first 1,000.
        r = run("21\n", "answers", timeout=60)
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.lines, [listing("moban", "junshi"), f"['{S}junshi.zip'] <多于长度>下载完毕", "1"])
        self.assertEqual(r.files, {"多于长度.zip": server.generated_bytes(3000, 121)[:1000]})

    def test_a_page_takes_its_chunks_and_not_a_length_that_is_none(self):
        # In chunks beside a Content-Length of 5: the chunks frame it.
        r = run("17\n", "answers", timeout=60)
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.files, {"分块页面.zip": server.generated_bytes(3000, 117)})

        page = listing("moban", "jingji")
        r = run("18\n", "answers", preload=EARLIER, timeout=60)
        self.assertEqual(r.rc, 1, r.stderr)
        self.assertEqual(r.stderr, nl(f"deckfetch: error: fetching {page}: {no_length('1e5')}\n"))
        self.assertEqual(r.files, EARLIER)

    def test_a_download_whose_head_is_not_read_alike_stores_nothing(self):
        def status_line(line):
            return f"the answer's status line \"{line}\" cannot be read"

        rows = []
        # libcurl reads the code after any run of blanks, tabs, form feeds and
        # carriage returns; HTTP has one blank there.
        for i, between in enumerate(("  ", " \t", " \f", " \r")):
            heads = [
                ([f"HTTP/1.1{between}404 Not Found", "Content-Length: 1000"], {}, status_line(f"HTTP/1.1{between}404 Not Found")),
                ([f"HTTP/1.1{between}206 Partial Content", "Content-Range: bytes 0-499/1000", "Content-Length: 500"],
                 {"bytes": 500}, status_line(f"HTTP/1.1{between}206 Partial Content")),
                ([f"HTTP/1.1{between}200 OK", "Content-Length: 1e5"], {"bytes": 50000},
                 status_line(f"HTTP/1.1{between}200 OK")),
                ([f"HTTP/1.1{between}302 Found", "Location: /soft/2040/moved.zip", "Content-Length: 0"], {"bytes": 0},
                 status_line(f"HTTP/1.1{between}302 Found")),
            ]
            # Emulated, where a run costs seconds, each separator meets one of
            # the four heads.
            rows += [heads[i]] if harness.EMULATED else heads
        rows += [
            # a tab for the blank, which libcurl refuses by itself
            (["HTTP/1.1\t404 Not Found", "Content-Length: 1000"], {}, "Unsupported HTTP version in response"),
            (["http/1.1 404 Not Found", "Content-Length: 1000"], {}, status_line("http/1.1 404 Not Found")),
            # one line past libcurl's bound for a line, which it calls "Out of memory"
            (["HTTP/1.1 200 OK", "X-Long: " + "x" * 102400, "Content-Length: 1000"], {},
             "the answer's head is too large: one of its lines is longer than 102400 bytes"),
            (["HTTP/1.1 200 OK", "Transfer-Encoding: gzip, chunked"], {"chunks": 1000},
             "the answer's Transfer-Encoding \"gzip, chunked\" is refused: only chunked is read"),
            # libcurl frames the body by the field's first line alone, which names no coding: it would
            # store the chunks' size lines with the bytes
            (["HTTP/1.1 200 OK", "Transfer-Encoding:", " chunked"], {"chunks": 1000},
             "the answer's Transfer-Encoding \"chunked\" is refused: it is folded over more than one line"),
            (["HTTP/1.1 200 OK", " X-Folded: onto the status line", "Content-Length: 1000"], {},
             "the answer's head cannot be read after \"HTTP/1.1 200 OK\": the line after it is folded onto no "
             "header field"),
            (["HTTP/1.1 101 Switching Protocols", "Upgrade: x"], {}, "The requested URL returned error: 101"),
        ]
        for head, body, why in rows:
            with self.subTest(head=head[:2]):
                route = dict({"head": head, "bytes": 1000, "seed": 130}, **body)
                r = run("1\n", templates_scenario(self, [("回答", route)]), preload=EARLIER, timeout=60)
                self.assertEqual(r.rc, 1, r.stderr)
                self.assertEqual(r.stderr, nl(f"deckfetch: error: downloading {S}0.zip: {why}\n"))
                self.assertEqual(r.files, EARLIER)
                self.assertNotIn("/soft/2040/moved.zip", [q["path"] for q in r.requests])

    def test_what_http_allows_is_read(self):
        body = server.generated_bytes(3000, 131)
        packed = gzip.compress(body, mtime=0)
        templates = [
            # a folded line, its fold read as a blank
            ("折叠", {"head": ["HTTP/1.1 200 OK", "X-Folded: a", " b", "\tc", "Content-Length: 3000"]}),
            ("无原因", {"head": ["HTTP/1.1 200", "Content-Length: 3000"]}),
            ("临时回答", {"head": ["HTTP/1.1 100 Continue", "", "HTTP/1.1 103 Early Hints",
                                  "Link: </a.css>; rel=preload", "", "HTTP/1.1 200 OK", "Content-Length: 3000"]}),
            ("尾部字段", {"head": ["HTTP/1.1 200 OK", "Transfer-Encoding: chunked"], "chunks": 1000,
                       "trailer": ["X-Checksum: 1"]}),
            # a download is stored as it came, never decoded
            ("压缩", {"head": ["HTTP/1.1 200 OK", "Content-Encoding: gzip", f"Content-Length: {len(packed)}"],
                     "gzip": True}),
        ]
        for _, route in templates:
            route.update(bytes=3000, seed=131)
        # the pages in gzip, though no one asked for it
        folder = templates_scenario(self, templates, {"gzip": True})
        with open(os.path.join(folder, "site.json"), encoding="utf-8") as f:
            scenario = json.load(f)
        for path, route in scenario["routes"].items():
            if path.startswith("/ppt/"):
                route["gzip"] = True
        with open(os.path.join(folder, "site.json"), "w", encoding="utf-8") as f:
            json.dump(scenario, f, ensure_ascii=False)

        r = run("1\n", folder, timeout=120)
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.lines, [listing("moban", "jianjie")] +
                         [f"['{S}{n}.zip'] <{title}>下载完毕" for n, (title, _) in enumerate(templates)] + ["1"])
        self.assertEqual(r.files, {"折叠.zip": body, "无原因.zip": body, "临时回答.zip": body, "尾部字段.zip": body,
                                   "压缩.zip": packed})
        # HTTP/1.1, each request as curl sends it: no Accept-Encoding, no Connection
        for q in r.requests:
            with self.subTest(path=q["path"]):
                self.assertEqual(q["version"], "HTTP/1.1")
                names = [name.lower() for name, _ in q["headers"]]
                self.assertNotIn("accept-encoding", names)
                self.assertNotIn("connection", names)
                self.assertNotIn("te", names)

    def test_a_page_the_site_refuses_or_that_is_cut_ends_the_run(self):
        later = "; a later run counts the downloads already stored as stored"
        date = "Wed, 21 Oct 2015 07:28:00 GMT"
        rows = [
            # the listing page's head, how its body is sent, why it fails
            (["HTTP/1.1 429 Too Many Requests", "Retry-After: 120"], {},
             f"the site answered with status 429 instead of the page, asking to retry after \"120\"{later}"),
            (["HTTP/1.1 503 Service Unavailable", f"Retry-After: {date}"], {},
             f"the site answered with status 503 instead of the page, asking to retry after \"{date}\"{later}"),
            (["HTTP/1.1 500 Internal Server Error"], {}, f"the site answered with status 500 instead of the page{later}"),
            (["HTTP/1.1 426 Upgrade Required", "Upgrade: HTTP/2.0"], {},
             f"the site answered with status 426 instead of the page{later}"),
            (["HTTP/1.1 505 HTTP Version Not Supported"], {},
             f"the site answered with status 505 instead of the page{later}"),
            (["HTTP/1.1 200 OK", "Content-Encoding: compress"], {},
             "the page's Content-Encoding \"compress\" is none the program decodes"),
            # whole chunks, the last one too, of gzip data without its last 8 bytes (its check sum and length)
            (["HTTP/1.1 200 OK", "Content-Encoding: gzip", "Transfer-Encoding: chunked"],
             {"gzip": True, "trim": 8, "chunks": 64}, "the page's gzip data is cut short"),
            # gzip data cut inside what it packs, to the connection's end
            (["HTTP/1.1 200 OK", "Content-Encoding: gzip"], {"gzip": True, "trim": 30},
             "the page's gzip data is cut short"),
            (["HTTP/1.1 200 OK", "Content-Encoding: gzip, gzip, gzip, gzip, gzip, gzip"], {},
             "the page's Content-Encoding \"gzip, gzip, gzip, gzip, gzip, gzip\" names more than 5 codings"),
        ]
        page = listing("moban", "jianjie")
        for head, sent, why in rows:
            with self.subTest(head=head):
                # the listing page after the head, to the connection's end
                folder = templates_scenario(self, [("回答", {"bytes": 1000})], dict({"head": head}, **sent))
                r = run("1\n", folder, preload=EARLIER, timeout=60)
                self.assertEqual(r.rc, 1, r.stderr)
                self.assertEqual(r.stderr, nl(f"deckfetch: error: fetching {page}: {why}\n"))
                self.assertEqual(r.lines, [])
                self.assertEqual(r.files, EARLIER)


if __name__ == "__main__":
    harness.main()
