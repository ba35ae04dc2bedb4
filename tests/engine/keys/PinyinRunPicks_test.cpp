// Pinyin typed as one run of several words and ended by Spaces, on the
// shipped dictionaries under the shipped settings: the words of the
// lexicon joined by de and le, some with a slip (a key dropped, doubled,
// swapped with the next, or replaced by its neighbour on the keyboard).
// Whatever the picks are, the keys are accounted for:
//  - every Space takes keys from the front of those held, and the keys the
//    picks took, joined, are the keys typed: none vanishes, none is read
//    twice (a word of more than four keys may leave its one last key when
//    that key is no a, o or e: a trailing n of xian after 西);
//  - a pick whose text reads as a beginning of the keys held takes exactly
//    that beginning (or, ending a word, that and the one last key);
//  - the text sent is the picks, in order.
// The readings come from walking the phrase index and from the character
// list's reverse lookup, not from the engine's count of a pick's keys.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/lookup/KeyScan.h"
#include "tests/engine/TypingFixture.h"

namespace {

constexpr size_t kMaxRunKeys = 40;  // below the 46 keys a lookup keeps

class PinyinRuns : public typingtest::Typing {
 protected:
  void SetUp() override {
    Start(kvrtest::DistDir(), enginetest::ShippedSettings());
    FreshForOneClient();
  }

  // The phrases of the pinyin index: words to type, and every key each
  // text is filed under.
  void CollectWords() {
    const keyscan::KeyList l = keyscan::CiZuList(dictionary, kPinYin);
    ASSERT_TRUE(l.Loaded());
    keyscan::Record r;
    for (uint32_t pos = 0; keyscan::ReadRecord(l, pos, r); pos = r.next) {
      const std::string key(r.Key(l), r.keyLen);
      if (key.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) continue;
      for (uint32_t p = r.dataPos; p < r.next; p += static_cast<uint32_t>(l.entryLen)) {
        CString text;
        FatFmt2NmlChar(typCharFatFmt::Phrase(l.data + p, 0), text);
        if (text.IsEmpty()) continue;
        m_readings[std::string(text)].insert(key);
        if (p == r.dataPos && key.size() >= 4 && key.size() <= 12) m_words.push_back(key);
      }
    }
    ASSERT_GT(m_words.size(), 1000u);
  }

  // Every key the text is read by: a phrase by the index, a character by
  // the character list.
  std::set<std::string> Readings(const std::string& text) {
    if (text.size() == 2) {
      CStringArray keys;
      dictionary.GetKeysByChar(text.c_str(), keys, kPinYin);
      std::set<std::string> out;
      for (int i = 0; i < keys.GetSize(); ++i) out.insert(std::string(keys[i]));
      return out;
    }
    const auto it = m_readings.find(text);
    return it == m_readings.end() ? std::set<std::string>() : it->second;
  }

  // A key next to k in its row of letters.
  static char Neighbour(char k, std::mt19937& rng) {
    static const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    for (const char* row : kRows) {
      const std::string s(row);
      const size_t at = s.find(k);
      if (at == std::string::npos) continue;
      if (at == 0) return s[1];
      if (at + 1 == s.size()) return s[at - 1];
      return s[rng() % 2 ? at + 1 : at - 1];
    }
    return k;
  }

  // Two to four words joined by de or le or nothing, with at most one slip.
  std::string Run(std::mt19937& rng) {
    std::string keys;
    const int words = 2 + static_cast<int>(rng() % 3);
    for (int w = 0; w < words; ++w) {
      if (w > 0) {
        const unsigned glue = rng() % 4;
        if (glue == 0) keys += "de";
        if (glue == 1) keys += "le";
      }
      const std::string& word = m_words[rng() % m_words.size()];
      if (keys.size() + word.size() > kMaxRunKeys) break;
      keys += word;
    }
    const size_t at = 1 + rng() % (keys.size() - 2);
    switch (rng() % 6) {
      case 0: keys.erase(at, 1); break;
      case 1: keys.insert(at, 1, keys[at]); break;
      case 2: std::swap(keys[at], keys[at + 1]); break;
      case 3: keys[at] = Neighbour(keys[at], rng); break;
      default: break;  // typed right
    }
    return keys;
  }

  std::string Sent() {
    std::string text;
    for (const std::string& c : m_host.Calls("commit ")) text += c.substr(c.find(' ', 7) + 1);
    return text;
  }

