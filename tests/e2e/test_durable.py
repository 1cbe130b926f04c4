"""What a completion line reports stays stored: through a power cut, beside
another run writing into the same folder, when the file system refuses the
origin marks, a folder sync or renaming without replacing, in a folder that
is blind to case, and when a name leads back to the run's own temporary
file; and a full or read-only folder, or a file-size limit, fails cleanly."""

import fcntl
import hashlib
import os
import re
import shutil
import signal
import struct
import tempfile
import time
import unittest

import harness
import server
from harness import WINDOWS, Session, mounted, require

S = "http://template-site.invalid/soft/"
DONE = "下载完毕".encode("utf-8")
MiB = 1 << 20
ORIGIN, REFERRER = "user.xdg.origin.url", "user.xdg.referrer.url"

# What the sample site serves in the scenario "durable": stored name ->
# (link under S, detail page, size, seed).
CUT = {f"{t}.zip": (f"2050/{i + 1}.zip", f"ppt/cut{i + 1}.html", 2 * MiB, 101 + i)
       for i, t in enumerate("甲乙丙丁戊")}
RUN_A = {"甲方快.zip": ("2051/quick.zip", "ppt/quick.html", 1000, 201),
         "甲方慢.zip": ("2051/slow.zip", "ppt/slow-a.html", 300000, 202)}
RUN_B = {"乙方慢.zip": ("2052/slow.zip", "ppt/slow-b.html", 300000, 301)}
FILL = {"一.zip": ("2053/1.zip", "ppt/fill1.html", MiB, 401),
        "二.zip": ("2053/2.zip", "ppt/fill2.html", MiB, 402),
        "三.zip": ("2053/3.zip", "ppt/fill3.html", 2 * MiB, 403)}
LONG_LINK = "2054/" + "x" * (5000 - len(S) - len("2054/") - len(".zip")) + ".zip"
SAME = {"只读.zip": ("2055/same.zip", "ppt/same.html", 4096, 601)}
# Category 7: a title of the temporary form of process 1, in capitals.
CASE = {"_DECKFETCH-1-0.PART": ("2056/case.PART", "ppt/case1.html", 3000, 701),
        "Case (2).zip": ("2056/case.zip", "ppt/case2.html", 2000, 702)}

# EXT4_IOC_SHUTDOWN with EXT4_GOING_FLAGS_NOLOGFLUSH: the file system stops
# at once, as at a power cut, and what its journal did not yet hold is lost.
EXT4_IOC_SHUTDOWN = 0x8004587D
EXT4_GOING_FLAGS_NOLOGFLUSH = 2


def served(files):
    """name -> the bytes the site serves for it."""
    return {name: server.generated_bytes(size, seed) for name, (_, _, size, seed) in files.items()}


def marks(files):
    return {name: {ORIGIN: S + link, REFERRER: f"{harness.SITE}/{page}"}
            for name, (link, page, _, _) in files.items()}


def digest(data):
    return (len(data), hashlib.sha256(data).hexdigest())


def cut_power(folder):
    fd = os.open(folder, os.O_RDONLY)
    try:
        fcntl.ioctl(fd, EXT4_IOC_SHUTDOWN, struct.pack("I", EXT4_GOING_FLAGS_NOLOGFLUSH))
    finally:
        os.close(fd)


