#include "store/leftovers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "store/names.h"
#include "store/temporary_file.h"

namespace deckfetch::store {
namespace {

TEST(RemoveLeftovers, OnlyUnheldTemporaryFilesGo) {
  char pattern[] = "/tmp/deckfetch-leftovers-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string folder = std::string(pattern) + "/";
  const std::string kept[] = {
      "notes.deckfetch-4000000-0.part",  // ends with the temporary form
      ".deckfetch-4000000-0.part.zip",  // begins with it
      "a.deckfetch-4000000-0.part.b",  // holds it
      ".deckfetch-4000000-0.partial",   ".deckfetch--0.part", ".deckfetch-4000000-.part", ".deckfetch-x-0.part",
      "deckfetch-4000000-0.part",       "模板.zip",
  };
  const std::string gone[] = {
      ".deckfetch-4000000-0.part",  // a run that ended
      temporary_name(process_id(), 5),  // this run's own, closed
      temporary_name(1, 0),  // process 1 may run: the lock tells
  };
  for (const std::string& name : kept) std::ofstream(folder + name) << "x";
  for (const std::string& name : gone) std::ofstream(folder + name) << "x";
  temporary_file held = create_temporary(folder + temporary_name(4000001, 0));  // a live run's
  ASSERT_NE(nullptr, held.file);

  remove_leftovers(folder);

  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder + name)) << name;
  for (const std::string& name : gone) EXPECT_FALSE(std::filesystem::exists(folder + name)) << name;
  EXPECT_TRUE(std::filesystem::exists(folder + temporary_name(4000001, 0)));
  discard_temporary(held);
  std::filesystem::remove_all(folder);
}

TEST(RemoveLeftovers, AFifoUnderATemporaryNameIsNeitherOpenedNorRemoved) {
  char pattern[] = "/tmp/deckfetch-leftovers-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string fifo = std::string(pattern) + "/" + temporary_name(4000000, 0);
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  // With a reader there, an open for writing would succeed; a writer that
  // came and went shows as a hang-up to the reader.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_LE(0, reader);

  remove_leftovers(std::string(pattern) + "/");

  pollfd p{reader, POLLIN, 0};
  EXPECT_EQ(0, poll(&p, 1, 0)) << "the sweep opened the FIFO";
  EXPECT_TRUE(std::filesystem::exists(fifo));
  close(reader);
  std::filesystem::remove_all(pattern);
}

TEST(RemoveLeftovers, AnAbsentFolderIsNoTrouble) {
  EXPECT_NO_FATAL_FAILURE(remove_leftovers("/tmp/deckfetch-no-such-folder-for-leftovers/"));
}

}  // namespace
}  // namespace deckfetch::store
