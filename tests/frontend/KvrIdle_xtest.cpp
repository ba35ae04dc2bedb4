// kvr left alone on an idle display sleeps: it wakes for its timers' tick
// (a few times a second) and for X events, not to look for them.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/KvrProcess.h"

namespace {

// The voluntary context switches of every thread of pid so far: each sleep
// that ended (a wait for input, a timeout, a reply) is one.
long VoluntarySwitches(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return -1;
  long total = 0;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + e->d_name + "/status");
    std::string line;
    const std::string key = "voluntary_ctxt_switches:";
    while (std::getline(in, line)) {
      if (line.compare(0, key.size(), key) == 0) total += std::stol(line.substr(key.size()));
    }
  }
  closedir(dir);
  return total;
}

}  // namespace

TEST(KvrIdle, WakesOnlyAFewTimesASecond) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrIdle"))) << kvr.Log();
  // The start-up's drawing and its answers settle first.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  constexpr int kSeconds = 3;
  const long before = VoluntarySwitches(kvr.Pid());
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
  const long woke = VoluntarySwitches(kvr.Pid()) - before;
  // Its 300 ms tick and a round trip now and then; polling would be
  // thousands a second.
  EXPECT_LT(woke, 20 * kSeconds);
  EXPECT_TRUE(kvr.Running());
  kvr.Stop();
}
