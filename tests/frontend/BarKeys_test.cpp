#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/CChnChars.h"
#include "engine/InputSettings.h"
#include "frontend/BarCommands.h"
#include "frontend/BarKeys.h"

namespace {

// What the routing did with one key.
struct Trace {
  std::vector<uint32_t> commands;
  std::vector<std::string> engine;  // "type:key" of ProcessKeyMsg, or an operation
};
Trace g_trace;
int g_engineResult = 0;

int ProcessKeyMsgRec(int type, unsigned long key, unsigned long extra) {
  g_trace.engine.push_back(std::to_string(type) + ":" + std::to_string(key) + (extra ? "!" : ""));
  return g_engineResult;
}
void ResetRec(int a, int b, int c) {
  g_trace.engine.push_back("reset" + std::to_string(a) + std::to_string(b) + std::to_string(c));
}
int TranslateRec(unsigned long key, unsigned long, int) {
  g_trace.engine.push_back("translate:" + std::to_string(key));
  return 1;
}
void RepeatRec(unsigned long) { g_trace.engine.push_back("repeat"); }
int PyDlgRec(unsigned long, CPoint*) {
  g_trace.engine.push_back("pydlg");
  return 1;
}
void EnglishRec(unsigned long key) { g_trace.engine.push_back("eng:" + std::to_string(key)); }
void LoseActiveRec() {}
int RunRec(uint32_t id) {
  g_trace.commands.push_back(id);
  return 1;
}

class BarKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetBarEngineOps(
        {ProcessKeyMsgRec, ResetRec, TranslateRec, RepeatRec, PyDlgRec, EnglishRec, LoseActiveRec});
    cfgInputManager = typInputSettings{};
    cfgInputManager.InputMthd = kPinYin;
    dictionary.m_bLeftAlt = 0;
    dictionary.m_bModalBox = 0;
    dictionary.m_pModalBox = nullptr;
    dictionary.m_pBusyMarker = nullptr;
    dictionary.m_bIMode = 0;
    dictionary.m_strKeySeq.Empty();
    g_trace = Trace{};
    g_engineResult = 0;
  }
  void TearDown() override { SetBarEngineOps(EngineBarOps()); }
  int Route(bool pressed, uint32_t key, uint32_t state, bool barShown = false,
            bool keymap = false) {
    return RouteBarKey(pressed, key, state, BarKeyWorld{barShown, keymap, RunRec, nullptr});
  }
};

constexpr uint32_t kShift = 0x1, kCtrl = 0x4, kAlt = 0x8;

