"""The Windows program's console window: one of its own (Wine gives a
pseudo-terminal one that no other process shares, as Explorer does) stays
open after the last line until Enter, asking for it in the user's language;
input from a pipe ends the run at once as ever. Runs under wine64 only
(DECKFETCH_WINDOWS_EXE)."""

import os
import pty
import select
import subprocess
import time
import tty
import unittest

import harness
from harness import Session

PROMPT = "Press Enter to close this window"
NOWHERE = "http://127.0.0.1:9"   # a proxy that refuses: the first fetch fails at once
ERROR = "deckfetch: error: fetching"
# under the Chinese display language
PROMPT_ZH = "按回车键关闭窗口"
ERROR_ZH = "deckfetch: 错误：无法下载网页"


class Terminal:
    """The master side of a pseudo-terminal, read as text."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        # Wine's console sets the terminal up as it starts; a line typed
        # before that must reach it as typed, "\r" and all.
        tty.setraw(self.slave)
        self.seen = b""

    def read_until(self, text, seconds=60):
        """Reads until `text` has arrived; False after `seconds`."""
        deadline = time.time() + seconds
        while text.encode("utf-8") not in self.seen and time.time() < deadline:
            if select.select([self.master], [], [], 0.1)[0]:
                try:
                    self.seen += os.read(self.master, 4096)
                except OSError:
                    break
        return text.encode("utf-8") in self.seen

    def text(self):
        return self.seen.decode("utf-8", "replace")


class Console(unittest.TestCase):
    def test_a_window_of_its_own_stays_open_until_enter(self):
        for lang, prompt, error in [(harness.ENGLISH, PROMPT, ERROR), ("zh_CN.UTF-8", PROMPT_ZH, ERROR_ZH)]:
            with self.subTest(lang=lang):
                t = Terminal()
                s = Session(None, "sample", proxy=NOWHERE, stdin=t.slave, stdout=t.slave, stderr=t.slave,
                            lang=lang)
                os.close(t.slave)
                try:
                    self.assertTrue(t.read_until("60."), t.text())
                    os.write(t.master, b"1\r")
                    self.assertTrue(t.read_until(prompt), t.text())
                    # the error line stands before it, and the program waits
                    self.assertLess(t.text().index(error), t.text().index(prompt))
                    time.sleep(2)
                    self.assertIsNone(s.proc.poll())
                    os.write(t.master, b"\r")
                finally:
                    r = s.wait(timeout=20)   # kills the program when it does not end
                    os.close(t.master)
                self.assertEqual(r.rc, 1)

    def test_input_from_a_pipe_ends_the_run_at_once(self):
        # The output on a terminal, so that a prompt would show there.
        t = Terminal()
        s = Session(None, "sample", proxy=NOWHERE, stdin=subprocess.PIPE, stdout=t.slave, stderr=t.slave)
        os.close(t.slave)
        try:
            s.proc.stdin.write(b"1\r\n")
            s.proc.stdin.flush()
        finally:
            r = s.wait(timeout=60)
        t.read_until(ERROR, seconds=5)
        os.close(t.master)
        self.assertEqual(r.rc, 1)
        self.assertIn(ERROR, t.text())
        self.assertNotIn(PROMPT, t.text())


if __name__ == "__main__":
    harness.main()
