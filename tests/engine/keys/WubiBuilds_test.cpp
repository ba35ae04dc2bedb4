// Wubi words built as Wubi typists build them, on the shipped dictionaries
// and under the settings kvr ships with (rare characters left out): whole
// four-key codes of the table typed one after another, Return, then Space
// until the word is sent. The codes are drawn at random, many of them in
// pairs that meet a phrase of the lexicon by the first code and a key or
// two of the next (波特 IHCYTRFF before ihcy trwu), some in traps where the
// first code's character and a character whose three-key full code begins
// the next code make a phrase (广东 YYGTAII before yygt aiit), some codes of
// characters the shipped setting hides (颦 hidf), and some meet a word
// built and learned earlier in the same way. The keys are read as Wubi
// input reads them, the longest code listed at each place
// (shapespelling::Reading over the codes the lists hold). Over every
// build:
//  - each Space takes keys from the front of those held, and the keys the
//    picks took, joined, are the keys typed: none is lost or used twice;
//  - every pick ends where a code read ends;
//  - a pick of one code read gives what that code gives typed alone (its
//    own first character or word);
//  - any other pick is a phrase whose characters spell the codes read it
//    took, each character or word code one whole code read
//    (tests/engine/ShapeSpelling.h): a phrase that merely spells its keys
//    by a code ending inside a code read is not accepted;
//  - the word sent is the picks, in order.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/dics/CharUsageRanks.h"
#include "engine/lookup/KeyScan.h"
#include "tests/engine/ShapeSpelling.h"
#include "tests/engine/TypingFixture.h"

namespace {

using typingtest::kNone;

constexpr size_t kCodeKeys = 4;
// The most keys a word of phrases is typed with.
constexpr size_t kMostKeys = 46;

class WubiBuilds : public typingtest::Typing {
 protected:
  void SetUp() override {
    Start(kvrtest::DistDir(), lookuptest::ShippedXingMaSettings());
    FreshForOneClient();
    CollectCodes();
  }

  // The codes the lists hold (four keys at most); the four-key codes of the
  // character list, those whose every character the shipped setting hides,
  // and the phrase keys of more than one code that begin with one of them;
  // the traps: a four-key code and a three-key code that a phrase's keys
  // join (YYGTAII), the three keys beginning a four-key code.
  void CollectCodes() {
    const keyscan::KeyList chars = keyscan::CharList(dictionary, kXingMa);
    keyscan::Record r;
    std::set<std::string> threeKeyCodes;
    for (uint32_t pos = 0; chars.Loaded() && keyscan::ReadRecord(chars, pos, r); pos = r.next) {
      const std::string key(r.Key(chars), r.keyLen);
      if (key.size() <= kCodeKeys) m_listed.insert(key);
      if (key.size() == 3) threeKeyCodes.insert(key);
      if (key.size() == kCodeKeys &&
          key.find_first_not_of("abcdefghijklmnopqrstuvwxy") == std::string::npos) {
        m_codes.push_back(key);
        for (size_t n = 1; n < kCodeKeys; ++n) m_byBeginning[key.substr(0, n)].push_back(key);
        if (AllHidden(chars, r)) m_rareCodes.push_back(key);
      }
    }
    const std::set<std::string> codes(m_codes.begin(), m_codes.end());
    const keyscan::KeyList phrases = keyscan::CiZuList(dictionary, kXingMa);
    for (uint32_t pos = 0; phrases.Loaded() && keyscan::ReadRecord(phrases, pos, r); pos = r.next) {
      const std::string key(r.Key(phrases), r.keyLen);
      if (key.size() <= kCodeKeys) m_listed.insert(key);
      if (key.size() >= 2 * kCodeKeys && codes.count(key.substr(0, kCodeKeys)))
        m_phraseKeys.push_back(key);
      if (key.size() == kCodeKeys + 3 && codes.count(key.substr(0, kCodeKeys)) &&
          threeKeyCodes.count(key.substr(kCodeKeys)) && m_byBeginning.count(key.substr(kCodeKeys)))
        m_traps.push_back(key);
    }
  }

  // Every character of the record ranks at or above ExcludeLevel.
  static bool AllHidden(const keyscan::KeyList& l, const keyscan::Record& r) {
    for (uint32_t p = r.dataPos; p < r.next; p += static_cast<uint32_t>(l.entryLen)) {
      const uint8_t* en = l.data + p;
      const int32_t rank =
          dictionary.m_mapCh2Usage.RankOf(static_cast<uint16_t>(en[0] | en[1] << 8));
      if (rank == CharUsageRanks::kNone || rank < cfgInputManager.ExcludeLevel) return false;
    }
    return r.next > r.dataPos;
  }

