"""The program's own words in the user's language: Chinese under
LANG=zh_CN.UTF-8 (the locale generated for the test) or LANGUAGE=zh_CN,
English under LANG=C, en_US.UTF-8 or without a catalogue; the menu and the
lines of a walk the same bytes in both."""

import re
import unittest

import harness
import sample_walk
from harness import SITE, WINDOWS, mounted, nl, run
from test_menu import MENU, listing

ZH = "zh_CN.UTF-8"
BAD_ANSWER = {
    "zh": "deckfetch: 错误：输入的“99”不是种类编号：请输入 1 到 60 之间的数字",
    "en": 'deckfetch: error: input "99" is not a category number: enter a number from 1 to 60',
}


class Language(unittest.TestCase):
    def test_a_bad_answer_speaks_the_users_language(self):
        cases = [
            ({"lang": ZH}, "zh"),
            ({"lang": "C"}, "en"),
            ({"lang": "en_US.UTF-8"}, "en"),
        ]
        if not WINDOWS:   # gettext's own ways; the Windows program carries its catalogue
            cases += [
                ({"lang": "C.UTF-8", "language": "zh_CN"}, "zh"),
                ({"lang": "C", "language": "zh_CN"}, "en"),   # gettext: LANGUAGE counts only beside a locale
                ({"lang": ZH, "catalogue": False}, "en"),
            ]
        for options, language in cases:
            with self.subTest(**options):
                r = run("99\n", "sample", **options)
                self.assertEqual(r.rc, 1)
                self.assertEqual(r.stdout, MENU)
                self.assertEqual(r.stderr, nl(BAD_ANSWER[language] + "\n"))

    def test_a_failed_fetch_in_chinese(self):
        r = run("3\n", "walk", proxy="http://127.0.0.1:9", lang=ZH)   # a proxy that refuses
        self.assertEqual(r.rc, 1)
        address = re.escape(listing("moban", "shangwu"))
        why = r"无法连接到 127\.0\.0\.1 的 9 端口：连接被拒绝"
        self.assertRegex(r.stderr, f"^deckfetch: 错误：无法下载网页 {address}：{why}\r?\n$")

    @unittest.skipIf(SITE != "http://template-site.invalid", "this build names a real site")
    def test_the_placeholder_hint_in_chinese(self):
        r = run("1\n", "walk", proxy="", lang=ZH)
        self.assertEqual(r.rc, 1)
        self.assertRegex(r.stderr, "^deckfetch: 错误：无法下载网页 http://template-site.invalid/.*："
                                   r"无法解析主机名 template-site\.invalid"
                                   "（本程序构建时的 SITE_ADDRESS 仍是占位地址，请参阅 README）\r?\n$")

    def test_a_full_folder_in_the_systems_own_words(self):
        # Linux: the C library's own words. Windows: its own text for the
        # error, in the display language, without its full stop, with the
        # error's number. Storing failed, not the download.
        if WINDOWS:
            cases = [(ZH, r"错误：无法将 三.zip 保存到文件夹 \\newnew\\：[^\r\n]*[^。.\r\n]（Windows 错误 112）"),
                     ("C.UTF-8", r"error: storing 三.zip in \\newnew\\: [^\r\n]*[^。.\r\n] \(Windows error 112\)")]
        else:
            cases = [(ZH, "错误：无法将 三.zip 保存到文件夹 /newnew/：设备上没有空间")]
        for lang, words in cases:
            with self.subTest(lang=lang), mounted("tmpfs", 3) as m:
                newnew = ("link", m.folder) if WINDOWS else ("bind", m.folder)
                r = run("4\n", "durable", newnew=newnew, lang=lang)
                self.assertEqual(r.rc, 1)
                self.assertRegex(r.stderr, f"^deckfetch: {words}\r?\n$")

    def test_a_walk_writes_the_same_bytes_in_both_languages(self):
        # Wine names files in the locale's character set, which LANG=C has no Chinese in.
        english = "C.UTF-8" if WINDOWS else "C"
        runs = {lang: run("1\n", "sample", newnew="absent", lang=lang, timeout=180) for lang in (ZH, english)}
        for lang, r in runs.items():
            with self.subTest(lang=lang):
                self.assertEqual(r.rc, 0, r.stderr)
                self.assertEqual(r.stderr, "")
                self.assertEqual(r.lines, sample_walk.LINES)
                self.assertEqual(r.files, sample_walk.FILES)
        self.assertEqual(runs[ZH].stdout, runs[english].stdout)

    @unittest.skipIf(WINDOWS, "a pseudo-terminal is no Windows console")
    def test_the_progress_line_speaks_chinese_with_the_same_figures(self):
        # Chinese words from a locale whose numbers read "293,0": the figures follow no locale.
        r, text = harness.run_on_terminal("4\n", "network", timeout=60, lang="de_DE.UTF-8", language="zh_CN")
        self.assertEqual(r.rc, 0)
        self.assertIn("\r第 1/1 页 · 第 1/1 个模板 · 慢速下载.zip  ", text)
        self.assertRegex(text, r"\d+%  [0-9]+\.[0-9] KiB / 293\.0 KiB  剩余 \d+:\d\d")


if __name__ == "__main__":
    harness.private_mounts()
    harness.main()
