"""Runs the real deckfetch against the sample site, in a private root.

Each run gets a fresh temporary root whose /newnew/ is a plain folder the
test can look into (or absent), and a fresh sample site that records what it
was asked. The binary reaches the site through http_proxy.

With DECKFETCH_WINDOWS_EXE set, the Windows build runs instead, under Wine
in a prefix of its own (tests/wine_prefix.py) whose only drive is C:, from
C:\\, so that its \\newnew\\ is C:\\newnew\\ inside the prefix. Its lines end in "\\r\\n"; tests write
expected text with "\\n" and pass it through nl().

Each run speaks English (LANG=C.UTF-8, no other LC_ variable or LANGUAGE)
unless a test gives `lang` or `language`. For Chinese, zh_CN.UTF-8 is
generated for the test (and de_DE.UTF-8, for numbers with a decimal comma,
where a test names it) and laid into the private root's /usr/lib/locale/
(for Wine, named by LOCPATH), and the build's catalogue
(DECKFETCH_CATALOGUE) is put where the program looks for it
(DECKFETCH_LOCALE_DIR) inside the private root; an installed program and
the Windows one have their own.
"""

import atexit
import contextlib
import ctypes
import errno
import http.server
import os
import pty
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TOP, "tests", "sample_site"))
sys.path.insert(0, os.path.join(TOP, "tests"))
import server  # noqa: E402
import tls  # noqa: E402
import wine_prefix as wine  # noqa: E402

BINARY = os.environ.get("DECKFETCH_BINARY", os.path.join(TOP, "build", "deckfetch"))
SITE = os.environ.get("DECKFETCH_SITE_ADDRESS", "http://template-site.invalid")
SCENARIOS = os.path.join(TOP, "tests", "sample_site", "scenarios")
PRIVATE_ROOT = os.path.join(TOP, "scripts", "private-root")
WINDOWS_EXE = os.environ.get("DECKFETCH_WINDOWS_EXE")
WINDOWS = bool(WINDOWS_EXE)
LINE_END = "\r\n" if WINDOWS_EXE else "\n"
# In the virtual machine of scripts/vm, emulated and some ten times slower.
EMULATED = os.environ.get("DECKFETCH_EMULATED") == "1"
# Wine 8 sends a bare path to a proxy that shares the target's host name.
SITE_HOST = "127.0.0.2" if WINDOWS_EXE else "127.0.0.1"
CATALOGUE = os.environ.get("DECKFETCH_CATALOGUE")
LOCALE_DIR = os.environ.get("DECKFETCH_LOCALE_DIR")
ENGLISH = "C.UTF-8"
wine_prefix = None
# The signals tests send to the program.
SENT_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGALRM,
                signal.SIGXCPU, signal.SIGPWR, signal.SIGPIPE, signal.SIGTRAP, signal.SIGSYS, signal.SIGRTMIN)
_locales = None


def wait_for(condition, seconds=60 if EMULATED else 20):
    """Whether `condition()` came true within `seconds`, asked every 50 ms."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


def nl(text):
    """`text` with the platform's line ends."""
    return text.replace("\n", LINE_END)


def stored_name(linux, windows):
    """The name a file is stored under on this platform."""
    return windows if WINDOWS else linux


class Run:
    def __init__(self, rc, stdout, stderr, requests, files, attributes=None, trace=None):
        self.rc = rc
        self.stdout = stdout          # bytes, exactly as written
        self.stderr = stderr          # text
        self.requests = requests      # what the site received, in order
        self.files = files            # name -> bytes in /newnew/ after the run, or None
        self.attributes = attributes  # name -> {extended attribute: text}
        self.trace = trace            # what strace wrote, when the run was traced

    @property
    def lines(self):
        """Standard output after the menu, as text lines."""
        return self.stdout.decode("utf-8").split(LINE_END)[12:-1]

    @property
    def targets(self):
        # WinHTTP writes the default port into what it asks a proxy for.
        return [r["target"].replace(".invalid:80/", ".invalid/") for r in self.requests]


