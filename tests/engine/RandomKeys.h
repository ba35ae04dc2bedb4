// RandomKeys.h: random key sequences typed into the engine through the key
// messages, as the main bar hands them over, in one input method at a time,
// with two rules checked after every key:
//
//  - Shown: while the keys pane shows anything in Chinese input (keys typed,
//    or the characters chosen and the keys left of a word being built),
//    the candidate pane shows something, and the label "< >" on its first
//    item says that Space takes that item (a list of one shows it alone;
//    over rows of longer keys Space takes the first row's first candidate).
//  - Space moves: a Space while the keys pane shows anything commits text
//    or changes what the keys pane shows.
//  - Return keeps the keys (shape code): the characters chosen and the keys
//    typed before a Return (or a right Alt clicked alone, which stands for
//    it) are, in order, what the client got from it and what the keys pane
//    shows after it; wildcards aside, nothing is dropped, and no line break
//    reaches the client in their place.
//  - A pick keeps the keys after its code (shape code): Space or a digit
//    while a word is built takes from the front of the keys held the keys
//    of the code it picked (a word offered over several codes, TRNTWUN
//    我们, names them all), or sends them as typed; every other key held
//    stays, in order. A code that leaves the keys takes no more than they
//    share with it, or than one code has (four keys, a slip), unless the
//    keys are one code (four keys at most) or begin the code: a phrase
//    that shares only its first code with them (中国 KHKLGYI over khk
//    wunj) takes that code's keys and no others. A phrase whose characters
//    spell the keys it took code by code (tests/engine/ShapeSpelling.h)
//    took its own keys, whatever key its row shows.
//
// After each sequence Spaces must end the input (no Escape, no BackSpace;
// one a segment of a word being built), and then, with Chinese input on,
// the method's keys for 我们 and Space must commit 我们 (or a word the
// sequence built under the same keys and the lexicon learned, which the
// pane offers before 我们). A broken rule is reported with the keys that
// led to it. Free of GoogleTest, so that the long run in bench/ uses it
// too.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/CChnChars.h"
#include "engine/InputSettings.h"
#include "engine/PaneGlobals.h"
#include "framework/KeySyms.h"
#include "tests/engine/EngineStart.h"
#include "tests/engine/KeyFeed.h"
#include "tests/engine/RecordingHost.h"
#include "tests/engine/ShapeSpelling.h"

