// tests/windows_files-win32.h: a folder of its own for each Windows unit test
// that works on real files, and the helpers those tests share.
#pragma once

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "store/long_path-win32.h"
#include "store/stored_file.h"
#include "store/temporary_file.h"

namespace deckfetch::tests {

inline std::string repeated(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// A folder of the test's own under the temporary folder, removed after it.
class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = std::filesystem::temp_directory_path() / ("deckfetch-" + std::to_string(store::process_id()) + "-" + test);
    std::filesystem::remove_all(root_);
    ASSERT_TRUE(std::filesystem::create_directories(root_));
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string root() const { return root_.u8string(); }

 private:
  std::filesystem::path root_;
};

// The bytes of the file at `path`, or "(none)" when it cannot be opened.
inline std::string read_file(const std::string& path) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(store::open_for_reading(path), &std::fclose);
  if (!file) return "(none)";
  std::string bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) bytes.append(buffer, n);
  return bytes;
}

// Writes `bytes` into a new file at `path`, through its long form: a name
// of 255 units in a temporary folder passes MAX_PATH.
inline bool write_new_file(const std::string& path, const std::string& bytes) {
  const HANDLE h = CreateFileW(store::long_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  return CloseHandle(h) && ok;
}

}  // namespace deckfetch::tests
