// Choosing a candidate and committing it: the selection keys (Space, the
// function keys and the pinyin digits that became function keys), page
// arithmetic, the segment list shown when nothing matched, phrase building
// started by a pick that used only part of the pinyin keys, and the tip
// shown after a commit.
#include <algorithm>
#include <cctype>

#include "base/ChnChar.h"
#include "base/ChnText.h"
#include "engine/CChnChars.h"
#include "engine/EngineHost.h"
#include "engine/PaneGlobals.h"
#include "engine/formats/Big5TableFormat.h"
#include "engine/internal/ChoiceHelpers.h"
#include "engine/internal/ChoiceTexts.h"
#include "engine/keys/KeyRoad.h"
#include "framework/KeySyms.h"

namespace {

using choicehelp::KeyPosAfterLetters;
using choicehelp::LettersOf;
using FatList = AArray<typCharFatFmt, typCharFatFmt&>;

// A tip shorter than this gets the correction hint after a pick.
constexpr int kShortTipBytes = 19;
// The segment list answers F1 to F8.
constexpr unsigned long kLastSegKey = keysym::kF8;
// The most keys one shape code has.
constexpr int kOneCodeKeys = 4;

// □, the one GBK character whose Big5 code is the table's "none".
constexpr unsigned short kGbkWhiteSquare = 0xA1F5;

// The first double-byte character of GBK text that has no Big5 code
// (empty when every one has).
CString FirstWithoutBig5(CChnChars& e, const CString& text) {
  const char* p = text.GetString();
  const int n = text.GetLength();
  for (int i = 0; i < n;) {
    if (!IsChnChar(static_cast<unsigned char>(p[i]), 1, 0) || i + 1 >= n) {
      ++i;
      continue;
    }
    const auto code = static_cast<unsigned short>(static_cast<unsigned char>(p[i]) << 8 |
                                                  static_cast<unsigned char>(p[i + 1]));
    if (code != kGbkWhiteSquare && e.Gbk2Big5(code, 0, 0, 0, 0) == big5table::kNoBig5)
      return text.Mid(i, 2);
    i += 2;
  }
  return CString();
}

// The candidates a re-choice of a committed pinyin pick may offer: those
// that cover every typed letter, as the pick did. A shorter item (北京 of
// beijingdaxue) would replace the text and lose the keys of the rest.
// Returns the pick's index in the kept list; the list stays whole when the
// pick itself is short or the keys do not count letters (fuzzy pinyin
// spells other keys, a V-mode word names its own line key).
int KeepWholeKeyChoices(CChnChars& e, FatList& list, int index) {
  const typInputSettings& cfg = cfgInputManager;
  if (!cfg.IsPinYinMethod() || cfg.fuzziPY || keyroad::IsVModeKeySeq(e)) return index;
  if (index < 0 || index >= list.GetSize()) return index;
  const int typed = e.LookupLettersOf(LettersOf(e.m_strKeySeq));
  auto shortOf = [typed](const typCharFatFmt& c) {
    const int used = c.UsedKeyCount();
    return used > 0 && used < typed;
  };
  if (shortOf(list[index])) return index;
  for (int i = list.GetSize() - 1; i >= 0; --i) {
    if (!shortOf(list[i])) continue;
    list.RemoveAt(i);
    if (i < index) --index;
  }
  return index;
}

}  // namespace

FatList& CChnChars::ReSelectionList() {
  if ((m_bSegDisplay && m_arrSegChoices.GetSize() >= 2) || m_arrChoices.GetSize() == 0)
    return m_arrSegChoices;
  return m_arrChoices;
}

int CChnChars::ZuCiLearnFlag() const {
  return !m_bCtrl && m_nPrevKey != static_cast<int>(keysym::kControlL) &&
                 m_nPrevKey != static_cast<int>(keysym::kControlR)
             ? 1
             : 0;
}

void CChnChars::PrepareReSelection(unsigned long window, int index, FatList& list,
                                   int resetNeeded) {
  if (list.GetSize() == 0) {
    if (resetNeeded) ResetReSelectionData();
    return;
  }
  InitReSelectionData(index, window, list);
}

