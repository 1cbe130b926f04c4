"""The walk over a category's listing pages, and how its page count is read."""

import os
import unittest

import harness
from harness import SITE, run
from test_menu import MENU, listing


class Walk(unittest.TestCase):
    def assert_walked(self, r, section, slug, count, shown=None):
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.stderr, "")
        pages = [listing(section, slug, p) for p in range(1, count + 1)]
        expected = []
        for address in pages:
            expected += [address, shown or str(count)]
        self.assertEqual(r.lines, expected)
        # page 1 is read once for the count, then once more when it is walked
        self.assertEqual(r.targets, [pages[0]] + pages)

    def test_page_counts(self):
        cases = [
            ("1\n", ("moban", "jianjie"), 23),   # the page bar's last page
            ("2\n", ("moban", "danya"), 3),      # two last-page links: the later one
            ("3\n", ("moban", "shangwu"), 1),    # no last-page link
            ("7\n", ("moban", "jianzhu"), 3),    # CRLF line ends
            ("8\n", ("moban", "gudian"), 2),     # page 1 answered with 404
            ("9\n", ("moban", "shishang"), 2),   # full-width digits in the link
        ]
        for answer, (section, slug), count in cases:
            with self.subTest(slug=slug):
                self.assert_walked(run(answer, "walk"), section, slug, count)

    def test_count_of_zero_or_less_walks_nothing(self):
        for answer in ["5\n", "6\n"]:
            with self.subTest(answer=answer):
                r = run(answer, "walk")
                self.assertEqual(r.rc, 0, r.stderr)
                self.assertEqual(r.stdout, MENU)
                self.assertEqual(len(r.requests), 1)

    def test_earlier_link_on_the_same_line_spoils_the_count(self):
        r = run("4\n", "walk")
        self.assertEqual(r.rc, 1)
        self.assertEqual(r.stdout, MENU)
        self.assertIn("page count \"2.html'>2</a> <a href='ppt_yishu_9\"", r.stderr)
        self.assertIn(listing("moban", "yishu"), r.stderr)

    def test_requests_go_out_as_built_and_plain(self):
        r = run("3\n", "walk")   # its page sets a cookie
        self.assertEqual(r.targets, [f"{SITE}/moban/shangwu//ppt_shangwu_1.html"] * 2)
        for request in r.requests:
            headers = {k.lower(): v for k, v in request["headers"]}
            self.assertNotIn("cookie", headers)
            self.assertIn("Chrome/63.0.3239.132", headers.get("user-agent", ""))

    def test_unreachable_site_ends_the_run(self):
        r = run("3\n", "walk", proxy="http://127.0.0.1:9")
        self.assertEqual(r.rc, 1)
        self.assertEqual(r.stdout, MENU)
        self.assertRegex(r.stderr, "^deckfetch: error: fetching " +
                         listing("moban", "shangwu").replace(".", r"\.") + ": .+\n$")

    @unittest.skipIf(harness.WINDOWS, "a Linux device")
    def test_lines_that_cannot_be_written_fail_the_run(self):
        # Standard output on a full disk: every line is lost, and the run
        # must not end as if it had reported them.
        with open("/dev/full", "wb") as full:
            r = run("3\n", "walk", stdout=full)
        self.assertEqual(r.rc, 1, r.stderr)
        self.assertEqual(r.stderr, "deckfetch: error: writing to standard output failed: No space left on device\n")
        self.assertEqual(r.targets, [], "nothing is fetched once the menu is lost")

    @unittest.skipIf(harness.WINDOWS, "POSIX signals")
    def test_a_closed_pipe_ends_the_run_as_it_ends_any_program(self):
        # As in `deckfetch | head` once head has ended: SIGPIPE, and no line
        # of the program's own.
        reading, writing = os.pipe()
        os.close(reading)
        try:
            r = run("3\n", "walk", stdout=writing)
        finally:
            os.close(writing)
        self.assertEqual(r.rc if r.rc >= 0 else 128 - r.rc, 141)   # as a shell reports it
        self.assertEqual(r.stderr, "")
        self.assertEqual(r.targets, [], "nothing is fetched once the menu is lost")


class Placeholder(unittest.TestCase):
    @unittest.skipIf(SITE != "http://template-site.invalid", "this build names a real site")
    def test_a_build_with_the_placeholder_address_says_so(self):
        r = run("1\n", "walk", proxy="")   # no proxy: the name must resolve itself
        self.assertEqual(r.rc, 1)
        self.assertEqual(r.stderr.count("\n"), 1)
        self.assertRegex(r.stderr, "^deckfetch: error: fetching http://template-site.invalid/.*"
                                   r"Could not resolve host: template-site\.invalid"
                                   r" \(this build's SITE_ADDRESS is the placeholder; see README\)\r?\n$")


if __name__ == "__main__":
    harness.main()
