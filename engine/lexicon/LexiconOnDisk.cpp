// Whether the lexicon and the learned character order on disk are still
// the ones this run holds. A new installation may replace the lexicon
// beside a kvr the user left running, and it removes the learned order
// (the order starts anew); that kvr's next save would then write its old
// lexicon back over the new one (or an index of its own beside the new
// store), or its old order into the new installation, and its end would
// do it again. So every save and every read of a part after the start
// first checks each file this run read or wrote: the same identity on
// disk, or else the same size and sum. The lexicon and the order are
// judged apart: a reinstallation that keeps the lexicon still removes the
// order.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "base/FolderClaim.h"
#include "engine/CChnChars.h"
#include "engine/EngineHost.h"
#include "engine/dics/DicChecks.h"
#include "engine/formats/LexiconSums.h"
#include "engine/formats/PhraseStoreFormat.h"
#include "engine/lexicon/LexiconFiles.h"

namespace {

void Stamp(CChnChars::LexFileStamp& s, const struct stat& st) {
  s.dev = static_cast<uint64_t>(st.st_dev);
  s.ino = static_cast<uint64_t>(st.st_ino);
  s.size = static_cast<uint64_t>(st.st_size);
  s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.stamped = true;
}

bool SameStamp(const CChnChars::LexFileStamp& s, const struct stat& st) {
  CChnChars::LexFileStamp now;
  Stamp(now, st);
  return s.stamped && s.dev == now.dev && s.ino == now.ino && s.size == now.size &&
         s.mtimeNs == now.mtimeNs;
}

// Whether the file at path holds the bytes of known; a file that cannot
// be read now tells nothing (a passing fault is no replacement).
bool SameBytes(const std::string& path, const lexsums::Entry& known, bool& missing) {
  std::vector<uint8_t> bytes;
  std::string why;
  switch (dicchecks::ReadFile(path.c_str(), phrasestore::kOffsetLimit, bytes, why)) {
    case dicchecks::Read::kRead: break;
    case dicchecks::Read::kMissing: missing = true; return false;
    case dicchecks::Read::kTooLarge:
    case dicchecks::Read::kDamaged: return false;
    case dicchecks::Read::kUnreadable: return true;
  }
  const lexsums::Entry now = lexsums::EntryOf(known.name, bytes.data(), bytes.size());
  return now.size == known.size && now.crc == known.crc;
}

// Where a file lies and its identity now, when it holds sum's bytes.
void StampFile(CChnChars::LexFileStamp& s, const CString& path, const lexsums::Entry& sum) {
  s.path = path.GetString();
  s.name = sum.name;
  s.stamped = false;
  // Taken just after the read or the rename: a file replaced in between
  // has a stamp whose bytes are not sum's, which the next check compares
  // by content only when the stamp changes. The window is that of one
  // system call; an installation takes seconds.
  struct stat st {};
  if (stat(s.path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) == sum.size) Stamp(s, st);
}

enum class Fate { kSame, kReplaced, kRemoved };

// What became of the file s stamps, which held the bytes of known: the
// same identity, or another with the same bytes (a reinstallation of the
// very same file), is still the file this run holds.
Fate FateOf(CChnChars::LexFileStamp& s, const lexsums::Entry& known) {
  struct stat st {};
  bool missing = false;
  if (stat(s.path.c_str(), &st) != 0) {
    if (errno != ENOENT) return Fate::kSame;  // a passing fault is no replacement
    missing = true;
  } else if (SameStamp(s, st)) {
    return Fate::kSame;
  } else if (SameBytes(s.path, known, missing)) {
    if (stat(s.path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) == known.size)
      Stamp(s, st);
    return Fate::kSame;
  }
  return missing ? Fate::kRemoved : Fate::kReplaced;
}

// Says that the file at path was removed or replaced (fate) while kvr ran,
// and then what kvr does about it (after).
void SayGoneUnderKvr(const std::string& path, Fate fate, const char* after) {
  EngineDiag("%s was %s while kvr ran (a new installation?): %s", path.c_str(),
             fate == Fate::kRemoved ? "removed" : "replaced", after);
}

}  // namespace

void CChnChars::NoteLexiconOnDisk(const CString& path, const lexsums::Entry& sum) {
  lexsums::Replace(m_lexSumsOnDisk, sum);
  auto it = std::find_if(m_lexStamps.begin(), m_lexStamps.end(),
                         [&sum](const LexFileStamp& s) { return s.name == sum.name; });
  if (it == m_lexStamps.end()) it = m_lexStamps.insert(m_lexStamps.end(), LexFileStamp());
  StampFile(*it, path, sum);
}

void CChnChars::NoteLexiconIfWritten(const CString& path, const lexsums::Entry& sum) {
  bool missing = false;
  struct stat st {};
  if (stat(path.GetString(), &st) == 0 && static_cast<uint64_t>(st.st_size) == sum.size &&
      SameBytes(path.GetString(), sum, missing))
    NoteLexiconOnDisk(path, sum);
}

bool CChnChars::LexiconReplaced() {
  if (m_bLexiconReplaced) return true;
  if (m_lexStamps.empty() || lexfile::FolderShutFor(m_lexStamps.front().path)) return false;
  for (LexFileStamp& s : m_lexStamps) {
    const lexsums::Entry* known = nullptr;
    for (const lexsums::Entry& e : m_lexSumsOnDisk)
      if (e.name == s.name) known = &e;
    if (!known) continue;
    const Fate fate = FateOf(s, *known);
    if (fate == Fate::kSame) continue;
    m_bLexiconReplaced = true;
    m_strLexiconReplacedFile = s.path.c_str();
    // Nothing of the lexicon is read again either: an index read now
    // would belong to the new store, not to the one in memory.
    m_bCiKuInMemoryOnly = true;
    SayGoneUnderKvr(s.path, fate,
                    "kvr writes nothing over the lexicon there; it types on with the lexicon it "
                    "loaded, and what it learns until it ends is not saved. kvr started again uses "
                    "the lexicon on disk");
    return true;
  }
  return false;
}

void CChnChars::NotePyFlatOnDisk(const CString& path, const lexsums::Entry& sum) {
  m_pyFlatSum = sum;
  StampFile(m_pyFlatStamp, path, sum);
}

bool CChnChars::PyFlatReplaced() {
  if (m_bPyFlatReplaced) return true;
  if (m_pyFlatStamp.path.empty() || lexfile::FolderShutFor(m_pyFlatStamp.path)) return false;
  const Fate fate = FateOf(m_pyFlatStamp, m_pyFlatSum);
  if (fate == Fate::kSame) return false;
  m_bPyFlatReplaced = true;
  SayGoneUnderKvr(m_pyFlatStamp.path, fate,
                  "kvr writes no character order there; it types on with the order it loaded, "
                  "and what it learns of the order until it ends is not saved. kvr started again "
                  "uses the order on disk, or starts one anew");
  return true;
}
