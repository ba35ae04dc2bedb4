// The status tip of each candidate display: the help line that rotates
// over twelve displays, the fixed help lines that come first, and the
// coding tip.
#include <gtest/gtest.h>

#include "tests/engine/ChoiceFixture.h"

namespace {

const char kZuCiLine[] = "☆按<右Alt>或回车键可进入自动组词.";
const char kZuCiInsertLine[] = "☆按<右Alt>或回车键或插入键Insert可进入自动组词.";
const char* const kRotating[] = {
    kZuCiLine,
    kZuCiLine,
    kZuCiLine,
    "☆按Shift+空格或<左Alt>+空格或<右Alt>+E可将已输字母按英文处理.",
    "☆按Shift+空格 可将已输字母按英文输入(并加一空格)。",
    "☆按<左Alt>+空格 可将已输字母按英文输入.",
    "☆按Shift+空格或<左Alt>+空格将已输字母按英文处理,并进入英数状态.",
    "☆按<右Alt>+E 或<右Alt>+[ 将已输字母按英文处理(但不进英数状态).",
    "☆按左右和上下箭头可移动输入字母串时的插入点. 上下箭头每次走一个字.",
    kZuCiLine,
    kZuCiLine,
    kZuCiLine,
};

class StatusTips : public choicetest::Engine {
 protected:
  void SetUp() override { StartPinYin(choicetest::TipsOn(lookuptest::PinYinSettings())); }
  std::string Display(const char* keys) {
    Keys(keys);
    dictionary.ShowChoiceList(0, 0);
    return Last("tip ");
  }
};

}  // namespace

TEST_F(StatusTips, HelpLineRotatesOverTwelveDisplays) {
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 12; ++i) {
      SCOPED_TRACE(testing::Message() << round << "/" << i);
      const std::string tip = Display("qqq");
      EXPECT_NE(tip.find(kRotating[i]), std::string::npos) << tip;
    }
  EXPECT_EQ(nRotate, 0);
}

// Under the English UI the status line is English: the help lines, the
// reading of the best row and the paging hint.
TEST_F(StatusTips, EnglishUiShowsEnglishLines) {
  const char* const english[] = {"Right Alt or Return starts building a word.", "as English",
                                 "move the insert point"};
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    cfgInputManager.ChnUI = 0;
    const std::string tip = Display("qqq");
    cfgInputManager.ChnUI = 1;
    bool found = false;
    for (const char* line : english) found = found || tip.find(line) != std::string::npos;
    EXPECT_TRUE(found) << tip;
    for (const char* chinese : {"按", "拼为", "用 <"})
      EXPECT_EQ(tip.find(chinese), std::string::npos) << tip;
  }
  EXPECT_EQ(nRotate, 0);
}

TEST_F(StatusTips, TwoKeysGetNoHelpLine) {
  const std::string tip = Display("qq");
  EXPECT_EQ(tip.find("☆"), std::string::npos) << tip;
  EXPECT_EQ(nRotate, 0);
}

TEST_F(StatusTips, InsertPointBeforeTheEndNamesInsert) {
  Keys("qqq");
  dictionary.m_nInsertPt = 1;
  dictionary.ShowChoiceList(0, 0);
  EXPECT_NE(Last("tip ").find(kZuCiInsertLine), std::string::npos);
}

// In the shape code Return gives the keys of one code (four keys at most)
// as typed and builds a word of longer keys: the line in the phrase
// building slots says which.
TEST_F(StatusTips, ShapeCodeLineSaysWhatReturnDoes) {
  StartXingMa(choicetest::TipsOn(lookuptest::XingMaSettings()));
  struct Case {
    const char* keys;
    const char* line;
  } const cases[] = {{"qqq", "☆按<右Alt>或回车键可将已输字母按英文输入."},
                     {"qqqq", "☆按<右Alt>或回车键可将已输字母按英文输入."},
                     {"qqqqq", kZuCiLine}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    nRotate = 0;
    const std::string tip = Display(c.keys);
    EXPECT_NE(tip.find(c.line), std::string::npos) << tip;
    EXPECT_EQ(tip.find(c.line == kZuCiLine ? "英文输入" : "组词"), std::string::npos) << tip;
  }
}

TEST_F(StatusTips, ShuangPinLeavesOutTheBracketKey) {
  cfgInputManager.ShuangPin = 1;
  nRotate = 7;
  const std::string tip = Display("qqq");
  EXPECT_NE(tip.find("☆按<右Alt>+E 将已输字母按英文处理(但不进英数状态)."), std::string::npos)
      << tip;
}

TEST_F(StatusTips, FixedHelpLinesComeFirst) {
  dictionary.m_nZuCiMode = 1;
  EXPECT_NE(Display("qqq").find("☆按<右Alt>或上页键PageUp或\\键缩小配字窗口"), std::string::npos);
  EXPECT_NE(Display("q").find("☆按下页键PageDown或右箭头扩大配字窗口."), std::string::npos);
  dictionary.m_nZuCiMode = 0;
  EXPECT_NE(Display("v").find("v符号模式."), std::string::npos);
  EXPECT_EQ(nRotate, 0);
}

TEST_F(StatusTips, CodingTipIsWrapped) {
  EXPECT_NE(Display("nuren").find(" (注意:女输为“nv”而非“nu”)"), std::string::npos);
}

TEST_F(StatusTips, NothingWithTipsOff) {
  cfgInputManager.ShowTip = 0;
  Display("nuren");
  EXPECT_TRUE(m_host.Calls("tip ").empty());
  EXPECT_EQ(nRotate, 0);
}

// The reading of the best row stands first when no key string matched
// exactly, on the first page only: a typo names the reading it was taken
// for; an exact hit names none, nor does a later page of the same list.
TEST_F(StatusTips, ReadingOfTheBestRow) {
  struct Case {
    const char* keys;
    int pageSize;
    int page;
    bool named;
  } const cases[] = {
      {"zhonggup", 10, 0, true},   // one step from zhongguo
      {"zhongguo", 10, 0, false},  // exact
      {"zhonggup", 1, 0, true},    // the first of several pages
      {"zhonggup", 1, 1, false},   // the second page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys << " page " << c.page << " of " << c.pageSize);
    dictionary.m_nPageSize = c.pageSize;
    Keys(c.keys);
    dictionary.ShowChoiceList(0, 0);
    if (c.page) {  // a page turn shows the same list again
      ASSERT_GT(dictionary.m_arrChoices.GetSize(), c.page * c.pageSize) << "no such page";
      dictionary.m_nCurPage = c.page;
      dictionary.ShowChoiceList(1, 1);
      ASSERT_EQ(dictionary.m_nCurPage, c.page);
    }
    const std::string tip = Last("tip ");
    EXPECT_EQ(tip.rfind("tip   全拼为: zhongguo", 0) == 0, c.named) << tip;
  }
}

// Shape-code keys that only one character completes: one beep per
// display, and the tip spells that character's code in upper case.
TEST_F(StatusTips, SoleCompletionSpellsTheCode) {
  StartXingMa(choicetest::TipsOn(lookuptest::XingMaSettings()));
  for (int display = 1; display <= 2; ++display) {
    SCOPED_TRACE(display);
    Keys("xyo");
    dictionary.ShowChoiceList(0, 0);
    EXPECT_EQ(dictionary.m_bSoleCandMapHit, 1);
    EXPECT_EQ(Last("tip ").rfind("tip    应拼为 XYOB  ", 0), 0u) << Last("tip ");
    EXPECT_EQ(m_host.Calls("beep").size(), static_cast<size_t>(display));
  }
}
