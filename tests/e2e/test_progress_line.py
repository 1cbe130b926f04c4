"""The progress line in a real terminal (tmux): every frame within the
pane's width in display columns, nothing of it left once the run is done.
The Windows program under wine64 draws into the pane through Wine's console."""

import os
import re
import shutil
import signal
import subprocess
import time
import unicodedata
import unittest

import harness
from harness import WINDOWS

TMUX = shutil.which("tmux")
TITLE = "二零二四年度中国风水墨山水商务工作总结汇报暨新年计划展望动态模板适用于企业年终总结大会演讲精品"
ZH = "zh_CN.UTF-8"
# A row of the menu, which comes first on standard output.
MENU_ROW = re.compile(r"(请您选择ppt种类：)?\d+\.[^ ]+( \d+\.[^ ]+)*")
LINES = [harness.SITE + "/moban/jianjie//ppt_jianjie_1.html",
         f"['{harness.SITE}/soft/2024/long.zip'] <{TITLE}>下载完毕", "1"]

OUTPUT = "".join(LINES)


def after_menu(rows):
    """The rows after the menu's, which come first on standard output (the
    prompt has no line of its own)."""
    start = 0
    while start < len(rows) and MENU_ROW.fullmatch(rows[start]):
        start += 1
    return rows[start:]


def columns(text, ambiguous=1):
    """The columns a terminal gives `text`, by Python's own Unicode data;
    East Asian Ambiguous characters ("…", "·") take `ambiguous` columns, two
    on a Chinese console."""
    n = 0
    for c in text:
        if unicodedata.combining(c) or unicodedata.category(c) in ("Mn", "Me", "Cf"):
            continue
        width = unicodedata.east_asian_width(c)
        n += 2 if width in ("W", "F") else ambiguous if width == "A" else 1
    return n


panes = 0


class Pane:
    """A tmux pane of `width` columns on a server of its own, running
    nothing that writes to it."""

    def __init__(self, width):
        global panes
        panes += 1
        self.socket = f"deckfetch-test-{os.getpid()}-{panes}"
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("TMUX")}
        self.env["LC_ALL"] = "C.UTF-8"
        self.tmux("-f", "/dev/null", "new-session", "-d", "-s", "run", "-x", str(width), "-y", "30", "sleep 600")
        self.tmux("set-option", "-g", "status", "off")
        self.tty = self.tmux("display-message", "-p", "-t", "run", "#{pane_tty}").strip()

    def tmux(self, *arguments):
        return subprocess.run([TMUX, "-u", "-L", self.socket, *arguments], env=self.env, check=True,
                              capture_output=True, timeout=20).stdout.decode("utf-8")

    def rows(self):
        """The screen's rows, lines the terminal wrapped joined, blanks at
        their ends cut."""
        return [row.rstrip() for row in self.tmux("capture-pane", "-p", "-J", "-t", "run").split("\n")
                if row.strip()]

    def resize(self, width):
        self.tmux("resize-window", "-t", "run", "-x", str(width))

    def close(self):
        subprocess.run([TMUX, "-L", self.socket, "kill-server"], env=self.env, capture_output=True, timeout=20)


