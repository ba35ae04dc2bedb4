// Coding tips: one short line on what is wrong with the keys just typed. The
// rules form one ordered table over five links (GetTipMsg, then GetTipMsg2
// to GetTipMsg5); the first rule that matches ends the search. The general
// and pinyin rules come first; the shape-code rules are the rows of
// WubiTipRules.cpp, data on how Wubi 86 characters are really coded, each
// a test on the keys (equal to, containing or starting with a code, with
// its guards) and a hint; the last rule is computed. The rows apply to
// ended keys: those of a commit, typed keys that no longer code goes on
// from, and keys a selection key found nothing to take for. Keys a right
// code starts with (TKD of TKDB) get no row's tip while typed: it would
// flash over every right code on the way.
#include <cstring>
#include <initializer_list>

#include "engine/CChnChars.h"
#include "engine/TipText.h"
#include "engine/internal/WubiTipRules.h"

namespace wubitips {

bool RowFires(const TipRow& row, const CString& keys, CString& hint) {
  if (row.moreKeysThan && keys.GetLength() <= row.moreKeysThan) return false;
  for (const char* except : row.exceptions)
    if (except && keys == except) return false;
  if (row.notStart && keys.Left(static_cast<int>(strlen(row.notStart))) == row.notStart)
    return false;
  bool found = false;
  for (const char* code : row.codes) {
    if (!code || found) continue;
    switch (row.test) {
      case TipTest::kEquals: found = keys == code; break;
      case TipTest::kStartsWith: found = keys.Left(static_cast<int>(strlen(code))) == code; break;
      case TipTest::kContains:
        // Any place of the code counts but one right after notAfter.
        for (int at = keys.Find(code); at >= 0 && !found; at = keys.Find(code, at + 1))
          found = !row.notAfter || at == 0 || keys[at - 1] != row.notAfter;
        break;
    }
  }
  if (!found) return false;
  hint = TipsInEnglish() && row.hintEng ? row.hintEng : row.hint;
  if (row.alsoFound && row.alsoLine && keys.Find(row.alsoFound) >= 0) hint += row.alsoLine;
  return true;
}

bool FirstMatch(const TipLink& link, const CString& keys, CString& hint) {
  for (size_t i = 0; i < link.count; ++i)
    if (RowFires(link.rows[i], keys, hint)) return true;
  return false;
}

}  // namespace wubitips