namespace randomkeys {

using keyfeed::kCtrl;
using keyfeed::kLeftAlt;
using keyfeed::kNone;
using keyfeed::kRightAlt;
using keyfeed::kShift;

// 我们 in GBK.
constexpr char kWoMen[] = "\xCE\xD2\xC3\xC7";

// An input method and its options, with the keys that type 我们 in it.
struct Method {
  const char* name;
  typInputSettings settings;
  const char* woMenKeys;
};

inline std::vector<Method> Methods() {
  std::vector<Method> out;
  typInputSettings py = enginetest::PinYinSettings();
  py.UseUKey4ChnNum = py.UseIKey4IMode = 1;
  py.UseChnPunctMark = 1;
  out.push_back({"full pinyin", py, "women"});
  typInputSettings tips = py;
  tips.ShowTip = tips.ShowTipOnStatusbar = 1;
  tips.PinYinSelectionNum1SameAsNum2 = 1;
  tips.FullSize = 1;
  tips.useZiCiForecast = 1;
  out.push_back({"full pinyin, tips, 1 as 2, full width, forecast", tips, "women"});
  typInputSettings fuzzy = py;
  fuzzy.fuzziPY = 1;
  out.push_back({"fuzzy pinyin", fuzzy, "women"});
  typInputSettings sp = py;
  sp.ShuangPin = 1;
  sp.ShuangPinScheme = 0;
  out.push_back({"ShuangPin", sp, "womf"});
  typInputSettings xm = py;
  xm.InputMthd = kXingMa;
  xm.ExcludeLevel = 10000;
  out.push_back({"shape code", xm, "trntwun"});
  typInputSettings xmTips = xm;
  xmTips.ShowTip = xmTips.ShowTipOnStatusbar = 1;
  out.push_back({"shape code, tips", xmTips, "trntwun"});
  return out;
}

// One key of a sequence: a key with modifiers, or one of the actions the
// front end runs for its own hot keys.
enum class Act { kKey, kRightAltClick, kToggleEnglish, kVModeHotKey, kChnNumMode };

struct Key {
  Act act = Act::kKey;
  unsigned long key = 0;
  int mods = kNone;
  std::string text;      // the key's text, when ownText
  bool ownText = false;  // else the key's own character
  std::string name;
};

inline Key Plain(unsigned long key, const char* name, int mods = kNone,
                 const char* text = nullptr) {
  Key k;
  k.key = key;
  k.mods = mods;
  if (text) {
    k.text = text;
    k.ownText = true;
  }
  k.name = name;
  return k;
}

inline Key Action(Act act, const char* name) {
  Key k;
  k.act = act;
  k.name = name;
  return k;
}

// A named key (tables of the generator and of Parse).
struct NamedKey {
  unsigned long key;
  const char* name;
};

inline std::string Describe(const std::vector<Key>& keys) {
  std::string out;
  bool afterLetter = false;
  for (const Key& k : keys) {
    const bool letter = k.name.size() == 1 && k.name[0] >= 'a' && k.name[0] <= 'z';
    if (!out.empty() && !(letter && afterLetter)) out += ' ';
    out += k.name;
    afterLetter = letter;
  }
  return out;
}

// The keys Describe names, read back (words of letters split into their
// letters), so that a reported sequence can be typed again. A name it does
// not know gives an empty result.
inline std::vector<Key> Parse(const std::string& text) {
  static const NamedKey kNamed[] = {{keysym::kSpace, "Space"},
                                    {keysym::kReturn, "Return"},
                                    {keysym::kBackSpace, "BackSpace"},
                                    {keysym::kEscape, "Escape"},
                                    {keysym::kPrior, "PageUp"},
                                    {keysym::kNext, "PageDown"},
                                    {keysym::kHome, "Home"},
                                    {keysym::kEnd, "End"},
                                    {keysym::kLeft, "Left"},
                                    {keysym::kRight, "Right"},
                                    {keysym::kUp, "Up"},
                                    {keysym::kDown, "Down"},
                                    {keysym::kInsert, "Insert"},
                                    {keysym::kDelete, "Delete"},
                                    {keysym::kTab, "Tab"},
                                    {keysym::kCapsLock, "Caps_Lock"}};
  std::vector<Key> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string w = text.substr(at, end - at);
    at = end + 1;
    if (w.empty()) continue;
    bool done = false;
    for (const NamedKey& k : kNamed)
      if (w == k.name) {
        out.push_back(Plain(k.key, k.name));
        done = true;
      }
    if (done) continue;
    if (w == "Shift_L" || w == "Shift_R") {
      out.push_back(
          Plain(w == "Shift_L" ? keysym::kShiftL : keysym::kShiftR, w.c_str(), kShift, ""));
    } else if (w == "Alt_L") {
      out.push_back(Plain(keysym::kAltL, "Alt_L", kLeftAlt, ""));
    } else if (w == "Alt_R") {
      out.push_back(Plain(keysym::kAltR, "Alt_R", kRightAlt, ""));
    } else if (w == "RAlt") {
      out.push_back(Action(Act::kRightAltClick, "RAlt"));
    } else if (w == "English/Chinese") {
      out.push_back(Action(Act::kToggleEnglish, "English/Chinese"));
    } else if (w == "V-mode") {
      out.push_back(Action(Act::kVModeHotKey, "V-mode"));
    } else if (w == "number") {
      out.push_back(Action(Act::kChnNumMode, "number mode"));
      if (text.compare(at, 5, "mode ") == 0 || text.compare(at, 4, "mode") == 0) at += 5;
    } else if (w.size() == 7 && w.compare(0, 6, "Shift+") == 0) {
      out.push_back(
          Plain(static_cast<unsigned long>(w[6]), w.c_str(), kShift, w.substr(6).c_str()));
    } else if (w.size() == 6 && w.compare(0, 5, "Ctrl+") == 0) {
      out.push_back(Plain(static_cast<unsigned long>(w[5]), w.c_str(), kCtrl));
    } else if (w.size() == 6 && w.compare(0, 5, "RAlt+") == 0) {
      out.push_back(Plain(w[5] == '`' ? keysym::kGrave : static_cast<unsigned long>(w[5]),
                          w.c_str(), kRightAlt));
    } else if (w.size() == 1 && !(w[0] >= 'a' && w[0] <= 'z')) {
      out.push_back(
          Plain(w[0] == '`' ? keysym::kGrave : static_cast<unsigned long>(w[0]), w.c_str()));
    } else {
      for (char c : w) {
        if (c < 'a' || c > 'z') return {};
        out.push_back(Plain(static_cast<unsigned long>(c - 'a' + 'A'), std::string(1, c).c_str()));
      }
    }
  }
  return out;
}

