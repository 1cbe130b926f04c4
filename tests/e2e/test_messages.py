"""Every line a failed run can end with, Chinese and English side by side:
one run of the program in each language for each row of the table, its
line on standard error and its exit status checked whole."""

import contextlib
import unittest

import harness
from harness import SITE, WINDOWS, mounted, nl, run
from test_menu import listing

ZH = "zh_CN.UTF-8"
S = f"{SITE}/soft/"
RANGE = "请输入 1 到 60 之间的数字"
ENTER = "enter a number from 1 to 60"
FOLDER = "\\newnew\\" if WINDOWS else "/newnew/"
PLACEHOLDER = SITE == "http://template-site.invalid"


def nothing():
    return contextlib.nullcontext({})


@contextlib.contextmanager
def on_tmpfs(size_mib, options=""):
    """The folder on a file system of its own, `options` its mount's."""
    with mounted("tmpfs", size_mib, options) as m:
        yield {"newnew": ("link", m.folder) if WINDOWS else ("bind", m.folder)}


def standard_output(path):
    @contextlib.contextmanager
    def opened():
        with open(path, "wb") as f:
            yield {"stdout": f}
    return opened


# The case; the answer, the scenario and what the run needs (a context that
# gives run()'s options); the line in Chinese, in English; the exit status;
# where it runs ("both", "linux").
ROWS = [
    ("empty answer", "\n", "walk", nothing,
     "没有输入种类编号：" + RANGE, "no category number entered: " + ENTER, 1, "both"),
    ("blank answer", "\u3000 \n", "walk", nothing,
     "没有输入种类编号：" + RANGE, "no category number entered: " + ENTER, 1, "both"),
    ("letters", "abc\n", "walk", nothing,
     "输入的“abc”不是种类编号：" + RANGE + "（阿拉伯数字）",
     'input "abc" is not a category number: ' + ENTER + " (in digits)", 1, "both"),
    ("a Chinese numeral", "一\n", "walk", nothing,
     "输入的“一”不是种类编号：" + RANGE + "（阿拉伯数字）",
     'input "一" is not a category number: ' + ENTER + " (in digits)", 1, "both"),
    ("a fraction", "1.5\n", "walk", nothing,
     "输入的“1.5”不是种类编号：" + RANGE + "（阿拉伯数字）",
     'input "1.5" is not a category number: ' + ENTER + " (in digits)", 1, "both"),
    ("a NUL among the digits", "1\x002\n", "walk", nothing,
     "输入的“1\x002”不是种类编号：" + RANGE + "（阿拉伯数字）",
     'input "1\x002" is not a category number: ' + ENTER + " (in digits)", 1, "linux"),
    ("a number past the menu", "61\n", "walk", nothing,
     "输入的“61”不是种类编号：" + RANGE, 'input "61" is not a category number: ' + ENTER, 1, "both"),
    ("end of input", "", "walk", nothing,
     "没有读到种类编号（输入已结束）", "no category number read (the input ended)", 1, "both"),
    ("a page count that is no number", "4\n", "walk", nothing,
     f"网页 {listing('moban', 'yishu')} 上的页数“2.html'>2</a> <a href='ppt_yishu_9”不是整数",
     f"page count \"2.html'>2</a> <a href='ppt_yishu_9\" on {listing('moban', 'yishu')} is not a whole number",
     1, "both"),
    ("a download answered 404", "5\n", "store", nothing,
     f"无法下载 {S}2005/gone.zip：服务器返回了错误状态 404",
     f"downloading {S}2005/gone.zip: The requested URL returned error: 404", 1, "both"),
    ("a download cut short", "9\n", "answers", nothing,
     f"无法下载 {S}2040/shishang.zip：传输中断，还有 50000 字节未收到",
     f"downloading {S}2040/shishang.zip: transfer closed with 50000 bytes remaining to read", 1, "both"),
    ("a download in chunks cut short", "1\n", "answers", nothing,
     f"无法下载 {S}2040/jianjie.zip：传输中断，数据没有收完",
     f"downloading {S}2040/jianjie.zip: transfer closed with outstanding read data remaining", 1, "both"),
    ("a status line read otherwise", "24\n", "answers", nothing,
     f"无法下载 {S}2040/qiche.zip：无法识别服务器应答的状态行“HTTP/1.1  404 Not Found”",
     f"downloading {S}2040/qiche.zip: the answer's status line \"HTTP/1.1  404 Not Found\" cannot be read", 1,
     "both"),
    ("a page the site turns away", "25\n", "answers", nothing,
     f"无法下载网页 {listing('moban', 'gongye')}：网站没有返回网页，而是返回了状态 429，要求在“120”之后重试；"
     "以后再次运行时，已下载的文件会被认作已存储",
     f"fetching {listing('moban', 'gongye')}: the site answered with status 429 instead of the page, asking to "
     "retry after \"120\"; a later run counts the downloads already stored as stored", 1, "both"),
    ("a length that is none", "7\n", "answers", nothing,
     f"无法下载 {S}2040/jianzhu.zip：服务器应答的 Content-Length “+100000”不是有效的长度",
     f"downloading {S}2040/jianzhu.zip: the answer's Content-Length \"+100000\" is no length", 1, "both"),
    ("a head line that is no header field", "19\n", "answers", nothing,
     f"无法下载 {S}2040/tiyu.zip：服务器应答的头部有一行不是头部字段：“X Bad : y”",
     f"downloading {S}2040/tiyu.zip: the answer's head holds a line that is no header field: \"X Bad : y\"", 1,
     "both"),
    ("a head past its limit", "23\n", "answers", nothing,
     f"无法下载 {S}2040/yixue.zip：服务器应答的头部超过 307200 字节",
     f"downloading {S}2040/yixue.zip: the answer's head is larger than 307200 bytes", 1, "both"),
    ("a proxy whose name is not found", "3\n", "walk",
     lambda: contextlib.nullcontext({"proxy": "http://proxy.invalid:3128"}),
     f"无法下载网页 {listing('moban', 'shangwu')}：无法解析代理服务器名 proxy.invalid",
     f"fetching {listing('moban', 'shangwu')}: Could not resolve proxy: proxy.invalid", 1, "both"),
    ("a page that redirects in a loop", "4\n", "redirect", nothing,
     f"无法下载网页 {listing('moban', 'yishu')}：重定向次数过多：已达上限 5 次",
     f"fetching {listing('moban', 'yishu')}: too many redirects: Maximum (5) redirects followed", 1, "both"),
    ("a download link without /soft/", "7\n", "store", nothing,
     "下载链接 http://template-site.invalid/files/x.zip 中没有“/soft/”",
     'download link http://template-site.invalid/files/x.zip holds no "/soft/"', 1, "both"),
    ("a download link that is no web address", "6\n", "store", nothing,
     "下载链接 file:///etc/soft/passwd.txt 不是 http 或 https 地址",
     "download link file:///etc/soft/passwd.txt is not an http or https address", 1, "both"),
    ("a folder that cannot be made", "1\n", "sample",
     lambda: contextlib.nullcontext({"newnew": "absent", "user": 65534}),
     "无法创建文件夹 /newnew/：权限不够", "creating folder /newnew/: Permission denied", 1, "linux"),
    ("a read-only folder", "4\n", "durable", lambda: on_tmpfs(1, "ro"),
     "无法将 一.zip 保存到文件夹 /newnew/：只读文件系统",
     "storing 一.zip in /newnew/: Read-only file system", 1, "linux"),
    # A stream of 5 GiB: the disk fills while it comes. Windows: Wine's own
    # words for its error 112, without their full stop.
    ("a full disk", "1\n", "large", lambda: on_tmpfs(1),
     f"无法将 五吉字节.zip 保存到文件夹 {FOLDER}：" + ("磁盘满（Windows 错误 112）" if WINDOWS else "设备上没有空间"),
     f"storing 五吉字节.zip in {FOLDER}: " + ("Disk full (Windows error 112)" if WINDOWS else "No space left on device"),
     1, "both"),
    ("a file past the size limit", "1\n", "large", lambda: contextlib.nullcontext({"file_size_limit": 1 << 16}),
     "无法将 五吉字节.zip 保存到文件夹 /newnew/：文件过大", "storing 五吉字节.zip in /newnew/: File too large", 1,
     "linux"),
    ("standard output on a full device", "3\n", "walk", standard_output("/dev/full"),
     "无法写入标准输出：" + ("磁盘空间不足" if WINDOWS else "设备上没有空间"),
     "writing to standard output failed: No space left on device", 1, "both"),
    ("standard output closed", "3\n", "walk",
     lambda: contextlib.nullcontext({"wrapper": ["/bin/sh", "-c", 'exec "$0" >&-']}),
     "无法写入标准输出：错误的文件描述符", "writing to standard output failed: Bad file descriptor", 1, "linux"),
]

