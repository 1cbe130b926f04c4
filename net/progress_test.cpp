#include "net/progress.h"

#include <gtest/gtest.h>

namespace deckfetch::net {
namespace {

TEST(ProgressText, ShowsNameBytesTotalAndRate) {
  EXPECT_EQ("a.zip  512 B", progress_text("a.zip", 512, 0, 0));
  EXPECT_EQ("a.zip  1.5 MiB / 3.0 MiB  768.0 KiB/s", progress_text("a.zip", 1572864, 3145728, 2));
  EXPECT_EQ("模板.zip  2.0 GiB  1.0 GiB/s", progress_text("模板.zip", 2147483648, -1, 2));
}

TEST(StartProgress, CutsLongNamesAtACharacterBoundary) {
  std::string name;
  for (int i = 0; i < 100; ++i) name += "模";
  const progress p = start_progress(name);
  EXPECT_EQ(std::string(20 * 3, 'x').size() + std::string("…").size(), p.name.size());
  EXPECT_EQ("模", p.name.substr(0, 3));
}

}  // namespace
}  // namespace deckfetch::net
