// CChnChars.h: the input engine, one object: the global `dictionary`.
//
// The object owns every dictionary, index and table in memory for the whole
// run, the typed keys, the candidates, the state of every sub-mode, the key
// record that the front end or an edit control fills before each key, and
// the copy of the last forwarded XIM key request. It has no base class and
// no virtual operations. Its members are grouped as the concepts that use
// them; each group names the header whose loader or operation fills it.
//
// Life cycle: the front end loads cfgInputManager, calls InitFirst and then
// InitDictionary once, ForecastDBLoadUnload after its option dialog, and
// CloseDictionary at exit (which kvr normally never reaches: it ends by a
// signal). Everything the engine needs of the world (panes, commits,
// beeps, clocks, the data directory) goes through IEngineHost
// (engine/EngineHost.h).
//
// Ownership: every byte buffer a pointer member holds comes from the C
// allocator (malloc/realloc) and is freed with free(): the lexicon writer
// grows the phrase indexes in place and the character-order dialog hands
// over a new pinyin character list (AdoptPyFlat). Each buffer read from a
// file is followed by kPadBytes zero bytes, so scans stop at a zero byte
// without a length test. Released pointers are set to null.
//
// Members of later parts of the engine (the ranked rows, the phrase-building
// segments, the lexicon queue, the number-phrase units, the stroke table,
// the V-mode keys and the forecast rules) are declared by the headers of
// those parts and added here by them.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/AList.h"
#include "engine/FwdEvent.h"
#include "engine/InputSettings.h"
#include "engine/TipText.h"
#include "engine/dics/CharCodeMaps.h"
#include "engine/dics/CharUsageRanks.h"
#include "engine/dics/ChnCharReadings.h"
#include "engine/dics/typBiHuaDistribution.h"
#include "engine/forecast/typForecastCell.h"
#include "engine/formats/LexiconSums.h"
#include "engine/formats/PhraseStoreFormat.h"
#include "engine/internal/FrameworkTypes.h"
#include "engine/lexicon/CKeyZiPair.h"
#include "engine/lexicon/StoreCache.h"
#include "engine/lexicon/typCiZuRec.h"
#include "engine/lookup/tagE_Dist.h"
#include "engine/lookup/typNumUnitWord.h"
#include "engine/lookup/typVModeKey2Index.h"
#include "engine/typCharFatFmt.h"

struct ForecastTables;
struct SaveError;  // base/AtomicFile.h

// Types of ProcessKeyMsg.
enum : int { kAltReleasedAlone = 1, kKeyWithAlt = 2, kKeyPressNoAlt = 3, kKeyReleaseNoAlt = 4 };
// Keys of the US punctuation row (cPosToCharUS).
constexpr int kPunctRowKeys = 11;
// A key's place in the punctuation row (GetKeyContext).
struct typKeyContext {
  uint16_t layoutWord[2];  // always 0
  uint16_t keyPos;         // 0..10
};

// Zero bytes after each buffer loaded from a file.
constexpr int kPadBytes = static_cast<int>(phrasestore::kPaddingBytes);
// Buckets of a two-key table: 50 ordinals of a first key character times 50
// of a second.
constexpr int kTwoKeyOrdinals = 50;
constexpr int kTwoKeyBuckets = kTwoKeyOrdinals * kTwoKeyOrdinals;
// Kinds of BuildIdx2KeysInDic.
enum : int { kIdxZiKeys = 0, kIdxCiZu = 1, kIdxShouZiMu = 2 };
// Values of m_nEngineMissing.
enum : int { kBothInstalled = 0, kXingMaMissing = 1, kPinYinMissing = 2 };
// One-key lists of py_1key.dic: letters 'b' to 'z'.
constexpr int kOneKeyLetters = 25;
// Records per pool block of the sole-candidate map of chndic2.bin.
constexpr int kKey2ChsDic2Block = 4000;
// Bytes of the key text of the key record.
constexpr int kKeyTextBytes = 256;

class CandidateSeen;  // engine/lookup/CandidateSeen.h

class CChnChars {
 public:
  CChnChars();
  ~CChnChars();  // destroys member objects only; see CloseDictionary
  CChnChars(const CChnChars&) = delete;
  CChnChars& operator=(const CChnChars&) = delete;

  // ---- Life cycle (CChnChars.cpp)
  // One-time set-up: paths, state, which input methods are installed. Does
  // nothing while gbInitDone is 1.
  void InitFirst();
  // Loads every dictionary of the installed methods; sets gbInitDone.
  void InitDictionary();
  // Loads or unloads the forecast data to follow useZiCiForecast.
  void ForecastDBLoadUnload();
  // Drops the phrase indexes (and with withStore the phrase store) and loads
  // what the current mode and method need; always 1.
  int ReLoadCizuDics(int withStore);
  // For a kvr that saves nothing into its folder (another kvr holds it,
  // or this user may not write it; InitDictionary decides): the files
  // there may be rewritten by another process while this one runs, so
  // every part of the lexicon is read once, at the start (each installed
  // phrase index is loaded now with its two-key table), and none is let
  // go or read again for the run: switches of mode and method, the filing
  // of the queue and the learning work on what is in memory, whole.
  void KeepLexiconInMemory();
  bool LexiconKeptInMemory() const { return m_bCiKuInMemoryOnly; }
  // Files pending phrases, saves the lexicon and the learned order, releases
  // every buffer; gbInitDone 0.
  void CloseDictionary();

  // ---- Phrase store and phrase indexes (CiZuDic.cpp)
  [[nodiscard]] int LoadFlatCizuDic();
  [[nodiscard]] int LoadKey2IdxIntoCizuDic(typInputMethod method, int buildTable);
  // Reads and checks a phrase index as LoadKey2IdxIntoCizuDic does, into
  // bytes with its entry width, and keeps nothing loaded; false (and the
  // index refused for the run) when it cannot be used.
  [[nodiscard]] bool ReadCiZuIdx(typInputMethod method, std::vector<uint8_t>& bytes,
                                 uint16_t& width);
  [[nodiscard]] int Load_mapShouZiMuKeyTo2_3Ci();
  // Releases a phrase index, its two-key table, the store (each sets its
  // length to 0 and its pointer to null).
  void ReleaseCiZuIdx(typInputMethod method);
  void ReleaseCiZuFlat();

  // ---- Two-key tables (Idx2Keys.cpp)
  int BuildIdx2KeysInDic(int kind, typInputMethod method);
  static short GetKeyOrdinalNum(char c);
  static int GetArrPosForIndexVal(const char* key);

  // ---- Character dictionaries and pinyin lists (ChnCharDics.cpp,
  // PyCharList.cpp)
  int InitKey2ChsDicPX();
  int InitKey2ChsDicPY();
  int SavePyDic();
  int GetPyDicExt(CString& ext);
  int LoadChn2KeyMapPY();
  int LoadChn2KeyMapPX();
  int LoadChn2KeyMapPYOld();
  int InitKey2ChsDic2FromBinary();
  int InitCh2UsageDic(int unused);
  int Load1KeyPyDic();
  // Takes over buf (malloc'ed, nBytes of character list) as the pinyin
  // character list, releasing the old one; the character-order dialog calls
  // it with the manual order it has just written. Entries are 2 bytes.
  void AdoptPyFlat(unsigned char* buf, uint32_t nBytes);
  // The number of characters of m_pPyFlat.
  uint32_t PyFlatChars() const;
  // Makes the pinyin character list listPath when no file is there, as the
  // loader does: a copy of gbkflat.dic, turned into its fuzzy form (with
  // its own pykeys.dic) for a nonempty suffix. 1 when the file is there
  // afterwards.
  int MakePyFlatIfMissing(const CString& listPath, const CString& suffix);
  // Whether path names the 2-byte character list the engine has loaded, so
  // that a new table for that file may be handed over with AdoptPyFlat.
  bool IsLoadedPyFlat(const CString& path) const;

