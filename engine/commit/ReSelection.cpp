// Re-selection of the last commit and the learning when its cycle closes.
//
// After a commit the user may re-choose with right Alt and '-', 'P' or 'I':
// GetNextChoice steps through the candidate list of the commit (states 0 to
// 3), the characters of a committed phrase (5 to 8) or the forecast list
// (99), and says how many characters of the current commit to erase.
// Without Shift the commit at index i is replaced by i - 1, then i + 1,
// then the head of the list, then on around the list; with Shift each step
// goes back the way it came. ResetReSelectionData closes the cycle and
// learns: a word built by phrase building goes into the lexicon, and the
// committed pinyin character or phrase (of a built word, its last pick)
// rises in the learned order (UsageWeights.cpp). The last commit before the user rests has no next
// key to close its cycle: the idle work learns it then (LearnLastCommit, SaveLexiconWhenIdle) and
// leaves the cycle open for a re-choice, so that what was learned is on disk without another key.
#include "engine/CChnChars.h"

#include "engine/EngineHost.h"
#include "engine/commit/CommitText.h"

namespace {

constexpr int kFirstCharState = 5;
constexpr int kLastListState = 3;
constexpr int kLastCharState = 8;
constexpr int kForecastState = 99;

// The cycle's memory of a jump to the head of the list (state 2 or 7 to 3
// or 8) and the index it left, so that Shift can come back. One cycle is
// open at a time; these live for the whole run.
char justJump2Head = 0;
int oldIndex = 0;

// One step of a cycle in phase 0..3 (the state less the first state of its
// kind) over n items: i and state move on.
void StepForward(int phase, int n, int& i, int& state) {
  switch (phase) {
    case 0:
      if (i > 0) {
        --i;
        state += 1;
      } else {
        i = 1;
        state += 3;
      }
      break;
    case 1:
      if (i < n - 2) {
        i += 2;
        state += 1;
      } else {
        i = i > 0 ? 0 : 1;
        state += 2;
      }
      break;
    case 2:
      justJump2Head = 1;
      oldIndex = i;
      i = i > 0 ? 0 : i + 1;
      state += 1;
      return;  // keeps the jump noted
    default: i = (i + 1) % n; break;
  }
  justJump2Head = 0;
}

void StepBack(int phase, int n, int& i, int& state) {
  switch (phase) {
    case 0:
      i = i == 0 ? n - 1 : i - 1;
      state += 3;
      break;
    case 1:
      i += 1;
      state -= 1;
      break;
    case 2:
      i = i >= 2 ? i - 2 : 0;
      state -= 1;
      break;
    default:
      if (justJump2Head) {
        i = oldIndex;
        state -= 1;
      } else {
        i = i == 0 ? n - 1 : i - 1;
      }
      break;
  }
  justJump2Head = 0;
}

}  // namespace

int CChnChars::InitReSelectionData(int index, unsigned long window,
                                   AArray<typCharFatFmt, typCharFatFmt&>& list) {
  m_nReSelState = 0;
  m_nReSelIndex = index;
  m_hReSelWnd = window;
  m_arrReSelCands.Copy(list);
  if (index >= 0 && index < list.GetSize()) m_reSelItem = list[index];
  return 1;
}

int CChnChars::InitReSelectionPos(unsigned long) { return 1; }

int CChnChars::IsReSelectionDataResetNeeded(unsigned long window) {
  return m_nReSelState >= 0 && window == m_hReSelWnd ? 1 : 0;
}

int CChnChars::GetNextChoice(CString& text) {
  text.Empty();
  int& i = m_nReSelIndex;
  if (m_nReSelState == kForecastState) {
    // The forecast copy may have changed since the cycle opened: the index
    // is checked against it before it is read.
    const int n = m_arrForecastReSel.GetSize();
    if (n == 0 || i < 0 || i >= n) return 0;
    const int erase = CharsIn(m_arrForecastReSel[i]) + BlanksAddedTo(m_arrForecastReSel[i]);
    i = (i + 1) % n;
    text = m_strPendingCiTail = m_arrForecastReSel[i];
    return erase;
  }
  if (m_nReSelState < 0 || m_nReSelState > kLastCharState ||
      (m_nReSelState > kLastListState && m_nReSelState < kFirstCharState))
    return 0;
  const bool list = m_nReSelState <= kLastListState;
  CString phrase;
  int n, erase;
  if (list) {
    n = m_arrReSelCands.GetSize();
    if (n < 2 || i < 0 || i >= n) return 0;
    CString now;
    FatFmt2NmlChar(m_arrReSelCands[i], now);
    erase = CharsIn(now) + BlanksAddedTo(now);
  } else {
    FatFmt2NmlChar(m_reSelItem, phrase);
    n = CharsIn(phrase);
    if (n < 2 || i < 0 || i >= n) return 0;
    erase = 1 + BlanksAddedTo(CharsOf(phrase, i, 1));
  }
  const int first = list ? 0 : kFirstCharState;
  const int phase = m_nReSelState - first;
  if (m_bShift)
    StepBack(phase, n, i, m_nReSelState);
  else
    StepForward(phase, n, i, m_nReSelState);
  if (i < 0 || i >= n) i = 0;
  if (list)
    FatFmt2NmlChar(m_arrReSelCands[i], text);
  else
    text = CharsOf(phrase, i, 1);
  m_strPendingCiTail = text;
  return erase;
}

