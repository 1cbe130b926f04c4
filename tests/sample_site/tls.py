"""The sample site's TLS side: a test CA made at test time with openssl, and
one server certificate for each way a certificate can be good or bad.
Nothing of it is kept: keys and certificates live in a temporary folder."""

import os
import subprocess

DOMAIN = "deckfetch.test"

# kind -> the host name it is reached under; each kind is a listener of its own
HOSTS = {
    "valid": "valid." + DOMAIN,        # signed by the test CA, for its own name
    "self": "self." + DOMAIN,          # signed by itself
    "wrong": "wrong." + DOMAIN,        # signed by the test CA, for another name
    "expired": "expired." + DOMAIN,    # signed by the test CA, no longer valid
}


def openssl(*args, cwd, check=True):
    """Whether openssl with `args` succeeded; with `check`, fails otherwise."""
    return subprocess.run(["openssl", *args], cwd=cwd, check=check,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def make_certificates(folder):
    """Writes ca.crt, and <kind>.crt with <kind>.key for every kind, into
    `folder`. Returns {kind: (certificate path, key path)} and the CA's path."""
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.crt",
            "-subj", "/CN=deckfetch test CA", "-days", "2", cwd=folder)
    made = {}
    for kind, host in HOSTS.items():
        name = "other." + DOMAIN if kind == "wrong" else host
        with open(os.path.join(folder, kind + ".ext"), "w") as f:
            f.write(f"subjectAltName=DNS:{name}\nbasicConstraints=CA:FALSE\n")
        if kind == "self":
            openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "self.key",
                    "-out", "self.crt", "-subj", "/CN=" + name, "-days", "2",
                    "-addext", "subjectAltName=DNS:" + name, cwd=folder)
        else:
            openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", kind + ".key",
                    "-out", kind + ".csr", "-subj", "/CN=" + name, cwd=folder)
            sign = ["x509", "-req", "-in", kind + ".csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                    "-CAcreateserial", "-out", kind + ".crt", "-extfile", kind + ".ext"]
            if kind != "expired":
                openssl(*sign, "-days", "2", cwd=folder)
            elif not openssl(*sign, "-days", "-1", cwd=folder, check=False):
                # OpenSSL 3.4 and later refuse a negative -days and take the dates instead.
                openssl(*sign, "-not_before", "20000101000000Z", "-not_after", "20000102000000Z", cwd=folder)
        made[kind] = (os.path.join(folder, kind + ".crt"), os.path.join(folder, kind + ".key"))
    return made, os.path.join(folder, "ca.crt")


def bundle_with(ca, folder, system="/etc/ssl/certs/ca-certificates.crt"):
    """The machine's CA bundle with the test CA added, as a file in `folder`."""
    path = os.path.join(folder, "ca-certificates.crt")
    with open(path, "wb") as out:
        if os.path.exists(system):
            with open(system, "rb") as f:
                out.write(f.read())
        with open(ca, "rb") as f:
            out.write(b"\n" + f.read())
    return path


def hosts_file(folder, names):
    """A hosts file that maps `names` to 127.0.0.1, beside localhost."""
    path = os.path.join(folder, "hosts")
    with open(path, "w") as f:
        f.write("127.0.0.1 localhost\n::1 localhost\n")
        for name in names:
            f.write(f"127.0.0.1 {name}\n")
    return path
