// How many candidates a page holds when its line must fit a room: every
// page of the list (pinyin pages through it) or the first alone (shape
// code shows one), as one size for all of them, so that the page keys and
// the digits count by it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/internal/ChoiceHelpers.h"

TEST(PageFit, TheMostPerPageThatLetsEveryPageCheckedFit) {
  // Labels 3 wide at every place; items as wide as listed.
  struct Case {
    const char* what;
    std::vector<int> items;
    int pageSize;
    bool allPages;
    int room;
    int want;
  } const cases[] = {
      {"all fit", {5, 5, 5, 5, 5, 5}, 4, true, 40, 4},
      {"one page of four is one too many", {5, 5, 5, 5, 5, 5}, 4, true, 31, 3},
      {"a long item on the second page shrinks every page",
       {1, 1, 1, 1, 1, 10, 1, 1},
       4,
       true,
       24,
       3},
      {"the first page alone is checked", {1, 1, 1, 1, 1, 10, 1, 1}, 4, false, 24, 4},
      {"the room is exactly a page", {5, 5, 5, 5}, 4, true, 32, 4},
      {"an item wider than the room stands alone", {50, 5, 5}, 3, true, 20, 1},
      {"no room set: no limit", {50, 50, 50}, 3, true, 0, 3},
      {"no items", {}, 4, true, 10, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.items.size());
    const int got = choicehelp::ItemsPerPageThatFit(
        n, c.pageSize, c.allPages, c.room,
        [&](int, int, int x) { return 3 + c.items[static_cast<size_t>(x)]; });
    EXPECT_EQ(got, c.want);
  }
}