// During phrase building a pick fills the current segment instead of
// being committed; the re-selection then covers the list it came from.
// Filling the segment looks up the next segment's keys into the engine's
// own lists, which list usually is: the list is copied first, or a
// re-choice or character pick would take the next segment's candidates
// for this one's and build a wrong word.
int CChnChars::FillZuCiSegment(typCharFatFmt chosen, unsigned long window, int index,
                               FatList& list) {
  FatList pickedFrom;
  pickedFrom.Copy(list);
  const int r = IsReSelectionDataResetNeeded(window);
  SetZuCiOneCharAndFireIfDone(&chosen, window, 0, ZuCiLearnFlag());
  PrepareReSelection(window, index, pickedFrom, r);
  return 1;
}

int CChnChars::ChooseIndexForKey(unsigned long key, int listSize) {
  const typInputSettings& cfg = cfgInputManager;
  const bool pinyin = cfg.IsPinYinMethod();
  if (listSize == 1) return 0;
  // Space takes the first candidate, in shape-code input also the first of
  // several equal ones: the box that was to choose among them is not
  // there, and a Space that did nothing left the code standing while the
  // next code's keys piled up behind it.
  if (key == keysym::kSpace) return 0;
  const unsigned long last = pinyin ? keysym::kF10 : keysym::kF9;
  if (key < keysym::kF1 || key > last) return -1;
  int index = static_cast<int>(key - keysym::kF1);
  if (pinyin && cfg.PinYinSelectionNum1SameAsNum2 && index == 0) {
    index = 1;
    m_nTipCountdown = -1;
    EngineHost().ShowTipMsg(choicetext::kFirstKeyRule);
  }
  return index;
}

namespace {

// Full pinyin of ShuangPin keys, as the lookup spells them, without the
// apostrophes between syllables.
CString FullPinyinLetters(CChnChars& e, const CString& keys) {
  CString full = keys;
  e.ShuangPin2FullPinyin(full);
  full.Remove('\'');
  return full;
}

// Whether the keys typed are ShuangPin's, two a syllable (the setting is
// kept while another input method is used).
bool ShuangPinKeys() { return cfgInputManager.IsPinYinMethod() && cfgInputManager.ShuangPin != 0; }

}  // namespace

int CChnChars::LookupLettersOf(const CString& keys) {
  if (ShuangPinKeys()) return FullPinyinLetters(*this, keys).GetLength();
  CString letters = keys;
  letters.Remove('\'');
  return letters.GetLength();
}

int CChnChars::KeyPosAfterLookupLetters(const CString& keys, int n) {
  if (!ShuangPinKeys()) return KeyPosAfterLetters(keys, n);
  // Whole syllables from the front: the shortest beginning of the keys
  // that ends a syllable of the lookup key and spells at least n letters.
  CString whole = keys;
  ShuangPin2FullPinyin(whole);
  whole += '\'';
  const int length = keys.GetLength();
  for (int pos = 1; pos < length; ++pos) {
    if (keys[pos - 1] == '\'') continue;
    CString head = keys.Left(pos);
    ShuangPin2FullPinyin(head);
    if (whole.Left(head.GetLength() + 1) != head + "'") continue;
    head.Remove('\'');
    if (head.GetLength() < n) continue;
    while (pos < length && keys[pos] == '\'') ++pos;
    return pos;
  }
  return length;
}

void CChnChars::StartPartialPick(const typCharFatFmt& chosen) {
  const int used = chosen.UsedKeyCount();
  const CString keys = LettersOf(m_strKeySeq);
  if (used <= 0 || used >= LookupLettersOf(keys)) return;
  // A candidate counts the letters of the lookup key it took; the split
  // lies in the typed keys, where apostrophes count too (and ShuangPin
  // types two keys a syllable).
  const int split = KeyPosAfterLookupLetters(keys, used);
  if (split <= 0 || split >= keys.GetLength()) return;
  if (!m_nZuCiMode) {
    SetZuCiMode(split, 1);
    return;
  }
  EndZuCiSegmentAt(keys, split);
}

void CChnChars::EndZuCiSegmentAt(const CString& keys, int split) {
  if (m_nZuCiCurSeg >= 0 && m_nZuCiCurSeg < m_arrZuCiSegs.GetSize()) {
    // BackSpace, Delete or new keys may have changed the segment's keys
    // since it opened: the word's keys take them as they are now, with the
    // unused keys after them, and the segment ends after the keys used.
    CKeyZiPair& cur = m_arrZuCiSegs[m_nZuCiCurSeg];
    const int base = m_nZuCiCurSeg > 0 ? m_arrZuCiSegs[m_nZuCiCurSeg - 1].keyEnd : 0;
    m_strZuCiKeys = m_strZuCiKeys.Left(base) + keys + m_strZuCiKeys.Mid(cur.keyEnd);
    cur.keyEnd = base + split;
  }
  m_nInsertDirChanges = 0;
  m_nInsertLastDir = 0;
}

