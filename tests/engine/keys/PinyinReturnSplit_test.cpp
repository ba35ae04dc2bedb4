// Return on pinyin keys that are no whole syllables, on the shipped
// dictionaries: where the first part ends, where each pick leaves the keys,
// and how PgUp, '\' and PgDn move the part's end, as a user meets them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/TypingFixture.h"
#include "tests/support/TestPaths.h"

namespace {

class PinyinReturn : public typingtest::Typing {
 protected:
  void SetUp() override {
    Start(kvrtest::DistDir(), lookuptest::PinYinSettings());
    FreshForOneClient();
  }
  std::string Unused() {
    CString s;
    dictionary.GetZuCiUnusedKeys(s);
    return std::string(s);
  }
};

// Return cuts the keys at their longest start, shorter than them all, that
// has candidates; each Space fills the part and moves on to the rest.
TEST_F(PinyinReturn, TheFirstPartIsTheLongestStartWithCandidates) {
  struct Case {
    const char* keys;
    const char* firstPart;
    const char* word;
  } const cases[] = {
      {"jisuan", "jisu", "激素按"},  // ji·su as one phrase, then an
      {"shu", "sh", "时候是"},       // s and h as initials, then u
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Fresh();
    Type(c.keys);
    ASSERT_EQ(Press(keysym::kReturn), 1);
    EXPECT_EQ(Keys(), c.firstPart);
    for (int i = 0; i < 8 && Commits().empty(); ++i) Press(keysym::kSpace);
    EXPECT_EQ(Commits(), std::vector<std::string>{std::string("commit 1/2 ") + c.word});
  }
}

// PgUp shrinks the part by a syllable and '\' by a key; PgDn takes in the
// next syllable of the rest and Right its next key. No key is lost on the way.
TEST_F(PinyinReturn, PageKeysMoveThePartsEnd) {
  Type("jisuan");
  ASSERT_EQ(Press(keysym::kReturn), 1);
  ASSERT_EQ(Keys(), "jisu");
  const struct {
    unsigned long key;
    const char* part;
    const char* unused;
  } steps[] = {
      {keysym::kPrior, "ji", "suan"},
      {keysym::kNext, "jisuan", ""},
      {'\\', "jisua", "n"},
      {keysym::kRight, "jisuan", ""},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.part);
    EXPECT_EQ(Press(s.key), 1);
    EXPECT_EQ(Keys(), s.part);
    EXPECT_EQ(Unused(), s.unused);
  }
  EXPECT_TRUE(Commits().empty());
}

}  // namespace
