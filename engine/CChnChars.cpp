#include "engine/CChnChars.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/AtomicFile.h"
#include "engine/EngineHost.h"
#include "engine/dics/DicChecks.h"
#include "engine/lexicon/LexiconFiles.h"

// The engine. Its member objects are constructed here; InitFirst sets the
// rest. Written and read by the front end, the XIM glue, the edit controls
// and the engine itself.
CChnChars dictionary;

namespace {

// A full disk's line names the room the lexicon's saves need, whichever
// file met the disk first (the profile, at a start on a full disk).
// Nothing for a disk the lexicon does not lie on.
uint64_t RoomForSavesIn(const std::string& dir) {
  const std::string lexicon = dictionary.m_strCiZuFlatPath.IsEmpty()
                                  ? dir
                                  : std::string(dictionary.m_strCiZuFlatPath.GetString());
  struct stat a, b;
  if (stat(dir.c_str(), &a) != 0 || stat(lexicon.c_str(), &b) != 0 || a.st_dev != b.st_dev)
    return 0;
  return dictionary.SaveRoomBytes(dir);
}
[[maybe_unused]] const bool g_roomForSaves = (SetSaveRoomFor(&RoomForSavesIn), true);

}  // namespace
// Written by InitDictionary and CloseDictionary; read by InitFirst.
int gbInitDone = 0;
// Written by the stroke filters (InitBiHuaKeys); read by the key handler.
const char* gszBiHuaMa = "-=[];";
// Written by the fuzzy-pinyin helpers; read by the lookups.
CString strFuzzyPy1stChar;

namespace {

// Records per pool block of every map of the engine.
constexpr int kMapBlock = 16;
using AbstractMap = AMap<CString, const char*, CStringArray, CStringArray&>;
using VModeKeyList = AList<typVModeKey2Index, typVModeKey2Index&>;
using ForecastKeyMap = AMap<unsigned short, unsigned short, CDWordArray, CDWordArray&>;

bool FileExists(const CString& path) { return access(path, F_OK) == 0; }

template <class T>
void FreeBuffer(T*& p) {
  free(p);
  p = nullptr;
}

}  // namespace

CChnChars::CChnChars()
    : m_pBusyMarker(nullptr),
      m_pKey2ChsDic2(nullptr),
      m_bUseCh2KeysPY(0),
      m_listVModeKeys{VModeKeyList(kMapBlock), VModeKeyList(kMapBlock), VModeKeyList(kMapBlock),
                      VModeKeyList(kMapBlock)},
      m_mapBiHua(kMapBlock),
      m_abstracts{AbstractMap(kMapBlock), AbstractMap(kMapBlock)},
      m_forecastKeys{ForecastKeyMap(kMapBlock), ForecastKeyMap(kMapBlock),
                     ForecastKeyMap(kMapBlock), ForecastKeyMap(kMapBlock),
                     ForecastKeyMap(kMapBlock), ForecastKeyMap(kMapBlock)},
      m_mapDepend2(kMapBlock),
      m_mapDepend1(kMapBlock) {
  // Every pointer member starts null so that a CloseDictionary without
  // InitFirst releases nothing; InitFirst sets the rest.
  m_pCiZuIdx[0] = m_pCiZuIdx[1] = nullptr;
  m_pCiZuFlat = nullptr;
  m_pZiIdx2Keys[0] = m_pZiIdx2Keys[1] = nullptr;
  m_pCiZuIdx2Keys[0] = m_pCiZuIdx2Keys[1] = nullptr;
  m_pShouZiMuIdx = nullptr;
  m_pShouZiMuIdx2Keys = nullptr;
  m_pKey2Chs[0] = m_pKey2Chs[1] = nullptr;
  m_pPyFlat = nullptr;
  m_pGbk2Big5 = m_pBig5Gbk = nullptr;
  m_bGbk2Big5Failed = m_bBig5GbkFailed = 0;
  m_mapBiHua.m_nTextHash = 1;
  m_abstracts[0].m_nTextHash = 1;
  m_abstracts[1].m_nTextHash = 1;
  m_lastCommit.kind = kFatNone;
  m_reSelItem.kind = kFatNone;
  // The rule base outlives InitFirst's state reset: only its own load and
  // unload change this.
  m_bForecastLoaded = 0;
  ResetState();
}