def folder_attributes(folder):
    """name -> {attribute: value as text} for the files of `folder`."""
    if os.path.islink(folder) or not os.path.isdir(folder) or not hasattr(os, "listxattr"):
        return None
    try:
        return {name: {a: os.getxattr(os.path.join(folder, name), a).decode("utf-8", "replace")
                       for a in os.listxattr(os.path.join(folder, name))}
                for name in os.listdir(folder)}
    except OSError as e:
        if e.errno == errno.ENOTSUP:   # a file system without them (exFAT)
            return None
        raise


def folder_contents(folder):
    if os.path.islink(folder) or not os.path.isdir(folder):
        return None
    out = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as f:
            out[name] = f.read()
    return out


class Session:
    """A deckfetch run under way, with its own root and sample site.

    Beyond run()'s options: `strace` (a list of strace options) runs the
    program under strace inside the root, its output in Run.trace; `root`
    is the folder made the private root (one on a file system of the
    test's); `file_size_limit` is the run's RLIMIT_FSIZE in bytes; the
    program starts with the signals tests send at their default, but for
    `ignored_signals` (as under nohup), and with `blocked_signals` blocked;
    `arguments` follow the program's name; with `tmux` (columns, rows) the
    program runs in a tmux window of that size, its terminal on all three
    streams (keys(), screen()), and Run.stdout is the screen it left."""

    def __init__(self, answer, scenario, newnew="present", preload=None, proxy=None, stderr=None,
                 stdout=None, tls_side=False, https_proxy=False, stdin=None,
                 wine_debug="-all", pid_namespace=False, user=None, strace=None, root=None,
                 file_size_limit=None, ignored_signals=(), blocked_signals=(), lang=ENGLISH, language=None,
                 catalogue=True, windows_command=None, wrapper=None, arguments=(), tmux=None):
        self.workdir = tempfile.mkdtemp(prefix="deckfetch-e2e-")
        self.tmux = None
        self.trace_path = None
        self.listeners = []
        self.early = b""  # standard output read while the run went on
        if WINDOWS_EXE:
            root = os.path.join(wine_prefix, "drive_c")
            if os.path.islink(os.path.join(root, "newnew")):   # a ("link", ...) of a run before
                os.remove(os.path.join(root, "newnew"))
            shutil.rmtree(os.path.join(root, "newnew"), ignore_errors=True)
        else:
            root = root or os.path.join(self.workdir, "root")
            os.makedirs(root)
        self.newnew = os.path.join(root, "newnew")
        private_files = []
        if newnew == "ramfs":   # a file system without extended attributes
            self.newnew = os.path.join(self.workdir, "copied-out")
            os.makedirs(self.newnew)
            private_files = ["--newnew-ramfs", self.newnew]
        elif isinstance(newnew, tuple) and newnew[0] == "bind":   # ("bind", folder of the test's)
            if WINDOWS_EXE:   # C:\newnew\ leads there
                os.symlink(newnew[1], self.newnew)
            self.newnew = newnew[1]
            private_files = ["--newnew", self.newnew]
        elif isinstance(newnew, tuple):   # ("link", target inside the root)
            os.symlink(newnew[1], self.newnew)
        elif newnew == "present":
            os.makedirs(self.newnew)
            for name, data in (preload or {}).items():
                with open(os.path.join(self.newnew, name), "wb") as f:
                    f.write(data)
        self.site = server.start(os.path.join(SCENARIOS, scenario), host=SITE_HOST)
        env = {k: v for k, v in os.environ.items()
               if k.lower() not in ("http_proxy", "https_proxy", "no_proxy", "all_proxy")
               and not k.startswith("LC_") and k not in ("LANG", "LANGUAGE", "LOCPATH")}
        env["LANG"] = lang
        if language:
            env["LANGUAGE"] = language
        if lang.startswith("zh_CN") or lang == "de_DE.UTF-8":
            name = lang[:5]
            if WINDOWS_EXE:
                env["LOCPATH"] = generated_locales(name)
            else:
                # where the C library looks by itself (LOCPATH costs it an allocation it never frees)
                generated = os.path.join(generated_locales(name), name + ".UTF-8")
                private_files += ["--file", f"{generated}:/usr/lib/locale/{name}.utf8"]
        if not WINDOWS_EXE and CATALOGUE and LOCALE_DIR:
            installed = os.path.join(LOCALE_DIR, "zh_CN", "LC_MESSAGES", "deckfetch.mo")
            if catalogue and (lang != ENGLISH or language):
                private_files += ["--file", f"{CATALOGUE}:{installed}"]
            elif not catalogue and os.path.exists(installed):
                # one installed on this machine: a file that is no catalogue hides it
                empty = os.path.join(self.workdir, "no-catalogue")
                open(empty, "wb").close()
                private_files += ["--file", f"{empty}:{installed}"]
        if proxy != "":
            env["http_proxy"] = proxy or f"http://{SITE_HOST}:{self.site.port}"
        if tls_side:
            private_files += self.start_tls_side(os.path.join(SCENARIOS, scenario))
        if https_proxy:
            env["https_proxy"] = f"http://{SITE_HOST}:{self.site.port}"
        if pid_namespace:
            private_files.append("--pid-namespace")
        if user is not None:
            private_files += ["--user", str(user)]
        if isinstance(answer, str):
            answer = answer.encode("utf-8")
        answer_path = os.path.join(self.workdir, "answer")
        with open(answer_path, "wb") as f:
            f.write(answer or b"")
        if WINDOWS_EXE:
            env.update(wine.variables(wine_prefix, wine_debug))
            env.pop("DISPLAY", None)
            command, cwd = (windows_command or [wine.WINE, "C:\\deckfetch.exe"]) + list(arguments), root
            if tls_side:
                require(subprocess.run([PRIVATE_ROOT, "--probe"]).returncode == 0,
                        "no private mount namespace and chroot here, for Wine's CA bundle and hosts file")
                # Wine reads the trust anchors and the host names where Linux
                # keeps them: in a private root of its own, with the prefix
                # at its path, they are the test's. Its programs there talk
                # to a wineserver of that root's.
                command = [PRIVATE_ROOT, os.path.join(self.workdir, "root"), *private_files, "--bind", wine_prefix,
                           "--chdir", root, "--", *command]
                env["XDG_CACHE_HOME"] = "/tmp"   # fontconfig's, which that root's /root has none of
        else:
            program = [BINARY]
            if strace is not None:
                # Written inside the root, read before the root goes.
                self.trace_path = os.path.join(root, "tmp", "strace.txt")
                program = ["/usr/bin/strace", "-f", "-qq", "-o", "/tmp/strace.txt", *strace, BINARY]
                if "ASAN_OPTIONS" in env:   # LeakSanitizer cannot stop a traced process's threads
                    env["ASAN_OPTIONS"] += ":detect_leaks=0"
                private_files += ["--bind", os.path.dirname(os.path.realpath(BINARY))]
            command, cwd = [PRIVATE_ROOT, root, *private_files, "--", *program, *arguments], None
            if wrapper:   # a program of the root's own runs the binary, bound at its path
                # LeakSanitizer cannot work in a process that strace traces.
                env["ASAN_OPTIONS"] = ":".join(o for o in (env.get("ASAN_OPTIONS"), "detect_leaks=0") if o)
                os.makedirs(root + os.path.dirname(BINARY), exist_ok=True)
                open(root + BINARY, "wb").close()
                command = [PRIVATE_ROOT, root, *private_files, "--file", f"{BINARY}:{BINARY}", "--",
                           *wrapper, BINARY, *arguments]
        if tmux:
            # A server of the test's own, which keeps the window once the
            # program has ended, for its status and its screen.
            config = os.path.join(self.workdir, "tmux.conf")
            with open(config, "w") as f:
                f.write("set -g remain-on-exit on\nset -g status off\nset -g history-limit 0\n")
            self.tmux = ["tmux", "-u", "-S", os.path.join(self.workdir, "tmux.socket"), "-f", config]
            # The status as the program exits with it, written by a keeper
            # that the terminal's own signals pass by: tmux's own record
            # of it does not always come.
            self.status_path = os.path.join(self.workdir, "status")
            keeper = ("import signal, subprocess, sys\n"
                      "for s in (signal.SIGINT, signal.SIGQUIT): signal.signal(s, signal.SIG_IGN)\n"
                      "def reset():\n"
                      "    for s in (signal.SIGINT, signal.SIGQUIT): signal.signal(s, signal.SIG_DFL)\n"
                      "code = subprocess.call(sys.argv[2:], preexec_fn=reset)\n"
                      "open(sys.argv[1], 'w').write(str(code if code >= 0 else 128 - code))\n")
            subprocess.run(self.tmux + ["new-session", "-d", "-x", str(tmux[0]), "-y", str(tmux[1]), "--",
                                        sys.executable, "-c", keeper, self.status_path, *command],
                           env=env, cwd=cwd, check=True, timeout=20)
            self.proc = None
            return
        # With no answer, standard input is a pipe held open: the program
        # waits at the prompt. A `stdin` given replaces both.
        with open(answer_path, "rb") as answer_file:
            if stdin is None:
                stdin = subprocess.PIPE if answer is None else answer_file
            def prepare():
                # A signal ignored here (a test run in the background) would
                # stay ignored in the program.
                for sig in SENT_SIGNALS:
                    signal.signal(sig, signal.SIG_IGN if sig in ignored_signals else signal.SIG_DFL)
                signal.pthread_sigmask(signal.SIG_SETMASK, blocked_signals)
                if file_size_limit is not None:
                    resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
            self.proc = subprocess.Popen(command, stdin=stdin,
                                         stdout=subprocess.PIPE if stdout is None else stdout,
                                         cwd=cwd,
                                         stderr=subprocess.PIPE if stderr is None else stderr,
                                         env=env, preexec_fn=prepare)

    def start_tls_side(self, folder):
        """One TLS listener for each kind of certificate (tls.HOSTS), their
        addresses in the pages as "@kind@", the site as a CONNECT proxy to
        them, and the private root's hosts file and CA bundle to match.
        Returns the private root's --file arguments."""
        certificates, ca = test_certificates()
        for kind, host in tls.HOSTS.items():
            listener = server.start(folder, host="127.0.0.1", tls=certificates[kind])
            self.listeners.append(listener)
            self.site.substitutions[kind] = f"{host}:{listener.port}"
            self.site.tunnels[host] = listener.port
        for listener in self.listeners:
            listener.substitutions = self.site.substitutions
        hosts = tls.hosts_file(self.workdir, tls.HOSTS.values())
        bundle = tls.bundle_with(ca, self.workdir)
        return ["--file", f"{hosts}:/etc/hosts", "--file", f"{bundle}:/etc/ssl/certs/ca-certificates.crt"]

    def wait_for_output(self, text, count=1, timeout=60):
        """Reads standard output until `text` (bytes) has appeared `count`
        times; fails the test when it has not within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while self.early.count(text) < count:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"{text!r} not seen {count} times within {timeout} s: {self.early!r}")
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if ready:
                data = os.read(self.proc.stdout.fileno(), 65536)
                if not data:
                    raise AssertionError(f"output ended before {text!r} was seen {count} times: "
                                         f"{self.early!r}")
                self.early += data

    def tmux_says(self, *command):
        return subprocess.run(self.tmux + list(command), capture_output=True, text=True, check=True,
                              timeout=20).stdout

    def keys(self, *keys):
        """Types `keys` in the tmux window, as tmux send-keys names them."""
        self.tmux_says("send-keys", *keys)

    def screen(self):
        """The tmux window's lines, those it wrapped joined, without trailing blanks."""
        return [line.rstrip() for line in self.tmux_says("capture-pane", "-p", "-J").split("\n")]

    def wait_for_screen(self, text, timeout=60):
        """Waits until `text` shows in the tmux window; fails the test when
        it has not within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while not any(text in line for line in self.screen()):
            if time.monotonic() > deadline:
                raise AssertionError(f"{text!r} not shown within {timeout} s: {self.screen()}")
            time.sleep(0.1)

    def wait_in_tmux(self, timeout):
        deadline = time.monotonic() + timeout
        try:
            while not os.path.exists(self.status_path) or self.tmux_says(
                    "display-message", "-p", "#{pane_dead}").strip() != "1":
                if time.monotonic() > deadline:
                    raise AssertionError(f"the run did not end within {timeout} s: {self.screen()}")
                time.sleep(0.1)
            with open(self.status_path) as f:
                status = int(f.read())
            return status, "\n".join(self.screen()).rstrip("\n").encode("utf-8") + b"\n", b""
        finally:
            subprocess.run(self.tmux + ["kill-server"], capture_output=True, timeout=20)

    def wait(self, timeout=120, look=True):
        """Waits for the end of the run and returns what it did; with `look`
        false, without the folder's files (one that cannot be read)."""
        try:
            if self.tmux:
                status, stdout, stderr = self.wait_in_tmux(timeout)
            else:
                stdout, stderr = self.proc.communicate(timeout=timeout)
                stdout = self.early + (stdout or b"")
                status = self.proc.returncode
        finally:
            if self.proc and self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()
            for site in [self.site] + self.listeners:
                site.shutdown()
                site.server_close()
        try:
            # Each request is recorded once answered, which may come after
            # the next one arrived (a redirect); their order is that of arrival.
            requests = sorted(self.site.requests + [q for site in self.listeners for q in site.requests],
                              key=lambda r: r["start"])
            trace = None
            if self.trace_path:
                with open(self.trace_path, encoding="utf-8", errors="replace") as f:
                    trace = f.read()
            return Run(status, stdout, (stderr or b"").decode("utf-8", "replace"),
                       requests, folder_contents(self.newnew) if look else None,
                       folder_attributes(self.newnew) if look else None, trace)
        finally:
            shutil.rmtree(self.workdir, ignore_errors=True)


