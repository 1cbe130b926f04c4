#!/usr/bin/env python3
"""Writes the benchmark pages, so that every program measures the same input.

  generate_pages.py FOLDER

Realistic pages are UTF-8 text in the markup forms of the rules, as the
matcher sees them after decoding: a listing page of about 150 KB (36 detail
links, a page bar, Chinese text) and a detail page of about 70 KB. Hostile
pages are one long line full of rule openings that never complete, at 4 KB
to 4 MB; spanning pages are the same line with one completion of each rule
at its end, so that one match spans the whole line. page-1m.gbk is about 1 MB
of listing pages in GBK, for the decoder.
"""

import os
import random
import sys

WORDS = "商务 简约 蓝色 水墨 中国风 年终 总结 工作 汇报 教育 课件 卡通 儿童 科技 医疗 旅游 模板 下载 免费 精美 大气 动态 创意 清新".split()
DOWNLOAD = " 第一PPT素材下载（网通电信双线） "


def chinese(rng, n):
    return "".join(rng.choice(WORDS) for _ in range(n))


def listing_page(rng, target=150_000):
    head = ("<!DOCTYPE html>\n<html><head><meta charset=\"gb2312\"><title>简洁模板_第一PPT</title>\n"
            "<meta name=\"keywords\" content=\"" + chinese(rng, 20) + "\">\n"
            "<link rel=\"stylesheet\" href=\"/css/style.css\"></head>\n<body>\n"
            "<div class=\"head\"><a href=\"/\"><img src=\"/images/logo.gif\" alt=\"第一PPT\"></a></div>\n")
    nav = "".join(f"<li><a href=\"/moban/{w}/\">{chinese(rng, 1)}</a></li>\n" for w in
                  ["jianjie", "danya", "shangwu", "yishu", "katong", "aiqing", "jianzhu", "gudian"])
    items = ""
    for i in range(36):
        n = 100000 + rng.randrange(900000)
        items += (f"<li><a href=\"ppt/{n}.html\" class=\"img\" target=\"_blank\"><img src=\"/uploads/{n}.jpg\" "
                  f"alt=\"{chinese(rng, 4)}\"></a>\n<h2><a href=\"ppt/{n}.html\" target=\"_blank\">"
                  f"{chinese(rng, 5)}PPT模板</a></h2>\n<p class=\"info\">{chinese(rng, 12)}</p></li>\n")
    bar = ("<div class=\"pagebar\"><a href='ppt_jianjie_1.html'>首页</a>\n"
           + "".join(f"<a href='ppt_jianjie_{p}.html'>{p}</a>\n" for p in range(1, 11))
           + "<a href='ppt_jianjie_2.html'>下一页</a>\n<a href='ppt_jianjie_87.html'>末页</a>\n</div>\n")
    page = head + "<ul class=\"nav\">\n" + nav + "</ul>\n<ul class=\"list\">\n" + items + "</ul>\n" + bar
    while len(page.encode("utf-8")) < target:
        page += f"<div class=\"foot\"><p>{chinese(rng, 30)}</p><a href=\"/help/{rng.randrange(99)}.html\">{chinese(rng, 2)}</a></div>\n"
    return page + "</body></html>\n"


def detail_page(rng, target=70_000):
    page = ("<!DOCTYPE html>\n<html><head><meta charset=\"gb2312\"><title>" + chinese(rng, 5) + "</title></head>\n"
            "<body>\n<div class=\"nav\"><h1>第一PPT</h1></div>\n<div class=\"content\"><h1>"
            + chinese(rng, 5) + "PPT模板</h1>\n")
    while len(page.encode("utf-8")) < target - 2000:
        page += f"<p>{chinese(rng, 25)}</p>\n<a href=\"/tag/{rng.randrange(999)}.html\" target=\"_blank\">{chinese(rng, 1)}</a>\n"
    page += "<ul class=\"downurllist\">\n"
    for k in range(2):
        page += f"<li><a href=\"http://www.example.invalid/soft/2019/{rng.randrange(99999)}.zip\" target=\"_blank\">{DOWNLOAD}</a></li>\n"
    return page + "</ul></div>\n</body></html>\n"


OPENINGS = ("<a href='ppt_jianjie_1 <h2><a href=\"ppt/1.html\" target=\"_blank\">x "
            "<a href=\"http://www.example.invalid/soft/1.zip\" target=\"_blank\">y <h1>标题 ")
COMPLETIONS = ("_2.html'>末页</a></a></h2>\" target=\"_blank\">" + DOWNLOAD + "</a></h1>")

SIZES = {"4k": 4 << 10, "16k": 16 << 10, "64k": 64 << 10, "256k": 256 << 10, "1m": 1 << 20, "4m": 4 << 20}


def hostile_line(size):
    unit = OPENINGS.encode("utf-8")
    return (unit * (size // len(unit) + 1))[:size].decode("utf-8", "ignore")


def write(folder, name, text, encoding="utf-8"):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(text.encode(encoding))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(2026)
    write(folder, "listing.txt", listing_page(rng))
    write(folder, "detail.txt", detail_page(rng))
    for name, size in SIZES.items():
        line = hostile_line(size)
        write(folder, f"hostile-{name}.txt", line + "\n")
        write(folder, f"spanning-{name}.txt", line[:len(line) - len(COMPLETIONS)] + COMPLETIONS + "\n")
    gbk = ""
    while len(gbk.encode("gbk")) < 1 << 20:
        gbk += listing_page(rng, 100_000)
    write(folder, "page-1m.gbk", gbk, "gbk")


if __name__ == "__main__":
    main()
