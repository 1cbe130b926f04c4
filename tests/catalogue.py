#!/usr/bin/env python3
"""The message catalogues are complete: scripts/update-po --check finds
po/deckfetch.pot and the manual page's template what the sources give, and
every .po file translated, nothing fuzzy (msgfmt --check --statistics).
On a copy of the tree, a message added without its translation, and one
changed so that its translation turns fuzzy, each fail that check."""
import os
import shutil
import subprocess
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TREE = ["app", "base", "net", "site", "store", "po", "docs", "scripts"]


def update_po(top, *arguments):
    return subprocess.run([os.path.join(top, "scripts", "update-po"), *arguments], capture_output=True,
                          text=True, timeout=300)


def check(top):
    return update_po(top, "--check")


def copy_of_the_tree():
    top = tempfile.mkdtemp(prefix="deckfetch-po-")
    for folder in TREE:
        shutil.copytree(os.path.join(TOP, folder), os.path.join(top, folder))
    return top


NEW_WORDS = ('#include "base/messages.h"\n'
             'std::string words() { return deckfetch::base::message("a message nobody translated"); }\n')


class Catalogue(unittest.TestCase):
    def test_the_templates_are_current_and_every_message_translated(self):
        r = check(TOP)
        self.assertEqual(r.returncode, 0, r.stderr)
        for po in ["po/zh_CN.po", "po/man/zh_CN.po"]:
            statistics = subprocess.run(["msgfmt", "--check", "--statistics", "-o", "/dev/null", po], cwd=TOP,
                                        capture_output=True, text=True, timeout=60)
            self.assertEqual(statistics.returncode, 0, statistics.stderr)
            self.assertRegex(statistics.stderr, r"^\d+ translated messages\.\n$", po)

    def test_a_message_left_untranslated_fails_the_check(self):
        cases = [
            # (file, text added, what the check names)
            ("app/words.cpp", NEW_WORDS,
             ['untranslated: msgid "a message nobody translated"', "po/deckfetch.pot is not what the sources give"]),
            ("app/words.cpp",
             '#include "base/messages.h"\n'
             'std::string words() { return deckfetch::base::message("input \\"%s\\" is not a category number: enter a number from 2 to %s"); }\n',
             ['fuzzy: msgid "input \\"%s\\" is not a category number: enter a number from 2 to %s"']),
            ("docs/deckfetch.1.in", ".SH BUGS\nNone known.\n",
             ['untranslated: msgid "BUGS"', "po/man/deckfetch.1.pot is not what docs/deckfetch.1.in gives"]),
        ]
        for path, text, named in cases:
            with self.subTest(path=path, named=named[0]):
                top = copy_of_the_tree()
                try:
                    with open(os.path.join(top, path), "a", encoding="utf-8") as f:
                        f.write(text)
                    r = check(top)
                    self.assertEqual(r.returncode, 1, r.stderr)
                    for words in named:
                        self.assertIn(words, r.stderr)
                finally:
                    shutil.rmtree(top)


    def test_update_po_brings_a_new_message_to_the_translators(self):
        top = copy_of_the_tree()
        try:
            with open(os.path.join(top, "app", "words.cpp"), "w", encoding="utf-8") as f:
                f.write(NEW_WORDS)
            updated = update_po(top)
            self.assertEqual(updated.returncode, 0, updated.stderr)
            self.assertIn("po/zh_CN.po needs translating", updated.stderr)
            for po in ["po/deckfetch.pot", "po/zh_CN.po"]:
                with open(os.path.join(top, po), encoding="utf-8") as f:
                    self.assertIn('#: app/words.cpp\n#, c-format\nmsgid "a message nobody translated"\nmsgstr ""\n',
                                  f.read(), po)
            r = check(top)
            self.assertEqual(r.returncode, 1)
            self.assertIn('untranslated: msgid "a message nobody translated"', r.stderr)
            self.assertNotIn("is not what", r.stderr)   # the templates are current now
        finally:
            shutil.rmtree(top)


if __name__ == "__main__":
    unittest.main(verbosity=2)
