// The pinyin character list (gbkflat.dic, flatAdjust.dic or flatAuto.dic,
// with the fuzzy suffix) and the syllable list pykeys.dic that points into
// it: choosing the order, creating a missing list, loading, saving the
// learned order. Layouts in engine/CharDictFormat.h.
//
// The learned order (flatAuto.dic) has 3 bytes a character: the character
// and a usage weight. A missing one is made from gbkflat.dic (or its fuzzy
// form) by widening in memory and written once, whole, through a temporary
// file: no 2-byte flatAuto.dic ever reaches the disk, where a later start
// would misread it as 3-byte entries.
//
// Each list is checked whole before use (engine/dics/DicChecks.h), the
// learned order first against the checksum at its end
// (engine/formats/LearnedOrderFormat.h): an order file (flatAuto.dic,
// flatAdjust.dic) that is damaged is kept aside as <name>.damaged and made
// again; gbkflat.dic and pykeys.dic, which the engine never writes, are
// refused and pinyin types phrases only. A learned order replaced or
// removed under this run (a new installation) is never written again.
#include "engine/CChnChars.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/AtomicFile.h"
#include "engine/EngineHost.h"
#include "engine/dics/DicChecks.h"
#include "engine/formats/CharDictFormat.h"
#include "engine/formats/LearnedOrderFormat.h"
#include "engine/formats/LexiconSums.h"
#include "engine/internal/DicBuffers.h"
#include "engine/lexicon/LexiconFiles.h"
#include "framework/SysUtil.h"

namespace {

constexpr int kNarrowChar = 2;
constexpr int kLearnedChar = 3;

bool FileExists(const CString& path) { return access(path, F_OK) == 0; }

// Whether dics.sums refuses the shipped list at path.
bool RefusedBySums(const CString& path) {
  std::vector<uint8_t> bytes;
  std::string why;
  return dicchecks::ReadFile(path, dicchecks::kMaxListBytes, bytes, why) ==
         dicchecks::Read::kDamaged;
}

}  // namespace

int CChnChars::GetPyDicExt(CString& ext) {
  ext.Empty();
  if (cfgInputManager.fuzziPY == 0) return 1;
  const int32_t pairs[4] = {cfgInputManager.zhz_fuzzy, cfgInputManager.chc_fuzzy,
                            cfgInputManager.shs_fuzzy, cfgInputManager.lr_fuzzy};
  for (int32_t on : pairs) ext += on ? '1' : '0';
  return 1;
}

uint32_t CChnChars::PyFlatChars() const {
  if (!m_pPyFlat || m_nPyFlatEntryLen <= 0) return 0;
  return m_nPyFlatLen / static_cast<uint32_t>(m_nPyFlatEntryLen);
}

// Makes listPath from gbkflat.dic and, with a suffix, turns it into its
// fuzzy form. A list whose fuzzy form could not be generated is removed
// again: left behind, the plain copy would pass for the fuzzy list at every
// later start.
bool CChnChars::MakePyFlatCopy(const CString& listPath, const CString& ext) {
  if (!CopyFile(m_strGbkFlatPath, listPath, 0)) return false;
  if (ext.IsEmpty() || GenerateFuzzyPyDic(listPath, ext)) return true;
  EngineDiag("Cannot make the fuzzy list %s", listPath.GetString());
  unlink(listPath);
  return false;
}

int CChnChars::MakePyFlatIfMissing(const CString& listPath, const CString& suffix) {
  if (FileExists(listPath)) return 1;
  return MakePyFlatCopy(listPath, suffix) ? 1 : 0;
}

bool CChnChars::IsLoadedPyFlat(const CString& path) const {
  return m_pPyFlat && m_nPyFlatEntryLen == kNarrowChar && !m_strPyFlatFile.IsEmpty() &&
         m_strPyFlatFile == path;
}

void CChnChars::ReleasePyLists() {
  free(m_pPyFlat);
  m_pPyFlat = nullptr;
  m_nPyFlatLen = 0;
  m_bPyFlatDirty = 0;
  m_bPyFlatLearned = 0;
  m_strPyFlatFile.Empty();
  free(m_pKey2Chs[kPinYin]);
  m_pKey2Chs[kPinYin] = nullptr;
  m_nKey2ChsLen[kPinYin] = 0;
  free(m_pZiIdx2Keys[kPinYin]);
  m_pZiIdx2Keys[kPinYin] = nullptr;
}