namespace {

using FatList = AArray<typCharFatFmt, typCharFatFmt&>;

bool IsOneOf(const CString& keys, std::initializer_list<const char*> list) {
  for (const char* s : list)
    if (keys == s) return true;
  return false;
}

// ---- The general rules.
// 注意:
const TipText kNotice = {"\xD7\xA2\xD2\xE2:", "Note: "};
// 你也许应按<ESC>重开始输入.
const TipText kTooLong = {
    "\xC4\xE3\xD2\xB2\xD0\xED\xD3\xA6\xB0\xB4<ESC>"
    "\xD6\xD8\xBF\xAA\xCA\xBC\xCA\xE4\xC8\xEB.",
    "Perhaps press <Esc> and start again."};
// 输<Tab> 请同时按<Shift>键
const TipText kTabKeys = {"\xCA\xE4<Tab> \xC7\xEB\xCD\xAC\xCA\xB1\xB0\xB4<Shift>\xBC\xFC",
                          "To type <Tab>, hold <Shift> too."};
// 左<Alt>键为首字母匹配键,称<神键>;只要敲入它便可按只敲每字首字母方式输词组.
const TipText kLoneWildcardShuangPin = {
    "\xD7\xF3<Alt>\xBC\xFC\xCE\xAA\xCA\xD7\xD7\xD6\xC4\xB8\xC6\xA5\xC5\xE4\xBC\xFC,\xB3\xC6<"
    "\xC9\xF1\xBC\xFC>;"
    "\xD6\xBB\xD2\xAA\xC7\xC3\xC8\xEB\xCB\xFC\xB1\xE3\xBF\xC9\xB0\xB4\xD6\xBB\xC7\xC3\xC3\xBF\xD7"
    "\xD6\xCA\xD7\xD7\xD6\xC4\xB8\xB7\xBD\xCA\xBD\xCA\xE4\xB4\xCA\xD7\xE9.",
    "Left <Alt> is the first-letter key (the <magic key>): with it, type a word by the first "
    "letter of each character."};
// 左<Alt>键为任意匹配键,称为<神键>; 可用来代替不会输的拼音或字根.
const TipText kLoneWildcard = {
    "\xD7\xF3<Alt>\xBC\xFC\xCE\xAA\xC8\xCE\xD2\xE2\xC6\xA5\xC5\xE4\xBC\xFC,\xB3\xC6\xCE\xAA<"
    "\xC9\xF1\xBC\xFC>; "
    "\xBF\xC9\xD3\xC3\xC0\xB4\xB4\xFA\xCC\xE6\xB2\xBB\xBB\xE1\xCA\xE4\xB5\xC4\xC6\xB4\xD2\xF4\xBB"
    "\xF2\xD7\xD6\xB8\xF9.",
    "Left <Alt> is the match-anything key (the <magic key>): it stands for pinyin or roots you "
    "cannot type."};
// 编码中不能全是左<Alt>键.
const TipText kOnlyWildcards = {
    "\xB1\xE0\xC2\xEB\xD6\xD0\xB2\xBB\xC4\xDC\xC8\xAB\xCA\xC7\xD7\xF3<Alt>\xBC\xFC.",
    "The keys cannot all be left <Alt>."};
// ---- The pinyin rules.
// 若使用了<任意匹配键>(即神键)则总键数至少要有四键.
const TipText kWildcardNeedsFourKeys = {
    "\xC8\xF4\xCA\xB9\xD3\xC3\xC1\xCB<\xC8\xCE\xD2\xE2\xC6\xA5\xC5\xE4\xBC\xFC>("
    "\xBC\xB4\xC9\xF1\xBC\xFC)"
    "\xD4\xF2\xD7\xDC\xBC\xFC\xCA\xFD\xD6\xC1\xC9\xD9\xD2\xAA\xD3\xD0\xCB\xC4\xBC\xFC.",
    "With the <match-anything key> (the magic key), type four keys at least."};
// “van”应为“uan”
const TipText kVanIsUan = {"\xA1\xB0van\xA1\xB1\xD3\xA6\xCE\xAA\xA1\xB0uan\xA1\xB1",
                           "\"van\" should be \"uan\""};
// “vn”应为“un”
const TipText kVnIsUn = {"\xA1\xB0vn\xA1\xB1\xD3\xA6\xCE\xAA\xA1\xB0un\xA1\xB1",
                         "\"vn\" should be \"un\""};
// 吕输为“lv”而非“lu”
const TipText kLvNotLu = {
    "\xC2\xC0\xCA\xE4\xCE\xAA\xA1\xB0lv\xA1\xB1\xB6\xF8\xB7\xC7\xA1\xB0lu\xA1\xB1",
    "\xC2\xC0 is typed \"lv\", not \"lu\""};
// 女输为“nv”而非“nu”
const TipText kNvNotNu = {
    "\xC5\xAE\xCA\xE4\xCE\xAA\xA1\xB0nv\xA1\xB1\xB6\xF8\xB7\xC7\xA1\xB0nu\xA1\xB1",
    "\xC5\xAE is typed \"nv\", not \"nu\""};
// ---- The computed last rule.
// 若字根重复%d次,且连在一起,则敲该字根一次,然后敲%d
const TipText kRepeatedRoot = {
    "\xC8\xF4\xD7\xD6\xB8\xF9\xD6\xD8\xB8\xB4%d\xB4\xCE,\xC7\xD2\xC1\xAC\xD4\xDA\xD2\xBB\xC6\xF0,"
    "\xD4\xF2\xC7\xC3\xB8\xC3\xD7\xD6\xB8\xF9\xD2\xBB\xB4\xCE,\xC8\xBB\xBA\xF3\xC7\xC3%d",
    "A root repeated %d times in a row: type it once, then %d"};

// Keys at which the general rules give up: longer strings are not a typo.
constexpr int kMaxKeysWithCizu = 24;
constexpr int kMaxKeysWithoutCizu = 11;
// With a wildcard, a pinyin key string needs this many keys.
constexpr int kMinKeysWithWildcard = 4;

// Keys of the repeated-root rule that are codes of their own.
const char* const kRepeatsThatAreCodes[] = {"333", "mmm", "sss",   "www", "lll",
                                            "ddd", "zzz", "tgmmm", "xxx"};

int CountOf(const CString& keys, char c) {
  int n = 0;
  for (int i = 0; i < keys.GetLength(); ++i)
    if (keys[i] == c) ++n;
  return n;
}

// The general and pinyin rules; null when none applies (and, in pinyin
// input, pinyinDone tells that the shape-code table must not be tried).
const char* GeneralHint(const CString& keys, bool& pinyinDone) {
  const typInputSettings& cfg = cfgInputManager;
  const bool pinyin = cfg.IsPinYinMethod();
  const int n = keys.GetLength();
  const int w = CountOf(keys, '?');
  pinyinDone = pinyin;
  if ((cfg.useCizu && n > kMaxKeysWithCizu) || (!cfg.useCizu && n > kMaxKeysWithoutCizu))
    return kTooLong;
  if (IsOneOf(keys, {"!", "!!", "!!!"}) || strncmp(keys.GetString(), "!!!!", 4) == 0)
    return kTabKeys;
  if (n == 1 && w == 1) return pinyin && cfg.ShuangPin ? kLoneWildcardShuangPin : kLoneWildcard;
  if (n > 0 && n == w) return kOnlyWildcards;
  if (!pinyin) return nullptr;
  if (n < kMinKeysWithWildcard && w > 0) return kWildcardNeedsFourKeys;
  if (keys.Find("van") > 0) return kVanIsUan;
  if (keys.Find("vn") > 0) return kVnIsUn;
  if (keys.Find("lu") >= 0) return kLvNotLu;
  if (keys.Find("nu") >= 0) return kNvNotNu;
  return nullptr;
}

// The shape-code rows name mistakes: while a longer code may still grow
// from the keys (TKD of TKDB), they wait.
bool RowsApply(int use) { return use == CChnChars::kTipKeysEnded; }

}  // namespace