// Draws keys of every kind the engine treats apart, each kind with its
// weight (kKinds).
class KeyGen {
 public:
  KeyGen(uint32_t seed, bool pinyin) : m_rng(seed), m_pinyin(pinyin) {}

  std::vector<Key> Sequence(int length);

 private:
  using Add = void (KeyGen::*)(std::vector<Key>&);
  struct Kind {
    int weight;
    Add add;
    bool shapeCodeOnly = false;  // drawn only when typing the shape code
  };
  bool Drawn(const Kind& k) const { return !(k.shapeCodeOnly && m_pinyin); }
  static const Kind kKinds[];

  int Pick(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }
  template <size_t N>
  const NamedKey& PickOf(const NamedKey (&keys)[N]) {
    return keys[Pick(static_cast<int>(N))];
  }

  void Letters(std::vector<Key>& out) {
    static const char* const kSyllables[] = {
        "wo",    "men", "ta", "xie", "tax", "ie",  "hong", "xiao", "te", "ao", "bei", "jing",
        "zhong", "guo", "na", "ge",  "shi", "ren", "iao",  "ng",   "v",  "u",  "i"};
    static const char* const kCodes[] = {"trnt", "trwu", "wun", "vbn", "khlg", "q",
                                         "k",    "uxyi", "wbn", "zz",  "xyz",  "trntwun"};
    std::string s(1, static_cast<char>('a' + Pick(26)));
    if (Pick(3) != 0)
      s = m_pinyin ? kSyllables[Pick(sizeof kSyllables / sizeof *kSyllables)]
                   : kCodes[Pick(sizeof kCodes / sizeof *kCodes)];
    for (char c : s)
      out.push_back(Plain(static_cast<unsigned long>(c - 'a' + 'A'), std::string(1, c).c_str()));
  }
  // A word built with Return over the codes of its characters, whose keys
  // do not all split into whole codes: a last code cut short or a key of
  // the next one after it, codes whose candidates are words (trwu), and
  // codes that meet a phrase of the lexicon by its first code only (the
  // khk of 中国 KHKLGYI before wunj).
  void ShapeCodeWord(std::vector<Key>& out) {
    static const char* const kWords[] = {"trwutrwuq",   "qimynuakq",      "trntwunk", "trwuk",
                                         "qimytrwu",    "trwuqimyn",      "khkwunj",  "trwutrw",
                                         "trntkhkwunj", "qimykhkwunjtrnt"};
    for (const char* p = kWords[Pick(sizeof kWords / sizeof *kWords)]; *p; ++p)
      out.push_back(Plain(static_cast<unsigned long>(*p - 'a' + 'A'), std::string(1, *p).c_str()));
    out.push_back(Plain(keysym::kReturn, "Return"));
  }
  void Space(std::vector<Key>& out) { out.push_back(Plain(keysym::kSpace, "Space")); }
  void Digit(std::vector<Key>& out) {
    const char d = static_cast<char>('0' + Pick(10));
    out.push_back(Plain(static_cast<unsigned long>(d), std::string(1, d).c_str()));
  }
  void Editing(std::vector<Key>& out) {
    static const NamedKey kKeys[] = {{keysym::kReturn, "Return"},
                                     {keysym::kReturn, "Return"},
                                     {keysym::kBackSpace, "BackSpace"},
                                     {keysym::kBackSpace, "BackSpace"},
                                     {keysym::kEscape, "Escape"}};
    const NamedKey& k = PickOf(kKeys);
    out.push_back(Plain(k.key, k.name));
  }
  // The page keys, the cursor keys, Insert and Delete.
  void Navigation(std::vector<Key>& out) {
    static const NamedKey kKeys[] = {{keysym::kPrior, "PageUp"},  {keysym::kNext, "PageDown"},
                                     {keysym::kHome, "Home"},     {keysym::kEnd, "End"},
                                     {keysym::kLeft, "Left"},     {keysym::kRight, "Right"},
                                     {keysym::kUp, "Up"},         {keysym::kDown, "Down"},
                                     {keysym::kInsert, "Insert"}, {keysym::kDelete, "Delete"}};
    const NamedKey& k = PickOf(kKeys);
    out.push_back(Plain(k.key, k.name));
  }
  void Punctuation(std::vector<Key>& out) {
    static const char kPunct[] = ",./;'[]\\`-=";
    const char p = kPunct[Pick(sizeof kPunct - 1)];
    const unsigned long key = p == '`' ? keysym::kGrave : static_cast<unsigned long>(p);
    out.push_back(Plain(key, std::string(1, p).c_str()));
  }
  // Tone keys of pinyin, key names of shape code.
  void ToneKeys(std::vector<Key>& out) {
    static const NamedKey kKeys[] = {{keysym::kShiftL, "Shift_L"},
                                     {keysym::kShiftR, "Shift_R"},
                                     {keysym::kTab, "Tab"},
                                     {keysym::kCapsLock, "Caps_Lock"}};
    const NamedKey& k = PickOf(kKeys);
    const bool shift = k.key == keysym::kShiftL || k.key == keysym::kShiftR;
    out.push_back(Plain(k.key, k.name, shift ? kShift : kNone, ""));
  }
  // The wildcard: the left Alt pressed.
  void Wildcard(std::vector<Key>& out) {
    out.push_back(Plain(keysym::kAltL, "Alt_L", kLeftAlt, ""));
  }
  void ShiftLetter(std::vector<Key>& out) {
    static const char kUpper[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const int i = Pick(26);
    out.push_back(Plain(keysym::kShiftL, "Shift_L", kShift, ""));
    const std::string upper(1, kUpper[i]);
    out.push_back(Plain(static_cast<unsigned long>(kUpper[i]), ("Shift+" + upper).c_str(), kShift,
                        upper.c_str()));
  }
  // Re-choosing and picking a character of the last commit, English, the
  // forecast, the i-mode and number mode of ShuangPin.
  void RightAltKey(std::vector<Key>& out) {
    static const NamedKey kKeys[] = {
        {'1', "RAlt+1"}, {'2', "RAlt+2"}, {'3', "RAlt+3"}, {'-', "RAlt+-"},
        {'I', "RAlt+I"}, {'E', "RAlt+E"}, {'P', "RAlt+P"}, {keysym::kGrave, "RAlt+`"},
        {'U', "RAlt+U"}, {'[', "RAlt+["}};
    const NamedKey& k = PickOf(kKeys);
    out.push_back(Plain(keysym::kAltR, "Alt_R", kRightAlt, ""));
    out.push_back(Plain(k.key, k.name, kRightAlt));
  }
  void RightAltClick(std::vector<Key>& out) { out.push_back(Action(Act::kRightAltClick, "RAlt")); }
  void EnglishMode(std::vector<Key>& out) {
    out.push_back(Action(Act::kToggleEnglish, "English/Chinese"));
  }
  void VMode(std::vector<Key>& out) { out.push_back(Action(Act::kVModeHotKey, "V-mode")); }
  void NumberMode(std::vector<Key>& out) { out.push_back(Action(Act::kChnNumMode, "number mode")); }
  void CtrlLetter(std::vector<Key>& out) {
    const char c = static_cast<char>('A' + Pick(26));
    out.push_back(Plain(static_cast<unsigned long>(c), (std::string("Ctrl+") + c).c_str(), kCtrl));
  }

  std::mt19937 m_rng;
  bool m_pinyin;
};

inline const KeyGen::Kind KeyGen::kKinds[] = {
    {34, &KeyGen::Letters},      {10, &KeyGen::Space},
    {8, &KeyGen::Digit},         {10, &KeyGen::Editing},
    {8, &KeyGen::Navigation},    {8, &KeyGen::Punctuation},
    {4, &KeyGen::ToneKeys},      {3, &KeyGen::Wildcard},
    {3, &KeyGen::ShiftLetter},   {6, &KeyGen::RightAltKey},
    {1, &KeyGen::RightAltClick}, {1, &KeyGen::EnglishMode},
    {1, &KeyGen::VMode},         {1, &KeyGen::NumberMode},
    {2, &KeyGen::CtrlLetter},    {4, &KeyGen::ShapeCodeWord, true},
};

inline std::vector<Key> KeyGen::Sequence(int length) {
  int total = 0;
  for (const Kind& k : kKinds)
    if (Drawn(k)) total += k.weight;
  std::vector<Key> out;
  while (static_cast<int>(out.size()) < length) {
    int r = Pick(total);
    for (const Kind& k : kKinds) {
      if (!Drawn(k)) continue;
      if (r < k.weight) {
        (this->*k.add)(out);
        break;
      }
      r -= k.weight;
    }
  }
  return out;
}

// Types sequences into the engine bound to host and checks the rules.
class Driver {
 public:
  Driver(RecordingHost& host, const Method& m) : m_host(host), m_method(m) {}
  // Prints every key with what the panes show after it (GBK).
  void Trace(bool on) { m_trace = on; }

