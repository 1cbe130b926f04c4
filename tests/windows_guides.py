#!/usr/bin/env python3
"""The guides in the Windows zips, packaging/windows/说明.txt and README.txt,
against the program: the words its window and menu show, as the message
catalogue gives them, and what it answers on its command line."""
import os
import re
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read(*path):
    with open(os.path.join(TOP, *path), encoding="utf-8") as f:
        return f.read()


def translation(english):
    """The Chinese form of `english` in po/zh_CN.po."""
    found = re.search(r'^msgid "' + re.escape(english) + r'"\nmsgstr "([^"]*)"$', read("po", "zh_CN.po"), re.M)
    if not found:
        raise AssertionError(f"po/zh_CN.po has no message {english!r}")
    return found.group(1)


class Guides(unittest.TestCase):
    longMessage = False   # a failure names the guide and the words, not the whole text

    def test_a_double_clicked_window_waits_with_the_programs_words(self):
        for name, prompt in [("说明.txt", translation("Press Enter to close this window")),
                             ("README.txt", "Press Enter to close this window")]:
            with self.subTest(guide=name):
                text = read("packaging", "windows", name)
                self.assertIn(prompt, text, f"{name} lacks {prompt}")
                for wrong in ["立即关闭", "马上关闭窗口", "closes as soon as", "closes at once"]:
                    if wrong in text:
                        self.assertIn("不会" + wrong, text, f"{name} says {wrong}")   # only as what does not happen

    def test_the_chinese_guide_says_things_as_the_program_does(self):
        text = read("packaging", "windows", "说明.txt")
        # The program's word first, then the one a guide must not use for it.
        for word, other in [("种类", "类别"), ("网页", "页面"), ("下载", "获取文件"), ("输入", "回答")]:
            with self.subTest(word=word):
                self.assertIn(word, read("po", "zh_CN.po"), f"the messages lack {word}")
                self.assertIn(word, text, f"说明.txt lacks {word}")
                self.assertNotIn(other, text, f"说明.txt says {other}")

    def test_both_guides_name_the_command_line_the_program_answers(self):
        for name in ["说明.txt", "README.txt"]:
            with self.subTest(guide=name):
                text = read("packaging", "windows", name)
                for option in ["deckfetch /?", "--help", "--version", "2"]:
                    self.assertIn(option, text, f"{name} lacks {option}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
