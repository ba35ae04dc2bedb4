// The phrase store and the phrase indexes: loading them into the engine.
//
// CiZuFlat.igb (layout in engine/formats/PhraseStoreFormat.h): NUL-terminated GBK
// phrases named by byte offset, scrambled per 512-byte block. In memory:
// unscrambled, kPadBytes zeros after.
//
// pxcizudic.idx, pycizudic.idx, py2_3ZiCi1stZuMu.idx: sorted records of a
// key and its 3- or 4-byte entries, ended by a zero byte; a weighted
// pycizudic.idx starts with a header byte whose bit 7 is set. In memory:
// the file's bytes as they are (header included), kPadBytes zeros after.
//
// Every file is checked whole against its format before use, each index
// also against the store (engine/dics/DicChecks.h). A file that fails is
// refused in one line that says what typing loses, and it is never
// written: the refusal flags keep it out of every save.
#include "engine/CChnChars.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/EngineHost.h"
#include "engine/dics/DicChecks.h"
#include "engine/formats/PhraseStoreFormat.h"
#include "engine/internal/DicBuffers.h"

namespace {

constexpr uint16_t kNarrowEntry = 3;
constexpr uint16_t kWeightedEntry = 4;
constexpr uint32_t kShouZiMuEntry = 4;
// CodeFirstLetters: a code that does not start with a letter a..z.
constexpr uint32_t kAnyLetter = 1u << 31;
// Pinyin entries whose keys the character tables cannot explain: the
// shipped indexes have about 1 in 2000 (heteronyms read as in the source
// dictionary); more than 1 in 64 is an index of another lexicon.
constexpr unsigned kPinyinMisfitShare = 64;

// What typing loses without each index, for the one line that refuses it.
const char* WithoutIndex(int method) {
  return method == kPinYin ? "pinyin phrases are off" : "shape-code phrases are off";
}
constexpr const char* kWithoutShouZiMu = "phrases by their initials are off";

// Whether lead trail lies in one of GBK's ideograph areas: 8140..A0FE,
// B0A1..F7FE (trail A1 up) and AA40..FEA0 (trail below A1), not in its
// symbol or user-defined areas.
bool IsGbkIdeographCode(uint8_t lead, uint8_t trail) {
  if (lead >= 0x81 && lead <= 0xA0) return true;
  if (lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1) return true;
  return lead >= 0xAA && trail < 0xA1;
}

// Whether an index file on disk names any phrase (more than a header byte
// and the end byte): then a store that is missing or empty is not the
// start of a new lexicon but a lost one.
bool NamesPhrases(const CString& path) {
  struct stat st;
  return stat(path, &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 2);
}

// Reads an index file whole for the loaders below; false, with the one line
// that says so, when it is missing, unreadable or far too large.
bool ReadIndexFile(const CString& path, const char* without, std::vector<uint8_t>& bytes) {
  std::string why;
  switch (dicchecks::ReadFile(path, dicchecks::kMaxIndexBytes, bytes, why)) {
    case dicchecks::Read::kRead: return true;
    case dicchecks::Read::kMissing:
      EngineDiag("%s is missing; %s", path.GetString(), without);
      break;
    case dicchecks::Read::kUnreadable:
    case dicchecks::Read::kTooLarge:
    case dicchecks::Read::kDamaged:
      EngineDiag("%s is damaged (%s); %s and the file is left as it is", path.GetString(),
                 why.c_str(), without);
      break;
  }
  return false;
}

// ciku.sums is a few hundred bytes; anything far larger is no sums file.
constexpr size_t kMaxSumsBytes = 64u << 10;

}  // namespace

lexsums::Verdict CChnChars::JudgeLexiconFile(const CString& path, const std::vector<uint8_t>& bytes,
                                             lexsums::Entry& sum) {
  sum = lexsums::EntryOf(lexsums::NameOf(path.GetString()), bytes.data(), bytes.size());
  const std::string sumsPath = lexsums::SumsPathBeside(path.GetString());
  std::vector<uint8_t> text;
  std::string why;
  switch (dicchecks::ReadFile(sumsPath.c_str(), kMaxSumsBytes, text, why)) {
    case dicchecks::Read::kRead: break;
    case dicchecks::Read::kMissing: return lexsums::Verdict::kUnlisted;
    case dicchecks::Read::kUnreadable:
    case dicchecks::Read::kTooLarge:
    case dicchecks::Read::kDamaged:
      if (!m_bLexSumsSaid)
        EngineDiag("%s is damaged (%s); the lexicon's files are judged by their content only",
                   sumsPath.c_str(), why.c_str());
      m_bLexSumsSaid = true;
      return lexsums::Verdict::kUnlisted;
  }
  lexsums::Sums sums;
  if (!lexsums::Parse(std::string(text.begin(), text.end()), sums, why)) {
    if (!m_bLexSumsSaid)
      EngineDiag(
          "%s is damaged (%s); the lexicon's files are judged by their content only, and the "
          "next save writes it again",
          sumsPath.c_str(), why.c_str());
    m_bLexSumsSaid = true;
    return lexsums::Verdict::kUnlisted;
  }
  return lexsums::Judge(sums, sum);
}

