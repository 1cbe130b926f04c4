#!/usr/bin/env python3
"""Runs a Windows program under wine64 in a Wine prefix of its own, made for
the run and removed after it, and exits with the program's status.

  tests/run_under_wine.py [--deadline SECONDS] PROGRAM.exe [ARGUMENT]...

The prefix's only drive is C:, holding a copy of the program, which runs
from C:\\ with the arguments given. A program still running at the deadline
(600 seconds unless given) is ended and the run fails with status 124.
"""

import os
import shutil
import subprocess
import sys
import tempfile

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
USAGE = "usage: tests/run_under_wine.py [--deadline SECONDS] PROGRAM.exe [ARGUMENT]..."


def arguments(argv):
    deadline = 600.0
    if argv[:1] in (["--help"], ["-h"]):
        print(USAGE)
        sys.exit(0)
    if argv[:1] == ["--deadline"]:
        try:
            deadline = float(argv[1])
        except (IndexError, ValueError):
            print(USAGE, file=sys.stderr)
            sys.exit(2)
        argv = argv[2:]
    if not argv or argv[0].startswith("-"):
        print(USAGE, file=sys.stderr)
        sys.exit(2)
    return deadline, argv[0], argv[1:]


def main():
    deadline, program, rest = arguments(sys.argv[1:])
    if not os.path.isfile(program):
        print(f"run_under_wine: no program at {program}", file=sys.stderr)
        sys.exit(1)
    prefix = tempfile.mkdtemp(prefix="deckfetch-wine-")
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree=d;mshtml=d")
    try:
        # A persistent server and one warm-up boot, or Wine's background
        # services hold the program's pipes open.
        subprocess.run([WINESERVER, "-p"], env=env, check=True)
        subprocess.run([WINE, "wineboot", "-i"], env=env, check=True, timeout=deadline,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for link in os.listdir(os.path.join(prefix, "dosdevices")):
            if link != "c:":
                os.remove(os.path.join(prefix, "dosdevices", link))
        name = os.path.basename(program)
        shutil.copy(program, os.path.join(prefix, "drive_c", name))
        try:
            status = subprocess.run([WINE, "C:\\" + name] + rest, env=env, timeout=deadline,
                                    cwd=os.path.join(prefix, "drive_c")).returncode
        except subprocess.TimeoutExpired:
            print(f"run_under_wine: {name} still ran after {deadline:g} seconds", file=sys.stderr)
            status = 124
    finally:
        subprocess.run([WINESERVER, "-k"], env=env)
        shutil.rmtree(prefix, ignore_errors=True)
    sys.exit(status)


if __name__ == "__main__":
    main()
