#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/formats/PhraseKeyRule.h"

using phrasekey::BuildKeys;
using phrasekey::Keys;
using Codes = std::vector<std::vector<std::string>>;
using Strings = std::vector<std::string>;

TEST(PhraseKeyRule, TwoPinyinCharactersGiveTheJoinedKeyAndInitials) {
  Keys k;
  EXPECT_TRUE(BuildKeys({{"zhong"}, {"guo"}}, phrasekey::kPinyin, "", true, k));
  EXPECT_EQ(k.keys, Strings({"zhongguo"}));
  EXPECT_EQ(k.initialKeys, Strings({"zg"}));
  // Without the initials index nothing goes to the initials.
  EXPECT_TRUE(BuildKeys({{"zhong"}, {"guo"}}, phrasekey::kPinyin, "", false, k));
  EXPECT_TRUE(k.initialKeys.empty());
}

TEST(PhraseKeyRule, EveryCombinationOnceFirstCharacterSlowest) {
  Keys k;
  EXPECT_TRUE(BuildKeys({{"chang", "zhang"}, {"cheng", "zheng"}}, phrasekey::kPinyin, "", true, k));
  EXPECT_EQ(k.keys, Strings({"changcheng", "changzheng", "zhangcheng", "zhangzheng"}));
  EXPECT_EQ(k.initialKeys, Strings({"cc", "cz", "zc", "zz"}));
}

TEST(PhraseKeyRule, ShortShapeCodesAreLengthenedByPinyinFirstLetters) {
  struct Case {
    Codes codes;
    std::string letters;
    Strings want;
  } const cases[] = {{{{"a"}, {"bc"}}, "zc", {"abcz", "abcc"}},  // 3 letters: one letter added
                     {{{"a"}, {"b"}}, "z", {"abzz"}},            // 2 letters: the letter twice
                     {{{"ab"}, {"cd"}}, "z", {"abcd"}},          // 4 letters: as it is
                     {{{"a"}, {"b"}, {"c"}}, "xy", {"abcx", "abcy"}},
                     {{{"a"}, {"b"}}, "", {}}};  // no pinyin: no key
  for (const Case& c : cases) {
    Keys k;
    EXPECT_EQ(BuildKeys(c.codes, phrasekey::kShapeCode, c.letters, true, k), !c.want.empty());
    EXPECT_EQ(k.keys, c.want);
    EXPECT_TRUE(k.initialKeys.empty());
  }
}

TEST(PhraseKeyRule, LongPhrasesAddFirstLetterKeys) {
  Keys k;
  EXPECT_TRUE(BuildKeys({{"zhong"}, {"guo"}, {"ren"}, {"min"}}, phrasekey::kPinyin, "", true, k));
  EXPECT_EQ(k.keys, Strings({"zhongguorenmin", "zgrm"}));
  EXPECT_TRUE(k.initialKeys.empty());
  // Five characters: letters of 1, 2, 3 and the last, then of all five.
  EXPECT_TRUE(BuildKeys({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}, phrasekey::kPinyin, "", true, k));
  EXPECT_EQ(k.keys, Strings({"abcde", "abce"}));  // "abcde" twice is filed once
  // Seven characters: no four-letter key, only all letters.
  EXPECT_TRUE(BuildKeys({{"ab"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}, {"h"}}, phrasekey::kPinyin, "",
                        true, k));
  EXPECT_EQ(k.keys, Strings({"abcdefgh", "acdefgh"}));
}

TEST(PhraseKeyRule, ACharacterWithoutCodeGivesNoKey) {
  Keys k;
  EXPECT_FALSE(BuildKeys({{"a"}, {}, {"c"}, {"d"}}, phrasekey::kPinyin, "", true, k));
  EXPECT_TRUE(k.keys.empty());
  EXPECT_FALSE(BuildKeys({{"zhong"}, {}}, phrasekey::kPinyin, "", true, k));
  EXPECT_FALSE(BuildKeys({{"zhong"}}, phrasekey::kPinyin, "", true, k));
}

TEST(PhraseKeyRule, DistinctFirstLettersKeepFirstAppearanceOrder) {
  EXPECT_EQ(phrasekey::DistinctFirstLetters({"zhong", "chong", "zhuang", ""}), "zc");
}

TEST(PhraseKeyRule, WubiWordCodeTakesTheKeysOfEachCharacterByLength) {
  struct Case {
    Strings full;
    std::string want;
  } const cases[] = {
      {{"trnt", "wun"}, "trwu"},                  // 我们: two keys of each
      {{"khk", "lgyi", "wwww"}, "klww"},          // 中国人: 1, 1, 2
      {{"khk", "lgyi", "wwww", "nav"}, "klwn"},   // 中国人民: first keys of 1-3 and the last
      {{"a", "b", "c", "d", "e", "fg"}, "abcf"},  // six: the middle ones give nothing
      {{"q", "wun"}, ""},                         // a code too short for its two keys
      {{"trnt"}, ""},
      {{"trnt", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(phrasekey::WordCode(c.full), c.want);
  }
}

TEST(PhraseKeyRule, ShapeCodeFilesTheWordCodesFirst) {
  Keys k;
  EXPECT_TRUE(BuildKeys({{"trnt"}, {"wun"}}, phrasekey::kShapeCode, "m", false, k));
  EXPECT_EQ(k.keys, Strings({"trwu", "trntwun"}));
  // A character with two codes: a word code for each, once each.
  EXPECT_TRUE(
      BuildKeys({{"khk"}, {"lgyi", "lgyy"}, {"wwww"}}, phrasekey::kShapeCode, "r", false, k));
  EXPECT_EQ(k.keys, Strings({"klww", "khklgyiwwww", "khklgyywwww"}));
  // Seven characters have a word code too.
  EXPECT_TRUE(BuildKeys({{"ab"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}, {"h"}}, phrasekey::kShapeCode,
                        "h", false, k));
  EXPECT_EQ(k.keys, Strings({"acdh", "abcdefgh", "acdefgh"}));
  // Pinyin keys have none.
  EXPECT_TRUE(BuildKeys({{"wo"}, {"men"}}, phrasekey::kPinyin, "", false, k));
  EXPECT_EQ(k.keys, Strings({"women"}));
}