namespace {

// What the committed item of the cycle teaches in pinyin input.
enum class Lesson { kNone, kPhraseWeight, kCharOrder };

Lesson LessonOf(const CChnChars& e) {
  if (!cfgInputManager.IsPinYinMethod()) return Lesson::kNone;
  const typCharFatFmt& item = e.m_reSelItem;
  if (!item.key[0]) return Lesson::kNone;
  if (e.m_nCiZuIdxEntryLen[kPinYin] == 4 && item.kind == kFatPhrase) return Lesson::kPhraseWeight;
  if (cfgInputManager.candidateOrderChoice == 0 && item.kind == kFatChar && item.lianXianMark == 0)
    return Lesson::kCharOrder;
  return Lesson::kNone;
}

// Whether the cycle's committed item has a lesson left: a closed cycle has
// nothing left to teach (its item's key text stays only when it taught
// nothing then).
bool ItemLessonLeft(const CChnChars& e) {
  return e.m_nReSelState >= 0 && LessonOf(e) != Lesson::kNone;
}

}  // namespace

// The phrase rises in its key's entries, the pinyin character in the
// learned order. Saved when the word in progress ends, else once the keys
// rest.
bool CChnChars::LearnCommittedItem() {
  const Lesson lesson = LessonOf(*this);
  if (lesson == Lesson::kNone) return false;
  if (WordInProgress())
    m_bSaveAtWordEnd = true;
  else
    m_bSaveAtRest = true;
  typCharFatFmt& item = m_reSelItem;
  if (lesson == Lesson::kPhraseWeight) {
    AdjustCiUsageWeight(item, 0);
    AdjustCiUsageWeight(item, 1);
  } else {
    AdjustZiUsageWeight(item);
  }
  // Clearing the key text makes the same commit learn only once.
  item.key[0] = 0;
  return true;
}

bool CChnChars::LastCommitUnlearned() const {
  if (!m_strPendingCi.IsEmpty() && m_strPendingCi + m_strPendingCiTail != m_strPendingCiLearned)
    return true;
  return ItemLessonLeft(*this);
}

bool CChnChars::LearnLastCommit() {
  // A word built part by part teaches twice: the word goes into the
  // lexicon, and its last pick rises as any pick does. Both are learned
  // together, so both are saved on the word's own clock: the pick's rise
  // once waited for the cycle to close (the client's end), and a client
  // kept open never had it saved.
  bool learned = false;
  if (!m_strPendingCi.IsEmpty()) {
    CString phrase = m_strPendingCi + m_strPendingCiTail;
    if (phrase != m_strPendingCiLearned) {
      // Noted first: a box the add opens runs the idle work, which must
      // not add it again.
      m_strPendingCiLearned = phrase;
      // Learned at a key of the next word (its first key closes this
      // commit's cycle): saved when that word ends, not inside it.
      const bool wasHeld = m_bHoldCiKuSave;
      if (WordInProgress()) {
        m_bHoldCiKuSave = true;
        m_bSaveAtWordEnd = true;
      }
      // Filed also under the readings typed, which the characters' own may
      // lack (誰 read shei); the tail's are those of the text it holds now.
      m_typedCi.ci = phrase;
      m_typedCi.readings.clear();
      if (m_pendingCiReadings.size() == static_cast<size_t>(m_strPendingCi.GetLength() / 2)) {
        m_typedCi.readings = m_pendingCiReadings;
        AppendTypedReadings(m_strPendingCiTail, m_strPendingCiTailKeys, m_typedCi.readings);
      }
      AddToCiKu(phrase.GetBuffer(phrase.GetLength()), m_nPendingCiMethod, 0, -1);
      phrase.ReleaseBuffer();
      m_typedCi = TypedCi();
      m_bHoldCiKuSave = wasHeld;
      learned = true;
    }
  }
  // A key of the next word learns the item: saved when that word ends.
  // Anything else that closes the cycle between words (a focus change, a
  // client gone) brings no key after it: saved once the keys rest, on the
  // clock of the commit's own key.
  return LearnCommittedItem() || learned;
}

void CChnChars::ResetReSelectionData() {
  LearnLastCommit();
  m_strPendingCi.Empty();
  m_strPendingCiLearned.Empty();
  m_arrReSelCands.RemoveAll();
  m_nReSelState = -1;
  m_nReSelIndex = -1;
  m_hReSelWnd = 0;
}
