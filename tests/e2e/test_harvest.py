"""The harvest of listing pages: templates, titles and download links."""

import unittest

import harness
import server
from harness import SITE, run, stored_name
from test_menu import listing

D = "http://template-site.invalid/soft/2020/"


def done(links, title):
    return "[" + ", ".join(f"'{D}{l}'" for l in links) + f"] <{title}>下载完毕"


class Harvest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.r = run("1\n", "harvest")

    def test_every_template_is_harvested_in_page_order(self):
        r = self.r
        self.assertEqual(r.rc, 0, r.stderr)
        self.assertEqual(r.lines, [
            listing("moban", "jianjie", 1),
            done(["a.zip"], "蓝色 <b>商务</b> &amp; 汇报"),   # the last heading, as found
            done(["b1.zip", "b2.rar"], "两个下载"),          # both lines list both links
            done(["b1.zip", "b2.rar"], "两个下载"),
            done(["c.zip"], "列了两次"),
            done(["123.ppt"], "123"),                        # no title: named after the page
            done(["c.zip"], "列了两次"),                     # listed twice, handled twice
            "2",
            listing("moban", "jianjie", 2),
            done(["e.zip"], "错误页上的模板"),               # a 404 listing is still read
            "2",
        ])

    def test_detail_pages_are_fetched_as_referenced(self):
        self.assertEqual(self.r.targets, [
            listing("moban", "jianjie", 1),
            listing("moban", "jianjie", 1),
            f"{SITE}/ppt/a.html", D + "a.zip",
            f"{SITE}//ppt/b.html", D + "b1.zip", D + "b2.rar",   # two slashes kept
            f"{SITE}/ppt/c.html", D + "c.zip",
            f"{SITE}/ppt/none.html",
            f"{SITE}/ppt/123.html", D + "123.ppt",
            f"{SITE}/ppt/c.html", D + "c.zip",
            listing("moban", "jianjie", 2),
            f"{SITE}/ppt/e.html", D + "e.zip",
        ])

    def test_downloads_are_stored_under_their_titles(self):
        expected = {
            stored_name("蓝色 <b>商务<_b> &amp; 汇报.zip", "蓝色 _b_商务__b_ &amp; 汇报.zip"):
                server.generated_bytes(1000, 1),
            "两个下载.zip": server.generated_bytes(2000, 2),
            "两个下载.rar": server.generated_bytes(3000, 3),
            "列了两次.zip": server.generated_bytes(4000, 4),
            "123.ppt": server.generated_bytes(5000, 5),
            "错误页上的模板.zip": server.generated_bytes(6000, 6),
        }
        self.assertEqual(self.r.files, expected)


if __name__ == "__main__":
    harness.main()