int CChnChars::ShapeCodeKeysTaken(const CString& typed, const typCharFatFmt& chosen, int skipped) {
  // The keys a pick takes are those its code or its characters match, so
  // that the keys after them, typed for the next character, are not lost
  // with it and no key is taken twice.
  // - A code (four keys at most) the keys begin with takes its own keys
  //   (the keys of "trnt" + "w" after picking the row TRNT are "w").
  // - Keys of one code (four at most), or keys that begin the code, are
  //   all its own: a code they complete or match with a slip.
  // - A phrase whose characters spell the keys code by code takes the keys
  //   they spell, whichever of its keys its row shows (颦而死 learned from
  //   hidf + dmgq, the word code of 而死, is filed under the full codes
  //   HIDFDMJJGQXB and takes all of hidfdmgq; 宣告破产同, filed under
  //   PTDUM too, takes all of ptdu mgkd).
  // - Otherwise the pick departs from the keys: a code of one character or
  //   word (four keys at most) stands for as many keys as it has (XQXX
  //   over xqxq + x); a longer code takes only the keys it begins with
  //   alike (垮掉 FDFNRHJH over fdfn + tnfik).
  // Every pick ends where a code of the keys' reading ends
  // (ShapeCodeReading): one whose keys end inside a code read takes that
  // code whole (频 HID over hidf + dmgq takes hidf), so that the next pick
  // starts at a code typed and not inside one.
  const int n = typed.GetLength();
  CString key(chosen.key);
  key.MakeLower();
  const int codeKeys = key.GetLength();
  if (skipped > 0 || key.IsEmpty() || typed.Find('?') >= 0) return n;
  auto atCodeEnd = [this, &typed, n](int taken) {
    if (n <= kOneCodeKeys) return taken;
    for (const int end : ShapeCodeReading(typed))
      if (end >= taken) return end;
    return taken;
  };
  if (codeKeys <= kOneCodeKeys && codeKeys < n && typed.Left(codeKeys) == key)
    return atCodeEnd(codeKeys);
  if (n <= kOneCodeKeys) return n;
  int alike = 0;
  while (alike < codeKeys && alike < n && key[alike] == typed[alike]) ++alike;
  if (alike == n) return n;
  CString text;
  FatFmt2NmlChar(chosen, text);
  const int spelled = ShapeKeysSpelled(typed, text);
  if (spelled > 0) return spelled;
  return atCodeEnd(codeKeys <= kOneCodeKeys ? codeKeys : std::max(alike, 1));
}

void CChnChars::EndShapeCodeSegmentAtPick(const typCharFatFmt& chosen) {
  // The segment being filled holds every key not chosen yet: over a fifth
  // key the pick is the row of the first four (TRWU of trwuk), whose code
  // is all it takes. The keys after that code open the next segment; the
  // word went out with the pick and took them along (一个我们 of
  // ggwhtrwuk, without the k).
  const int taken = ShapeCodeKeysTaken(m_strKeySeq, chosen, m_nSkippedKeys);
  if (taken >= m_strKeySeq.GetLength()) return;
  EndZuCiSegmentAt(m_strKeySeq, taken);
}

