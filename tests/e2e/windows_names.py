"""The Windows build: a whole sample run, titles Windows will not take as
they stand, and the TLS versions it asks Schannel for. Runs under wine64 only
(DECKFETCH_WINDOWS_EXE)."""

import http.server
import ssl
import unittest
import warnings

import harness
import sample_walk
import server
from harness import Session, nl, run
from test_menu import MENU

S = "http://template-site.invalid/soft/"


class Windows(unittest.TestCase):
    def test_whole_sample_run(self):
        r = run("1\r\n", "sample", newnew="absent")
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertTrue(r.stdout.startswith(MENU))
        self.assertEqual(r.stdout[len(MENU):].decode("utf-8"), nl("\n".join(sample_walk.LINES) + "\n"))
        self.assertEqual(r.files, sample_walk.FILES)

    def test_titles_windows_refuses_still_land_as_files(self):
        r = run("1\r\n", "windows")
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.files, {
            "a_b_c_d_e_f_g_h_i_j.zip": server.generated_bytes(1000, 60),
            "_CON.zip": server.generated_bytes(1001, 61),
            "尾巴. .zip": server.generated_bytes(1002, 62),
            "普通模板.zip": server.generated_bytes(1003, 63),
            "制表_符.zip": server.generated_bytes(1004, 64),
        })
        # the completion line shows the title as found
        self.assertIn(f"['{S}2022/forbidden.zip'] <a<b>c:d\"e|f?g*h\\i/j>下载完毕", r.lines)

    def test_a_server_of_tls_1_1_at_most_is_refused(self):
        # The site's proxy sends the first page to an https listener that
        # speaks TLS 1.0 and 1.1 only: the program asks for TLS 1.2 and
        # later, which Windows 7 and 8 leave off unless asked, and Schannel
        # (Wine's too) takes 1.0 and 1.1 otherwise.
        certificate, key = harness.test_certificates()[0]["valid"]
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            context.minimum_version = ssl.TLSVersion.TLSv1
            context.maximum_version = ssl.TLSVersion.TLSv1_1
        old = http.server.HTTPServer(("127.0.0.1", 0), http.server.BaseHTTPRequestHandler)
        old.socket = context.wrap_socket(old.socket, server_side=True)
        harness.serve_until_the_end(self, old)
        proxy = harness.redirecting_proxy(self, f"https://127.0.0.1:{old.server_address[1]}/moban/")
        r = Session("1\r\n", "sample", proxy=f"http://{harness.SITE_HOST}:{proxy.server_address[1]}").wait(60)
        self.assertEqual(r.rc, 1)
        # Wine's TLS library may write a line of its own first ("GnuTLS
        # error: …"); the program's line is the last. Schannel refuses the
        # handshake (Wine 8's does), or the program refuses the connection
        # it made (Wine 10's Schannel makes one).
        self.assertRegex(r.stderr, r"(^|\n)deckfetch: error: fetching http://template-site\.invalid/\S+: "
                                   r"(schannel: next InitializeSecurityContext failed: .+|the site offers no TLS "
                                   r"version from TLS 1\.2 on, the oldest the program takes)\r\n$")


if __name__ == "__main__":
    harness.main()