_certificates = None


def test_certificates():
    """The test CA and its server certificates, made once per test process
    in a temporary folder."""
    global _certificates
    if _certificates is None:
        folder = tempfile.mkdtemp(prefix="deckfetch-tls-")
        atexit.register(shutil.rmtree, folder, True)
        _certificates = tls.make_certificates(folder)
    return _certificates


def serve_until_the_end(test, listener):
    """Serves the HTTP server `listener` on a thread of its own until the
    test case `test` ends; returns it."""
    threading.Thread(target=listener.serve_forever, daemon=True).start()
    test.addCleanup(listener.server_close)
    test.addCleanup(listener.shutdown)
    return listener


def redirecting_proxy(test, target):
    """A proxy on the site's host that answers every request with a 302 to
    `target`, served until `test` ends."""
    class Redirect(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()

        def log_message(self, *args):
            pass

    return serve_until_the_end(test, http.server.HTTPServer((SITE_HOST, 0), Redirect))


def generated_locales(name="zh_CN"):
    """A folder holding NAME.UTF-8 (zh_CN, or de_DE, whose numbers have a
    decimal comma), generated with localedef once per test process (the
    machine's own locales are left as they are)."""
    global _locales
    if _locales is None:
        _locales = tempfile.mkdtemp(prefix="deckfetch-locales-")
        atexit.register(shutil.rmtree, _locales, True)
    if not os.path.exists(os.path.join(_locales, name + ".UTF-8")):
        require(os.path.isfile("/usr/share/i18n/locales/" + name) and shutil.which("localedef"),
                f"{name}.UTF-8 cannot be generated here (package locales)")
        made = subprocess.run(["localedef", "-i", name, "-f", "UTF-8", os.path.join(_locales, name + ".UTF-8")],
                              capture_output=True, text=True, timeout=600 if EMULATED else 120)
        require(made.returncode == 0, "localedef failed: " + made.stderr.strip())
    return _locales


def run(answer, scenario, newnew="present", preload=None, proxy=None, timeout=120, **options):
    """Runs deckfetch with `answer` (bytes or text) on standard input against
    the sample scenario `scenario`. `newnew` is "present" (a folder holding
    `preload`, name -> bytes), "absent", "ramfs" (a file system without
    extended attributes, its files copied out at the end), or ("link",
    path): a symbolic link to `path` inside the private root, or ("bind",
    folder): a folder of the test's, whose files stay there (C:\\newnew\\
    leads to it on Windows). `proxy` replaces the site's
    address as the proxy (for a site that is not there); "" sets none.
    `tls_side=True` adds the site's TLS listeners (Session.start_tls_side),
    `https_proxy=True` makes the site the https proxy too. `lang` and
    `language` are LANG and LANGUAGE (English when not given); with
    `catalogue=False` the program finds no catalogue. `wrapper`, a
    command of the root's (strace and its arguments, say), runs the binary
    on Linux; `windows_command` replaces wine64 C:\\deckfetch.exe."""
    return Session(answer, scenario, newnew, preload, proxy, **options).wait(timeout)


def run_on_terminal(answer, scenario, streams=("stderr",), timeout=120, **options):
    """Runs deckfetch as run() does, with the named `streams` ("stdout",
    "stderr") on one pseudo-terminal. Returns the Run and all the terminal
    received, as text."""
    master, slave = pty.openpty()
    seen = bytearray()

    def read():
        while True:
            try:
                data = os.read(master, 4096)
            except OSError:
                return
            if not data:
                return
            seen.extend(data)

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    s = Session(answer, scenario, **{name: slave for name in streams}, **options)
    os.close(slave)
    r = s.wait(timeout=timeout)
    reader.join(timeout=5)
    os.close(master)
    return r, seen.decode("utf-8", "replace")


def require(condition, reason):
    """Skips the calling test for `reason` unless `condition` holds; under
    DECKFETCH_REQUIRE_E2E=1 fails it instead."""
    if condition:
        return
    if os.environ.get("DECKFETCH_REQUIRE_E2E") == "1":
        raise AssertionError("cannot run here: " + reason)
    raise unittest.SkipTest(reason)


def is_root():
    return os.geteuid() == 0


@contextlib.contextmanager
def mounted(kind, size_mib, options=""):
    """A file system of `kind` of `size_mib` MiB, mounted on a fresh folder;
    yields a Mount. `kind` is "tmpfs", "ext4" in an image file on a loop
    device, or "exfat" the same way, mounted through FUSE (exfat-fuse), which
    compares names without regard to case. Needs root. The mount and the
    loop device are removed however the test ends."""
    require(is_root(), "mounting a file system needs root")
    work = tempfile.mkdtemp(prefix="deckfetch-mount-")
    m = Mount(os.path.join(work, "mnt"), None, options)
    os.makedirs(m.folder)
    try:
        if kind == "tmpfs":
            m.source = "tmpfs"
            m.options = ",".join(o for o in (f"size={size_mib}m", options) if o)
            m.kind = "tmpfs"
        else:
            make = {"ext4": ["mkfs.ext4", "-q", "-F", "-b", "4096"], "exfat": ["mkfs.exfat"]}[kind]
            require(os.path.exists("/dev/loop-control") and shutil.which("losetup") and shutil.which(make[0]),
                    f"no loop devices or {make[0]} here")
            if kind == "exfat":
                require(os.path.exists("/dev/fuse") and os.path.exists("/sbin/mount.exfat-fuse"),
                        "no FUSE or exfat-fuse here")
            image = os.path.join(work, "image")
            with open(image, "wb") as f:
                f.truncate(size_mib << 20)
            subprocess.run(make + [image], check=True, stdout=subprocess.DEVNULL)
            found = subprocess.run(["losetup", "--find", "--show", image], capture_output=True, text=True)
            require(found.returncode == 0, "no free loop device: " + found.stderr.strip())
            m.source = found.stdout.strip()
            m.kind = {"ext4": "ext4", "exfat": "exfat-fuse"}[kind]
        m.mount()
        if m.kind == "ext4":
            os.rmdir(os.path.join(m.folder, "lost+found"))  # the folder holds downloads alone
            os.sync()
        yield m
    finally:
        m.unmount()
        if m.kind in ("ext4", "exfat-fuse") and m.source:
            subprocess.run(["losetup", "-d", m.source])
        shutil.rmtree(work, ignore_errors=True)


class Mount:
    def __init__(self, folder, source, options):
        self.folder, self.source, self.options, self.kind = folder, source, options, None
        self.is_mounted = False

    def mount(self):
        command = ["mount", "-t", self.kind] + (["-o", self.options] if self.options else [])
        subprocess.run(command + [self.source, self.folder], check=True)
        self.is_mounted = True

    def unmount(self):
        if not self.is_mounted:
            return
        # A run that just ended may hold the mount a moment longer.
        deadline = time.monotonic() + 30
        while subprocess.run(["umount", self.folder], stderr=subprocess.DEVNULL).returncode != 0:
            if time.monotonic() > deadline:
                subprocess.run(["umount", "-l", self.folder])
                break
            time.sleep(0.2)
        self.is_mounted = False
        if self.kind == "ext4":
            # Mounted again before the file system is let go of everywhere,
            # the device would get the old one back, shut down as it was.
            held = os.path.join("/sys/fs/ext4", os.path.basename(self.source))
            while os.path.exists(held):
                if time.monotonic() > deadline:
                    raise AssertionError(f"{self.source} is still mounted somewhere after 30 s")
                time.sleep(0.1)

    def remount(self, options):
        subprocess.run(["mount", "-o", "remount," + options, self.folder], check=True)


def private_mounts():
    """Moves this process, while it has one thread, into a mount namespace
    of its own, so that what it mounts is seen by no other process but its
    children (a private root made meanwhile by any other test would hold a
    copy, and the file system with it). Root only; elsewhere nothing."""
    if not is_root():
        return
    libc = ctypes.CDLL(None, use_errno=True)
    CLONE_NEWNS, MS_REC, MS_PRIVATE = 0x00020000, 0x4000, 0x40000
    if libc.unshare(CLONE_NEWNS) != 0 or libc.mount(b"none", b"/", None, MS_REC | MS_PRIVATE, None) != 0:
        raise OSError(ctypes.get_errno(), "a mount namespace of its own: " + os.strerror(ctypes.get_errno()))


def start_wine():
    """Makes a Wine prefix with C: alone, the program copied into it."""
    global wine_prefix
    wine_prefix = wine.make(WINDOWS_EXE, "deckfetch.exe")
    atexit.register(wine.remove, wine_prefix)


def main():
    """Runs the calling module's tests, or skips them with exit status 77
    when no private root can be made here. Under DECKFETCH_REQUIRE_E2E=1 a
    skip is a failure."""
    if WINDOWS_EXE:
        start_wine()
        unittest.main(module="__main__", verbosity=2)
        return
    if subprocess.run([PRIVATE_ROOT, "--probe"]).returncode != 0:
        print("skipped: no private mount namespace and chroot here (needs root, or "
              "unprivileged user namespaces); the end-to-end tests cannot run",
              file=sys.stderr)
        sys.exit(1 if os.environ.get("DECKFETCH_REQUIRE_E2E") == "1" else 77)
    unittest.main(module="__main__", verbosity=2)
