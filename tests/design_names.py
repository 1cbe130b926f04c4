#!/usr/bin/env python3
"""docs/design.md against the code: every name its tables give is found in
a file of its row, and its greps for includes that point up print nothing."""
import os
import re
import subprocess
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def design():
    with open(os.path.join(TOP, "docs", "design.md"), encoding="utf-8") as f:
        return f.read()


def table_rows(text, heading):
    """The rows of the table under `heading`, each a list of its cells."""
    section = text.split(heading, 1)[1].split("\n## ", 1)[0]
    rows = [line for line in section.splitlines() if line.startswith("|")]
    return [[cell.strip() for cell in row.strip("|").split("|")] for row in rows[2:]]


class Design(unittest.TestCase):
    def test_every_name_of_the_tables_is_in_a_file_of_its_row(self):
        text = design()
        for heading, name_column in (("## Where to start", 1), ("## Names to know", 0),
                                     ("## Where the README's promises are kept", 1)):
            rows = table_rows(text, heading)
            self.assertTrue(rows, heading)
            for row in rows:
                names = re.findall(r"`([A-Za-z_][A-Za-z_0-9]*)`", row[name_column])
                files = [f.strip() for f in row[2].split(",")]
                self.assertTrue(names, row)
                sources = ""
                for name in files:
                    path = os.path.join(TOP, name)
                    self.assertTrue(os.path.isfile(path), f"{name} (row {row[0]!r}) is no file")
                    with open(path, encoding="utf-8") as f:
                        sources += f.read()
                for name in names:
                    self.assertIsNotNone(re.search(rf"\b{name}\b", sources), f"{name} is in none of {files}")

    def test_each_header_names_its_own_file_first(self):
        headers = subprocess.run(["git", "ls-files", "*.h"], cwd=TOP, capture_output=True, text=True,
                                 check=True).stdout.split()
        self.assertTrue(headers)
        for name in headers:
            with open(os.path.join(TOP, name), encoding="utf-8") as f:
                first = f.readline()
            self.assertTrue(first.startswith(f"// {name}: "), f"{name} begins {first!r}")

    def test_no_include_points_up(self):
        greps = re.findall(r"^    (grep -Hn .*)$", design(), re.M)
        self.assertTrue(greps, "no greps in docs/design.md")
        for grep in greps:
            found = subprocess.run(["bash", "-c", grep], cwd=TOP, capture_output=True, text=True)
            self.assertEqual(found.stdout, "", grep)


if __name__ == "__main__":
    unittest.main(verbosity=2)
