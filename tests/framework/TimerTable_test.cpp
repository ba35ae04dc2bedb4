// The 300 ms tick: tick counts, firing order, missed ticks, slot reuse and
// a full table, with the clock stepped by hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/internal/TimerTable.h"

namespace {

struct Fired {
  int slot;
  uint32_t tick;
  unsigned long window;
};

std::vector<Fired> PumpAt(afc::TimerTable& t, uint32_t now, bool* ticked = nullptr,
                          bool* caretDue = nullptr) {
  std::vector<Fired> fired;
  bool ok = t.Pump(
      now,
      [&](int s, uint32_t tick, unsigned long w) {
        fired.push_back({s, tick, w});
      },
      caretDue);
  if (ticked) *ticked = ok;
  return fired;
}

}  // namespace

TEST(TimerTable, IntervalBecomesWholeTicksOfAtLeastOne) {
  struct Case {
    unsigned long ms;
    uint32_t ticks;
  } const cases[] = {{0, 1},   {200, 1}, {299, 1},  {300, 1},
                     {599, 1}, {600, 2}, {1000, 3}, {3000, 10}};
  for (const Case& c : cases) {
    afc::TimerTable t;
    const int slot = t.Create(c.ms, 7);
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(t.At(slot).ticks, c.ticks);
  }
}

TEST(TimerTable, FiresEveryNthTickLowerSlotFirst) {
  afc::TimerTable t;
  const int a = t.Create(300, 0xA);
  const int b = t.Create(600, 0xB);
  const int c = t.Create(3000, 0xC);
  std::vector<std::string> log;
  uint32_t now = 1000;
  for (int i = 0; i < 10; ++i) {
    now += 300;
    for (const Fired& f : PumpAt(t, now))
      log.push_back(std::to_string(f.tick) + ":" + std::to_string(f.slot));
  }
  const std::vector<std::string> want = {"1:1", "2:1", "2:2", "3:1", "4:1", "4:2",  "5:1",  "6:1",
                                         "6:2", "7:1", "8:1", "8:2", "9:1", "10:1", "10:2", "10:3"};
  EXPECT_EQ(log, want);
  (void)a;
  (void)b;
  (void)c;
}

TEST(TimerTable, AdvancesAtMostOncePer300msAndMakesNothingUp) {
  afc::TimerTable t;
  t.Create(300, 1);
  bool ticked = false;
  EXPECT_EQ(PumpAt(t, 299, &ticked).size(), 0u);
  EXPECT_FALSE(ticked);
  EXPECT_EQ(PumpAt(t, 300, &ticked).size(), 1u);
  EXPECT_TRUE(ticked);
  EXPECT_EQ(PumpAt(t, 599, &ticked).size(), 0u);
  EXPECT_FALSE(ticked);
  // A long handler: 10 s pass, yet only one tick follows.
  EXPECT_EQ(PumpAt(t, 10600, &ticked).size(), 1u);
  EXPECT_EQ(t.TickCount(), 2u);
}

TEST(TimerTable, ClockWrapKeepsTicking) {
  afc::TimerTable t;
  t.Create(300, 1);
  bool ticked = false;
  PumpAt(t, 0xFFFFFF00u, &ticked);
  EXPECT_TRUE(ticked);
  PumpAt(t, 0xFFFFFF00u + 100, &ticked);  // 100 ms later
  EXPECT_FALSE(ticked);
  PumpAt(t, 0x00000050u, &ticked);  // 336 ms later, across the wrap
  EXPECT_TRUE(ticked);
}

TEST(TimerTable, ReleasedSlotIsHandedOutAgainAndStopsFiring) {
  afc::TimerTable t;
  const int s = t.Create(300, 5);
  EXPECT_EQ(t.Release(s), 1);
  EXPECT_EQ(t.Release(s), 0);
  EXPECT_EQ(t.At(s).window, 5u);  // kept as a record
  EXPECT_TRUE(PumpAt(t, 300).empty());
  EXPECT_EQ(t.Create(600, 6), s);
  EXPECT_EQ(t.Release(-1), -1);
  EXPECT_EQ(t.Release(afc::TimerTable::kMaxTimers), -1);
}