ROWS += [
    ("a refused connection", "3\n", "walk", lambda: contextlib.nullcontext({"proxy": "http://127.0.0.1:9"}),
     f"无法下载网页 {listing('moban', 'shangwu')}：无法连接到 127.0.0.1 的 9 端口：连接被拒绝",
     f"fetching {listing('moban', 'shangwu')}: could not connect to 127.0.0.1 port 9: connection refused", 1,
     "both"),
]
if PLACEHOLDER:
    ROWS += [
        ("a site that is not there", "1\n", "walk", lambda: contextlib.nullcontext({"proxy": ""}),
         f"无法下载网页 {listing('moban', 'jianjie')}：无法解析主机名 template-site.invalid"
         "（本程序构建时的 SITE_ADDRESS 仍是占位地址，请参阅 README）",
         f"fetching {listing('moban', 'jianjie')}: Could not resolve host: template-site.invalid"
         " (this build's SITE_ADDRESS is the placeholder; see README)", 1, "both"),
    ]


class Messages(unittest.TestCase):
    def test_every_message_in_both_languages(self):
        for case, answer, scenario, needs, chinese, english, status, where in ROWS:
            if WINDOWS and where != "both":
                continue
            for lang, prefix, line in [(ZH, "错误：", chinese), (harness.ENGLISH, "error: ", english)]:
                with self.subTest(case=case, lang=lang), needs() as options:
                    r = run(answer, scenario, lang=lang, timeout=60, **options)
                    self.assertEqual((r.rc, r.stderr), (status, nl(f"deckfetch: {prefix}{line}\n")))


if __name__ == "__main__":
    harness.private_mounts()
    harness.main()