  // What the code gives typed alone and ended with Space (GBK); empty when
  // it gives no Chinese text, or sends it before the Space (which a code
  // never does: the doubled key picks by reading only over no code).
  std::string Own(const std::string& code) {
    auto it = m_own.find(code);
    if (it != m_own.end()) return it->second;
    Idle();
    Type(code.c_str());
    if (!m_host.Calls("commit ").empty()) {
      ADD_FAILURE() << code << ", a code of the table, sent text before the Space";
      Idle();
      return m_own[code] = std::string();
    }
    for (int i = 0; i < 2 && m_host.Calls("commit ").empty(); ++i) Press(keysym::kSpace);
    std::string text;
    for (const std::string& c : m_host.Calls("commit ")) text += CommitText(c);
    if (text.empty() || static_cast<unsigned char>(text[0]) < 0x81) text.clear();
    Idle();
    return m_own[code] = text;
  }

  // Nothing typed, no call recorded.
  void Idle() {
    dictionary.ResetChnInput(1, 0, 1);
    m_host.calls.clear();
  }

  static std::string CommitText(const std::string& call) {
    return call.substr(call.find(' ', 7) + 1);
  }

  // A code drawn at random whose text typed alone is Chinese.
  std::string AnyCode(std::mt19937& rng) {
    for (;;) {
      const std::string& c = m_codes[rng() % m_codes.size()];
      if (!Own(c).empty()) return c;
    }
  }
  // A code that begins with the keys given and then leaves the code not
  // (empty when the table has none).
  std::string CodeLeaving(std::mt19937& rng, const std::string& begin, const std::string& not_) {
    const auto it = m_byBeginning.find(begin);
    if (it == m_byBeginning.end()) return std::string();
    std::vector<std::string> fits;
    for (const std::string& c : it->second)
      if (c[begin.size()] != not_[begin.size()] && !Own(c).empty()) fits.push_back(c);
    return fits.empty() ? std::string() : fits[rng() % fits.size()];
  }

  // Two codes that meet a phrase key by the first code and one or two keys
  // of the next; false when the draw found none.
  bool MeetingPair(std::mt19937& rng, const std::string& phraseKey, std::vector<std::string>& out) {
    const std::string first = phraseKey.substr(0, kCodeKeys);
    const std::string next = phraseKey.substr(kCodeKeys, kCodeKeys);
    if (Own(first).empty() || next.size() < kCodeKeys) return false;
    const size_t shared = 1 + rng() % 2;
    const std::string second = CodeLeaving(rng, next.substr(0, shared), next);
    if (second.empty()) return false;
    out.push_back(first);
    out.push_back(second);
    return true;
  }

  // A code whose characters the shipped setting hides all.
  std::string RareCode(std::mt19937& rng) {
    for (int tries = 0; tries < 20; ++tries) {
      const std::string& c = m_rareCodes[rng() % m_rareCodes.size()];
      if (!Own(c).empty()) return c;
    }
    return AnyCode(rng);
  }

  // A trap: the code of a phrase's first character and a code that its
  // second character's three-key full code begins; false when the draw
  // found none.
  bool Trap(std::mt19937& rng, std::vector<std::string>& out) {
    const std::string& key = m_traps[rng() % m_traps.size()];
    const std::string first = key.substr(0, kCodeKeys);
    const std::string second = CodeLeaving(rng, key.substr(kCodeKeys), "    ");
    if (Own(first).empty() || second.empty()) return false;
    out.push_back(first);
    out.push_back(second);
    return true;
  }

  // The typed keys read code by code, as the oracle reads them.
  std::vector<size_t> Read(const std::string& typed) const {
    return shapespelling::Reading(typed,
                                  [this](const std::string& c) { return m_listed.count(c) > 0; });
  }

