"""The README's commands, run as a user runs them."""

import os
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import harness
import server
from harness import TOP

SCRIPTS = ["run", "test", "bench", "fuzz", "package", "prepare", "private-root", "update-po", "vm", "check-format"]


def children_of(pid):
    """The processes whose parent is `pid`."""
    found = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout
    return [int(p) for p in found.split()]


def sample_file(path):
    """The bytes the sample site serves at `path`."""
    routes = server.load_scenario(os.path.join(harness.SCENARIOS, "sample"))
    return server.generated_bytes(routes[path]["bytes"], routes[path]["seed"])


class Scripts(unittest.TestCase):
    def test_every_script_is_executable_in_git(self):
        if not os.path.exists(os.path.join(TOP, ".git")):   # a worktree's .git is a file
            self.skipTest("not a git checkout")
        listed = subprocess.run(["git", "-C", TOP, "ls-files", "-s", "scripts", ".ci"],
                                capture_output=True, text=True, check=True).stdout.splitlines()
        modes = {line.split("\t")[1]: line.split()[0] for line in listed}
        self.assertEqual(sorted(modes), sorted(["scripts/" + s for s in SCRIPTS] + [".ci/run"]))
        for path, mode in modes.items():
            self.assertEqual(mode, "100755", path)

    def test_help_and_unknown_arguments_build_nothing(self):
        # A copy of the scripts in a tree of their own: whatever they build
        # or install would land there.
        tree = tempfile.mkdtemp(prefix="deckfetch-scripts-")
        try:
            shutil.copytree(os.path.join(TOP, "scripts"), os.path.join(tree, "scripts"))
            for script in SCRIPTS:
                path = os.path.join(tree, "scripts", script)
                with self.subTest(script=script):
                    helped = subprocess.run([path, "--help"], capture_output=True, text=True,
                                            timeout=20, stdin=subprocess.DEVNULL)
                    self.assertEqual(helped.returncode, 0, helped.stderr)
                    self.assertTrue(helped.stdout.startswith("usage: scripts/" + script), helped.stdout)
                    for wrong in ["--smaple", "--bogus-flag"]:
                        refused = subprocess.run([path, wrong], capture_output=True, text=True,
                                                 timeout=20, stdin=subprocess.DEVNULL)
                        self.assertEqual(refused.returncode, 2, refused.stderr)
                        self.assertIn("usage: scripts/" + script, refused.stderr)
                        self.assertEqual(refused.stdout, "")
            self.assertEqual(sorted(os.listdir(tree)), ["scripts"])
        finally:
            shutil.rmtree(tree)

    def test_sample_run_exits_with_the_programs_status(self):
        # scripts/run builds build/ of the checkout; here it is up to date.
        answer = subprocess.run([os.path.join(TOP, "scripts", "run"), "--sample"], input=b"1\n",
                                capture_output=True, timeout=300)
        self.assertEqual(answer.returncode, 0, answer.stderr.decode("utf-8", "replace"))
        lines = answer.stdout.decode("utf-8").split("\n")[12:-1]
        # build/ has a site address of its own
        site, _, rest = lines[0].partition("/moban/")
        self.assertEqual(rest, "jianjie//ppt_jianjie_1.html")
        self.assertEqual(lines[-1], "2")
        self.assertIn("['" + site + "/soft/2019/1001.zip'] <蓝色简约商务汇报>下载完毕", lines)
        folder = os.path.join(TOP, "sample-downloads")
        for name, path in [("蓝色简约商务汇报.zip", "/soft/2019/1001.zip"),
                           ("水墨中国风年终总结.rar", "/soft/2019/1002.rar")]:
            with open(os.path.join(folder, name), "rb") as f:
                self.assertEqual(f.read(), sample_file(path), name)
        # nothing of the sample site stays behind
        # (this checkout's: other checkouts on the machine run their own)
        left = subprocess.run(["pgrep", "-f", os.path.join(TOP, "tests", "sample_site", "server.py")],
                              capture_output=True, text=True)
        self.assertEqual(left.stdout, "")

    def test_sample_run_under_a_signal_ends_with_the_program_at_once(self):
        # The script hands Ctrl-C (SIGINT) and SIGTERM on to the program.
        for sig, status in ((signal.SIGTERM, 143), (signal.SIGINT, 130)):
            with self.subTest(signal=sig.name):
                self.check_sample_run_under(sig, status)

    def check_sample_run_under(self, sig, status):
        script = subprocess.Popen([os.path.join(TOP, "scripts", "run"), "--sample"], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        program = set()
        try:
            script.stdin.write(b"1\n")
            script.stdin.close()
            script.stdin = None
            # Once a download is stored the walk has about 50 seconds to go.
            seen, deadline = b"", time.time() + 120
            while "下载完毕".encode("utf-8") not in seen and time.time() < deadline:
                ready, _, _ = select.select([script.stdout], [], [], 1)
                if ready:
                    data = os.read(script.stdout.fileno(), 4096)
                    if not data:
                        break
                    seen += data
            self.assertIn("下载完毕".encode("utf-8"), seen, "no download stored within two minutes")
            program = set(children_of(script.pid))
            self.assertTrue(program)
            script.send_signal(sig)
            started = time.time()
            _, stderr = script.communicate(timeout=60)
            self.assertLess(time.time() - started, 5)
        finally:
            if script.poll() is None:   # the test failed: end the script and what it started
                for child in children_of(script.pid):
                    os.kill(child, signal.SIGKILL)
                script.kill()
                script.wait()
        self.assertEqual(script.returncode, status, stderr)
        self.assertRegex(stderr.decode("utf-8", "replace"), f"deckfetch: error: .*interrupted by {sig.name}\n$")
        self.assertEqual([p for p in program if os.path.exists(f"/proc/{p}")], [])
        folder = os.path.join(TOP, "sample-downloads")
        self.assertEqual([n for n in os.listdir(folder) if n.endswith(".part")], [])

    def test_a_failed_sample_run_exits_with_1(self):
        answer = subprocess.run([os.path.join(TOP, "scripts", "run"), "--sample"], input=b"61\n",
                                capture_output=True, timeout=300)
        self.assertEqual(answer.returncode, 1)
        self.assertIn(b"deckfetch: error: input \"61\" is not a category number", answer.stderr)


class SiteAddress(unittest.TestCase):
    def test_configure_refuses_addresses_the_program_cannot_use(self):
        check = os.path.join(TOP, "cmake", "site_address.cmake")
        cases = [
            ("http://www.example.com", None),
            ("https://www.example.com:8443", None),
            ("http://127.0.0.1:8080", None),
            ("http://[::1]:8080", None),
            ("http://www.example.com/", "holds a path or a trailing slash"),
            ("http://www.example.com/moban", "holds a path or a trailing slash"),
            ("ftp://www.example.com", "does not start with http:// or https://"),
            ("www.example.com", "does not start with http:// or https://"),
            ("http://", "has no valid host"),
            ("http://a b.com", "has no valid host"),
            ("http://www..example.com", "has no valid host"),
            ("http://www.example.com:0", "has a port outside 1 to 65535"),
            ("http://www.example.com:70000", "has a port outside 1 to 65535"),
        ]
        for address, error in cases:
            with self.subTest(address=address):
                r = subprocess.run(["cmake", "-DSITE_ADDRESS=" + address, "-P", check],
                                   capture_output=True, text=True, timeout=60)
                if error is None:
                    self.assertEqual(r.returncode, 0, r.stderr)
                else:
                    self.assertNotEqual(r.returncode, 0)
                    text = " ".join(r.stderr.split())
                    self.assertIn(error, text)
                    self.assertIn("such as http://www.example.com", text)


if __name__ == "__main__":
    harness.main()
