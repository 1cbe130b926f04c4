"""The menu, and what each answer leads to."""

import select
import signal
import subprocess
import time
import unittest

import harness
from harness import SITE, WINDOWS, Session, nl, run

MENU = nl(
    "请您选择ppt种类：1.简洁模板 2.淡雅模板 3.商务模板 4.艺术设计 5.卡通动漫\n"
    "6.浪漫爱情 7.建筑模板 8.古典模板 9.时尚模板 10.自然风景\n"
    "11.人物模板 12.植物模板 13.微立体模板 14.中国风模板 15.科技模板\n"
    "16.教育培训 17.餐饮美食 18.金融理财 19.体育运动 20.党政模板\n"
    "21.军事模板 22.旅游旅行 23.医学医疗 24.汽车交通 25.工业模板\n"
    "26.机械模板 27.美容行业 28.房地产模板 29.工作总结 30.工作汇报\n"
    "31.工作计划 32.商业融资 33.毕业答辩 34.述职报告 35.个人简历\n"
    "36.个人简历 37.自我介绍 38.公司简介 39.培训ppt 40.分析报告\n"
    "41.公开课PPT 42.ppt动画 43.绘本故事 44.新年春节 45.劳动节\n"
    "46.清明节 47.建党节 48.端午节 49.母亲节 50.圣诞节\n"
    "51.情人节 52.国庆节 53.中秋节 54.儿童节 55.教师节\n"
    "56.感恩节 57.妇女节 58.生日祝福 59.年会盛典 60.其他节日\n"
).encode("utf-8")


def listing(section, slug, p=1):
    return f"{SITE}/{section}/{slug}//ppt_{slug}_{p}.html"


class Answers(unittest.TestCase):
    def test_good_answers_open_their_listing(self):
        cases = [
            ("7\n", ("moban", "jianzhu")),
            ("  7 \t\n", ("moban", "jianzhu")),
            ("\u30007\u3000\n", ("moban", "jianzhu")),
            ("１７\n", ("moban", "canyin")),
            ("١٧\n", ("moban", "canyin")),        # Arabic-Indic digits
            ("007\n", ("moban", "jianzhu")),
            ("1_7\n", ("moban", "canyin")),
            ("+3", ("moban", "shangwu")),  # no line end before the input ends
            ("35\n", ("xiazai", "jianli")),
            ("36\n", ("xiazai", "jianli")),
            ("43\r\n", ("xiazai", "huiben")),
            ("60\n", ("xiazai", "huiben")),
            ("59\nand more\n", ("xiazai", "nianhui")),
        ]
        for answer, (section, slug) in cases:
            with self.subTest(answer=answer):
                r = run(answer, "walk")
                self.assertEqual(r.rc, 0, r.stderr)
                self.assertTrue(r.stdout.startswith(MENU))
                self.assertEqual(r.targets[0], listing(section, slug))

    def test_bad_answers_end_the_run_before_any_request(self):
        for answer in ["0\n", "61\n", "-1\n", "3.0\n", "1__7\n", "_17\n", "17_\n", "- 1\n",
                       "\n", "", "abc\n", "٣x\n", "²\n", "₂\n", "①\n", "½\n", "一\n", "1\u200b\n", "1" * 40 + "\n", "00000000000000000000000000007\x00\n",
                       b"\xff7\n"]:
            with self.subTest(answer=answer):
                r = run(answer, "walk")
                self.assertEqual(r.rc, 1)
                self.assertEqual(r.stdout, MENU)
                self.assertEqual(r.requests, [])
                self.assertRegex(r.stderr, r"^deckfetch: error: (input .* is not a category number|no category number (entered|read)).*\n$")

    def test_leading_zeros_of_any_length_still_read(self):
        r = run("0" * 50 + "12\n", "walk")
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.targets[0], listing("moban", "zhiwu"))


class Prompt(unittest.TestCase):
    # Wine sends Ctrl-C for SIGINT, but here the answer comes through a
    # pipe, and on Windows Ctrl-C does not end a blocking read of a pipe;
    # one from a console, which it does end, no test can type into.
    @unittest.skipIf(WINDOWS, "Ctrl-C does not end the Windows program's read of a pipe")
    def test_an_interrupt_at_the_prompt_ends_the_run_at_once(self):
        for sig, status, name, cause in [(signal.SIGINT, 130, "SIGINT", "interrupted by Ctrl-C"),
                                         (signal.SIGTERM, 143, "SIGTERM", "terminated (SIGTERM)"),
                                         (signal.SIGHUP, 129, "SIGHUP", "the terminal was closed (SIGHUP)"),
                                         (signal.SIGQUIT, 131, "SIGQUIT", "quit by Ctrl-\\ (SIGQUIT)")]:
            with self.subTest(signal=name):
                s = Session(None, "walk")   # the answer never comes
                try:
                    ready, _, _ = select.select([s.proc.stdout], [], [], 20)
                    self.assertTrue(ready, "no menu within 20 seconds")
                    time.sleep(0.3)         # the program is in its read by now
                    s.proc.send_signal(sig)
                    # the answer never comes: a read that goes on fails here
                    s.proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    self.fail(f"{name} at the prompt did not end the run within 5 seconds")
                finally:
                    r = s.wait(timeout=20)
                self.assertEqual(r.rc, status)
                self.assertEqual(r.stdout, MENU)
                # said as an interruption, not as an error
                self.assertEqual(r.stderr, harness.nl(f"deckfetch: {cause}; nothing was downloaded\n"))
                self.assertEqual(r.requests, [])


if __name__ == "__main__":
    harness.main()
