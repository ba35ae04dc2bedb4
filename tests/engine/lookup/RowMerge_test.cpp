// The steps after the ranking of each set's rows: the merge of the
// character and phrase rows into one ranking, its stop counters, the swap
// of the first two rows for short keys, and the distance of a shape-code
// phrase that the key about to be typed completes. The merge and the swap
// run on rows laid out here by hand; the expected orders follow from the
// rules, not from the code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/lookup/CandidateSeen.h"
#include "tests/engine/LookupFixture.h"

namespace {

struct RowSpec {
  int dist, matchLen, cands;
};

class RowMerge : public lookuptest::Engine {
 protected:
  void SetUp() override { StartShapeRows("rows_dict"); }
  // Lays out the ranked rows of one set, each with cands candidates.
  void SetRows(int set, const std::vector<RowSpec>& rows) {
    dictionary.m_nRows[set] = static_cast<int>(rows.size());
    dictionary.m_nRowsMaxMatch[set] = 0;
    dictionary.m_nRowsMinDist[set] = 99999;
    for (size_t i = 0; i < rows.size(); ++i) {
      const int slot = static_cast<int>(i);
      dictionary.m_rows[set][i] = {static_cast<int16_t>(set), 0, static_cast<int16_t>(slot),
                                   static_cast<int16_t>(rows[i].dist),
                                   static_cast<int16_t>(rows[i].matchLen)};
      auto& cands = dictionary.m_arrRowCands[set][0][slot];
      cands.RemoveAll();
      for (int c = 0; c < rows[i].cands; ++c) {
        typCharFatFmt ch = typCharFatFmt::Char(0xB0, static_cast<uint8_t>(0xA1 + c));
        cands.Add(ch);
      }
      if (rows[i].matchLen > dictionary.m_nRowsMaxMatch[set])
        dictionary.m_nRowsMaxMatch[set] = rows[i].matchLen;
      if (rows[i].dist < dictionary.m_nRowsMinDist[set])
        dictionary.m_nRowsMinDist[set] = rows[i].dist;
    }
  }
  // The merged rows as "c0 p0 c1 …" (set and slot).
  std::string Merged() const {
    std::string s;
    for (int i = 0; i < dictionary.m_nSegRows; ++i) {
      const tagE_Dist& r = dictionary.m_rows[kRowsMerged][i];
      s += (s.empty() ? "" : " ") + std::string(r.nSet == kRowSetChars ? "c" : "p") +
           std::to_string(r.nSlot);
    }
    return s;
  }
};

}  // namespace