void CChnChars::SayChangedInPlace(const CString& path, size_t nBytes, const char* without) {
  EngineDiag(
      "%s is damaged (its %zu bytes are not those %s lists for it: a byte changed since kvr "
      "wrote it); %s; the file is left as it is, and a copy of your own put in its place is "
      "used once %s is deleted",
      path.GetString(), nBytes, lexsums::kFileName, without, lexsums::kFileName);
}

void CChnChars::ReleaseCiZuIdx(typInputMethod method) {
  m_segMatches.clear();
  free(m_pCiZuIdx[method]);
  m_pCiZuIdx[method] = nullptr;
  m_nCiZuIdxLen[method] = 0;
  free(m_pCiZuIdx2Keys[method]);
  m_pCiZuIdx2Keys[method] = nullptr;
}

void CChnChars::ReleaseCiZuFlat() {
  free(m_pCiZuFlat);
  m_pCiZuFlat = nullptr;
  m_nCiZuFlatLen = 0;
  m_storeCache.Clear();
}

int CChnChars::LoadFlatCizuDic() {
  m_bCiZuFlatRefused = 0;
  m_storeVerdict = lexsums::Verdict::kUnlisted;
  const char* path = m_strCiZuFlatPath.GetString();
  // A store that is missing or empty may be started afresh only when no
  // index names a phrase in it: else new phrases would land where the
  // indexes' old phrases were.
  const bool named = NamesPhrases(m_strCiZuIdxPath[kPinYin]) ||
                     NamesPhrases(m_strCiZuIdxPath[kXingMa]) || NamesPhrases(m_strShouZiMuIdxPath);
  constexpr const char* kOff = "phrase typing is off and no phrase is learned";
  std::vector<uint8_t> bytes;
  std::string why;
  switch (dicchecks::ReadFile(path, phrasestore::kOffsetLimit, bytes, why)) {
    case dicchecks::Read::kRead: break;
    case dicchecks::Read::kMissing:
      if (named) {
        m_bCiZuFlatRefused = 1;
        EngineDiag("%s is missing; %s", path, kOff);
      }
      return 0;
    case dicchecks::Read::kUnreadable:
    case dicchecks::Read::kTooLarge:
    case dicchecks::Read::kDamaged:
      // It holds the user's phrases: it is never written over.
      m_bCiZuFlatRefused = 1;
      EngineDiag("%s is damaged (%s); %s, the file is left as it is", path, why.c_str(), kOff);
      return 0;
  }
  if (bytes.empty()) {
    if (named) {
      m_bCiZuFlatRefused = 1;
      EngineDiag("%s is damaged (it is empty); %s", path, kOff);
    }
    return 0;
  }
  lexsums::Entry sum;
  m_storeVerdict = JudgeLexiconFile(m_strCiZuFlatPath, bytes, sum);
  phrasestore::ScrambleBlocks(bytes.data(), bytes.data(), bytes.size());
  // Every phrase is made of characters the engine knows: the lexicon files
  // a phrase only under the codes of its characters, and the generator
  // stores only GBK ideographs, some of them read only within a phrase and
  // so in no table. A symbol no table holds or a user-defined code is
  // damage (a bit flipped in a lead byte).
  const dicchecks::KnownChar known = [this](uint16_t ch) {
    return CharInTables(ch) ||
           IsGbkIdeographCode(static_cast<uint8_t>(ch & 0xFF), static_cast<uint8_t>(ch >> 8));
  };
  // A store as kvr wrote it needs no look at its characters.
  const bool asWritten = m_storeVerdict == lexsums::Verdict::kAsWritten;
  const std::string fault = dicchecks::CheckStore(bytes.data(), bytes.size(),
                                                  AnyCharTable() && !asWritten ? &known : nullptr);
  if (!fault.empty()) {
    m_bCiZuFlatRefused = 1;
    EngineDiag("%s is damaged (%s); %s, the file is left as it is", path, fault.c_str(), kOff);
    return 0;
  }
  if (m_storeVerdict == lexsums::Verdict::kDamaged) {
    m_bCiZuFlatRefused = 1;
    SayChangedInPlace(m_strCiZuFlatPath, bytes.size(), kOff);
    return 0;
  }
  ReleaseCiZuFlat();
  m_pCiZuFlat = chndic::PaddedCopy(bytes.data(), bytes.size());
  if (!m_pCiZuFlat) {
    EngineDiag("Error! Cannot allocate memory:%s!!!(103)", path);
    return 0;
  }
  m_nCiZuFlatLen = static_cast<uint32_t>(bytes.size());
  NoteLexiconOnDisk(m_strCiZuFlatPath, sum);
  return 1;
}

