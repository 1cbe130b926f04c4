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

SCRIPTS = ["run", "test", "bench", "fuzz", "package", "prepare", "private-root", "update-po", "update-width-table", "vm",
           "check-format", "build-curl"]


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
        cause = {signal.SIGINT: "interrupted by Ctrl-C", signal.SIGTERM: r"terminated \(SIGTERM\)"}[sig]
        self.assertRegex(stderr.decode("utf-8", "replace"), f"(^|\n)deckfetch: {cause}[:;] [^\n]*\n$")
        self.assertEqual([p for p in program if os.path.exists(f"/proc/{p}")], [])
        folder = os.path.join(TOP, "sample-downloads")
        self.assertEqual([n for n in os.listdir(folder) if n.endswith(".part")], [])

    def test_a_failed_sample_run_exits_with_1(self):
        answer = subprocess.run([os.path.join(TOP, "scripts", "run"), "--sample"], input=b"61\n",
                                capture_output=True, timeout=300)
        self.assertEqual(answer.returncode, 1)
        self.assertIn(b"deckfetch: error: input \"61\" is not a category number", answer.stderr)


class ScriptsWithStandIns(unittest.TestCase):
    """The scripts in a tree of their own, with stand-ins for what they build
    with: a scripts/prepare, ctest, cmake, cpack and dpkg that only write
    down how they were called, and a PATH that holds the machine's tools
    less the MinGW-w64 compilers, which a case gives as stand-ins. The
    real scripts/prepare is tested with a stand-in cmake."""

    # apt-get and dpkg-query too: scripts/prepare installs nothing here.
    HIDDEN = {"i686-w64-mingw32-g++-posix", "x86_64-w64-mingw32-g++-posix", "ctest", "cmake", "cpack", "dpkg",
              "dpkg-query", "apt-get"}
    COMPILER_32 = "the 32-bit MinGW-w64 compiler (i686-w64-mingw32-g++-posix, package g++-mingw-w64-i686-posix)"
    COMPILER_64 = "the 64-bit MinGW-w64 compiler (x86_64-w64-mingw32-g++-posix, package g++-mingw-w64-x86-64-posix)"

    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="deckfetch-stand-ins-")
        self.addCleanup(shutil.rmtree, self.tree)
        shutil.copytree(os.path.join(TOP, "scripts"), os.path.join(self.tree, "scripts"))
        shutil.copy(os.path.join(TOP, "CMakeLists.txt"), self.tree)
        self.log = os.path.join(self.tree, "calls")
        self.bin = os.path.join(self.tree, "bin")
        os.mkdir(self.bin)
        for folder in ["/usr/local/bin", "/usr/bin", "/bin", "/usr/sbin", "/sbin"]:
            for name in os.listdir(folder) if os.path.isdir(folder) else []:
                target = os.path.join(self.bin, name)
                if name not in self.HIDDEN and not os.path.lexists(target):
                    os.symlink(os.path.join(folder, name), target)
        # scripts/prepare writes down its folder and JOBS, and leaves the
        # CMake cache that scripts/package reads.
        self.stand_in(os.path.join(self.tree, "scripts", "prepare"), """
            dir=; site=http://template-site.invalid
            while [ $# -gt 0 ]; do
              case "$1" in --dir) dir=$2; shift ;; -DSITE_ADDRESS=*) site=${1#-DSITE_ADDRESS=} ;; esac; shift
            done
            echo "prepare ${dir#$TREE/} JOBS=${JOBS:-}" >> "$LOG"
            mkdir -p "$dir"
            printf 'SITE_ADDRESS:STRING=%s\\nCMAKE_PROJECT_VERSION:STATIC=stand-in\\n' "$site" > "$dir/CMakeCache.txt"
            """)
        for name in ["ctest", "cmake"]:
            self.stand_in(os.path.join(self.bin, name), f'echo "{name} $*" >> "$LOG"')
        self.stand_in(os.path.join(self.bin, "cpack"), """
            while [ $# -gt 0 ]; do [ "$1" = -B ] && { mkdir -p "$2"; : > "$2/deckfetch_stand-in_amd64.deb"; }; shift; done
            """)
        self.stand_in(os.path.join(self.bin, "dpkg"), "echo amd64")

    def stand_in(self, path, body):
        with open(path, "w") as f:
            f.write("#!/bin/bash\n" + "\n".join(line.strip() for line in body.strip().splitlines()) + "\n")
        os.chmod(path, 0o755)

    def run_script(self, script, *arguments, jobs=None, compilers=(), wine=False):
        """Runs scripts/`script`; the calls its stand-ins saw, one a line."""
        wine_path = os.path.join(self.bin, "wine64-stand-in")
        for arch in ["i686", "x86_64"]:
            compiler = os.path.join(self.bin, arch + "-w64-mingw32-g++-posix")
            if arch in compilers:
                self.stand_in(compiler, "exit 0")
            elif os.path.exists(compiler):
                os.remove(compiler)
        if wine:
            self.stand_in(wine_path, "exit 0")
        elif os.path.exists(wine_path):
            os.remove(wine_path)
        env = dict(os.environ, PATH=self.bin, LOG=self.log, TREE=self.tree, DECKFETCH_WINE=wine_path)
        env.pop("JOBS", None)
        if jobs is not None:
            env["JOBS"] = jobs
        if os.path.exists(self.log):
            os.remove(self.log)
        r = subprocess.run([os.path.join(self.tree, "scripts", script), *arguments], capture_output=True,
                           text=True, env=env, timeout=60, stdin=subprocess.DEVNULL)
        calls = open(self.log).read().splitlines() if os.path.exists(self.log) else []
        return r, calls

    def test_the_build_jobs_come_from_jobs_or_the_command_line(self):
        cases = [
            # script, arguments, JOBS, the jobs that the builds are given
            ("test", [], None, subprocess.run(["nproc"], capture_output=True, text=True).stdout.strip()),
            ("test", [], "3", "3"),
            ("test", ["-j", "2"], "3", "2"),
            ("test", ["--jobs", "5", "--sanitize"], None, "5"),
            ("package", ["-j", "4"], None, "4"),
            ("package", [], "6", "6"),
            ("run", ["--jobs", "2"], None, "2"),
            ("bench", ["-j", "7"], None, "7"),
            ("fuzz", ["-j", "3", "1"], None, "3"),
        ]
        for script, arguments, jobs, expected in cases:
            with self.subTest(script=script, arguments=arguments, JOBS=jobs):
                _, calls = self.run_script(script, *arguments, jobs=jobs)
                prepared = [c for c in calls if c.startswith("prepare ")]
                self.assertTrue(prepared, calls)
                self.assertEqual({c.rpartition(" JOBS=")[2] for c in prepared}, {expected}, calls)
                for c in calls:
                    if c.startswith("ctest "):
                        self.assertIn(" -j" + expected, c)

    def real_prepare(self):
        shutil.copy(os.path.join(TOP, "scripts", "prepare"), os.path.join(self.tree, "scripts", "prepare"))

    def test_prepare_builds_with_the_jobs_it_is_given(self):
        self.real_prepare()
        for arguments, jobs, expected in [([], "3", "-j3"), (["-j", "2"], "3", "-j2"), (["--jobs", "4"], None, "-j4")]:
            with self.subTest(arguments=arguments, JOBS=jobs):
                r, calls = self.run_script("prepare", *arguments, jobs=jobs)
                self.assertEqual(r.returncode, 0, r.stderr)
                built = [c for c in calls if c.startswith("cmake --build ")]
                self.assertEqual(len(built), 1, calls)
                self.assertTrue(built[0].endswith(" " + expected), built)

    def test_a_number_of_jobs_that_is_none_is_refused_with_the_usage(self):
        for script in ["test", "package", "run", "bench", "fuzz", "prepare"]:
            if script == "prepare":
                self.real_prepare()
            for arguments, jobs in [(["-j", "0"], None), (["--jobs", "two"], None), (["-j"], None), ([], "x"),
                                    ([], "-1")]:
                with self.subTest(script=script, arguments=arguments, JOBS=jobs):
                    r, calls = self.run_script(script, *arguments, jobs=jobs)
                    self.assertEqual(r.returncode, 2, r.stderr)
                    self.assertIn("usage: scripts/" + script, r.stderr)
                    self.assertEqual(calls, [])

    def test_what_is_missing_for_the_windows_programs_is_named_exactly(self):
        c32, c64 = self.COMPILER_32, self.COMPILER_64
        wine = "wine64 (" + os.path.join(self.bin, "wine64-stand-in") + ", package wine64)"
        cases = [
            # script, compilers there, wine there, the words after "skipping the Windows ...: "
            ("test", ["x86_64"], True, c32 + " is not installed"),
            ("test", ["i686"], True, c64 + " is not installed"),
            ("test", ["i686", "x86_64"], False, wine + " is not installed"),
            ("test", ["x86_64"], False, c32 + " and " + wine + " are not installed"),
            ("test", [], False, c32 + ", " + c64 + " and " + wine + " are not installed"),
            ("test", ["i686", "x86_64"], True, None),
            ("package", ["x86_64"], False, c32 + " is not installed"),
            ("package", [], False, c32 + " and " + c64 + " are not installed"),
        ]
        for script, compilers, wine_there, missing in cases:
            with self.subTest(script=script, compilers=compilers, wine=wine_there):
                r, calls = self.run_script(script, "--site-address", "http://www.example.com", compilers=compilers,
                                           wine=wine_there) if script == "package" else \
                    self.run_script(script, compilers=compilers, wine=wine_there)
                skipped = [line for line in r.stderr.splitlines() if "skipping the Windows" in line]
                windows = [c for c in calls if "build-win" in c]
                if missing is None:
                    self.assertEqual(skipped, [])
                    self.assertEqual(len(windows), 2, calls)
                else:
                    self.assertEqual(len(skipped), 1, r.stderr)
                    self.assertEqual(skipped[0].partition(": skipping the Windows ")[2].partition(": ")[2]
                                     .partition(" (scripts/test")[0], missing)
                    self.assertEqual(windows, [])

    def test_package_warns_of_the_placeholder_site(self):
        for arguments, warned in [([], True), (["--site-address", "http://template-site.invalid"], True),
                                  (["--site-address", "http://www.example.com"], False)]:
            with self.subTest(arguments=arguments):
                r, _ = self.run_script("package", *arguments)
                self.assertEqual(r.returncode, 0, r.stderr)
                warnings = [line for line in r.stderr.splitlines() if "warning" in line]
                if warned:
                    self.assertEqual(len(warnings), 1, r.stderr)
                    self.assertIn("placeholder site http://template-site.invalid", warnings[0])
                    self.assertIn("--site-address ADDRESS", warnings[0])
                else:
                    self.assertEqual(warnings, [])
                self.assertNotIn("warning", r.stdout)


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
