"""Downloads over HTTPS for real: a test CA trusted inside the private
root, a certificate for each way one can be good or bad, redirects between
http and https, and a download through an https proxy. Under Wine, whose
Schannel checks no certificate, the Windows program's own check of the
chain and the host name refuses the bad ones; Wine's crypt32 and its name
lookups read the private root's CA bundle and hosts file."""

import unittest

import harness
import server
import tls
from harness import LINE_END, WINDOWS, run

FILE = server.generated_bytes(5000, 101)


def host(kind):
    return tls.HOSTS[kind]


class Https(unittest.TestCase):
    def test_a_valid_chain_stores_the_file_byte_for_byte(self):
        cases = [
            ("1\n", "安全下载", {}),                      # https straight away
            ("5\n", "升级跳转", {}),                      # http redirected to https
            ("6\n", "降级跳转", {}),                      # https redirected to http
            ("7\n", "代理隧道", {"https_proxy": True}),   # through an https proxy
            ("10\n", "分块安全", {}),                    # in chunks
        ]
        if harness.EMULATED:   # where a run costs half a minute: straight away and through the proxy
            cases = [cases[0], cases[3]]
        elif not WINDOWS:
            # Wine's Schannel hands a close_notify back as an empty read (SEC_E_OK, where Windows says
            # SEC_I_CONTEXT_EXPIRED), which libcurl cannot tell from a bare close: there such a body fails.
            cases.append(("8\n", "无长度", {}))          # no length, close_notify before the end
        for answer, title, options in cases:
            with self.subTest(title=title):
                r = run(answer, "tls", tls_side=True, **options)
                self.assertEqual(r.rc, 0, r.stderr)
                self.assertEqual(r.files, {title + ".zip": FILE})
                self.assertRegex(r.lines[1], r"^\['(https|http)://[^']+'\] <" + title + ">下载完毕$")
                tunnels = [q["target"] for q in r.requests if q.get("method") == "CONNECT"]
                self.assertEqual(len(tunnels), 1 if options else 0)
                if options:
                    self.assertTrue(tunnels[0].startswith(host("valid") + ":"), tunnels)

    def test_a_bad_certificate_fails_the_download_and_stores_nothing(self):
        cases = [   # OpenSSL's words, and the Windows program's with the chain engine's error
            # (Wine's chain engine says 0x80096004, a signature it cannot check, where Windows says 0x800B0109)
            ("2\n", "self", "self-signed certificate",
             r"the site's certificate is not from a trusted authority \(Windows error 0x(800B0109|80096004)\)"),
            ("3\n", "wrong", "no alternative certificate subject name matches target host name",
             r"the site's certificate is for another host name \(Windows error 0x800B010F\)"),
            ("4\n", "expired", "certificate has expired",
             r"the site's certificate has expired or is not yet valid \(Windows error 0x800B0101\)"),
        ]
        for answer, kind, linux_why, windows_why in cases:
            with self.subTest(kind=kind):
                r = run(answer, "tls", tls_side=True)
                self.assertEqual(r.rc, 1)
                link = f"https://{host(kind)}:[0-9]+/soft/2040/ok.zip"
                why = windows_why if WINDOWS else f".*{linux_why}.*"
                self.assertRegex(r.stderr, f"^deckfetch: error: downloading {link}: {why}{LINE_END}$")
                self.assertEqual(r.files, {})   # nothing stored, no temporary file left
                # refused before the request went out
                self.assertNotIn("/soft/2040/ok.zip", [q["path"] for q in r.requests])

    def test_a_body_without_length_cut_under_tls_stores_nothing(self):
        # The server ends the TCP connection with no close_notify before it:
        # as a connection cut short would end. Schannel says so in libcurl's
        # words, OpenSSL in the program's.
        r = run("9\n", "tls", tls_side=True)
        self.assertEqual(r.rc, 1, r.stderr)
        link = f"https://{host('valid')}:[0-9]+/soft/2040/cut.zip"
        why = ".+" if WINDOWS else ("the TLS connection ended without the server's close_notify: the body, "
                                    "which has no length, may be cut short")
        self.assertRegex(r.stderr, f"^deckfetch: error: downloading {link}: {why}{LINE_END}$")
        self.assertEqual(r.files, {})
        self.assertIn("/soft/2040/cut.zip", [q["path"] for q in r.requests])

if __name__ == "__main__":
    harness.main()
