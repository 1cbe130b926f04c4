#!/usr/bin/env python3
"""The manual pages as man(1) shows them on an 80-column terminal, in
English and in Chinese: no line wider than the terminal (a Chinese
character taking two columns), and no command, file name or signal broken
across two lines. Exits 77 where man(1) is not installed."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import unittest

BUILD = os.environ.get("DECKFETCH_BUILD_DIR", "")
PAGES = {"en": os.path.join(BUILD, "deckfetch.1"), "zh_CN": os.path.join(BUILD, "zh_CN", "deckfetch.1")}
# What a reader copies or looks up whole, as each page writes it.
WHOLE = {
    "en": ["ulimit -t", "ulimit -f", "title (2).zip", "deckfetch | head", "deckfetch --help",
           "deckfetch --version"],
    "zh_CN": ["ulimit -t", "ulimit -f", "标题 (2).zip", "deckfetch | head", "deckfetch --help",
              "deckfetch --version"],
}


def columns(line):
    """The columns `line` takes on a terminal: two for a wide character."""
    return sum(0 if unicodedata.combining(c) else 2 if unicodedata.east_asian_width(c) in "WF" else 1
               for c in line)


def chinese_locales():
    """A folder holding zh_CN.UTF-8 made with localedef, or None where it cannot be made."""
    if not (shutil.which("localedef") and os.path.isfile("/usr/share/i18n/locales/zh_CN")):
        return None
    folder = tempfile.mkdtemp(prefix="deckfetch-man-locales-")
    made = subprocess.run(["localedef", "-i", "zh_CN", "-f", "UTF-8", os.path.join(folder, "zh_CN.UTF-8")],
                          capture_output=True, timeout=120)
    if made.returncode != 0:
        shutil.rmtree(folder)
        return None
    return folder


LOCALES = None


def shown(page, locale):
    env = dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="", LC_ALL=locale, LANG=locale)
    env.pop("LANGUAGE", None)
    if locale.startswith("zh_CN"):
        env["LOCPATH"] = LOCALES
    r = subprocess.run(["man", "-P", "cat", "-l", page], capture_output=True, text=True, env=env, timeout=60)
    if r.returncode != 0:
        raise AssertionError(f"man -l {page} under {locale}: {r.stderr}")
    return r.stdout


class Width(unittest.TestCase):
    def renderings(self):
        """(page's language, locale, text) for each page under C.UTF-8 and zh_CN.UTF-8."""
        locales = ["C.UTF-8"] + (["zh_CN.UTF-8"] if LOCALES else [])
        return [(language, locale, shown(page, locale)) for language, page in PAGES.items() for locale in locales]

    def test_every_line_fits_80_columns(self):
        for language, locale, text in self.renderings():
            with self.subTest(page=language, locale=locale):
                wide = [f"{columns(line)}: {line}" for line in text.splitlines() if columns(line) > 80]
                self.assertEqual(wide, [])

    def test_commands_names_and_signals_stay_on_one_line(self):
        for language, locale, text in self.renderings():
            with self.subTest(page=language, locale=locale):
                # Indents dropped and blanks stretched by adjusting made one.
                flat = re.sub(r" +", " ", re.sub(r"\n +", "\n", text))
                wrong = ["missing: " + w for w in WHOLE[language] if w not in flat.replace("\n", " ")]
                wrong += ["split: " + w for w in WHOLE[language] if w in flat.replace("\n", " ") and w not in flat]
                # English words may be hyphenated; names never, nor a word in Chinese text.
                cuts = [a + "-" + b for a, b in re.findall(r"(\S*)\u2010\n(\S*)", flat)]
                names = cuts if language == "zh_CN" else [c for c in cuts if "SIG" in c or "deck-fetch" in c]
                wrong += ["hyphenated: " + c for c in names]
                self.assertEqual(wrong, [])


if __name__ == "__main__":
    if not shutil.which("man"):
        print("man(1) is not installed (package man-db)", file=sys.stderr)
        sys.exit(77)
    for page in PAGES.values():
        if not os.path.isfile(page):
            print(f"{page} is not built: configure the build with po4a installed", file=sys.stderr)
            sys.exit(1)
    LOCALES = chinese_locales()
    try:
        unittest.main(verbosity=2)
    finally:
        if LOCALES:
            shutil.rmtree(LOCALES)