TEST_F(BarKeysTest, RoutingTable) {
  struct Case {
    bool pressed;
    uint32_t key, state;
    bool barShown;
    int switchKey;
    int result;
    std::vector<uint32_t> commands;
    std::vector<std::string> engine;
  } const cases[] = {
      // Letters go to the engine in upper case; the result is the engine's.
      {true, 'a', 0, false, 0, 0, {}, {"3:65"}},
      {true, 'A', kShift, false, 0, 0, {}, {"3:65"}},
      {false, 'a', 0, false, 0, 0, {}, {"4:65"}},
      {true, XK_space, kCtrl, false, 0, 1, {kCmdShowBar}, {}},
      {true, XK_space, kCtrl, true, 0, 1, {kCmdHideBar}, {}},
      {true, XK_F12, 0, false, 0, 1, {kCmdToggleInputMode}, {}},
      {true, XK_F12, 0, false, 1, 0, {}, {"3:" + std::to_string(XK_F12)}},
      {true, 'j', kCtrl, false, 0, 1, {kCmdFanTi}, {}},
      // Alt hot keys (right Alt: the left-Alt flag is clear).
      {true, XK_comma, kAlt, false, 0, 1, {kCmdChnPunct}, {}},
      {true, 'c', kAlt, false, 0, 1, {kCmdPhraseBuilding}, {}},
      {true, 'v', kAlt, false, 0, 1, {kCmdAltV}, {}},
      {true, 'b', kAlt, false, 0, 1, {kCmdFullWidth}, {}},
      {true, 'k', kAlt, false, 0, 1, {kCmdKeymap}, {}},
      {true, 's', kAlt, false, 0, 1, {kCmdFindSaying}, {}},
      {true, 'r', kAlt, false, 0, 1, {}, {"repeat"}},
      {true, '0', kAlt, false, 0, 1, {kCmdChnNumber}, {}},
      {true, '9', kAlt, false, 0, 1, {kCmdChnNumberFanTi}, {}},
      {true, 'f', kAlt, false, 0, 1, {}, {"reset101", "translate:86"}},
      {true, 'x', kAlt, false, 0, 0, {}, {"2:88"}},
      // Q (the shape code's pinyin lookup, which opens nothing) goes on.
      {true, 'q', kAlt, false, 0, 0, {}, {"2:81"}},
      // Releases.
      {false, XK_Alt_R, kAlt, false, 0, 1, {}, {"1:" + std::to_string(XK_Alt_R)}},
      {false, XK_Alt_L, 0, false, 0, 1, {}, {"1:" + std::to_string(XK_Alt_L)}},
      {false, 'a', kAlt, false, 0, 1, {}, {}},
      {false, XK_Left, 0, false, 0, 1, {}, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    cfgInputManager.ChnEnglshSwitchKey = c.switchKey;
    EXPECT_EQ(Route(c.pressed, c.key, c.state, c.barShown), c.result)
        << std::hex << c.key << " state " << c.state;
    EXPECT_EQ(g_trace.commands, c.commands) << std::hex << c.key;
    EXPECT_EQ(g_trace.engine, c.engine) << std::hex << c.key;
  }
}

TEST_F(BarKeysTest, EngineResultIsTheKeyResult) {
  g_engineResult = 1;
  EXPECT_EQ(Route(true, 'n', 0), 1);
  g_engineResult = 0;
  EXPECT_EQ(Route(true, XK_Return, 0), 0);
}

// While keys are typed (or a phrase is built), a pressed key the engine
// leaves stays with kvr, unless it is a modifier or a plain Return or the
// engine closed the composition with it; without a composition it goes back
// to the client.
TEST_F(BarKeysTest, KeysTheEngineLeavesDuringACompositionStay) {
  struct Case {
    const char* typed;
    int zuCi;
    bool pressed;
    uint32_t key, state;
    int engineResult;
    bool engineCloses;  // the engine empties the keys before answering
    int result;
  } const cases[] = {
      {"shi", 0, true, XK_Next, 0, 0, false, 1},
      {"shi", 0, true, XK_Prior, 0, 0, false, 1},
      {"shi", 0, true, XK_KP_Next, 0, 0, false, 1},
      {"shi", 0, true, 'z', kCtrl, 0, false, 1},
      {"shi", 0, true, XK_F5, kAlt, 0, false, 1},
      {"", 1, true, XK_Next, 0, 0, false, 1},
      {"shi", 0, true, XK_Next, 0, 1, false, 1},
      // Modifiers and releases still go on.
      {"shi", 0, true, XK_Shift_L, 0, 0, false, 0},
      {"shi", 0, true, XK_Control_R, 0, 0, false, 0},
      {"shi", 0, true, XK_Caps_Lock, 0, 0, false, 0},
      {"shi", 0, false, XK_Next, 0, 0, false, 0},
      // A key that ended the composition goes on to the client.
      {"shi", 0, true, XK_Return, 0, 0, true, 0},
      // Return the engine left goes on too, the keys staying typed (one or
      // two pinyin keys).
      {"a", 0, true, XK_Return, 0, 0, false, 0},
      {"zh", 0, true, XK_Return, 0, 0, false, 0},
      {"zh", 0, true, XK_Return, kCtrl, 0, false, 1},
      // Nothing typed: the client's.
      {"", 0, true, XK_Next, 0, 0, false, 0},
      {"", 0, true, XK_Prior, 0, 0, false, 0},
  };
  static bool s_closes = false;
  BarEngineOps ops{[](int type, unsigned long key, unsigned long extra) {
                     const int r = ProcessKeyMsgRec(type, key, extra);
                     if (s_closes) dictionary.m_strKeySeq.Empty();
                     return r;
                   },
                   ResetRec,
                   TranslateRec,
                   RepeatRec,
                   PyDlgRec,
                   EnglishRec,
                   LoseActiveRec};
  SetBarEngineOps(ops);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " key " + std::to_string(c.key) + (c.pressed ? "" : " up"));
    dictionary.m_strKeySeq = c.typed;
    dictionary.m_nZuCiMode = c.zuCi;
    g_engineResult = c.engineResult;
    s_closes = c.engineCloses;
    g_trace = Trace{};
    EXPECT_EQ(Route(c.pressed, c.key, c.state), c.result);
    EXPECT_EQ(g_trace.engine.size(), 1u) << "the engine sees the key first";
  }
  dictionary.m_strKeySeq.Empty();
  dictionary.m_nZuCiMode = 0;
}

