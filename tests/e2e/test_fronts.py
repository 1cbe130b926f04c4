"""The program behind a real nginx, as a site's front: a reverse proxy
(proxy_http_version 1.1) before an application that dies half way, a rate
limit on the pages, a front that asks for an upgrade. The application is
the sample site (scenarios/fronts), nginx a process of the test's own, with
its configuration, pid file, temporary folders and logs in a temporary
folder, on a free port of the loopback; the program reaches it through
http_proxy, as a forward proxy, and nginx passes each request on."""

import os
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

import harness
import server
from harness import SITE, SITE_HOST, nl, run
from test_menu import listing

SCENARIO = os.path.join(harness.SCENARIOS, "fronts")
S = f"{SITE}/soft/2050/"
EARLIER = {"早先.zip": b"stored by an earlier run"}
CUT = "transfer closed with outstanding read data remaining"
LATER = "; a later run counts the downloads already stored as stored"
NGINX = shutil.which("nginx") or "/usr/sbin/nginx"


def free_port():
    with socket.socket() as s:
        s.bind((SITE_HOST, 0))
        return s.getsockname()[1]


def front(test, locations, zones=""):
    """Starts nginx before a sample site of scenarios/fronts with the server
    block's `locations` ("@upstream@" standing for the site's address) and
    the http block's `zones`, both ended when `test` ends. Returns
    (the proxy address, the sample site)."""
    harness.require(os.path.exists(NGINX), "no nginx here (package nginx-light)")
    site = harness.serve_until_the_end(test, server.Site(SCENARIO, host="127.0.0.1"))
    folder = tempfile.mkdtemp(prefix="deckfetch-nginx-")
    test.addCleanup(shutil.rmtree, folder, True)
    temporary = "\n".join(f"  {kind}_temp_path {folder}/{kind};" for kind in
                          ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
    for attempt in range(5):
        port = free_port()
        conf = os.path.join(folder, "nginx.conf")
        with open(conf, "w") as f:
            f.write(f"""daemon off;
master_process off;
{"user root;" if harness.is_root() else ""}
pid {folder}/nginx.pid;
error_log {folder}/error.log info;
events {{ worker_connections 64; }}
http {{
  access_log {folder}/access.log;
{temporary}
{zones}
  server {{
    listen {SITE_HOST}:{port};
    {locations.replace("@upstream@", f"http://127.0.0.1:{site.port}")}
  }}
}}
""")
        process = subprocess.Popen([NGINX, "-p", folder, "-c", conf, "-e", os.path.join(folder, "error.log")],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        def listening():
            with socket.socket() as s:
                return s.connect_ex((SITE_HOST, port)) == 0

        if harness.wait_for(lambda: listening() or process.poll() is not None, 20) and process.poll() is None:
            test.addCleanup(stop, process)
            return f"http://{SITE_HOST}:{port}", site
        # the port taken meanwhile: another one
        stop(process)
    raise AssertionError("nginx did not start: " + process.stderr.read().decode("utf-8", "replace"))


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    process.stderr.close()


PASS_ON = """location / {
      proxy_pass @upstream@;
      proxy_http_version 1.1;
      proxy_set_header Host $host;
    }"""


class Fronts(unittest.TestCase):
    def test_an_answer_cut_behind_the_front_fails_and_stores_nothing(self):
        proxy, _ = front(self, PASS_ON)
        rows = [
            # answer, what failed, the lines before
            ("1\n", f"downloading {S}cut.zip: {CUT}",  # 4 chunks of 64 KiB, then the application's end
             [listing("moban", "jianjie")]),
            ("2\n", f"downloading {S}reset.zip: {CUT}",  # 300,000 bytes without a length, then a reset
             [listing("moban", "danya")]),
            ("3\n", f"fetching {listing('moban', 'shangwu')}: {CUT}", []),  # cut before its links
            ("4\n", f"fetching {SITE}/ppt/yishu0.html: {CUT}",  # cut after its <h1> and the download link
             [listing("moban", "yishu")]),
        ]
        for answer, why, lines in rows:
            with self.subTest(answer=answer.strip()):
                r = run(answer, "fronts", preload=EARLIER, proxy=proxy, timeout=60)
                self.assertEqual(r.rc, 1, r.stderr)
                self.assertEqual(r.stderr, nl(f"deckfetch: error: {why}\n"))
                self.assertEqual(r.lines, lines)
                self.assertEqual(r.files, EARLIER)   # no .part left, nothing under a title

    def test_whole_answers_through_the_front_are_stored_byte_for_byte(self):
        proxy, site = front(self, PASS_ON)
        r = run("5\n", "fronts", proxy=proxy, timeout=60)
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.lines, [listing("moban", "katong"), f"['{S}chunked.zip'] <分块完整>下载完毕",
                                   f"['{S}sized.zip'] <长度完整>下载完毕", "1"])
        self.assertEqual(r.files, {"分块完整.zip": server.generated_bytes(300000, 205),
                                   "长度完整.zip": server.generated_bytes(300000, 206)})
        self.assertEqual([q["path"] for q in sorted(site.requests, key=lambda q: q["start"])][-3:],
                         ["/soft/2050/chunked.zip", "/ppt/katong1.html", "/soft/2050/sized.zip"])

    def test_pages_sent_in_gzip_unasked_are_read(self):
        proxy, site = front(self, PASS_ON)
        r = run("6\n", "fronts", proxy=proxy, timeout=60)
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.lines, [listing("moban", "aiqing"), f"['{S}plain.zip'] <压缩网页>下载完毕", "1"])
        self.assertEqual(r.files, {"压缩网页.zip": server.generated_bytes(5000, 207)})
        # what reached the application through the front: HTTP/1.1, and no
        # Accept-Encoding, as before
        self.assertEqual(len(site.requests), 4)
        for q in site.requests:
            with self.subTest(path=q["path"]):
                self.assertNotIn("accept-encoding", [name.lower() for name, _ in q["headers"]])

    def test_a_front_that_turns_the_pages_away_ends_the_run(self):
        rows = [
            # the pages at most one a minute: the page after page 1 is refused, however slow the machine
            ("limit_req_zone $binary_remote_addr zone=pages:1m rate=1r/m;",
             "location / {\n limit_req zone=pages;\n proxy_pass @upstream@;\n proxy_http_version 1.1;\n }",
             f"fetching {listing('moban', 'katong')}: the site answered with status 503 instead of the page{LATER}",
             [listing("moban", "katong")]),
            ("", "location / {\n return 426;\n }",
             f"fetching {listing('moban', 'katong')}: the site answered with status 426 instead of the page{LATER}", []),
        ]
        for zones, locations, why, lines in rows:
            with self.subTest(why=why):
                proxy, _ = front(self, locations, zones)
                r = run("5\n", "fronts", preload=EARLIER, proxy=proxy, timeout=60)
                self.assertEqual(r.rc, 1, r.stderr)
                self.assertEqual(r.stderr, nl(f"deckfetch: error: {why}\n"))
                self.assertEqual(r.lines, lines)
                self.assertEqual(r.files, EARLIER)


if __name__ == "__main__":
    harness.main()
