"""A download is stored whole or not at all, past 2 and 4 GiB too, and never
shorter than what came. The site makes the large downloads as it sends them
(server.streamed_blocks()): nothing of their size is kept anywhere but in
the folder under test."""

import os
import re
import select
import shutil
import subprocess
import tempfile
import time
import unittest

import harness
import server
from harness import WINDOWS, Session, nl

S = "http://template-site.invalid/soft/"
GIB = 1 << 30


class Whole(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="deckfetch-whole-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def in_folder(self, answer, scenario="large", timeout=900, **options):
        """Runs into the test's own folder, whose files are looked at in place."""
        return Session(answer, scenario, newnew=("bind", self.folder), **options).wait(timeout, look=False)

    def test_a_download_of_5_gib_is_stored_whole(self):
        r = self.in_folder("1\n")
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertIn(f"['{S}2030/whole.zip'] <五吉字节>下载完毕", r.stdout.decode("utf-8").split(harness.LINE_END))
        self.assertEqual(os.listdir(self.folder), ["五吉字节.zip"])
        path = os.path.join(self.folder, "五吉字节.zip")
        self.assertEqual(os.path.getsize(path), 5 * GIB)
        with open(path, "rb") as f:
            for number, block in enumerate(server.streamed_blocks(5 * GIB, 71)):
                if f.read(len(block)) != block:
                    self.fail(f"block {number} (at {number} MiB) differs")

    def test_a_download_cut_after_4_gib_stores_nothing(self):
        r = self.in_folder("2\n")
        self.assertEqual(r.rc, 1)
        found = re.fullmatch(re.escape(f"deckfetch: error: downloading {S}2030/cut.zip: ") +
                             r"transfer closed with (\d+) bytes remaining to read\r?\n", r.stderr)
        self.assertTrue(found, r.stderr)
        # 5 GiB announced, 4 GiB + 1 sent
        self.assertEqual(int(found.group(1)), GIB - 1)
        self.assertEqual(os.listdir(self.folder), [])

    def test_a_chunked_download_cut_between_chunks_stores_nothing(self):
        # 1 MiB of 3 sent in whole chunks, then the connection closed with no
        # last chunk: such a body has no length to check it by, only its
        # last chunk, which never came.
        r = self.in_folder("1\n", "chunked", timeout=120)
        self.assertEqual(r.rc, 1, r.stderr)
        self.assertEqual(r.stderr, nl(f"deckfetch: error: downloading {S}2031/cut.zip: transfer closed with "
                                      "outstanding read data remaining\n"))
        self.assertNotIn("下载完毕", r.stdout.decode("utf-8"))
        self.assertEqual(os.listdir(self.folder), [])

    @unittest.skipIf(WINDOWS, "the Windows program's case is the one after, strace attached to Wine")
    def test_a_file_shorter_than_what_came_gets_no_name(self):
        # strace makes the write of the first download's bytes report them
        # all written, and write none. A first run, traced, finds which write
        # of the program's thread that is.
        harness.require(shutil.which("strace"), "no strace here (package strace)")
        traced = self.in_folder("1\n", "store", wrapper=["/usr/bin/strace", "-f", "-qq", "-y", "-o", "/dev/stderr",
                                                         "-e", "trace=write"])
        self.assertEqual(traced.rc, 0, traced.stderr)
        writes = [line for line in traced.stderr.splitlines() if " write(" in line]
        first = next(i for i, line in enumerate(writes) if "/newnew/.deckfetch-" in line)
        thread = writes[first].split()[0]
        when = 1 + sum(1 for line in writes[:first] if line.split()[0] == thread)
        size = int(re.search(r"\) = (\d+)$", writes[first]).group(1))
        self.assertEqual(size, 70000)
        for name in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, name))

        r = self.in_folder("1\n", "store", wrapper=["/usr/bin/strace", "-f", "-qq", "-o", "/dev/null",
                                                    "-e", "trace=write", "-e", f"inject=write:retval={size}:when={when}"])
        self.assertEqual(r.rc, 1)
        self.assertEqual(r.stderr, "deckfetch: error: storing 扩展名.zip in /newnew/: "
                                   "the file holds 0 of the 70000 bytes received\n")
        self.assertEqual(r.stdout.decode("utf-8").count("下载完毕"), 0)
        self.assertEqual(os.listdir(self.folder), [])

    @unittest.skipUnless(WINDOWS, "the Linux program's case is the one before")
    def test_a_file_shorter_than_what_came_gets_no_name_under_wine(self):
        # Under wine64 the Windows program is a Linux process. strace, attached
        # while the site holds the rest of the download, makes the first write
        # to the temporary file report 1 byte written and write none; Wine
        # writes the rest of the piece after it, and the file ends 1 byte
        # short of what came.
        harness.require(shutil.which("strace"), "no strace here (package strace)")
        s = Session("4\r\n", "network", newnew=("bind", self.folder))
        try:
            deadline = time.monotonic() + 30
            while not [n for n in os.listdir(self.folder) if n.endswith(".part")]:
                self.assertLess(time.monotonic(), deadline, "no temporary file within 30 s")
                time.sleep(0.05)
            part = os.path.join(self.folder, next(n for n in os.listdir(self.folder) if n.endswith(".part")))
            trace = self.folder + ".trace"
            self.addCleanup(lambda: os.path.exists(trace) and os.remove(trace))
            tracer = subprocess.Popen(["strace", "-f", "-y", "-o", trace, "-p", str(s.proc.pid), "-P", part,
                                       "-e", "trace=write", "-e", "inject=write:retval=1:when=1"],
                                      stderr=subprocess.PIPE, text=True)
            self.addCleanup(tracer.wait, 30)
            self.addCleanup(tracer.stderr.close)
            # strace says so once it holds every thread; the site holds the
            # rest of the download 3 s.
            ready, _, _ = select.select([tracer.stderr], [], [], 10)
            self.assertTrue(ready, "strace did not attach within 10 s")
            self.assertIn("attached", tracer.stderr.readline())
        finally:
            r = s.wait(60, look=False)
        with open(trace, encoding="utf-8", errors="replace") as f:
            self.assertRegex(f.read(), r"write\(\d+</.*/\.deckfetch-\d+-0\.part>, .*, \d+\) = 1 \(INJECTED\)")
        self.assertEqual(r.rc, 1)
        self.assertEqual(r.stderr, "deckfetch: error: storing 慢速下载.zip in \\newnew\\: "
                                   "the file holds 299999 of the 300000 bytes received\r\n")
        self.assertEqual(r.stdout.decode("utf-8").count("下载完毕"), 0)
        self.assertEqual(os.listdir(self.folder), [])


if __name__ == "__main__":
    harness.main()