  // ---- Hooks of later parts, called by the life cycle. Each is defined by
  // the part that owns it.
  void ClearZuCiMode();
  void InitAdjcntCharPairs();
  void LoadBihaKuOrPingZheKuFromBin(int which);
  void LoadCharDependencyFiles();
  void InitNumUnitWords();
  void InitBiHuaKeys();
  int InitVModeDic();
  int AddNewCiArrayToCiKu();
  // Files the queue of new phrases into the other method's index and
  // saves everything in one save; the queue stays when that index cannot
  // be loaded, and the rest is saved all the same.
  void SaveWithNewCiFiled();
  // Saves the lexicon's changed files as one set (CiKuSave.cpp): 1 saved,
  // 0 nothing to save, -1 failed (kept in memory, tried again). A file of
  // the set whose place holds a pipe, a folder or a device is left as it
  // is and stays dirty, said once in a line: without ciku.sums the set is
  // saved all the same; without the store nothing is, since every other
  // file points into it; without another file the rest is. The result is
  // then 1.
  int SaveCiKuDirtyData();
  int AddToCiKu(char* phrase, int method, int unused, int offset);
  int UnloadGbk2Big5Dic();
  int UnloadBig5GbkDic();
  int GenerateFuzzyPyDic(CString flatPath, CString suffix);
  // The fuzzy forms, for the fuzzy pairs now set, of a pykeys.dic image and
  // of the character list it points into; false when they outgrow
  // pykeys.dic's counts (FuzzyPyDic.cpp).
  bool MakeFuzzyLists(const std::vector<uint8_t>& keys, const std::vector<uint8_t>& flat,
                      std::string& fuzzyKeys, std::string& fuzzyFlat);

  // ---- Lookup: key strings to candidates (Lookup0.cpp, LookupExact.cpp,
  // ReverseLookup.cpp, PrefixSearch.cpp, PrefixTiers.cpp, RankedRows.cpp,
  // WildcardSearch.cpp), fuzzy pinyin (FuzzyPinyin.cpp, FuzzyPyDic.cpp) and
  // ShuangPin (ShuangPin.cpp). Each fills the list it is given and leaves
  // its side results in the members below until the next lookup.
  int Lookup0(CString key, AArray<typCharFatFmt, typCharFatFmt&>& out, int showTip, int ignored,
              int noExact);
  int LookupExact(CString key, AArray<typCharFatFmt, typCharFatFmt&>& out, int what);
  int LookupExactHelper(CString key, AArray<typCharFatFmt, typCharFatFmt&>& out, int mode,
                        typInputMethod method);
  void SortAndRemoveRareChar(AArray<typCharFatFmt, typCharFatFmt&>& list);
  // Shape code: what a code of at most four keys lists typed alone under
  // the settings, in a word being built as well as alone: its exact hits
  // (LookupExact); when the rare-character setting hides every one of
  // them, the code's entries as its record holds them. The size of own.
  int ShapeCodeOwnList(const CString& code, AArray<typCharFatFmt, typCharFatFmt&>& own);
  // Shape code: the typed keys (lower case) read as Wubi input reads them,
  // the longest code that lists something (ShapeCodeOwnList) at each
  // place: the end of each code read, in order. The reading stops before
  // keys that begin no such code.
  std::vector<int> ShapeCodeReading(const CString& typed);
  // The Wubi 86 table's order of a word code that is also a character's
  // code, where the data ship one (chndic2.bin): its candidates named there
  // come first in that order, the others after as they were.
  void OrderByShapeTable(const CString& key, AArray<typCharFatFmt, typCharFatFmt&>& list);
  // True when that order puts a word first.
  bool ShapeTableWordFirst(const CString& key) const;
  int GetKeysByChar(const char* ch, CStringArray& keys, int method);
  // Shape code: how many of the typed keys (lower case) the characters of
  // text spell from their start, code by code, each code one of the
  // codes the keys are read as (ShapeCodeReading): each character by a
  // full code of its own, or a run of two or more by their Wubi 86 word
  // code. 0 when the characters do not all spell codes read (one of them
  // left part-typed, typed by keys that are none of its codes, or ending
  // inside a code read: 东 AII of 广东 over yygt aiit). firstKeys above 0:
  // the first character or word code takes that many keys.
  int ShapeKeysSpelled(const CString& typed, const CString& text, int firstKeys = 0);
  CString GetPY1stChar(const char* ch);
  int GetPyCharsCountAndIndexInGbkFlat(const char* syllable, long& count, long& start);
  int GetKeyNCharsByChar(const char* ch, CString& key, CString& chars);
  int Lookup_PrefixOk(CString key, AArray<typCharFatFmt, typCharFatFmt&>& out, int ignored,
                      int noExact);
  int LookupFuzzySegment(CString seg, AArray<typCharFatFmt, typCharFatFmt&>& list,
                         CandidateSeen& seen, CandidateSeen& mine, int method);
  int Lookup_PrefixOkHelper(CString& key, int set, CandidateSeen& seen, int budget);
  void MergeRowSets(int keyLen, int budget);
  void SwapShortKeyRows(int keyLen);
  // Shape code: puts the rows of the code the keys begin with first, ahead
  // of rows whose code leaves the keys sooner; the number of rows moved.
  int PutTypedCodeRowsFirst(const CString& key);
  // Shape code: merged row i, of a code the keys begin with, holds own,
  // that code's list as the code typed alone shows it (ShapeCodeOwnList);
  // the other rows of the code go.
  void ShowOwnListInRow(int i, const AArray<typCharFatFmt, typCharFatFmt&>& own);
  int LookUpWzWildCard(CString key, AArray<typCharFatFmt, typCharFatFmt&>& out);
  int LookUpWzWildCardHelper(CString pattern, AArray<typCharFatFmt, typCharFatFmt&>& out,
                             CStringArray& keys, int mode);
  int GetFuzziPyAllPossibleForms(const char* py, CStringArray& forms);
  int GetFuzziPyCommonFactor(const char* py, CString& common);
  int IsFuzzyPyCommonFactor(CString py, CString& partner, int& which);
  void GetFuzziPyAllPossibleForms_Cizu(const char* py, CStringArray& forms);
  void GetFuzziPyAllPossibleForms_CizuHelper(const char* py, int start, int len,
                                             CStringArray& forms);
  int GetCiPyClass(const char* py, int expectInitial);
  void ShuangPinGetYunMu_MS_ZR(char initialKey, char finalKey, CString& final);
  void ShuangPinGetYunMu_C_Star(char initialKey, char finalKey, CString& final);
  void ShuangPin2FullPinyin(CString& keys);
  CString MapToUniquePY(CString py);

  // ---- Candidate display (CandidateDisplay.cpp, FuzzyChoiceMerge.cpp,
  // ChoiceTips.cpp). After every change of the keys, the page or the
  // phrase-building state: looks m_strKeySeq up (keepList 0) or only lays
  // the current list out again (keepList nonzero, after a page key), fills
  // the pane globals and m_strPane2, composes the status tip and hands it
  // all to the host's panes. keepReSelection 0 closes the re-selection of
  // the last commit before a fresh lookup. m_strKeySeq is unchanged after.
  void ShowChoiceList(int keepList, int keepReSelection);
  // What Space does when nothing is found for the keys shown: the text it
  // sends (the characters chosen for a word being built, then the keys as
  // typed; only the characters when the segment being filled holds no keys,
  // whose rest then stays typed). Empty when nothing is shown.
  CString TextSpaceSendsUnmatched();
  // Space on keys nothing is found for: sends TextSpaceSendsUnmatched as
  // the candidate pane shows it, so that no key string can be left that
  // Space cannot end (the digits still only beep). 0 when nothing is
  // shown.
  int SendUnmatched(unsigned long window, int learn);
  // The fuzzy-pinyin lookup of prepared keys into m_arrChoices.
  void LookupFuzzyMerged(const CString& keys);
  // The status tip of one display from the prepared keys and pane text.
  void ComposeChoiceTip(const CString& keys, const CString& paneText, CString& tip);

  // ---- Coding tips (CodingTips.cpp). tip = "注意:" + the hint of the first
  // rule that matches keys; 1 when a rule matched, else 0 and tip empty.
  // use tells whether the keys are ended: kTipWhileTyping (the candidate
  // display, and a longer code goes on from the keys) or kTipKeysEnded (the
  // commit's keys, or typed keys no longer code goes on from). The
  // shape-code rows name mistakes and apply to ended keys only. The links
  // hand use on.
  static constexpr int kTipWhileTyping = 1;
  static constexpr int kTipKeysEnded = 2;
  int GetTipMsg(CString keys, CString& tip, int use);
  int GetTipMsg2(CString keys, CString& hint, int use);
  int GetTipMsg3(CString keys, CString& hint, int use);
  int GetTipMsg4(CString keys, CString& hint, int use);
  int GetTipMsg5(CString keys, CString& hint, int use = kTipWhileTyping);

