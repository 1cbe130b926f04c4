"""How a run ends and what it is given: its arguments, the line a signal
leaves, and the line that closes a run on a terminal."""

import os
import re
import shutil
import signal
import tempfile
import time
import unittest

import harness
import server
from harness import SITE, TOP, WINDOWS, Session, nl, run

ZH = "zh_CN.UTF-8"
HELD = "http://template-site.invalid/soft/2021/held.zip"


def project_version():
    with open(os.path.join(TOP, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(deckfetch VERSION (\S+)", f.read()).group(1)


class Arguments(unittest.TestCase):
    def test_help_and_version_answer_without_the_menu(self):
        usage = {"en": "Usage: deckfetch [--help | --version]", "zh": "用法：deckfetch [--help | --version]"}
        cases = [(["--help"], "en"), (["-h"], "en"), (["--help"], "zh"), (["--version"], "en"),
                 (["--help", "--version"], "en"), (["--version", "--help"], "en")]
        if WINDOWS:
            cases.append((["/?"], "en"))
        for arguments, language in cases:
            with self.subTest(arguments=arguments, language=language):
                r = run(None, "walk", arguments=arguments, lang=ZH if language == "zh" else harness.ENGLISH)
                self.assertEqual((r.rc, r.stderr, r.requests), (0, "", []))
                if arguments == ["--version"]:
                    self.assertEqual(r.stdout, nl(f"deckfetch {project_version()}\n").encode("utf-8"))
                    continue
                text = r.stdout.decode("utf-8")
                self.assertTrue(text.startswith(nl(usage[language] + "\n")), text)
                self.assertNotIn("请您选择", text)
                # what the program does, where it stores, how it ends, where to read more
                for needed in (["standard input", "/newnew/", "Exit status", "130", "man deckfetch"]
                               if language == "en" else ["标准输入", "/newnew/", "退出状态", "130", "man deckfetch"]):
                    self.assertIn(needed.replace("/newnew/", "\\newnew\\") if WINDOWS else needed, text)

    def test_any_other_argument_is_refused_with_the_usage(self):
        # A file dropped on the Windows program comes as its path, Chinese
        # names whole.
        dropped = "C:\\users\\演示\\年会 模板.zip" if WINDOWS else "/home/演示/年会 模板.zip"
        cases = [(["--frobnicate"], "en", 'deckfetch: error: unknown argument "--frobnicate"'),
                 (["-"], "en", 'deckfetch: error: unknown argument "-"'),
                 (["--help", "7"], "en", 'deckfetch: error: unknown argument "7"'),
                 ([dropped], "en", f'deckfetch: error: unknown argument "{dropped}"'),
                 ([dropped], "zh", f"deckfetch: 错误：不认识的参数“{dropped}”")]
        if not WINDOWS:
            cases.append((["/?"], "en", 'deckfetch: error: unknown argument "/?"'))
        for arguments, language, line in cases:
            with self.subTest(arguments=arguments, language=language):
                r = run("1\n", "walk", arguments=arguments, lang=ZH if language == "zh" else harness.ENGLISH)
                usage = "用法：deckfetch [--help | --version]" if language == "zh" else \
                    "Usage: deckfetch [--help | --version]"
                self.assertEqual((r.rc, r.stdout, r.requests), (2, b"", []))
                self.assertEqual(r.stderr, nl(f"{line}\n{usage}\n"))


@unittest.skipIf(WINDOWS, "a pseudo-terminal is no Windows console")
class EndOfRun(unittest.TestCase):
    """On a terminal the run closes with what it did; a pipe or a file gets
    nothing new."""

    def test_a_whole_walk_says_what_it_stored(self):
        for lang, line in [(harness.ENGLISH, r"deckfetch: downloaded 1 file, 2\.0 KiB, in [0-9] s"),
                           (ZH, r"deckfetch: 已下载 1 个文件，共 2\.0 KiB，用时 [0-9] 秒")]:
            with self.subTest(lang=lang):
                r, text = harness.run_on_terminal("1\n", "network", timeout=60, lang=lang)
                self.assertEqual(r.rc, 0)
                self.assertRegex(text, "\r\x1b\\[K" + line + "\r\n$")
                self.assertEqual(r.files, {"跳转.zip": server.generated_bytes(2048, 51)})
        # standard error a file: as before, nothing
        with tempfile.TemporaryFile() as f:
            r = run("1\n", "network", stderr=f)
            f.seek(0)
            self.assertEqual((r.rc, f.read()), (0, b""))
        self.assertEqual(r.lines, [SITE + "/moban/jianjie//ppt_jianjie_1.html",
                                   "['http://template-site.invalid/soft/2021/hop.zip'] <跳转>下载完毕", "1"])

    def test_a_listing_that_answers_404_is_said_to_hold_no_template(self):
        # Category 6's listing is not on the site: its page answers 404.
        cases = [("6\n", harness.ENGLISH,
                  "deckfetch: no template was found on the listing pages (page 1 answered HTTP 404)"),
                 ("6\n", ZH, "deckfetch: 列表网页上没有找到模板（第 1 页返回 HTTP 404）")]
        for answer, lang, line in cases:
            with self.subTest(lang=lang):
                r, text = harness.run_on_terminal(answer, "network", timeout=60, lang=lang)
                self.assertEqual(r.rc, 0)
                self.assertEqual(text, line + "\r\n")
                # standard output and the status as they always were
                self.assertEqual(r.lines[-2:], [SITE + "/moban/aiqing//ppt_aiqing_1.html", "1"])
                with tempfile.TemporaryFile() as f:
                    filed = run(answer, "network", stderr=f, lang=lang)
                    f.seek(0)
                    self.assertEqual((filed.rc, filed.stdout, f.read()), (0, r.stdout, b""))


@unittest.skipIf(WINDOWS, "tmux is a POSIX terminal; the Windows console's Ctrl-C is test_network's")
class CtrlC(unittest.TestCase):
    """Ctrl-C typed in tmux, as a user would: the line stands below the ^C
    the terminal echoed, and says what the run had stored."""

    def setUp(self):
        harness.require(shutil.which("tmux"), "no tmux here")

    def interrupted(self, answer, lang, ready):
        s = Session(None, "network", lang=lang, tmux=(80, 24))
        s.wait_for_screen("60.其他节日")
        if answer:
            s.keys("-l", answer)
            s.keys("Enter")
        ready(s)
        s.keys("C-c")
        r = s.wait(timeout=20)
        self.assertEqual(r.rc, 130, r.stdout)
        return r

    def test_ctrl_c_is_said_as_an_interruption(self):
        at_menu = lambda s: time.sleep(0.3)   # the program is in its read by now
        mid_download = lambda s: (self.assertTrue(harness.wait_for(lambda: any(a.endswith("/soft/2021/held.zip")
                                                                         for a in s.site.arrived))),
                                  time.sleep(0.5))
        in_a_pause = lambda s: s.wait_for_screen("<跳转>下载完毕")
        cases = [
            ("", harness.ENGLISH, at_menu, "deckfetch: interrupted by Ctrl-C; nothing was downloaded"),
            ("", ZH, at_menu, "deckfetch: 已按 Ctrl-C 中断，未下载任何文件"),
            ("5", harness.ENGLISH, mid_download,
             "deckfetch: interrupted by Ctrl-C: 中途停住.zip was not finished; the unfinished file was removed"),
            ("5", ZH, mid_download, "deckfetch: 已按 Ctrl-C 中断：中途停住.zip 未下载完，未完成的文件已删除"),
            ("1", harness.ENGLISH, in_a_pause, "deckfetch: interrupted by Ctrl-C; downloaded 1 file, 2.0 KiB"),
            ("1", ZH, in_a_pause, "deckfetch: 已按 Ctrl-C 中断，已下载 1 个文件，共 2.0 KiB"),
        ]
        for answer, lang, ready, line in cases:
            with self.subTest(answer=answer, lang=lang):
                r = self.interrupted(answer, lang, ready)
                screen = [s for s in r.stdout.decode("utf-8").split("\n") if not s.startswith("Pane is dead")]
                while screen and not screen[-1]:
                    screen.pop()
                # on a line of its own, the last, under the ^C; the progress
                # line, erased, takes the ^C with it, and no blank line stays
                self.assertEqual(screen[-1], line, screen)
                if answer == "5":
                    self.assertTrue(screen[-2].endswith(".html"), screen)
                else:
                    self.assertEqual(screen[-2], "^C", screen)
                # no error, and no progress line left behind
                self.assertFalse([s for s in screen if "error" in s or "错误" in s or "B/s" in s], screen)
                self.assertEqual(r.files, {"跳转.zip": server.generated_bytes(2048, 51)} if answer == "1" else {})

    def test_the_echoed_ctrl_c_takes_nothing_of_a_full_progress_line_along(self):
        # A long title fills the line as far as it may at one of these
        # widths; the ^C the terminal echoes after it must not wrap, or the
        # erase misses the row the line was on.
        for width in (80, 81):
            with self.subTest(width=width):
                s = Session(None, "progress", tmux=(width, 24))
                s.wait_for_screen("60.")
                s.keys("-l", "1")
                s.keys("Enter")
                s.wait_for_screen("%")
                s.keys("C-c")
                r = s.wait(timeout=20)
                self.assertEqual(r.rc, 130, r.stdout)
                screen = r.stdout.decode("utf-8").split("Pane is dead")[0].rstrip().split("\n")
                self.assertTrue(screen[-1].startswith("deckfetch: interrupted by Ctrl-C: "), screen)
                self.assertFalse([row for row in screen if "%" in row or "B/s" in row], screen)


def program_in(session):
    """The pid of the program in `session`'s tmux window, below its keeper."""
    pids = [int(session.tmux_says("list-panes", "-F", "#{pane_pid}").split()[0])]
    while pids:
        pid = pids.pop()
        with open(f"/proc/{pid}/comm") as f:
            if f.read().strip() == "deckfetch":
                return pid
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            pids += [int(child) for child in f.read().split()]
    raise AssertionError("no deckfetch in the tmux window")


@unittest.skipIf(WINDOWS, "tmux is a POSIX terminal")
class SignalFromOutside(unittest.TestCase):
    """A signal sent with kill is not echoed: its line follows the output
    lines with no blank line between."""

    def test_sigterm_in_a_pause_leaves_no_blank_line(self):
        harness.require(shutil.which("tmux"), "no tmux here")
        s = Session(None, "network", tmux=(80, 24))
        s.wait_for_screen("60.其他节日")
        s.keys("-l", "1")
        s.keys("Enter")
        s.wait_for_screen("<跳转>下载完毕")
        os.kill(program_in(s), signal.SIGTERM)
        r = s.wait(timeout=20)
        self.assertEqual(r.rc, 143, r.stdout)
        screen = [line for line in r.stdout.decode("utf-8").split("\n") if not line.startswith("Pane is dead")]
        while screen and not screen[-1]:
            screen.pop()
        self.assertEqual(screen[-1], "deckfetch: terminated (SIGTERM); downloaded 1 file, 2.0 KiB", screen)
        self.assertTrue(screen[-2].endswith("<跳转>下载完毕"), screen)

    def test_a_key_signal_sent_with_kill_in_a_pause_leaves_no_blank_line(self):
        # No key was typed, so no ^C stands on the screen to step below.
        harness.require(shutil.which("tmux"), "no tmux here")
        for sent, rc in ((signal.SIGINT, 130), (signal.SIGQUIT, 131)):
            with self.subTest(signal=sent.name):
                s = Session(None, "network", tmux=(80, 24))
                s.wait_for_screen("60.其他节日")
                s.keys("-l", "1")
                s.keys("Enter")
                s.wait_for_screen("<跳转>下载完毕")
                os.kill(program_in(s), sent)
                r = s.wait(timeout=20)
                self.assertEqual(r.rc, rc, r.stdout)
                screen = [line for line in r.stdout.decode("utf-8").split("\n") if not line.startswith("Pane is dead")]
                while screen and not screen[-1]:
                    screen.pop()
                self.assertTrue(screen[-1].startswith("deckfetch: "), screen)
                self.assertTrue(screen[-2].endswith("<跳转>下载完毕"), screen)


if __name__ == "__main__":
    harness.main()
