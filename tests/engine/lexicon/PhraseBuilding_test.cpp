#include <gtest/gtest.h>

#include <algorithm>

#include "framework/KeySyms.h"
#include "tests/engine/LexiconFixture.h"

namespace {

using lexicontest::Lexicon;
using lexicontest::ToGbk;
using lexicontest::ToUtf8;

constexpr unsigned long kWindow = 5;

typCharFatFmt Pick(const char* utf8, const char* key) {
  const CString g = ToGbk(utf8);
  typCharFatFmt c = typCharFatFmt::Char(static_cast<uint8_t>(g[0]), static_cast<uint8_t>(g[1]));
  c.SetKey(key);
  return c;
}

class ZuCi : public Lexicon {
 protected:
  // Enters phrase building on keys with the first segment ending at end
  // (0: the engine's own split).
  void Enter(const char* keys, int end) {
    dictionary.ResetChnInput(1, 0, 1);
    dictionary.m_strKeySeq = keys;
    dictionary.m_nInsertPt = static_cast<int16_t>(strlen(keys));
    dictionary.SetZuCiMode(end, end ? 1 : 0);
  }
  // Picks for the current segment, first ending it at end as the key
  // handler does when a pick uses fewer keys than were typed.
  int PickFor(const char* utf8, const char* key, int end, int learn = 1) {
    CKeyZiPair& seg = dictionary.m_arrZuCiSegs[dictionary.m_nZuCiCurSeg];
    seg.keyEnd = end;
    typCharFatFmt c = Pick(utf8, key);
    return dictionary.SetZuCiOneCharAndFireIfDone(&c, kWindow, 0, learn);
  }
  std::string Matched() {
    CString s;
    dictionary.GetZuCiMatchedZis(s);
    return ToUtf8(s);
  }
  std::string Unused() {
    CString s;
    dictionary.GetZuCiUnusedKeys(s);
    return std::string(s.GetString());
  }
};

TEST_F(ZuCi, ZhongGuoRenIsBuiltSentAndLearnedWhenTheCycleCloses) {
  Enter("zhongguoren", 5);
  EXPECT_EQ(std::string(dictionary.m_strKeySeq), "zhong");
  EXPECT_EQ(Unused(), "guoren");
  EXPECT_EQ(Matched(), "");
  EXPECT_EQ(PickFor("中", "zhong", 5), 0);
  EXPECT_EQ(std::string(dictionary.m_strKeySeq), "guoren") << "the next segment takes the rest";
  EXPECT_EQ(Matched(), "中");
  EXPECT_EQ(PickFor("国", "guo", 8), 0);
  EXPECT_EQ(PickFor("人", "ren", 11), 1);
  const auto commits = m_host.Calls("commit ");
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_NE(ToUtf8(CString(commits[0].c_str())).find("中国人"), std::string::npos);
  EXPECT_EQ(dictionary.m_nZuCiMode, 0);
  EXPECT_EQ(ToUtf8(dictionary.m_strPendingCi), "中国");
  EXPECT_EQ(ToUtf8(dictionary.m_strPendingCiTail), "人");
  EXPECT_EQ(m_host.Calls("tip ").back(), "tip " + std::string(ToGbk("新词加入词库.").GetString()));
  EXPECT_EQ(OffsetOf("中国人"), -1) << "waits for the re-selection to close";
  dictionary.ResetReSelectionData();
  EXPECT_TRUE(dictionary.m_strPendingCi.IsEmpty());
  EXPECT_GT(OffsetOf("中国人"), 0);
  EXPECT_TRUE(lookuptest::Contains(Lookup("zhongguoren"), "中国人"));
}

TEST_F(ZuCi, AWordOfOneSegmentIsSentButReachesNoLexicon) {
  for (int learn : {1, 0}) {
    SCOPED_TRACE(learn);
    m_host.calls.clear();
    Enter("zhongguo", 8);
    EXPECT_EQ(PickFor("中", "zhongguo", 8, learn), 1);
    EXPECT_EQ(m_host.Calls("commit ").size(), 1u);
    const std::string newCi = "tip " + std::string(ToGbk("新词加入词库.").GetString());
    const auto tips = m_host.Calls("tip ");
    EXPECT_EQ(std::count(tips.begin(), tips.end(), newCi), learn ? 1 : 0);
    EXPECT_TRUE(dictionary.m_strPendingCi.IsEmpty());
    const uint32_t len = dictionary.m_nCiZuFlatLen;
    dictionary.ResetReSelectionData();
    EXPECT_EQ(dictionary.m_nCiZuFlatLen, len);
  }
}

TEST_F(ZuCi, ForcedSendTakesTheSegmentsChosenSoFar) {
  Enter("zhongguorenmin", 5);
  PickFor("中", "zhong", 5);
  PickFor("国", "guo", 8);
  ASSERT_EQ(dictionary.SetZuCiOneCharAndFireIfDone(nullptr, kWindow, 1, 1), 1);
  EXPECT_EQ(ToUtf8(dictionary.m_strPendingCi), "中");
  EXPECT_EQ(ToUtf8(dictionary.m_strPendingCiTail), "国");
  Enter("zhongguo", 5);
  EXPECT_EQ(dictionary.SetZuCiOneCharAndFireIfDone(nullptr, kWindow, 1, 1), 0) << "nothing chosen";
}

// A key the last pick leaves over stays typed, as the next segment, unless
// the pick's own reading ends with it; taken for a slip, the r of yihuir
// and the second n of renwenn vanished with the word.
TEST_F(ZuCi, AKeyLeftOverStaysUnlessThePicksReadingEndsWithIt) {
  struct Case {
    const char* keys;
    const char* key;
    int done;
  } const cases[] = {
      {"renwenr", "wen", 0},   // r left over: the user's
      {"renwenn", "wen", 0},   // n after n: typed twice
      {"renwena", "wen", 0},   // a left over, the pick did not use it
      {"renhuaa", "huaa", 0},  // a after a: never ignored
      {"renxian", "xian", 1},  // the reading xian took the n the split left
      {"renhuaa", "hua", 0},   // a after a, though the reading ends with it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " " + c.key);
    Enter(c.keys, 3);
    PickFor("人", "ren", 3);
    EXPECT_EQ(PickFor("文", c.key, 6), c.done);
    if (c.done) {
      EXPECT_EQ(dictionary.m_nZuCiMode, 0);
      continue;
    }
    EXPECT_EQ(Matched(), "人文");
    EXPECT_EQ(std::string(dictionary.m_strKeySeq), std::string(1, c.keys[6]));
  }
}

TEST_F(ZuCi, KeysMoveInAndCharactersAreTakenBack) {
  Enter("zhongguoren", 5);
  EXPECT_EQ(dictionary.AdjustZuCiState(keysym::kRight), 1);
  EXPECT_EQ(std::string(dictionary.m_strKeySeq), "zhongg");
  EXPECT_EQ(dictionary.AdjustZuCiState(keysym::kEnd), 1);
  EXPECT_EQ(std::string(dictionary.m_strKeySeq), "zhongguoren");
  EXPECT_EQ(dictionary.AdjustZuCiState(keysym::kRight), 0) << "no keys left";
  EXPECT_EQ(dictionary.AdjustZuCiState('a'), 0);

  Enter("zhongguoren", 5);
  typCharFatFmt two = Pick("中", "zhongguo");
  dictionary.m_arrZuCiSegs[0].keyEnd = 8;
  ASSERT_EQ(dictionary.SetZuCiOneCharAndFireIfDone(&two, kWindow, 0, 1), 0);
  dictionary.m_arrZuCiSegs[0].text = ToGbk("中国");  // a two-character pick
  EXPECT_EQ(dictionary.RemvZiInZuCiMode(), 1);
  EXPECT_EQ(Matched(), "中") << "the phrase loses its last character, keeps its keys";
  EXPECT_EQ(dictionary.m_nZuCiCurSeg, 1);
  EXPECT_EQ(dictionary.RemvZiInZuCiMode(), 1);
  EXPECT_EQ(dictionary.m_nZuCiCurSeg, 0) << "a one-character segment goes";
  EXPECT_EQ(std::string(dictionary.m_strKeySeq), "zhongguoren");
  EXPECT_EQ(dictionary.RemvZiInZuCiMode(), 0);
}

TEST_F(ZuCi, SplitAtTheInsertPointDropsToneKeysAfterIt) {
  Enter("zhongguo", 8);
  dictionary.m_nInsertPt = 5;
  EXPECT_EQ(dictionary.ZuCiKeySplit(), 1);
  EXPECT_EQ(std::string(dictionary.m_strKeySeq), "zhong");
  EXPECT_EQ(Unused(), "guo");
  dictionary.m_nInsertPt = 5;
  EXPECT_EQ(dictionary.ZuCiKeySplit(), 0) << "insert point at the end";
  EXPECT_EQ(dictionary.RemvKeyInZuCiMode(), 1);
  EXPECT_EQ(Unused(), "uo");
}

// The readings the keys of a segment spell for its characters: each one a
// reading of its character, the keys used whole; else none at all.
TEST_F(ZuCi, TypedKeysSpellReadingsOfTheCharactersOnly) {
  struct Case {
    const char* text;
    const char* keys;
    std::vector<std::string> want;
  } const cases[] = {
      {"行", "hang", {"hang"}},  // not a main reading
      {"行", "xing", {"xing"}},
      {"人行", "ren'hang", {"ren", "hang"}},  // apostrophes part them
      {"中国", "zhongguo", {"zhong", "guo"}},
      {"人行", "renh", {"", ""}},      // an initial alone
      {"人行", "renhan", {"", ""}},    // a reading cut short
      {"人行", "renhangg", {"", ""}},  // a key too many
      {"行", "hong", {""}},            // no reading of 行
      {"人", "", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.keys);
    std::vector<std::string> readings = {"before"};
    dictionary.AppendTypedReadings(ToGbk(c.text), c.keys, readings);
    std::vector<std::string> want = {"before"};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(readings, want);
  }
}

// A built word is filed under the readings typed for it as well as under
// its characters' own: 行 is filed by the lexicon as xing only, so 人行
// built on renhang was found by renxing and not by the keys typed. Keys
// that spell no reading (an initial typed alone) add no key.
TEST_F(ZuCi, ABuiltWordIsFiledUnderTheReadingsTyped) {
  struct Case {
    const char* keys;
    int renEnd;
    const char* hangKey;
    const char* typedKey;  // filed under it, or null
  } const cases[] = {{"renhang", 3, "hang", "renhang"}, {"renh", 3, "h", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    StartOn(lookuptest::PinYinSettings());
    Enter(c.keys, c.renEnd);
    PickFor("人", "ren", c.renEnd);
    ASSERT_EQ(PickFor("行", c.hangKey, static_cast<int>(strlen(c.keys))), 1);
    dictionary.ResetReSelectionData();
    const int at = OffsetOf("人行");
    ASSERT_GT(at, 0);
    const keyscan::KeyList l = keyscan::CiZuList(dictionary, kPinYin);
    EXPECT_TRUE(Filed(l, "renxing", at)) << "its own keys stay";
    if (c.typedKey) {
      EXPECT_TRUE(Filed(l, c.typedKey, at));
      const std::vector<std::string> found = Lookup(c.typedKey);
      ASSERT_FALSE(found.empty());
      EXPECT_EQ(found[0], "人行");
    } else {
      EXPECT_FALSE(Filed(l, c.keys, at));
    }
    EXPECT_EQ(Keys("人行", kPinYin), std::vector<std::string>{"renxing"})
        << "a phrase added otherwise keeps the characters' own readings";
  }
}

// A word stored already, and learned again on other readings, is filed
// under them then; the tail's readings are those of the text it holds when
// the lesson is learned (a re-choice may have changed it).
TEST_F(ZuCi, ReadingsTypedAreFiledForAStoredWordAndTheTailAsReChosen) {
  ASSERT_EQ(Add("人行"), 1);
  const int at = OffsetOf("人行");
  ASSERT_GT(at, 0);
  EXPECT_FALSE(Filed(keyscan::CiZuList(dictionary, kPinYin), "renhang", at));
  Enter("renhang", 3);
  PickFor("人", "ren", 3);
  ASSERT_EQ(PickFor("航", "hang", 7), 1);  // not in the fixture: the tail is re-chosen below
  dictionary.m_strPendingCiTail = ToGbk("行");
  dictionary.ResetReSelectionData();
  EXPECT_EQ(OffsetOf("人行"), at) << "stored once";
  EXPECT_TRUE(Filed(keyscan::CiZuList(dictionary, kPinYin), "renhang", at));
}

}  // namespace
