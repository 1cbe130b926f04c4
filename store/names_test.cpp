#include "store/names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/failure.h"

namespace deckfetch::store {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

TEST(ExtensionOf, TakesTextBetweenFirstAndSecondDot) {
  struct row {
    const char* link;
    const char* expected;
  };
  const row rows[] = {
      {"http://h/soft/2001/1-23.zip", "zip"},
      {"http://h/soft/2001/a.tar.gz", "tar"},
      {"http://h/soft/2001/a..zip", ""},
      {"http://h/soft/2001/a.rar/soft/b.zip", "rar"},
      {"http://h.example/x/soft/2001/a.zip", "zip"},  // the host's dots come before "/soft/"
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.link);
    EXPECT_EQ(r.expected, extension_of(r.link));
  }
}

TEST(ExtensionOf, RejectsLinksWithoutSoftOrDot) {
  for (const char* link : {"http://h/files/a.zip", "http://h/soft/2001/readme",
                           "http://h/soft/2001/x/soft/a.zip", "http://h/SOFT/a.zip"}) {
    SCOPED_TRACE(link);
    EXPECT_THAT([&] { extension_of(link); }, ThrowsMessage<base::failure>(HasSubstr(link)));
  }
}

TEST(FileName, KeepsTheTitleAndMakesItSafe) {
  struct row {
    std::string title, extension;
    unsigned n;
    std::string expected;
  };
  const row rows[] = {
      {"商务模板", "zip", 1, "商务模板.zip"},
      {"商务模板", "zip", 3, "商务模板 (3).zip"},
      {"a/b\\c", "zip", 1, "a_b_c.zip"},
      {"../..", "zip", 1, ".._...zip"},
      {"", "zip", 1, ".zip"},
      {"t", "", 1, "t."},
      {"", "", 1, "_"},
      {".", "", 1, "__"},
      {"", "", 2, " (2)."},
      {"t", "z/p", 1, "t.z_p"},
      {std::string("a\0b", 3), "zip", 1, "a_b.zip"},
      {"<b>粗</b> &amp;", "ppt", 1, "<b>粗<_b> &amp;.ppt"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.title);
    EXPECT_EQ(r.expected, file_name(r.title, r.extension, r.n));
  }
}

TEST(FileName, CutsLongNamesAtACharacterBoundary) {
  std::string title;
  for (int i = 0; i < 300; ++i) title += "模";
  for (unsigned n : {1u, 2u, 1000u}) {
    SCOPED_TRACE(n);
    const std::string name = file_name(title, "zip", n);
    EXPECT_LE(name.size(), name_limit);
    EXPECT_GT(name.size(), name_limit - 3);
    EXPECT_EQ(".zip", name.substr(name.size() - 4));
    const size_t title_bytes = name.size() - 4 - (n > 1 ? std::to_string(n).size() + 3 : 0);
    EXPECT_EQ(0u, title_bytes % 3);
  }
  const std::string long_extension(400, 'e');
  EXPECT_LE(file_name("t", long_extension).size(), name_limit);
  EXPECT_EQ("t.", file_name("t", long_extension).substr(0, 2));
}

}  // namespace
}  // namespace deckfetch::store