int CChnChars::ReadPyList(const CString& path, int width, bool orderFile, const CString& ext,
                          std::vector<uint8_t>& bytes, lexsums::Entry* whole) {
  std::string why;
  switch (dicchecks::ReadFile(path, dicchecks::kMaxListBytes, bytes, why)) {
    case dicchecks::Read::kRead: break;
    case dicchecks::Read::kMissing: return 0;
    case dicchecks::Read::kUnreadable:
    case dicchecks::Read::kTooLarge:
    case dicchecks::Read::kDamaged:
      EngineDiag(orderFile ? "%s is damaged (%s); the order of gbkflat.dic is used and nothing "
                             "learned is saved to it"
                           : "%s is damaged (%s); pinyin types phrases only",
                 path.GetString(), why.c_str());
      return -1;
  }
  std::string fault;
  // The learned order is as kvr wrote it: its checksum holds.
  bool proven = false;
  if (orderFile && width == kLearnedChar) {
    // The learned order's own checksum comes first: a flipped weight bit
    // or two characters of a syllable swapped pass every content check.
    if (whole)
      *whole = lexsums::EntryOf(lexsums::NameOf(path.GetString()), bytes.data(), bytes.size());
    size_t listLen = bytes.size(), at = 0;
    switch (learnedorder::ReadSum(bytes.data(), bytes.size(), listLen, at)) {
      case learnedorder::Sum::kNone: break;
      case learnedorder::Sum::kSound: proven = true; break;
      case learnedorder::Sum::kDiffers:
        fault = "its bytes do not match the checksum at its end: a byte changed since kvr wrote it";
        break;
      case learnedorder::Sum::kMarkDamaged:
        fault = "its checksum mark is damaged at offset " + std::to_string(at);
        break;
    }
    bytes.resize(listLen);
  }
  if (fault.empty()) fault = dicchecks::CheckCharList(bytes.data(), bytes.size(), width);
  // The shipped lists are never shorter; the engine's own order files of a
  // small list may be.
  if (fault.empty() && !orderFile && bytes.size() < chardict::kMinFileBytes)
    fault = "shorter than 100 bytes";
  if (fault.empty() && orderFile) {
    // The order of a list holds that list's characters, syllable by
    // syllable: anything else would offer characters under the wrong
    // reading. A fuzzy order is checked against the fuzzy lists made here
    // in memory from the plain ones, as it was made: their files exist only
    // where the fuzzy list itself is used. Without gbkflat.dic or
    // pykeys.dic there is nothing to check against (their loaders say so).
    // A damaged gbkflat.dic is named here, where nothing else reads it;
    // a damaged pykeys.dic is named by its own loader. Against either the
    // order is not judged.
    std::vector<uint8_t> base, keys;
    std::string ignored, baseFault;
    const dicchecks::Read baseRead =
        dicchecks::ReadFile(m_strGbkFlatPath, dicchecks::kMaxListBytes, base, baseFault);
    const bool haveBase = baseRead == dicchecks::Read::kRead;
    if (haveBase) baseFault = dicchecks::CheckCharList(base.data(), base.size(), kNarrowChar);
    if (haveBase && baseFault.empty() && base.size() < chardict::kMinFileBytes)
      baseFault = "shorter than 100 bytes";
    if (!baseFault.empty())
      EngineDiag("%s is damaged (%s); the fixed order is off, the file is left as it is",
                 m_strGbkFlatPath.GetString(), baseFault.c_str());
    if (haveBase && baseFault.empty() &&
        dicchecks::ReadFile(m_strPyKeysPath, dicchecks::kMaxListBytes, keys, ignored) ==
            dicchecks::Read::kRead &&
        dicchecks::CheckPyKeys(keys.data(), keys.size(), static_cast<uint32_t>(base.size() / 2))
            .empty()) {
      std::string fuzzyKeys, fuzzyBase;
      const bool comparable = ext.IsEmpty() || (base.size() >= chardict::kMinFileBytes &&
                                                keys.size() >= chardict::kMinFileBytes &&
                                                MakeFuzzyLists(keys, base, fuzzyKeys, fuzzyBase));
      if (!ext.IsEmpty() && comparable) {
        keys.assign(fuzzyKeys.begin(), fuzzyKeys.end());
        base.assign(fuzzyBase.begin(), fuzzyBase.end());
      }
      if (comparable)
        fault = dicchecks::CheckOrderIsPermutation(bytes.data(), bytes.size(), width, base.data(),
                                                   base.size(), keys.data(), keys.size());
    }
    if (!fault.empty() && proven) {
      // The learned order is as kvr wrote it from these lists: the list
      // it orders changed since, and the order is still good to type from.
      EngineDiag(
          "%s is damaged (its characters differ from those %s orders, whose checksum "
          "holds: %s); the fixed order is off, the file is left as it is",
          m_strGbkFlatPath.GetString(), lexsums::NameOf(path.GetString()).c_str(), fault.c_str());
      fault.clear();
    }
  }
  if (fault.empty()) return 1;
  bytes.clear();
  if (!orderFile) {
    EngineDiag("%s is damaged (%s); pinyin types phrases only, the file is left as it is",
               path.GetString(), fault.c_str());
    return -1;
  }
  // The user's order is kept aside, untouched; a new one starts.
  const CString aside = path + ".damaged";
  if (rename(path, aside) != 0) {
    EngineDiag(
        "%s is damaged (%s); the order of gbkflat.dic is used and nothing learned is saved "
        "to it",
        path.GetString(), fault.c_str());
    return -1;
  }
  EngineDiag("%s is damaged (%s); kept as %s, the order starts again from gbkflat.dic",
             path.GetString(), fault.c_str(), aside.GetString());
  return 0;
}