CChnChars::~CChnChars() = default;

void CChnChars::ResetState() {
  m_bCiZuIdxDirty[0] = m_bCiZuIdxDirty[1] = 0;
  m_bCiZuFlatDirty = 0;
  m_bCiZuFlatRefused = 0;
  m_bCiZuIdxRefused[0] = m_bCiZuIdxRefused[1] = 0;
  m_bShouZiMuIdxRefused = 0;
  m_tmCiKuChanged = 0;
  m_nCiZuIdxEntryLen[0] = m_nCiZuIdxEntryLen[1] = 3;
  m_nCiZuFlatLen = 0;
  m_nCiZuIdxLen[0] = m_nCiZuIdxLen[1] = 0;
  m_nShouZiMuIdxLen = 0;
  m_nKey2ChsLen[0] = m_nKey2ChsLen[1] = 0;
  m_nPyFlatEntryLen = 2;
  m_nPyFlatLen = 0;
  m_bPyFlatDirty = 0;

  m_nInsertPt = 0;
  m_tmKeySeqBak = 0;
  m_lastCommit = typCharFatFmt();
  m_lastCommit.kind = kFatNone;
  m_nPageSize = ClampedCandidatesShown(cfgInputManager);
  m_nPageFit = 0;

  for (int s = 0; s < 2; ++s) m_nRows[s] = m_nRowsMaxMatch[s] = m_nRowsMinDist[s] = 0;
  m_nSegOutcome = m_nSegRows = m_nSegMaxMatch = m_nSegMinDist = 0;
  m_bTryNumCizu = 0;
  m_bSoleCandMapHit = 0;
  m_nSkippedKeys = 0;
  m_nTipCountdown = 0;
  m_tTipTime = 0;
  m_bChoicesFound = m_bTailRetryHit = m_bPrefixOnly = 0;
  m_bSegDisplay = m_nExactHits = m_bOneBestSplit = m_nLeadChoices = 0;
  m_bLongCiInExact = m_bLookAheadHit = 0;
  m_chLookAheadKey = 0;
  m_nApostrophes = 0;

  m_nReSelState = m_nReSelIndex = -1;
  m_hReSelWnd = 0;
  m_bKeepReSelection = 0;
  m_reSelItem = typCharFatFmt();
  m_reSelItem.kind = kFatNone;
  m_nEdtCommitRow = m_nEdtCommitCol = -1;

  m_nZuCiMode = m_nZuCiCurSeg = 0;
  m_nInsertDirChanges = 0;
  m_nInsertLastDir = 0;
  m_bReplayingKey = 0;
  m_nPendingCiMethod = 0;
  m_nNewCiQueueMethod = 0;
  m_arrNewCiQueue.RemoveAll();
  m_bShouZiMuIdxDirty = 0;
  m_bDependDirty = 0;
  m_bDependRefused[0] = m_bDependRefused[1] = 0;
  m_tmPyFlatChanged = 0;
  m_tmLastSaveFailed = 0;
  m_nFailedSaveCode = 0;
  m_bPyFlatSaveFailing = false;
  m_bCiKuSaveFailing = false;
  m_strFailedSaveFile.Empty();
  m_strFailedSaveCause.Empty();
  m_strFailedSaveRoom.Empty();
  m_tmLastKeyMs = 0;
  m_tmNewCiQueued = 0;
  m_bSaveAtWordEnd = false;
  m_bSaveAtRest = false;
  m_bCiKuInMemoryOnly = false;
  m_bLexiconReplaced = false;
  m_bLexiconReplacedNoted = false;
  m_strLexiconReplacedFile.Empty();
  m_pyFlatStamp = LexFileStamp();
  m_pyFlatSum = lexsums::Entry();
  m_bPyFlatReplaced = false;

  m_bAlt = m_bCtrl = m_bShift = 0;
  m_nXState = 0;
  memset(m_szKeyText, 0, sizeof m_szKeyText);

  memset(&m_fwdEvent, 0, sizeof m_fwdEvent);
  m_nKeyFlags = 0;
  m_nLastKey = m_nPrevKey = 0;
  m_bLeftAlt = m_bAltAlone = 0;
  m_bChnNum = m_bChnNumFanTi = 0;
  m_bDoubleQuoteOpen = m_bSingleQuoteOpen = 1;
  m_nCurPage = 0;
  m_bIMode = 0;
  m_tmEngKey = 0;
  m_bEngTipShown = 0;
  m_nEngineMissing = kBothInstalled;
  m_bModalBox = 0;
  m_pModalBox = nullptr;
  m_bPyLookup = 0;

  m_bForecastShown = 0;
  m_nForecastMatchEnd = -1;
  m_bForecastCommitting = 0;
  m_curPriorId = 0;
  std::memset(m_priorIds, 0, sizeof m_priorIds);
  m_nFccDepth = 0;
  m_nFccSteps = 0;

  m_strEngKeys.Empty();
  m_strPendingCi.Empty();
  m_strPendingCiLearned.Empty();
}