TEST(TimerTable, FullTableAnswersNoSlot) {
  afc::TimerTable t;
  for (int i = 1; i < afc::TimerTable::kMaxTimers; ++i) ASSERT_EQ(t.Create(300, 1), i);
  EXPECT_EQ(t.Create(300, 1), afc::TimerTable::kNoTimerSlot);
  EXPECT_EQ(t.Release(afc::TimerTable::kNoTimerSlot), -1);
}

TEST(TimerTable, ReleaseWindowFreesItsSlotsAndTheCaret) {
  afc::TimerTable t;
  t.Create(300, 1);
  const int s2 = t.Create(300, 2);
  t.Create(900, 1);
  t.At(afc::TimerTable::kCaretSlot) = {2, 1};
  EXPECT_EQ(t.ReleaseWindow(1), 3);
  const std::vector<Fired> fired = PumpAt(t, 300);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].slot, s2);
}

TEST(TimerTable, CaretDueEverySecondTick) {
  afc::TimerTable t;
  t.At(afc::TimerTable::kCaretSlot) = {2, 9};
  std::vector<bool> due;
  for (uint32_t now = 300; now <= 1500; now += 300) {
    bool caret = false;
    PumpAt(t, now, nullptr, &caret);
    due.push_back(caret);
  }
  EXPECT_EQ(due, (std::vector<bool>{false, true, false, true, false}));
}

