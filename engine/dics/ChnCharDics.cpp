// The per-character dictionaries: shape codes and readings of each
// character, its usage rank, the one character completing a shape code, the
// shape-code character list and the one-key pinyin lists. The byte layouts
// are in engine/formats/CharDictFormat.h; the parsing is in
// engine/dics/CharDicParsers.h, which trusts no byte of a file.
#include "engine/CChnChars.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "base/RegularFile.h"
#include "engine/EngineHost.h"
#include "engine/dics/CharDicParsers.h"
#include "engine/dics/DicChecks.h"
#include "engine/formats/CharDictFormat.h"
#include "engine/internal/DicBuffers.h"

namespace {

CString DataPath(const char* name) { return CString(EngineHost().DataDir()) + name; }

// What typing loses without each file, for the one line that refuses it.
const char* WithoutFile(const CString& path) {
  static const struct {
    const char* name;
    const char* without;
  } kLosses[] = {
      {"ch2key.bin", "shape-code phrases are not learned and codes are not shown"},
      {"ch2py.bin", "readings come from ch2pypz1.bin and ch2pypz2.bin only"},
      {"ch2pypz1.bin", "its characters have no readings or tones"},
      {"ch2pypz2.bin", "its characters have no readings or tones"},
      {"sort.dic", "characters are not ordered by usage"},
      {"chndic2.bin", "the shape code's word table is off"},
      {"py_1key.dic", "one-key pinyin lists are off"},
      {"chdicres.bin", "the shape code types phrases only"},
  };
  const char* slash = strrchr(path.GetString(), '/');
  const char* name = slash ? slash + 1 : path.GetString();
  for (const auto& l : kLosses)
    if (strcmp(l.name, name) == 0) return l.without;
  return "it is not used";
}

// The file's bytes; false (and the one line that says why) when it cannot
// be read or is far too large.
bool ReadDic(const CString& path, std::vector<uint8_t>& bytes) {
  std::string why;
  switch (dicchecks::ReadFile(path, dicchecks::kMaxCharDicBytes, bytes, why)) {
    case dicchecks::Read::kRead: return true;
    case dicchecks::Read::kMissing:
      EngineDiag("%s is missing; %s", path.GetString(), WithoutFile(path));
      break;
    default:
      EngineDiag("%s is damaged (%s); %s", path.GetString(), why.c_str(), WithoutFile(path));
      break;
  }
  return false;
}

// A file whose parser found a fault is refused whole: true when err says
// nothing (the file is sound).
bool Sound(const CString& path, const std::string& err) {
  if (err.empty()) return true;
  EngineDiag("%s is damaged (%s); %s", path.GetString(), err.c_str(), WithoutFile(path));
  return false;
}

// Reads one code file into map; the map is emptied first.
void LoadCodeFile(CharCodeMap& map, const char* name, size_t bufBytes) {
  map.RemoveAll();
  const CString path = DataPath(name);
  std::vector<uint8_t> bytes;
  if (!ReadDic(path, bytes)) return;
  std::vector<chndic::CodeEntry> entries;
  std::string err;
  chndic::ParseCh2Codes(bytes, bufBytes, entries, err);
  if (Sound(path, err)) map.Assign(entries);
}

}  // namespace

typArrPYs::typArrPYs() : tones{}, flags(0) {}
typArrPYs::typArrPYs(const typArrPYs& other) : typArrPYs() { *this = other; }
typArrPYs& typArrPYs::operator=(const typArrPYs& other) {
  if (this == &other) return *this;
  readings.Copy(other.readings);
  for (int i = 0; i < kMaxReadings; ++i) tones[i] = other.tones[i];
  flags = other.flags;
  return *this;
}

typArrPYsDiaoInOrder::typArrPYsDiaoInOrder() : tones{}, flags(0) {}
typArrPYsDiaoInOrder::typArrPYsDiaoInOrder(const typArrPYsDiaoInOrder& other)
    : typArrPYsDiaoInOrder() {
  *this = other;
}
typArrPYsDiaoInOrder& typArrPYsDiaoInOrder::operator=(const typArrPYsDiaoInOrder& other) {
  if (this == &other) return *this;
  readings.Copy(other.readings);
  for (int i = 0; i < kMaxReadings; ++i) tones[i] = other.tones[i];
  flags = other.flags;
  return *this;
}

int CChnChars::LoadChn2KeyMapPX() {
  LoadCodeFile(m_mapCh2KeysPX, "ch2key.bin", chardict::kCh2KeyCodeBuffer);
  return 1;
}

int CChnChars::LoadChn2KeyMapPYOld() {
  LoadCodeFile(m_mapCh2KeysPY, "ch2py.bin", chardict::kCh2PyCodeBuffer);
  return 1;
}