void CChnChars::BuildPaths() {
  const CString dir(EngineHost().DataDir());
  m_strCiZuFlatPath = dir + "CiZuFlat.igb";
  m_strCiZuIdxPath[kXingMa] = dir + "pxcizudic.idx";
  m_strCiZuIdxPath[kPinYin] = dir + "pycizudic.idx";
  m_strGbkFlatPath = dir + "gbkflat.dic";
  m_strFlatAdjustPath = dir + "flatAdjust.dic";
  m_strFlatAutoPath = dir + "flatAuto.dic";
  m_strPyKeysPath = dir + "pykeys.dic";
  m_strDepend1Path = dir + "depend1.map";
  m_strDepend2Path = dir + "depend2.map";
  m_strShouZiMuIdxPath = dir + "py2_3ZiCi1stZuMu.idx";
}

void CChnChars::DecideInstalledMethods() {
  // A method whose phrase index and character list are both absent is not
  // installed for the whole run, whatever the profile says, and one line
  // says so. A method that still has its characters stays as the profile
  // says: a lost phrase index only turns its phrases off (said when the
  // index is loaded), it never changes what the keys type.
  const CString chdicres = CString(EngineHost().DataDir()) + "chdicres.bin";
  auto missing = [](const CString& index, const CString& list) {
    return !FileExists(index) && !FileExists(list);
  };
  auto say = [](const char* method, const CString& index, const CString& list, bool wasUsed,
                const char* other) {
    EngineDiag("%s is not installed (%s and %s are missing); %s %s", method, index.GetString(),
               list.GetString(), other, wasUsed ? "is used instead" : "is the only method");
  };
  const bool pinyinUsed = cfgInputManager.IsPinYinMethod();
  const bool noPinyin = missing(m_strCiZuIdxPath[kPinYin], m_strGbkFlatPath);
  if (missing(m_strCiZuIdxPath[kXingMa], chdicres)) {
    m_nEngineMissing = kXingMaMissing;
    if (noPinyin)
      EngineDiag("no input method is installed (%s, %s, %s and %s are missing); nothing is typed",
                 m_strCiZuIdxPath[kXingMa].GetString(), chdicres.GetString(),
                 m_strCiZuIdxPath[kPinYin].GetString(), m_strGbkFlatPath.GetString());
    else
      say("the shape code", m_strCiZuIdxPath[kXingMa], chdicres, !pinyinUsed, "pinyin");
    cfgInputManager.InputMthd = kPinYin;
    cfgInputManager.useCizu = 1;
  } else if (noPinyin) {
    m_nEngineMissing = kPinYinMissing;
    say("pinyin", m_strCiZuIdxPath[kPinYin], m_strGbkFlatPath, pinyinUsed, "the shape code");
    cfgInputManager.InputMthd = kXingMa;
  } else {
    m_nEngineMissing = kBothInstalled;
  }
}

void CChnChars::InitFirst() {
  if (gbInitDone == 1) return;
  // A profile may hold any page size; the dialogs offer 2 to 10, and the
  // paging arithmetic divides by it.
  cfgInputManager.NumberOfCandidatesShown = ClampedCandidatesShown(cfgInputManager);
  if (!m_pKey2ChsDic2) m_pKey2ChsDic2 = new AMapStringToString(kKey2ChsDic2Block);
  ReleaseAll();
  ResetState();
  BuildPaths();
  DecideInstalledMethods();
  ClearZuCiMode();
}

