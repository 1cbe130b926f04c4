"""The Debian package as a user installs it: apt-get installs it, the
installed program walks the sample site as the built one does and speaks
Chinese under LANG=zh_CN.UTF-8, man finds its pages in both languages, and
apt-get remove leaves nothing of it behind.

It changes the machine, so it runs as root with apt-get only, alone among
the tests that use dpkg, and removes the package whatever the outcome."""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TOP, "tests", "e2e"))
INSTALLED = "/usr/bin/deckfetch"
os.environ["DECKFETCH_BINARY"] = INSTALLED

import unittest  # noqa: E402

import harness  # noqa: E402
import sample_walk  # noqa: E402
from test_menu import MENU  # noqa: E402
import test_store  # noqa: E402
from test_store import ORIGIN, REFERRER, S  # noqa: E402

VERSION = os.environ["DECKFETCH_VERSION"]
APT_ENV = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=120"]


def state():
    """dpkg's state of deckfetch: "installed", "not-installed", or another."""
    r = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Status}", "deckfetch"],
                       capture_output=True, text=True, timeout=60)
    return r.stdout.strip() if r.returncode == 0 and r.stdout.strip() else "not-installed"


def apt(*args):
    return subprocess.run(APT + list(args), capture_output=True, text=True, env=APT_ENV,
                          stdin=subprocess.DEVNULL, timeout=300)


def man_path(language="en"):
    r = subprocess.run(["man", "-w", "-L", language, "deckfetch"], capture_output=True, text=True, timeout=60)
    return r.stdout.strip() if r.returncode == 0 else None


class Installed(unittest.TestCase):
    def test_install_walk_the_sample_site_and_remove(self):
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                              check=True).stdout.strip()
        deb = f"./dist/deckfetch_{VERSION}_{arch}.deb"
        self.assertTrue(os.path.isfile(os.path.join(TOP, deb)), deb)
        # A deckfetch this test did not install is the machine owner's: leave it be.
        self.assertEqual(state(), "not-installed",
                         "deckfetch is installed here already; remove it (apt-get remove deckfetch) "
                         "before running this test")
        self.assertFalse(os.path.exists(INSTALLED))
        try:
            installed = subprocess.run(APT + ["install", deb], capture_output=True, text=True,
                                       env=APT_ENV, stdin=subprocess.DEVNULL, timeout=300, cwd=TOP)
            self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
            self.assertEqual(state(), "installed")
            files = subprocess.run(["dpkg", "-L", "deckfetch"], capture_output=True, text=True,
                                   check=True, timeout=60).stdout.split()
            ours = [f for f in files if not os.path.isdir(f)] + ["/usr/share/doc/deckfetch"]
            for path in ours:
                self.assertTrue(os.path.exists(path), path)
            self.assertEqual(man_path(), "/usr/share/man/man1/deckfetch.1.gz")
            self.assertEqual(man_path("zh_CN"), "/usr/share/man/zh_CN/man1/deckfetch.1.gz")
            self.assert_whole_sample_walk()
            self.assert_words_in_each_language()
        finally:
            removed = apt("remove", "deckfetch")
        self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)
        self.assertEqual(state(), "not-installed")
        self.assertEqual([p for p in ours if os.path.lexists(p)], [])
        self.assertIsNone(man_path())
        self.assertIsNone(man_path("zh_CN"))

    def assert_words_in_each_language(self):
        for lang, line in [("zh_CN.UTF-8", "deckfetch: 错误：输入的“99”不是种类编号：请输入 1 到 60 之间的数字\n"),
                           ("C", 'deckfetch: error: input "99" is not a category number: enter a number from 1 to 60\n')]:
            r = harness.run("99\n", "sample", lang=lang)
            self.assertEqual((r.rc, r.stderr), (1, line), lang)

    def assert_whole_sample_walk(self):
        r = harness.run("1\n", "sample", newnew="absent", timeout=180)
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.stderr, "")
        self.assertTrue(r.stdout.startswith(MENU))
        self.assertEqual(r.lines, sample_walk.LINES)
        self.assertEqual(r.files, sample_walk.FILES)
        for name, (link, page) in test_store.Origin.SAMPLE.items():
            self.assertEqual(r.attributes[name], {ORIGIN: S + link, REFERRER: f"{harness.SITE}/{page}"}, name)


def main():
    missing = None
    if shutil.which("apt-get") is None or shutil.which("dpkg-query") is None:
        missing = "apt-get and dpkg are not here"
    elif os.geteuid() != 0:
        missing = "installing a package takes root"
    if missing:
        print(f"skipped: {missing}; the installed package cannot be tested", file=sys.stderr)
        sys.exit(1 if os.environ.get("DECKFETCH_REQUIRE_E2E") == "1" else 77)
    harness.main()


if __name__ == "__main__":
    main()