  // ---- Key sequence editing (KeySeqEditing.cpp, ProperMatches.cpp). The
  // pieces of TranslateChnKey's road that edit m_strKeySeq.
  // The character a key enters the key string as (0: the key has none).
  char KeyToKeySeqChar(unsigned long key, char c);
  // 1 (after the beeps) when ch may not enter: too many equal keys before
  // the insert point or a full key string.
  int RefuseKeyOverLimits(char ch);
  // 1 when, in pinyin input, ch from key is a page key rather than a key.
  int IsPinyinPageKey(unsigned long key, char ch);
  // '<' or '>' moves m_nCurPage (wrapping; by 3 in the multi-row layout).
  void TurnPinyinPage(char ch);
  // Inserts ch at the insert point by the rules of the input method (tones
  // and strokes after the letters); ch 0 inserts nothing. Always takes the
  // back copy and returns to page 0.
  void InsertKeySeqChar(char ch);
  // Deletes the key before the insert point and shows the candidates
  // again: 1; 0 when the insert point is at 0.
  int BackSpaceKeySeq();
  int AdjustInsertPt(unsigned long key);
  int GetNextInsertPt(const char* keys, short& point, int forward, int fine);
  short FindMatchingKeySeqEndingPt(const char* keys, int phraseOk, int wholeOk, int* found);
  int IsProperMatches(const char* text, int phraseOk, int* exact);
  int IsCombinationOfProperMatches(const char* text, int phraseOk);
  void RemoveTrailingQuestionMark(int all);

  // ---- Candidate selection and commit (ChoiceSelection.cpp,
  // LastCommitPick.cpp). Each returns TranslateChnKey's result, or
  // kGoOnWithKey when the key goes on along the road.
  // Space or a function key chooses from the page or the segment rows.
  int SelectChoiceKey(unsigned long key, unsigned long window, int hasWildcard);
  // The commit of a chosen candidate (nBytes kChosenCandidate) or of one
  // character by value (nBytes 1 or 2: the bytes in chosen.data, lead
  // byte first); index is the chosen index or -1.
  int CommitChoice(unsigned long window, typCharFatFmt chosen, int nBytes, int index,
                   int pickedFromList, int hasWildcard);
  // CommitChoice of a chosen candidate; in shape-code input the keys typed
  // after the code it consumed stay as the new keys.
  int CommitAndKeepRest(unsigned long window, typCharFatFmt chosen, int index, int pickedFromList,
                        int hasWildcard);
  // Right Alt with a digit or the grave accent: picks one character of the
  // last commit, or turns key into a selection key (kGoOnWithKey).
  int PickCharOfLastCommit(unsigned long& key, unsigned long window);
  // Shape code: the last key typed again picks by pinyin initial c.
  int DoubledKeyPick(char c, unsigned long window, int hasWildcard);

  // ---- Services of the state machine, the commit path, phrase building,
  // re-selection, association ordering and the stroke and tone filters
  // that the display and the selection call.
  void ResetChnInput(int resetReSel, int keepTip, int keepForecast);
  void MakeBackCopyOfm_strKeySeq();
  int SelectCharDlg(unsigned long window, AArray<typCharFatFmt, typCharFatFmt&>& list, int flag);
  int MakeCapHitEven(int a, int b, int c);
  void SendChnChar2HwndDirect(unsigned long window, const char* text, int length, int, int);
  void SendChnChar2Hwnd(unsigned long window, typCharFatFmt candidate);
  int SetZuCiMode(int insertPt, int noShow);
  int SetZuCiOneCharAndFireIfDone(typCharFatFmt* pick, unsigned long window, int force, int learn);
  int ZuCiKeySplit();
  int GetZuCiUnusedKeys(CString& out);
  // Pinyin: the letters of the lookup key that keys (letters typed, with
  // apostrophes) stand for, and the position in keys right after those
  // that stand for the first n of them (after a whole ShuangPin syllable
  // where n ends inside one). Candidates count the lookup key's letters
  // (typCharFatFmt::UsedKeyCount); every pinyin path that turns that count
  // into typed keys asks here.
  int LookupLettersOf(const CString& keys);
  int KeyPosAfterLookupLetters(const CString& keys, int n);
  // Closes the cycle of the last commit and learns what it teaches
  // (LearnLastCommit).
  void ResetReSelectionData();
  // Learns what the last commit teaches, once, and leaves the cycle open: a
  // built phrase goes to the lexicon, and the committed pinyin phrase or
  // character (a built phrase's last pick) rises in its index or in the
  // learned order. A re-choice
  // after it that changes the built phrase is learned too. Whether anything
  // was learned.
  bool LearnLastCommit();
  // The last commit teaches something not learned yet.
  bool LastCommitUnlearned() const;
  int IsReSelectionDataResetNeeded(unsigned long window);
  int InitReSelectionData(int index, unsigned long window,
                          AArray<typCharFatFmt, typCharFatFmt&>& list);
  int InitReSelectionPos(unsigned long window);
  int BasicLianXianAdjustOrder(AArray<typCharFatFmt, typCharFatFmt&>& list);
  int IsBiHuaCode(unsigned long key, unsigned long ch, unsigned long unused);
  char Translate2NormalBiHua(short stroke);

  // ---- Phrase building (ZuCi.cpp). The segments of the word being built
  // are m_arrZuCiSegs; every operation that changes them ends by showing
  // the keys or the candidates again.
  // 1 when the word is complete after pick (null: no pick), else 0.
  int ZuCiCompleted(typCharFatFmt* pick);
  // Appends one reading for each character of text (GBK): the pinyin
  // readings the typed keys spell in order, each one the character has, or
  // "" for every character when the keys spell none (an initial typed
  // alone, a fuzzy spelling, a shape code).
  void AppendTypedReadings(const CString& text, const CString& keys,
                           std::vector<std::string>& readings);
  // out = the texts of the segments before the current one; 1 when any.
  int GetZuCiMatchedZis(CString& out);

  // ---- Usage learning (UsageWeights.cpp). item is a committed candidate
  // with its key text. 1 when a weight changed (the data is then dirty).
  int AdjustZiUsageWeight(typCharFatFmt& item);
  // which 0: the weighted pinyin index, 1: the initials index.
  int AdjustCiUsageWeight(typCharFatFmt& item, int which);

