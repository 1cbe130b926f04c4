"""The Windows program without http_proxy: the proxy the user set in Internet
Options, as browsers take it, chosen through WinHTTP and handed to libcurl.
Wine reports Windows 7 and its WinHTTP follows the user's settings only when
asked (WinHttpGetIEProxyConfigForCurrentUser), so these runs take the
program's Windows 7 way; what Wine cannot show (Windows 8.1's automatic
proxy, a script found on the network) is in net/proxy-winhttp_test.cpp.
Also http_proxy, which libcurl reads as curl does: credentials in it, and a
SOCKS proxy. Runs under wine64 only (DECKFETCH_WINDOWS_EXE)."""

import base64
import http.server
import os
import struct
import subprocess
import signal
import threading
import time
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
    """Serves one proxy script (PAC), the same for every path, after `hold`
    seconds; counts the requests in `asked`."""
    script = b""
    hold = 0
    asked = 0

    def do_GET(self):
        type(self).asked += 1
        time.sleep(self.hold)
        try:
            self.send_response(200)
            self.send_header("Content-Type", "application/x-ns-proxy-autoconfig")
            self.send_header("Content-Length", str(len(self.script)))
            self.end_headers()
            self.wfile.write(self.script)
        except OSError:   # a run that ended while the script was held
            pass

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

    def serve_script(self, hold=0):
        """The user's proxy script, naming the proxy, at its address."""
        ScriptServer.script = (f'function FindProxyForURL(url, host) {{ return "PROXY {self.address}"; }}'
                               .encode("ascii"))
        ScriptServer.hold, ScriptServer.asked = hold, 0
        scripts = http.server.ThreadingHTTPServer((harness.SITE_HOST, 0), ScriptServer)
        scripts.daemon_threads = True
        threading.Thread(target=scripts.serve_forever, daemon=True).start()
        self.addCleanup(scripts.server_close)
        self.addCleanup(scripts.shutdown)
        set_internet_settings(script=f"http://{harness.SITE_HOST}:{scripts.server_address[1]}/proxy.pac")

    def test_the_users_proxy_script_carries_the_walk(self):
        self.serve_script()
        # Wine's WinHTTP keeps a script it fetched: that the route is chosen
        # once a run is net/proxy-winhttp_test.cpp's.
        self.assert_walked_through_the_proxy(self.walk())

    def test_ctrl_c_ends_a_wait_for_the_proxy_script(self):
        # Wine turns SIGINT into Ctrl-C; the script comes after 30 s.
        self.serve_script(hold=30)
        s = Session("1\r\n", "sample", newnew="absent", proxy="")
        deadline = time.monotonic() + 60
        while ScriptServer.asked == 0 and time.monotonic() < deadline and s.proc.poll() is None:
            time.sleep(0.1)
        self.assertEqual(ScriptServer.asked, 1)
        time.sleep(0.5)
        s.proc.send_signal(signal.SIGINT)
        started = time.monotonic()
        r = s.wait(timeout=60)
        self.assertLess(time.monotonic() - started, 6.0)
        self.assertEqual(r.rc, 130, r.stderr)
        self.assertEqual(r.stderr, "deckfetch: interrupted by Ctrl-C; nothing was downloaded\r\n")
        self.assertEqual(self.proxy.requests, [])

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



