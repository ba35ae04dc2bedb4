// Messages the program posts to its own windows keep their place among the
// X events: behind those already queued when they were posted.
#include "framework/internal/LocalPosts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Replays a script: 'e' an X event arrives, 'p' a message is posted, 't'
// the loop takes the next event. Returns what the loop took, in order.
std::string Replay(const std::string& script) {
  afc::LocalPosts posts;
  std::string xQueue, taken;
  char nextEvent = 'a', nextMsg = '1';
  for (char c : script) {
    if (c == 'e') xQueue += nextEvent++;
    if (c == 'p') posts.Post({0, nextMsg++, 0, 0, 0}, static_cast<long>(xQueue.size()));
    if (c == 'x' && !xQueue.empty()) xQueue.erase(0, 1);  // taken outside the loops
    if (c != 't') continue;
    if (posts.FirstIsDue(static_cast<long>(xQueue.size()))) {
      taken += static_cast<char>(posts.Take().id);
    } else if (!xQueue.empty()) {
      taken += xQueue[0];
      xQueue.erase(0, 1);
      posts.EventTaken();
    }
  }
  return taken;
}

TEST(LocalPosts, AMessageComesAfterTheEventsQueuedBeforeIt) {
  struct Case {
    const char* script;
    const char* taken;
  } const cases[] = {
      {"pt", "1"},           {"eeptttt", "ab1"},
      {"eepeptttt", "ab1c"},                    // an event that came later waits behind
      {"epptt", "a1"},                          // two messages posted together
      {"eppettt", "a12"},    {"eepxtt", "b1"},  // an event taken elsewhere shortens the wait
      {"eepxxtt", "1"},      {"eptepttt", "a1b2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Replay(c.script), c.taken) << c.script;
}

}  // namespace
