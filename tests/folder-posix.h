// tests/folder-posix.h: a fresh folder of its own for each unit test that
// works on real files, removed after it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace deckfetch::tests {

// A fresh folder of its own for each test, ending with "/".
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/deckfetch-files-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    folder_ = std::string(pattern) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ + name, std::ios::binary) << bytes;
    return folder_ + name;
  }
  std::string read(const std::string& name) {
    std::ifstream in(folder_ + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool exists(const std::string& name) { return std::filesystem::exists(folder_ + name); }

  std::string folder_;
};

}  // namespace deckfetch::tests