@unittest.skipIf(harness.SITE != "http://template-site.invalid", "this build names a real site")
class ProxyVariable(unittest.TestCase):
    """http_proxy as curl reads it: libcurl is told it as it stands."""

    def test_credentials_in_http_proxy_answer_the_proxys_logon(self):
        # The site stands for a proxy that wants a logon; the site's own
        # host does not resolve, so only the proxy can answer.
        proxy = server.start(os.path.join(harness.SCENARIOS, "sample"), host=harness.SITE_HOST)
        self.addCleanup(proxy.server_close)
        self.addCleanup(proxy.shutdown)
        proxy.proxy_credentials = "ann@corp:s3:cr%t"
        secrets = ("s3:cr%t", "s3%3Acr%25t", "wr0ng", "ann")
        for what, given, sent in [("the right credentials", "ann%40corp:s3%3Acr%25t", "ann@corp:s3:cr%t"),
                                  ("a wrong password", "ann%40corp:wr0ng%25pw", "ann@corp:wr0ng%pw")]:
            with self.subTest(what):
                proxy.requests.clear()
                r = Session("1\r\n", "sample", newnew="absent",
                            proxy=f"http://{given}@{harness.SITE_HOST}:{proxy.port}/").wait()
                shown = r.stdout.decode("utf-8", "replace") + r.stderr
                for secret in secrets:
                    self.assertNotIn(secret, shown)
                # given them, percent-decoded, with every request
                self.assertTrue(proxy.requests)
                for q in proxy.requests:
                    self.assertIn(("Proxy-Authorization", "Basic " + base64.b64encode(sent.encode()).decode()),
                                  q["headers"])
                answered = [q for q in proxy.requests if q.get("status") != 407]
                if what == "the right credentials":
                    self.assertEqual(r.rc, 0, r.stderr)
                    self.assertEqual(r.lines, sample_walk.LINES)
                    self.assertEqual(r.files, sample_walk.FILES)
                    self.assertIn("http://template-site.invalid/soft/2019/1001.zip",
                                  [q["target"].replace(".invalid:80/", ".invalid/") for q in answered])
                else:
                    # The refusal is the page, as for curl; nothing is stored.
                    self.assertEqual(answered, [])
                    self.assertFalse(r.files)
        # nor in an error line
        r = Session("1\r\n", "sample", newnew="absent",
                    proxy="http://ann%40corp:s3%3Acr%25t@no-such-proxy.invalid:3128").wait()
        self.assertEqual(r.rc, 1)
        self.assertRegex(r.stderr, r"^deckfetch: error: fetching http://template-site\.invalid/\S+: "
                                   r"Could not resolve proxy: no-such-proxy\.invalid\r\n$")
        for secret in secrets:
            self.assertNotIn(secret, r.stderr)

    def test_the_proxys_credentials_go_to_no_server_reached_directly(self):
        # The proxy sends the first page to a server that no_proxy names, so
        # it is reached directly; that server asks for a proxy logon, as a
        # hostile site may. The proxy's password is the proxy's alone.
        seen = []

        class Origin(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                seen.append(dict(self.headers))
                self.send_response(407)
                self.send_header("Proxy-Authenticate", 'Basic realm="site"')
                self.send_header("Content-Length", "0")
                self.end_headers()

            def log_message(self, *args):
                pass

        origin = harness.serve_until_the_end(self, http.server.HTTPServer(("127.0.0.1", 0), Origin))
        proxy = harness.redirecting_proxy(self, f"http://127.0.0.1:{origin.server_address[1]}/moban/")
        command = [harness.wine.WINE, "cmd", "/c", "set no_proxy=127.0.0.1& C:\\deckfetch.exe"]
        r = Session("1\r\n", "sample", newnew="absent", windows_command=command,
                    proxy=f"http://ann:s3cret@{harness.SITE_HOST}:{proxy.server_address[1]}").wait(60)
        self.assertTrue(seen, r.stderr)   # the server was reached
        for headers in seen:
            self.assertNotIn("Proxy-Authorization", headers)

    def test_a_socks_proxy_is_asked_as_curl_asks_it(self):
        # Nothing listens on port 9: the run fails at the SOCKS proxy, not at
        # the site, and says nothing of the credentials.
        r = Session("1\r\n", "sample", newnew="absent", proxy="socks5h://ann:s3cret@127.0.0.1:9").wait()
        self.assertEqual(r.rc, 1)
        self.assertRegex(r.stderr, r"^deckfetch: error: fetching http://template-site\.invalid/\S+: "
                                   r"could not connect to 127\.0\.0\.1 port 9: connection refused\r\n$")
        self.assertEqual(r.requests, [])

if __name__ == "__main__":
    harness.main()