  // Types keys, then the ending; "" when every rule held, else what broke.
  std::string Run(const std::vector<Key>& keys) {
    Fresh();
    m_typed.clear();
    for (const Key& k : keys) {
      std::string broken = Apply(k);
      if (!broken.empty()) return Where(broken);
    }
    return Ending();
  }

 private:
  void Fresh() {
    cfgInputManager.InputMode = kChineseInput;
    dictionary.m_bChnNum = dictionary.m_bChnNumFanTi = 0;
    dictionary.ResetChnInput(1, 0, 0);
    dictionary.m_bIMode = 0;
    dictionary.m_bAlt = dictionary.m_bCtrl = dictionary.m_bShift = 0;
    dictionary.m_bLeftAlt = 0;
    dictionary.m_bAltAlone = 0;
    dictionary.ForgetEnglishLetters();
    dictionary.ForgetLastCommit();
    m_host.calls.clear();
    m_pane.clear();
  }

  std::string Where(const std::string& broken) const {
    return std::string(m_method.name) + ": " + broken + " after [" + Describe(m_typed) + "]";
  }

  bool Chinese() const {
    return cfgInputManager.InputMode == kChineseInput && !dictionary.m_bIMode;
  }

  // What the keys pane shows.
  static std::string Shown() {
    CString matched, unused;
    if (dictionary.m_nZuCiMode) {
      dictionary.GetZuCiMatchedZis(matched);
      dictionary.GetZuCiUnusedKeys(unused);
    }
    return std::string(matched) + "|" + std::string(dictionary.m_strKeySeq) + "|" +
           std::string(unused);
  }
  static bool Showing() { return Shown() != "||"; }