@unittest.skipIf(WINDOWS, "loop devices, PID namespaces and Linux file systems")
class PowerCut(unittest.TestCase):
    def test_every_reported_file_is_whole_after_a_power_cut(self):
        with mounted("ext4", 64) as m:
            reported = set()
            for run_number, cut_after in ((1, 2), (2, 4)):
                s = Session("1\n", "durable", newnew=("bind", m.folder))
                try:
                    s.wait_for_output(DONE, cut_after)
                    try:
                        cut_power(m.folder)
                    except OSError as e:
                        require(False, f"the file system cannot be shut down here: {e}")
                    r = s.wait(timeout=60, look=False)
                except BaseException:
                    if s.proc.poll() is None:
                        s.proc.kill()
                    s.wait(timeout=30, look=False)
                    raise
                self.assertEqual(r.rc, 1, f"run {run_number} went on past the cut")
                reported |= {name for name in CUT if f"<{name[:-4]}>下载完毕" in "\n".join(r.lines)}
                m.unmount()
                m.mount()
                on_disk = harness.folder_contents(m.folder)
                for name in sorted(reported):
                    self.assertIn(name, on_disk, f"run {run_number}")
                    self.assertEqual(digest(on_disk[name]), digest(served(CUT)[name]), f"{name}, run {run_number}")
                self.assertFalse([n for n in on_disk if " (2)" in n], f"run {run_number}")
            self.assertEqual(len(reported), 4)
            r = harness.run("1\n", "durable", newnew=("bind", m.folder))
            self.assertEqual(r.rc, 0, r.stderr)
            self.assertEqual({n: digest(d) for n, d in r.files.items()},
                             {n: digest(d) for n, d in served(CUT).items()})

    def test_a_new_folder_and_its_first_file_are_whole_after_a_power_cut(self):
        with mounted("ext4", 64) as m:
            # The run's root lies on the file system that is cut, made just
            # before it and synced by nothing else: the run creates /newnew/
            # there. (ext4's journal takes every earlier name along with any
            # sync; FolderSyncs shows which folders the run syncs itself.)
            root = os.path.join(m.folder, "run", "root")
            s = Session("1\n", "durable", newnew="absent", root=root)
            try:
                s.wait_for_output(DONE, 1)
                try:
                    cut_power(m.folder)
                except OSError as e:
                    require(False, f"the file system cannot be shut down here: {e}")
                r = s.wait(timeout=60, look=False)
            except BaseException:
                if s.proc.poll() is None:
                    s.proc.kill()
                s.wait(timeout=30, look=False)
                raise
            self.assertEqual(r.rc, 1, "the run went on past the cut")
            self.assertEqual(completion_lines(r)[:1], line_of({"甲.zip": CUT["甲.zip"]}))
            m.unmount()
            m.mount()
            on_disk = harness.folder_contents(os.path.join(root, "newnew"))
            self.assertIsNotNone(on_disk, "/newnew/ is gone")
            self.assertIn("甲.zip", on_disk)
            self.assertEqual(digest(on_disk["甲.zip"]), digest(served(CUT)["甲.zip"]))


def completion_lines(r):
    return [line for line in r.lines if "下载完毕" in line]


def line_of(files):
    return [f"['{S}{link}'] <{name[:name.rindex('.')]}>下载完毕" for name, (link, *_) in files.items()]


def strace(*options):
    """strace options for Session, or a skip where strace is missing."""
    require(os.path.exists("/usr/bin/strace"), "no strace here (package strace)")
    return ["-y", *options]


def started_together(first, second, when):
    """Starts `first`; then `second` at `when`: "at once", "paused" (after
    the first's first completion line) or "mid-download" (while the first
    writes its slow download). Returns both Sessions."""
    a = first()
    if when == "paused":
        a.wait_for_output(DONE, 1)
    elif when == "mid-download":
        deadline = time.monotonic() + 30
        while not any(t.endswith("/2051/slow.zip") for t in a.site.arrived):
            if time.monotonic() > deadline or a.proc.poll() is not None:
                raise AssertionError("the first run's slow download did not begin within 30 s")
            time.sleep(0.05)
        time.sleep(0.5)   # its first part written, the rest 3 s away
    return a, second()


