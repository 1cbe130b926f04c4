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
  for (const char* link : {"http://h/files/a.zip", "http://h/soft/2001/readme", "http://h/soft/2001/x/soft/a.zip",
                           "http://h/SOFT/a.zip"}) {
    SCOPED_TRACE(link);
    EXPECT_THAT([&] { extension_of(link); }, ThrowsMessage<base::failure>(HasSubstr(link)));
  }
}

// What each platform's own rules change is in store/names-*_test.cpp.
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
      {"", "", 1, "_"},
      {".", "", 1, "__"},
      {"t", "z/p", 1, "t.z_p"},
      {std::string("a\0b", 3), "zip", 1, "a_b.zip"},
      // never the form of an unfinished download, which a later run removes
      {".deckfetch-4242-0", "part", 1, "_deckfetch-4242-0.part"},
      {".deckfetch-4242-0", "part", 2, ".deckfetch-4242-0 (2).part"},
      {".deckfetch-x-0", "part", 1, ".deckfetch-x-0.part"},
      // nor in a folder blind to case (exFAT, FAT, SMB, NTFS, ext4 with casefold)
      {".DECKFETCH-1-0", "PART", 1, "_DECKFETCH-1-0.PART"},
      {".DeckFetch-1-0", "Part", 1, "_DeckFetch-1-0.Part"},
      {".dec\u212Afetch-1-0", "part", 1, "_dec\u212Afetch-1-0.part"},  // the Kelvin sign folds to "k"
      {".DECKFETCH-1-0", "PARTS", 1, ".DECKFETCH-1-0.PARTS"},
      {"a", std::string(200, 'e'), 1, "a." + std::string(200, 'e')},  // fits: not cut
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.title);
    EXPECT_EQ(r.expected, file_name(r.title, r.extension, r.n));
  }
}

// The form for a folder that refuses a name as the platform gives it:
// Windows' on every platform, " (n)" and the cut the same.
TEST(FileName, InThePortableFormHasWindowsRules) {
  struct row {
    std::string title, extension;
    unsigned n;
    std::string expected;
  };
  const row rows[] = {
      {"问号?", "zip", 1, "问号_.zip"},
      {"a<b>c:d\"e|f?g*h\\i/j", "zip", 3, "a_b_c_d_e_f_g_h_i_j (3).zip"},
      {"制表\t符\x1f", "zip", 1, "制表_符_.zip"},
      {"CON", "zip", 1, "_CON.zip"},
      {"CON", "zip", 2, "CON (2).zip"},
      {"尾巴. ", "", 1, "尾巴___"},
      {"商务模板", "zip", 1, "商务模板.zip"},
      {"?" + std::string(300, 'x'), "zip", 1, "_" + std::string(name_limit - 5, 'x') + ".zip"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.title);
    EXPECT_EQ(r.expected, file_name(r.title, r.extension, r.n, name_form::portable));
  }
}

// A link that ends in "." gives no extension, and the name a trailing dot,
// which vfat and exFAT drop on Linux: a later run would take the stored file
// for an unfinished one and remove it. (Windows has its own rule for the
// trailing dot.)
TEST(FileName, IsNoTemporaryNameOnceItsTrailingDotsAreDropped) {
  for (const char* title : {".deckfetch-4242-0.part", ".DECKFETCH-1-0.PART", ".deckfetch-1-0.part.."}) {
    SCOPED_TRACE(title);
    const std::string name = file_name(title, "");
    EXPECT_EQ('_', name[0]) << name;
  }
}

TEST(FileName, CutsLongNamesAtACharacterBoundary) {
  std::string title;
  for (int i = 0; i < 300; ++i) title += "模";
  for (unsigned n : {1u, 2u, 1000u}) {
    SCOPED_TRACE(n);
    const std::string name = file_name(title, "zip", n);
    EXPECT_LE(platform_name_length(name), name_limit);
    EXPECT_GT(platform_name_length(name), name_limit - 3);
    EXPECT_EQ(".zip", name.substr(name.size() - 4));
    const size_t title_bytes = name.size() - 4 - (n > 1 ? std::to_string(n).size() + 3 : 0);
    EXPECT_EQ(0u, title_bytes % 3);
  }
  // the title goes first, down to its first whole character, then the extension
  EXPECT_EQ("t." + std::string(253, 'e'), file_name("t", std::string(400, 'e')));
  EXPECT_EQ("T." + std::string(253, 'z'), file_name("Tail", std::string(300, 'z')));
  EXPECT_EQ("模." + std::string(name_limit - platform_name_length("模."), 'z'),
            file_name("模板", std::string(300, 'z')));
  EXPECT_EQ("T (2)." + std::string(249, 'z'), file_name("T", std::string(300, 'z'), 2));
  EXPECT_EQ("_." + std::string(253, 'z'), file_name("/x", std::string(300, 'z')));
  EXPECT_EQ(".." + std::string(253, 'z'), file_name(".x", std::string(300, 'z')));
  EXPECT_EQ("." + std::string(254, 'z'), file_name("", std::string(300, 'z')));
  EXPECT_EQ(std::string(50, 't') + "." + std::string(204, 'e'), file_name(std::string(50, 't'), std::string(204, 'e')));
  EXPECT_EQ(std::string(46, 't') + " (2)." + std::string(204, 'e'),
            file_name(std::string(50, 't'), std::string(204, 'e'), 2));
}

TEST(TemporaryNameProcess, ReadsOnlyNamesOfTheTemporaryForm) {
  EXPECT_EQ(4242u, temporary_name_process(temporary_name(4242, 7)).value());
  for (const char* name : {".deckfetch-1-0.part", ".deckfetch-0-0.part"})
    EXPECT_TRUE(temporary_name_process(name).has_value()) << name;
  for (const char* name : {".deckfetch--0.part", ".deckfetch-1-.part", ".deckfetch-1.part", ".deckfetch-a-0.part",
                           ".deckfetch-01-0.part", ".deckfetch-1-0.partial", "deckfetch-1-0.part",
                           ".deckfetch-99999999999-0.part", ".deckfetch-1-0 (2).part", ".deckfetch-1-0.part.zip"})
    EXPECT_FALSE(temporary_name_process(name).has_value()) << name;
}

}  // namespace
}  // namespace deckfetch::store
