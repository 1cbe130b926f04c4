#!/usr/bin/env python3
"""The baseline a user would reach for: Python's re.findall with the same rule.

  python_rules.py PAGE RULE REPEATS   prints the median seconds of one findall
"""

import re
import statistics
import sys
import time

RULES = {
    "last_page": "<a href='ppt_.*?_(.*?).html'>末页</a>",
    "detail_link": "<h2><a href=\"(.*?)\" target=\"_blank\">.*?</a></h2>",
    "download_link": "<a href=\"(.*?)\" target=\"_blank\"> 第一PPT素材下载（网通电信双线） </a>",
    "title": "<h1>(.*?)</h1>",
}


def main():
    page, rule, repeats = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(page, encoding="utf-8") as f:
        text = f.read()
    pattern = re.compile(RULES[rule])
    times = []
    for _ in range(repeats):
        started = time.perf_counter()
        pattern.findall(text)
        times.append(time.perf_counter() - started)
    print(statistics.median(times))


if __name__ == "__main__":
    main()