@unittest.skipIf(WINDOWS, "PID namespaces")
class TwoRuns(unittest.TestCase):
    def test_two_runs_as_process_1_into_one_folder_keep_their_own_files(self):
        for when in ("at once", "paused", "mid-download"):
            with self.subTest(when=when):
                folder = tempfile.mkdtemp(prefix="deckfetch-shared-")
                try:
                    a, b = started_together(
                        lambda: Session("2\n", "durable", newnew=("bind", folder), pid_namespace=True),
                        lambda: Session("3\n", "durable", newnew=("bind", folder), pid_namespace=True),
                        when)
                    # The folder is looked at once both have ended, whichever ends last.
                    ra, rb = a.wait(timeout=60, look=False), b.wait(timeout=60)
                    self.assertEqual((ra.rc, rb.rc), (0, 0), ra.stderr + rb.stderr)
                    self.assertEqual(rb.files, dict(served(RUN_A), **served(RUN_B)))
                    self.assertEqual(rb.attributes, dict(marks(RUN_A), **marks(RUN_B)))
                    self.assertEqual([l for l in ra.lines if "下载完毕" in l],
                                     [f"['{S}2051/quick.zip'] <甲方快>下载完毕",
                                      f"['{S}2051/slow.zip'] <甲方慢>下载完毕"])
                    self.assertEqual([l for l in rb.lines if "下载完毕" in l],
                                     [f"['{S}2052/slow.zip'] <乙方慢>下载完毕"])
                finally:
                    shutil.rmtree(folder, ignore_errors=True)

    def test_a_killed_runs_temporary_file_goes_with_the_next_run(self):
        folder = tempfile.mkdtemp(prefix="deckfetch-shared-")
        try:
            a = Session("2\n", "durable", newnew=("bind", folder))
            try:
                a.wait_for_output(DONE, 1)
                deadline = time.monotonic() + 30
                while not [n for n in os.listdir(folder) if n.endswith(".part")]:
                    self.assertLess(time.monotonic(), deadline, "no temporary file within 30 s")
                    time.sleep(0.05)
                time.sleep(0.5)   # mid-download: the site holds the rest 3 s
                a.proc.send_signal(signal.SIGKILL)
            finally:
                ra = a.wait(timeout=30)
            self.assertEqual(ra.rc, -signal.SIGKILL)
            left = [n for n in ra.files if n.endswith(".part")]
            self.assertEqual(len(left), 1, ra.files.keys())   # left behind by the kill
            rb = harness.run("3\n", "durable", newnew=("bind", folder))
            self.assertEqual(rb.rc, 0, rb.stderr)
            self.assertEqual(rb.files, dict(served(RUN_B), **{"甲方快.zip": served(RUN_A)["甲方快.zip"]}))
        finally:
            shutil.rmtree(folder, ignore_errors=True)


@unittest.skipIf(WINDOWS, "Linux file systems and users")
class FailingMarks(unittest.TestCase):
    def test_a_mark_that_cannot_be_set_leaves_the_file_stored(self):
        long_file = {"长链接.zip": (LONG_LINK, "ppt/long.html", 5000, 501)}
        cases = [  # (what, answer, files, how the folder is had)
            ("ENOSPC: a link too long for ext4's attributes", "5\n", long_file, "ext4"),
            ("EACCES: the user's own read-only copy", "6\n", SAME, "read-only"),
            ("ENOTSUP: a ramfs", "6\n", SAME, "ramfs"),
        ]
        for what, answer, files, folder_kind in cases:
            with self.subTest(what):
                expected_lines = [f"['{S}{link}'] <{name[:-4]}>下载完毕" for name, (link, *_) in files.items()]
                if folder_kind == "ext4":
                    with mounted("ext4", 16) as m:
                        r = harness.run(answer, "durable", newnew=("bind", m.folder))
                elif folder_kind == "ramfs":
                    r = harness.run(answer, "durable", newnew="ramfs")
                else:
                    require(harness.is_root(), "running as another user needs root")
                    folder = tempfile.mkdtemp(prefix="deckfetch-user-")
                    try:
                        for name, data in served(files).items():
                            with open(os.path.join(folder, name), "wb") as f:
                                f.write(data)
                            os.chmod(os.path.join(folder, name), 0o444)
                            os.chown(os.path.join(folder, name), 65534, 65534)
                        os.chown(folder, 65534, 65534)
                        r = Session(answer, "durable", newnew=("bind", folder), user=65534).wait()
                    finally:
                        shutil.rmtree(folder, ignore_errors=True)
                self.assertEqual(r.rc, 0, r.stderr)
                self.assertEqual(r.stderr, "")
                self.assertEqual(r.files, served(files))
                self.assertEqual([l for l in r.lines if "下载完毕" in l], expected_lines)
                if r.attributes is not None and folder_kind != "ramfs":
                    self.assertEqual(r.attributes, {name: {} for name in files})


