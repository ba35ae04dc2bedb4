#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CChnChars.h"
#include "frontend/BarKeys.h"
#include "frontend/CMdiApp.h"
#include "tests/engine/RecordingHost.h"

namespace {

int g_resets = 0;
int ProcessNone(int, unsigned long, unsigned long) { return 0; }
void CountReset(int a, int b, int c) {
  if (a == 0 && b == 0 && c == 1) ++g_resets;
}
int Translate(unsigned long, unsigned long, int) { return 0; }
void Repeat(unsigned long) {}
int PyDlg(unsigned long, CPoint*) { return 1; }
void English(unsigned long) {}
void LoseActive() {}

TEST(IdleWork, WildcardInputLeftAloneIsReset) {
  SetBarEngineOps({ProcessNone, CountReset, Translate, Repeat, PyDlg, English, LoseActive});
  // Times in seconds, the clock of the engine's back copy.
  struct Case {
    const char* keys;
    const char* back;
    uint32_t stamp, now;
    int resets;
    int iMode = 0, zuCi = 0;
  } const cases[] = {
      {"??", "??", 1000, 1002, 1},      // 2 s untouched
      {"??", "??", 1000, 1001, 0},      // 1 s
      {"??", "??", 1000, 1000, 0},      // just typed
      {"?a", "?a", 1000, 9000, 0},      // a letter among them
      {"?3", "?3", 1000, 9000, 1},      // tone keys count
      {"??", "?", 1000, 9000, 0},       // the back copy is not the input
      {"", "", 1000, 1002, 1},          // empty counts as made of such keys
      {"", "", 1000, 1001, 0},          // but only after 2 s too
      {"??", "??", 0, 9000, 0},         // no time stamp
      {"??", "??", 0xFFFFFFFFu, 1, 1},  // across the clock's wrap
      {"", "", 1000, 9000, 0, 1},       // the i-mode lasts through a pause
      {"", "", 1000, 9000, 0, 0, 1},    // a word built keeps its characters
      {"??", "??", 1000, 9000, 0, 0, 1},
  };
  for (const auto& c : cases) {
    g_resets = 0;
    dictionary.m_strKeySeq = c.keys;
    dictionary.m_strKeySeqBak = c.back;
    dictionary.m_tmKeySeqBak = c.stamp;
    dictionary.m_tmCiKuChanged = 0;
    dictionary.m_bIMode = c.iMode;
    dictionary.m_nZuCiMode = c.zuCi;
    DoIdleWork(c.now);
    EXPECT_EQ(g_resets, c.resets) << c.keys << " " << c.back << " " << c.now;
  }
  dictionary.m_bIMode = dictionary.m_nZuCiMode = 0;
  SetBarEngineOps(EngineBarOps());
}

// The loop sleeps until the idle work has something to do: the reset of a
// wildcard input left alone at the turn of its second second, a save ten
// seconds after the change between words; nothing when neither waits.
TEST(IdleWork, TellsTheLoopWhenItHasWorkAgain) {
  constexpr uint32_t kNever = 0xffffffffu;
  struct Case {
    const char* what;
    const char* keys;
    uint32_t keysStamp, lexiconStamp, now, msIntoSecond;
    uint32_t dueMs;
    int iMode = 0, failedSave = 0;
  } const cases[] = {
      {"empty input, just reset", "", 1000, 0, 1000, 0, 2020},
      {"empty input, 1.5 s on", "", 1000, 0, 1001, 500, 520},
      {"empty input, due", "", 1000, 0, 1002, 0, 0},
      {"a letter typed: nothing", "?a", 1000, 0, 1001, 0, kNever},
      {"the i-mode: nothing", "", 1000, 0, 1001, 0, kNever, 1},
      // No save runs while a word is open, however long ago it was due:
      // the word's next key or its end wakes the loop.
      {"a letter typed, the lexicon changed", "?a", 1000, 1000, 1003, 250, kNever},
      {"a save due long ago, a word open", "?a", 1000, 1000, 5000, 0, kNever},
      {"the lexicon changed, the reset sooner", "", 1003, 1000, 1003, 250, 1770},
      {"a save due long ago", "", 1000, 1000, 5000, 0, 0},
      // A failed save is said once the user rests, never inside a word.
      {"a failed save, a word being typed: the next key first", "?a", 1000, 0, 1001, 0, kNever, 0,
       3},
      {"a failed save, the user at rest", "", 1000, 0, 1001, 0, 0, 0, 3},
  };
  CChnChars& d = dictionary;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.m_strKeySeq = d.m_strKeySeqBak = c.keys;
    d.m_tmKeySeqBak = c.keysStamp;
    d.m_tmCiKuChanged = c.lexiconStamp;
    d.m_tmNewCiQueued = d.m_tmPyFlatChanged = d.m_tmLastSaveFailed = 0;
    d.m_nFailedSaveCode = c.failedSave;
    d.m_tmLastKeyMs = 0;  // no key yet: at rest
    d.m_bIMode = c.iMode;
    d.m_nZuCiMode = 0;
    EXPECT_EQ(IdleWorkDueMs(c.now, c.msIntoSecond), c.dueMs);
  }
  d.m_tmCiKuChanged = 0;
  d.m_nFailedSaveCode = 0;
  d.m_bIMode = 0;
}

// What waits for the keys to rest (the last commit's lesson, a failed save
// to say) runs as they have rested kRestBeforeNoteMs, to the millisecond,
// wherever in its second the wall clock is; what waits for a time stamp
// runs at the turn of its second.
TEST(IdleWork, ALessonWaitsForTheRestNotForTheTurnOfASecond) {
  constexpr uint32_t kNever = 0xffffffffu;
  RecordingHost host;
  SetEngineHost(&host);
  CChnChars& d = dictionary;
  d.m_strKeySeq = d.m_strKeySeqBak = "";
  d.m_tmKeySeqBak = 0;
  d.m_bIMode = d.m_nZuCiMode = 0;
  d.m_tmCiKuChanged = d.m_tmNewCiQueued = d.m_tmPyFlatChanged = d.m_tmLastSaveFailed = 0;
  const struct {
    const char* what;
    uint32_t restedMs, msIntoSecond;
    bool failedSave;      // a failed save waits to be said
    uint32_t lexiconAge;  // seconds since the lexicon changed; 0: unchanged
    uint32_t dueMs;
  } cases[] = {
      {"a failed save, keys 1.3 s ago", 1300, 0, true, 0, kRestBeforeNoteMs - 1300},
      {"the same, late in the second", 1300, 990, true, 0, kRestBeforeNoteMs - 1300},
      {"the same, just typed", 0, 500, true, 0, kRestBeforeNoteMs},
      {"rested already", kRestBeforeNoteMs, 500, true, 0, 0},
      {"nothing waits for the rest", 1300, 0, false, 0, kNever},
      // The lexicon's own save, due in 2 s, comes first: at its second.
      {"a save due sooner than the rest", 1300, 250, true, kIdleSaveDelaySec - 2, 2000 - 250 + 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.nowMs = 100000;
    d.m_tmLastKeyMs = host.nowMs - c.restedMs;
    d.m_nFailedSaveCode = c.failedSave ? 3 : 0;
    const uint32_t nowSec = 5000;
    d.m_tmCiKuChanged = c.lexiconAge ? nowSec - c.lexiconAge : 0;
    EXPECT_EQ(IdleWorkDueMs(nowSec, c.msIntoSecond), c.dueMs);
  }
  d.m_nFailedSaveCode = 0;
  d.m_tmCiKuChanged = 0;
  d.m_tmLastKeyMs = 0;
  SetEngineHost(nullptr);
}

}  // namespace