  // Types the codes, Return, then Space until the word is sent, checking
  // each pick; "" when every rule held, else what broke. The word sent
  // goes to sent.
  std::string Build(const std::vector<std::string>& codes, std::string* sent = nullptr) {
    std::string typed;
    for (const std::string& c : codes) typed += c;
    const std::vector<size_t> ends = Read(typed);
    if (ends.empty() || ends.back() != typed.size()) return "the oracle cannot read " + typed;
    // What each code read gives typed alone, asked before the word is.
    for (size_t i = 0, from = 0; i < ends.size(); from = ends[i++])
      Own(typed.substr(from, ends[i] - from));
    Idle();
    Type(typed.c_str());
    Press(keysym::kReturn);
    if (!m_host.Calls("commit ").empty()) return "Return sent text";
    std::string word;  // the picks, in order
    size_t at = 0;     // keys taken so far
    for (int spaces = 0; at < typed.size(); ++spaces) {
      if (spaces > 2 * static_cast<int>(ends.size()) + 2) return "Spaces did not end the word";
      const std::string heldBefore = Held();
      const std::string chosenBefore = Chosen();
      m_host.calls.clear();
      Press(keysym::kSpace);
      const std::vector<std::string> commits = m_host.Calls("commit ");
      const std::string heldAfter = Held();
      if (heldAfter.size() >= heldBefore.size() ||
          heldBefore.compare(heldBefore.size() - heldAfter.size(), std::string::npos, heldAfter) !=
              0) {
        if (heldAfter == heldBefore && commits.empty()) continue;  // a coding tip first
        return "a Space on " + heldBefore + " left " + heldAfter;
      }
      const std::string taken = heldBefore.substr(0, heldBefore.size() - heldAfter.size());
      if (typed.compare(at, taken.size(), taken) != 0)
        return "a Space took " + taken + " where " + typed.substr(at) + " was held";
      std::string now = Chosen();
      if (!commits.empty()) {
        if (commits.size() != 1) return "a Space sent more than the word";
        now = CommitText(commits[0]);
      }
      if (now.compare(0, chosenBefore.size(), chosenBefore) != 0)
        return "a Space changed the characters chosen before";
      const std::string text = now.substr(chosenBefore.size());
      // The codes read that the pick took, ends counted from its start.
      std::vector<size_t> took;
      for (size_t e : ends)
        if (e > at && e <= at + taken.size()) took.push_back(e - at);
      if (took.empty() || took.back() != taken.size())
        return "the pick " + lookuptest::ToUtf8(text.c_str()) + " took " + taken + " of " +
               typed.substr(at) + ", ending inside a code";
      if (took.size() == 1 && text != Own(taken))
        return "the code " + taken + " gave " + lookuptest::ToUtf8(text.c_str()) +
               ", typed alone " + lookuptest::ToUtf8(Own(taken).c_str());
      if (took.size() > 1 && !shapespelling::SpellsCodesRead(dictionary, taken, text, took))
        return "the pick " + lookuptest::ToUtf8(text.c_str()) + " took " + taken +
               ", whose codes it does not spell";
      word += text;
      at += taken.size();
      if (!commits.empty() && at < typed.size())
        return "the word went out before " + typed.substr(at) + " was chosen";
      if (!commits.empty() && now != word) return "the word sent is not its picks";
    }
    if (!Held().empty() || dictionary.m_nZuCiMode) return "keys stayed after the word";
    if (sent) *sent = word;
    return std::string();
  }