uint32_t CChnChars::CodeFirstLetters(unsigned short ch, int method) {
  uint32_t letters = 0;
  auto add = [&letters](const CString& code) {
    const char c = code.IsEmpty() ? '\0' : code[0];
    // A code that is empty or starts otherwise can start any key.
    letters |= c >= 'a' && c <= 'z' ? 1u << (c - 'a') : kAnyLetter;
  };
  CStringArray codes;
  if (method == kXingMa) {
    if (m_mapCh2KeysPX.Lookup(ch, codes))
      for (int i = 0; i < codes.GetSize(); ++i) add(codes[i]);
    return letters;
  }
  // Every table a learned or a shipped phrase may have been filed from.
  if (m_mapCh2KeysPY.Lookup(ch, codes))
    for (int i = 0; i < codes.GetSize(); ++i) add(codes[i]);
  typArrPYs readings;
  if (m_mapCh2PYs.Lookup(ch, readings))
    for (int i = 0; i < readings.readings.GetSize(); ++i) add(readings.readings[i]);
  typArrPYsDiaoInOrder inOrder;
  if (m_mapCh2PYsDiaoInOrder.Lookup(ch, inOrder))
    for (int i = 0; i < inOrder.readings.GetSize(); ++i) add(inOrder.readings[i]);
  return letters;
}

bool CChnChars::CharInTables(unsigned short ch) const {
  return m_mapCh2KeysPX.Has(ch) || m_mapCh2KeysPY.Has(ch) || m_mapCh2PYs.Has(ch) ||
         m_mapCh2PYsDiaoInOrder.Has(ch) || m_mapCh2Usage.RankOf(ch) != CharUsageRanks::kNone;
}

bool CChnChars::AnyCharTable() const {
  return m_mapCh2KeysPX.GetCount() > 0 || m_mapCh2KeysPY.GetCount() > 0 ||
         m_mapCh2PYs.GetCount() > 0 || m_mapCh2PYsDiaoInOrder.GetCount() > 0 ||
         m_mapCh2Usage.GetCount() > 0;
}

bool CChnChars::AcceptIndexImage(const CString& path, const unsigned char* img, uint32_t len,
                                 uint32_t header, int entryLen, const char* without, int method,
                                 bool initials, lexsums::Verdict verdict) {
  using lexsums::Verdict;
  // Each character's letters are looked up once: an index names the same
  // first characters again and again.
  static constexpr uint32_t kNotLooked = 0xFFFFFFFFu;
  std::vector<uint32_t> known;
  dicchecks::KeyRule rule;
  rule.initials = initials;
  rule.lettersOnly = true;
  // Shape-code keys are made from the same codes as ch2key.bin's; pinyin
  // keys of shipped phrases partly from readings it lacks.
  rule.misfitShare = method == kPinYin ? kPinyinMisfitShare : 0;
  rule.firstLetters = [this, &known, method](uint16_t ch) {
    if (known.empty()) known.assign(0x10000, kNotLooked);
    uint32_t& l = known[ch];
    if (l == kNotLooked) l = CodeFirstLetters(ch, method);
    return (l & kAnyLetter) ? 0 : l;
  };
  // An index as kvr wrote it is checked for its form and against the
  // store only: what it files where was checked when it was written.
  const bool asWritten = verdict == Verdict::kAsWritten;
  const bool storeAsWritten = m_storeVerdict == Verdict::kAsWritten;
  dicchecks::IndexFault kind = dicchecks::IndexFault::kNone;
  const std::string fault = dicchecks::CheckIndex(
      img, len, header, entryLen, m_pCiZuFlat, m_nCiZuFlatLen, kind, asWritten ? nullptr : &rule);
  // Changed in place since it was written: the index is the file, whatever
  // its content says.
  const bool changed = verdict == Verdict::kDamaged;
  if (fault.empty()) {
    if (changed) SayChangedInPlace(path, len, without);
    return !changed;
  }
  const char* store = m_strCiZuFlatPath.GetString();
  if (changed || kind == dicchecks::IndexFault::kOwn || (storeAsWritten && !asWritten)) {
    // Its own form, or a store the sums vouch for: the index is the file.
    EngineDiag("%s is damaged (%s); %s and the file is left as it is", path.GetString(),
               fault.c_str(), without);
    return false;
  }
  const bool wasRefused = m_bCiZuFlatRefused != 0;
  // Either file may be the damaged one, unless the sums vouch for the
  // index; the store is the one that could be made worse: nothing is added
  // to it, so it is never written back.
  m_bCiZuFlatRefused = 1;
  if (wasRefused) {
    // The store's line has been said by the index that found it first.
    EngineDiag("%s does not fit the phrase store (%s); %s", path.GetString(), fault.c_str(),
               without);
  } else if (asWritten && !storeAsWritten) {
    EngineDiag(
        "%s is damaged or is not the store %s was written with (%u bytes, %s lists %s; %s: %s); "
        "%s, no phrase is learned and the file is left as it is",
        store, path.GetString(), m_nCiZuFlatLen, lexsums::kFileName,
        kind == dicchecks::IndexFault::kPastStore ? "phrases past its end" : "a phrase changed",
        path.GetString(), fault.c_str(), without);
  } else {
    EngineDiag(
        "%s does not fit %s (%u bytes): %s; one of the two is damaged: %s, no phrase is learned "
        "and both files are left as they are",
        path.GetString(), store, m_nCiZuFlatLen, fault.c_str(), without);
  }
  return false;
}

