/*
 * Tests save_download() end to end: each download is fetched from a one-shot loopback HTTP server
 * started by serving(), into a fresh folder under /tmp that TearDown() removes. The fixture's
 * save_file() always stores under the title 模板 with extension zip, so the names tried run 模板.zip,
 * 模板 (2).zip and on. files() reads back every entry in the folder with its bytes, so a test can
 * check that only the expected files are left, with no temporary file beside them. Each test skips
 * when no loopback port can be had.
 */
#include "store/save.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/failure.h"
#include "store/names.h"
#include "store/temporary_file.h"
#include "tests/loopback.h"

namespace deckfetch::store {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::ThrowsMessage;

// A loopback server that answers one request with `body`, announcing
// `length` bytes (the body's own when negative) and hanging up after the
// body. Returns its address, or "" where no port can be had.
std::string serving(const std::string& body, long length = -1) {
  // A negative socket means no listener could be made; the caller then gets "" and skips.
  const auto [s, port] = tests::loopback_listener();
  if (s < 0) return "";
  // The thread owns the listening socket, answers one request and closes both sockets, so each
  // download needs its own serving() call. It is detached so that serving() returns before the
  // client connects.
  std::thread([s = s, body, length] {
    const tests::socket_id client = tests::accept_client(s);
    tests::read_request_head(client);
    // Announcing more than is sent cuts the download: with "half" and 1000, four bytes arrive
    // before the hang-up.
    tests::send_all(client, "HTTP/1.1 200 OK\r\nContent-Length: " +
                                std::to_string(length < 0 ? static_cast<long>(body.size()) : length) +
                                "\r\nConnection: close\r\n\r\n" + body);
    tests::close_socket(client);
    tests::close_socket(s);
  }).detach();
  // The link's own file name, a.zip, does not name the stored file; the title does.
  return "http://127.0.0.1:" + std::to_string(port) + "/soft/2001/a.zip";
}

class SaveDownload : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() fills in the X's in place, so pattern then holds the created folder's path. The
    // trailing "/" lets names be joined by plain concatenation.
    char pattern[] = "/tmp/deckfetch-save-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    folder_ = std::string(pattern) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  saved_file save_file(const std::string& link) {
    return save_download(link, "http://h/ppt/a.html", folder_, "模板", "zip", limits_);
  }
  std::string save(const std::string& link) { return save_file(link).path; }
  std::map<std::string, std::string> files() {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      std::ifstream in(entry.path(), std::ios::binary);
      out[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return out;
  }

  std::string folder_;
  net::transfer_limits limits_{5, 5, 5};
};

TEST_F(SaveDownload, StoresTheBytesUnderTheTitleAndNothingElse) {
  const std::string body(3 << 20, 'b');  // more than one write
  const std::string link = serving(body);
  if (link.empty()) GTEST_SKIP() << "cannot listen on a loopback port here";
  EXPECT_EQ(folder_ + "模板.zip", save(link));
  // One entry only: the temporary file is gone once the bytes are stored.
  EXPECT_EQ((std::map<std::string, std::string>{{"模板.zip", body}}), files());
}

TEST_F(SaveDownload, OtherBytesUnderTheNameTakeTheNextOneAndTheSameBytesStandForTheDownload) {
  // Different bytes under the first name push the first save to 模板 (2).zip. The second save finds
  // the same bytes there and reports was_there without writing a copy.
  std::ofstream(folder_ + "模板.zip") << "other";
  const std::string first = serving("new"), second = serving("new");
  if (first.empty() || second.empty()) GTEST_SKIP() << "cannot listen on a loopback port here";
  // The order matters: `stored` must run first so that `found` has a file to match.
  const saved_file stored = save_file(first), found = save_file(second);
  EXPECT_EQ(folder_ + "模板 (2).zip", stored.path);
  EXPECT_EQ(folder_ + "模板 (2).zip", found.path);
  // Told apart for the line that ends the run.
  EXPECT_EQ(std::make_pair(std::int64_t{3}, false), std::make_pair(stored.bytes, stored.was_there));
  EXPECT_EQ(std::make_pair(std::int64_t{3}, true), std::make_pair(found.bytes, found.was_there));
  EXPECT_EQ((std::map<std::string, std::string>{{"模板.zip", "other"}, {"模板 (2).zip", "new"}}), files());
}