int CChnChars::InitKey2ChsDicPY() {
  if (m_nEngineMissing == kPinYinMissing) return 0;
  // A learned order replaced under this run stays unwritten whatever list
  // is loaded now; learned changes of the list in memory are saved before
  // it is replaced.
  PyFlatReplaced();
  SavePyDic();
  CString ext;
  GetPyDicExt(ext);
  // The fuzzy lists are made from gbkflat.dic and pykeys.dic: with either
  // refused by dics.sums none is made or read, and the plain lists'
  // loaders name the file.
  if (!ext.IsEmpty() && (RefusedBySums(m_strGbkFlatPath) || RefusedBySums(m_strPyKeysPath)))
    ext.Empty();
  const bool fuzzy = !ext.IsEmpty();
  int width = kNarrowChar;
  CString listPath;
  bool orderFile = true;
  switch (cfgInputManager.candidateOrderChoice) {
    case 1:
      listPath = m_strGbkFlatPath + ext;
      orderFile = false;
      break;
    case 2: listPath = m_strFlatAdjustPath + ext; break;
    default:
      listPath = m_strFlatAutoPath + ext;
      width = kLearnedChar;
      break;
  }
  std::vector<uint8_t> bytes;
  // An order file is read and checked first: a damaged one is put aside
  // (and made again below); one that cannot be read at all is left alone,
  // and the list it would order is used without saving anything.
  lexsums::Entry read;
  const int order = orderFile ? ReadPyList(listPath, width, true, ext, bytes, &read) : 0;
  const bool keepFile = order >= 0;
  bool widen = false;
  if (order <= 0) {
    CString source = m_strGbkFlatPath;
    CString scratchPath;  // a fuzzy copy made only to be read; removed
    if (fuzzy && !orderFile) {
      source = listPath;
      if (!FileExists(listPath)) MakePyFlatCopy(listPath, ext);
    } else if (fuzzy) {
      scratchPath = listPath + ".narrow";
      source = scratchPath;
      MakePyFlatCopy(scratchPath, ext);
    }
    const int got = ReadPyList(source, kNarrowChar, false, ext, bytes);
    if (!scratchPath.IsEmpty()) unlink(scratchPath);
    if (got <= 0) {
      if (got == 0) EngineDiag("%s is missing; pinyin types phrases only", source.GetString());
      ReleasePyLists();  // no characters rather than runs into the wrong list
      return 0;
    }
    widen = width == kLearnedChar && keepFile;
    if (!keepFile) width = kNarrowChar;
  }
  if (widen) bytes = chndic::WidenPyFlat(bytes.data(), bytes.size());
  unsigned char* list = chndic::PaddedCopy(bytes.data(), bytes.size());
  if (!list) {
    ReleasePyLists();
    return 0;
  }
  free(m_pPyFlat);
  m_pPyFlat = list;
  m_nPyFlatLen = static_cast<uint32_t>(bytes.size());
  m_nPyFlatEntryLen = width;
  m_strPyFlatFile = keepFile ? listPath : CString();
  m_bPyFlatLearned = width == kLearnedChar;
  m_bPyFlatDirty = 0;
  m_pyFlatStamp = LexFileStamp();
  if (m_bPyFlatLearned && order == 1) NotePyFlatOnDisk(listPath, read);
  if (keepFile && order == 0 && orderFile && !m_bPyFlatReplaced) {
    // A new order file: written once, whole.
    if (widen) {
      m_bPyFlatDirty = 1;
      SavePyDic();
    } else {
      SaveError err;
      const std::string_view b(reinterpret_cast<const char*>(m_pPyFlat), m_nPyFlatLen);
      if (!lexfile::Replace(listPath.GetString(), b, err, EngineHost().FileOps()))
        EngineSaveFailure(listPath.GetString(), WithRoom(err));
    }
  }
  return LoadPyKeys(ext);
}

