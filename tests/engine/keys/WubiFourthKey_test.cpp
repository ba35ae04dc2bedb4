// The fourth Wubi key on the shipped dictionaries and the settings kvr
// ships with: keys that are a code of the table, or begin one, stay typed
// with the pane showing, whatever keys repeat in them; a key typed again
// picks a shorter code's character by its reading only where the keys
// with it are no code (Wubi 86 codes of a character, or words by their
// word code). The doubled key took whole codes for picks: xejj (蠡 XEJJ)
// sent 级 of XE at the fourth key, brgg (隍 BRGG) 孤 of BR.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/lookup/KeyScan.h"
#include "tests/engine/TypingFixture.h"

namespace {

using V = std::vector<std::string>;

constexpr size_t kCodeKeys = 4;

// What a profile without [Config] gives, in Wubi: tips on the status bar,
// phrases, common characters only (usage rank below 1000), full width,
// Chinese punctuation and forecasts.
typInputSettings ShippedWubiSettings() {
  typInputSettings s = lookuptest::PinYinSettings();
  s.InputMthd = kXingMa;
  s.ExcludeLevel = 1000;
  s.ShowTip = s.ShowTipOnStatusbar = 1;
  s.FullSize = s.UseChnPunctMark = 1;
  s.useZiCiForecast = 1;
  s.TipAtStart = 1;
  return s;
}

class WubiFourthKey : public typingtest::Typing {
 protected:
  void SetUp() override {
    Start(kvrtest::DistDir(), ShippedWubiSettings());
    FreshForOneClient();
  }
  void Idle() {
    dictionary.ResetChnInput(1, 0, 1);
    m_host.calls.clear();
  }
  V Texts() {
    V out;
    for (const std::string& c : Commits()) out.push_back(c.substr(c.find(' ', 7) + 1));
    return out;
  }
  std::string ShownFirst() {
    const auto& list =
        dictionary.m_arrChoices.GetSize() ? dictionary.m_arrChoices : dictionary.m_arrSegChoices;
    return list.GetSize() ? lookuptest::Text(list[0]) : "";
  }
};

// Typed key by key, then Spaces: what reached the client at the fourth
// key, what stays typed and shown, and what the Spaces send.
TEST_F(WubiFourthKey, WholeCodesStayTypedAndADoubledKeyPicksOnlyOverNoCode) {
  struct Case {
    const char* keys;
    V atFourthKey;      // sent by the fourth key
    const char* held;   // keys typed after it
    const char* shown;  // first candidate shown while keys are held
    V afterSpace;       // sent by one Space
  } const cases[] = {
      // 蠡 and 劙 are rare (shown as the row of their code), and 级 is XE.
      {"xejj", {}, "xejj", "蠡", {"蠡"}},
      // 隍 is BRGG; 孤 of BR is read gu.
      {"brgg", {}, "brgg", "隍", {"隍"}},
      // Word codes: 窗口 PWKK, and XEJJ typed to its end by keys that
      // repeat.
      {"pwkk", {}, "pwkk", "窗口", {"窗口"}},
      // No code is cmgg: the g typed again picks 观 of CM, read guan.
      {"cmgg", {"观"}, "", "", {"　"}},
      // A code whose last keys differ, for comparison.
      {"xeyy", {}, "xeyy", "级", {"级"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Idle();
    Type(c.keys);
    EXPECT_EQ(Texts(), c.atFourthKey);
    EXPECT_EQ(Keys(), c.held);
    if (*c.held) {
      EXPECT_EQ(ShownFirst(), c.shown);
    }
    m_host.calls.clear();
    EXPECT_EQ(Press(keysym::kSpace), 1);
    EXPECT_EQ(Texts(), c.afterSpace);
    EXPECT_EQ(Keys(), "");
  }
}

// Typing on after a code that repeats its keys: nothing goes out before a
// key that asks for it. Return over two codes builds a word of them, a
// Space for each part.
TEST_F(WubiFourthKey, TypingOnSendsNothingBeforeAKeyAsksForIt) {
  Type("xejjgggg");
  EXPECT_TRUE(Commits().empty());
  EXPECT_EQ(Keys(), "xejjgggg");
  EXPECT_EQ(Press(keysym::kReturn), 1);
  EXPECT_TRUE(Commits().empty());
  EXPECT_NE(dictionary.m_nZuCiMode, 0);
  Press(keysym::kSpace);
  EXPECT_TRUE(Commits().empty());
  Press(keysym::kSpace);
  EXPECT_EQ(Texts(), V{"蠡王"});
  EXPECT_EQ(Keys(), "");
}

// The codes of the table as the reverse lookup reads them: every code of
// every GBK character (GetKeysByChar walks the character-to-keys data, not
// the code index the key handler asks) and the keys of four or fewer of
// the phrase index, in lower case, with every beginning of each.
std::set<std::string> CodeBeginnings(CChnChars& e) {
  std::set<std::string> out;
  auto add = [&out](std::string k) {
    for (char& ch : k) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    for (size_t n = 1; n <= k.size(); ++n) out.insert(k.substr(0, n));
  };
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const char ch[3] = {static_cast<char>(lead), static_cast<char>(trail), 0};
      CStringArray keys;
      if (e.GetKeysByChar(ch, keys, kXingMa) <= 0) continue;
      for (int i = 0; i < keys.GetSize(); ++i)
        if (keys[i].GetLength() <= static_cast<int>(kCodeKeys)) add(keys[i].GetString());
    }
  const keyscan::KeyList phrases = keyscan::CiZuList(e, kXingMa);
  keyscan::Record r;
  for (uint32_t pos = 0; phrases.Loaded() && keyscan::ReadRecord(phrases, pos, r); pos = r.next)
    if (r.keyLen <= kCodeKeys) add(std::string(r.Key(phrases), r.keyLen));
  return out;
}

// Four-key strings against the code list: every code whose last key
// repeats the third (the keys the doubled key took for picks), and random
// strings, half with a repeated last key. A string that is a code (or
// begins one) sends nothing at any key and stays typed; any other sends
// nothing at its fourth key unless that key repeats the third, and then
// one character read with that key, of a code that begins with the first
// two keys, which takes every key.
TEST_F(WubiFourthKey, FourKeyStringsAgainstTheCodeList) {
  const std::set<std::string> codes = CodeBeginnings(dictionary);
  ASSERT_GT(codes.size(), 10000u);
  std::vector<std::string> strings;
  for (const std::string& k : codes)
    if (k.size() == kCodeKeys && k[2] == k[3]) strings.push_back(k);
  std::mt19937 rng(20261215);
  const char kLetters[] = "abcdefghijklmnopqrstuvwxy";
  for (int t = 0; t < 1000; ++t) {
    std::string keys;
    for (size_t i = 0; i < kCodeKeys; ++i) keys += kLetters[rng() % 25];
    if (t % 2) keys[3] = keys[2];
    strings.push_back(keys);
  }
  int codesTyped = 0, picks = 0;
  for (const std::string& keys : strings) {
    SCOPED_TRACE(keys);
    const bool code = codes.count(keys) > 0;
    Idle();
    Type(keys.substr(0, 3).c_str());
    const size_t before = Commits().size();
    Type(keys.substr(3).c_str());
    const V all = Texts();
    const V atFourth(all.begin() + static_cast<long>(before), all.end());
    if (code) {
      ++codesTyped;
      EXPECT_TRUE(all.empty()) << "a code sent " << all[0];
      EXPECT_EQ(Keys(), keys);
      continue;
    }
    if (atFourth.empty()) continue;
    ++picks;
    ASSERT_EQ(keys[2], keys[3]) << "sent " << atFourth[0];
    ASSERT_EQ(atFourth.size(), 1u);
    EXPECT_EQ(Keys(), "");
    const CString gbk = lookuptest::ToGbk(atFourth[0]);
    ASSERT_EQ(gbk.GetLength(), 2);
    CStringArray readings, shapes;
    bool readWithKey = false, codeBegins = false;
    dictionary.GetKeysByChar(gbk, readings, kPinYin);
    for (int i = 0; i < readings.GetSize(); ++i)
      readWithKey |= tolower(static_cast<unsigned char>(readings[i][0])) == keys[3];
    dictionary.GetKeysByChar(gbk, shapes, kXingMa);
    for (int i = 0; i < shapes.GetSize(); ++i) {
      CString s = shapes[i];
      s.MakeLower();
      codeBegins |= s.Left(2) == CString(keys.substr(0, 2).c_str());
    }
    EXPECT_TRUE(readWithKey) << atFourth[0];
    EXPECT_TRUE(codeBegins) << atFourth[0];
  }
  // The strings met both kinds.
  EXPECT_GT(codesTyped, 1000);
  EXPECT_GT(picks, 0);
}

}  // namespace
