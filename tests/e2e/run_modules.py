#!/usr/bin/env python3
"""Runs end-to-end test modules one after another, each with a deadline of
its own, and sums up their counts; exits with 1 when any test failed or a
module did not finish, 0 otherwise.

  tests/e2e/run_modules.py [--deadline SECONDS] MODULE...

MODULE is a name of tests/e2e/ without ".py" (test_menu). A module still
running at the deadline (900 seconds unless given) is ended and counts as
failed. The last line is "N passed, N failed, N skipped".
"""

import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
USAGE = "usage: tests/e2e/run_modules.py [--deadline SECONDS] MODULE..."


def arguments(argv):
    deadline = 900.0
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
    if not argv or any(m.startswith("-") or not os.path.isfile(os.path.join(HERE, m + ".py")) for m in argv):
        print(USAGE, file=sys.stderr)
        sys.exit(2)
    return deadline, argv


def counts(output):
    """(ran, failed, skipped, reasons of the skips) from unittest's verbose output."""
    ran = re.search(r"^Ran (\d+) tests?", output, re.M)
    failed = sum(int(n) for n in re.findall(r"(?:failures|errors)=(\d+)", output))
    skipped = re.search(r"skipped=(\d+)", output)
    reasons = re.findall(r"^(\S+) \([^)]*\) \.\.\. skipped ['\"](.*)['\"]$", output, re.M)
    return (int(ran.group(1)) if ran else 0), failed, (int(skipped.group(1)) if skipped else 0), reasons


def main():
    deadline, modules = arguments(sys.argv[1:])
    passed = failed = skipped = 0
    broken = []
    for module in modules:
        started = time.monotonic()
        try:
            done = subprocess.run([sys.executable, os.path.join(HERE, module + ".py")], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=deadline)
            output, status = done.stdout.decode("utf-8", "replace"), done.returncode
        except subprocess.TimeoutExpired as e:
            output, status = (e.stdout or b"").decode("utf-8", "replace"), None
        print(output, end="" if output.endswith("\n") else "\n")
        ran, bad, skips, reasons = counts(output)
        passed += ran - bad - skips
        failed += bad
        skipped += skips
        seconds = time.monotonic() - started
        if status is None:
            broken.append(f"{module} still ran after {deadline:g} s")
        elif status != 0 and bad == 0:
            broken.append(f"{module} ended with status {status}")
        print(f"== {module}: {ran - bad - skips} passed, {bad} failed, {skips} skipped in {seconds:.0f} s", flush=True)
        for test, reason in reasons:
            print(f"   skipped {test}: {reason}")
    for what in broken:
        print("== " + what)
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    sys.exit(1 if failed or broken else 0)


if __name__ == "__main__":
    main()
