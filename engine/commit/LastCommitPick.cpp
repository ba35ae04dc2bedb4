// Two picks outside the candidate page: one character of the phrase just
// committed (right Alt with a digit), and, in shape-code input, the last
// key typed again, which picks among a shorter code's candidates by the
// pinyin initial of that key.
#include <algorithm>
#include <string>

#include "engine/CChnChars.h"
#include "engine/EngineHost.h"
#include "engine/commit/CommitText.h"
#include "engine/lookup/KeyScan.h"
#include "framework/KeySyms.h"

namespace {

using FatList = AArray<typCharFatFmt, typCharFatFmt&>;

constexpr char kBackSpaceByte = 0x08;

// Key strings whose doubled last key is a code of its own, never a pick.
constexpr const char* kDoubledKeyExceptions[] = {"`bvl", "an", "tc",   ".x",    "yy",    "o5un",
                                                 "@ww",  "dd", "/4s",  "rg14s", "rgj4s", "rg44s",
                                                 "tgm",  "cw", "'.jb", "pr1jw", "20d",   "jmpj"};
constexpr const char* kDoubledKeyExceptionWithCizu = "clz";
// The keys of a Wubi 86 word code.
constexpr int kWordCodeKeys = 4;

// Characters the client received for the characters [from, from + count)
// of text: each character and the blank the output added after it.
int OutputCharsOf(const CString& text, int from, int count) {
  return count + BlanksAddedTo(CharsOf(text, from, count));
}

// A right-Alt digit as the selection key it stands for.
unsigned long DigitToSelectionKey(unsigned long key) {
  const bool pinyin = cfgInputManager.IsPinYinMethod();
  if (key == keysym::kGrave) key = '1';
  if (key == '9') return pinyin ? keysym::kF9 : keysym::kF8;
  if (key == '0') return pinyin ? keysym::kF10 : keysym::kF8;
  if (key >= '1' && key <= '8') return keysym::kF1 + (key - '1');
  return key;
}

}  // namespace

int CChnChars::PickCharOfLastCommit(unsigned long& key, unsigned long window) {
  FatList& list = m_bSegDisplay && m_arrSegChoices.GetSize() >= 2 ? m_arrSegChoices : m_arrChoices;
  const bool singlePending = m_nReSelState < 0 && list.GetSize() == 1;
  if (m_nReSelState < 0 && !singlePending) {
    key = DigitToSelectionKey(key);
    return kGoOnWithKey;
  }
  if (singlePending)
    m_reSelItem = list[0];
  else if (m_reSelItem.kind > 15 || window != m_hReSelWnd)
    return 0;

  CString text;
  FatFmt2NmlChar(m_reSelItem, text);
  const int nChars = CharsIn(text);
  if (nChars < 2) return 0;

  int eraseFrom = 0;
  int erase = nChars;
  if (m_nReSelState > 4) {
    eraseFrom = std::clamp(m_nReSelIndex, 0, nChars - 1);
    erase = 1;
  }
  if (singlePending) erase = 0;
  m_nReSelState = 5;

  const char digit = key == keysym::kGrave ? '1' : static_cast<char>(key);
  const int pos = std::clamp(digit - '1', 0, nChars - 1);
  m_nReSelIndex = pos;
  m_bKeepReSelection = 1;
  // A character of its own: ASCII letters in a word (卡拉OK) are one byte.
  const CString picked = CharsOf(text, pos, 1);

  if (m_nZuCiMode && m_nZuCiCurSeg > 0 && m_nZuCiCurSeg < m_arrZuCiSegs.GetSize()) {
    m_arrZuCiSegs[m_nZuCiCurSeg - 1].text = picked;
    EngineHost().SetKeyPane();
  } else {
    std::string out(static_cast<size_t>(erase ? OutputCharsOf(text, eraseFrom, erase) : 0),
                    kBackSpaceByte);
    out += picked.GetString();
    SendChnChar2HwndDirect(window, out.c_str(), static_cast<int>(out.size()), 0, 0);
  }
  m_bKeepReSelection = 0;
  m_lastCommit = picked.GetLength() == 2 ? typCharFatFmt::Char(static_cast<uint8_t>(picked[0]),
                                                               static_cast<uint8_t>(picked[1]))
                                         : typCharFatFmt::Char(static_cast<uint8_t>(picked[0]), 0);
  m_lastCommit.data[2] = 0;
  m_lastCommit.lianXianMark = 0;
  InitReSelectionPos(window);
  if (singlePending) {
    m_hReSelWnd = window;
    ResetChnInput(0, 0, 1);
  }
  return 1;
}

