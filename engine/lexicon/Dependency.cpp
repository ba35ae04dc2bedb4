// Association ordering: the candidates that completed a phrase the user
// added, after the character or phrase just committed, move to the front of
// the next list and carry the association mark. The memory of which values
// followed which is in m_mapDepend1 (character -> characters and phrase
// references) and m_mapDepend2 (phrase reference -> characters), read from
// depend1.map and depend2.map (layout in engine/lexicon/DependMaps.h) and
// written with every lexicon save (CiKuSave.cpp). A map is checked whole
// before use; a damaged one is kept aside as <name>.damaged and a new one
// starts, one that cannot be read is left alone and never saved.
#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/CChnChars.h"
#include "engine/EngineHost.h"
#include "engine/dics/DicChecks.h"
#include "engine/lexicon/DependMaps.h"

namespace {

constexpr uint32_t kRefMark = 0x80000000u;
constexpr uint8_t kOffsetHighBits = 0x7F;

uint32_t CharValueOf(const typCharFatFmt& c) {
  return static_cast<uint32_t>(c.data[0]) | static_cast<uint32_t>(c.data[1]) << 8;
}

uint32_t PhraseOffsetOf(const typCharFatFmt& c) {
  return static_cast<uint32_t>(c.data[0] & kOffsetHighBits) << 16 |
         static_cast<uint32_t>(c.data[1]) << 8 | c.data[2];
}

template <class Map>
void FillMap(Map& map, const std::vector<dependmap::Record>& records) {
  for (const dependmap::Record& r : records) {
    CDWordArray& list = map[static_cast<decltype(r.first)>(r.first)];
    list.RemoveAll();
    for (uint32_t v : r.second) list.SetAtGrow(list.GetSize(), v);
  }
}

}  // namespace

int CChnChars::BasicLianXianAdjustOrder(AArray<typCharFatFmt, typCharFatFmt&>& list) {
  const typCharFatFmt& last = m_lastCommit;
  if (last.lianXianMark) return 0;
  const int n = list.GetSize() < m_nExactHits ? list.GetSize() : m_nExactHits;
  if (n < 2) return 0;
  CDWordArray values;
  if (last.kind == kFatChar) {
    if (!m_mapDepend1.Lookup(static_cast<unsigned short>(CharValueOf(last)), values)) return 0;
  } else if (last.kind == kFatPhrase) {
    const uint32_t offset = PhraseOffsetOf(last);
    if (offset >= m_nCiZuFlatLen || !m_mapDepend2.Lookup(offset | kRefMark, values)) return 0;
  } else {
    return 0;
  }
  if (values.GetSize() == 0) return 0;
  const bool pinyin = cfgInputManager.IsPinYinMethod();
  const bool proper = pinyin && IsPYProper(m_strKeySeq) != 0;
  // After one proper syllable only the characters read that way follow.
  std::set<uint32_t> wanted;
  for (int i = 0; i < values.GetSize(); ++i) {
    const uint32_t v = values[i];
    if (proper && !(v & kRefMark)) {
      CStringArray readings;
      if (!m_mapCh2KeysPY.Lookup(static_cast<unsigned short>(v), readings)) continue;
      bool same = false;
      for (int k = 0; k < readings.GetSize() && !same; ++k) same = readings[k] == m_strKeySeq;
      if (!same) continue;
    }
    wanted.insert(v);
  }
  std::vector<int> moved;
  for (int i = 0; i < n; ++i) {
    const typCharFatFmt& c = list[i];
    uint32_t v;
    if (c.kind == kFatChar) {
      v = CharValueOf(c);
    } else if (c.kind == kFatPhrase && !proper) {
      v = PhraseOffsetOf(c) | kRefMark;
    } else {
      continue;
    }
    if (wanted.count(v)) moved.push_back(i);
  }
  if (moved.empty()) return 0;
  std::vector<typCharFatFmt> copies;
  for (int i : moved) {
    copies.push_back(list[i]);
    copies.back().lianXianMark = 1;
  }
  for (size_t k = moved.size(); k > 0; --k) list.RemoveAt(moved[k - 1]);
  for (size_t k = copies.size(); k > 0; --k) list.InsertTo(0, copies[k - 1]);
  return static_cast<int>(copies.size());
}

void CChnChars::LoadCharDependencyFiles() {
  // Each map is read on its own: a missing depend1.map must not leave
  // depend2.map unread, or the next save would write it back empty.
  struct One {
    const CString& path;
    bool wide;
  } const files[] = {{m_strDepend1Path, false}, {m_strDepend2Path, true}};
  m_mapDepend1.RemoveAll();
  m_mapDepend2.RemoveAll();
  // References are checked against the store only when it was accepted: a
  // store refused or cut short would make sound maps look damaged.
  const bool storeSound = m_pCiZuFlat && !m_bCiZuFlatRefused;
  for (const One& f : files) {
    int& refused = m_bDependRefused[f.wide ? 1 : 0];
    refused = 0;
    struct stat st;
    if (stat(f.path, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<unsigned long long>(st.st_size) > kMaxDependMapBytes) {
      // Far beyond anything learning makes: not read, and never written over.
      refused = 1;
      EngineDiag(
          "%s is damaged (%llu bytes, far larger than an association map: at most %llu); its "
          "associations are off and the file is left as it is",
          f.path.GetString(), static_cast<unsigned long long>(st.st_size),
          static_cast<unsigned long long>(kMaxDependMapBytes));
      continue;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    switch (dicchecks::ReadFile(f.path, kMaxDependMapBytes, bytes, why)) {
      case dicchecks::Read::kRead: break;
      case dicchecks::Read::kMissing: continue;  // starts empty
      case dicchecks::Read::kUnreadable:
      case dicchecks::Read::kTooLarge:
      case dicchecks::Read::kDamaged:
        // The user's associations, which memory lacks: never written over.
        refused = 1;
        EngineDiag("%s is damaged (%s); its associations are off and the file is left as it is",
                   f.path.GetString(), why.c_str());
        continue;
    }
    std::vector<dependmap::Record> records;
    std::string fault;
    lexsums::Entry sum;
    const bool changed = JudgeLexiconFile(f.path, bytes, sum) == lexsums::Verdict::kDamaged;
    if (dependmap::Read(bytes.data(), bytes.size(), f.wide, records, fault))
      fault = dependmap::Check(records, f.wide, storeSound ? m_pCiZuFlat : nullptr,
                               storeSound ? m_nCiZuFlatLen : 0);
    if (fault.empty() && changed)
      fault = std::string("its bytes are not those ") + lexsums::kFileName +
              " lists for it: a byte changed since kvr wrote it";
    if (!fault.empty()) {
      // Nothing of a damaged map is used: kept aside untouched, it loses
      // nothing, and learning starts a new one.
      const CString aside = f.path + ".damaged";
      if (rename(f.path, aside) != 0) {
        refused = 1;
        EngineDiag("%s is damaged (%s); its associations are off and the file is left as it is",
                   f.path.GetString(), fault.c_str());
      } else {
        EngineDiag("%s is damaged (%s); kept as %s, associations start again empty",
                   f.path.GetString(), fault.c_str(), aside.GetString());
      }
      continue;
    }
    NoteLexiconOnDisk(f.path, sum);
    if (f.wide)
      FillMap(m_mapDepend2, records);
    else
      FillMap(m_mapDepend1, records);
  }
  m_bDependDirty = 0;
}
