"""What scripts/package leaves in dist/: the Debian package as lintian and
dpkg see it, and the Windows zips with exactly their files."""

import gzip
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
VERSION = os.environ["DECKFETCH_VERSION"]
DIST = os.path.join(TOP, "dist")
WITH_WINDOWS = os.environ.get("DECKFETCH_WITH_WINDOWS") == "1"
# Warnings lintian may give that are understood and stay; none so far.
LINTIAN_WARNINGS_KEPT = set()


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, check=True, **options)


def deb_path():
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    return os.path.join(DIST, f"deckfetch_{VERSION}_{arch}.deb")


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = deb_path()
        cls.tree = tempfile.mkdtemp(prefix="deckfetch-deb-")
        run(["dpkg-deb", "-x", cls.deb, cls.tree])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tree)

    def test_lintian_finds_no_error(self):
        # lintian exits 0 on warnings alone; the tags are read from its output.
        r = subprocess.run(["lintian", "--no-tag-display-limit", self.deb], capture_output=True,
                           text=True, timeout=300)
        tags = re.findall(r"^([EW]): deckfetch[^:]*: (\S+)", r.stdout, re.M)
        self.assertEqual([t for kind, t in tags if kind == "E"], [], r.stdout)
        self.assertLessEqual({t for kind, t in tags if kind == "W"}, LINTIAN_WARNINGS_KEPT, r.stdout)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_control_fields(self):
        fields = dict(re.findall(r"^ (\S+): (.*)$", run(["dpkg-deb", "--info", self.deb]).stdout, re.M))
        self.assertEqual(fields["Package"], "deckfetch")
        self.assertEqual(fields["Version"], VERSION)
        self.assertEqual(fields["Section"], "net")
        self.assertEqual(fields["Priority"], "optional")
        self.assertRegex(fields["Maintainer"], r"^.+ <[^@ ]+@[^@ ]+>$")
        summary = fields["Description"]
        self.assertLess(len(summary), 80)
        self.assertNotRegex(summary, r"^(a|an|the|A|An|The) |\.$|^deckfetch")
        extended = run(["dpkg-deb", "--field", self.deb, "Description"]).stdout.splitlines()[1:]
        self.assertTrue(extended and all(line.startswith(" ") for line in extended), extended)
        self.assertNotEqual(extended[0].strip(), summary)

    def test_depends_come_from_the_libraries_the_binary_needs(self):
        depends = run(["dpkg-deb", "--field", self.deb, "Depends"]).stdout.strip()
        packages = dict(re.findall(r"([a-z0-9.+-]+) \((>= [^)]+)\)", depends))
        self.assertEqual(sorted(packages), sorted(p.strip().split()[0] for p in depends.split(",")))
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]",
                            run(["readelf", "-d", os.path.join(self.tree, "usr/bin/deckfetch")]).stdout)
        self.assertIn("libcurl.so.4", needed)
        self.assertTrue(any(n.startswith("libicuuc.so.") for n in needed), needed)
        for library in needed:
            owners = run(["dpkg", "-S", "*/" + library]).stdout
            owner = {line.split(":")[0] for line in owners.splitlines()
                     if line.split(": ", 1)[1].rsplit("/", 1)[-1] == library}
            with self.subTest(library=library):
                self.assertTrue(owner & set(packages), f"{library} from {owner}, Depends: {depends}")

    def test_files_owned_by_root_with_debian_modes(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout.splitlines()
        entries = {}
        for line in listing:
            mode, owner, _, _, _, path = line.split(None, 5)
            entries[path] = (mode, owner)
        files = {p: m for p, m in entries.items() if not p.endswith("/")}
        self.assertEqual(sorted(files), [
            "./usr/bin/deckfetch",
            "./usr/share/doc/deckfetch/CHANGELOG.md",
            "./usr/share/doc/deckfetch/README.md",
            "./usr/share/doc/deckfetch/changelog.gz",
            "./usr/share/doc/deckfetch/copyright",
            "./usr/share/locale/zh_CN/LC_MESSAGES/deckfetch.mo",
            "./usr/share/man/man1/deckfetch.1.gz",
            "./usr/share/man/zh_CN/man1/deckfetch.1.gz",
        ])
        for path, (mode, owner) in entries.items():
            with self.subTest(path=path):
                self.assertEqual(owner, "root/root")
                wanted = "-rw-r--r--"
                if path.endswith("/"):
                    wanted = "drwxr-xr-x"
                elif path == "./usr/bin/deckfetch":
                    wanted = "-rwxr-xr-x"
                self.assertEqual(mode, wanted)

    def test_the_binary_is_stripped_and_hardened(self):
        binary = os.path.join(self.tree, "usr/bin/deckfetch")
        sections = run(["readelf", "-S", "-W", binary]).stdout
        self.assertNotIn(".symtab", sections)
        self.assertNotIn(".debug_info", sections)
        dynamic = run(["readelf", "-d", "-l", "-W", binary]).stdout
        self.assertIn("GNU_RELRO", dynamic)
        self.assertRegex(dynamic, r"FLAGS.*\bNOW\b|BIND_NOW")
        self.assertIn("DYN (Position-Independent Executable", run(["readelf", "-h", binary]).stdout)

    def test_manual_page_and_changelog_compressed_without_name_or_time(self):
        for path in ["usr/share/man/man1/deckfetch.1.gz", "usr/share/man/zh_CN/man1/deckfetch.1.gz",
                     "usr/share/doc/deckfetch/changelog.gz"]:
            with self.subTest(path=path):
                with open(os.path.join(self.tree, path), "rb") as f:
                    data = f.read()
                flags, mtime = data[3], struct.unpack("<I", data[4:8])[0]
                self.assertEqual((flags & 0x08, mtime), (0, 0))   # no file name, no time
                self.assertEqual(data[8], 2)                       # best compression
        with gzip.open(os.path.join(self.tree, "usr/share/man/man1/deckfetch.1.gz"), "rt") as f:
            self.assertRegex(f.readline(), rf'^\.TH DECKFETCH 1 \S+ "deckfetch {re.escape(VERSION)}"')
        with gzip.open(os.path.join(self.tree, "usr/share/man/zh_CN/man1/deckfetch.1.gz"), "rt",
                       encoding="utf-8") as f:
            self.assertIn(f'.TH DECKFETCH 1 ', f.read())
        with gzip.open(os.path.join(self.tree, "usr/share/doc/deckfetch/changelog.gz"), "rt") as f:
            self.assertTrue(f.readline().startswith(f"deckfetch ({VERSION}) "))

    def test_the_catalogue_is_the_builds_chinese_one(self):
        mo = os.path.join(self.tree, "usr/share/locale/zh_CN/LC_MESSAGES/deckfetch.mo")
        text = run(["msgunfmt", mo]).stdout
        self.assertIn('msgid "error: %s"\nmsgstr "错误：%s"', text)
        self.assertIn("Language: zh_CN", text)

    def test_copyright_is_machine_readable_and_holds_the_licence(self):
        with open(os.path.join(self.tree, "usr/share/doc/deckfetch/copyright"), encoding="utf-8") as f:
            text = f.read()
        self.assertTrue(text.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertRegex(text, r"\nFiles: \*\nCopyright: \d{4} the deckfetch authors\nLicense: Expat\n")
        with open(os.path.join(TOP, "LICENSE"), encoding="utf-8") as f:
            licence = f.read().split("\n\n", 2)[2]
        body = text.split("License: Expat\n", 1)[1]
        unfolded = "\n".join("" if line == " ." else line[1:] for line in body.rstrip("\n").split("\n"))
        self.assertEqual(unfolded, licence.rstrip("\n"))


class WindowsZips(unittest.TestCase):
    MACHINE = {"32": 0x14C, "64": 0x8664}

    def setUp(self):
        if not WITH_WINDOWS:
            self.skipTest("the Windows programs are not built here")

    def test_each_zip_holds_exactly_the_program_and_its_guides(self):
        for bits, machine in self.MACHINE.items():
            with self.subTest(bits=bits), zipfile.ZipFile(
                    os.path.join(DIST, f"deckfetch-{VERSION}-win{bits}.zip")) as z:
                self.assertEqual(sorted(z.namelist()), sorted(["deckfetch.exe", "说明.txt", "README.txt"]))
                exe = z.read("deckfetch.exe")
                offset = struct.unpack("<I", exe[0x3C:0x40])[0]
                self.assertEqual(exe[offset:offset + 4], b"PE\0\0")
                self.assertEqual(struct.unpack("<H", exe[offset + 4:offset + 6])[0], machine)
                for name, words in [("说明.txt", ["\\newnew\\", "deckfetch: 错误：", "deckfetch: error:", "下载完毕",
                                                 "退出状态为 1"]),
                                    ("README.txt", ["\\newnew\\", "deckfetch: error:", "exit status 1"])]:
                    data = z.read(name)
                    self.assertTrue(data.startswith(b"\xef\xbb\xbf"), name)
                    self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), name)
                    self.assertGreater(data.count(b"\r\n"), 10, name)
                    text = data.decode("utf-8")[1:]
                    self.assertTrue(text.startswith(f"deckfetch {VERSION}（{bits} 位" if name == "说明.txt"
                                                    else f"deckfetch {VERSION} ({bits}-bit"), name)
                    for word in words:
                        self.assertIn(word, text, name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