  // ---- The lexicon: adding phrases (CiKuStore.cpp), saving it
  // (CiKuSave.cpp) and the association maps (Dependency.cpp).
  // Every key of phrase (n / 2 characters) under method: full keys in keys,
  // initials keys (pinyin, initials index loaded) in initialKeys; only keys
  // an index can hold, at most kMaxKeysPerPhrase in all. 1 when keys has
  // any.
  int GetKeyFromCi(const char* phrase, int method, CStringArray& keys, CStringArray& initialKeys);
  // Writes both association maps now (normally part of SaveCiKuDirtyData):
  // 1 written, -1 a file could not be replaced (the maps stay dirty).
  int SaveCharDependencyFiles();
  // The front end's idle work, called often. It does nothing while a word
  // is open (WordInProgress), however long its keys rest. Between words,
  // once the keys rest (KeysResting) it learns what the last commit
  // teaches (LearnLastCommit) and saves it at once, as it saves what the
  // cycle of the last commit learned as something else closed it between
  // words (a focus change, a client gone: m_bSaveAtRest); it saves what a
  // key of the word just ended learned; it files the queue of new phrases and
  // saves the lexicon and the learned character order once
  // kIdleSaveDelaySec have passed since they changed (and, after a failed
  // save, since the last try). 1
  // when it saved, -1 when what it learned or had to save is not saved (a
  // save failed now or lately), 0 when nothing was due. A failed save
  // waiting to be said is said first, and one failing here is said at once
  // when the user rests.
  int SaveLexiconWhenIdle(uint32_t nowSec);
  // Seconds from nowSec until SaveLexiconWhenIdle has something to do (a
  // failed save to say once the user rests, the last commit to learn once
  // the keys rest, a queue to file, a save): 0 when it has now, 0xffffffff
  // when nothing waits.
  uint32_t SecondsToIdleSave(uint32_t nowSec) const;
  // Milliseconds until the keys rest (KeysResting), when that is what the
  // first of those waits for (a lesson to learn and save, a failed save to
  // say): such a wait ends at the rest itself, not at the turn of a second
  // after it. 0xffffffff when none waits for the rest.
  uint32_t MsToIdleSaveRest(uint32_t nowSec) const;
  // Says the failed save waiting to be said, if any and the user is at
  // rest, in a note (IEngineHost::ShowNote); whether it did.
  bool SayFailedSave();
  // The learned order could not be written to m_strPyFlatFile: told as a
  // failed lexicon save is, in the run's one line and one box.
  void NoteOrderSaveFailure(const SaveError& error);
  // The free space a save of everything kvr learns needs for its second
  // copies: the sizes of the lexicon's files, of ciku.sums and of the
  // learned order, each as large as it is on disk or in memory, in whole
  // blocks of 4 KiB. Before the
  // paths are known, the files are those of dir.
  uint64_t SaveRoomBytes(const std::string& dir = std::string()) const;
  // error, with the room a save needs when it met a full disk.
  SaveError WithRoom(SaveError error) const;
  // The learned order was saved, or has nothing left it may save: its
  // failures are over, and with the lexicon's the run of them.
  void NoteOrderSaved();
  // Nothing is being typed: no key for kRestBeforeNoteMs, no keys typed
  // for a word, no word being built, no i-mode. Something said to the user
  // waits for this, so that it lands beside the typing, not inside it.
  bool UserAtRest(uint32_t nowMs) const;
  // A word is being typed or built: keys typed, the i-mode, phrase building.
  bool WordInProgress() const;
  // No key message for kRestBeforeNoteMs (or none yet).
  bool KeysResting(uint32_t nowMs) const;
  // Something of the lexicon or the learned order waits to be saved.
  bool LexiconDirty() const;
  // Whether a file of the lexicon on disk is no longer the one this run
  // read or last wrote: another program (a new installation) replaced or
  // removed it while kvr ran. A save then would write the old lexicon back
  // over the new one, or mix the two, and a part read now would not fit
  // the store in memory. Once true it stays true for the run: nothing of
  // the lexicon is written or read again, what is learned stays in memory,
  // and it is said once (a line on stderr, a note once the user rests).
  // False in a folder this run saves nothing into (another kvr rewrites
  // the files there).
  bool LexiconReplaced();
  // The lexicon file at path, as this run read (and accepted) or wrote it,
  // with the sum of its bytes: a save lists it, and LexiconReplaced
  // compares the file with it.
  void NoteLexiconOnDisk(const CString& path, const lexsums::Entry& sum);
  // NoteLexiconOnDisk when the file at path holds the bytes of sum (a
  // replacement of this run's that may or may not have got in place).
  void NoteLexiconIfWritten(const CString& path, const lexsums::Entry& sum);
  // Whether the learned order's file (m_strPyFlatFile as this run read or
  // last wrote it) was replaced or removed by another program since, as
  // LexiconReplaced judges a lexicon file. Once true it stays true for the
  // run: no learned order is written again (a reload of the lists
  // included), what is learned stays in memory, and it is said once in a
  // line on stderr. False in a folder this run saves nothing into.
  bool PyFlatReplaced();
  // The learned order at path, as this run read or wrote it.
  void NotePyFlatOnDisk(const CString& path, const lexsums::Entry& sum);

  // ---- Stroke and tone filters (StrokeToneFilters.cpp, StrokeTable.cpp,
  // PinyinKeyHelpers.cpp). A filter never empties a list: when it would
  // remove every candidate it leaves the list and returns 0.
  static int GetBiHuaIndex(char key);
  // 1 the character (two GBK bytes at ch) starts with strokes in one of its
  // readings, 0 in none (or no reading), -1 strokes empty or undecided.
  int IsBiHuaOK(char* ch, char* strokes);
  int IsBiHuaOK(CString py, char* ch, char* strokes);
  int IsBiHuaOKHelper(char* ch, char* strokes, typBiHuaDistribution& dist);
  int IsShengDiaoOK(char* ch, char tone);
  int IsShengDiaoOK(CString py, char* ch, char tone);
  int FindShengDiao(CString py, char* ch, CString& tones, int unused);
  int ShengDiaoRemoveChar(AArray<typCharFatFmt, typCharFatFmt&>& list, CString key, char tone);
  int BiHuaRemoveChar(AArray<typCharFatFmt, typCharFatFmt&>& list, CString key, char* strokes);
  int ShengDiaoOrBiHuaRemoveCharHelper(AArray<typCharFatFmt, typCharFatFmt&>& list, CString key,
                                       int isTone, char tone, char* strokes);
  int FantiRemoveChar(AArray<typCharFatFmt, typCharFatFmt&>& list, CString key);
  char GetPingZeMa(char* keys);
  int GetCountOfBiHuaMa(char* keys, int* start, char* out);
  void RemvFenHaoAtEnds(CString& keys);
  int ChnCharHasThisPY1stLetter(const char* ch, char letter);

  // ---- GBK and Big5 (Big5Conversion.cpp), punctuation and symbols
  // (Punctuation.cpp). Codes are in code order (lead byte high); the
  // punctuation results and IsChnNumeric/IsChnPunctuation take memory order
  // (lead byte low).
  [[nodiscard]] int LoadGbk2Big5Dic();
  [[nodiscard]] int LoadBig5GbkDic();
  unsigned short Gbk2Big5(unsigned short code, unsigned short before2, unsigned short before1,
                          unsigned short after1, unsigned short after2);
  unsigned short Big5ToGbk(unsigned short code);
  // Maps a key and, for '"' and '\'', flips the quotation flag: only the
  // code that types the mark calls it.
  int EngChar2GB(unsigned long key, int mapKind, int chnPunct);
  int EngChar2GB_Punctuation(unsigned long key, int chnPunct);
  // What EngChar2GB would give now, leaving the quotation flags alone: for
  // callers that only compare (history scans, end-character matching).
  int PeekEngChar2GB(unsigned long key, int mapKind, int chnPunct) const;
  static int EngChar2GB_PunctuationStandardize(unsigned long ch);
  static int EngChar2GB_Symbol(unsigned long key);
  static int IsChnAlphaNumeric(unsigned short code);
  static int IsChnNumeric(unsigned short ch);
  static int IsChnPunctuation(unsigned short ch);

  // ---- Number phrases and V-mode (NumberPhrases.cpp, VModeWords.cpp)
  void ShowChnNumMode(int) {}  // the number mode has no display of its own
  // ---- Key translation (KeyTranslation.cpp, KeyTranslationSteps.cpp,
  // PinyinKeyFilter.cpp). TranslateChnKey decides what one key press does
  // in Chinese input: 1 used, 0 pass it on to the client. window is where
  // committed text goes (0: the focus window). The key record and
  // m_nKeyFlags are filled before the call (ProcessKeyMsg does it).
  int TranslateChnKey(unsigned long key, unsigned long window, unsigned long unused);
  // Leaves the focused input: drops a trailing wildcard and closes the
  // re-selection (Chinese input only).
  void DoThingsAtLoseActive();
  // The character of the key record's text (signed first byte). flag
  // nonzero lowers letters (a letter keysym gives its own letter); flag 0
  // gives the shifted form of a US digit or punctuation key.
  int MyMapVirtualKey(unsigned long key, int flag, int unused);
  // The front end's pinyin box for shape-code input: does nothing, 1.
  int JUXXingMaInputPYDlg(unsigned long window, long point);

  // ---- Key messages (KeyMessages.cpp, KeyMessageHotKeys.cpp,
  // EnglishLetters.cpp). type 1 an Alt released alone, 2 a key with Alt
  // held (the Alt press included), 3 a key pressed without Alt, 4 a key
  // released without Alt. Only the upper 16 bits of flags are kept
  // (m_nKeyFlags; 0x4000 there marks a repeat that swallows letters):
  // callers pass 0. 1 the key was used, 0 pass it on.
  int ProcessKeyMsg(int type, unsigned long key, unsigned long flags);
  // act 0 records the state an Escape starts from (always 1); act 1 says
  // whether that Escape still counts as used (hides the status window).
  int DicStateAct(int act);
  // Commits the typed letters (before any tone or stroke key) as English;
  // while a word is built, the characters chosen for it first, as
  // SendInputAsTyped sends them.
  void EnterAsEnglish(unsigned long window);
  void DoEnglishKeyDown(unsigned long key);
  void DoAfterSwitch2Chn();
  // After a change of input mode (onlyMode 1) or of the method or options.
  void OnInputMDChange(int onlyMode);
  // The key of the US punctuation row at position 0..10, else 0.
  static char GetKeyCode(int position, unsigned long unused = 0);
  // Looks key up in the punctuation row: keyPos of ctx and
  // gIsKeyContextValid; returns gIsKeyContextValid.
  static int GetKeyContext(unsigned long key, unsigned long, typKeyContext* ctx, unsigned long);
  // The right-Alt click after English letters: BackSpaces for the letters,
  // then the letters as pinyin keys.
  void CorrectEnglishLetters();
  // Empties the English-letter record.
  void ForgetEnglishLetters();
  // A key press that leaves the English-letter record as it is: Control_L
  // or Control_R, Space with Ctrl, F12 while it is the switch key
  // (ChnEnglshSwitchKey 0), Escape in the i-mode, '=' with Alt. These are
  // the keys on the way to Chinese input, where the record is offered for
  // correction. Any other non-letter press empties it.
  bool KeepsEnglishLetters(unsigned long key) const;
  // Re-chooses the last commit (right Alt with '-', 'P' or 'I').
  void ReChooseLastCommit(unsigned long focus);
  // The re-choice during phrase building: the segment just filled takes
  // text, and its keys follow the new candidate's key length.
  void ReChooseZuCiSegment(const CString& text, int oldIndex);

