"""Storing downloads: names, bytes, pacing, clashes and failed downloads."""

import fcntl
import os
import shutil
import tempfile
import unittest

import harness
import server
from harness import WINDOWS, run, stored_name
from test_durable import SAME, line_of, marks, served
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
        # Both sides. Beyond the pause a quiet machine takes some 30 ms (the
        # file synced, the line written); a loaded one is given 0.9 s for the
        # first, which must still show a pause shorter than 2 seconds, and
        # 1.5 s for the second.
        self.assertGreaterEqual(first, 0.95)
        self.assertLess(first, 1.9)
        self.assertGreaterEqual(second, 1.95)
        self.assertLess(second, 3.5)

    def test_run_that_finds_the_folder_pauses_two_seconds(self):
        r = run("1\n", "store", preload={"其他.zip": b"kept"})
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertGreaterEqual(gap_after(r, S + "2001/1-23.zip"), 1.95)
        self.assertLess(gap_after(r, S + "2001/1-23.zip"), 3.5)
        self.assertEqual(r.files["其他.zip"], b"kept")

    def test_titles_become_safe_names_inside_the_folder(self):
        r = run("2\n", "store")
        self.assertEqual(r.rc, 0, r.stderr)
        # 255 bytes: 83 characters, 249 bytes, and ".zip". Windows takes 255
        # UTF-16 units (251 characters, store/names-win32_test.cpp); Wine
        # keeps a name to the 255 bytes of its Unix file system, and the
        # program measures names so there.
        long_name = "模板" * 41 + "模.zip"
        self.assertEqual(sorted(r.files), sorted(["a_b_c.zip", "...zip", ".zip", long_name]))
        self.assertEqual(r.files["a_b_c.zip"], server.generated_bytes(100, 21))
        self.assertEqual(r.files[long_name], server.generated_bytes(100, 24))
        # the completion line shows the title as found
        self.assertIn(f"['{S}2002/s.zip'] <a/b\\c>下载完毕", r.lines)
        self.assertIn(f"['{S}2002/l.zip'] <{'模板' * 150}>下载完毕", r.lines)

        # The same long title again, its name taken by other bytes: the
        # next name, cut further for " (2)", ends within the run's deadline.
        preload = dict(r.files, **{long_name: b"other bytes"})
        again = run("2\n", "store", preload=preload, timeout=120)
        self.assertEqual(again.rc, 0, again.stderr)
        second = "模板" * 41 + " (2).zip"
        self.assertEqual(sorted(again.files), sorted(list(preload) + [second]))
        self.assertEqual(again.files[long_name], b"other bytes")
        self.assertEqual(again.files[second], server.generated_bytes(100, 24))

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
        # What tells a live run's file is the run holding it, not its number:
        # that number may be running here, in another namespace, on another
        # machine.
        dead = ".deckfetch-99999999-0.part"             # no process has that number
        unheld = f".deckfetch-{os.getpid()}-2.part"     # a running number, the file unheld
        live = f".deckfetch-{os.getpid()}-3.part"       # held, as a run holds its own
        kept = {"其他.zip": b"kept", ".deckfetch-x-0.part": b"not ours", ".deckfetch-1-0.partial": b"x"}
        preload = dict(kept, **{dead: b"half a download"})
        if not WINDOWS:   # the program under Wine cannot see this process's locks
            preload[unheld] = b"left by a killed run"
            preload[live] = b"still being written"
        folder = tempfile.mkdtemp(prefix="deckfetch-leftovers-") if not WINDOWS else None
        try:
            if WINDOWS:
                r = run("1\n", "store", preload=preload)
            else:
                for name, data in preload.items():
                    with open(os.path.join(folder, name), "wb") as f:
                        f.write(data)
                with open(os.path.join(folder, live), "r+b") as held:
                    fcntl.lockf(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
                    r = run("1\n", "store", newnew=("bind", folder))
            self.assertEqual(r.rc, 0, r.stderr)
            self.assertNotIn(dead, r.files)
            self.assertNotIn(unheld, r.files)
            for name in list(kept) + ([] if WINDOWS else [live]):
                self.assertEqual(r.files[name], preload[name], name)
        finally:
            if folder:
                shutil.rmtree(folder, ignore_errors=True)

    def test_a_link_under_the_name_to_the_same_bytes_outside_the_folder_is_no_stored_file(self):
        # Wine shows a Unix symbolic link as the file it leads to, no reparse
        # point: only where that file lies tells. Wine's folders keep no
        # marks, so only Linux shows that none is set.
        data = served(SAME)["只读.zip"]
        cases = [  # (what, how the name is taken, the files expected beside it)
            ("a symbolic link", "symbolic", ["只读 (2).zip"]),
            ("a hard link", "hard", []),
        ]
        for what, kind, new_files in cases:
            with self.subTest(what):
                work = tempfile.mkdtemp(prefix="deckfetch-links-")
                s = harness.Session("6\n", "durable", root=os.path.join(work, "root"))
                outside = os.path.join(os.path.dirname(s.newnew), "outside.zip")   # in C:\ under Wine
                try:
                    with open(outside, "wb") as f:
                        f.write(data)
                    name = os.path.join(s.newnew, "只读.zip")
                    if kind == "symbolic":
                        os.symlink("../outside.zip", name)
                    else:
                        os.link(outside, name)
                    r = s.wait(timeout=60)
                    self.assertEqual(r.rc, 0, r.stderr)
                    self.assertEqual([line for line in r.lines if "下载完毕" in line], line_of(SAME))
                    self.assertEqual(sorted(r.files), sorted(["只读.zip"] + new_files))
                    self.assertEqual(os.path.islink(name), kind == "symbolic")
                    for new in new_files:
                        self.assertFalse(os.path.islink(os.path.join(s.newnew, new)))
                        self.assertEqual(r.files[new], data)
                    with open(outside, "rb") as f:
                        self.assertEqual(f.read(), data)
                    if not WINDOWS:
                        self.assertEqual({n: r.attributes[n] for n in new_files},
                                         {n: marks(SAME)["只读.zip"] for n in new_files})
                        self.assertEqual([a for a in os.listxattr(outside) if a.startswith("user.xdg")], [])
                finally:
                    if s.proc.poll() is None:
                        s.wait(timeout=60)
                    if os.path.exists(outside):
                        os.remove(outside)
                    shutil.rmtree(work, ignore_errors=True)

    def test_an_unfinished_file_swapped_by_another_program_is_never_stored_nor_marked(self):
        # While the download waits mid-body, another program of the user's
        # replaces the .part with a file of its own, or with a link to a file
        # outside the folder: under Wine a Unix program, which the sharing of
        # the handle the run holds does not stop.
        folder = stored_name("/newnew/", "\\newnew\\")
        for what in ("another file", "a symbolic link to a file outside the folder"):
            with self.subTest(what):
                work = tempfile.mkdtemp(prefix="deckfetch-swap-")
                s = harness.Session("8\n", "store", root=os.path.join(work, "root"))
                outside = os.path.join(os.path.dirname(s.newnew), "outside.zip")   # in C:\ under Wine
                try:
                    with open(outside, "wb") as f:
                        f.write(b"sixteen bytes!!!")
                    try:
                        begun = harness.wait_for(lambda: "swapped" in s.site.waiting or s.proc.poll() is not None)
                        self.assertTrue(begun, "the download did not begin within 20 s")
                        self.assertIsNone(s.proc.poll(), "the run ended before its download")
                        parts = [n for n in os.listdir(s.newnew) if n.endswith(".part")]
                        self.assertEqual(len(parts), 1, parts)
                        part = os.path.join(s.newnew, parts[0])
                        swapped = os.path.join(s.newnew, "swapped")
                        if what == "another file":
                            with open(swapped, "wb") as f:
                                f.write(b"sixteen bytes!!!")
                        else:
                            os.symlink("../outside.zip", swapped)
                        os.rename(swapped, part)
                    finally:
                        s.site.go_on("swapped")
                        r = s.wait(timeout=60, look=False)
                    self.assertEqual(r.rc, 1, r.stderr)
                    self.assertEqual(r.stderr, harness.nl(f"deckfetch: error: storing 中途替换.zip in {folder}: "
                                                          "the unfinished file was replaced by another program\n"))
                    self.assertEqual([line for line in r.lines if "下载完毕" in line], [])
                    # What the other program put there is left as it was, and
                    # nothing takes the title's name.
                    self.assertEqual(os.listdir(s.newnew), [os.path.basename(part)])
                    self.assertEqual(os.path.islink(part), what != "another file")
                    for name in (part, outside):
                        with open(name, "rb") as f:
                            self.assertEqual(f.read(), b"sixteen bytes!!!", name)
                    if not WINDOWS:
                        self.assertEqual([a for a in os.listxattr(outside) if a.startswith("user.xdg")], [])
                        self.assertEqual([a for a in os.listxattr(part, follow_symlinks=False)
                                          if a.startswith("user.xdg")], [])
                finally:
                    if s.proc.poll() is None:
                        s.site.go_on("swapped")
                        s.wait(timeout=60)
                    if os.path.exists(outside):
                        os.remove(outside)
                    shutil.rmtree(work, ignore_errors=True)

    @unittest.skipIf(WINDOWS, "a folder that refuses files is made with /proc")
    def test_a_folder_that_refuses_the_file_is_named_with_the_file(self):
        # /newnew/ stands for /proc/self/, where no file can be made, root or not
        r = harness.run("1\n", "store", newnew=("link", "/proc/self"))
        self.assertEqual(r.rc, 1)
        # the file and the folder: no temporary file that never was
        self.assertRegex(r.stderr, "^deckfetch: error: storing 扩展名.zip in /newnew/: [^()]+\n$")


ORIGIN, REFERRER = "user.xdg.origin.url", "user.xdg.referrer.url"


@unittest.skipIf(WINDOWS, "Wine's folders have no streams, so no Zone.Identifier is written there")
class Origin(unittest.TestCase):
    SAMPLE = {  # name -> (link, detail page)
        "蓝色简约商务汇报.zip": ("2019/1001.zip", "ppt/1001.html"),
        "水墨中国风年终总结.rar": ("2019/1002.rar", "ppt/1002.html"),
        "卡通儿童教育课件.pptx": ("2019/1003.pptx", "ppt/1003.html"),
        "卡通儿童教育课件.zip": ("2019/1003.zip", "ppt/1003.html"),
    }

    def test_each_stored_file_carries_its_link_and_page(self):
        r = run("1\n", "sample", timeout=120)
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(sorted(r.files), sorted(self.SAMPLE))
        for name, (link, page) in self.SAMPLE.items():
            self.assertEqual(r.attributes[name],
                             {ORIGIN: S + link, REFERRER: f"{harness.SITE}/{page}"}, name)

    def test_a_file_already_stored_gets_a_missing_mark_and_keeps_its_own(self):
        data = server.generated_bytes(48213, 1001)
        s = harness.Session("1\n", "sample", preload={"蓝色简约商务汇报.zip": data,
                                                      "水墨中国风年终总结.rar": server.generated_bytes(65536, 1002)})
        # set before the program runs: another attribute, and a mark of its own
        os.setxattr(os.path.join(s.newnew, "蓝色简约商务汇报.zip"), "user.note", b"kept")
        os.setxattr(os.path.join(s.newnew, "水墨中国风年终总结.rar"), ORIGIN, b"http://elsewhere/x.rar")
        r = s.wait(timeout=120)
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.files["蓝色简约商务汇报.zip"], data)
        self.assertEqual(r.attributes["蓝色简约商务汇报.zip"],
                         {"user.note": "kept", ORIGIN: S + "2019/1001.zip",
                          REFERRER: f"{harness.SITE}/ppt/1001.html"})
        self.assertEqual(r.attributes["水墨中国风年终总结.rar"][ORIGIN], "http://elsewhere/x.rar")

    def test_a_file_system_without_attributes_stores_the_files_all_the_same(self):
        r = run("1\n", "sample", newnew="ramfs", timeout=120)
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.stderr, "")
        self.assertEqual(sorted(r.files), sorted(self.SAMPLE))
        self.assertEqual(len(r.lines), 8)


if __name__ == "__main__":
    harness.main()
