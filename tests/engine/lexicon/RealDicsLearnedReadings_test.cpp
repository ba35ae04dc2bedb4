// Words built over characters of several readings, on the shipped
// dictionaries: once the keys rest and the word is learned, the keys typed
// bring it back first, whichever reading of the character the lexicon
// files it under by itself (ch2py.bin keeps the main readings only).
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/engine/TypingFixture.h"
#include "tests/support/TestPaths.h"

namespace {

class RealLearnedReadings : public typingtest::Typing {
 protected:
  void SetUp() override {
    Start(kvrtest::DistDir(), lookuptest::PinYinSettings());
    FreshForOneClient();
  }
  // Keys, Return to build the word, then the picks; the keys rest and the
  // idle work learns the word.
  void BuildAndRest(const char* keys, const char* picks, bool reChooseTail = false) {
    FreshForOneClient();
    m_host.calls.clear();
    Type(keys);
    ASSERT_EQ(Press(keysym::kReturn), 1);
    for (const char* p = picks; *p; ++p) ASSERT_EQ(Press(static_cast<unsigned long>(*p)), 1);
    if (reChooseTail) {
      Press(keysym::kAltR, typingtest::kRightAlt, "");
      ASSERT_EQ(Press('-', typingtest::kRightAlt), 1);
    }
    m_host.nowMs += 7000;
    m_host.nowSec += 7;
    dictionary.SaveLexiconWhenIdle(m_host.nowSec);
  }
  int PlaceOf(const char* keys, const char* word) {
    FreshForOneClient();
    Type(keys);
    const std::vector<std::string> shown = lookuptest::Texts(dictionary.m_arrChoices);
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i] == word) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(RealLearnedReadings, ABuiltWordComesBackFirstUnderTheReadingTyped) {
  struct Case {
    const char* keys;
    const char* picks;
    bool reChooseTail;
    const char* sent;  // the last commit
    const char* word;
    const char* otherKeys;  // the keys of the reading the lexicon filed
  } const cases[] = {
      {"zenshei", "22", false, "怎誰", "怎誰", "zenshui"},  // 誰 filed under shui only
      {"cenhang", "21", false, "涔行", "涔行", "cenxing"},  // 行 under xing only
      // 谁 picked, 誰 re-chosen: the word learned is the one re-chosen.
      {"zenshei", "21", true, "誰", "怎誰", "zenshui"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " " + c.picks);
    // Each case on the shipped files afresh: the rise a built word's last
    // pick taught in the learned order stays out of the next case's picks.
    dictionary.CloseDictionary();
    for (const char* learned : {"flatAuto.dic", "depend1.map", "depend2.map"})
      std::remove(Path(learned).c_str());
    SetUp();
    BuildAndRest(c.keys, c.picks, c.reChooseTail);
    ASSERT_FALSE(Commits().empty());
    EXPECT_EQ(Commits().back(), std::string("commit 1/2 ") + c.sent);
    EXPECT_EQ(PlaceOf(c.keys, c.word), 0);
    EXPECT_EQ(PlaceOf(c.otherKeys, c.word), 0) << "still under its own reading";
  }
}

}  // namespace