  // ---- Direct output, i-mode and number digits (DirectOutput.cpp,
  // IModeKeys.cpp). Each step returns TranslateChnKey's result or
  // kGoOnWithKey.
  int InputDirectChnChar(unsigned long window, unsigned char lead, unsigned char trail);
  int InputDirectChnChar(unsigned long window, unsigned short code);
  // Commits m_lastCommit again (when there is one) and closes the
  // re-selection.
  void Repeatlastchnchar(unsigned long window);
  int IModeKeyStep(unsigned long key, unsigned long window);
  int ChnNumDigitStep(unsigned long key, unsigned long window);
  int DirectOutputStep(unsigned long key, unsigned long window);
  // A key that ends a composition with a character of its own (Shift+B,
  // Shift+'.' on typed keys): what the keys give is committed first, the
  // first candidate as Space picks it, segment by segment while phrase
  // building; keys nothing is found for go out as typed.
  void CommitComposition(unsigned long window);
  // The input as the user typed it goes to window and the input is reset:
  // the characters chosen for a word being built, then the keys not chosen
  // yet (pinyin without its tone and stroke keys, no wildcard). Nothing
  // when nothing is typed. A switch to English input, left Alt+Space and
  // right Alt+E while a word is built keep what was typed this way.
  void SendInputAsTyped(unsigned long window);
  // The text SendInputAsTyped sends.
  CString InputAsTyped();
  // Return while phrase building: the characters chosen so far are sent
  // and the keys not used yet stay typed. 0 (a beep) when nothing was
  // chosen.
  int SendZuCiKeepingRest(unsigned long window, int learn);
  // m_lastCommit becomes "none" (kind kFatNone, association mark 0).
  void ForgetLastCommit();

  // ---- Phrase forecasting: the rule base (ForecastRuleBase.cpp), matching
  // (ForecastMatch.cpp), results (ForecastResults.cpp), firing
  // (ForecastFiring.cpp), history, pane and entry (ForecastHistory.cpp).
  // Texts are GBK; history spans [s, e) are even byte positions. The
  // matcher's failures (an inconsistent rule that got past the loader, a
  // depth or step budget exhausted) go to the diagnostics and fail the
  // match.
  // Loads fccdic.bin from the data directory after unloading what is
  // loaded: 1 loaded; 0 when it cannot be opened or is refused (a refusal
  // leaves the rule base empty and says why in the diagnostics).
  int LoadForecastDB();
  // Empties the rule base and resets the forecast (ZiCiForecastingReset(0)).
  int UnloadForecastDB();
  // The engine's tables as the rule-base reader takes them.
  ForecastTables ForecastTablesOf();
  // 1 when cell matches [s, e) of text exactly; group: whose rules a
  // reference cell names.
  int ForecastMatchHelper(char* text, int s, int e, typForecastCell* cell, int group);
  // 1 when cells[from..to) match [s, e) one after another, covering it.
  int Group2GroupMatch(char* text, int s, int e, ForecastCellList& cells, int from, int to,
                       int group);
  // 1 when the len bytes at text are a member of entry name of abstract
  // set `set`, or the beginning of one; index: the member's position.
  int MatchAbstract(const char* text, int len, CString name, int set, unsigned short& index);
  // 1 when history character ch (memory order) is one of the end
  // characters ends (7 bytes at most); loose accepts any sentence end for
  // the ASCII ones.
  int IsMatchingBiaoDian(unsigned short ch, const char* ends, int loose) const;
  // The cell's end characters, following reference cells to their rule.
  const char* GetRuleEndChars(typForecastCell* cell, int group);
  // Adds forecast strings of rule (children from on) to out; 1 when out
  // then holds any string. The word-search dialog calls it with from 0.
  int GetForecastResult(typForecastCell* rule, int from, CStringArray& out, int group);
  // out: the text cell produces; 1 when it produces text (maybe empty).
  int GetForecastResultHelper(typForecastCell* cell, CString& out);
  // 1 when [s, e) is the beginning of what cell matches; out gets the
  // rest; partial 1 when no rest may be offered.
  int IsCellPrefixNGetForecastResult(char* text, int s, int e, typForecastCell* cell, CString& out,
                                     int group, int& partial);
  // Appends the cell's end character (as after a forecast) to every
  // string; ForecastAddEndcharsSingle to one.
  int ForecastAddEndchars(CStringArray& list, typForecastCell* cell);
  int ForecastAddEndcharsSingle(CString& str, typForecastCell* cell);
  // m_arrForecast for the history after the commit of str (null: none);
  // 1 when a rule fired or continued.
  int GetForecastZiCi(const char* str);
  int GetForecastZiCiHelper(char* text, int i, int n);
  // Fires rule `rule` of group on [s, e) (cont 0), or continues the last
  // fired rule (cont 1); adds the forecast to out.
  int ForecastMatch(char* text, int s, int e, CStringArray& out, int group, int rule, int cont);
  // Adds committed text to the history (widened, spaces dropped, at most
  // 20 characters kept); always 1.
  int ZiCiForecastAddString(const char* text);
  // Runs the forecast for the commit of text and shows or hides the pane;
  // 1 when a forecast is shown.
  int ZiCiForecasting(const char* text);
  // Hides the pane; keep 0 also forgets the forecast, the history and the
  // last fired rule. Always 1.
  int ZiCiForecastingReset(int keep);
  // Commits forecast string number item (the last when too large) to
  // window; 0 when there is no forecast.
  int EnterForecast(unsigned long window, int item);

  // ---- Number mode and phrase building's key moves, and the re-selection
  // cycle, as the key handler and the commit path call them.
  int SetChnNumMode();
  int RemvKeyInZuCiMode();
  int AdjustZuCiState(unsigned long key);
  int RemvZiInZuCiMode();
  int GetNextChoice(CString& text);

  // ---- Services the lookup calls.
  int IsPYProper(const char* py);
  int MapChnToKeysLookup(unsigned short ch, CStringArray& out, int method, int complete);
  int IsCommonChar(char* ch);
  // IsCommonChar asked of the reading maps themselves (v: the character's
  // two bytes, the first low).
  int CommonInReadingMaps(unsigned short v) const;
  int NumCizuMatch(CString key, AArray<typCharFatFmt, typCharFatFmt&>& out);
  int UnitCiMatch(CString key, AArray<typCharFatFmt, typCharFatFmt&>& out);

  // ==== Members. The busy marker must stay the first field: the front end
  // reads it as such. Nothing in this system sets it.
  void* m_pBusyMarker;

  // ---- Phrase store and phrase indexes (CiZuDic.cpp)
  unsigned char* m_pCiZuIdx[2];  // index file bytes as read (+pad); null
  int m_bCiZuIdxDirty[2];
  unsigned char* m_pCiZuFlat;  // store unscrambled (+pad); null
  int m_bCiZuFlatDirty;
  // CiZuFlat.igb is there but was refused (unreadable, too large,
  // damaged), or an index names phrases past its end (the store may be
  // the file cut short): no phrase is added, so no save ever writes a new
  // store over it.
  int m_bCiZuFlatRefused;
  // A phrase index (per method) or the initials index that is missing or
  // was refused: it is not read again in this run and never written.
  int m_bCiZuIdxRefused[2];
  int m_bShouZiMuIdxRefused;
  uint32_t m_tmCiKuChanged;  // time of the last unsaved change; 0
  CString m_strCiZuFlatPath;
  CString m_strCiZuIdxPath[2];
  uint16_t m_nCiZuIdxEntryLen[2];  // 3, or 4 for a weighted pinyin index
  uint32_t m_nCiZuFlatLen;
  uint32_t m_nCiZuIdxLen[2];
  // Two-key tables, kTwoKeyBuckets offsets each, then the record index of
  // the list (KeyScan.h: a count and the offset of every record in
  // order, for binary searches); null when not built.
  uint32_t* m_pZiIdx2Keys[2];
  uint32_t* m_pCiZuIdx2Keys[2];
  CString m_strShouZiMuIdxPath;
  uint32_t m_nShouZiMuIdxLen;
  unsigned char* m_pShouZiMuIdx;
  uint32_t* m_pShouZiMuIdx2Keys;