class ProgressLine(unittest.TestCase):
    def watch(self, width, lang, grow_to=None):
        """Runs a download of TITLE with standard output and standard error
        on a pane `width` columns wide, capturing it until the run ends;
        with `grow_to`, the pane grows to that width once six frames are
        seen (and the program is told, as a terminal tells its foreground).
        Returns the frames, each once with the width it was seen at, and
        the screen after the run."""
        harness.require(TMUX, "tmux is not installed")
        pane = Pane(width)
        try:
            return self.capture(pane, width, lang, grow_to)
        finally:
            pane.close()

    def capture(self, pane, width, lang, grow_to):
        with open(pane.tty, "wb", buffering=0) as tty:
            s = harness.Session("1\n", "progress", stdout=tty, stderr=tty, lang=lang)
        return self.frames_of(s, pane, width, grow_to)

    def frames_of(self, s, pane, width, grow_to=None):
        frames = []
        deadline = time.monotonic() + 60
        while s.proc.poll() is None and time.monotonic() < deadline:
            for row in after_menu(pane.rows()):
                # the run's last line is no frame
                if row not in OUTPUT and not row.startswith("deckfetch: ") and (width, row) not in frames:
                    frames.append((width, row))
            if grow_to and len(frames) >= 6:
                pane.resize(grow_to)
                width, grow_to = grow_to, None
                s.proc.send_signal(signal.SIGWINCH)
            time.sleep(0.05)
        r = s.wait(timeout=max(1, deadline - time.monotonic()))
        self.assertEqual(r.rc, 0, r.stderr)
        self.last_files = r.files
        return frames, pane.rows()

    def check(self, frames, screen, left_word):
        self.assertGreaterEqual(len(frames), 8, "too few frames seen")
        for width, frame in frames:
            self.assertLessEqual(columns(frame), width - 1, f"{width} columns: {frame}")
        self.assertTrue(any("%" in f and left_word in f for _, f in frames), frames)
        rest = after_menu(screen)
        self.assertLess(len(rest), len(screen), "no menu")
        # A Windows console breaks a long line itself. The run's last line,
        # on standard error, follows the output lines.
        shown = "".join(rest)
        self.assertEqual(shown[:len(OUTPUT)], OUTPUT)
        self.assertRegex(shown[len(OUTPUT):], r"^deckfetch: (downloaded 1 file|已下载 1 个文件)[^%]*$")

    def test_within_eighty_columns_in_both_languages(self):
        for lang, left_word in ((harness.ENGLISH, " left"), (ZH, "剩余 ")):
            with self.subTest(lang=lang):
                frames, screen = self.watch(80, lang)
                self.assertEqual(self.last_files, {TITLE + ".zip": harness.server.generated_bytes(600000, 61)})
                self.check(frames, screen, left_word)
                self.assertTrue(all(TITLE not in f for _, f in frames), "the title is cut")

    def test_within_sixty_columns_and_the_wider_pane_once_told(self):
        for lang, left_word in ((harness.ENGLISH, " left"), (ZH, "剩余 ")):
            with self.subTest(lang=lang):
                # Wine's console keeps the size it started with.
                frames, screen = self.watch(60, lang, grow_to=None if WINDOWS else 100)
                self.assertEqual(self.last_files, {TITLE + ".zip": harness.server.generated_bytes(600000, 61)})
                self.check(frames, screen, left_word)
                narrow = [f for width, f in frames if width == 60]
                self.assertTrue(narrow and all("…" in f for f in narrow), narrow)
                if not WINDOWS:   # told of the new width, the line takes it
                    self.assertTrue(any(columns(f) > 59 for width, f in frames if width == 100), frames)

    def test_a_latin_title_cut_to_fill_the_line(self):
        # Cut with "…", the line fills the pane but for the three columns
        # kept free, where "…" and "·" count two, and leaves nothing behind
        # where they count one (tmux) or two (Wine's console).
        harness.require(TMUX, "tmux is not installed")
        for width in (60, 80):
            with self.subTest(width=width):
                pane = Pane(width)
                try:
                    with open(pane.tty, "wb", buffering=0) as tty:
                        s = harness.Session("2\n", "progress", stdout=tty, stderr=tty)
                    frames, screen = self.frames_of(s, pane, width)
                finally:
                    pane.close()
                cut = [f for _, f in frames if "…" in f and "%" in f]
                self.assertTrue(cut, frames)
                self.assertTrue(all(columns(f, ambiguous=2) <= width - 3 for f in cut), cut)
                self.assertTrue(any(columns(f, ambiguous=2) >= width - 4 for f in cut), cut)
                self.assertFalse([row for row in screen if "%" in row or " left" in row], screen)


if __name__ == "__main__":
    harness.main()