// The idle loops sleep until a timer they act on is due or the idle work
// asks to run: with no timer, until an event comes.
TEST(TimerTable, IdleWaitLastsUntilATimerOfInterestIsDue) {
  enum Timers { kNone, kEveryTick, kEveryTenTicks, kSeveralAndTheCaret };
  constexpr uint32_t kNever = afc::TimerTable::kNever;
  auto onlyWindow3 = [](unsigned long w) { return w == 3; };
  auto noWindow = [](unsigned long) { return false; };
  struct Case {
    const char* what;
    Timers timers;
    uint32_t sinceTick;  // ms since the last tick
    bool workWaiting;
    uint32_t waitMs;
    uint32_t idleWorkMs = kNever;
    std::function<bool(unsigned long)> windows = nullptr;
    bool caret = true;
  } const cases[] = {
      {"no timer, just ticked", kNone, 0, false, kNever},
      {"no timer, a tick in 200 ms", kNone, 100, false, kNever},
      {"no timer, the idle work in 700 ms", kNone, 100, false, 700, 700},
      {"one due now", kEveryTick, 300, false, 0},
      {"one due at the next tick", kEveryTick, 299, false, 1},
      {"one due ten ticks on", kEveryTenTicks, 50, false, 2950},
      {"one due ten ticks on, the idle work sooner", kEveryTenTicks, 50, false, 1000, 1000},
      {"several and the caret", kSeveralAndTheCaret, 120, false, 180},
      {"a modal loop's window: its timer only", kSeveralAndTheCaret, 120, false, 2580, kNever,
       onlyWindow3, false},
      {"a modal loop's window without timers, the caret blinking", kSeveralAndTheCaret, 120, false,
       180, kNever, noWindow, true},
      {"a modal loop's window without timers, no caret", kSeveralAndTheCaret, 120, false, kNever,
       kNever, noWindow, false},
      {"overdue after a long handler", kEveryTick, 5000, false, 0},
      {"the clock set back", kEveryTick, 0u - 1000u, false, 0},
      {"an event already read in", kNone, 0, true, 0},
      {"a message posted, timers running", kSeveralAndTheCaret, 10, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    afc::TimerTable t;
    if (c.timers == kEveryTick) t.Create(300, 1);
    if (c.timers == kEveryTenTicks) t.Create(3000, 1);
    if (c.timers == kSeveralAndTheCaret) {
      t.Create(300, 1);
      t.Create(900, 2);
      t.Create(3000, 3);
      t.At(afc::TimerTable::kCaretSlot) = {2, 4};
    }
    const uint32_t tickAt = 0xFFFFFF00u;  // the clock wraps on the way
    bool ticked = false;
    PumpAt(t, tickAt, &ticked);
    ASSERT_TRUE(ticked);
    afc::TimerTable::Interest interest;
    interest.window = c.windows;
    interest.caret = c.caret;
    EXPECT_EQ(afc::IdleWaitMs(&t, tickAt + c.sinceTick, c.workWaiting, interest, c.idleWorkMs),
              c.waitMs);
  }
  EXPECT_EQ(afc::IdleWaitMs(nullptr, 1234, false), kNever);
  EXPECT_EQ(afc::IdleWaitMs(nullptr, 1234, false, {}, 500), 500u);
  EXPECT_EQ(afc::IdleWaitMs(nullptr, 1234, true), 0u);
}

namespace {

// Timers of several periods on windows 1 to 3, and the caret.
void AddMixedTimers(afc::TimerTable& t) {
  t.Create(900, 1);
  t.Create(3000, 2);
  t.Create(1500, 3);
  t.Create(2400, 3);
}

std::string Log(const std::vector<Fired>& fired, const afc::TimerTable::Interest& interest) {
  std::string log;
  for (const Fired& f : fired) {
    if (interest.window && !interest.window(f.window)) continue;
    log += std::to_string(f.tick) + ":" + std::to_string(f.slot) + " ";
  }
  return log;
}

}  // namespace

// A loop that sleeps until the next timer it acts on is due, and now and
// then wakes early for an event, sees those timers fire at the same ticks
// as a loop that wakes at every tick, with far fewer wake-ups.
TEST(TimerTable, SleepingUntilDueFiresAsTickingEveryTickDoes) {
  auto window3 = [](unsigned long w) { return w == 3; };
  for (const auto& windows :
       {std::function<bool(unsigned long)>(), std::function<bool(unsigned long)>(window3)}) {
    afc::TimerTable::Interest interest;
    interest.window = windows;
    interest.caret = false;
    SCOPED_TRACE(windows ? "window 3 only" : "every timer");
    afc::TimerTable everyTick, sleeper;
    AddMixedTimers(everyTick);
    AddMixedTimers(sleeper);
    const uint32_t start = 0xFFFF0000u;  // the clock wraps on the way
    std::vector<Fired> a, b;
    int wakes = 0;
    for (uint32_t ms = 300; ms <= 60000; ms += 300) {
      for (const Fired& f : PumpAt(everyTick, start + ms)) a.push_back(f);
    }
    uint32_t now = start + 300;
    for (const Fired& f : PumpAt(sleeper, now)) b.push_back(f);
    uint32_t nextEvent = start + 1234;
    while (now - start < 60000) {
      const uint32_t wait = afc::IdleWaitMs(&sleeper, now, false, interest);
      ASSERT_NE(wait, afc::TimerTable::kNever);
      // An event (every 4.1 s) may come first; the loop pumps after it too.
      if (static_cast<int32_t>(nextEvent - now) < static_cast<int32_t>(wait)) {
        now = nextEvent;
        nextEvent += 4100;
      } else {
        now += wait;
      }
      if (now - start > 60000) break;
      ++wakes;
      // The loop's own pump runs with the loop's interest.
      sleeper.Pump(
          now,
          [&](int s, uint32_t tick, unsigned long w) {
            b.push_back({s, tick, w});
          },
          nullptr, interest);
    }
    EXPECT_EQ(Log(b, interest), Log(a, interest));
    EXPECT_LT(wakes, windows ? 90 : 140);  // ticking: 200
  }
}

// The pump with a loop's interest lands on the ticks that loop acts on.
TEST(TimerTable, PumpSkipsOnlyTicksOfNoInterest) {
  afc::TimerTable t;
  t.Create(300, 9);   // a window the loop drops the messages of
  t.Create(3000, 1);  // the loop's own window
  afc::TimerTable::Interest interest;
  interest.window = [](unsigned long w) { return w == 1; };
  interest.caret = false;
  std::vector<Fired> fired;
  auto fire = [&](int s, uint32_t tick, unsigned long w) { fired.push_back({s, tick, w}); };
  ASSERT_TRUE(t.Pump(300, fire, nullptr, interest));  // tick 1
  EXPECT_EQ(afc::IdleWaitMs(&t, 300, false, interest), 2700u);
  fired.clear();
  ASSERT_TRUE(t.Pump(3000, fire, nullptr, interest));
  EXPECT_EQ(t.TickCount(), 10u);
  ASSERT_EQ(fired.size(), 2u);  // both are due at tick 10
  EXPECT_EQ(fired[1].window, 1u);
  // Woken early (an event at 4000 ms): three ticks passed, none of
  // interest; the grid stays, the next due is at 6000 ms.
  ASSERT_TRUE(t.Pump(4000, fire, nullptr, interest));
  EXPECT_EQ(t.TickCount(), 13u);
  EXPECT_EQ(afc::IdleWaitMs(&t, 4000, false, interest), 2000u);
}