  // ---- Character dictionaries (ChnCharDics.cpp, PyCharList.cpp)
  AMapStringToString* m_pKey2ChsDic2;  // owned; created by InitFirst
  // Character -> usage rank (sort.dic); changed only by InitCh2UsageDic
  // and SetUsageRank.
  CharUsageRanks m_mapCh2Usage;
  // Gives character ch (first byte low) the usage rank, or none (rank 0).
  void SetUsageRank(uint16_t ch, int32_t rank);
  // Character -> codes and readings, built by the loaders of
  // ChnCharDics.cpp and only looked up afterwards (CharCodeMaps.h).
  CharCodeMap m_mapCh2KeysPX;
  CharReadingMap<typArrPYs> m_mapCh2PYs;
  CharCodeMap m_mapCh2KeysPY;
  int m_bUseCh2KeysPY;
  CharReadingMap<typArrPYsDiaoInOrder> m_mapCh2PYsDiaoInOrder;
  // IsCommonChar's answer for every character value (the two reading maps
  // hold long hash chains and copy a reading list a lookup), made by
  // LoadChn2KeyMapPY after the maps; empty when the maps were not loaded.
  std::vector<uint8_t> m_charIsCommon;
  // The records (offset, distance) each fuzzy segment search matched, by
  // method, distance limit and segment; emptied whenever a phrase index
  // is built again or released (BuildIdx2KeysInDic, ReleaseCiZuIdx).
  std::unordered_map<std::string, std::vector<std::pair<uint32_t, int>>> m_segMatches;
  static constexpr size_t kMaxSegMatches = 4096;
  unsigned char* m_pKey2Chs[2];  // chdicres.bin, pykeys.dic (+pad); null
  uint32_t m_nKey2ChsLen[2];
  unsigned char* m_pPyFlat;  // pinyin character list (+pad); null
  int m_nPyFlatEntryLen;     // 2, or 3 with usage weights
  CString m_strGbkFlatPath, m_strFlatAdjustPath, m_strFlatAutoPath, m_strPyKeysPath;
  uint32_t m_nPyFlatLen;
  int m_bPyFlatDirty;
  CString m_str1KeyPy[kOneKeyLetters];

  // ---- Typed keys and the tables of the sub-modes
  CString m_strKeySeq;
  int16_t m_nInsertPt;
  CString m_strKeySeqBak;
  uint32_t m_tmKeySeqBak;
  typCharFatFmt m_lastCommit;  // kind kFatNone without a commit
  CString m_strPane2;
  int m_nPageSize;
  // Candidates per page of the list shown now when fewer than m_nPageSize
  // fit on the candidate pane's line (the host's ChoiceLineRoom); 0 when
  // the page size holds. The display sets it; the page keys and the digits
  // go by it, so that a digit picks the candidate drawn at it.
  int m_nPageFit;
  // The candidates per page of the list shown: m_nPageFit, else the page
  // size (clamped to 1..kMaxCandidatesShown).
  int ShownPageSize() const;
  CString m_strNumCi;
  CStringArray m_arrWords;

  // ---- Lookup results and the shown list
  int m_nRows[2];
  int m_nRowsMaxMatch[2];
  int m_nRowsMinDist[2];
  int m_nSegOutcome;
  int m_nSegRows;
  int m_nSegMaxMatch;
  int m_nSegMinDist;
  int m_bTryNumCizu;
  AArray<typCharFatFmt, typCharFatFmt&> m_arrSegChoices;
  CString m_strRowKey[2][2][kRowSlots];
  AArray<typCharFatFmt, typCharFatFmt&> m_arrRowCands[2][2][kRowSlots];
  int m_bSoleCandMapHit;
  int m_nSkippedKeys;
  CString m_strTip;
  // The keys over rows whose mistake tip the last Space showed: a Space
  // again on them takes the first row.
  CString m_strKeysWarned;
  int m_nTipCountdown;
  uint32_t m_tTipTime;
  int m_bChoicesFound;
  int m_bTailRetryHit;
  CStringArray m_arrFuzzyForms;
  int m_bPrefixOnly;
  AArray<typCharFatFmt, typCharFatFmt&> m_arrChoices;
  CStringArray m_arrWildKeys;
  int m_bSegDisplay;
  int m_nExactHits;
  int m_bOneBestSplit;
  int m_nLeadChoices;
  int m_bLongCiInExact;
  int m_bLookAheadHit;
  char m_chLookAheadKey;
  int m_nApostrophes;
  tagE_Dist m_rows[3][kMaxRows];                // set 0, set 1, merged (RankedRows.cpp)
  AArray<tagE_Dist, tagE_Dist&> m_arrRowOrder;  // fuzzy pinyin: row per candidate

  // ---- Re-selection
  int m_nReSelState;          // -1 none
  int m_nReSelIndex;          // -1 none
  unsigned long m_hReSelWnd;  // X window of the last commit / edit control
  int m_bKeepReSelection;
  AArray<typCharFatFmt, typCharFatFmt&> m_arrReSelCands;
  typCharFatFmt m_reSelItem;
  int m_nEdtCommitRow;  // last commit into an edit control: row and
  int m_nEdtCommitCol;  // byte column (the editor reads them)

  // ---- Phrase building and the lexicon queue
  int m_nZuCiMode;
  int m_nZuCiCurSeg;
  CString m_strZuCiKeys;
  int m_nInsertDirChanges;
  int m_nInsertLastDir;
  int m_bReplayingKey;
  CString m_strPendingCi;
  CString m_strPendingCiTail;
  int m_nPendingCiMethod;
  // What the keys of the built phrase spelled (ZuCi.cpp): the reading typed
  // for each character of m_strPendingCi ("" where its keys spelled none,
  // an initial typed alone), and the keys typed for m_strPendingCiTail,
  // whose text a re-choice may still change.
  std::vector<std::string> m_pendingCiReadings;
  CString m_strPendingCiTailKeys;
  // The phrase LearnLastCommit is adding and the reading typed for each of
  // its characters: GetKeyFromCi files it under them too, besides the
  // characters' own readings (which may lack the one typed). Empty
  // outside that add.
  struct TypedCi {
    CString ci;
    std::vector<std::string> readings;
  };
  TypedCi m_typedCi;
  // The built phrase (prefix and tail) LearnLastCommit gave the lexicon
  // while its cycle stayed open; emptied when the cycle closes.
  CString m_strPendingCiLearned;
  int m_nNewCiQueueMethod;
  // New phrases waiting to be filed in the other input method's index.
  AArray<typCiZuRec, typCiZuRec&> m_arrNewCiQueue;
  // Dirty flags of the lexicon parts without one above: the initials index
  // and the association maps.
  int m_bShouZiMuIdxDirty;
  int m_bDependDirty;
  // depend1.map, depend2.map there but unreadable, far too large, or
  // damaged and not put aside: left as they are by every save (the map in
  // memory lacks what they hold).
  int m_bDependRefused[2];
  // Time of the first unsaved change of the learned order (m_pPyFlat); 0
  // when saved. m_tmCiKuChanged plays that part for the lexicon.
  uint32_t m_tmPyFlatChanged;
  // Time of the last save that failed (0 none): the idle save waits before
  // it tries again, and the user is told once, not at every try.
  uint32_t m_tmLastSaveFailed;
  // The failed save waiting to be said (code 0: none): its message code,
  // file and cause. A save runs inside the key that learned something; a
  // box opened there would hold that key's work half done while its loop
  // served the next keys, so the idle work shows it (SayFailedSave), once
  // the user is at rest (UserAtRest), in a note that takes no key.
  int m_nFailedSaveCode;
  CString m_strFailedSaveFile;
  CString m_strFailedSaveCause;
  // The failure met a full disk: the room a save needs (RoomText), else
  // empty.
  CString m_strFailedSaveRoom;
  // The last save of the learned order failed. Its failure belongs to the
  // same run as the lexicon's: whichever file meets a full disk first
  // asks for the one box.
  bool m_bPyFlatSaveFailing;
  // The last save of the lexicon failed; cleared once all of it is saved.
  // The run of failures lasts while this or m_bPyFlatSaveFailing is set.
  bool m_bCiKuSaveFailing;
  // The host's millisecond clock at the last key message the engine
  // handled; 0 before the first.
  uint32_t m_tmLastKeyMs;
  // Time the queue of new phrases got its first phrase; 0 when empty.
  uint32_t m_tmNewCiQueued;
  // The phrase store's text index and scrambled image (StoreCache.h),
  // made at the first phrase added, kept up by AddToCiKu, cleared by
  // ReleaseCiZuFlat.
  ciku::StoreCache m_storeCache;
  // The lexicon's files as this run read (and accepted) or wrote them: the
  // sums a save lists for the files it does not write (ciku.sums).
  lexsums::Sums m_lexSumsOnDisk;
  // Where each of them lies and its identity on disk (device, inode, size,
  // modification time) when this run read or wrote it: a file that still
  // has it need not be read to be known unchanged. A file with another
  // identity is read and compared by its sum, so a reinstallation of the
  // very same bytes is no replacement.
  struct LexFileStamp {
    std::string path;
    std::string name;
    uint64_t dev = 0, ino = 0, size = 0;
    int64_t mtimeNs = 0;
    bool stamped = false;
  };
  std::vector<LexFileStamp> m_lexStamps;
  // The learned order's file as this run read or last wrote it (no path
  // before either), and its sum; PyFlatReplaced found it replaced.
  LexFileStamp m_pyFlatStamp;
  lexsums::Entry m_pyFlatSum;
  bool m_bPyFlatReplaced = false;
  // LexiconReplaced found a file replaced; the file, for the note.
  bool m_bLexiconReplaced = false;
  CString m_strLexiconReplacedFile;
  // The note that says so is on its way (once a run).
  bool m_bLexiconReplacedNoted = false;
  // What ciku.sums said of the store when it was loaded.
  lexsums::Verdict m_storeVerdict = lexsums::Verdict::kUnlisted;
  // ciku.sums was found damaged and said so.
  bool m_bLexSumsSaid = false;
  // The files of the set a save found no file in the place of (a pipe, a
  // folder, a device) and said so, once each a run.
  std::vector<std::string> m_notAFileSaid;

