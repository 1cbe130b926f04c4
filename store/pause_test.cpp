#include "store/pause.h"

#include <chrono>

#include <gtest/gtest.h>

namespace deckfetch::store {
namespace {

// The pause lasts its whole seconds (pselect may wake early; it waits on).
TEST(PauseSeconds, LastsAtLeastItsSeconds) {
  const auto start = std::chrono::steady_clock::now();
  pause_seconds(1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
}  // namespace deckfetch::store