int CChnChars::LoadPyKeys(const CString& ext) {
  const CString path = m_strPyKeysPath + ext;
  std::vector<uint8_t> bytes;
  std::string why;
  const dicchecks::Read read = dicchecks::ReadFile(path, dicchecks::kMaxListBytes, bytes, why);
  std::string fault = read == dicchecks::Read::kRead
                          ? dicchecks::CheckPyKeys(bytes.data(), bytes.size(), PyFlatChars())
                          : why;
  if (fault.empty() && bytes.size() < chardict::kMinFileBytes) fault = "shorter than 100 bytes";
  const bool pastList = fault.rfind(dicchecks::kRunPastList, 0) == 0;
  const uint32_t runsEnd = pastList ? dicchecks::PyKeysRunsEnd(bytes.data(), bytes.size()) : 0;
  if (read == dicchecks::Read::kMissing) {
    EngineDiag("%s is missing; pinyin types phrases only", path.GetString());
  } else if (pastList && runsEnd > PyFlatChars()) {
    // Runs that follow one another, as the generator writes them, and end
    // past the list: the list is cut short, not pykeys.dic. An order file
    // holds as many characters as gbkflat.dic (its loader checks that),
    // so the short one is gbkflat.dic, or the fixed order's list in use.
    const CString fixedList = m_strGbkFlatPath + ext;
    const CString& list = m_strPyFlatFile == fixedList ? fixedList : m_strGbkFlatPath;
    EngineDiag(
        "%s is damaged (%u characters where the syllables of %s need %u); pinyin types "
        "phrases only, the file is left as it is",
        list.GetString(), PyFlatChars(), lexsums::NameOf(path.GetString()).c_str(), runsEnd);
  } else if (!fault.empty()) {
    EngineDiag("%s %s (%s); pinyin types phrases only, the file is left as it is", path.GetString(),
               "is damaged", fault.c_str());
  }
  if (read != dicchecks::Read::kRead || !fault.empty()) {
    ReleasePyLists();  // a list without its syllables offers nothing
    return 0;
  }
  unsigned char* keys = chndic::PaddedCopy(bytes.data(), bytes.size(), 1);
  if (!keys) return 0;
  free(m_pKey2Chs[kPinYin]);
  m_pKey2Chs[kPinYin] = keys;
  m_nKey2ChsLen[kPinYin] = static_cast<uint32_t>(bytes.size());
  BoundPyKeysToList();
  BuildIdx2KeysInDic(kIdxZiKeys, kPinYin);
  return 1;
}

void CChnChars::BoundPyKeysToList() {
  if (!m_pKey2Chs[kPinYin]) return;
  const std::string err =
      chndic::BoundPyKeys(m_pKey2Chs[kPinYin], m_nKey2ChsLen[kPinYin], PyFlatChars());
  if (!err.empty()) EngineDiag("%s: %s", m_strPyKeysPath.GetString(), err.c_str());
}

int CChnChars::SavePyDic() {
  // The list is written to the file it was read from, so a change of the
  // order or of the fuzzy pairs made just before this call neither loses the
  // learned changes nor writes them over another list's file.
  if (!m_bPyFlatDirty || !m_pPyFlat || !m_bPyFlatLearned || m_strPyFlatFile.IsEmpty()) return 0;
  if (PyFlatReplaced()) {
    // Another program's file now: nothing of this run's order is written
    // there; what it learned stays in memory.
    m_bPyFlatDirty = 0;
    m_tmPyFlatChanged = 0;
    NoteOrderSaved();
    return 0;
  }
  // A learned order the user made read-only is still saved, as before, and
  // keeps its mode. It ends with its checksum.
  SaveError err;
  std::string image(reinterpret_cast<const char*>(m_pPyFlat), m_nPyFlatLen);
  image += learnedorder::SumOf(m_pPyFlat, m_nPyFlatLen);
  if (!lexfile::Replace(m_strPyFlatFile.GetString(), image, err, EngineHost().FileOps())) {
    // Tried again by the idle work.
    NoteOrderSaveFailure(err);
    return 0;
  }
  NotePyFlatOnDisk(m_strPyFlatFile,
                   lexsums::EntryOf(lexsums::NameOf(m_strPyFlatFile.GetString()),
                                    reinterpret_cast<const uint8_t*>(image.data()), image.size()));
  m_bPyFlatDirty = 0;
  NoteOrderSaved();
  return 1;
}

void CChnChars::AdoptPyFlat(unsigned char* buf, uint32_t nBytes) {
  auto* list = static_cast<unsigned char*>(realloc(buf, nBytes + chndic::kPad));
  if (!list) {
    free(buf);
    return;
  }
  memset(list + nBytes, 0, chndic::kPad);
  free(m_pPyFlat);
  m_pPyFlat = list;
  m_nPyFlatLen = nBytes;
  m_nPyFlatEntryLen = kNarrowChar;
  m_bPyFlatDirty = 0;
  m_bPyFlatLearned = 0;
  BoundPyKeysToList();
  BuildIdx2KeysInDic(kIdxZiKeys, kPinYin);
}
