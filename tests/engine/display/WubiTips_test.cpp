// The shape-code rows of the coding tips: the kinds of test a row can make,
// and the Wubi 86 rows against the shipped dictionaries: every hint gives a
// code the table holds for its character, no row fires on a code of the
// table or, while the keys are typed, on keys a code starts with, and
// typing a known mistake shows the hint. A mistake may be the word code of
// a phrase the table does not list (用 MTNH, 峨眉): both are shown.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "engine/internal/WubiTipRules.h"
#include "framework/KeySyms.h"
#include "tests/engine/TypingFixture.h"
#include "tests/support/TestPaths.h"

namespace {

using wubitips::TipRow;
using wubitips::TipTest;

// ---- The matcher, on a small table of made-up rows (one of each kind).
const TipRow kKindRows[] = {
    // test, codes, exceptions, more keys than, not after, not start, hint,
    // also found, extra line, character, code, English hint
    {TipTest::kEquals, {"ab", "cd"}, {}, 0, 0, nullptr, "equal", nullptr, nullptr, "", "", nullptr},
    {TipTest::kStartsWith, {"xyz"}, {}, 0, 0, nullptr, "start", nullptr, nullptr, "", "", nullptr},
    {TipTest::kContains,
     {"mn"},
     {"kmnq", "mnop"},
     0,
     0,
     nullptr,
     "contain",
     nullptr,
     nullptr,
     "",
     "",
     nullptr},
    {TipTest::kContains,
     {"ro", "rn"},
     {},
     2,
     0,
     nullptr,
     "guarded",
     nullptr,
     nullptr,
     "",
     "",
     nullptr},
    {TipTest::kContains,
     {"gh"},
     {},
     0,
     'u',
     nullptr,
     "neighbour",
     nullptr,
     nullptr,
     "",
     "",
     nullptr},
    {TipTest::kContains, {"jk"}, {}, 0, 0, "fjk", "prefix", nullptr, nullptr, "", "", nullptr},
    {TipTest::kContains, {"vw"}, {}, 0, 0, nullptr, "line", "svw", "+extra", "", "", nullptr},
};
const wubitips::TipLink kKindLink = {kKindRows, sizeof kKindRows / sizeof kKindRows[0]};

TEST(TipRowKinds, EachKindOfTestFiresWhereItShould) {
  struct Case {
    const char* keys;
    const char* want;  // "" for no row
  } const cases[] = {
      {"ab", "equal"},       {"cd", "equal"},   {"abc", ""},
      {"xyz", "start"},      {"xyzq", "start"}, {"qxyz", ""},
      {"amnb", "contain"},   {"mn", "contain"}, {"kmnq", ""},
      {"mnop", ""},          {"rn", ""},        {"aro", "guarded"},
      {"ghk", "neighbour"},  {"ugh", ""},       {"ughgh", "neighbour"},
      {"ajk", "prefix"},     {"fjkl", ""},      {"avw", "line"},
      {"svw", "line+extra"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    CString hint;
    const bool fired = wubitips::FirstMatch(kKindLink, c.keys, hint);
    EXPECT_EQ(fired, c.want[0] != 0);
    EXPECT_EQ(std::string(hint.GetString()), fired ? c.want : "");
  }
}

// ---- The Wubi 86 rows on the shipped dictionaries.
class WubiTips : public typingtest::Typing {
 protected:
  void SetUp() override {
    Start(kvrtest::DistDir(), lookuptest::PinYinSettings());
    cfgInputManager.ExcludeLevel = 10000;
    UseMethod(kXingMa);
    Fresh();
    m_host.focus = typingtest::kFocus;
    dictionary.m_bLookAheadHit = 0;
  }
  std::string Tip(const std::string& keys, int use) {
    CString tip;
    dictionary.m_bLookAheadHit = 0;
    dictionary.GetTipMsg(keys.c_str(), tip, use);
    return lookuptest::ToUtf8(tip);
  }
  // The codes the shipped table holds for a character, in lower case.
  std::set<std::string> CodesOf(const char* ch) {
    CStringArray codes;
    std::set<std::string> out;
    if (dictionary.GetKeysByChar(ch, codes, kXingMa) > 0)
      for (int i = 0; i < codes.GetSize(); ++i) {
        CString code = codes[i];
        code.MakeLower();
        out.insert(code.GetString());
      }
    return out;
  }
  // A code of a character, or one under which a word of the Wubi 86 table
  // is filed.
  bool IsACode(const char* keys) {
    AArray<typCharFatFmt, typCharFatFmt&> hits;
    if (dictionary.LookupExactHelper(keys, hits, 0, kXingMa) > 0) return true;
    dictionary.LookupExactHelper(keys, hits, 1, kXingMa);
    for (int i = 0; i < hits.GetSize(); ++i)
      if (TableWords().count(lookuptest::Text(hits[i])) > 0) return true;
    return false;
  }
  // The words of the Wubi 86 table the shipped data are built from.
  static const std::set<std::string>& TableWords() {
    static const std::set<std::string> words = [] {
      std::set<std::string> out;
      std::ifstream in(std::string(KVR_RIME_DIR) + "/wubi86.dict.yaml");
      std::string line;
      while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos && tab > 3) out.insert(line.substr(0, tab));
      }
      return out;
    }();
    return words;
  }
  std::string LastTip() {
    const auto tips = m_host.Calls("tip ");
    return tips.empty() ? "" : lookuptest::ToUtf8(CString(tips.back().c_str()));
  }
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST_F(WubiTips, EveryRowNamesARealCodeAndFiresOnlyOnItsMistakes) {
  size_t rows = 0;
  std::set<std::string> seen;
  std::set<TipTest> kinds;
  for (const wubitips::TipLink& link : wubitips::kLinks) {
    for (size_t i = 0; i < link.count; ++i) {
      const TipRow& row = link.rows[i];
      const std::string ch = lookuptest::ToUtf8(CString(row.character));
      const std::string hint = lookuptest::ToUtf8(CString(row.hint));
      SCOPED_TRACE(hint);
      ++rows;
      kinds.insert(row.test);
      // The hint speaks of its character and gives the code the shipped
      // table holds for it.
      EXPECT_EQ(hint.find("“" + ch + "”"), 0u);
      EXPECT_NE(hint.find(" " + Upper(row.code)), std::string::npos);
      // So does its English twin, the English UI's.
      ASSERT_NE(row.hintEng, nullptr);
      const std::string english = lookuptest::ToUtf8(CString(row.hintEng));
      EXPECT_EQ(english.find(ch + " is typed " + Upper(row.code)), 0u) << english;
      const std::set<std::string> codes = CodesOf(row.character);
      EXPECT_EQ(codes.count(row.code), 1u) << "not a code of " << ch;
      ASSERT_NE(row.codes[0], nullptr);
      for (const char* mistake : row.codes) {
        if (!mistake) break;
        SCOPED_TRACE(mistake);
        EXPECT_TRUE(seen.insert(mistake).second) << "claimed by an earlier row";
        EXPECT_EQ(codes.count(mistake), 0u) << "a valid code of " << ch;
        EXPECT_FALSE(IsACode(mistake)) << "a code of the table";
        // First match wins: the mistake reaches its own row once the keys
        // are ended; while a longer code may go on from them, no row fires.
        EXPECT_EQ(Tip(mistake, CChnChars::kTipKeysEnded), "注意:" + hint);
        const std::string typing = Tip(mistake, CChnChars::kTipWhileTyping);
        EXPECT_EQ(typing.find("注意:“"), std::string::npos) << typing;
        // A row that tests the start also fires with a key typed after.
        if (row.test == TipTest::kStartsWith) {
          EXPECT_EQ(Tip(std::string(mistake) + "y", CChnChars::kTipKeysEnded), "注意:" + hint);
        }
      }
    }
  }
  EXPECT_EQ(kinds.count(TipTest::kEquals) + kinds.count(TipTest::kStartsWith), 2u);
  EXPECT_GE(rows, 400u);
}

// Well-known mistakes typed as a user types them: the status tip says what
// the right code is, and the right code gets no tip. Keys that a right code
// starts with (TKD of TKDB) get their tip once the user ends them.
TEST_F(WubiTips, TypedMistakesShowTheHint) {
  cfgInputManager.ShowTip = cfgInputManager.ShowTipOnStatusbar = 1;
  struct Case {
    const char* keys;
    bool commit;       // then F1 picks the first candidate
    const char* want;  // in the last status tip; "" for no coding tip
  } const cases[] = {
      {"gghn", false, "注意:“五”输为 GGHG（成字字根：键名，首、次、末笔）"},  // third stroke
      {"nkjy", false, "注意:“强”输为 XKJY（“弓”在 X 键上"},       // a root on the wrong key
      {"hrfk", false, "注意:“年”输为 RHFK（按书写顺序取字根）"},  // against the writing order
      {"rncy", false, "注意:“拔”输为 RDCY，形近的“拨”输为 RNTY"},
      {"tkd", false, ""},  // TKDB may follow: no tip yet
      {"tkdb", false, ""},
      {"tkd", true, "注意:“和”输为 TKG（左右结构，识别码 G）"},
      {"ded", true, "注意:“有”输为 DEF（上下结构，识别码 F）"},
      {"tkg", false, ""},
      {"def", false, ""},
      {"gghg", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + (c.commit ? " F1" : ""));
    Fresh();
    m_host.calls.clear();
    Type(c.keys);
    if (c.commit) {
      const std::string typing = LastTip();
      EXPECT_EQ(typing.find("注意:"), std::string::npos) << typing;
      m_host.calls.clear();
      Press(keysym::kF1);
      ASSERT_EQ(Commits().size(), 1u);
    }
    const std::string last = LastTip();
    if (c.want[0])
      EXPECT_NE(last.find(c.want), std::string::npos) << last;
    else
      EXPECT_EQ(last.find("注意:"), std::string::npos) << last;
  }
}

// Every row fires on its own mistake typed through the key feed: on the
// display of the keys, or, where a longer code may still grow from them
// (WLB of the phrase code WLBP), on the Space that ends them, whether Space
// takes a candidate or finds none to take (then the keys go out as typed).
TEST_F(WubiTips, EveryRowShowsItsHintOnItsTypedMistake) {
  cfgInputManager.ShowTip = cfgInputManager.ShowTipOnStatusbar = 1;
  for (const wubitips::TipLink& link : wubitips::kLinks) {
    for (size_t i = 0; i < link.count; ++i) {
      const TipRow& row = link.rows[i];
      const std::string want = "注意:" + lookuptest::ToUtf8(CString(row.hint));
      for (const char* mistake : row.codes) {
        if (!mistake) break;
        SCOPED_TRACE(mistake);
        Fresh();
        m_host.calls.clear();
        Type(mistake);
        if (LastTip().find(want) != std::string::npos) continue;
        Press(keysym::kSpace);
        EXPECT_NE(LastTip().find(want), std::string::npos) << LastTip();
        if (Commits().empty()) {
          EXPECT_EQ(Keys(), mistake);
        }
      }
    }
  }
}

}  // namespace