  // A list of one candidate shows it without a label: Space takes it.
  static bool OneUnlabelledItem() {
    return arrStrInputPane2[1].GetSize() == 1 && arrStrInputPane2[0].GetSize() == 1 &&
           arrStrInputPane2[0][0].IsEmpty();
  }

  // Rows of longer keys shown instead of a list: Space takes the first
  // row's first candidate.
  static bool RowsShown() {
    return dictionary.m_arrSegChoices.GetSize() > 0 &&
           (dictionary.m_bSegDisplay || !dictionary.m_bChoicesFound ||
            dictionary.m_arrChoices.GetSize() == 0);
  }

  // What the user typed and the engine holds: the characters chosen for a
  // word being built, then the keys, wildcards left out.
  static std::string Held() {
    CString matched, unused;
    if (dictionary.m_nZuCiMode) {
      dictionary.GetZuCiMatchedZis(matched);
      dictionary.GetZuCiUnusedKeys(unused);
    }
    std::string out =
        std::string(matched) + std::string(dictionary.m_strKeySeq) + std::string(unused);
    out.erase(std::remove(out.begin(), out.end(), '?'), out.end());
    return out;
  }

  // The keys held: those of the segment being filled and those after it,
  // wildcards left out.
  static std::string HeldKeys() {
    CString unused;
    if (dictionary.m_nZuCiMode) dictionary.GetZuCiUnusedKeys(unused);
    std::string out = std::string(dictionary.m_strKeySeq) + std::string(unused);
    out.erase(std::remove(out.begin(), out.end(), '?'), out.end());
    return out;
  }