@unittest.skipIf(WINDOWS, "Linux file systems")
class FolderThatFails(unittest.TestCase):
    def check_clean_failure(self, r, name, reason, kept):
        self.assertEqual(r.rc, 1)
        self.assertRegex(r.stderr, f"^deckfetch: error: (downloading {S}2053/[0-9].zip: )?"
                                   f"storing {name} in /newnew/: {reason}\n$")
        self.assertEqual(r.files, {n: served(FILL)[n] for n in kept})   # no temporary file either

    def test_a_disk_that_fills_during_the_third_download(self):
        with mounted("tmpfs", 3) as m:
            r = harness.run("4\n", "durable", newnew=("bind", m.folder))
            self.check_clean_failure(r, "三.zip", "No space left on device", ["一.zip", "二.zip"])

    def test_a_folder_made_read_only_during_a_pause(self):
        with mounted("tmpfs", 16) as m:
            s = Session("4\n", "durable", newnew=("bind", m.folder))
            try:
                s.wait_for_output(DONE, 1)
                m.remount("ro")
            finally:
                r = s.wait(timeout=60)
            self.check_clean_failure(r, "二.zip", "Read-only file system", ["一.zip"])

    def test_a_download_past_the_file_size_limit(self):
        # `ulimit -f` of 1.5 MiB: the third download, of 2 MiB, goes past it.
        r = Session("4\n", "durable", file_size_limit=3 * MiB // 2).wait()
        self.check_clean_failure(r, "三.zip", "File too large", ["一.zip", "二.zip"])


@unittest.skipIf(WINDOWS, "strace")
class FolderSyncs(unittest.TestCase):
    def test_every_folder_the_run_makes_is_synced_with_its_parent_before_the_first_line(self):
        r = Session("6\n", "durable", newnew="absent", strace=strace("-e", "trace=fsync,syncfs,write")).wait()
        self.assertEqual(r.rc, 0, r.stderr)
        first_line = re.search(r"write\(1<[^>]*>, \"\['", r.trace)
        self.assertTrue(first_line, r.trace)
        before = r.trace[:first_line.start()]
        for folder in ("/newnew", "/"):
            self.assertRegex(before, rf"fsync\(\d+<{folder}>\) += 0", folder)

    def test_a_file_found_with_the_same_bytes_is_synced_with_its_mark_before_its_line(self):
        # Put there by another program, or by a run killed before its folder
        # sync, it may be on the disk no more than a new one would be.
        r = Session("6\n", "durable", preload=served(SAME),
                    strace=strace("-e", "trace=fsync,syncfs,write,setxattr,fsetxattr")).wait()
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(completion_lines(r), line_of(SAME))
        self.assertEqual(r.files, served(SAME))
        self.assertEqual(r.attributes, marks(SAME))
        first_line = re.search(r"write\(1<[^>]*>, \"\['", r.trace)
        self.assertTrue(first_line, r.trace)
        self.assertNotIn("setxattr(\"", r.trace)   # never through a name
        marked = r.trace.rindex("</newnew/\\345\\217\\252\\350\\257\\273.zip>, \"user.xdg", 0, first_line.start())
        after_mark = r.trace[marked:first_line.start()]
        self.assertRegex(after_mark, r"fsync\(\d+</newnew/\\345\\217\\252\\350\\257\\273\.zip>\) += 0")
        self.assertRegex(after_mark, r"fsync\(\d+</newnew>\) += 0")

    def test_a_refused_folder_sync_leaves_no_false_line_and_no_unmarked_file(self):
        cases = [  # (what, the injections into the syncs of /newnew/, what strace saw, status, error line,
                   # reported)
            ("EINVAL: the whole file system is synced instead", ["fsync:error=EINVAL"], "(INJECTED)", 0, "", True),
            ("EIO: the file stays, whole and marked, without a line", ["fsync:error=EIO"], "(INJECTED)", 1,
             "deckfetch: error: storing 只读.zip in /newnew/: Input/output error\n", False),
            ("EINVAL, then EIO from the sync of the whole file system",
             ["fsync:error=EINVAL", "syncfs:error=EIO"], "(INJECTED)", 1,
             "deckfetch: error: storing 只读.zip in /newnew/: Input/output error\n", False),
            ("SIGKILL right after the name is given", ["fsync:signal=SIGKILL"], "+++ killed by SIGKILL +++",
             -signal.SIGKILL, "", False),
        ]
        for what, injections, seen, status, error, reported in cases:
            with self.subTest(what):
                options = ["-P", "/newnew", "-e", "trace=fsync,syncfs"]
                for injection in injections:
                    options += ["-e", "inject=" + injection]
                r = Session("6\n", "durable", strace=strace(*options)).wait()
                self.assertEqual(r.rc, status, r.stderr)
                self.assertEqual(r.stderr, error)
                self.assertIn(seen, r.trace)
                self.assertEqual(completion_lines(r), line_of(SAME) if reported else [])
                self.assertEqual(r.files, served(SAME))
                self.assertEqual(r.attributes, marks(SAME))
                if reported:
                    self.assertRegex(r.trace, r"syncfs\(\d+</newnew>\) += 0")

    def test_a_new_download_is_marked_through_its_descriptor_and_synced_before_its_name_and_line(self):
        r = Session("6\n", "durable", strace=strace("-e", "trace=setxattr,fsetxattr,fsync,renameat2,write")).wait()
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.attributes, marks(SAME))
        self.assertNotIn("setxattr(\"", r.trace)   # never through a name
        temporary = r"\d+</newnew/\.deckfetch-\d+-0\.part>"
        steps = [rf"fsetxattr\({temporary}, \"{ORIGIN}\", .* = 0",
                 rf"fsetxattr\({temporary}, \"{REFERRER}\", .* = 0",
                 rf"fsync\({temporary}\) += 0",
                 r"renameat2\(AT_FDCWD(<[^>]*>)?, \"/newnew/\.deckfetch-\d+-0\.part\", AT_FDCWD(<[^>]*>)?, "
                 r"\"/newnew/\\345\\217\\252\\350\\257\\273\.zip\", RENAME_NOREPLACE\) += 0",
                 r"write\(1<[^>]*>, \"\['"]
        at = 0
        for step in steps:
            found = re.compile(step).search(r.trace, at)
            self.assertTrue(found, f"{step} after {r.trace[:at][-300:]!r}")
            at = found.end()

    def test_naming_without_renameat2_never_replaces_a_file(self):
        cases = [  # (what, injections)
            ("renameat2 refused: a hard link", ["inject=renameat2:error=EINVAL"]),
            ("hard links refused too: the name taken first", ["inject=renameat2:error=EINVAL",
                                                              "inject=link,linkat:error=EPERM"]),
        ]
        for what, injections in cases:
            with self.subTest(what):
                options = ["-e", "trace=renameat2,link,linkat,rename"]
                for injection in injections:
                    options += ["-e", injection]
                r = Session("6\n", "durable", preload={"只读.zip": b"other bytes"}, strace=strace(*options)).wait()
                self.assertEqual(r.rc, 0, r.stderr)
                self.assertEqual(r.files, {"只读.zip": b"other bytes", "只读 (2).zip": served(SAME)["只读.zip"]})
                # each refused once for each name tried
                self.assertEqual(r.trace.count("(INJECTED)"), 2 * len(injections), r.trace)
                self.assertEqual(r.attributes["只读 (2).zip"], marks(SAME)["只读.zip"])
                self.assertEqual(completion_lines(r), line_of(SAME))


