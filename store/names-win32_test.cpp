/*
 * Tests file_name() against Windows' refused characters, device names and length limit, and
 * windows_name_length() in both of its counting modes. It then writes each resulting name into a
 * real folder from the WindowsFiles fixture, to show the name lands and reads back unchanged. The
 * long-name expectations switch on under_wine(), since Wine's limit counts bytes rather than
 * UTF-16 units.
 */
#include "store/names.h"

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/system_message-win32.h"
#include "tests/windows_files-win32.h"

namespace deckfetch::store {
namespace {

using base::under_wine;
using tests::read_file;
using tests::repeated;
using tests::WindowsFiles;
using tests::write_new_file;

// One case for file_name(): title, extension, the copy number n (above 1 it adds " (n)"), and the
// exact name expected.
struct name_row {
  std::string title, extension;
  unsigned n;
  std::string expected;
};

// Its four UTF-8 bytes make byte counts and unit counts differ.
const std::string astral = "\xF0\x9D\x92\x9C";  // U+1D49C, two UTF-16 units

// What Windows refuses in a name, the devices, trailing dots and blanks;
// and names that only look like those, which stay.
const name_row windows_rows[] = {
    {"a<b>c:d\"e|f?g*h", "zip", 1, "a_b_c_d_e_f_g_h.zip"},
    {"tab\there\x1b", "zip", 1, "tab_here_.zip"},
    {"t", "", 1, "t_"},
    {"t ", "", 1, "t__"},
    {"", "", 2, " (2)_"},
    {"尾巴. ", "zip", 1, "尾巴. .zip"},
    {"CON", "zip", 1, "_CON.zip"},
    {"con", "tar", 1, "_con.tar"},
    {"Aux ", "zip", 1, "_Aux .zip"},
    {"NUL", "zip", 1, "_NUL.zip"},
    {"prn", "zip", 1, "_prn.zip"},
    {"COM1", "zip", 1, "_COM1.zip"},
    {"lpt9", "zip", 1, "_lpt9.zip"},
    {"COM¹", "txt", 1, "_COM¹.txt"},
    {"com²", "zip", 1, "_com².zip"},
    {"LPT³", "zip", 1, "_LPT³.zip"},
    {"lpt¹ ", "zip", 1, "_lpt¹ .zip"},
    {"CONIN$", "zip", 1, "_CONIN$.zip"},
    {"CONOUT$", "zip", 1, "_CONOUT$.zip"},
    {"CON", "zip", 2, "CON (2).zip"},
    {"CONSOLE", "zip", 1, "CONSOLE.zip"},
    {"COM10", "zip", 1, "COM10.zip"},
    {"COM", "zip", 1, "COM.zip"},
    {"COM⁴", "zip", 1, "COM⁴.zip"},
    {"COM¹²", "zip", 1, "COM¹².zip"},
    {"LPT¹", "zip", 2, "LPT¹ (2).zip"},
    {"xCOM¹", "zip", 1, "xCOM¹.zip"},
    {"xNUL", "zip", 1, "xNUL.zip"},
    {"普通模板", "zip", 1, "普通模板.zip"},
};

// Windows' limit counts 255 UTF-16 units, not bytes.
const name_row long_rows[] = {
    {repeated("模", 100), "zip", 1, repeated("模", 100) + ".zip"},
    {repeated("模", 300), "zip", 1, repeated("模", 251) + ".zip"},
    {repeated("模", 300), "zip", 2, repeated("模", 247) + " (2).zip"},
    {repeated(astral, 130), "zip", 1, repeated(astral, 125) + ".zip"},
    // 251 units would end in half of the last character
    {repeated("模", 250) + astral + "x", "zip", 1, repeated("模", 250) + ".zip"},
    {"模", repeated(astral, 200), 1, "模." + repeated(astral, 126)},
};

// Under Wine, whose folders are Unix ones, the limit is 255 bytes, as on
// Linux.
const name_row wine_long_rows[] = {
    {repeated("模", 100), "zip", 1, repeated("模", 83) + ".zip"},
    {repeated("模", 300), "zip", 2, repeated("模", 82) + " (2).zip"},
    {repeated(astral, 130), "zip", 1, repeated(astral, 62) + ".zip"},
    {"模", repeated(astral, 200), 1, "模." + repeated(astral, 62)},
};

// A trailing dot or blank becomes "_", so "t" with no extension gives "t." and then "t_". A device
// is judged by the stem before the first dot, with trailing blanks dropped: "CON" at n=2 has the
// stem "CON (2)", which is no device, and so it keeps no prefix.
TEST(WindowsFileName, ChangesWhatWindowsRefusesOrDrops) {
  for (const name_row& r : windows_rows) {
    SCOPED_TRACE(r.title);
    EXPECT_EQ(r.expected, file_name(r.title, r.extension, r.n));
  }
}

// "模板.zip" is 2+4=6 units but 3·2+4=10 bytes; "a", the astral character and "模" are 1+2+1=4 units
// and 1+4+3=8 bytes.
TEST(WindowsNameLength, CountsUtf16UnitsAndUnderWineBytes) {
  struct row {
    std::string name;
    size_t units, bytes;
  };
  const row rows[] = {
      {"", 0, 0}, {"plain.zip", 9, 9}, {"模板.zip", 6, 10}, {astral, 2, 4}, {"a" + astral + "模", 4, 8},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.units, windows_name_length(r.name, false));
    EXPECT_EQ(r.bytes, windows_name_length(r.name, true));
  }
}

// Of 300 "模", 251 units plus ".zip" make 255; " (2)" costs four more, leaving 247; astral
// characters count two units each, so 125 of them plus ".zip" is 254, where a 126th would pass
// 255. Under Wine, 83 "模" are 249 bytes, plus ".zip" is 253.
TEST(WindowsFileName, CutsLongNamesTo255Units) {
  const auto expect = [](const auto& rows) {
    for (const name_row& r : rows) {
      SCOPED_TRACE(r.title.substr(0, 12));
      EXPECT_EQ(r.expected, file_name(r.title, r.extension, r.n));
    }
  };
  if (under_wine())
    expect(wine_long_rows);
  else
    expect(long_rows);
}

// Makes each name of `rows` in `folder`, and expects to list back and read
// exactly those.
template <size_t n>
void expect_names_land(const std::string& folder, const name_row (&rows)[n]) {
  // Comparing the listing with the set catches any name that the file system stored in another
  // form or did not store at all.
  std::set<std::string> expected, found;
  for (const name_row& r : rows) {
    const std::string name = file_name(r.title, r.extension, r.n);
    // Each file holds its own name, so the read at the end shows that the file found under a name
    // is the one written under it.
    EXPECT_TRUE(write_new_file(folder + "/" + name, name)) << r.expected.substr(0, 40);
    expected.insert(name);
  }
  for (const auto& entry : std::filesystem::directory_iterator(native_path(folder)))
    found.insert(entry.path().filename().u8string());
  EXPECT_EQ(expected, found);
  for (const std::string& name : expected) EXPECT_EQ(name, read_file(folder + "/" + name));
}

TEST_F(WindowsFiles, EveryNameLandsAsItStands) { expect_names_land(root(), windows_rows); }

TEST_F(WindowsFiles, LongNamesLandWhole) {
  if (under_wine())
    expect_names_land(root(), wine_long_rows);
  else
    expect_names_land(root(), long_rows);
}

}  // namespace
}  // namespace deckfetch::store