  // Space, or a digit that selects (1 to 9 over keys typed), while a word
  // is built in the shape code.
  bool ShapeCodeBuildPick(const Key& k) const {
    const bool digit = k.key >= '1' && k.key <= '9' && !dictionary.m_strKeySeq.IsEmpty();
    const bool pickKey =
        k.act == Act::kKey && k.mods == kNone && (k.key == keysym::kSpace || digit);
    return pickKey && dictionary.m_nZuCiMode && Chinese() && !cfgInputManager.IsPinYinMethod();
  }

  // What a pick in a shape-code word left of the keys held before it (the
  // keys of the segment being filled first); "" when it took from their
  // front the keys of its code, or, when its code does not begin them, at
  // most what the code shares with them or one code's keys (a row the keys
  // match with a slip), the segment's keys when they are one code, begin
  // the code (a code the keys complete) or hold a wildcard (whose keys the
  // code does not name), or sent them as typed, and kept the others.
  std::string KeysAfterPick(const std::string& before, const std::string& segment,
                            bool wildcard) const {
    const std::string after = HeldKeys();
    const size_t n = before.size() - std::min(before.size(), after.size());
    if (after.size() > before.size() || before.compare(n, std::string::npos, after) != 0)
      return "a pick on the keys " + before + " left the keys " + after;
    const std::string taken = before.substr(0, n);
    const bool sentAsTyped =
        m_keyCommits.size() >= taken.size() &&
        m_keyCommits.compare(m_keyCommits.size() - taken.size(), std::string::npos, taken) == 0;
    const typCharFatFmt& pick = dictionary.m_lastCommit;
    std::string code(pick.key, strnlen(pick.key, sizeof pick.key));
    for (char& c : code) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    const bool codeBegins = !code.empty() && taken.compare(0, code.size(), code) == 0;
    size_t alike = 0;
    while (alike < code.size() && alike < before.size() && code[alike] == before[alike]) ++alike;
    size_t allowed;
    if (codeBegins)
      allowed = code.size();
    else if (code.empty() || wildcard || segment.size() <= kOneCodeKeys || alike >= segment.size())
      allowed = segment.size();
    else
      allowed = std::max(alike, std::min(code.size(), kOneCodeKeys));
    CString text;
    FatFmt2NmlChar(pick, text);
    const bool spelled = shapespelling::Spells(dictionary, taken, std::string(text.GetString()));
    if (taken.size() > allowed && !sentAsTyped && !spelled)
      return "a pick of code " + code + " on the keys " + before + " took " + taken +
             " and sent [" + m_keyCommits + "]";
    return std::string();
  }

