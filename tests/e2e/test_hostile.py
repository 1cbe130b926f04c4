"""Hostile pages: titles and links that aim at the folder, the names or the
terminal, and pages at and just past the size a page may have."""

import os
import re
import unittest

import harness
import server
from harness import WINDOWS, nl, run, stored_name
from test_menu import listing

S = "http://template-site.invalid/soft/"
ESCAPES = "\x1b]0;pwned\x07\x1b[2J清屏\x7f"

# title, link, the name Linux and Windows store it under, the bytes' size and seed
CASES = [
    (".deckfetch-1-0", S + "2030/own.part",           # the form of an unfinished download
     "_deckfetch-1-0.part", "_deckfetch-1-0.part", 400, 81),
    ("CON." + "a" * 300, S + "2030/dev.zip",          # a device name with a long tail
     "CON." + "a" * 247 + ".zip", "_CON." + "a" * 246 + ".zip", 401, 82),
    ("a", S + "2030/f." + "e" * 200,                  # a long extension on a short title
     "a." + "e" * 200, "a." + "e" * 200, 402, 83),
    (ESCAPES, S + "2030/esc.zip",                     # escape sequences, a bell, DEL
     ESCAPES + ".zip", "_]0;pwned__[2J清屏\x7f.zip", 403, 84),
    ("查询", "http://template-site.invalid?q=a b/soft/2030/q.zip",   # a query before the path
     "查询.zip", "查询.zip", 404, 85),
    ("T", S + "2030/t." + "z" * 300,                  # an extension too long for any name
     "T." + "z" * 253, "T." + "z" * 253, 405, 87),
]
LINK = "\x1b]0;pwned\x07\x1b[2J"
# answer, the error line for a link that holds escape sequences
LINK_ERRORS = [
    ("3\n", f'download link http://template-site.invalid/{LINK}.zip holds no "/soft/"'),
    ("4\n", f"downloading {S}2030/{LINK}.zip: The requested URL returned error: 404"),
]


def without_own_controls(text):
    """What the terminal got, less what the program writes itself: line
    ends, and the progress line's carriage return and erase-line."""
    return text.replace("\r\n", "").replace("\r\x1b[K", "").replace("\x1b[K", "").replace("\r", "")



def expected_lines():
    lines = [listing("moban", "jianjie")]
    lines += [f"['{link}'] <{title}>下载完毕" for title, link, *_ in CASES]
    return lines + ["1"]


class Hostile(unittest.TestCase):
    def test_every_line_names_a_file_that_exists_and_pipes_get_the_title_as_found(self):
        r = run("1\n", "hostile", timeout=180)
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.stderr, "")
        self.assertEqual(r.lines, expected_lines())
        self.assertEqual(r.files, {stored_name(linux, windows): server.generated_bytes(size, seed)
                                   for _, _, linux, windows, size, seed in CASES})
        self.assertTrue(any("q=a%20b/soft/2030/q.zip" in t for t in r.targets), r.targets)
        # a second run finds each file in place, the longest names included
        again = run("1\n", "hostile", preload=r.files, timeout=180)
        self.assertEqual(again.rc, 0, again.stderr)
        self.assertEqual(again.files, r.files)

    @unittest.skipIf(WINDOWS, "a pseudo-terminal is no Windows console")
    def test_no_control_character_of_a_page_reaches_a_terminal(self):
        r, text = harness.run_on_terminal("1\n", "hostile", ("stdout", "stderr"), timeout=180)
        self.assertEqual(r.rc, 0)
        mine = without_own_controls(text)
        self.assertIsNone(re.search("[\x00-\x1f\x7f\x80-\x9f]", mine), repr(mine[-300:]))
        self.assertIn(r"<\x1b]0;pwned\x07\x1b[2J清屏\x7f>下载完毕", text)
        self.assertIn(os.path.basename(CASES[3][2]), r.files)

    @unittest.skipIf(harness.EMULATED, "a 64 MiB page takes over 3 minutes under emulation; "
                     "the 64-bit program reads it under wine64 on this machine")
    def test_a_page_of_64_mib_is_read_whole(self):
        # the one template is listed after 64 MiB less a few hundred bytes
        r = run("5\n", "hostile", timeout=180)
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.lines, [listing("moban", "katong"),
                                   f"['{S}2030/big.zip'] <大页尽头>下载完毕", "1"])
        self.assertEqual(r.files, {"大页尽头.zip": server.generated_bytes(405, 87)})

    def test_a_hostile_link_in_an_error_line_shows_escaped_on_a_terminal_and_as_found_in_a_pipe(self):
        for answer, error in LINK_ERRORS:
            with self.subTest(answer=answer):
                piped = run(answer, "hostile")
                self.assertEqual(piped.rc, 1)
                self.assertEqual(piped.stderr, nl(f"deckfetch: error: {error}\n"))
                if WINDOWS:
                    continue   # a pseudo-terminal is no Windows console
                r, text = harness.run_on_terminal(answer, "hostile")
                self.assertEqual(r.rc, 1)
                self.assertIn("deckfetch: error: " + error.replace(LINK, r"\x1b]0;pwned\x07\x1b[2J") + "\r\n",
                              text)
                self.assertIsNone(re.search("[\x00-\x1f\x7f\x80-\x9f]", without_own_controls(text)),
                                  repr(text))

    def test_a_page_one_byte_over_64_mib_fails(self):
        r = run("2\n", "hostile", timeout=180)
        self.assertEqual(r.rc, 1)
        self.assertRegex(r.stderr, "^deckfetch: error: fetching .*/moban/danya//ppt_danya_1.html: "
                                   "page larger than 64 MiB\r?\n$")


if __name__ == "__main__":
    harness.main()