TEST_F(SaveDownload, ANameThatLeadsToTheTemporaryFileIsNeverTheSameBytes) {
  // The link dangles until the run creates its first temporary file.
  const std::string temporary = temporary_name(process_id(), 0);
  // The relative link resolves inside the folder to the run's first temporary file once it exists.
  // Comparing through it would compare the temporary file with itself, which must not count as the
  // same bytes.
  std::filesystem::create_symlink(temporary, folder_ + "模板.zip");
  const std::string link = serving("new");
  if (link.empty()) GTEST_SKIP() << "cannot listen on a loopback port here";
  EXPECT_EQ(folder_ + "模板 (2).zip", save(link));
  EXPECT_EQ(temporary, std::filesystem::read_symlink(folder_ + "模板.zip").string());
  // The temporary file is removed after the save, so the link dangles again.
  EXPECT_FALSE(std::filesystem::exists(folder_ + temporary));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder_ + "模板 (2).zip")));
  std::ifstream in(folder_ + "模板 (2).zip", std::ios::binary);
  EXPECT_EQ("new", std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST_F(SaveDownload, ANameHeldByWhatIsNotAFileIsPassedOverWithoutReadingIt) {
  const std::string name = folder_ + "模板.zip";
  ASSERT_EQ(0, mkfifo((folder_ + "fifo").c_str(), 0600));
  const std::string held_by[] = {"a FIFO", "a link to a FIFO", "a folder"};
  for (const std::string& what : held_by) {
    SCOPED_TRACE(what);
    // This clears whatever the previous round left under the name.
    std::filesystem::remove_all(name);
    if (what == "a FIFO") {
      ASSERT_EQ(0, mkfifo(name.c_str(), 0600));
    }
    if (what == "a link to a FIFO") std::filesystem::create_symlink(folder_ + "fifo", name);
    if (what == "a folder") std::filesystem::create_directory(name);
    const std::string link = serving("new");
    if (link.empty()) {
      GTEST_SKIP() << "cannot listen on a loopback port here";
    }
    // Should the run wait for a writer, one comes after 10 s, and the
    // test fails rather than waits for ever.
    std::atomic<bool> done{false}, woken{false};
    std::thread writer([&] {
      for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
           !done && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (const std::string& fifo : {name, folder_ + "fifo"}) {
        if (done) break;
        // A nonblocking open for writing succeeds only while a reader holds the FIFO open. A
        // success therefore means save_download() was waiting on the FIFO, and woken records it.
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          woken = true;
          close(fd);
        }
      }
    });
    std::string saved;
    EXPECT_NO_THROW(saved = save(link));
    // This lets the writer stop at once instead of sleeping out its 10 seconds.
    done = true;
    writer.join();
    EXPECT_FALSE(woken);
    EXPECT_EQ(folder_ + "模板 (2).zip", saved);
    // Removing the file lets the next round expect 模板 (2).zip again.
    std::filesystem::remove(folder_ + "模板 (2).zip");
  }
}

TEST_F(SaveDownload, WhenEveryNameIsTakenTheRunFailsNamingTheLastOne) {
  // As where a file system cuts every " (n)" name to one it holds.
  for (unsigned n = 1; n <= name_tries; ++n) std::ofstream(folder_ + file_name("模板", "zip", n)) << "other";
  const std::string link = serving("new");
  if (link.empty()) GTEST_SKIP() << "cannot listen on a loopback port here";
  EXPECT_THAT([&] { save(link); },
              ThrowsMessage<base::failure>(
                  HasSubstr("storing 模板.zip in " + folder_ + ": every name up to 模板 (1000).zip is taken")));
  EXPECT_EQ(name_tries, files().size()) << "no temporary file left";
  // Freeing only the last name shows that the search reaches n = name_tries.
  std::filesystem::remove(folder_ + "模板 (1000).zip");
  const std::string again = serving("new");
  EXPECT_EQ(folder_ + "模板 (1000).zip", save(again));
}

TEST_F(SaveDownload, ACutDownloadLeavesNothing) {
  // Four bytes arrive where 1000 were announced.
  const std::string link = serving("half", 1000);
  if (link.empty()) GTEST_SKIP() << "cannot listen on a loopback port here";
  EXPECT_THROW(save(link), base::failure);
  // Neither a partial file nor a temporary file is left behind.
  EXPECT_TRUE(files().empty());
}

TEST_F(SaveDownload, ATemporaryNameAnotherRunHoldsIsPassedOver) {
  // Another run with this process's number, in another namespace.
  temporary_file other = create_temporary(folder_ + temporary_name(process_id(), 0));
  ASSERT_NE(nullptr, other.file);
  std::fputs("theirs", other.file);
  std::fflush(other.file);
  const std::string link = serving("ours");
  if (link.empty()) GTEST_SKIP() << "cannot listen on a loopback port here";
  save(link);
  EXPECT_EQ((std::map<std::string, std::string>{{temporary_name(process_id(), 0), "theirs"}, {"模板.zip", "ours"}}),
            files());
  discard_temporary(other);
}

TEST_F(SaveDownload, AFolderWhereNoFileCanBeMadeIsNamedWithTheFile) {
  const std::string absent = folder_ + "absent/";
  // The message must name the final file and the folder, not a ".part" temporary name.
  EXPECT_THAT([&] { save_download("http://127.0.0.1:9/soft/a.zip", "", absent, "模板", "zip", limits_); },
              ThrowsMessage<base::failure>(
                  AllOf(HasSubstr("storing 模板.zip in " + absent + ": No such file"), Not(HasSubstr(".part")))));
}

}  // namespace
}  // namespace deckfetch::store
