// Picks whose characters cannot reach the client, on the shipped
// dictionaries: a client that reads Big5 only has no code for 叁 (one of
// the GB2312 characters Big5 lacks), and its commit would be held back
// whole. The pick is refused instead, with a beep and a tip naming the
// character, and the keys and their candidates stay for another pick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/TypingFixture.h"

namespace {

using V = std::vector<std::string>;

class Big5Picks : public typingtest::Typing {
 protected:
  void SetUp() override {
    Start(kvrtest::DistDir(), lookuptest::PinYinSettings());
    FreshForOneClient();
  }
  void TearDown() override { m_host.readsBig5 = false; }

  // The digit that picks text (UTF-8) on the first page of the candidates
  // shown now; 0 when it is not there.
  unsigned long DigitOf(const char* utf8) {
    const CString want = lookuptest::ToGbk(utf8);
    const int n = std::min(dictionary.m_arrChoices.GetSize(), 10);
    for (int i = 0; i < n; ++i) {
      CString text;
      FatFmt2NmlChar(dictionary.m_arrChoices[i], text);
      if (text == want) return i == 9 ? '0' : static_cast<unsigned long>('1' + i);
    }
    return 0;
  }
  V Texts() {
    V out;
    for (const std::string& c : Commits()) out.push_back(c.substr(c.find(' ', 7) + 1));
    return out;
  }
};

TEST_F(Big5Picks, ACharacterWithoutBig5IsNotPickedForABig5Client) {
  struct Case {
    const char* keys;
    bool big5Client;
    V committed;  // after the pick of 叁
  } const cases[] = {
      {"san", true, {}},
      {"san", false, {"叁"}},
      // A word: 叁 as its first character would have sent 叁十 whole.
      {"sanshi", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + (c.big5Client ? " big5" : " wide"));
    Fresh();
    m_host.readsBig5 = c.big5Client;
    Type(c.keys);
    const unsigned long digit = DigitOf("叁");
    ASSERT_NE(digit, 0u) << "叁 is not on the first page";
    m_host.calls.clear();
    EXPECT_EQ(Press(digit), 1);
    EXPECT_EQ(Texts(), c.committed);
    if (!c.big5Client) continue;
    EXPECT_EQ(Keys(), c.keys) << "the keys stay";
    EXPECT_EQ(dictionary.m_nZuCiMode, 0) << "no word was started with 叁";
    EXPECT_EQ(m_host.Calls("beep").size(), 1u);
    const V tips = m_host.Calls("tip ");
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_NE(lookuptest::ToUtf8(CString(tips[0].c_str())).find("叁"), std::string::npos)
        << "the tip names the character";
    // Another pick from the same candidates goes through.
    const unsigned long three = DigitOf(c.keys == std::string("san") ? "三" : "三十");
    ASSERT_NE(three, 0u);
    Press(three);
    EXPECT_EQ(Texts(), V{c.keys == std::string("san") ? "三" : "三十"});
    EXPECT_EQ(Keys(), "");
  }
}

}  // namespace