  std::set<std::string> m_listed;
  std::vector<std::string> m_codes;
  std::vector<std::string> m_rareCodes;
  std::map<std::string, std::vector<std::string>> m_byBeginning;
  std::vector<std::string> m_phraseKeys;
  std::vector<std::string> m_traps;
  std::map<std::string, std::string> m_own;
};

std::string Describe(const std::vector<std::string>& codes) {
  std::string out;
  for (const std::string& c : codes) out += (out.empty() ? "" : " ") + c;
  return out;
}

TEST_F(WubiBuilds, EachKeyGoesIntoOnePickAndEachCodeGivesItsOwn) {
  ASSERT_GT(m_codes.size(), 1000u);
  ASSERT_GT(m_phraseKeys.size(), 1000u);
  ASSERT_GT(m_rareCodes.size(), 50u);
  ASSERT_GT(m_traps.size(), 50u);
  constexpr int kBuilds = 80;
  std::mt19937 rng(11);
  int met = 0, rare = 0, traps = 0;
  int broken = 0;
  for (int b = 0; b < kBuilds && broken < 5; ++b) {
    std::vector<std::string> codes{AnyCode(rng)};
    const int pairs = 1 + static_cast<int>(rng() % 2);
    for (int p = 0; p < pairs; ++p) {
      if (!MeetingPair(rng, m_phraseKeys[rng() % m_phraseKeys.size()], codes))
        codes.push_back(AnyCode(rng));
      else
        ++met;
      if (rng() % 2) codes.push_back(AnyCode(rng));
    }
    if (rng() % 2 == 0) {
      codes.insert(codes.begin() + static_cast<long>(rng() % (codes.size() + 1)), RareCode(rng));
      ++rare;
    }
    if (rng() % 2 == 0) {
      // The trap as the word's first part or after its codes.
      std::vector<std::string> trap;
      if (Trap(rng, trap)) {
        codes.insert(rng() % 2 ? codes.begin() : codes.end(), trap.begin(), trap.end());
        ++traps;
      }
    }
    const std::string failure = Build(codes);
    if (!failure.empty()) {
      ADD_FAILURE() << Describe(codes) << " Return Space...: " << failure;
      ++broken;
    }
  }
  EXPECT_GT(met, kBuilds / 2) << "few builds met a phrase";
  EXPECT_GT(rare, kBuilds / 4) << "few builds held a hidden character's code";
  EXPECT_GT(traps, kBuilds / 4) << "few builds held a trap";
}

// Builds whose picks went wrong under the shipped settings, each as a
// word of its own and after one code: a code whose characters the rare
// setting hides gave a shorter code's character (频 of hid over hidf) and
// misread the keys after it; a phrase whose second character's three-key
// full code begins the next code took the part and cut that code (广东
// YYGTAII over yygt aiit tgoy gave 广东攵主). Raising ExcludeLevel changes
// none of them.
TEST_F(WubiBuilds, EachCodeReadGivesItsOwnUnderEitherRareSetting) {
  struct Case {
    const char* codes;
    const char* want;
  } const cases[] = {
      {"alll hidf dmgq", "荔颦而死"},
      {"ggwh xpgh ynkd", "一个绽启"},
      {"ymmb hidf dmgq", "高邮颦而死"},
      {"yygt aiit tgoy", "广莎每平米"},
      {"lhng tfkf yneg", "四告望"},
      {"exjg eyni kogy", "脂脉噗"},
      {"wgqj vkgd tlon", "例娱粤"},
      {"fpgu khxe jfdj njqr", "壹嘴蠕惕"},
      {"ggwh alll hidf dmgq ymmb yygt aiit tgoy xpgh ynkd eerq", nullptr},
  };
  for (int level : {1000, 10000}) {
    cfgInputManager.ExcludeLevel = level;
    m_own.clear();
    for (const Case& c : cases) {
      std::vector<std::string> own;
      const std::string keys = c.codes;
      for (size_t at = 0; at < keys.size(); at += kCodeKeys + 1)
        own.push_back(keys.substr(at, kCodeKeys));
      // After a code, where the keys leave room for one more.
      for (const bool afterACode : {false, true}) {
        if (afterACode && (own.size() + 1) * kCodeKeys > kMostKeys) continue;
        std::vector<std::string> codes;
        if (afterACode) codes.push_back("ggwh");
        codes.insert(codes.end(), own.begin(), own.end());
        // Raised, the setting may put a rare character before the common
        // one: the word is then what each code gives typed alone.
        std::string want;
        for (const std::string& code : codes) want += lookuptest::ToUtf8(Own(code).c_str());
        if (c.want && level == 1000) want = std::string(afterACode ? "一个" : "") + c.want;
        SCOPED_TRACE(testing::Message() << "ExcludeLevel " << level << ": " << Describe(codes));
        std::string sent;
        EXPECT_EQ(Build(codes, &sent), "");
        EXPECT_EQ(lookuptest::ToUtf8(sent.c_str()), want);
      }
    }
  }
  // Typed alone the codes give the same.
  cfgInputManager.ExcludeLevel = 1000;
  m_own.clear();
  EXPECT_EQ(lookuptest::ToUtf8(Own("hidf").c_str()), "颦");
  EXPECT_EQ(lookuptest::ToUtf8(Own("xpgh").c_str()), "绽");
}

// A word built and learned, then met by a build whose codes take its first
// code and one or two keys of its next: the learned word, filed under its
// full codes, never takes a key of another code. Met by its own codes
// again, it or each code's own is sent, every key once.
TEST_F(WubiBuilds, LearnedWordsTakeOnlyTheirOwnKeys) {
  constexpr int kWords = 25;
  std::mt19937 rng(5);
  int broken = 0;
  for (int w = 0; w < kWords && broken < 5; ++w) {
    const std::vector<std::string> learned{AnyCode(rng), AnyCode(rng)};
    std::string failure = Build(learned);
    std::vector<std::string> codes{AnyCode(rng), learned[0]};
    const std::string second = CodeLeaving(rng, learned[1].substr(0, 1 + rng() % 2), learned[1]);
    if (failure.empty() && !second.empty()) {
      codes.push_back(second);
      failure = Build(codes);
    }
    if (failure.empty()) {
      codes = {AnyCode(rng), learned[0], learned[1]};
      failure = Build(codes);
    }
    if (!failure.empty()) {
      ADD_FAILURE() << "learned " << Describe(learned) << ", then " << Describe(codes)
                    << " Return Space...: " << failure;
      ++broken;
    }
  }
}

}  // namespace
