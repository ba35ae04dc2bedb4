// Keys pressed while a composition is open, through the bar's routing into
// the engine on the shipped dictionaries: the page keys turn the page,
// PageDown, PageUp and other keys the engine has no use for stay with kvr
// instead of acting in the client beside the composition, modifiers go on.
// Without a composition every such key is the client's.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <string>

#include "engine/CChnChars.h"
#include "frontend/BarKeys.h"
#include "tests/engine/EngineStart.h"
#include "tests/engine/KeyFeed.h"
#include "tests/support/TestPaths.h"

namespace {

int RunNothing(uint32_t) { return 1; }

class ComposingKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(enginetest::CopyRegularFiles(kvrtest::DistDir(), m_dir.Path()));
    m_host.dataDir = m_dir.Path() + "/";
    m_host.focus = 5;
    enginetest::StartEngine(m_host, enginetest::PinYinSettings());
    SetBarEngineOps(EngineBarOps());
  }
  void TearDown() override {
    dictionary.CloseDictionary();
    SetEngineHost(nullptr);
  }
  // A key as the bar routes it: the key record, then the routing; the
  // routing's answer (0: back to the client).
  int Press(uint32_t sym, uint32_t state = 0) {
    const bool letter = sym >= 'a' && sym <= 'z';
    keyfeed::Record(
        letter ? sym - 'a' + 'A' : sym, nullptr,
        (state & ShiftMask ? keyfeed::kShift : 0) | (state & ControlMask ? keyfeed::kCtrl : 0));
    return RouteBarKey(true, sym, state, BarKeyWorld{true, false, RunNothing, nullptr});
  }
  void Type(const char* keys) {
    for (const char* k = keys; *k; ++k) Press(static_cast<unsigned char>(*k));
  }
  kvrtest::ScratchDir m_dir;
  RecordingHost m_host;
};

}  // namespace

TEST_F(ComposingKeys, KeysDuringACompositionNeverReachTheClient) {
  struct Case {
    const char* typed;
    uint32_t key, state;
    int used;
    int page;  // the page shown after the key; -1 when no keys are left
  } const cases[] = {
      // The page key.
      {"shi", XK_period, 0, 1, 1},
      // Keys the engine has no use for here: kept, the page unchanged.
      {"shi", XK_Next, 0, 1, 0},
      {"shi", XK_Prior, 0, 1, 0},
      {"shi", XK_KP_Next, 0, 1, 0},
      {"shi", XK_F5, 0, 1, 0},
      {"shi", 'z', ControlMask, 1, 0},
      // Modifiers go on, so the client knows them (the Shift keys are
      // tone keys in pinyin).
      {"shi", XK_Super_L, 0, 0, 0},
      {"shi", XK_Control_L, 0, 0, 0},
      // No composition: the client's.
      {"", XK_Next, 0, 0, -1},
      {"", XK_Prior, 0, 0, -1},
      {"", XK_F5, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " then " + XKeysymToString(c.key));
    dictionary.ResetChnInput(1, 0, 1);
    dictionary.m_nCurPage = 0;
    Type(c.typed);
    m_host.calls.clear();
    EXPECT_EQ(Press(c.key, c.state), c.used);
    EXPECT_TRUE(m_host.Calls("commit ").empty()) << "nothing is committed";
    EXPECT_TRUE(m_host.Calls("forward ").empty());
    if (c.page < 0) {
      EXPECT_TRUE(dictionary.m_strKeySeq.IsEmpty());
    } else {
      EXPECT_EQ(std::string(dictionary.m_strKeySeq.GetString()), c.typed);
      EXPECT_EQ(dictionary.m_nCurPage, c.page);
    }
  }
}
