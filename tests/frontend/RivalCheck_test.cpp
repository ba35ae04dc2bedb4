// The check for another Chinese input program at start-up: the rivals are
// looked up in order, the first one found is asked about twice, and only
// two Yes end it. The questions and the kill are stand-ins here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "controls/ChnUIReader.h"
#include "framework/SysUtil.h"
#include "framework/UIStrings.h"
#include "frontend/CMdiApp.h"
#include "tests/support/TestPaths.h"

namespace {

// What the stand-ins saw and answer.
struct Session {
  std::vector<std::string> asked;
  std::vector<int> answers;  // 6 Yes, 7 No, one per question
  std::vector<int> killed;
  int killResult = 0;
};
Session* g_session = nullptr;

int Ask(const char* text) {
  Session& s = *g_session;
  const size_t n = s.asked.size();
  s.asked.emplace_back(text);
  return n < s.answers.size() ? s.answers[n] : 7;
}

int Kill(int pid) {
  g_session->killed.push_back(pid);
  return g_session->killResult;
}

const char kCloseFcitx[] =
    "Another Chinese input program <fcitx> is running. To run Kivra, this program needs to be "
    "closed. Do you agree to close that program?";
const char kReady[] =
    "Please close all applications before proceeding. Are you ready to proceed now?";

TEST(RivalCheck, AsksTwiceThenEndsTheFirstRivalFound) {
  struct Case {
    const char* name;
    std::map<std::string, int> running;
    std::vector<int> answers;
    int killResult;
    int result;
    std::vector<std::string> asked;
    std::vector<int> killed;
  } const cases[] = {
      {"no rival", {}, {}, 0, 0, {}, {}},
      {"Yes, Yes", {{"fcitx", 41}}, {6, 6}, 0, 1, {kCloseFcitx, kReady}, {41}},
      {"No at once", {{"fcitx", 41}}, {7}, 0, 0, {kCloseFcitx}, {}},
      {"Yes, then No", {{"fcitx", 41}}, {6, 7}, 0, 0, {kCloseFcitx, kReady}, {}},
      // chinput comes before fcitx; the others are not looked at.
      {"first in order",
       {{"fcitx", 41}, {"chinput", 7}},
       {6, 6},
       0,
       1,
       {"Another Chinese input program <chinput> is running. To run Kivra, this program needs "
        "to be closed. Do you agree to close that program?",
        kReady},
       {7}},
      {"rfinput last",
       {{"rfinput", 9}},
       {7},
       0,
       0,
       {"Another Chinese input program <rfinput> is running. To run Kivra, this program needs "
        "to be closed. Do you agree to close that program?"},
       {}},
      // A kill that failed (the process is not ours, or gone) ends none.
      {"kill refused",
       {{"xcin", 5}},
       {6, 6},
       1,
       0,
       {"Another Chinese input program <xcin> is running. To run Kivra, this program needs to "
        "be closed. Do you agree to close that program?",
        kReady},
       {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.answers = c.answers;
    s.killResult = c.killResult;
    g_session = &s;
    const auto find = [&](const char* name) {
      const auto it = c.running.find(name);
      return it == c.running.end() ? 0 : it->second;
    };
    EXPECT_EQ(AskToCloseRivals(find, Ask, Kill), c.result);
    EXPECT_EQ(s.asked, c.asked);
    EXPECT_EQ(s.killed, c.killed);
    g_session = nullptr;
  }
}

int ChineseUi() { return 1; }

// Under a Chinese UI the question names the rival in Chinese (the format is
// translated, then filled); the second question is translated by the box.
TEST(RivalCheck, AsksInChineseUnderAChineseUi) {
  const CString oldIni = gstrUIINI;
  gstrUIINI = (kvrtest::DistDir() + "/morvelui.ini").c_str();
  SetChnUIReader(ChineseUi);
  Session s;
  s.answers = {6, 7};
  g_session = &s;
  EXPECT_EQ(AskToCloseRivals([](const char* name) { return std::string(name) == "xcin" ? 5 : 0; },
                             Ask, Kill),
            0);
  g_session = nullptr;
  SetChnUIReader(nullptr);
  ASSERT_EQ(s.asked.size(), 2u);
  const auto chinese = [](const std::string& t) {
    return std::any_of(t.begin(), t.end(), [](char c) { return c & 0x80; });
  };
  EXPECT_TRUE(chinese(s.asked[0])) << s.asked[0];
  EXPECT_NE(s.asked[0].find("<xcin>"), std::string::npos) << s.asked[0];
  EXPECT_TRUE(chinese(LoadStringChn(s.asked[1].c_str(), 1).GetString())) << s.asked[1];
  gstrUIINI = oldIni;
}

// The rivals are looked for among the user's own processes (the listing's
// owner filter is PsListing_test's); the lookup must read that listing's
// layout, which is not the one of all processes: it finds this test.
TEST(RivalCheck, FindsAProgramInTheUsersOwnListing) {
  EXPECT_EQ(FindAppPidIn(MyAppListing(), "RivalCheck_test"), getpid());
  EXPECT_EQ(FindAppPidIn(MyAppListing(), "no-such-program-here"), 0);
}

}  // namespace
