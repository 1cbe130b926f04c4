"""What a whole run of the sample site's category 1 writes after the menu,
and what it stores, on every platform and from every way it is installed."""

import server
from test_menu import listing

S = "http://template-site.invalid/soft/"
_BOTH = f"['{S}2019/1003.pptx', '{S}2019/1003.zip'] <卡通儿童教育课件>下载完毕"

LINES = [
    listing("moban", "jianjie", 1),
    f"['{S}2019/1001.zip'] <蓝色简约商务汇报>下载完毕",
    f"['{S}2019/1002.rar'] <水墨中国风年终总结>下载完毕",
    "2",
    listing("moban", "jianjie", 2),
    _BOTH, _BOTH,
    "2",
]

FILES = {
    "蓝色简约商务汇报.zip": server.generated_bytes(48213, 1001),
    "水墨中国风年终总结.rar": server.generated_bytes(65536, 1002),
    "卡通儿童教育课件.pptx": server.generated_bytes(30011, 1003),
    "卡通儿童教育课件.zip": server.generated_bytes(24000000, 1004),
}