  // Types keys, then Spaces until nothing is held; every broken rule is
  // reported with the keys.
  void TypeAndSpace(const std::string& keys) {
    SCOPED_TRACE(keys);
    dictionary.ResetChnInput(1, 0, 1);
    dictionary.ResetReSelectionData();
    m_host.calls.clear();
    Type(keys.c_str());
    ASSERT_EQ(Held(), keys);
    std::string taken, picks;
    for (size_t spaces = 0; !Held().empty(); ++spaces) {
      ASSERT_LT(spaces, keys.size()) << "Spaces that take no keys";
      const std::string held = Held(), chosen = Chosen();
      const bool building = dictionary.m_nZuCiMode != 0;
      const int seg = building ? dictionary.m_nZuCiCurSeg : 0;
      const std::string sentBefore = Sent();
      Press(keysym::kSpace);
      std::string piece, text;
      if (dictionary.m_nZuCiMode && dictionary.m_nZuCiCurSeg == seg + 1) {
        const CKeyZiPair& filled = dictionary.m_arrZuCiSegs[seg];
        const int start = seg > 0 ? dictionary.m_arrZuCiSegs[seg - 1].keyEnd : 0;
        piece = std::string(dictionary.m_strZuCiKeys.Mid(start, filled.keyEnd - start));
        text = std::string(filled.text);
        ASSERT_EQ(piece + Held(), held) << "the pick took keys from the front";
      } else if (Held() == held && Sent() == sentBefore && Chosen() == chosen) {
        // Keys that look mistaken: the first Space says why (a tip), the
        // next takes them all the same.
        continue;
      } else {
        ASSERT_TRUE(Held().empty()) << "a Space that neither filled a segment nor ended the input";
        piece = held;
        const std::string sent = Sent().substr(sentBefore.size());
        ASSERT_EQ(sent.compare(0, chosen.size(), chosen), 0) << "the word keeps its picks";
        text = sent.substr(chosen.size());
      }
      ASSERT_FALSE(piece.empty());
      const bool ending = Held().empty();
      for (const std::string& r : Readings(text)) {
        if (held.compare(0, r.size(), r) != 0 || piece == r) continue;
        // Another reading that begins the keys may be the one taken.
        bool other = false;
        for (const std::string& o : Readings(text)) other = other || o == piece;
        const bool lastKeyLeft = ending && building && piece.size() == r.size() + 1 &&
                                 keys.size() > 4 &&
                                 std::string("aoe").find(piece.back()) == std::string::npos;
        EXPECT_TRUE(other || lastKeyLeft)
            << lookuptest::ToUtf8(CString(text.c_str())) << " reads " << r << " but took " << piece;
      }
      taken += piece;
      picks += text;
    }
    EXPECT_EQ(taken, keys);
    EXPECT_EQ(Sent(), picks) << "the text sent is the picks";
  }

  std::vector<std::string> m_words;
  std::map<std::string, std::set<std::string>> m_readings;
};

TEST_F(PinyinRuns, EveryKeyGoesIntoOnePick) {
  CollectWords();
  std::mt19937 rng(20240611);
  for (int i = 0; i < 100 && !HasFatalFailure(); ++i) TypeAndSpace(Run(rng));
}

// The runs and their neighbours: what each Space sends, and what
// stays typed after the first Space.
TEST_F(PinyinRuns, NearRowsTakeTheKeysTheyMatched) {
  struct Case {
    const char* keys;
    const char* first;  // sent by the first Space (UTF-8)
    const char* held;   // keys still typed after it
  } const cases[] = {
      {"zhouweidehuanjing", "周围环境", ""},
      // A phrase of the segment zhongguodejing, at distance 4: the ji
      // after it was never matched, and is the next word's.
      {"zhongguodejingji", "中国革命", "ji"},
      {"jiatingdeshenghuo", "家庭生活", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    dictionary.ResetChnInput(1, 0, 1);
    dictionary.ResetReSelectionData();
    m_host.calls.clear();
    Type(c.keys);
    Press(keysym::kSpace);
    EXPECT_EQ(
        lookuptest::ToUtf8(CString(Chosen().c_str())) + lookuptest::ToUtf8(CString(Sent().c_str())),
        c.first);
    EXPECT_EQ(Held(), c.held);
  }
}

}  // namespace