  // ---- Key record: written by the front end or an edit control before
  // every ProcessKeyMsg.
  int m_bAlt;
  int m_bCtrl;
  int m_bShift;
  uint32_t m_nXState;  // the key's whole X modifier state
  char m_szKeyText[kKeyTextBytes];

  // ---- XIM request, key messages and modes
  typFwdEventView m_fwdEvent;  // last forwarded key request (front end)
  uint32_t m_nKeyFlags;
  int m_nLastKey;
  int m_nPrevKey;
  int m_bLeftAlt;
  int m_bAltAlone;
  int m_bChnNum;
  int m_bChnNumFanTi;
  int m_bDoubleQuoteOpen, m_bSingleQuoteOpen;
  int m_nCurPage;
  int m_bIMode;
  CString m_strEngKeys;
  uint32_t m_tmEngKey;
  int m_bEngTipShown;
  CStringArray m_arrVModeLines;
  // V-mode keys of column 0 and the three ShuangPin schemes, each sorted.
  AList<typVModeKey2Index, typVModeKey2Index&> m_listVModeKeys[4];
  AArray<typNumUnitWord, typNumUnitWord&> m_arrNumUnitWords;
  // Stroke groups per full pinyin syllable (bihuaku.bin).
  AMap<CString, const char*, typBiHuaDistribution, typBiHuaDistribution&> m_mapBiHua;
  // The syllables of pykeys.dic when bihuaku.bin is missing or refused
  // (else empty): IsPYProper's syllables then, so that the keys are still
  // split into syllables and phrases can be built.
  std::unordered_set<std::string> m_setPyKeysSyllables;
  // IsPYProper's answers by the asked keys (at most six bytes, packed with
  // their length); emptied whenever m_mapBiHua is loaded again or holds
  // another number of syllables than when they were given. The lookup asks
  // the same few prefixes of the typed keys many times a key.
  std::unordered_map<uint64_t, bool> m_pyProperMemo;
  int m_nPyProperMemoSyllables = 0;
  // FindMatchingKeySeqEndingPt's pinyin answers without phrases (length,
  // found) by keys and wholeOk, while one lookup runs: its syllable walk
  // asks the same tails again for every insert point. Null outside a
  // lookup; nothing those answers depend on changes during one.
  std::unordered_map<std::string, std::pair<short, int>>* m_pEndingPtMemo = nullptr;
  static constexpr size_t kMaxPyProperMemo = 4096;
  int m_nEngineMissing;  // kBothInstalled, kXingMaMissing, kPinYinMissing
  int m_bModalBox;       // a modal engine box takes every key while
  void* m_pModalBox;     // both are set; this system never sets them
  int m_bPyLookup;       // right Alt+F in shape-code input

  // ---- Forecasting
  int m_bForecastShown;
  CString m_strForecastHistory;
  int m_nForecastMatchEnd;
  CStringArray m_arrForecast;
  CStringArray m_arrForecastReSel;
  AMap<CString, const char*, CStringArray, CStringArray&> m_abstracts[2];
  AMap<unsigned short, unsigned short, CDWordArray, CDWordArray&> m_forecastKeys[6];
  ForecastCellList m_forecastRules[6];  // the word-search dialog reads them
  typPriorIdInfo m_priorIds[kPriorIdSlots];
  int m_bForecastCommitting;
  char m_curPriorId;
  // Set exactly while a rule base is loaded (set 0 may be empty in a good
  // file, so its count does not say).
  int m_bForecastLoaded;
  // Run-time bounds of one match: nesting of the recursive calls and the
  // steps left; a match that runs out fails.
  int m_nFccDepth;
  long m_nFccSteps;

  // ---- Association and Big5
  AMap<unsigned long, unsigned long, CDWordArray, CDWordArray&> m_mapDepend2;
  AMap<unsigned short, unsigned short, CDWordArray, CDWordArray&> m_mapDepend1;
  CString m_strDepend2Path, m_strDepend1Path;
  unsigned char* m_pGbk2Big5;
  unsigned char* m_pBig5Gbk;
  // A table whose load failed is not tried again on every character.
  int m_bGbk2Big5Failed, m_bBig5GbkFailed;

  // ---- Phrase building: the segments of the phrase being built, in order.
  AArray<CKeyZiPair, CKeyZiPair&> m_arrZuCiSegs;

 private:
  // SecondsToIdleSave and MsToIdleSaveRest: the seconds, and in *restMs
  // (when not null) the milliseconds to the rest that the first of them
  // waits for, else 0xffffffff.
  uint32_t IdleSaveDue(uint32_t nowSec, uint32_t* restMs) const;
  void ResetState();
  void BuildPaths();
  // Marks a change of the lexicon / of the learned order now.
  void MarkCiKuChanged();
  void MarkPyFlatChanged();
  // Steps of AddToCiKu (CiKuStore.cpp).
  int FindCiInStore(const CString& phrase, uint32_t& ab, uint32_t& bc);
  int FileStoredCi(const CString& ci, int method);
  int FileCiKeys(const CStringArray& keys, const CStringArray& initialKeys, int method,
                 uint32_t offset);
  void AddCiDependencies(const CString& phrase, uint32_t offset, uint32_t ab, uint32_t bc);
  void DecideInstalledMethods();
  void LoadCurrentCiZuIdx();
  // Reads and checks each installed method's phrase index that is not
  // loaded yet (the other method's, or both in English input) and lets it
  // go again: a missing or damaged one is said at the start, as every
  // other file is, and refused for the run.
  void CheckCiZuIdxAtStart();
  void ReleaseAll();
  int LoadPyKeys(const CString& ext);
  // A phrase index image of method (the initials index: pinyin, initials
  // set) checked against the store and against the codes of the phrases'
  // characters; false (the file named in one line) when it is refused.
  // verdict is what ciku.sums says of the file: one as written is only
  // checked for its form and against the store; a fault between it and
  // the store is then the store's.
  bool AcceptIndexImage(const CString& path, const unsigned char* img, uint32_t len,
                        uint32_t header, int entryLen, const char* without, int method,
                        bool initials, lexsums::Verdict verdict);
  // What ciku.sums says of the bytes of the lexicon file at path, as they
  // were read from it; their size and sum go to sum. A sums file that is
  // not one is said once and judges nothing.
  lexsums::Verdict JudgeLexiconFile(const CString& path, const std::vector<uint8_t>& bytes,
                                    lexsums::Entry& sum);
  // The one line that refuses a file whose sum differs from the one listed
  // for its size.
  void SayChangedInPlace(const CString& path, size_t nBytes, const char* without);
  // The letters that the codes of ch in method begin with, as
  // dicchecks::KeyRule asks; 0 when ch has none in memory.
  uint32_t CodeFirstLetters(unsigned short ch, int method);
  // Whether a character table in memory (shape codes, pinyin codes, either
  // reading table, usage ranks) holds ch; AnyCharTable: whether one is in
  // memory at all, without which no character can be judged.
  bool CharInTables(unsigned short ch) const;
  bool AnyCharTable() const;
  // Reads a pinyin character list whole and checks it; an order file that
  // fails is put aside. 1 read, 0 missing or put aside, -1 refused. The
  // learned order's checksum at its end is checked and left out of bytes;
  // whole, when given, gets the sum of the file's bytes as read.
  int ReadPyList(const CString& path, int width, bool orderFile, const CString& ext,
                 std::vector<uint8_t>& bytes, lexsums::Entry* whole = nullptr);
  bool MakePyFlatCopy(const CString& listPath, const CString& ext);
  void ReleasePyLists();
  void BoundPyKeysToList();

