// Wubi words built as Wubi typists build them, on the shipped dictionaries:
// whole four-key codes of the table typed one after another, Return, then
// Space until the word is sent. The codes are drawn at random, many of them
// in pairs that meet a phrase of the lexicon by the first code and a key or
// two of the next (波特 IHCYTRFF before ihcy trwu), and some meet a word
// built and learned earlier in the same way. Over every build:
//  - each Space takes keys from the front of those held, and the keys the
//    picks took, joined, are the keys typed: none is lost or used twice;
//  - a pick of one whole code gives what that code gives typed alone (its
//    own first character or word);
//  - any other pick is a phrase whose characters spell the keys it took,
//    whole codes typed, code by code (tests/engine/ShapeSpelling.h);
//  - the word sent is the picks, in order.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/lookup/KeyScan.h"
#include "tests/engine/ShapeSpelling.h"
#include "tests/engine/TypingFixture.h"

namespace {

using typingtest::kNone;

constexpr size_t kCodeKeys = 4;

class WubiBuilds : public typingtest::Typing {
 protected:
  void SetUp() override {
    Start(kvrtest::DistDir(), lookuptest::XingMaSettings());
    FreshForOneClient();
    CollectCodes();
  }

  // The four-key codes of the character list, and the phrase keys of more
  // than one code that begin with one of them.
  void CollectCodes() {
    const keyscan::KeyList chars = keyscan::CharList(dictionary, kXingMa);
    keyscan::Record r;
    for (uint32_t pos = 0; chars.Loaded() && keyscan::ReadRecord(chars, pos, r); pos = r.next) {
      const std::string key(r.Key(chars), r.keyLen);
      if (key.size() == kCodeKeys &&
          key.find_first_not_of("abcdefghijklmnopqrstuvwxy") == std::string::npos) {
        m_codes.push_back(key);
        m_byBeginning[key.substr(0, 1)].push_back(key);
        m_byBeginning[key.substr(0, 2)].push_back(key);
      }
    }
    const std::set<std::string> codes(m_codes.begin(), m_codes.end());
    const keyscan::KeyList phrases = keyscan::CiZuList(dictionary, kXingMa);
    for (uint32_t pos = 0; phrases.Loaded() && keyscan::ReadRecord(phrases, pos, r); pos = r.next) {
      const std::string key(r.Key(phrases), r.keyLen);
      if (key.size() >= 2 * kCodeKeys && codes.count(key.substr(0, kCodeKeys)))
        m_phraseKeys.push_back(key);
    }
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

  // Types the codes, Return, then Space until the word is sent, checking
  // each pick; "" when every rule held, else what broke.
  std::string Build(const std::vector<std::string>& codes) {
    std::string typed;
    for (const std::string& c : codes) typed += c;
    Idle();
    Type(typed.c_str());
    Press(keysym::kReturn);
    if (!m_host.Calls("commit ").empty()) return "Return sent text";
    std::string word;  // the picks, in order
    size_t at = 0;     // keys taken so far
    for (int spaces = 0; at < typed.size(); ++spaces) {
      if (spaces > 2 * static_cast<int>(codes.size()) + 2) return "Spaces did not end the word";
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
      const bool oneCode = at % kCodeKeys == 0 && taken.size() == kCodeKeys;
      if (oneCode && text != Own(taken))
        return "the code " + taken + " gave " + lookuptest::ToUtf8(text.c_str()) +
               ", typed alone " + lookuptest::ToUtf8(Own(taken).c_str());
      if (at % kCodeKeys != 0 || taken.size() % kCodeKeys != 0)
        return "the pick " + lookuptest::ToUtf8(text.c_str()) + " took " + taken + " of " +
               typed.substr(at) + ", not whole codes";
      if (!oneCode && !shapespelling::Spells(dictionary, taken, text))
        return "the pick " + lookuptest::ToUtf8(text.c_str()) + " took " + taken +
               ", which it does not spell";
      word += text;
      at += taken.size();
      if (!commits.empty() && at < typed.size())
        return "the word went out before " + typed.substr(at) + " was chosen";
      if (!commits.empty() && now != word) return "the word sent is not its picks";
    }
    if (!Held().empty() || dictionary.m_nZuCiMode) return "keys stayed after the word";
    return std::string();
  }

  std::vector<std::string> m_codes;
  std::map<std::string, std::vector<std::string>> m_byBeginning;
  std::vector<std::string> m_phraseKeys;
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
  constexpr int kBuilds = 60;
  std::mt19937 rng(11);
  int met = 0;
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
    const std::string failure = Build(codes);
    if (!failure.empty()) {
      ADD_FAILURE() << Describe(codes) << " Return Space...: " << failure;
      ++broken;
    }
  }
  EXPECT_GT(met, kBuilds / 2) << "few builds met a phrase";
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