  // Takes the calls the last key made: the candidate pane's text and the
  // commits (all of them, in order, in m_keyCommits).
  int TakeCalls() {
    int commits = 0;
    m_keyCommits.clear();
    for (const std::string& c : m_host.calls) {
      if (c.compare(0, 11, "choicepane ") == 0) {
        const size_t end = c.rfind(" hl=");
        m_pane = c.substr(11, end == std::string::npos ? std::string::npos : end - 11);
      } else if (c.compare(0, 7, "commit ") == 0 || c.compare(0, 5, "edit ") == 0) {
        ++commits;
        m_lastCommit = c.substr(c.find(' ', c.find(' ') + 1) + 1);
        m_keyCommits += m_lastCommit;
      }
    }
    m_host.calls.clear();
    return commits;
  }

  // The engine's result for the key (1: used), or 1 for a front-end action.
  int Press(const Key& k) {
    switch (k.act) {
      case Act::kKey: return keyfeed::Press(k.key, k.mods, k.ownText ? k.text.c_str() : nullptr);
      case Act::kRightAltClick: keyfeed::RightAltClick(); break;
      case Act::kToggleEnglish:
        // The bar's mode switch: the keys typed go out as typed first.
        if (cfgInputManager.InputMode == kChineseInput) {
          if (dictionary.m_bIMode) {
            dictionary.ResetChnInput(1, 0, 1);
            dictionary.m_bIMode = 0;
            break;
          }
          dictionary.SendInputAsTyped(dictionary.m_fwdEvent.icid);
          cfgInputManager.InputMode = kEnglishInput;
        } else {
          cfgInputManager.InputMode = kChineseInput;
        }
        dictionary.OnInputMDChange(1);
        break;
      case Act::kVModeHotKey:
        if (cfgInputManager.InputMode != kChineseInput) break;
        keyfeed::Record('F', "f", kRightAlt);
        dictionary.ResetChnInput(1, 0, 1);
        dictionary.TranslateChnKey('V', 0, 0);
        break;
      case Act::kChnNumMode: dictionary.SetChnNumMode(); break;
    }
    return 1;
  }

  // A Return, or the right Alt clicked alone outside a word being built
  // (it stands for Return there), in Chinese input of the shape code.
  bool ShapeCodeReturn(const Key& k) const {
    const bool returnKey = k.act == Act::kKey && k.key == keysym::kReturn && k.mods == kNone;
    const bool rightAlt = k.act == Act::kRightAltClick && !dictionary.m_nZuCiMode;
    return (returnKey || rightAlt) && Chinese() && !cfgInputManager.IsPinYinMethod();
  }