// A closer row goes first unless the other matched clearly more of the key
// (more than two keys more, or at least three quarters of it); at equal
// distances the row that matched more goes first.
TEST_F(RowMerge, CloserRowFirstUnlessTheOtherMatchedClearlyMore) {
  struct Case {
    const char* name;
    int keyLen;
    RowSpec chars, phrases;
    const char* want;
  } const cases[] = {
      {"character closer", 8, {1, 4, 1}, {2, 5, 1}, "c0 p0"},
      {"character closer, phrase matched 3 more", 8, {1, 2, 1}, {2, 5, 1}, "p0 c0"},
      {"character closer, phrase matched 2 more of 8", 8, {1, 3, 1}, {2, 5, 1}, "c0 p0"},
      {"character closer, phrase matched 2 more of 2", 2, {1, 0, 1}, {2, 2, 1}, "p0 c0"},
      {"phrase closer", 8, {2, 5, 1}, {1, 4, 1}, "p0 c0"},
      {"phrase closer, character matched 3 more", 8, {2, 5, 1}, {1, 2, 1}, "c0 p0"},
      {"phrase closer, character matched 2 more of 8", 8, {2, 5, 1}, {1, 3, 1}, "p0 c0"},
      {"equal, phrase matched more", 8, {2, 4, 1}, {2, 5, 1}, "p0 c0"},
      {"equal, same match", 8, {2, 5, 1}, {2, 5, 1}, "c0 p0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRows(kRowSetChars, {c.chars});
    SetRows(kRowSetPhrases, {c.phrases});
    dictionary.MergeRowSets(c.keyLen, 64);
    EXPECT_EQ(Merged(), c.want);
    EXPECT_EQ(dictionary.m_nSegMaxMatch, std::max(c.chars.matchLen, c.phrases.matchLen));
    EXPECT_EQ(dictionary.m_nSegMinDist, std::min(c.chars.dist, c.phrases.dist));
  }
}

// The merge stops at the budget, or once more than three distinct
// distances are taken and the fill (16 candidates in shape-code input, 20
// in pinyin) is reached; one set alone is copied up to the budget.
TEST_F(RowMerge, StopCounters) {
  struct Case {
    const char* name;
    int method;
    int cands;  // per row, every row a distance of its own unless same
    bool same;  // all rows at one distance
    int budget;
    int want;  // merged rows
  } const cases[] = {
      // Distinct distances: the fifth row makes d = 4 > 3.
      {"shape code, 4 each", kXingMa, 4, false, 64, 5},  // t = 20 >= 16 at row 5
      {"shape code, 2 each", kXingMa, 2, false, 64, 8},  // t = 16 at row 8
      {"pinyin, 2 each", kPinYin, 2, false, 64, 10},     // t = 20 at row 10
      {"one distance: only the budget", kXingMa, 2, true, 30, 15},
      {"budget first", kXingMa, 4, false, 8, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cfgInputManager.InputMthd = c.method;
    std::vector<RowSpec> chars, phrases;
    for (int i = 0; i < 12; ++i) {
      // Characters at even distances, phrases at odd ones: the merge takes
      // them in turns, every row a new distance.
      chars.push_back({c.same ? 5 : 2 * i, 4, c.cands});
      phrases.push_back({c.same ? 5 : 2 * i + 1, 4, c.cands});
    }
    SetRows(kRowSetChars, chars);
    SetRows(kRowSetPhrases, phrases);
    dictionary.MergeRowSets(4, c.budget);
    EXPECT_EQ(dictionary.m_nSegRows, c.want) << Merged();
  }
  cfgInputManager.InputMthd = kXingMa;
  // One set alone: its rows, cut to the budget.
  SetRows(kRowSetChars, {{1, 4, 1}, {2, 4, 1}, {3, 4, 1}});
  SetRows(kRowSetPhrases, {});
  dictionary.MergeRowSets(4, 2);
  EXPECT_EQ(Merged(), "c0 c1");
}

// For short keys a first row that matched only the first two (or three)
// keys and is not close gives its place to a second row that matched more,
// when that one is closer than the third.
TEST_F(RowMerge, ShortKeySwap) {
  struct Case {
    const char* name;
    int keyLen;
    std::vector<RowSpec> rows;  // the merged ranking, all characters
    bool swapped;
  } const cases[] = {
      {"3 keys", 3, {{2, 2, 1}, {1, 3, 1}, {5, 3, 1}}, true},
      {"3 keys, first close", 3, {{1, 2, 1}, {1, 3, 1}, {5, 3, 1}}, false},
      {"3 keys, second not closer than third", 3, {{2, 2, 1}, {5, 3, 1}, {5, 3, 1}}, false},
      {"two rows only", 3, {{2, 2, 1}, {1, 3, 1}}, false},
      {"4 keys, 2 matched", 4, {{4, 2, 1}, {1, 3, 1}, {5, 3, 1}}, true},
      {"4 keys, 2 matched, close", 4, {{3, 2, 1}, {1, 3, 1}, {5, 3, 1}}, false},
      {"4 keys, 3 matched", 4, {{3, 3, 1}, {1, 4, 1}, {5, 3, 1}}, true},
      {"4 keys, 3 matched, second too", 4, {{3, 3, 1}, {1, 3, 1}, {5, 3, 1}}, false},
      {"5 keys", 5, {{9, 2, 1}, {1, 5, 1}, {5, 3, 1}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRows(kRowSetChars, c.rows);
    SetRows(kRowSetPhrases, {});
    dictionary.MergeRowSets(c.keyLen, 64);
    dictionary.SwapShortKeyRows(c.keyLen);
    const std::string want = c.rows.size() == 2 ? "c0 c1" : c.swapped ? "c1 c0 c2" : "c0 c1 c2";
    EXPECT_EQ(Merged(), want);
    EXPECT_EQ(dictionary.m_nSegMaxMatch, c.rows[c.swapped ? 1 : 0].matchLen);
  }
}

// In shape-code input a phrase whose code is the typed keys and the one
// key about to be typed is one step away, not an insertion (3) times 3/2.
TEST_F(RowMerge, ThePhraseTheNextKeyCompletesRanksAtOne) {
  struct Case {
    char lookAhead;
    int want;
  } const cases[] = {{'d', 1}, {0, 4}, {'g', 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lookAhead);
    dictionary.m_chLookAheadKey = c.lookAhead;
    CString key("abc");
    CandidateSeen seen;
    ASSERT_EQ(dictionary.Lookup_PrefixOkHelper(key, kRowSetPhrases, seen, 64), 1);
    bool found = false;
    for (int i = 0; i < dictionary.m_nRows[kRowSetPhrases]; ++i) {
      const tagE_Dist& r = dictionary.m_rows[kRowSetPhrases][i];
      if (dictionary.m_strRowKey[r.nSet][r.nList][r.nSlot] != "abcd") continue;
      found = true;
      EXPECT_EQ(r.nDist, c.want);
      EXPECT_EQ(r.nMatchLen, 3);
    }
    EXPECT_TRUE(found) << "no row abcd";
  }
  dictionary.m_chLookAheadKey = 0;
}