int CChnChars::LoadChn2KeyMapPY() {
  m_mapCh2PYs.RemoveAll();
  m_mapCh2PYsDiaoInOrder.RemoveAll();
  m_charIsCommon.clear();
  std::vector<uint16_t> chars;
  for (int n = 1; n <= 2; ++n) {
    CString path;
    path.Format("%sch2pypz%d.bin", EngineHost().DataDir(), n);
    std::vector<uint8_t> bytes;
    if (!ReadDic(path, bytes)) continue;
    std::vector<chndic::ReadingEntry> entries;
    std::string err;
    chndic::ParseCh2PyPz(bytes, n, entries, err);
    if (!Sound(path, err)) continue;
    if (n == 1)
      m_mapCh2PYs.Assign(entries);
    else
      m_mapCh2PYsDiaoInOrder.Assign(entries);
    for (const chndic::ReadingEntry& e : entries) chars.push_back(e.ch);
  }
  // The answers of the maps, asked once per character they hold.
  std::vector<uint8_t> common(0x10000, 0);
  for (uint16_t ch : chars) common[ch] = static_cast<uint8_t>(CommonInReadingMaps(ch));
  m_charIsCommon.swap(common);
  return 1;
}

int CChnChars::InitKey2ChsDic2FromBinary() {
  if (!m_pKey2ChsDic2) m_pKey2ChsDic2 = new AMapStringToString(kKey2ChsDic2Block);
  m_pKey2ChsDic2->RemoveAll();
  const CString path = DataPath("chndic2.bin");
  {
    // The map reads the file itself; a file far beyond any sound size or
    // no regular file is refused before it does.
    std::vector<uint8_t> bytes;
    if (!ReadDic(path, bytes)) return 1;
  }
  FILE* f = regularfile::OpenStream(path, regularfile::Links::kFollow, nullptr);
  if (!f) return 1;
  m_pKey2ChsDic2->DiskIO(1, f);
  fclose(f);
  return 1;
}

void CChnChars::SetUsageRank(uint16_t ch, int32_t rank) {
  if (rank == 0)
    m_mapCh2Usage.RemoveKey(ch);
  else
    m_mapCh2Usage.SetAt(ch, rank);
}

int CChnChars::InitCh2UsageDic(int) {
  m_mapCh2Usage.Reset();
  const CString path = DataPath("sort.dic");
  std::vector<uint8_t> bytes;
  if (!ReadDic(path, bytes)) return 0;
  std::vector<std::pair<uint16_t, int32_t>> ranks;
  std::string err;
  chndic::ParseSortDic(bytes, ranks, err);
  // Every line ends with its line end: a file without one was cut short.
  if (err.empty() && (bytes.empty() || bytes.back() != '\n')) err = "its last line is cut off";
  if (!Sound(path, err)) return 0;
  for (const auto& r : ranks) m_mapCh2Usage.SetAt(r.first, r.second);
  return 1;
}

int CChnChars::Load1KeyPyDic() {
  for (CString& s : m_str1KeyPy) s.Empty();
  const CString path = DataPath("py_1key.dic");
  std::vector<uint8_t> bytes;
  if (!ReadDic(path, bytes)) return 0;
  if (!Sound(path, dicchecks::CheckOneKeyPy(bytes.data(), bytes.size()))) return 0;
  std::array<std::string, kOneKeyLetters> lists;
  chndic::ParseOneKeyPy(bytes, lists);
  for (int i = 0; i < kOneKeyLetters; ++i) m_str1KeyPy[i] = lists[static_cast<size_t>(i)].c_str();
  return 1;
}

int CChnChars::InitKey2ChsDicPX() {
  free(m_pKey2Chs[kXingMa]);
  m_pKey2Chs[kXingMa] = nullptr;
  m_nKey2ChsLen[kXingMa] = 0;
  if (m_nEngineMissing == kXingMaMissing) return 0;
  const CString path = DataPath("chdicres.bin");
  std::vector<uint8_t> bytes;
  if (!ReadDic(path, bytes)) return 0;
  if (bytes.size() < chardict::kMinFileBytes) {
    EngineDiag("%s is damaged (shorter than 100 bytes); %s", path.GetString(), WithoutFile(path));
    return 0;
  }
  if (!Sound(path, dicchecks::CheckShapeCodeList(bytes.data(), bytes.size()))) return 0;
  // A zero byte and the padding follow, whether or not the file ends with one.
  m_pKey2Chs[kXingMa] = chndic::PaddedCopy(bytes.data(), bytes.size(), 1);
  if (!m_pKey2Chs[kXingMa]) return 0;
  m_nKey2ChsLen[kXingMa] = static_cast<uint32_t>(bytes.size());
  BuildIdx2KeysInDic(kIdxZiKeys, kXingMa);
  return 1;
}
