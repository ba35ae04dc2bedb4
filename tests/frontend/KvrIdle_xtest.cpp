// kvr left alone on an idle display sleeps: it wakes for its timers' tick
// (a few times a second) and for X events, not to look for them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/KvrProcess.h"
#include "tests/support/ProcCounters.h"

TEST(KvrIdle, WakesOnlyAFewTimesASecond) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrIdle"))) << kvr.Log();
  // The start-up's drawing and its answers settle first.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  constexpr int kSeconds = 3;
  const long before = kvrtest::VoluntarySwitches(kvr.Pid());
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
  const long woke = kvrtest::VoluntarySwitches(kvr.Pid()) - before;
  // Its 300 ms tick and a round trip now and then; polling would be
  // thousands a second.
  EXPECT_LT(woke, 20 * kSeconds);
  EXPECT_TRUE(kvr.Running());
  kvr.Stop();
}
