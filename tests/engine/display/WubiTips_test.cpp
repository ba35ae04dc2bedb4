// The shape-code rows of the coding tips against the shipped Wubi 86
// dictionaries: every hint gives a code the table holds for its character,
// no row fires on a code of the table, and typing a known mistake shows the
// hint in the status tip.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/internal/WubiTipRules.h"
#include "tests/engine/TypingFixture.h"
#include "tests/support/TestPaths.h"

namespace {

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
  std::string Tip(const char* keys) {
    CString tip;
    dictionary.m_bLookAheadHit = 0;
    dictionary.GetTipMsg(keys, tip, 1);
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
  bool IsACode(const char* keys) {
    AArray<typCharFatFmt, typCharFatFmt&> hits;
    return dictionary.LookupExactHelper(keys, hits, 0, kXingMa) > 0 ||
           dictionary.LookupExactHelper(keys, hits, 1, kXingMa) > 0;
  }
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST_F(WubiTips, EveryRowNamesARealCodeAndFiresOnlyOnItsMistakes) {
  size_t rows = 0;
  std::set<std::string> seen;
  for (const wubitips::TipLink& link : wubitips::kLinks) {
    for (size_t i = 0; i < link.count; ++i) {
      const wubitips::TipRow& row = link.rows[i];
      const std::string ch = lookuptest::ToUtf8(CString(row.character));
      const std::string hint = lookuptest::ToUtf8(CString(row.hint));
      SCOPED_TRACE(hint);
      ++rows;
      // The hint speaks of its character and gives the code the shipped
      // table holds for it.
      EXPECT_EQ(hint.find("“" + ch + "”"), 0u);
      EXPECT_NE(hint.find(" " + Upper(row.code)), std::string::npos);
      const std::set<std::string> codes = CodesOf(row.character);
      EXPECT_EQ(codes.count(row.code), 1u) << "not a code of " << ch;
      ASSERT_NE(row.mistakes[0], nullptr);
      for (const char* mistake : row.mistakes) {
        if (!mistake) break;
        SCOPED_TRACE(mistake);
        EXPECT_TRUE(seen.insert(mistake).second) << "claimed by an earlier row";
        EXPECT_EQ(codes.count(mistake), 0u) << "a valid code of " << ch;
        EXPECT_FALSE(IsACode(mistake)) << "a code of the table";
        // First match wins: the mistake reaches its own row.
        EXPECT_EQ(Tip(mistake), "注意:" + hint);
      }
    }
  }
  EXPECT_GE(rows, 300u);
}

// Well-known mistakes typed as a user types them: the status tip says what
// the right code is, and the right code gets no tip.
TEST_F(WubiTips, TypedMistakesShowTheHint) {
  cfgInputManager.ShowTip = cfgInputManager.ShowTipOnStatusbar = 1;
  struct Case {
    const char* keys;
    const char* want;  // in the last status tip; "" for no coding tip
  } const cases[] = {
      {"tkd", "注意:“和”输为 TKG（左右结构，识别码 G）"},  // the shape taken as mixed
      {"ded", "注意:“有”输为 DEF（上下结构，识别码 F）"},
      {"gghn", "注意:“五”输为 GGHG（成字字根：键名，首、次、末笔）"},  // third stroke, not the last
      {"tkg", ""},
      {"def", ""},
      {"gghg", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Fresh();
    m_host.calls.clear();
    Type(c.keys);
    const auto tips = m_host.Calls("tip ");
    const std::string last = tips.empty() ? "" : lookuptest::ToUtf8(CString(tips.back().c_str()));
    if (c.want[0])
      EXPECT_NE(last.find(c.want), std::string::npos) << last;
    else
      EXPECT_EQ(last.find("注意:"), std::string::npos) << last;
  }
}

}  // namespace
