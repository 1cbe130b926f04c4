#include "net/redirect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/failure.h"

namespace deckfetch::net {
namespace {

TEST(ResolveLocation, FollowsTheExamplesOfRfc3986) {
  struct row {
    const char* reference;
    const char* expected;
  };
  // RFC 3986, 5.4.1 and 5.4.2, but that a fragment is dropped.
  const row rows[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q"},
      {"g#s", "http://a/b/c/g"},
      {";x", "http://a/b/c/;x"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"http:g", "http:g"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.reference);
    EXPECT_EQ(r.expected, resolve_location("http://a/b/c/d;p?q", r.reference));
  }
}

TEST(ResolveLocation, KeepsTheSitesDoubledSlashesAndTakesOtherSchemes) {
  struct row {
    const char* base;
    const char* reference;
    const char* expected;
  };
  const row rows[] = {
      {"http://h/moban/aiqing//ppt_aiqing_1.html", "sub/list.html", "http://h/moban/aiqing//sub/list.html"},
      {"http://h/soft/2031/rel.zip", "../mirror/rel.zip?v=1", "http://h/soft/mirror/rel.zip?v=1"},
      {"http://h", "x", "http://h/x"},
      {"http://h:8080/a/b", "//m.h/c", "http://m.h/c"},
      {"https://h/a", "HTTP://Other/x y", "HTTP://Other/x y"},
      {"http://h/a", "file:///etc/hostname", "file:///etc/hostname"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.reference);
    EXPECT_EQ(r.expected, resolve_location(r.base, r.reference));
  }
}

TEST(IsFollowedRedirect, TakesTheFiveRedirectsAlone) {
  for (long status : {301, 302, 303, 307, 308}) EXPECT_TRUE(is_followed_redirect(status)) << status;
  for (long status : {200, 300, 304, 305, 306, 309, 404}) EXPECT_FALSE(is_followed_redirect(status)) << status;
}

TEST(NextHop, FollowsUpToTheLimitToHttpAndHttpsOnly) {
  using testing::ThrowsMessage;
  const std::string page = "http://a/b/c.html";
  EXPECT_EQ("http://a/b/d.html", next_hop(page, "d.html", 0, 5, "fetching"));
  EXPECT_EQ("https://h/x", next_hop(page, "https://h/x", 4, 5, "fetching"));
  EXPECT_THAT(
      [&] { next_hop(page, "d.html", 5, 5, "fetching " + page); },
      ThrowsMessage<base::failure>("fetching " + page + ": too many redirects: Maximum (5) redirects followed"));
  EXPECT_THAT([&] { next_hop(page, "file:///etc/hostname", 0, 5, "fetching " + page); },
              ThrowsMessage<base::failure>("fetching " + page + ": redirect to another scheme: file:///etc/hostname"));
}

}  // namespace
}  // namespace deckfetch::net