@unittest.skipIf(WINDOWS, "PID namespaces, loop devices and FUSE")
class NamesThatLeadBack(unittest.TestCase):
    def test_a_link_to_the_temporary_name_is_passed_over_and_left(self):
        folder = tempfile.mkdtemp(prefix="deckfetch-link-")
        try:
            os.symlink(".deckfetch-1-0.part", os.path.join(folder, "只读.zip"))   # process 1's first
            r = Session("6\n", "durable", newnew=("bind", folder), pid_namespace=True).wait(look=False)
            self.assertEqual(r.rc, 0, r.stderr)
            self.assertEqual(completion_lines(r), line_of(SAME))
            self.assertEqual(sorted(os.listdir(folder)), ["只读 (2).zip", "只读.zip"])
            self.assertEqual(os.readlink(os.path.join(folder, "只读.zip")), ".deckfetch-1-0.part")
            self.assertFalse(os.path.islink(os.path.join(folder, "只读 (2).zip")))
            with open(os.path.join(folder, "只读 (2).zip"), "rb") as f:
                self.assertEqual(f.read(), served(SAME)["只读.zip"])
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_a_case_blind_folder_stores_a_title_of_the_temporary_form_elsewhere(self):
        # exFAT through FUSE: it compares names without regard to case, and
        # can neither rename without replacing nor link.
        with mounted("exfat", 32) as m:
            with open(os.path.join(m.folder, "CASE.zip"), "wb") as f:
                f.write(b"other bytes")
            r = Session("7\n", "durable", newnew=("bind", m.folder), pid_namespace=True).wait()
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.files, dict(served(CASE), **{"CASE.zip": b"other bytes"}))
        self.assertEqual(completion_lines(r), [f"['{S}2056/case.PART'] <.DECKFETCH-1-0>下载完毕",
                                               f"['{S}2056/case.zip'] <Case>下载完毕"])