TEST_F(BarKeysTest, LeftAltSendsAltKeysToTheEngine) {
  dictionary.m_bLeftAlt = 1;
  EXPECT_EQ(Route(true, XK_comma, kAlt), 0);
  EXPECT_TRUE(g_trace.commands.empty());
  EXPECT_EQ(g_trace.engine, std::vector<std::string>{"2:44"});
}

TEST_F(BarKeysTest, EngineBoxOrBusyTakesEveryKey) {
  int marker = 0;
  dictionary.m_pBusyMarker = &marker;
  EXPECT_EQ(Route(true, 'a', 0), 1);
  EXPECT_EQ(Route(true, XK_space, kCtrl), 1);
  dictionary.m_pBusyMarker = nullptr;
  dictionary.m_bModalBox = 1;
  dictionary.m_pModalBox = &marker;
  EXPECT_EQ(Route(false, 'a', 0), 1);
  EXPECT_TRUE(g_trace.commands.empty());
  EXPECT_TRUE(g_trace.engine.empty());
  dictionary.m_bModalBox = 0;
  dictionary.m_pModalBox = nullptr;
}

TEST_F(BarKeysTest, EscapeHidesAShownKeymap) {
  EXPECT_EQ(Route(true, XK_Escape, 0, false, true), 1);
  EXPECT_EQ(g_trace.commands, std::vector<uint32_t>{kCmdKeymap});
  EXPECT_TRUE(g_trace.engine.empty());
  g_trace = Trace{};
  Route(true, XK_Escape, 0, false, false);
  EXPECT_EQ(g_trace.engine, std::vector<std::string>{"3:" + std::to_string(XK_Escape)});
}

// A key the bar takes must do something; a hot key whose command does
// nothing in the present input mode goes on as an ordinary key and, when the
// engine does not use it either (0 here), back to the client. Escape and the
// right-Alt hot keys in both input modes, with the keymap shown and hidden,
// through kvr's own table of what each command does.
TEST_F(BarKeysTest, HotKeysThatDoNothingGoBackToTheClient) {
  struct Case {
    bool english, keymapShown;
    uint32_t key, state;
    int result;
    std::vector<uint32_t> commands;
    std::vector<std::string> engine;
    int method = kPinYin;
    const char* typed = "";
  };
  const std::string esc = std::to_string(XK_Escape);
  std::vector<Case> cases = {
      // Escape: hides a shown keymap in Chinese input; otherwise the engine's.
      {false, true, XK_Escape, 0, 1, {kCmdKeymap}, {}},
      {false, false, XK_Escape, 0, 0, {}, {"3:" + esc}},
      {true, true, XK_Escape, 0, 0, {}, {"3:" + esc}},
      {true, false, XK_Escape, 0, 0, {}, {"3:" + esc}},
  };
  // The right-Alt hot keys of Chinese-only commands.
  const struct {
    uint32_t key;
    uint32_t command;
  } chineseOnly[] = {
      {'b', kCmdFullWidth},      {'c', kCmdPhraseBuilding}, {'k', kCmdKeymap},
      {'j', kCmdKeymap},         {XK_comma, kCmdChnPunct},  {'0', kCmdChnNumber},
      {'9', kCmdChnNumberFanTi}, {'v', kCmdAltV},           {'a', kCmdAltA},
      {'s', kCmdFindSaying},
  };
  for (const auto& k : chineseOnly) {
    const uint32_t upper = k.key >= 'a' && k.key <= 'z' ? k.key - 'a' + 'A' : k.key;
    for (const bool keymap : {false, true}) {
      cases.push_back({false, keymap, k.key, kAlt, 1, {k.command}, {}});
      cases.push_back({true, keymap, k.key, kAlt, 0, {}, {"2:" + std::to_string(upper)}});
    }
  }
  // Right Alt+F starts the V-mode in pinyin; in shape code it only clears
  // what is typed. Right Alt+Q's pinyin lookup opens nothing. Where they do
  // nothing they are the client's (M-f, M-q).
  const std::vector<std::string> fToEngine = {"2:" + std::to_string('F')};
  const std::vector<std::string> qToEngine = {"2:" + std::to_string('Q')};
  for (const bool keymap : {false, true}) {
    for (const int method : {kPinYin, kXingMa}) {
      cases.push_back({true, keymap, 'f', kAlt, 0, {}, fToEngine, method});
      cases.push_back({true, keymap, 'q', kAlt, 0, {}, qToEngine, method});
    }
  }
  cases.push_back({false, false, 'f', kAlt, 1, {}, {"reset101", "translate:86"}, kPinYin});
  cases.push_back({false, false, 'f', kAlt, 0, {}, fToEngine, kXingMa});
  cases.push_back({false, false, 'f', kAlt, 1, {}, {"reset101", "pydlg"}, kXingMa, "ab"});
  cases.push_back({false, false, 'q', kAlt, 0, {}, qToEngine, kXingMa});
  cases.push_back({false, false, 'q', kAlt, 0, {}, qToEngine, kPinYin});
  // Hot keys that act in both modes keep their keys.
  cases.push_back({true, false, 'r', kAlt, 1, {}, {"repeat"}});
  cases.push_back({true, false, XK_space, kCtrl, 1, {kCmdShowBar}, {}});
  cases.push_back({true, false, XK_F12, 0, 1, {kCmdToggleInputMode}, {}});
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::Message()
                 << std::hex << c.key << (c.english ? " english" : " chinese")
                 << (c.keymapShown ? " keymap shown" : "")
                 << (c.method == kXingMa ? " shape code" : "") << " typed \"" << c.typed << '"');
    cfgInputManager.InputMode = c.english ? kEnglishInput : kChineseInput;
    cfgInputManager.InputMthd = c.method;
    dictionary.m_strKeySeq = c.typed;
    const int result = RouteBarKey(true, c.key, c.state,
                                   BarKeyWorld{false, c.keymapShown, RunRec, CommandActsNow});
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(g_trace.commands, c.commands);
    EXPECT_EQ(g_trace.engine, c.engine);
  }
}

