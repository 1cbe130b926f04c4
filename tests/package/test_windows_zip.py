"""The 64-bit program as a Windows user gets it, taken out of its zip in
dist/, runs a short sample walk under wine64."""

import atexit
import os
import shutil
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TOP, "tests", "e2e"))
VERSION = os.environ["DECKFETCH_VERSION"]
unpacked = tempfile.mkdtemp(prefix="deckfetch-zip-")
atexit.register(shutil.rmtree, unpacked, True)
with zipfile.ZipFile(os.path.join(TOP, "dist", f"deckfetch-{VERSION}-win64.zip")) as z:
    z.extract("deckfetch.exe", unpacked)
os.environ["DECKFETCH_WINDOWS_EXE"] = os.path.join(unpacked, "deckfetch.exe")

import unittest  # noqa: E402

import harness  # noqa: E402
import server  # noqa: E402
from test_menu import MENU, listing  # noqa: E402
from test_store import S  # noqa: E402


class FromTheZip(unittest.TestCase):
    def test_two_downloads_of_one_title(self):
        r = harness.run("3\r\n", "store")
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertTrue(r.stdout.startswith(MENU))
        self.assertEqual(r.lines, [listing("moban", "shangwu"),
                                   f"['{S}2003/one.zip'] <同名模板>下载完毕",
                                   f"['{S}2003/two.zip'] <同名模板>下载完毕",
                                   "1"])
        self.assertEqual(r.files, {"同名模板.zip": server.generated_bytes(300, 31),
                                   "同名模板 (2).zip": server.generated_bytes(300, 32)})


if __name__ == "__main__":
    harness.main()
