// The order of a Wubi 86 word code that is also a character's full code, on
// the fixture tests/engine/fixtures/shape_order_dict built by the data
// generator: where the table weighs the word over the character (但是 and
// 倡 under WJJG) the word comes first; where the character weighs more (衫
// and 实用 under PUET) the character does, as it always did.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/engine/TypingFixture.h"

namespace {

class ShapeTableOrder : public typingtest::Typing {
 protected:
  void SetUp() override {
    Start(lookuptest::FixtureDir("shape_order_dict"), lookuptest::XingMaSettings());
    Fresh();
    m_host.focus = typingtest::kFocus;
    memset(&dictionary.m_fwdEvent, 0, sizeof dictionary.m_fwdEvent);
    dictionary.m_fwdEvent.connect_id = 1;
    dictionary.m_fwdEvent.icid = 2;
    ASSERT_EQ(cfgInputManager.useCizu, 1) << "the shape code's phrase index is loaded";
  }
  // The exact hits of a code, in the order shown.
  std::vector<std::string> Exact(const char* keys) {
    lookuptest::FatList out;
    dictionary.m_strKeySeq = keys;
    dictionary.LookupExact(keys, out, 0);
    return lookuptest::Texts(out);
  }
};

}  // namespace

TEST_F(ShapeTableOrder, TheTablesWeightsOrderCharactersAndWordsAlike) {
  struct Case {
    const char* keys;
    std::vector<std::string> want;
  } const cases[] = {
      {"wjjg", {"但是", "倡"}},    // the word weighs more
      {"puet", {"衫", "实用"}},    // the character weighs more
      {"nttf", {"改造", "发行"}},  // two words, by the table's weights
      {"q", {"我"}},               // a simple code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(Exact(c.keys), c.want);
  }
}

// Typed: the code and Space commit the first; the digit 2 the second. A
// fifth key leaves the code's candidates as rows, the word's first: Space
// sends it and keeps the fifth key.
TEST_F(ShapeTableOrder, SpaceTakesTheHeavierWordAndTwoTheCharacter) {
  struct Case {
    const char* keys;
    unsigned long key;
    const char* want;
    const char* left;
  } const cases[] = {
      {"wjjg", keysym::kSpace, "但是", ""}, {"wjjg", '2', "倡", ""},
      {"puet", keysym::kSpace, "衫", ""},   {"wjjgq", keysym::kSpace, "但是", "q"},
      {"puetq", keysym::kSpace, "衫", "q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys << " " << c.key);
    Fresh();
    Type(c.keys);
    EXPECT_EQ(Press(c.key), 1);
    EXPECT_EQ(Commits(), std::vector<std::string>{std::string("commit 1/2 ") + c.want});
    EXPECT_EQ(Keys(), c.left);
  }
}