  // Steps of the candidate display (CandidateDisplay.cpp, ChoiceTips.cpp).
  void LookupWithTailRetry(const CString& keys);
  void ApplyPinyinFilters(const CString& keys, char tone, const char* strokes,
                          CString& filterMessage);
  void LayOutChoiceList(const CString& keys, char tone, const char* strokes, int& highlightLength,
                        bool& colourFlag, CString& filterMessage, CString& pagingHint);
  CString ChoiceLabel(const CString& keys, int item, int index);
  // The shape-code lead count of a first page of count candidates.
  int LeadChoicesFor(int count) const;
  // The most candidates, up to pageSize, a page of m_arrChoices may hold
  // so that its line fits the host's room: every page when allPages (pinyin
  // pages through the list), else the first.
  int PageSizeThatFits(const CString& keys, int pageSize, bool allPages);
  CString RowKeyText(const tagE_Dist& row) const;
  void LayOutSegmentRows(int& highlightLength, bool& colourFlag);
  void AppendHelpLine(const CString& keys, CString& tip);
  // The backward move into a long proper match (ProperMatches.cpp).
  int RefineBackwardStop(const char* keys, int start, int m, int point);
  // Steps of the selection (ChoiceSelection.cpp).
  int ChooseIndexForKey(unsigned long key, int listSize);
  void StartPartialPick(const typCharFatFmt& chosen);
  // Phrase building: the segment being filled, whose keys are now keys,
  // ends after its first split keys; the keys after them join those of
  // the next segment.
  void EndZuCiSegmentAt(const CString& keys, int split);
  // Shape code: ends that segment after the code of chosen when its keys
  // go on past that code.
  void EndShapeCodeSegmentAtPick(const typCharFatFmt& chosen);
  // Shape code: how many of the typed keys a pick of chosen takes from
  // their front; every path that picks over shape-code keys asks here, so
  // that each key typed goes into exactly one pick.
  int ShapeCodeKeysTaken(const CString& typed, const typCharFatFmt& chosen, int skipped);
  void PrepareReSelection(unsigned long window, int index,
                          AArray<typCharFatFmt, typCharFatFmt&>& list, int resetNeeded);
  int PageIndexToListIndex(int index, int listSize);
  int FillZuCiSegment(typCharFatFmt chosen, unsigned long window, int index,
                      AArray<typCharFatFmt, typCharFatFmt&>& list);
  int IsDoubledKeyException(const CString& keys) const;
  // Whether shape-code keys of four or fewer are a code, or begin one, of
  // a character or (phrases on) a word: the last key typed again is then a
  // key of that code, never the pick by reading.
  bool GoesOnWithCode(const CString& keys) const;
  AArray<typCharFatFmt, typCharFatFmt&>& ReSelectionList();
  int ZuCiLearnFlag() const;
  // Space on keys that look like a shape-code mistake: the first time, the
  // tip and a beep, and true (the keys stay); else false.
  bool WarnedOfMistake();
  void ShowTipOfKeysNotTaken();
  // Whether a pick's text reaches its receiver as chosen: where the output
  // is Big5 (traditional output, a client that reads Big5 only) every
  // character needs a Big5 code. When it does not, says so (a beep and the
  // status tip naming the character) and answers false: the keys and the
  // candidates stay for another pick.
  bool PickReachesClient(const typCharFatFmt& chosen);
  void BuildCommitTip(const typCharFatFmt& chosen, int nBytes, int index, int hasWildcard,
                      CString& tip);

  // Where the pinyin character list in memory came from, and whether it is
  // the learned order: SavePyDic writes it back there, even after the
  // options changed the order or the fuzzy pairs.
  CString m_strPyFlatFile;
  // Set while the queue of new phrases is filed (one save at the end) and
  // while a lesson is learned inside a word (saved when the word ends).
  bool m_bHoldCiKuSave = false;
  // A key of the word being typed learned something: the idle work saves
  // it as soon as that word ends.
  bool m_bSaveAtWordEnd = false;
  // The last commit's cycle closed between words with no key of its own
  // (the focus went elsewhere, the client closed its window or ended, a
  // caret moved) and learned something: the idle work saves it once the
  // keys rest, as it saves what it learns itself then. Left to the save
  // delay, a lesson a closing dialog took with it reached the disk some 10
  // seconds after the word instead of 5 to 7, and a kill before lost it.
  bool m_bSaveAtRest = false;
  // Teaches the cycle's committed item, once (LearnLastCommit); whether it
  // taught anything.
  bool LearnCommittedItem();
  // KeepLexiconInMemory: no part of the lexicon is read after the start.
  bool m_bCiKuInMemoryOnly = false;
  int m_bPyFlatLearned = 0;
};

// The engine. Written and read by the front end, the XIM glue, the edit
// controls and the engine itself, all on the one thread.
extern CChnChars dictionary;
// 1 after InitDictionary, 0 after CloseDictionary.
extern int gbInitDone;
// "Error%d: Cannot open file[%s]!" (with a code and a path).
extern const char* pMsgCannotOpenFile;
// "Error%d: Cannot save file[%s]: %s. ...": a lexicon file could not be
// saved (with the code, the file and the cause in the system's words), and
// what kvr keeps meanwhile.
extern const char* pMsgCannotSaveFile;
// "Error%d: Cannot save file[%s]: %s; a save needs about %s free there.
// ...": the same on a full disk, with the room a save needs.
extern const char* pMsgDiskFull;
// The US punctuation row by key position, no terminator.
extern const char cPosToCharUS[kPunctRowKeys];
// The last GetKeyContext: its record and whether the key was found.
extern typKeyContext keyContext;
extern int gIsKeyContextValid;
// The five stroke keys; "-=[];" at start (the stroke filters set it).
extern const char* gszBiHuaMa;
// The five tone keys, "12345" (KeySeqEditing.cpp).
extern const char* const gszPingZeMa;
// Picks the rotating help line of the candidate display; advanced modulo 12
// by each display of more than two keys, never reset (ChoiceTips.cpp).
extern int nRotate;
// The tip of the i-mode (its leading blank included), and the same with
// its English twin, which is what the engine shows.
extern const char gI_ModeStr[];
extern const TipText gI_ModeTip;
// Result of the selection branches: the key goes on along TranslateChnKey's
// road.
constexpr int kGoOnWithKey = -1;
// Byte count of CommitChoice for a chosen candidate.
constexpr int kChosenCandidate = 999;
// The initials fuzzy pinyin currently pairs; empty at start.
extern CString strFuzzyPy1stChar;

// Grabs the selection keys on window while candidates are shown (through
// the host); always 1.
int DoThingsAfterChoicesShown(unsigned long window);
// The engine's Gbk2Big5 without context, in the form the framework's hook
// takes: the front end installs it at start-up with
//   EngineHooks h; h.gbk2Big5 = &DictionaryGbk2Big5; SetEngineHooks(h);
unsigned short DictionaryGbk2Big5(unsigned short gbk);

// The C library's string comparison of two fixed-size key records, for
// qsort.
int compare0(const void* a, const void* b);