int CChnChars::GetTipMsg(CString keys, CString& tip, int use) {
  tip.Empty();
  CString hint;
  bool pinyinDone = false;
  if (const char* general = GeneralHint(keys, pinyinDone)) {
    hint = general;
  } else if (!pinyinDone &&
             !(RowsApply(use) && wubitips::FirstMatch(wubitips::kLinks[0], keys, hint))) {
    // The link's last rule: these keys end the search here.
    if (keys.Find("n2n2") < 0 && keys.Find("bv4") < 0 && keys.Find("gv4") < 0)
      GetTipMsg2(keys, hint, use);
  }
  if (hint.IsEmpty()) return 0;
  tip = kNotice;
  tip += hint;
  return 1;
}

int CChnChars::GetTipMsg2(CString keys, CString& hint, int use) {
  if (RowsApply(use) && wubitips::FirstMatch(wubitips::kLinks[1], keys, hint)) return 1;
  if (keys != "hq") return GetTipMsg3(keys, hint, use);
  return 0;
}

int CChnChars::GetTipMsg3(CString keys, CString& hint, int use) {
  if (RowsApply(use) && wubitips::FirstMatch(wubitips::kLinks[2], keys, hint)) return 1;
  if (keys != "fi") return GetTipMsg4(keys, hint, use);
  return 0;
}

int CChnChars::GetTipMsg4(CString keys, CString& hint, int use) {
  if (RowsApply(use) && wubitips::FirstMatch(wubitips::kLinks[3], keys, hint)) return 1;
  return GetTipMsg5(keys, hint, use);
}

int CChnChars::GetTipMsg5(CString keys, CString& hint, int use) {
  if (RowsApply(use) && wubitips::FirstMatch(wubitips::kLinks[4], keys, hint)) return 1;
  if (m_bLookAheadHit) return 0;
  for (const char* code : kRepeatsThatAreCodes)
    if (keys == code) return 0;
  // Likewise any code of the loaded shape code: Wubi 86 types its key-name
  // characters by four equal keys (ffff, aaaa), which are no mistake.
  FatList hits;
  if (LookupExactHelper(keys, hits, 0, kXingMa) || LookupExactHelper(keys, hits, 1, kXingMa))
    return 0;
  const int n = keys.GetLength();
  for (int i = 0; i + 2 < n; ++i) {
    const char c = keys[i];
    if (c == '?' || keys[i + 1] != c || keys[i + 2] != c) continue;
    const int run = i + 3 < n && keys[i + 3] == c ? 4 : 3;
    hint.Format(kRepeatedRoot, run, run);
    return 1;
  }
  return 0;
}
