#!/usr/bin/env python3
"""scripts/check-format --format against copies of a source: one laid out as
.clang-format says passes, and each misformatted one fails naming its line."""
import os
import subprocess
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCRIPT = os.path.join(TOP, "scripts", "check-format")


def laid_out(name):
    """The tree's file `name` as .clang-format lays it out."""
    return subprocess.run(["clang-format", f"--style=file:{TOP}/.clang-format", os.path.join(TOP, name)],
                          check=True, capture_output=True, text=True).stdout


def check(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return subprocess.run([SCRIPT, "--format", path], capture_output=True, text=True)


class CheckFormat(unittest.TestCase):
    def test_a_laid_out_file_passes_and_each_misformatted_line_fails(self):
        text = laid_out("store/completion_line.cpp")
        lines = text.split("\n")
        body = next(i for i, line in enumerate(lines) if line.startswith("  "))
        ours = max(i for i, line in enumerate(lines) if line.startswith('#include "'))
        cases = {
            "indented by four": lambda l: l[:body] + ["  " + l[body]] + l[body + 1:],
            "a blank at the end": lambda l: l[:body] + [l[body] + " "] + l[body + 1:],
            "longer than 120 columns": lambda l: l[:body] + ["  // " + "x " * 70] + l[body:],
            "a standard header among ours": lambda l: l[:ours + 1] + ["#include <string>"] + l[ours + 1:],
        }
        with tempfile.TemporaryDirectory() as folder:
            passed = check(folder, "completion_line.cpp", text)
            self.assertEqual(passed.returncode, 0, passed.stderr)
            for what, change in cases.items():
                with self.subTest(what):
                    changed = change(lines)
                    self.assertNotEqual(changed, lines)
                    failed = check(folder, "completion_line.cpp", "\n".join(changed))
                    self.assertEqual(failed.returncode, 1, failed.stderr)
                    self.assertIn("completion_line.cpp:", failed.stderr)
                    self.assertIn("-Wclang-format-violations", failed.stderr)

    def test_an_unknown_argument_is_refused(self):
        refused = subprocess.run([SCRIPT, "--no-such"], capture_output=True, text=True)
        self.assertEqual(refused.returncode, 2)
        self.assertIn("usage:", refused.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
