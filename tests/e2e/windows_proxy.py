"""The Windows program without http_proxy: the proxy the user set in Internet
Options, as browsers take it. Wine reports Windows 7 and its WinHTTP follows
the user's settings only when asked (WinHttpGetIEProxyConfigForCurrentUser),
so these runs take the program's Windows 7 way; what Wine cannot show
(Windows 8.1's automatic proxy, a script found on the network) is in
net/proxy-winhttp_test.cpp. Runs under wine64 only (DECKFETCH_WINDOWS_EXE)."""

import http.server
import os
import struct
import subprocess
import threading
import unittest

import harness
import sample_walk
import server
from harness import Session

KEY = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Internet Settings"
DIRECT, FIXED, SCRIPT = 1, 2, 4   # the flags of DefaultConnectionSettings


def set_internet_settings(proxy="", bypass="", script=""):
    """The user's proxy settings as Internet Options writes them: the values
    of Internet Settings, and the connection's settings that WinHTTP reads."""
    flags = DIRECT | (FIXED if proxy else 0) | (SCRIPT if script else 0)
    blob = struct.pack("<III", 0x46, 1, flags)
    for text in (proxy, bypass, script):
        blob += struct.pack("<I", len(text)) + text.encode("ascii")
    blob += bytes(32)

    def value(text):
        return f'"{text}"' if text else "-"

    lines = ["REGEDIT4", "", f"[{KEY}]", f'"ProxyEnable"=dword:{1 if proxy else 0:08x}',
             f'"ProxyServer"={value(proxy)}', f'"ProxyOverride"={value(bypass)}',
             f'"AutoConfigURL"={value(script)}', "", f"[{KEY}\\Connections]",
             '"DefaultConnectionSettings"=hex:' + ",".join(f"{b:02x}" for b in blob), ""]
    path = os.path.join(harness.wine_prefix, "drive_c", "proxy.reg")   # the prefix has C: alone
    with open(path, "w") as f:
        f.write("\r\n".join(lines))
    env = dict(os.environ, WINEPREFIX=harness.wine_prefix, WINEDEBUG="-all")
    env.pop("DISPLAY", None)
    try:
        done = subprocess.run([harness.wine.WINE, "reg", "import", "C:\\proxy.reg"], env=env, capture_output=True)
        if done.returncode != 0:
            raise AssertionError(f"reg import failed: {done.stderr!r}")
    finally:
        os.remove(path)


class ScriptServer(http.server.BaseHTTPRequestHandler):
    """Serves one proxy script (PAC), the same for every path."""
    script = b""

    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/x-ns-proxy-autoconfig")
        self.send_header("Content-Length", str(len(self.script)))
        self.end_headers()
        self.wfile.write(self.script)

    def log_message(self, *args):
        pass


@unittest.skipIf(harness.SITE != "http://template-site.invalid", "this build names a real site")
class UserProxy(unittest.TestCase):
    def setUp(self):
        # The site stands for the user's proxy: it is started first, so that
        # the settings can name it.
        self.proxy = server.start(os.path.join(harness.SCENARIOS, "sample"), host=harness.SITE_HOST)
        self.address = f"{harness.SITE_HOST}:{self.proxy.port}"

    def tearDown(self):
        self.proxy.shutdown()
        self.proxy.server_close()
        set_internet_settings()

    def walk(self):
        return Session("1\r\n", "sample", newnew="absent", proxy="").wait()

    def assert_walked_through_the_proxy(self, r):
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.lines, sample_walk.LINES)
        self.assertEqual(r.files, sample_walk.FILES)
        # The site's host does not resolve: only the proxy could answer.
        self.assertIn("http://template-site.invalid/soft/2019/1001.zip",
                      [q["target"].replace(".invalid:80/", ".invalid/") for q in self.proxy.requests])

    def test_the_users_fixed_proxy_carries_the_walk(self):
        set_internet_settings(proxy=self.address, bypass="<local>")
        self.assert_walked_through_the_proxy(self.walk())

    def test_the_users_proxy_script_carries_the_walk(self):
        ScriptServer.script = (f'function FindProxyForURL(url, host) {{ return "PROXY {self.address}"; }}'
                               .encode("ascii"))
        scripts = http.server.HTTPServer((harness.SITE_HOST, 0), ScriptServer)
        threading.Thread(target=scripts.serve_forever, daemon=True).start()
        try:
            set_internet_settings(script=f"http://{harness.SITE_HOST}:{scripts.server_address[1]}/proxy.pac")
            self.assert_walked_through_the_proxy(self.walk())
        finally:
            scripts.shutdown()
            scripts.server_close()

    def test_without_a_proxy_it_connects_directly(self):
        # The site's host does not resolve: a direct connection fails there,
        # and the proxy hears nothing.
        for what, settings in [("no proxy set", {}),
                               ("the site in the bypass list",
                                {"proxy": self.address, "bypass": "<local>;template-site.invalid"})]:
            with self.subTest(what):
                set_internet_settings(**settings)
                r = self.walk()
                self.assertEqual(r.rc, 1)
                self.assertRegex(r.stderr, r"^deckfetch: error: fetching http://template-site\.invalid/\S+: "
                                           r"Could not resolve host: template-site\.invalid")
                self.assertEqual(self.proxy.requests, [])

    def test_a_proxy_whose_name_does_not_resolve_is_named(self):
        set_internet_settings(proxy="no-such-proxy.invalid:3128")
        r = self.walk()
        self.assertEqual(r.rc, 1)
        self.assertRegex(r.stderr, r"^deckfetch: error: fetching http://template-site\.invalid/\S+: "
                                   r"Could not resolve proxy: no-such-proxy\.invalid\r\n$")


if __name__ == "__main__":
    harness.main()
