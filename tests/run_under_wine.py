#!/usr/bin/env python3
"""Runs a Windows program under Wine in a Wine prefix of its own, made for
the run and removed after it (tests/wine_prefix.py), and exits with the
program's status.

  tests/run_under_wine.py [--deadline SECONDS] PROGRAM.exe [ARGUMENT]...

The prefix's only drive is C:, holding a copy of the program, which runs
from C:\\ with the arguments given. A program still running at the deadline
(600 seconds unless given) is ended and the run fails with status 124.
"""

import os
import subprocess
import sys

import wine_prefix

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
    name = os.path.basename(program)
    prefix = wine_prefix.make(program, name, timeout=deadline)
    try:
        try:
            status = subprocess.run([wine_prefix.WINE, "C:\\" + name] + rest, env=wine_prefix.environment(prefix),
                                    timeout=deadline, cwd=os.path.join(prefix, "drive_c")).returncode
        except subprocess.TimeoutExpired:
            print(f"run_under_wine: {name} still ran after {deadline:g} seconds", file=sys.stderr)
            status = 124
    finally:
        wine_prefix.remove(prefix)
    sys.exit(status)


if __name__ == "__main__":
    main()
