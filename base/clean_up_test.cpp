/*
 * Checks wait_for_clean_up in three cases: a signal arriving during a long bound, a bound expiring
 * with no signal, and a signal given before the wait. It also checks that run_clean_up returns one
 * object.
 */
#include "base/clean_up.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace base = deckfetch::base;
using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

TEST(WaitForCleanUp, ReturnsOnceTheRunSignals) {
  base::clean_up_signal signal;
  const auto started = clock_type::now();
  std::thread run([&] {
    // The delay lets the main thread start its wait before the signal comes.
    std::this_thread::sleep_for(100ms);
    base::signal_clean_up_done(signal);
  });
  // A bound far beyond the signal: the wait ends with the signal, not the bound.
  const bool done = base::wait_for_clean_up(signal, 30s);
  const auto waited = clock_type::now() - started;
  run.join();
  EXPECT_TRUE(done);
  EXPECT_GE(waited, 100ms);
  // Far under the 30 s bound, so only the signal can have ended the wait.
  EXPECT_LT(waited, 10s);
}

TEST(WaitForCleanUp, GivesUpAtItsBoundWithoutASignal) {
  base::clean_up_signal signal;
  const auto started = clock_type::now();
  EXPECT_FALSE(base::wait_for_clean_up(signal, 300ms));
  const auto waited = clock_type::now() - started;
  // The wait must last its full bound before giving up.
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 10s);
}

TEST(WaitForCleanUp, ReturnsAtOnceWhenTheRunHasAlreadySignalled) {
  base::clean_up_signal signal;
  base::signal_clean_up_done(signal);
  const auto started = clock_type::now();
  EXPECT_TRUE(base::wait_for_clean_up(signal, 30s));
  EXPECT_LT(clock_type::now() - started, 10s);
  // and every later wait as well
  EXPECT_TRUE(base::wait_for_clean_up(signal, 30s));
}

TEST(WaitForCleanUp, RunSignalIsOneForTheWholeProcess) { EXPECT_EQ(&base::run_clean_up(), &base::run_clean_up()); }