void CChnChars::LoadCurrentCiZuIdx() {
  if (cfgInputManager.IsPinYinMethod()) {
    (void)LoadKey2IdxIntoCizuDic(kPinYin, 1);
  } else if (cfgInputManager.useCizu != 0) {
    cfgInputManager.useCizu = LoadKey2IdxIntoCizuDic(kXingMa, 1);
  }
}

void CChnChars::CheckCiZuIdxAtStart() {
  for (typInputMethod m : {kXingMa, kPinYin}) {
    const bool installed =
        m == kXingMa ? m_nEngineMissing != kXingMaMissing : m_nEngineMissing != kPinYinMissing;
    if (!installed || m_pCiZuIdx[m] || m_bCiZuIdxRefused[m]) continue;
    if (m_bCiKuInMemoryOnly) {
      (void)LoadKey2IdxIntoCizuDic(m, 1);
      continue;
    }
    // Read and checked only: no copy of it is kept, its entry width is.
    std::vector<uint8_t> bytes;
    uint16_t width = 3;
    m_nCiZuIdxEntryLen[m] = ReadCiZuIdx(m, bytes, width) ? width : 3;
  }
}

void CChnChars::KeepLexiconInMemory() {
  m_bCiKuInMemoryOnly = true;
  CheckCiZuIdxAtStart();
}

void CChnChars::InitDictionary() {
  const bool xingMa = m_nEngineMissing != kXingMaMissing;
  const bool pinYin = m_nEngineMissing < kPinYinMissing;
  cfgInputManager.NumberOfCandidatesShown = ClampedCandidatesShown(cfgInputManager);
  m_nPageSize =
      cfgInputManager.IsPinYinMethod() ? cfgInputManager.NumberOfCandidatesShown : kXingMaPageSize;
  // Every shipped dictionary is held to its sum in dics.sums as it is
  // read (dicchecks::ReadFile); a sums file of no use is said once here.
  const std::string sumsFault = dicchecks::ShippedSumsFault(EngineHost().DataDir());
  if (!sumsFault.empty())
    EngineDiag("%s%s is damaged (%s); the shipped dictionaries are judged by their content only",
               EngineHost().DataDir(), lexsums::kShippedFileName, sumsFault.c_str());
  if (xingMa) LoadChn2KeyMapPX();
  if (pinYin) {
    LoadChn2KeyMapPY();
    LoadChn2KeyMapPYOld();
  }
  SavePyDic();
  InitKey2ChsDicPY();
  InitKey2ChsDicPX();
  if (xingMa) InitKey2ChsDic2FromBinary();
  InitCh2UsageDic(0);
  InitAdjcntCharPairs();

  ReleaseCiZuIdx(kXingMa);
  ReleaseCiZuIdx(kPinYin);
  ReleaseCiZuFlat();
  // The lexicon's files are judged afresh against ciku.sums.
  m_lexSumsOnDisk.clear();
  m_lexStamps.clear();
  m_bLexSumsSaid = false;
  m_notAFileSaid.clear();
  (void)LoadFlatCizuDic();
  if (cfgInputManager.InputMode == kChineseInput) LoadCurrentCiZuIdx();
  if (lexfile::FolderShutFor(m_strCiZuFlatPath.GetString()))
    KeepLexiconInMemory();
  else
    CheckCiZuIdxAtStart();

  if (pinYin) {
    Load1KeyPyDic();
    (void)Load_mapShouZiMuKeyTo2_3Ci();
    LoadBihaKuOrPingZheKuFromBin(1);
  }
  LoadCharDependencyFiles();
  ForecastDBLoadUnload();
  InitNumUnitWords();
  m_bCiZuIdxDirty[0] = m_bCiZuIdxDirty[1] = 0;
  m_bCiZuFlatDirty = 0;
  m_bShouZiMuIdxDirty = 0;
  m_tmCiKuChanged = 0;
  if (pinYin) {
    InitBiHuaKeys();
    InitVModeDic();
  }
  // Checked now, so that a missing or damaged table is said at the start.
  (void)LoadGbk2Big5Dic();
  (void)LoadBig5GbkDic();
  m_bAlt = m_bCtrl = m_bShift = 0;
  gbInitDone = 1;
}