# The scenario "windows": title, link under S, the name an exFAT folder gets,
# the bytes' size and seed.
REFUSED = [('a<b>c:d"e|f?g*h\\i/j', "2022/forbidden.zip", "a_b_c_d_e_f_g_h_i_j (2).zip", 1000, 60),
           ("CON", "2022/device.zip", "CON.zip", 1001, 61),   # taken as it is
           ("尾巴. ", "2022/trailing.zip", "尾巴. .zip", 1002, 62),
           ("普通模板", "2022/plain.zip", "普通模板.zip", 1003, 63),
           ("制表\t符", "2022/tab.zip", "制表_符.zip", 1004, 64)]


@unittest.skipIf(WINDOWS, "Linux file systems")
class NamesTheFolderRefuses(unittest.TestCase):
    def test_titles_exfat_refuses_get_the_portable_form_and_the_run_goes_on(self):
        # exFAT through FUSE answers ENOENT for a name with : ? * " < > | \
        # or a control character. The first title's portable name is taken
        # by other bytes: the next one follows the same form.
        with mounted("exfat", 32) as m:
            with open(os.path.join(m.folder, "a_b_c_d_e_f_g_h_i_j.zip"), "wb") as f:
                f.write(b"other bytes")
            r = Session("1\n", "windows", newnew=("bind", m.folder)).wait()
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.files, dict({name: server.generated_bytes(size, seed) for _, _, name, size, seed in REFUSED},
                                       **{"a_b_c_d_e_f_g_h_i_j.zip": b"other bytes"}))
        self.assertEqual(completion_lines(r), [f"['{S}{link}'] <{title}>下载完毕" for title, link, *_ in REFUSED])

    def test_a_run_on_ext4_makes_and_removes_no_file_under_a_titles_name(self):
        # ext4 takes every title's name as it is: each download gets its name
        # by the rename alone, and no file under a title's name is made or
        # removed to find out whether the folder takes it. A run killed at any
        # removal would leave an empty file under the name for good: here the
        # first removal kills the run.
        names = ['a<b>c:d"e|f?g*h_i_j.zip', "CON.zip", "尾巴. .zip", "普通模板.zip", "制表\t符.zip"]
        whole = {name: server.generated_bytes(size, seed) for name, (*_, size, seed) in zip(names, REFUSED)}
        r = Session("1\n", "windows", strace=strace("-e", "trace=openat,unlink,unlinkat",
                                                     "-e", "inject=unlink,unlinkat:signal=SIGKILL:when=1")).wait()
        self.assertEqual(r.rc, 0, r.stderr)
        made = [line for line in r.trace.splitlines()
                if "O_CREAT" in line and '"/newnew/' in line and ".deckfetch-" not in line]
        self.assertEqual(made, [])
        self.assertEqual(r.files, whole)


if __name__ == "__main__":
    harness.private_mounts()
    harness.main()