// The release of a right-Alt key whose press went back goes back too; one
// whose press the bar used stays.
TEST_F(BarKeysTest, ReleaseFollowsItsPress) {
  const BarKeyWorld world{false, false, RunRec, CommandActsNow};
  cfgInputManager.InputMode = kEnglishInput;
  EXPECT_EQ(RouteBarKey(true, 'b', kAlt, world), 0);
  EXPECT_EQ(RouteBarKey(false, 'b', kAlt, world), 0);
  EXPECT_EQ(RouteBarKey(false, 'b', kAlt, world), 1);  // only once
  cfgInputManager.InputMode = kChineseInput;
  EXPECT_EQ(RouteBarKey(true, 'b', kAlt, world), 1);
  EXPECT_EQ(RouteBarKey(false, 'b', kAlt, world), 1);
}

TEST_F(BarKeysTest, KeyRecordAndEnglishLetters) {
  dictionary.m_strEngKeys = "zhong";
  dictionary.m_tmEngKey = 5;
  Route(true, 'g', kShift | kCtrl);
  EXPECT_EQ(dictionary.m_bShift, 1);
  EXPECT_EQ(dictionary.m_bCtrl, 1);
  EXPECT_EQ(dictionary.m_bAlt, 0);
  EXPECT_EQ(dictionary.m_nXState, kShift | kCtrl);
  // A letter leaves the English-letter record to the engine.
  EXPECT_EQ(std::string(dictionary.m_strEngKeys), "zhong");
  Route(true, XK_Return, 0);
  EXPECT_TRUE(dictionary.m_strEngKeys.IsEmpty());
  EXPECT_EQ(dictionary.m_tmEngKey, 0u);
  // The right Alt's release clears the Alt flag.
  Route(false, XK_Alt_R, kAlt);
  EXPECT_EQ(dictionary.m_bAlt, 0);
}

TEST_F(BarKeysTest, EnglishKeyMessage) {
  OnEnglishKey('q');
  EXPECT_EQ(g_trace.engine, std::vector<std::string>{"eng:113"});
  dictionary.m_strEngKeys = "ab";
  dictionary.m_bEngTipShown = 1;
  OnEnglishKey(XK_F12);  // the switch key keeps the letters
  EXPECT_EQ(std::string(dictionary.m_strEngKeys), "ab");
  EXPECT_EQ(dictionary.m_bEngTipShown, 0);
  OnEnglishKey(XK_Tab);
  EXPECT_TRUE(dictionary.m_strEngKeys.IsEmpty());
}

}  // namespace