  // Presses one key and checks the rules.
  std::string Apply(const Key& k) {
    const bool spaceOnShown = k.act == Act::kKey && k.key == keysym::kSpace && k.mods == kNone &&
                              Chinese() && !dictionary.m_bChnNum && !dictionary.m_bChnNumFanTi &&
                              Showing();
    const std::string before = Shown();
    const bool returnKeeps = ShapeCodeReturn(k);
    const std::string heldBefore = Held();
    const bool buildPick = ShapeCodeBuildPick(k);
    const std::string keysBefore = HeldKeys();
    std::string segmentBefore(dictionary.m_strKeySeq);
    const bool segmentWildcard = segmentBefore.find('?') != std::string::npos;
    segmentBefore.erase(std::remove(segmentBefore.begin(), segmentBefore.end(), '?'),
                        segmentBefore.end());
    const CString warnedBefore = dictionary.m_strKeysWarned;
    m_typed.push_back(k);
    const int used = Press(k);
    // Over rows, a first Space on keys that look like a coding mistake
    // shows the tip and leaves them; the next Space on them must move.
    const bool warned = dictionary.m_strKeysWarned != warnedBefore &&
                        dictionary.m_strKeysWarned == dictionary.m_strKeySeq;
    const int commits = TakeCalls();
    if (m_trace)
      std::printf("%-10s keys %-24s pane [%s] commit [%s]%s%s\n", k.name.c_str(), Shown().c_str(),
                  m_pane.c_str(), commits ? m_lastCommit.c_str() : "",
                  dictionary.m_bIMode ? " i-mode" : "", dictionary.m_bChnNum ? " number" : "");
    if (spaceOnShown && commits == 0 && Shown() == before && !warned)
      return "Space committed nothing and left " + before;
    if (returnKeeps && m_keyCommits + Held() != heldBefore)
      return "Return on " + heldBefore + " sent [" + m_keyCommits + "] and left " + Shown();
    if (returnKeeps && !heldBefore.empty() && !used)
      return "Return on " + heldBefore + " reached the client as a line break";
    if (buildPick) {
      const std::string broken = KeysAfterPick(keysBefore, segmentBefore, segmentWildcard);
      if (!broken.empty()) return broken;
    }
    if (Chinese() && Showing()) {
      if (m_pane.empty()) return "the keys pane shows " + Shown() + " over an empty candidate pane";
      if (m_pane.compare(0, 3, "< >") != 0 && !OneUnlabelledItem() && !RowsShown())
        return "the candidate pane [" + m_pane + "] does not say what Space takes";
    }
    return std::string();
  }

  std::string Ending() {
    // Each Space moves the input on (Apply checks it): a word of many
    // segments takes one each.
    for (int i = 0; i < kEndingSpaces && Chinese() && Showing(); ++i) {
      std::string broken = Apply(Plain(keysym::kSpace, "Space"));
      if (!broken.empty()) return Where(broken);
    }
    if (Chinese() && Showing()) return Where("the Spaces left " + Shown());
    if (cfgInputManager.InputMode != kChineseInput) Press(Action(Act::kToggleEnglish, ""));
    for (int i = 0; i < 2 && dictionary.m_bIMode; ++i) keyfeed::Press(keysym::kSpace, kShift);
    if (dictionary.m_bIMode) return Where("Shift+Space twice left the i-mode on");
    // Keys standing under the i-mode or English input were out of Space's
    // reach.
    if (Showing()) return Where("back in Chinese input, the keys pane shows " + Shown());
    TakeCalls();
    m_lastCommit.clear();
    for (const char* p = m_method.woMenKeys; *p; ++p) {
      std::string broken =
          Apply(Plain(static_cast<unsigned long>(*p - 'a' + 'A'), std::string(1, *p).c_str()));
      if (!broken.empty()) return Where(broken);
    }
    const std::string pane = m_pane;
    std::string broken = Apply(Plain(keysym::kSpace, "Space"));
    if (!broken.empty()) return Where(broken);
    // A word the sequence built and the lexicon learned under the same keys
    // (喔们 built from wo+men) may come first: the Space took what the
    // pane offered first, and 我们 is still offered.
    const bool learnedFirst = !m_lastCommit.empty() && pane.find(kWoMen) != std::string::npos &&
                              pane.compare(0, 3 + m_lastCommit.size(), "< >" + m_lastCommit) == 0;
    if (m_lastCommit != kWoMen && !learnedFirst)
      return Where(std::string("the keys of women and Space committed [") + m_lastCommit +
                   "] from [" + pane + "]");
    return std::string();
  }

  // More than a word being built can have segments.
  static constexpr int kEndingSpaces = 64;
  // The most keys one shape code has.
  static constexpr size_t kOneCodeKeys = 4;

  RecordingHost& m_host;
  const Method& m_method;
  std::vector<Key> m_typed;
  std::string m_pane;
  std::string m_lastCommit;
  std::string m_keyCommits;  // every commit of the last key, in order
  bool m_trace = false;
};

}  // namespace randomkeys
