// Ranked prefix rows on the lookup fixture (tests/engine/fixtures/lookup_dict).
#include <gtest/gtest.h>

#include "engine/lookup/CandidateSeen.h"
#include "tests/engine/LookupFixture.h"

namespace {

class Rows : public lookuptest::Engine {
 protected:
  void SetUp() override {
    Start(lookuptest::FixtureDir("lookup_dict"), lookuptest::PinYinSettings());
    dictionary.m_nExactHits = 0;
    dictionary.m_bLongCiInExact = 0;
  }
  int Rank(const char* key, int budget = 64) {
    CString k(key);
    CandidateSeen seen;
    return dictionary.Lookup_PrefixOkHelper(k, kRowSetPhrases, seen, budget);
  }
  std::string RowKey(int i) const {
    const tagE_Dist& r = dictionary.m_rows[kRowSetPhrases][i];
    return dictionary.m_strRowKey[r.nSet][r.nList][r.nSlot].GetString();
  }
};

}  // namespace

TEST_F(Rows, AKeyContinuingTheTypedKeysRanksByWhatIsLeft) {
  // "beijing" continues "beiji" by two keys: 2 insertions (6), times 3/2.
  ASSERT_EQ(Rank("beiji"), 1);
  ASSERT_GE(dictionary.m_nRows[kRowSetPhrases], 1);
  EXPECT_EQ(RowKey(0), "beijing");
  EXPECT_EQ(dictionary.m_rows[kRowSetPhrases][0].nDist, 9);
  EXPECT_EQ(dictionary.m_rows[kRowSetPhrases][0].nMatchLen, 5);
  EXPECT_EQ(dictionary.m_nRowsMaxMatch[kRowSetPhrases], 5);
  EXPECT_EQ(dictionary.m_nRowsMinDist[kRowSetPhrases], 9);
  // Both phrases of the key are the row's candidates, in index order.
  const tagE_Dist& r = dictionary.m_rows[kRowSetPhrases][0];
  const auto cands = lookuptest::Texts(dictionary.m_arrRowCands[r.nSet][r.nList][r.nSlot]);
  EXPECT_EQ(cands, (std::vector<std::string>{"北京", "背景"}));
}

TEST_F(Rows, AMistypedKeyRanksByTheKeyboard) {
  // p is next to o: "zhonggup" is one step from "zhongguo".
  ASSERT_EQ(Rank("zhonggup"), 1);
  EXPECT_EQ(RowKey(0), "zhongguo");
  EXPECT_EQ(dictionary.m_rows[kRowSetPhrases][0].nDist, 1);
  EXPECT_EQ(dictionary.m_rows[kRowSetPhrases][0].nMatchLen, 7);
}

TEST_F(Rows, NoRecordSharesTwoKeys) {
  EXPECT_EQ(Rank("qq"), 0);
  EXPECT_EQ(dictionary.m_nRows[kRowSetPhrases], 0);
  EXPECT_EQ(dictionary.m_nRowsMinDist[kRowSetPhrases], 99999);
}

TEST_F(Rows, ExactHitsKeepTheirOwnRecordOutOfTheRows) {
  ASSERT_EQ(Rank("beijing"), 1);
  EXPECT_EQ(RowKey(0), "beijing");
  EXPECT_EQ(dictionary.m_rows[kRowSetPhrases][0].nDist, 0);
  dictionary.m_nExactHits = 2;
  Rank("beijing");
  for (int i = 0; i < dictionary.m_nRows[kRowSetPhrases]; ++i) EXPECT_NE(RowKey(i), "beijing");
}

TEST_F(Rows, TheMatchDegreeLimitsLooseRows) {
  // "beijinf" shares six keys with "beijing" and is one key from it; "beijq"
  // shares four and is three keys away (distance 9 of a 7-key row).
  struct Case {
    const char* keys;
    int degree;
    bool rows;
  } const cases[] = {
      {"beijinf", 0, true}, {"beijinf", 1, true}, {"beijinf", 2, false}, {"beijq", 0, true},
      {"beijq", 1, false},  {"beijq", 2, false},  {"beiji", 2, true},  // the row's key begins with
                                                                       // all the typed keys
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " " + std::to_string(c.degree));
    cfgInputManager.generalFuzzyMatchDegree = c.degree;
    Rank(c.keys);
    EXPECT_EQ(dictionary.m_nRows[kRowSetPhrases] > 0, c.rows);
  }
}

TEST_F(Rows, EqualDistancesKeepTheirIndexOrder) {
  // "zha" is continued by zhangsan (5 keys more) and by nothing closer;
  // "zh" rows: zhangsan, zhongguo, zhongguorenmin by distance, ties in index
  // order.
  ASSERT_EQ(Rank("zh"), 1);
  const int n = dictionary.m_nRows[kRowSetPhrases];
  ASSERT_GE(n, 2);
  for (int i = 1; i < n; ++i) {
    const tagE_Dist& a = dictionary.m_rows[kRowSetPhrases][i - 1];
    const tagE_Dist& b = dictionary.m_rows[kRowSetPhrases][i];
    EXPECT_LE(a.nDist, b.nDist);
    if (a.nDist == b.nDist && a.nList == b.nList) {
      EXPECT_LT(a.nSlot, b.nSlot);
    }
  }
  EXPECT_EQ(RowKey(0), "zhangsan");  // 6 keys more, 18; zhongguo 6 more too
}

