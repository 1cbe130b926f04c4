"""Answers cut short or framed wrong: each fails its download with one line,
stores nothing and leaves the folder as it was. The sample site sends each
exactly as written (its "head" routes); each row is one run, one category of
scenarios/answers with one template."""

import unittest

import harness
import server
from harness import nl, run
from test_menu import listing

S = "http://template-site.invalid/soft/2040/"
EARLIER = {"早先.zip": b"stored by an earlier run"}
REFUSED_CODING = "the answer's Transfer-Encoding \"%s\" is refused: a download is asked for in HTTP/1.0, " \
                 "which has none"


def no_length(value):
    return f"the answer's Content-Length \"{value}\" is no length"


def no_field(line):
    return f"the answer's head holds a line that is no header field: \"{line}\""


class Answers(unittest.TestCase):
    def test_a_cut_or_misframed_download_stores_nothing(self):
        rows = [
            # category, slug, why the download fails
            (1, "jianjie", REFUSED_CODING % "chunked"),  # cut after 1,200,000 of 2,000,000 bytes
            (2, "danya", REFUSED_CODING % "chunked"),  # cut inside the first chunk
            (3, "shangwu", REFUSED_CODING % "chunked"),  # cut after 16 whole chunks
            (4, "yishu", REFUSED_CODING % "Chunked"),
            (5, "katong", REFUSED_CODING % "chunked"),  # beside a Content-Length of 2,000,000
            (6, "aiqing", REFUSED_CODING % "chunked"),  # a chunk size "zz"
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
            (20, "dangzheng", no_field("\t000")),  # "Content-Length: 1000" folded onto a second line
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
        # pages and downloads alike: an answer to HTTP/1.0 comes in no chunks
        self.assertEqual([(q["version"], q["path"]) for q in r.requests],
                         [("HTTP/1.0", "/moban/gudian//ppt_gudian_1.html")] * 2 +
                         [("HTTP/1.0", "/ppt/gudian.html"), ("HTTP/1.0", "/soft/2040/gudian.zip")])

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


if __name__ == "__main__":
    harness.main()