int CChnChars::SelectChoiceKey(unsigned long key, unsigned long window, int hasWildcard) {
  IEngineHost& host = EngineHost();
  const typInputSettings& cfg = cfgInputManager;
  const bool pinyin = cfg.IsPinYinMethod();

  if (key == keysym::kSpace && m_strKeySeq.IsEmpty() && !m_bShift) {
    // The full-width space "　" or the ASCII one.
    const typCharFatFmt space =
        cfg.FullSize ? typCharFatFmt::Char(0xA1, 0xA1) : typCharFatFmt::Char(' ', 0);
    return CommitChoice(window, space, cfg.FullSize ? 2 : 1, -1, 0, hasWildcard);
  }
  // Left Alt+Space with keys typed: what was typed as it was typed, as
  // the help line promises, instead of a space that drops it. The '?'
  // that pressing the left Alt typed goes; with nothing but that typed,
  // a space.
  if (key == keysym::kSpace && m_bAlt) {
    if (!InputAsTyped().IsEmpty()) {
      SendInputAsTyped(window);
      return 1;
    }
    ResetChnInput(0, 0, 1);
    return CommitChoice(window, typCharFatFmt::Char(' ', 0), 1, -1, 0, hasWildcard);
  }
  if (m_strKeySeq.IsEmpty()) return 0;

  if (m_strKeySeq == "?" && !(pinyin && cfg.StdPinYin)) {
    m_strKeySeq = pinyin ? "shen" : "kg";
    m_nInsertPt = static_cast<int16_t>(m_strKeySeq.GetLength());
    key = pinyin ? keysym::kF6 : keysym::kF1;
    MakeBackCopyOfm_strKeySeq();
    m_nCurPage = 0;
  }
  FatList& list = ReSelectionList();
  if (!m_strTip.IsEmpty() && !m_nZuCiMode) {
    if (!(pinyin && cfg.fuzziPY)) host.MessageBeep();
    host.ShowTipMsg(m_strTip);
  }

  // Nothing found, and no rows shown instead: the pane shows the keys as
  // typed under Space's label, and Space sends them so; a coding tip for
  // the keys it ends still says why nothing was taken.
  const bool nothingShown = m_bChoicesFound ? list.GetSize() == 0 : m_arrSegChoices.GetSize() == 0;
  if (nothingShown && key == keysym::kSpace) {
    CString message;
    const bool tip =
        cfgInputManager.ShowTip && !m_nZuCiMode && GetTipMsg(m_strKeySeq, message, kTipKeysEnded);
    const int sent = SendUnmatched(window, ZuCiLearnFlag());
    if (tip) host.ShowTipMsg(message);
    return sent;
  }
  if (!m_bChoicesFound) {
    // The rows shown instead of a list: F1 to F8 pick among their
    // candidates and Space takes the first, as over a list (a Space that
    // only beeped left the keys standing while the next ones piled up).
    const bool rowKey = key == keysym::kSpace || (key >= keysym::kF1 && key <= kLastSegKey);
    if (nothingShown || !rowKey) {
      host.MessageBeep();
      ShowTipOfKeysNotTaken();
      return 1;
    }
    const int index = key == keysym::kSpace ? 0
                                            : std::min(static_cast<int>(key - keysym::kF1),
                                                       m_arrSegChoices.GetSize() - 1);
    if (key == keysym::kSpace && WarnedOfMistake()) return 1;
    typCharFatFmt chosen = m_arrSegChoices[index];
    if (!PickReachesClient(chosen)) return 1;
    m_lastCommit = chosen;
    // A row takes the keys it was measured against, as over a list; the
    // keys after them stay for the next word.
    if (pinyin && !cfg.fuzziPY && !keyroad::IsVModeKeySeq(*this)) StartPartialPick(chosen);
    if (m_nZuCiMode) {
      if (!pinyin) EndShapeCodeSegmentAtPick(chosen);
      return FillZuCiSegment(chosen, window, index, list);
    }
    return CommitAndKeepRest(window, chosen, index, 0, hasWildcard);
  }

  const int m = list.GetSize();
  if (m == 0) {
    ShowTipOfKeysNotTaken();
    return 1;
  }
  int index = ChooseIndexForKey(key, m);
  if (index < 0) {
    SelectCharDlg(window, list, hasWildcard);
    ShowTipOfKeysNotTaken();
    return 1;
  }
  // Space over several equal shape-code candidates: keys that look like a
  // coding mistake are said first.
  if (key == keysym::kSpace && !pinyin && m_strKeySeq.GetLength() > 1 && m_nLeadChoices != 1 &&
      !m_bSegDisplay && WarnedOfMistake())
    return 1;
  index = std::min(index, m - 1);
  if (pinyin) index = PageIndexToListIndex(index, m);
  // Shape code shows one page, of eight candidates or of fewer when cut to
  // fit the screen: a key past it picks its last candidate, as a key past
  // the list's end does. F9 (and 9) picked the ninth, which no pane shows.
  if (!pinyin && &list == &m_arrChoices) index = std::min(index, ShownPageSize() - 1);

  typCharFatFmt chosen = list[index];
  if (!PickReachesClient(chosen)) return 1;
  m_lastCommit = chosen;
  // A V-mode word names its own line key, not the keys typed: it never
  // starts phrase building.
  if (pinyin && !cfg.fuzziPY && !keyroad::IsVModeKeySeq(*this)) StartPartialPick(chosen);
  if (m_nZuCiMode) {
    if (!pinyin) EndShapeCodeSegmentAtPick(chosen);
    return FillZuCiSegment(chosen, window, index, list);
  }
  return CommitAndKeepRest(window, chosen, index, 1, hasWildcard);
}

