// Coding tips: the general, pinyin and shape-code rules in their order,
// the first match winning, and the computed repeated-root rule.
#include <gtest/gtest.h>

#include <string>

#include "engine/CChnChars.h"
#include "tests/engine/LookupFixture.h"

namespace {

std::string Tip(const char* keys, int use = CChnChars::kTipKeysEnded) {
  CString tip;
  const int r = dictionary.GetTipMsg(keys, tip, use);
  EXPECT_EQ(r, tip.IsEmpty() ? 0 : 1) << keys;
  return lookuptest::ToUtf8(tip);
}

struct Case {
  int method, shuangPin, useCizu;
  const char* keys;
  const char* want;  // without "注意:"; "" for no tip
};

}  // namespace

TEST(CodingTips, RulesInOrder) {
  const Case cases[] = {
      // General rules, before any other.
      {kXingMa, 0, 1, "aaaaaaaaaaaaaaaaaaaaaaaaa", "你也许应按<ESC>重开始输入."},
      {kXingMa, 0, 0, "abcdefghijkl", "你也许应按<ESC>重开始输入."},
      {kXingMa, 0, 0, "abcdefghijk", ""},
      {kXingMa, 0, 1, "!!!!!", "输<Tab> 请同时按<Shift>键"},
      {kXingMa, 0, 1, "!!", "输<Tab> 请同时按<Shift>键"},
      {kXingMa, 0, 1, "?", "左<Alt>键为任意匹配键,称为<神键>; 可用来代替不会输的拼音或字根."},
      {kPinYin, 1, 1, "?",
       "左<Alt>键为首字母匹配键,称<神键>;只要敲入它便可按只敲每字首字母方式输词组."},
      {kPinYin, 0, 1, "?", "左<Alt>键为任意匹配键,称为<神键>; 可用来代替不会输的拼音或字根."},
      {kXingMa, 0, 1, "???", "编码中不能全是左<Alt>键."},
      // Pinyin rules.
      {kPinYin, 0, 1, "a?", "若使用了<任意匹配键>(即神键)则总键数至少要有四键."},
      {kPinYin, 0, 1, "xvan", "“van”应为“uan”"},
      {kPinYin, 0, 1, "vanx", ""},
      {kPinYin, 0, 1, "jvn", "“vn”应为“un”"},
      {kPinYin, 0, 1, "lue", "吕输为“lv”而非“lu”"},
      {kPinYin, 0, 1, "nuren", "女输为“nv”而非“nu”"},
      // Pinyin input gets no shape-code tip.
      {kPinYin, 0, 1, "xu", ""},
      // Shape-code rows (the Wubi 86 table, checked in full on the shipped
      // dictionaries by WubiTips_test): a mistake gets its hint, a row
      // fires on its mistakes only.
      {kXingMa, 0, 1, "gghn", "“五”输为 GGHG（成字字根：键名，首、次、末笔）"},
      {kXingMa, 0, 1, "gghnt", "“五”输为 GGHG（成字字根：键名，首、次、末笔）"},
      {kXingMa, 0, 1, "agghn", ""},
      {kXingMa, 0, 1, "tkd", "“和”输为 TKG（左右结构，识别码 G）"},
      {kXingMa, 0, 1, "tkdd", ""},
      {kXingMa, 0, 1, "xu", ""},
      // The computed last rule.
      {kXingMa, 0, 1, "abbbc", "若字根重复3次,且连在一起,则敲该字根一次,然后敲3"},
      {kXingMa, 0, 1, "abbbb", "若字根重复4次,且连在一起,则敲该字根一次,然后敲4"},
      {kXingMa, 0, 1, "a???", ""},
      {kXingMa, 0, 1, "mmm", ""},
      // Keys at which a link stops the search without a tip of its own.
      {kXingMa, 0, 1, "n2n2bbb", ""},
      {kXingMa, 0, 1, "hq", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    cfgInputManager = typInputSettings{};
    cfgInputManager.ChnUI = 1;
    cfgInputManager.InputMthd = c.method;
    cfgInputManager.StdPinYin = 1;
    cfgInputManager.ShuangPin = c.shuangPin;
    cfgInputManager.useCizu = c.useCizu;
    dictionary.m_bLookAheadHit = 0;
    const std::string want = c.want[0] ? std::string("注意:") + c.want : "";
    EXPECT_EQ(Tip(c.keys), want);
  }
  // While a longer code may still go on from the keys, the shape-code rows
  // wait; the general rules do not.
  cfgInputManager = typInputSettings{};
  cfgInputManager.ChnUI = 1;
  cfgInputManager.InputMthd = kXingMa;
  cfgInputManager.useCizu = 1;
  EXPECT_EQ(Tip("tkd", CChnChars::kTipWhileTyping), "");
  EXPECT_EQ(Tip("!!", CChnChars::kTipWhileTyping), "注意:输<Tab> 请同时按<Shift>键");
}

// The English UI (ChnUI 0) shows every kind of hint in English, the
// shape-code rows naming their character; both Chinese UIs keep the Chinese.
TEST(CodingTips, EnglishUiGivesEnglishHints) {
  struct Case {
    int chnUI, method;
    const char* keys;
    const char* want;
  } const cases[] = {
      {0, kXingMa, "?",
       "Note: Left <Alt> is the match-anything key (the <magic key>): it stands for pinyin or "
       "roots you cannot type."},
      {0, kXingMa, "!!", "Note: To type <Tab>, hold <Shift> too."},
      {0, kPinYin, "lue", "Note: 吕 is typed \"lv\", not \"lu\""},
      {0, kXingMa, "gghn",
       "Note: 五 is typed GGHG (a root character: its key, then its first, second and last "
       "strokes)"},
      {0, kXingMa, "tkd", "Note: 和 is typed TKG (left and right, last-stroke key G)"},
      {0, kXingMa, "abbbc", "Note: A root repeated 3 times in a row: type it once, then 3"},
      {1, kXingMa, "gghn", "注意:“五”输为 GGHG（成字字根：键名，首、次、末笔）"},
      {2, kXingMa, "!!", "注意:输<Tab> 请同时按<Shift>键"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chnUI << " " << c.keys);
    cfgInputManager = typInputSettings{};
    cfgInputManager.ChnUI = c.chnUI;
    cfgInputManager.InputMthd = c.method;
    cfgInputManager.StdPinYin = 1;
    cfgInputManager.useCizu = 1;
    dictionary.m_bLookAheadHit = 0;
    EXPECT_EQ(Tip(c.keys), c.want);
  }
  cfgInputManager.ChnUI = 1;
}

TEST(CodingTips, RepeatedRootRuleWaitsForTheLookAhead) {
  cfgInputManager = typInputSettings{};
  cfgInputManager.InputMthd = kXingMa;
  dictionary.m_bLookAheadHit = 1;
  EXPECT_EQ(Tip("abbbc"), "");
  dictionary.m_bLookAheadHit = 0;
}
