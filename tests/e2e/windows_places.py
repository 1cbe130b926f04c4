"""Where the Windows program stores, as Windows users have it: \\newnew\\ at
the root of the current drive, whatever Wine's Z: drive maps; at the root of
the share it was started from; and a folder that refuses the file named in
Windows' own words. Runs under wine64 only (DECKFETCH_WINDOWS_EXE)."""

import os
import shutil
import subprocess
import tempfile
import unittest

import harness
import sample_walk
import server
from harness import Session

# Runs in a private root whose "/" is the test's folder: a prefix of its own,
# Z: kept as wineboot makes it (the root), the answer on standard input.
IN_ROOT = """#!/bin/sh
export WINEPREFIX=/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=d;mshtml=d"
/usr/lib/wine/wineserver -p >/dev/null 2>&1
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
cp /deckfetch.exe /wine/drive_c/deckfetch.exe
cd /wine/drive_c
/usr/lib/wine/wine64 'C:\\deckfetch.exe'
status=$?
/usr/lib/wine/wineserver -k
exit $status
"""


class Places(unittest.TestCase):
    def test_the_folder_is_the_current_drives_root_with_z_kept(self):
        # Wine reads "/newnew/" as the Unix path, through Z:; Windows reads it
        # as the current drive's root, as it reads "\newnew\".
        harness.require(harness.is_root() or subprocess.run([harness.PRIVATE_ROOT, "--probe"]).returncode == 0,
                        "no private root here")
        work = tempfile.mkdtemp(prefix="deckfetch-z-")
        try:
            root = os.path.join(work, "root")
            linux_side = os.path.join(root, "newnew")
            os.makedirs(linux_side)
            with open(os.path.join(linux_side, "其他.zip"), "wb") as f:
                f.write(b"kept")
            shutil.copy(harness.WINDOWS_EXE, os.path.join(root, "deckfetch.exe"))
            with open(os.path.join(root, "run.sh"), "w") as f:
                f.write(IN_ROOT)
            os.chmod(os.path.join(root, "run.sh"), 0o755)
            site = server.start(os.path.join(harness.SCENARIOS, "sample"), host=harness.SITE_HOST)
            env = {k: v for k, v in os.environ.items() if k.lower() not in ("http_proxy", "no_proxy", "display")}
            env["http_proxy"] = f"http://{harness.SITE_HOST}:{site.port}"
            try:
                p = subprocess.run([harness.PRIVATE_ROOT, root, "--", os.path.join(root, "run.sh")],
                                   input=b"1\r\n", capture_output=True, env=env, timeout=300)
            finally:
                site.shutdown()
                site.server_close()
            self.assertEqual(p.returncode, 0, p.stderr)
            self.assertEqual(os.readlink(os.path.join(root, "wine", "dosdevices", "z:")), "/")
            self.assertEqual(harness.folder_contents(os.path.join(root, "wine", "drive_c", "newnew")),
                             sample_walk.FILES)
            self.assertEqual(harness.folder_contents(linux_side), {"其他.zip": b"kept"})
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def test_a_run_started_on_a_share_stores_at_the_shares_root(self):
        # Wine maps \\server\share\ to dosdevices/unc/server/share; started
        # from cmd in a folder there, the program has that folder as its
        # current one, as when Explorer starts it on a share.
        share = tempfile.mkdtemp(prefix="deckfetch-share-")
        unc = os.path.join(harness.wine_prefix, "dosdevices", "unc", "server")
        try:
            os.makedirs(os.path.join(share, "模板", "下载"))
            os.makedirs(unc, exist_ok=True)
            os.symlink(share, os.path.join(unc, "share"))
            command = [harness.wine.WINE, "cmd", "/c", "cd /d \\\\server\\share\\模板\\下载 & C:\\deckfetch.exe"]
            r = Session("1\r\n", "sample", newnew="absent", windows_command=command).wait()
            self.assertEqual(r.rc, 0, r.stderr)
            self.assertEqual(r.lines, sample_walk.LINES)
            self.assertEqual(harness.folder_contents(os.path.join(share, "newnew")), sample_walk.FILES)
            self.assertEqual(os.listdir(os.path.join(share, "模板", "下载")), [])
            self.assertIsNone(r.files, "nothing in C:\\newnew\\")
        finally:
            shutil.rmtree(unc, ignore_errors=True)
            shutil.rmtree(share, ignore_errors=True)

    def test_a_folder_that_refuses_the_file_is_named_in_windows_words(self):
        # Wine takes a read-only file system for access denied; a USB stick's
        # switch gives "write protected" (19).
        with harness.mounted("tmpfs", 1, "ro") as m:
            r = Session("1\r\n", "store", newnew=("bind", m.folder)).wait()
        self.assertEqual(r.rc, 1)
        self.assertRegex(r.stderr, r"^deckfetch: error: storing 扩展名\.zip in \\newnew\\: "
                                   r"[^\r\n]+ \(Windows error (5|19)\)\r\n$")
        self.assertNotIn("Permission denied", r.stderr)   # the C runtime's words

if __name__ == "__main__":
    harness.private_mounts()
    harness.main()