int CChnChars::IsDoubledKeyException(const CString& keys) const {
  for (const char* e : kDoubledKeyExceptions)
    if (keys == e) return 1;
  return cfgInputManager.useCizu && keys == kDoubledKeyExceptionWithCizu ? 1 : 0;
}

bool CChnChars::GoesOnWithCode(const CString& keys) const {
  // Within one code's four keys, a key that a code goes on with is a key
  // of it, not a pick by reading: 窗口 is PWKK and 法场 IFFN, 隍 is BRGG
  // and 蠡 XEJJ. Taken for picks they sent 空 of PW, 孤 of BR and 级 of
  // XE at the fourth key, whole codes typed as such lost to a character
  // they do not spell. A character's code counts whatever its usage rank:
  // the pane shows rare ones too, as the row of their code.
  const int n = keys.GetLength();
  if (n > kWordCodeKeys) return false;
  if (keyscan::HasShortKeyStartingWith(keyscan::CharList(*this, kXingMa), keys.GetString(), n,
                                       kWordCodeKeys))
    return true;
  return cfgInputManager.useCizu &&
         keyscan::HasShortKeyStartingWith(keyscan::CiZuList(*this, kXingMa), keys.GetString(), n,
                                          kWordCodeKeys);
}

int CChnChars::DoubledKeyPick(char c, unsigned long window, int hasWildcard) {
  const CString keys = m_strKeySeq;
  const int n = keys.GetLength();
  if (n <= 1 || keys[n - 1] != c || keys.Find('?') >= 0 || c < 'a' || c > 'z' ||
      IsDoubledKeyException(keys))
    return kGoOnWithKey;
  // A key past the four of one code begins the next character (the y
  // after yyyy is 主's, not a pick of 言 by its reading): it stays typed.
  if (n >= kWordCodeKeys) return kGoOnWithKey;

  FatList list;
  m_chLookAheadKey = c;
  const int found = Lookup0(keys.Left(n - 1), list, 1, 0, 0);
  m_chLookAheadKey = 0;
  if (!found || list.GetSize() == 0) return kGoOnWithKey;

  m_bLookAheadHit = 0;
  const CString next = keys + c;
  if (GoesOnWithCode(next)) return kGoOnWithKey;
  if (cfgInputManager.useCizu) {
    FatList longer;
    m_bLookAheadHit = LookupExactHelper(next, longer, 1, kXingMa) && longer.GetSize() > 0;
    if (m_bLookAheadHit && m_nExactHits == 0) list.Copy(longer);
  }
  int examined = list.GetSize();
  if (m_nExactHits > 0)
    examined = std::min(examined, m_nExactHits);
  else if (m_nSegRows > 0)
    examined = std::min(examined, m_nSegRows);

  FatList kept;
  for (int i = 0; i < examined; ++i) {
    CString text;
    FatFmt2NmlChar(list[i], text);
    if (text.GetLength() < 2) continue;
    const char* last = text.GetString() + text.GetLength() - 2;
    if (ChnCharHasThisPY1stLetter(last, c)) kept.Add(list[i]);
  }
  if (kept.GetSize() > 1) {
    if (n == 2) ExcludeChnChars(kept, list[0]);
    if (kept.GetSize() > 1) {
      SelectCharDlg(window, kept, hasWildcard);
      return 1;
    }
  }
  if (kept.GetSize() != 1) return kGoOnWithKey;

  m_strKeySeq += c;
  MakeBackCopyOfm_strKeySeq();
  ++m_nInsertPt;
  m_nCurPage = 0;
  typCharFatFmt chosen = kept[0];
  m_lastCommit = chosen;
  if (m_nZuCiMode) return FillZuCiSegment(chosen, window, -1, ReSelectionList());
  return CommitChoice(window, chosen, kChosenCandidate, -1, 0, hasWildcard);
}