bool CChnChars::PickReachesClient(const typCharFatFmt& chosen) {
  IEngineHost& host = EngineHost();
  const bool big5 =
      cfgInputManager.FanTi || (!host.CommitTargetWindow() && host.ClientReadsBig5(m_fwdEvent));
  // Without the table nothing can be told; the commit path says what it
  // cannot convert.
  if (!big5 || !LoadGbk2Big5Dic()) return true;
  CString text;
  FatFmt2NmlChar(chosen, text);
  const CString missing = FirstWithoutBig5(*this, text);
  if (missing.IsEmpty()) return true;
  // Committed, the character would reach a Big5 client not at all (its
  // text is held back whole) and traditional output as the Big5 box; the
  // pick ended the composition all the same, and the word was lost.
  host.MessageBeep();
  CString tip;
  tip.Format(choicetext::kNoBig5Form, missing.GetString());
  host.ShowTipMsg(tip);
  return false;
}

bool CChnChars::WarnedOfMistake() {
  // Keys a longer code could still have grown from (WLB of WLBP) and that
  // carry a coding tip are most likely a mistake: the first Space says so
  // (the tip, a beep) and leaves them; a Space again on the same keys
  // takes the first candidate all the same, so Spaces never leave keys
  // standing.
  CString tip;
  if (!cfgInputManager.ShowTip || m_nZuCiMode || m_strKeysWarned == m_strKeySeq ||
      !GetTipMsg(m_strKeySeq, tip, kTipKeysEnded)) {
    m_strKeysWarned.Empty();
    return false;
  }
  m_strKeysWarned = m_strKeySeq;
  EngineHost().MessageBeep();
  EngineHost().ShowTipMsg(tip);
  return true;
}

void CChnChars::ShowTipOfKeysNotTaken() {
  // The selection key ended the keys without a commit: a coding tip held
  // back while a longer code could still grow from them (WLB of WLBP, a
  // phrase) says now why nothing was taken.
  // Shown, not kept as the pending tip: the next Space would beep for it
  // twice.
  CString message;
  if (!cfgInputManager.ShowTip || m_nZuCiMode || !GetTipMsg(m_strKeySeq, message, kTipKeysEnded))
    return;
  EngineHost().ShowTipMsg(message);
}

int CChnChars::CommitAndKeepRest(unsigned long window, typCharFatFmt chosen, int index,
                                 int pickedFromList, int hasWildcard) {
  const CString rest =
      cfgInputManager.IsPinYinMethod()
          ? CString()
          : m_strKeySeq.Mid(ShapeCodeKeysTaken(m_strKeySeq, chosen, m_nSkippedKeys));
  CommitChoice(window, chosen, kChosenCandidate, index, pickedFromList, hasWildcard);
  if (rest.IsEmpty()) return 1;
  m_strKeySeq = rest;
  m_nInsertPt = static_cast<int16_t>(rest.GetLength());
  MakeBackCopyOfm_strKeySeq();
  // The tip of the pick (a coding hint for the keys it ended) stays shown
  // over the display of the keys kept, whose lookup sets a tip of its own.
  const CString pickTip = m_strTip;
  ShowChoiceList(0, 1);  // the pick stays open for re-choosing
  if (cfgInputManager.ShowTip && !pickTip.IsEmpty()) EngineHost().ShowTipMsg(pickTip);
  return 1;
}

int CChnChars::PageIndexToListIndex(int index, int listSize) {
  const int pageSize = ShownPageSize();
  const int pages = listSize / pageSize + (listSize % pageSize ? 1 : 0);
  int page = 0;
  if (extraMultiCandidatePanes == 0 || pages == 0 || !cfgInputManager.PYSingleCharShowMultiRow) {
    if (m_nCurPage > 0 && pages > 0) {
      if (m_nCurPage >= pages) m_nCurPage = pages - 1;
      page = m_nCurPage;
    }
  } else {
    page = std::clamp(currentPaneInMultiPanes + m_nCurPage, 0, pages - 1);
  }
  // A first page cut to fit the screen holds fewer than the digits: one
  // past it picks its last candidate, as on the other pages.
  if (page == 0) return m_nPageFit > 0 ? std::min(index, std::min(listSize, pageSize) - 1) : index;
  const int count = std::min(listSize - page * pageSize, pageSize);
  return std::min(index, count - 1) + page * pageSize;
}

