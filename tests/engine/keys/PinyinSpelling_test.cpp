// The syllables lüe and nüe typed lue and nue (engine/PinyinSpelling.h): the
// rule on key strings, and typing on the shipped dictionaries, where the
// dictionaries key them lve and nve.
#include <gtest/gtest.h>

#include "engine/PinyinSpelling.h"
#include "tests/engine/TypingFixture.h"
#include "tests/support/TestPaths.h"

namespace {

using lookuptest::Text;

TEST(PinyinSpelling, LueAndNueAreSpelledAsKeyedUnlessAnApostropheParts) {
  cfgInputManager = lookuptest::PinYinSettings();
  struct Case {
    const char* typed;
    const char* spelled;
  } const cases[] = {
      {"lue", "lve"},         {"nue", "nve"},       {"lu'e", "lu'e"},       {"nu'e", "nu'e"},
      {"lueluo", "lveluo"},   {"yuelue", "yuelve"}, {"nueceng", "nveceng"}, {"lulue", "lulve"},
      {"lue'nue", "lve'nve"}, {"lve", "lve"},       {"lun", "lun"},         {"xue", "xue"},
      {"jue", "jue"},         {"ue", "ue"},         {"lu", "lu"},           {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CString keys(c.typed);
    const int n = pinyinspell::SpellTypedKeys(keys);
    EXPECT_EQ(std::string(keys.GetString()), c.spelled);
    EXPECT_EQ(keys.GetLength(), static_cast<int>(strlen(c.typed))) << "positions stay";
    EXPECT_EQ(n > 0, std::string(c.typed) != c.spelled);
  }
}

// ShuangPin keys become full pinyin by their own tables, V-mode keys are
// keywords, and shape codes are no pinyin: none is spelled.
TEST(PinyinSpelling, OnlyFullPinyinKeysAreSpelled) {
  typInputSettings full = lookuptest::PinYinSettings();
  typInputSettings shuangPin = full;
  shuangPin.ShuangPin = 1;
  typInputSettings nonStandard = full;
  nonStandard.StdPinYin = 0;
  typInputSettings shape = full;
  shape.InputMthd = kXingMa;
  struct Case {
    const char* name;
    typInputSettings settings;
    const char* typed;
    const char* spelled;
  } const cases[] = {
      {"full pinyin", full, "lue", "lve"}, {"ShuangPin", shuangPin, "lue", "lue"},
      {"V-mode", full, "vlue", "vlue"},    {"v without the V-mode", nonStandard, "vlue", "vlve"},
      {"shape code", shape, "lue", "lue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cfgInputManager = c.settings;
    CString keys(c.typed);
    pinyinspell::SpellTypedKeys(keys);
    EXPECT_EQ(std::string(keys.GetString()), c.spelled);
  }
  cfgInputManager = full;
}

class RealSpelling : public typingtest::Typing {
 protected:
  void SetUp() override { StartWith(lookuptest::PinYinSettings()); }
  void StartWith(const typInputSettings& s) {
    Start(kvrtest::DistDir(), s);
    FreshForOneClient();
  }
  std::string First() {
    return dictionary.m_arrChoices.GetSize() > 0 ? Text(dictionary.m_arrChoices[0]) : "";
  }
  std::vector<std::string> Shown() { return lookuptest::Texts(dictionary.m_arrChoices); }
};

// lue and nue give what lve and nve give, as characters, phrases, initials
// with a last syllable and with fuzzy pinyin; the key pane keeps the keys
// as typed. lu'e stays lu and e.
TEST_F(RealSpelling, LueAndNueGiveWhatLveAndNveGive) {
  typInputSettings fuzzy = lookuptest::PinYinSettings();
  fuzzy.fuzziPY = fuzzy.lr_fuzzy = 1;
  struct Case {
    const char* typed;
    const char* keyed;
    const char* want;  // a candidate of both
    bool fuzzyToo;     // also in fuzzy pinyin
  } const cases[] = {
      {"lue", "lve", "略", true},
      {"nue", "nve", "虐", true},
      {"nueji", "nveji", "疟疾", true},
      {"yuelue", "yuelve", "约略", true},
      // Initials with a last syllable: fuzzy pinyin lists no such words.
      {"zlue", "zlve", "战略", false},
  };
  for (const bool fuzzyOn : {false, true}) {
    SCOPED_TRACE(fuzzyOn ? "fuzzy pinyin" : "pinyin");
    if (fuzzyOn) StartWith(fuzzy);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      FreshForOneClient();
      Type(c.keyed);
      const std::vector<std::string> keyed = Shown();
      if (!fuzzyOn || c.fuzzyToo) {
        EXPECT_TRUE(lookuptest::Contains(keyed, c.want));
      }
      FreshForOneClient();
      Type(c.typed);
      EXPECT_EQ(Keys(), c.typed) << "the keys as typed";
      EXPECT_EQ(Shown(), keyed);
    }
  }
  StartWith(lookuptest::PinYinSettings());
  Type("lu'e");
  EXPECT_EQ(First(), "蓼莪") << "lu and e";
  EXPECT_FALSE(lookuptest::Contains(Shown(), "略"));
}

TEST_F(RealSpelling, LueAndNueAreSyllablesOfFullPinyinOnly) {
  for (const char* s : {"lue", "nue", "lve", "nve"}) EXPECT_EQ(dictionary.IsPYProper(s), 1) << s;
  EXPECT_EQ(dictionary.IsPYProper("lu'e"), 0);
  cfgInputManager.ShuangPin = 1;
  EXPECT_EQ(dictionary.IsPYProper("lue"), 0) << "ShuangPin";
  EXPECT_EQ(dictionary.IsPYProper("lve"), 1);
  cfgInputManager.ShuangPin = 0;
  EXPECT_EQ(dictionary.IsPYProper("lue"), 1);
}

// Space commits the character; in phrase building lue and nue are
// segments of their own, so the word closes once each has its character
// (nueceng left the word open: nu, then e and ceng).
TEST_F(RealSpelling, LueAndNueCommitAndBuildWords) {
  Type("lue");
  ASSERT_EQ(Press(keysym::kSpace), 1);
  Type("nue");
  ASSERT_EQ(Press(keysym::kSpace), 1);
  EXPECT_EQ(Commits(), (std::vector<std::string>{"commit 1/2 略", "commit 1/2 虐"}));

  struct Case {
    const char* keys;
    const char* firstSegment;
    const char* word;
  } const cases[] = {{"nueceng", "nue", "虐曾"}, {"lueguonue", "lue", "略过虐"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FreshForOneClient();
    m_host.calls.clear();
    Type(c.keys);
    ASSERT_EQ(Press(keysym::kReturn), 1);
    ASSERT_NE(dictionary.m_nZuCiMode, 0);
    EXPECT_EQ(Keys(), c.firstSegment);
    for (int i = 0; i < 4 && dictionary.m_nZuCiMode; ++i) ASSERT_EQ(Press('1'), 1);
    EXPECT_EQ(dictionary.m_nZuCiMode, 0) << "the word is closed";
    EXPECT_EQ(Commits(), std::vector<std::string>{std::string("commit 1/2 ") + c.word});
    EXPECT_EQ(Keys(), "");
  }
}

}  // namespace
