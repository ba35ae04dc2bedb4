// Re-choosing and picking from the last commit on the shipped
// dictionaries: counted by the characters the client received (a V-mode
// symbol is one byte, 卡拉OK has two ASCII letters), and never a shorter
// item that would lose the keys of the rest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/commit/CommitText.h"
#include "tests/engine/TypingFixture.h"

namespace {

using typingtest::kRightAlt;
using V = std::vector<std::string>;
using FatList = AArray<typCharFatFmt, typCharFatFmt&>;

class ReChoice : public typingtest::Typing {
 protected:
  void SetUp() override {
    Start(kvrtest::DistDir(), lookuptest::PinYinSettings());
    Restart();
  }
  void Restart() { FreshForOneClient(); }
  int RightAlt(unsigned long key) {
    Press(keysym::kAltR, kRightAlt, "");
    return Press(key, kRightAlt);
  }
  V Texts() {
    V out;
    for (const std::string& c : Commits()) out.push_back(c.substr(c.find(' ', 7) + 1));
    return out;
  }
  size_t BackSpaces() { return m_host.Calls("forward").size(); }
};

TEST(CommitChars, CountedAsTheClientReceivesThem) {
  struct Case {
    const char* utf8;
    int chars;
  } const cases[] = {{"$", 1}, {"中国", 2}, {"卡拉OK", 4}, {"T恤", 2}, {"", 0}};
  for (const Case& c : cases) {
    const CString gbk = lookuptest::ToGbk(c.utf8);
    EXPECT_EQ(CharsIn(gbk), c.chars) << c.utf8;
  }
  const CString karaoke = lookuptest::ToGbk("卡拉OK");
  EXPECT_EQ(lookuptest::ToUtf8(CharsOf(karaoke, 2, 1)), "O");
  EXPECT_EQ(lookuptest::ToUtf8(CharsOf(karaoke, 1, 2)), "拉O");
  EXPECT_EQ(lookuptest::ToUtf8(CharsOf(karaoke, 3, 5)), "K");
}

// The last commit as a pick from list at index: what a selection key
// leaves for the re-choice.
void Committed(FatList& list, int index) {
  FatList copy;
  copy.Copy(list);
  dictionary.InitReSelectionData(index, typingtest::kFocus, copy);
  dictionary.m_lastCommit = copy[index];
}

// A V-mode word of one byte (a keyword file may name "$" for vhuobi) is
// one character to erase: re-choosing replaces it instead of doing
// nothing.
TEST_F(ReChoice, AOneByteWordIsReChosen) {
  FatList words;
  for (char c : {'$', '@'}) {
    typCharFatFmt word = typCharFatFmt::Char(static_cast<uint8_t>(c), 0);
    words.Add(word);
  }
  Committed(words, 0);
  EXPECT_EQ(RightAlt('-'), 1);
  EXPECT_EQ(BackSpaces(), 1u);
  EXPECT_EQ(Texts(), V{"@"});
}

// A right-Alt digit on a committed 卡拉OK picks by characters: '3' is the
// letter O, and the four characters are erased; a second pick erases the
// one character the first left.
TEST_F(ReChoice, ThePickSplitsAWordWithLettersByCharacters) {
  dictionary.m_strNumCi = lookuptest::ToGbk("卡拉OK");
  typCharFatFmt karaoke;
  karaoke.kind = kFatNumCi;
  FatList list;
  list.Add(karaoke);
  typCharFatFmt ka = typCharFatFmt::Char(0xBF, 0xA8);  // 卡
  list.Add(ka);
  Committed(list, 0);
  EXPECT_EQ(RightAlt('3'), 1);
  EXPECT_EQ(BackSpaces(), 4u);
  EXPECT_EQ(Texts(), V{"O"});
  EXPECT_EQ(RightAlt('2'), 1);
  EXPECT_EQ(BackSpaces(), 5u);
  EXPECT_EQ(Texts(), (V{"O", "拉"}));
  dictionary.m_strNumCi.Empty();
}

// Re-choosing a committed phrase never offers an item spelled by a
// beginning of the keys: 北京 in place of 北京大学 would lose the keys of
// 大学. An item matched against all of them (a near row such as 北京队,
// whose pick takes every key) may be offered.
TEST_F(ReChoice, AReChoiceCoversEveryKeyTyped) {
  struct Case {
    const char* keys;
    const char* committed;
    std::vector<std::string> shorter;  // spelled by a beginning of the keys
  } const cases[] = {{"beijingdaxue", "北京大学", {"北京", "被", "北"}},
                     {"zhongguoren", "中国人", {"中国", "中"}},
                     {"shiji", "实际", {"是", "时"}}};
  size_t reChoices = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Restart();
    Type(c.keys);
    ASSERT_EQ(Press(keysym::kSpace), 1);
    ASSERT_EQ(Texts(), V{c.committed});
    for (int i = 0; i < 4; ++i) RightAlt('-');
    const V texts = Texts();
    reChoices += texts.size() - 1;
    size_t erased = 0;
    for (size_t i = 1; i < texts.size(); ++i) {
      for (const std::string& s : c.shorter) EXPECT_NE(texts[i], s);
      erased += static_cast<size_t>(lookuptest::ToGbk(texts[i - 1]).GetLength() / 2);
    }
    // Each re-choice erases the whole text it replaces.
    EXPECT_EQ(BackSpaces(), erased);
  }
  // shiji has other items of every key (世纪, 时机, ...): the checks above
  // ran on real re-choices.
  EXPECT_GE(reChoices, 1u);
}

}  // namespace
