"""Redirects, addresses that need encoding, progress and interruption."""

import os
import signal
import time
import unittest

import harness
import server
from harness import SITE, WINDOWS, Session, run

S = "http://template-site.invalid/soft/"


class Network(unittest.TestCase):
    def test_download_follows_a_redirect_chain(self):
        r = run("1\n", "network")
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.files, {"跳转.zip": server.generated_bytes(2048, 51)})
        self.assertEqual(r.targets[-4:], [S + "2021/hop.zip", "http://template-site.invalid/r/1",
                                          "http://template-site.invalid/r/2",
                                          "http://mirror.template-site.invalid/r/3"])

    def test_redirect_to_a_local_file_is_refused(self):
        r = run("2\n", "network")
        self.assertEqual(r.rc, 1)
        self.assertEqual(r.stderr.rstrip("\r\n"), "deckfetch: error: downloading " + S +
                         "2021/local.zip: redirect to another scheme: file:///etc/hostname")
        self.assertEqual(r.files, {})

    def test_blanks_and_chinese_letters_go_out_percent_encoded(self):
        r = run("3\n", "network")
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertIn(f"{SITE}/ppt/%E5%B9%B4%E4%BC%9A%20%E8%AF%A6%E6%83%85.html", r.targets)
        self.assertIn(S + "2021/%E5%B9%B4%E4%BC%9A%20%E6%A8%A1%E6%9D%BF.zip", r.targets)
        self.assertEqual(r.files, {"年会 模板.zip": server.generated_bytes(777, 52)})
        self.assertIn(f"['{S}2021/年会 模板.zip'] <年会 模板>下载完毕", r.lines)

    def test_downloads_send_no_header_of_their_own(self):
        r = run("3\n", "network")
        download = next(q for q in r.requests if "/soft/" in q["target"])
        # what each HTTP client sends of itself through a proxy, and no more
        own = {"host", "accept", "proxy-connection"}
        self.assertEqual({k.lower() for k, _ in download["headers"]}, own)

    def test_interrupt_mid_download_leaves_no_temporary_file(self):
        # Wine turns SIGINT into Ctrl-C for the Windows program. SIGHUP comes
        # with a closed terminal, SIGQUIT with Ctrl-\, SIGXCPU with `ulimit -t`,
        # the others from kill. SIGPIPE, a closed output's, ends the run
        # without a line, as it ends any program.
        signals = [(signal.SIGINT, 130, "interrupted by Ctrl-C")] + ([] if WINDOWS else [
            (signal.SIGTERM, 143, "terminated (SIGTERM)"), (signal.SIGHUP, 129, "the terminal was closed (SIGHUP)"),
            (signal.SIGQUIT, 131, "quit by Ctrl-\\ (SIGQUIT)"), (signal.SIGUSR1, 138, "interrupted by SIGUSR1"),
            (signal.SIGALRM, 142, "interrupted by SIGALRM"), (signal.SIGXCPU, 152, "interrupted by SIGXCPU"),
            (signal.SIGPWR, 158, "interrupted by SIGPWR"), (signal.SIGPIPE, 141, None),
            (signal.SIGTRAP, 133, "interrupted by SIGTRAP"), (signal.SIGSYS, 159, "interrupted by SIGSYS"),
            (signal.SIGRTMIN, 128 + signal.SIGRTMIN, "interrupted by SIGRTMIN")])
        for sig, status, cause in signals:
            with self.subTest(signal=sig):
                s = Session("5\n", "network")
                self.assertTrue(harness.wait_for(lambda: any(a.endswith("/soft/2021/held.zip") for a in s.site.arrived)))
                time.sleep(0.5)
                self.assertTrue(any(n.endswith(".part") for n in os.listdir(s.newnew)))
                s.proc.send_signal(sig)
                started = time.time()
                r = s.wait(timeout=30)
                # the site holds the rest of the download for 60 seconds
                self.assertLess(time.time() - started, 6.0)
                self.assertEqual(r.rc, status)
                self.assertEqual(r.files, {})
                # the file named as it would have been stored
                self.assertEqual(r.stderr, "" if cause is None else harness.nl(
                    f"deckfetch: {cause}: 中途停住.zip was not finished; the unfinished file was removed\n"))

    @unittest.skipIf(WINDOWS, "POSIX signals")
    def test_a_signal_ignored_from_the_start_stays_ignored(self):
        # As under nohup, or in a background job of a shell script.
        ignored = (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT)
        s = Session("4\n", "network", ignored_signals=ignored)
        self.assertTrue(harness.wait_for(lambda: any(a.endswith("/soft/2021/slow.zip") for a in s.site.arrived)))
        time.sleep(0.5)   # mid-download: the site holds the rest 3 s
        for sig in ignored:
            s.proc.send_signal(sig)
        r = s.wait(timeout=30)
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.stderr, "")
        self.assertEqual(r.files, {"慢速下载.zip": server.generated_bytes(300000, 53)})

    def test_interrupt_during_a_pause_ends_the_run_at_once(self):
        # A signal that was blocked while the download ran, here from the
        # start, comes in the pause as one that lands just before its wait
        # begins: let through by the wait, not slept through. Wine turns
        # SIGINT into Ctrl-C; the others are POSIX signals alone.
        cases = [(signal.SIGINT, 130, (), "interrupted by Ctrl-C")]
        if not WINDOWS:
            cases += [(signal.SIGHUP, 129, (signal.SIGHUP,), "the terminal was closed (SIGHUP)"),
                      (signal.SIGUSR1, 138, (signal.SIGUSR1,), "interrupted by SIGUSR1")]
        for sig, status, blocked, cause in cases:
            with self.subTest(signal=sig.name, blocked=bool(blocked)):
                s = Session("1\n", "network", blocked_signals=blocked)
                self.assertTrue(harness.wait_for(lambda: any(n == "跳转.zip" for n in os.listdir(s.newnew))))
                s.proc.send_signal(sig)
                started = time.time()
                r = s.wait(timeout=20)
                self.assertLess(time.time() - started, 1.5)   # the pause alone is 2 seconds
                self.assertEqual(r.rc, status)
                self.assertEqual(r.files, {"跳转.zip": server.generated_bytes(2048, 51)})
                # the line of the stored download comes before the pause
                self.assertEqual(r.lines, [harness.SITE + "/moban/jianjie//ppt_jianjie_1.html",
                                           f"['{S}2021/hop.zip'] <跳转>下载完毕"])
                # what was stored before
                self.assertEqual(r.stderr, harness.nl(f"deckfetch: {cause}; downloaded 1 file, 2.0 KiB\n"))

    @unittest.skipIf(WINDOWS, "a pseudo-terminal is no Windows console")
    def test_progress_shows_on_a_terminal_only(self):
        r, text = harness.run_on_terminal("4\n", "network", timeout=60)
        self.assertEqual(r.rc, 0)
        self.assertIn("\rpage 1/1 · template 1/1 · 慢速下载.zip  ", text)
        # 80 columns: the percentage and the time left, the rate left out
        self.assertRegex(text, r"\r慢速下载\.zip  [0-9]+%  [0-9.]+ KiB / 293\.0 KiB  [0-9]+:[0-9]{2} left\x1b\[K")
        # erased, and the run's last line after it
        self.assertRegex(text, "\r\x1b\\[Kdeckfetch: downloaded 1 file, 293\\.0 KiB, in [0-9]+ s\r\n$")
        # standard output carries none of it
        self.assertNotIn(b"\r", r.stdout)
        self.assertEqual(r.lines[-2], f"['{S}2021/slow.zip'] <慢速下载>下载完毕")

        piped = run("4\n", "network")
        self.assertEqual(piped.rc, 0)
        self.assertEqual(piped.stderr, "")


if __name__ == "__main__":
    harness.main()