bool CChnChars::ReadCiZuIdx(typInputMethod method, std::vector<uint8_t>& bytes, uint16_t& width) {
  // Refused once, said once; a store that was refused has said that
  // phrase typing is off.
  if (m_bCiZuIdxRefused[method] || (m_bCiZuFlatRefused && !m_pCiZuFlat)) return false;
  // An index of a lexicon that replaced the one in memory names other
  // phrases than its store.
  if (LexiconReplaced()) return false;
  const CString& path = m_strCiZuIdxPath[method];
  if (!ReadIndexFile(path, WithoutIndex(method), bytes)) {
    m_bCiZuIdxRefused[method] = 1;
    return false;
  }
  const auto len = static_cast<uint32_t>(bytes.size());
  // Only a pinyin index may carry the weighted header byte.
  const bool weighted = method == kPinYin && len > 0 && (bytes[0] & phrasestore::kWeightedHeader);
  width = weighted ? kWeightedEntry : kNarrowEntry;
  lexsums::Entry sum;
  if (!AcceptIndexImage(path, bytes.data(), len, weighted ? 1 : 0, width, WithoutIndex(method),
                        method, false, JudgeLexiconFile(path, bytes, sum))) {
    m_bCiZuIdxRefused[method] = 1;
    return false;
  }
  NoteLexiconOnDisk(path, sum);
  return true;
}

int CChnChars::LoadKey2IdxIntoCizuDic(typInputMethod method, int buildTable) {
  ReleaseCiZuIdx(method);
  m_nCiZuIdxEntryLen[method] = kNarrowEntry;
  std::vector<uint8_t> bytes;
  uint16_t width = kNarrowEntry;
  if (!ReadCiZuIdx(method, bytes, width)) return 0;
  unsigned char* buf = chndic::PaddedCopy(bytes.data(), bytes.size());
  if (!buf) {
    EngineDiag("%s cannot be loaded: out of memory; its phrases are off",
               m_strCiZuIdxPath[method].GetString());
    return 0;
  }
  m_nCiZuIdxEntryLen[method] = width;
  m_pCiZuIdx[method] = buf;
  m_nCiZuIdxLen[method] = static_cast<uint32_t>(bytes.size());
  if (buildTable) BuildIdx2KeysInDic(kIdxCiZu, method);
  return 1;
}

int CChnChars::Load_mapShouZiMuKeyTo2_3Ci() {
  free(m_pShouZiMuIdx);
  m_pShouZiMuIdx = nullptr;
  m_nShouZiMuIdxLen = 0;
  if (m_bShouZiMuIdxRefused || (m_bCiZuFlatRefused && !m_pCiZuFlat) || LexiconReplaced()) return 0;
  std::vector<uint8_t> bytes;
  lexsums::Entry sum;
  if (!ReadIndexFile(m_strShouZiMuIdxPath, kWithoutShouZiMu, bytes) ||
      !AcceptIndexImage(m_strShouZiMuIdxPath, bytes.data(), static_cast<uint32_t>(bytes.size()), 0,
                        kShouZiMuEntry, kWithoutShouZiMu, kPinYin, true,
                        JudgeLexiconFile(m_strShouZiMuIdxPath, bytes, sum))) {
    m_bShouZiMuIdxRefused = 1;
    return 0;
  }
  NoteLexiconOnDisk(m_strShouZiMuIdxPath, sum);
  unsigned char* buf = chndic::PaddedCopy(bytes.data(), bytes.size());
  if (!buf) {
    EngineDiag("%s cannot be loaded: out of memory; its phrases are off",
               m_strShouZiMuIdxPath.GetString());
    return 0;
  }
  m_pShouZiMuIdx = buf;
  m_nShouZiMuIdxLen = static_cast<uint32_t>(bytes.size());
  BuildIdx2KeysInDic(kIdxShouZiMu, kPinYin);
  return 1;
}

int compare0(const void* a, const void* b) {
  return strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}
