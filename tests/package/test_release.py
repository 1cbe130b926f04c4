"""What a release is made of: the version written once, the licence, the
changelog, the manual pages in English and Chinese and what `cmake
--install` puts in place."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
VERSION = os.environ["DECKFETCH_VERSION"]
BUILD = os.environ["DECKFETCH_BUILD_DIR"]
MAN_SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES",
                "EXAMPLES", "SEE ALSO"]
MAN_SECTIONS_ZH = ["名称", "概述", "描述", "选项", "退出状态", "环境", "文件", "示例", "参见"]


def read(path):
    with open(os.path.join(TOP, path), encoding="utf-8") as f:
        return f.read()


class Version(unittest.TestCase):
    def test_the_changelog_leads_with_this_version(self):
        entries = re.findall(r"^## \[([^\]]+)\](.*)$", read("CHANGELOG.md"), re.M)
        self.assertTrue(entries, "CHANGELOG.md has no entry")
        self.assertEqual(entries[0][0], VERSION)
        self.assertRegex(entries[0][1], r"^ - \d{4}-\d{2}-\d{2}$")
        self.assertIn("Keep a Changelog", read("CHANGELOG.md"))

    def test_the_version_is_written_in_cmake_alone(self):
        if not os.path.exists(os.path.join(TOP, ".git")):
            self.skipTest("not a git checkout")
        self.assertIn(f"project(deckfetch VERSION {VERSION} LANGUAGES CXX)", read("CMakeLists.txt"))
        written = r"(^|[^0-9.])" + re.escape(VERSION) + r"([^0-9.]|$)"
        found = subprocess.run(["git", "-C", TOP, "grep", "-l", "-E", written],
                               capture_output=True, text=True).stdout.split()
        self.assertEqual(sorted(found), ["CHANGELOG.md", "CMakeLists.txt"])

    def test_the_licence_is_mit_for_the_authors(self):
        licence = read("LICENSE")
        self.assertTrue(licence.startswith("MIT License\n"))
        self.assertRegex(licence, r"Copyright \(c\) \d{4} the deckfetch authors\n")
        self.assertIn('THE SOFTWARE IS PROVIDED "AS IS"', licence)


class ManualPage(unittest.TestCase):
    PAGE = os.path.join(BUILD, "deckfetch.1")
    PAGE_ZH = os.path.join(BUILD, "zh_CN", "deckfetch.1")

    def test_the_pages_pass_the_checkers(self):
        # The Chinese page read as UTF-8 (preconv) onto a terminal, and set
        # as man(1) sets it, where a line groff cannot break or fill warns.
        checks = [
            ["mandoc", "-Tlint", "-W", "style", self.PAGE],
            ["groff", "-man", "-ww", "-z", self.PAGE],
            ["mandoc", "-Tlint", "-W", "style", self.PAGE_ZH],
            ["groff", "-k", "-Tutf8", "-man", "-ww", "-z", self.PAGE_ZH],
            ["man", "--warnings=w", "-E", "UTF-8", "-l", "-Tutf8", "-Z", self.PAGE_ZH],
        ]
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
        for command in checks:
            with self.subTest(command=" ".join(command[:-1])):
                found = subprocess.run(command, capture_output=True, text=True, timeout=60, env=env)
                self.assertEqual(found.returncode, 0, found.stderr)
                self.assertEqual(found.stderr, "")
                if command[0] == "mandoc":
                    self.assertEqual(found.stdout, "")

    def test_the_chinese_page_renders_every_section_and_keeps_the_names(self):
        env = dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="", LC_ALL="C.UTF-8")
        shown = subprocess.run(["man", "-P", "cat", "-l", self.PAGE_ZH], capture_output=True,
                               text=True, env=env, timeout=60)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        lines = shown.stdout.splitlines()
        self.assertEqual([line for line in lines if re.match(r"^[^\s(]+$", line)], MAN_SECTIONS_ZH)
        for text in ["deckfetch: 错误：", "deckfetch: error:", "http_proxy", "LANGUAGE", "/newnew/",
                     "/zh_CN/LC_MESSAGES/deckfetch.mo", "SITE_ADDRESS", "curl(1), wget(1), getfattr(1)"]:
            self.assertIn(text, shown.stdout)
        # each line of Chinese text fits the terminal, a character taking two columns
        widest = max(sum(2 if ord(c) > 0x2E7F else 1 for c in line) for line in lines
                     if any(ord(c) > 0x2E7F for c in line))
        self.assertLessEqual(widest, 80, shown.stdout)

    def test_man_renders_every_section_with_the_version(self):
        env = dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="", LC_ALL="C.UTF-8")
        shown = subprocess.run(["man", "-P", "cat", "-l", self.PAGE], capture_output=True,
                               text=True, env=env, timeout=60)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        headings = [line for line in shown.stdout.splitlines() if re.match(r"^[A-Z][A-Z ]+$", line)]
        self.assertEqual(headings, MAN_SECTIONS)
        self.assertRegex(shown.stdout.splitlines()[-1], rf"^deckfetch {re.escape(VERSION)} +\d{{4}}-\d\d-\d\d ")
        for text in ["130", "143", "http_proxy", "https_proxy", "no_proxy", "/newnew/",
                     ".deckfetch-<process>-<n>.part", "user.xdg.origin.url", "user.xdg.referrer.url",
                     "SITE_ADDRESS", "curl(1), wget(1), getfattr(1)"]:
            self.assertIn(text, shown.stdout)


class Install(unittest.TestCase):
    def test_cmake_install_puts_the_program_page_and_documents_alone(self):
        prefix = tempfile.mkdtemp(prefix="deckfetch-prefix-")
        try:
            r = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix],
                               capture_output=True, text=True, timeout=120)
            self.assertEqual(r.returncode, 0, r.stderr)
            installed = sorted(os.path.relpath(os.path.join(d, f), prefix)
                               for d, _, files in os.walk(prefix) for f in files)
            self.assertEqual(installed, ["bin/deckfetch", "share/doc/deckfetch/CHANGELOG.md",
                                         "share/doc/deckfetch/LICENSE", "share/doc/deckfetch/README.md",
                                         "share/locale/zh_CN/LC_MESSAGES/deckfetch.mo",
                                         "share/man/man1/deckfetch.1", "share/man/zh_CN/man1/deckfetch.1"])
            with open(os.path.join(prefix, "share/locale/zh_CN/LC_MESSAGES/deckfetch.mo"), "rb") as f, \
                    open(os.path.join(BUILD, "locale/zh_CN/LC_MESSAGES/deckfetch.mo"), "rb") as built:
                self.assertEqual(f.read(), built.read())
            self.assertTrue(os.access(os.path.join(prefix, "bin", "deckfetch"), os.X_OK))
            for name in ["README.md", "CHANGELOG.md", "LICENSE"]:
                with open(os.path.join(prefix, "share", "doc", "deckfetch", name), encoding="utf-8") as f:
                    self.assertEqual(f.read(), read(name), name)
            with open(os.path.join(prefix, "share", "man", "man1", "deckfetch.1"), encoding="utf-8") as f:
                self.assertRegex(f.readline(), rf'^\.TH DECKFETCH 1 \S+ "deckfetch {re.escape(VERSION)}"')
        finally:
            shutil.rmtree(prefix)


class Readme(unittest.TestCase):
    def test_install_names_the_package_the_zip_and_cmake_install(self):
        section = read("README.md").partition("\n## Install\n")[2].partition("\n## ")[0]
        for text in ["scripts/package", "apt-get install ./dist/deckfetch_", "man deckfetch",
                     "-win64.zip", "-win32.zip", "说明.txt", "cmake --install build"]:
            self.assertIn(text, section)


if __name__ == "__main__":
    unittest.main(verbosity=2)