TEST(RowsCompare, ByDistance) {
  tagE_Dist a{}, b{};
  a.nDist = 3;
  b.nDist = 5;
  EXPECT_EQ(compareE_Dist(&a, &b), -1);
  EXPECT_EQ(compareE_Dist(&b, &a), 1);
  b.nDist = 3;
  EXPECT_EQ(compareE_Dist(&a, &b), 0);
}

namespace {

// The rows of one set on a fixture of key strings whose rows lie at chosen
// distances with chosen numbers of candidates
// (tests/engine/fixtures/row_stops_dict).
class SetRowStops : public lookuptest::Engine {
 protected:
  void SetUp() override {
    StartShapeRows("row_stops_dict");
    cfgInputManager.generalFuzzyMatchDegree = 0;
    dictionary.m_nApostrophes = 0;
  }
  // The ranked rows as "key@matched:distance …".
  std::string Ranked(int set) const {
    std::string s;
    for (int i = 0; i < dictionary.m_nRows[set]; ++i) {
      const tagE_Dist& r = dictionary.m_rows[set][i];
      s += (s.empty() ? "" : " ") +
           std::string(dictionary.m_strRowKey[r.nSet][r.nList][r.nSlot].GetString()) + "@" +
           std::to_string(r.nMatchLen) + ":" + std::to_string(r.nDist);
    }
    return s;
  }
};

}  // namespace

// One set's rows are taken in ranked order until the budget is met, or
// until the fill (16 candidates in shape-code input, 20 in pinyin) is met
// with more distinct distances taken than the set allows beyond the first
// (characters 1, phrases 3); a row at the distance of the row before adds
// none. Rows of the runner-up list, which shares fewer keys with the typed
// ones, are farther by 6 for each key it lacks, by 3 when it lacks the last
// typed key only; rows continuing all the typed keys (of more than two)
// weigh half as much again. Candidates found before are not taken again.
TEST_F(SetRowStops, TheRowsTakenAndTheirDistances) {
  struct Case {
    const char* name;
    int method, set;
    const char* keys;
    int foundBefore;  // candidates of the first row found before
    int budget;
    const char* want;
    int maxMatch, minDist;
  } const cases[] = {
      // 6 + 6 + 5 = 17 candidates at the third distance.
      {"shape-code characters stop at the third distance", kXingMa, kRowSetChars, "ab", 0, 64,
       "ab@2:0 abc@2:3 abcd@2:6", 2, 0},
      {"the budget comes first", kXingMa, kRowSetChars, "ab", 0, 7, "ab@2:0 abc@2:3", 2, 0},
      // abc: one insertion (3) + (4 - 3) * 3; the best list's rows by
      // their insertions times 3/2.
      {"the runner-up lacks the last key", kXingMa, kRowSetChars, "abcd", 0, 64,
       "abcd@4:0 abcde@4:4 abc@3:6 abcdef@4:9", 4, 0},
      // mnp: "p" against "op" is one insertion (3), mn two (6); both
      // + (4 - 2) * 6.
      {"the runner-up lacks two keys", kXingMa, kRowSetChars, "mnop", 0, 64,
       "mnop@4:0 mnopq@4:4 mnp@2:15 mn@2:18", 4, 0},
      // 14 + 4 + 2 = 20 with bao, but bao's distance is bai's: the third
      // distance comes with bang.
      {"pinyin characters: an equal distance is no new one", kPinYin, kRowSetChars, "ba", 0, 64,
       "ba@2:0 bai@2:3 bao@2:3 bang@2:6", 2, 0},
      // 16 + 2 + 2 = 20 at the third distance; phrases go on to the fifth.
      {"phrases stop at the fifth distance", kPinYin, kRowSetPhrases, "ba", 0, 64,
       "baba@2:6 babai@2:9 babang@2:12 bazhong@2:15 bazhuang@2:18", 2, 6},
      // 12 + 2 + 2 + 1 + 1 = 18 at the fifth distance: pinyin needs 20.
      {"pinyin phrases need 20", kPinYin, kRowSetPhrases, "ba", 4, 64,
       "baba@2:6 babai@2:9 babang@2:12 bazhong@2:15 bazhuang@2:18 bazhuangbao@2:27", 2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseMethod(c.method);
    CString key(c.keys);
    CandidateSeen seen;
    if (c.foundBefore) {
      ASSERT_EQ(dictionary.Lookup_PrefixOkHelper(key, c.set, seen, c.budget), 1);
      const tagE_Dist& first = dictionary.m_rows[c.set][0];
      const auto& cands = dictionary.m_arrRowCands[first.nSet][first.nList][first.nSlot];
      ASSERT_GT(cands.GetSize(), c.foundBefore);
      for (int i = 0; i < c.foundBefore; ++i) seen.Insert(CandidateSeen::KeyOf(cands[i]));
    }
    ASSERT_EQ(dictionary.Lookup_PrefixOkHelper(key, c.set, seen, c.budget), 1);
    EXPECT_EQ(Ranked(c.set), c.want);
    EXPECT_EQ(dictionary.m_nRowsMaxMatch[c.set], c.maxMatch);
    EXPECT_EQ(dictionary.m_nRowsMinDist[c.set], c.minDist);
  }
}
