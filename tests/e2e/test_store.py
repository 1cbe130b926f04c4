"""Storing downloads: names, bytes, pacing, clashes and failed downloads."""

import os
import unittest

import harness
import server
from harness import WINDOWS, run, stored_name
from test_menu import MENU, listing

S = "http://template-site.invalid/soft/"


def gap_after(r, target):
    """Seconds from the end of the answer to `target` to the next request."""
    i = r.targets.index(target)
    return r.requests[i + 1]["start"] - r.requests[i]["end"]


class Store(unittest.TestCase):
    def test_run_without_the_folder_creates_it_and_paces_one_then_two_seconds(self):
        r = run("1\n", "store", newnew="absent")
        self.assertEqual(r.rc, 0, r.stderr)
        links = ", ".join(f"'{S}2001/{n}'" for n in ["1-23.zip", "a.tar.gz", "a..zip"])
        self.assertEqual(r.lines, [listing("moban", "jianjie"), f"[{links}] <扩展名>下载完毕",
                                   f"[{links}] <扩展名>下载完毕", f"[{links}] <扩展名>下载完毕", "1"])
        self.assertEqual(r.files, {
            "扩展名.zip": server.generated_bytes(70000, 11),
            "扩展名.tar": server.generated_bytes(1234, 12),
            stored_name("扩展名.", "扩展名_"): b"",  # Windows drops a trailing dot
        })
        first = gap_after(r, "http://template-site.invalid/soft/2001/1-23.zip")
        second = gap_after(r, "http://template-site.invalid/soft/2001/a.tar.gz")
        # both sides, with room for a loaded machine
        self.assertGreaterEqual(first, 0.95)
        self.assertLess(first, 1.8)
        self.assertGreaterEqual(second, 1.95)
        self.assertLess(second, 2.8)

    def test_run_that_finds_the_folder_pauses_two_seconds(self):
        r = run("1\n", "store", preload={"其他.zip": b"kept"})
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertGreaterEqual(gap_after(r, S + "2001/1-23.zip"), 1.95)
        self.assertLess(gap_after(r, S + "2001/1-23.zip"), 2.8)
        self.assertEqual(r.files["其他.zip"], b"kept")

    def test_titles_become_safe_names_inside_the_folder(self):
        r = run("2\n", "store")
        self.assertEqual(r.rc, 0, r.stderr)
        long_name = "模板" * 41 + "模.zip"   # 83 characters, 249 bytes, fit with ".zip"
        self.assertEqual(sorted(r.files), sorted(["a_b_c.zip", "...zip", ".zip", long_name]))
        self.assertEqual(r.files["a_b_c.zip"], server.generated_bytes(100, 21))
        self.assertEqual(r.files[long_name], server.generated_bytes(100, 24))
        # the completion line shows the title as found
        self.assertIn(f"['{S}2002/s.zip'] <a/b\\c>下载完毕", r.lines)
        self.assertIn(f"['{S}2002/l.zip'] <{'模板' * 150}>下载完毕", r.lines)

    def test_same_title_keeps_both_and_a_second_run_adds_nothing(self):
        first = run("3\n", "store")
        self.assertEqual(first.rc, 0, first.stderr)
        self.assertEqual(first.files, {"同名模板.zip": server.generated_bytes(300, 31),
                                       "同名模板 (2).zip": server.generated_bytes(300, 32)})
        again = run("3\n", "store", preload=first.files)
        self.assertEqual(again.rc, 0, again.stderr)
        self.assertEqual(again.files, first.files)

    def test_failed_downloads_store_nothing(self):
        cases = [
            ("4\n", "downloading " + S + "2004/cut.zip: ", {"完整.zip": server.generated_bytes(500, 41)}),
            ("5\n", "downloading " + S + "2005/gone.zip: .*404", {}),
            ("6\n", "download link file:///etc/soft/passwd.txt is not an http or https address", None),
            ("7\n", "download link http://template-site.invalid/files/x.zip holds no \"/soft/\"", None),
        ]
        for answer, message, files in cases:
            with self.subTest(answer=answer):
                r = run(answer, "store", newnew="absent")
                self.assertEqual(r.rc, 1)
                self.assertRegex(r.stderr, "^deckfetch: error: " + message)
                self.assertEqual(r.stderr.count("\n"), 1)
                self.assertEqual(r.files, files)   # no temporary file is left either
                self.assertFalse(any(t.startswith("file:") for t in r.targets))

    def test_temporary_files_of_dead_runs_go_and_those_of_live_ones_stay(self):
        dead = ".deckfetch-99999999-0.part"        # no process has that number
        live = f".deckfetch-{os.getpid()}-3.part"  # this test's own process
        kept = {"其他.zip": b"kept", ".deckfetch-x-0.part": b"not ours", ".deckfetch-1-0.partial": b"x"}
        preload = dict(kept, **{dead: b"half a download"})
        if not WINDOWS:   # Windows numbers its processes apart from Linux
            preload[live] = b"still being written"
        r = run("1\n", "store", preload=preload)
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertNotIn(dead, r.files)
        for name in list(kept) + ([] if WINDOWS else [live]):
            self.assertEqual(r.files[name], preload[name], name)

    @unittest.skipIf(WINDOWS, "a folder that refuses files is made with /proc")
    def test_a_folder_that_refuses_the_file_is_named_with_the_file(self):
        # /newnew/ stands for /proc/self/, where no file can be made, root or not
        r = harness.run("1\n", "store", newnew=("link", "/proc/self"))
        self.assertEqual(r.rc, 1)
        self.assertRegex(r.stderr, "^deckfetch: error: storing 扩展名.zip in /newnew/: .+ "
                                   r"\(temporary file /newnew/\.deckfetch-[0-9]+-0\.part\)\n$")


if __name__ == "__main__":
    harness.main()