void CChnChars::BuildCommitTip(const typCharFatFmt& chosen, int nBytes, int index, int hasWildcard,
                               CString& tip) {
  const typInputSettings& cfg = cfgInputManager;
  const bool pinyin = cfg.IsPinYinMethod();
  const CString typed = m_strKeySeq;
  const CString letters = LettersOf(typed);
  if (nBytes == kChosenCandidate) {
    CString key(chosen.key);
    if (pinyin && cfg.fuzziPY) {
      if (chosen.kind == kFatChar) {
        const char ch[3] = {static_cast<char>(chosen.data[0]), static_cast<char>(chosen.data[1]),
                            0};
        CStringArray spellings;
        if (GetKeysByChar(ch, spellings, kPinYin) > 0 && spellings.GetSize() > 0) {
          bool typedExactly = false;
          tip = choicetext::kSpelledAs;
          for (int i = 0; i < spellings.GetSize(); ++i) {
            CString full = spellings[i];
            RestoreCompletePY(full);
            tip += spellings[i];
            if (full != spellings[i]) {
              tip += ",";
              tip += full;
            }
            tip += choicetext::kReadingGap;
            if (spellings[i] == letters || full == letters) typedExactly = true;
          }
          if (typedExactly) tip.Empty();
        }
      } else if (key != typed) {
        tip.Format(choicetext::kSpelledAsFuzzy, key.GetString());
      }
    } else if (!key.IsEmpty() && key != typed) {
      if (!pinyin) key.MakeUpper();
      tip.Format(choicetext::kSpelledAsKey, key.GetString());
    }
  }
  const bool wasEmpty = tip.IsEmpty();
  CString message;
  GetTipMsg(typed, message, kTipKeysEnded);
  tip += message;
  if (m_nZuCiMode)
    tip += typed.GetLength() < 2 ? choicetext::kZuCiWider : choicetext::kZuCiWiderNarrower;
  if (wasEmpty && index >= 0 && hasWildcard) {
    if (typed == "kg") {
      tip += choicetext::kTypedAsKG;
    } else if (index < m_arrWildKeys.GetSize()) {
      CString wild;
      wild.Format(choicetext::kTypedAs, m_arrWildKeys[index].GetString());
      tip += wild;
    }
  }
}

int CChnChars::CommitChoice(unsigned long window, typCharFatFmt chosen, int nBytes, int index,
                            int pickedFromList, int hasWildcard) {
  IEngineHost& host = EngineHost();
  const typInputSettings& cfg = cfgInputManager;
  CString tip;
  if (cfg.ShowTip) BuildCommitTip(chosen, nBytes, index, hasWildcard, tip);
  // The list the re-selection receives, taken before the reset.
  FatList reSel;
  reSel.Copy(ReSelectionList());
  if (nBytes == kChosenCandidate) index = KeepWholeKeyChoices(*this, reSel, index);

  ResetChnInput(0, 1, 1);
  if (cfg.ShowTip && (!tip.IsEmpty() || m_nTipCountdown == 0)) {
    if (pickedFromList && tip.GetLength() < kShortTipBytes) {
      if (!tip.IsEmpty()) tip += " ";
      tip += choicetext::kCorrectionHint;
    }
    m_strTip = tip;
    host.ShowTipMsg(m_strTip);
  }
  const auto c = static_cast<unsigned char>(m_szKeyText[0]);
  if (cfg.ChnEnglshSwitchByShiftAlpha && m_bShift && isalpha(c)) {
    ResetChnInput(0, 0, 1);
    m_bIMode = 1;
    MakeCapHitEven(1, 0, 1);
    m_strTip = gI_ModeTip;
    host.ShowTipMsg(m_strTip);
    return 1;
  }
  const int r = IsReSelectionDataResetNeeded(window);
  if (nBytes < 3) {
    const char bytes[3] = {static_cast<char>(chosen.data[0]), static_cast<char>(chosen.data[1]), 0};
    SendChnChar2HwndDirect(window, bytes, nBytes, 0, 0);
    if (r) ResetReSelectionData();
    return 1;
  }
  SendChnChar2Hwnd(window, chosen);
  PrepareReSelection(window, index, reSel, r);
  return 1;
}