int CChnChars::ReLoadCizuDics(int withStore) {
  // Learned weights and added phrases still in the indexes are written
  // before the indexes are dropped. What cannot be saved (a full disk, a
  // program directory the user may not write) stays in memory: reloading
  // it from the files would lose what was learned, and the idle work tries
  // the save again. The other method's index is loaded all the same, so
  // the switch works; both indexes may then be in memory at once.
  //
  // A kvr that saves nothing (KeepLexiconInMemory) reads nothing again:
  // its files may have been rewritten by the kvr that saves, and an index
  // read now beside the store read at the start names phrases that store
  // does not hold. It switches on what it holds. So does a kvr whose
  // lexicon another program replaced (LexiconReplaced): the files are no
  // longer those of the store it holds.
  m_segMatches.clear();
  const bool saved = SaveCiKuDirtyData() >= 0;
  const bool reread = !LexiconReplaced() && !m_bCiKuInMemoryOnly;
  // A save that went through leaves a part dirty only where it found no
  // file to write (a pipe in its place): that part too is kept.
  for (typInputMethod m : {kXingMa, kPinYin})
    if (reread && !m_bCiZuIdxDirty[m]) ReleaseCiZuIdx(m);
  if (reread && withStore && !m_bCiZuFlatDirty) ReleaseCiZuFlat();
  if (cfgInputManager.InputMode != kChineseInput) return 1;
  if (!withStore) {
    AddNewCiArrayToCiKu();
    if (saved) SaveCiKuDirtyData();
  } else if (!m_pCiZuFlat && reread) {
    (void)LoadFlatCizuDic();
  }
  const typInputMethod current = cfgInputManager.IsPinYinMethod() ? kPinYin : kXingMa;
  if (m_pCiZuIdx[current]) return 1;
  if (reread)
    LoadCurrentCiZuIdx();
  else if (current == kXingMa)
    cfgInputManager.useCizu = 0;  // its index was refused at the start
  return 1;
}

void CChnChars::ReleaseAll() {
  FreeBuffer(m_pPyFlat);
  m_nPyFlatLen = 0;
  for (int m = 0; m < 2; ++m) {
    FreeBuffer(m_pZiIdx2Keys[m]);
    ReleaseCiZuIdx(static_cast<typInputMethod>(m));
    FreeBuffer(m_pKey2Chs[m]);
    m_nKey2ChsLen[m] = 0;
  }
  if (m_pKey2ChsDic2) m_pKey2ChsDic2->RemoveAll();
  // The per-character tables go too, so that a restart with a method
  // missing finds none of that method's tables left from before.
  m_mapCh2Usage.RemoveAll();
  m_mapCh2KeysPX.RemoveAll();
  m_mapCh2PYs.RemoveAll();
  m_charIsCommon.clear();
  m_mapCh2KeysPY.RemoveAll();
  m_mapCh2PYsDiaoInOrder.RemoveAll();
  for (CString& s : m_str1KeyPy) s.Empty();
  ReleaseCiZuFlat();
  FreeBuffer(m_pShouZiMuIdx);
  m_nShouZiMuIdxLen = 0;
  FreeBuffer(m_pShouZiMuIdx2Keys);
}

void CChnChars::CloseDictionary() {
  // The last commit's lesson, a built phrase or the rise of what was
  // committed, is saved with the rest.
  if (LastCommitUnlearned()) LearnLastCommit();
  m_strPendingCi.Empty();
  m_strPendingCiLearned.Empty();
  AddNewCiArrayToCiKu();
  SaveCiKuDirtyData();
  SavePyDic();
  // A failure of these last saves is said on stderr only: the windows
  // are going, and nobody may be left to answer a box.
  m_nFailedSaveCode = 0;
  ReleaseAll();
  // The map is deleted through its own, most derived type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
  delete m_pKey2ChsDic2;
#pragma GCC diagnostic pop
  m_pKey2ChsDic2 = nullptr;
  UnloadGbk2Big5Dic();
  UnloadBig5GbkDic();
  UnloadForecastDB();
  gbInitDone = 0;
}
