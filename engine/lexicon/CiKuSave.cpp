// Saving the lexicon: the phrase store CiZuFlat.igb, the phrase indexes
// pxcizudic.idx and pycizudic.idx, the initials index
// py2_3ZiCi1stZuMu.idx and the association maps depend1.map and
// depend2.map, each only when it changed.
//
// The user's lexicon must never be lost or mixed, whatever fails:
//  - every file is replaced through a temporary file beside it, fsynced and
//    renamed over it (engine/lexicon/LexiconFiles.h); nothing is ever
//    written in place;
//  - all the temporary files are written first; only when every one is
//    complete are they put in place, so a failed write replaces nothing;
//  - they are put in place in the order store, indexes, maps. The store only
//    grows, so every index and map on disk points into a store that holds
//    what it points at, at every moment: an old index with the new store is
//    a lexicon that has not learned the new phrase yet, never a broken one;
//  - a pipe, a folder or a device in a file's place is left as it is: the
//    save does without that file where the set stays whole without it
//    (WriteAndInstall), and a line says what is kept for the session only;
//  - each part keeps its dirty flag until its own file is in place, and a
//    save that could not finish says so (-1) and keeps m_tmCiKuChanged, so
//    the next save tries again;
//  - the save holds a lock on the program directory, so two kvr processes
//    sharing it never interleave their files; and a kvr that found the
//    folder held by another kvr for its life (base/FolderClaim.h) saves
//    nothing there at all: each save is whole, but saves of two lexicons
//    loaded apart would leave the store of one beside an index of the
//    other;
//  - a failure is said only after the lock and every file are released,
//    by the idle work rather than inside the key being handled, once the
//    user is at rest, in a note that takes no key: said while a word was
//    typed, a box took the keyboard, the word's letters and its Space.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/AtomicFile.h"
#include "base/FolderClaim.h"
#include "base/RegularFile.h"
#include "engine/CChnChars.h"
#include "engine/EngineHost.h"
#include "engine/dics/DicChecks.h"
#include "engine/formats/LearnedOrderFormat.h"
#include "engine/formats/LexiconSums.h"
#include "engine/formats/PhraseStoreFormat.h"
#include "engine/lexicon/DependMaps.h"
#include "engine/lexicon/LexiconFiles.h"

const char* pMsgCannotOpenFile = "Error%d: Cannot open file[%s]!";
const char* pMsgCannotSaveFile =
    "Error%d: Cannot save file[%s]: %s. kvr keeps what it learned in memory and tries again "
    "about every 10 seconds; what is still unsaved when kvr ends is lost.";
const char* pMsgDiskFull =
    "Error%d: Cannot save file[%s]: %s; a save needs about %s free there. kvr keeps what it "
    "learned in memory and tries again about every 10 seconds; what is still unsaved when kvr "
    "ends is lost.";
const char* pMsgLexiconReplaced =
    "Error%d: The lexicon was replaced while kvr was running (file[%s], a new installation?). "
    "kvr types on with the lexicon it loaded but saves nothing over the new one: what it learns "
    "until it ends is lost. Start kvr again to use the new lexicon.";

namespace {

// Message codes of the parts.
constexpr int kStoreCode = 131;
constexpr int kIndexCode = 133;
constexpr int kInstallCode = 140;
constexpr int kReplacedCode = 141;

// One file of a save: its new content, the flag it is dirty under and the
// flag its installation clears (null for the first of two files under one
// flag). The content is made for the save (owned) or borrowed from the
// engine's buffer, which no step of the save changes. held: the save left
// it out, its place holding no file (notAFile: what stands there).
struct Part {
  CString path;
  std::string owned;
  int* flag = nullptr;
  int* dirty = nullptr;
  int code = 0;
  std::string_view borrowed;
  bool isBorrowed = false;
  bool held = false;
  unsigned notAFile = 0;
  std::string_view Bytes() const { return isBorrowed ? borrowed : std::string_view(owned); }
};

Part Owned(const CString& path, std::string bytes, int* dirty, int code) {
  Part p;
  p.path = path;
  p.owned = std::move(bytes);
  p.flag = dirty;
  p.dirty = dirty;
  p.code = code;
  return p;
}

Part Borrowed(const CString& path, std::string_view bytes, int* dirty, int code) {
  Part p = Owned(path, std::string(), dirty, code);
  p.borrowed = bytes;
  p.isBorrowed = true;
  return p;
}

std::string_view BufferBytes(const unsigned char* p, uint32_t n) {
  return std::string_view(reinterpret_cast<const char*>(p), n);
}

template <class Key, class Map>
std::string MapImage(Map& map, bool wide) {
  std::vector<dependmap::Record> records;
  long pos = map.GetStartPosition();
  while (pos) {
    Key key{};
    CDWordArray list;
    map.GetNextMapRec(pos, key, list);
    dependmap::Record r;
    r.first = static_cast<uint32_t>(key);
    for (int i = 0; i < list.GetSize(); ++i) r.second.push_back(list[i]);
    records.push_back(std::move(r));
  }
  return dependmap::Write(records, wide);
}

std::string DirOf(const CString& path) {
  const std::string p(path.GetString());
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash + 1);
}

}  // namespace

void CChnChars::MarkCiKuChanged() {
  const uint32_t now = EngineHost().Time();
  m_tmCiKuChanged = now != 0 ? now : 1;
}

void CChnChars::MarkPyFlatChanged() {
  if (!m_bPyFlatDirty || m_tmPyFlatChanged == 0) {
    const uint32_t now = EngineHost().Time();
    m_tmPyFlatChanged = now != 0 ? now : 1;
  }
  m_bPyFlatDirty = 1;
}

bool CChnChars::LexiconDirty() const {
  return m_tmCiKuChanged != 0 || m_bCiZuFlatDirty || m_bCiZuIdxDirty[0] || m_bCiZuIdxDirty[1] ||
         m_bShouZiMuIdxDirty || m_bDependDirty || m_arrNewCiQueue.GetSize() > 0 || m_bPyFlatDirty;
}

namespace {

// Why a save stopped: the message code, the file it was writing or
// replacing, the errno (0 when no call failed) and the line for stderr.
struct SaveFault {
  int code = 0;
  CString file;
  int err = 0;
  std::string detail;
};

// Set while a failed save is being said. A host whose note runs a loop
// of its own runs the idle work there: it must start no save and no
// second note.
bool g_reportOpen = false;

bool InSet(const std::string& name) {
  const auto& set = lexsums::SetFiles();
  return std::find(set.begin(), set.end(), name) != set.end();
}

// The sums of the set before a save: what this run read and accepted or
// wrote, else what ciku.sums lists (a file this run did not read, or
// refused, keeps its entries, so a damaged file stays named).
lexsums::Sums SumsBefore(const CChnChars& e, const std::string& dir) {
  lexsums::Sums onDisk, out;
  std::vector<uint8_t> text;
  std::string why;
  if (dicchecks::ReadFile((dir + lexsums::kFileName).c_str(), 64u << 10, text, why) ==
      dicchecks::Read::kRead)
    (void)lexsums::Parse(std::string(text.begin(), text.end()), onDisk, why);
  for (const std::string& name : lexsums::SetFiles()) {
    bool known = false;
    for (const lexsums::Entry& k : e.m_lexSumsOnDisk)
      if (k.name == name) {
        out.push_back(k);
        known = true;
      }
    if (known) continue;
    for (const lexsums::Entry& d : onDisk)
      if (d.name == name) out.push_back(d);
  }
  return out;
}

// The set's sums while the parts are put in place: each file's old state
// and its new one, so that a save cut short anywhere leaves every file in
// a state the sums list; and after. fresh gets the new entry of each part
// (an empty name for a file outside the set).
void PlanSums(const CChnChars& e, const std::vector<Part>& parts, const std::string& dir,
              lexsums::Sums& during, lexsums::Sums& after, lexsums::Sums& fresh) {
  after = SumsBefore(e, dir);
  during = after;
  fresh.assign(parts.size(), lexsums::Entry());
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string name = lexsums::NameOf(parts[i].path.GetString());
    if (parts[i].held || !InSet(name)) continue;
    const std::string_view b = parts[i].Bytes();
    const lexsums::Entry n =
        lexsums::EntryOf(name, reinterpret_cast<const uint8_t*>(b.data()), b.size());
    fresh[i] = n;
    // Of an old state listed twice (a save cut short before), the one
    // this run knows stays.
    lexsums::Sums old;
    for (const lexsums::Entry& x : after)
      if (x.name == name) old.push_back(x);
    lexsums::Replace(during, n);
    if (!old.empty() && (old.back().size != n.size || old.back().crc != n.crc))
      during.insert(during.end() - 1, old.back());
    lexsums::Replace(after, n);
  }
}

// Whether part is the phrase store, which every other file of the set
// points into.
bool IsStore(const CChnChars& e, const Part& part) { return part.path == e.m_strCiZuFlatPath; }

// Writes parts through temporary files and installs them in order, under
// the directory lock; see the top of this file. ciku.sums is put in place
// before the parts, listing their old and new states, and again after
// them with the new ones only. On failure fills fault. Every descriptor
// and the lock are released when this returns, whatever happened, so a
// report never holds them.
//
// A pipe, a folder or a device in the place of a file is never written
// through nor replaced (base/AtomicFile.h); the save does without it,
// as a save cut short would, so the set on disk stays one that the next
// start reads right: without ciku.sums the files are saved and judged by
// their content at the next start, as after a damaged one; without the
// store nothing is saved (an index or a map filed against the new store
// would point past the old one); without an index or a map the rest is
// saved, and sums lists that file's old state. The part is marked held
// and its flag stays set; sumsNotAFile gets what stood at ciku.sums.
bool WriteAndInstall(CChnChars& e, std::vector<Part>& parts, SaveFault& fault,
                     unsigned& sumsNotAFile) {
  const std::string dir = DirOf(parts[0].path);
  // A folder this kvr saves nothing into is not even locked: that of an
  // installation for all users may be held for good by the kvr of the one
  // user who may write it (root's), and each try waited for it, keys and
  // all, to fail as "another program is saving" after all.
  if (lexfile::FolderShutFor(parts[0].path.GetString())) {
    fault = SavesRefusedFor(parts[0].path.GetString())
                ? SaveFault{kStoreCode, parts[0].path, EBUSY,
                            dir + ": another kvr saves into this folder"}
                : SaveFault{kStoreCode, parts[0].path, EACCES, dir + ": may not be written"};
    return false;
  }
  lexfile::DirLock lock(dir);
  if (!lock.Held()) {
    fault = {kStoreCode, parts[0].path, lock.ErrorNumber(),
             dir + ": another program is saving the lexicon; saved later"};
    return false;
  }
  IFileOps& ops = EngineHost().FileOps();
  std::vector<std::unique_ptr<lexfile::LexiconFile>> files;
  for (Part& p : parts) {
    files.push_back(std::make_unique<lexfile::LexiconFile>(p.path.GetString(), ops));
    lexfile::LexiconFile& f = *files.back();
    if (f.Open() && f.Write(p.Bytes())) continue;
    if (f.FoundNotAFile() == 0) {
      fault = {p.code, p.path, f.ErrorNumber(), f.Error()};
      return false;
    }
    p.held = true;
    p.notAFile = f.FoundNotAFile();
    if (IsStore(e, p)) {
      for (Part& q : parts) q.held = true;
      return true;
    }
  }
  lexsums::Sums during, after, fresh;
  PlanSums(e, parts, dir, during, after, fresh);
  const CString sumsPath((dir + lexsums::kFileName).c_str());
  auto writeSums = [&](const lexsums::Sums& sums) {
    if (sumsNotAFile != 0) return true;
    lexfile::LexiconFile f(sumsPath.GetString(), ops);
    if (f.Open() && f.Write(lexsums::Write(sums)) && f.Commit()) return true;
    sumsNotAFile = f.FoundNotAFile();
    if (sumsNotAFile != 0) return true;
    fault = {kIndexCode, sumsPath, f.ErrorNumber(), f.Error()};
    return false;
  };
  if (!writeSums(during)) return false;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].held) continue;
    if (!files[i]->Commit()) {
      // A step after the rename may have failed (the directory's sync):
      // the new file in place is this run's as much as the old one was.
      if (!fresh[i].name.empty()) e.NoteLexiconIfWritten(parts[i].path, fresh[i]);
      fault = {kInstallCode, parts[i].path, files[i]->ErrorNumber(), files[i]->Error()};
      return false;
    }
    if (parts[i].dirty) *parts[i].dirty = 0;
    if (!fresh[i].name.empty()) e.NoteLexiconOnDisk(parts[i].path, fresh[i]);
  }
  return writeSums(after);
}

// What the user is told of a fault: the reason in the system's words.
std::string Cause(const SaveFault& fault) {
  if (fault.err == EWOULDBLOCK) return "another program is saving the lexicon";
  if (fault.err != 0) return strerror(fault.err);
  const size_t colon = fault.detail.rfind(": ");
  return colon == std::string::npos ? fault.detail : fault.detail.substr(colon + 2);
}

// Notes a failed save; always -1. The failure is stamped at once, so the
// idle work waits before its next try. One box for a run of failures,
// shown later by the idle work; the idle work keeps trying quietly. The
// learned order's failures belong to the run: a disk that fills after a
// save is often met first by the order, a pick being the commonest
// lesson, and the lexicon's failure after it is no new run. A
// program directory this user may not write (an installation for all
// users, run by another user) or one another kvr holds is no failure to
// show: what is learned stays in memory.
int NoteSaveFailure(CChnChars& e, const SaveFault& fault) {
  const bool firstOfRun = !e.m_bCiKuSaveFailing && !e.m_bPyFlatSaveFailing;
  const uint32_t now = EngineHost().Time();
  e.m_tmLastSaveFailed = now != 0 ? now : 1;
  // Said once a run (base/AtomicFile.h): a directory this user may not
  // write fails at every try.
  const SaveError error = e.WithRoom(SaveError{fault.detail, fault.err});
  EngineSaveFailure(fault.file.GetString(), error);
  if (!firstOfRun || e.m_nFailedSaveCode != 0 || lexfile::FolderShutFor(fault.file.GetString()))
    return -1;
  e.m_nFailedSaveCode = fault.code;
  e.m_strFailedSaveFile = fault.file;
  e.m_strFailedSaveCause = Cause(fault).c_str();
  e.m_strFailedSaveRoom = error.roomBytes ? RoomText(error.roomBytes).c_str() : "";
  return -1;
}

}  // namespace

// A lexicon replaced under this run is never written over: like a failed
// save, what was learned stays in memory, but it is said once for the run
// (EngineDiag said it on stderr) and no try will ever succeed. The stamp
// of a failure keeps the idle work from trying again at once. Always -1.
static int NoteLexiconReplaced(CChnChars& e) {
  const uint32_t now = EngineHost().Time();
  e.m_tmLastSaveFailed = now != 0 ? now : 1;
  if (e.m_bLexiconReplacedNoted) return -1;
  e.m_bLexiconReplacedNoted = true;
  e.m_nFailedSaveCode = kReplacedCode;
  e.m_strFailedSaveFile = e.m_strLexiconReplacedFile;
  e.m_strFailedSaveCause.Empty();
  e.m_strFailedSaveRoom.Empty();
  return -1;
}

// Says, once a run for each file, that a save found what type names in
// the place of the file at path, left it as it is and did without it. No
// note and no try again: no try would write through it, and what stands
// there is no fault of the disk. ciku.sums named at the start (damaged,
// "it is a pipe") is not named again.
static void SayNotAFile(CChnChars& e, const CString& path, unsigned type, bool store) {
  const std::string name = lexsums::NameOf(path.GetString());
  if (std::find(e.m_notAFileSaid.begin(), e.m_notAFileSaid.end(), name) != e.m_notAFileSaid.end())
    return;
  e.m_notAFileSaid.push_back(name);
  const bool sums = name == lexsums::kFileName;
  if (sums && e.m_bLexSumsSaid) return;
  const char* without =
      sums ? "the lexicon is saved without it, and judged by its content at the next start"
      : store
          ? "no file of the lexicon is saved, and the phrases kvr learns are kept for this session "
            "only"
          : "the rest of the lexicon is saved; what kvr learns into this file is kept for this "
            "session only";
  EngineDiag("%s is %s, not a file; left as it is: %s", path.GetString(),
             regularfile::KindText(type), without);
}

// 1 all in place but the parts held, -1 not (the failure noted, to be
// said).
static int SaveParts(CChnChars& e, std::vector<Part>& parts) {
  if (parts.empty()) return 1;
  if (e.LexiconReplaced()) return NoteLexiconReplaced(e);
  SaveFault fault;
  unsigned sumsNotAFile = 0;
  const bool saved = WriteAndInstall(e, parts, fault, sumsNotAFile);
  for (const Part& p : parts)
    if (p.notAFile != 0) SayNotAFile(e, p.path, p.notAFile, IsStore(e, p));
  if (sumsNotAFile != 0)
    SayNotAFile(e, lexsums::SumsPathBeside(parts[0].path.GetString()).c_str(), sumsNotAFile, false);
  if (!saved) {
    NoteSaveFailure(e, fault);
    e.m_bCiKuSaveFailing = true;
    return -1;
  }
  e.m_tmLastSaveFailed = 0;
  return 1;
}

// The parts a save held keep their files dirty for the next save.
static void KeepHeldDirty(const std::vector<Part>& parts) {
  for (const Part& p : parts)
    if (p.held && p.flag) *p.flag = 1;
}

// A save got through: once neither the lexicon nor the order is failing
// any more, the run of failures is over. The next failure is a new run,
// told again in its line and its box: the user who saw the earlier
// trouble end may believe every save works again.
static void EndFailuresIfOver(CChnChars& e, bool wasFailing) {
  if (!wasFailing || e.m_bCiKuSaveFailing || e.m_bPyFlatSaveFailing) return;
  e.m_tmLastSaveFailed = 0;
  ForgetToldSaveFailures();
}

// The association maps, less one whose file could not be read; the last
// map written clears m_bDependDirty.
static void AddMapParts(CChnChars& e, std::vector<Part>& parts) {
  const size_t before = parts.size();
  if (!e.m_bDependRefused[0])
    parts.push_back(Owned(e.m_strDepend1Path, MapImage<unsigned short>(e.m_mapDepend1, false),
                          nullptr, kIndexCode));
  if (!e.m_bDependRefused[1])
    parts.push_back(Owned(e.m_strDepend2Path, MapImage<unsigned long>(e.m_mapDepend2, true),
                          nullptr, kIndexCode));
  for (size_t i = before; i < parts.size(); ++i) parts[i].flag = &e.m_bDependDirty;
  if (parts.size() > before)
    parts.back().dirty = &e.m_bDependDirty;
  else
    e.m_bDependDirty = 0;  // nothing it may write
}

int CChnChars::SaveCiKuDirtyData() {
  if (!m_tmCiKuChanged && !m_bCiZuFlatDirty && !m_bCiZuIdxDirty[0] && !m_bCiZuIdxDirty[1] &&
      !m_bShouZiMuIdxDirty && !m_bDependDirty)
    return 0;
  const bool xingMa = m_nEngineMissing != kXingMaMissing;
  const bool pinYin = m_nEngineMissing != kPinYinMissing;
  std::vector<Part> parts;
  if (m_bCiZuFlatDirty && m_pCiZuFlat)
    parts.push_back(Borrowed(m_strCiZuFlatPath, m_storeCache.Scrambled(m_pCiZuFlat, m_nCiZuFlatLen),
                             &m_bCiZuFlatDirty, kStoreCode));
  for (int m = 0; m < 2; ++m) {
    if (!(m == kXingMa ? xingMa : pinYin) || !m_bCiZuIdxDirty[m] || !m_pCiZuIdx[m]) continue;
    parts.push_back(Borrowed(m_strCiZuIdxPath[m], BufferBytes(m_pCiZuIdx[m], m_nCiZuIdxLen[m]),
                             &m_bCiZuIdxDirty[m], kIndexCode));
  }
  if (pinYin && m_bShouZiMuIdxDirty && m_pShouZiMuIdx)
    parts.push_back(Borrowed(m_strShouZiMuIdxPath, BufferBytes(m_pShouZiMuIdx, m_nShouZiMuIdxLen),
                             &m_bShouZiMuIdxDirty, kIndexCode));
  if (m_bDependDirty) AddMapParts(*this, parts);
  if (SaveParts(*this, parts) < 0) return -1;
  // A part whose data is no longer in memory (its method not installed, an
  // index released) has nothing left to write.
  m_bCiZuFlatDirty = 0;
  m_bCiZuIdxDirty[0] = m_bCiZuIdxDirty[1] = 0;
  m_bShouZiMuIdxDirty = 0;
  KeepHeldDirty(parts);
  m_tmCiKuChanged = 0;
  const bool wasFailing = m_bCiKuSaveFailing;
  m_bCiKuSaveFailing = false;
  EndFailuresIfOver(*this, wasFailing);
  return 1;
}

int CChnChars::SaveCharDependencyFiles() {
  std::vector<Part> parts;
  AddMapParts(*this, parts);
  const int saved = SaveParts(*this, parts);
  KeepHeldDirty(parts);
  return saved;
}

bool CChnChars::WordInProgress() const { return !m_strKeySeq.IsEmpty() || m_bIMode || m_nZuCiMode; }

bool CChnChars::KeysResting(uint32_t nowMs) const {
  return m_tmLastKeyMs == 0 || nowMs - m_tmLastKeyMs >= kRestBeforeNoteMs;
}

bool CChnChars::UserAtRest(uint32_t nowMs) const { return !WordInProgress() && KeysResting(nowMs); }

uint64_t CChnChars::SaveRoomBytes(const std::string& dir) const {
  constexpr uint64_t kBlockBytes = 4096;
  uint64_t total = 0;
  const std::string folder = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  auto add = [&](const CString& path, const char* name, uint64_t inMemory) {
    if (path.IsEmpty() && folder.empty()) return;
    const std::string file = !path.IsEmpty() ? std::string(path.GetString()) : folder + name;
    struct stat st;
    const uint64_t onDisk = stat(file.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    // Each copy takes whole blocks.
    total += (std::max(onDisk, inMemory) + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
  };
  add(m_strCiZuFlatPath, "CiZuFlat.igb", m_pCiZuFlat ? m_nCiZuFlatLen : 0);
  add(m_strCiZuIdxPath[kXingMa], "pxcizudic.idx", m_pCiZuIdx[kXingMa] ? m_nCiZuIdxLen[kXingMa] : 0);
  add(m_strCiZuIdxPath[kPinYin], "pycizudic.idx", m_pCiZuIdx[kPinYin] ? m_nCiZuIdxLen[kPinYin] : 0);
  add(m_strShouZiMuIdxPath, "py2_3ZiCi1stZuMu.idx", m_pShouZiMuIdx ? m_nShouZiMuIdxLen : 0);
  add(m_strDepend1Path, "depend1.map", 0);
  add(m_strDepend2Path, "depend2.map", 0);
  const CString sums =
      m_strCiZuFlatPath.IsEmpty()
          ? CString()
          : CString(lexsums::SumsPathBeside(m_strCiZuFlatPath.GetString()).c_str());
  add(sums, lexsums::kFileName, 0);
  add(m_strPyFlatFile.IsEmpty() ? m_strFlatAutoPath : m_strPyFlatFile, "flatAuto.dic",
      m_pPyFlat && m_bPyFlatLearned ? m_nPyFlatLen + learnedorder::kSumBytes : 0);
  return total;
}

SaveError CChnChars::WithRoom(SaveError error) const {
  if (error.err == ENOSPC || error.err == EDQUOT) error.roomBytes = SaveRoomBytes();
  return error;
}

void CChnChars::NoteOrderSaveFailure(const SaveError& error) {
  NoteSaveFailure(*this, SaveFault{kInstallCode, m_strPyFlatFile, error.err, error.text});
  m_bPyFlatSaveFailing = true;
}

void CChnChars::NoteOrderSaved() {
  const bool wasFailing = m_bPyFlatSaveFailing;
  m_bPyFlatSaveFailing = false;
  EndFailuresIfOver(*this, wasFailing);
}

bool CChnChars::SayFailedSave() {
  if (m_nFailedSaveCode == 0 || g_reportOpen) return false;
  if (!UserAtRest(EngineHost().GetMiliSecCount())) return false;
  const int code = m_nFailedSaveCode;
  const CString file = m_strFailedSaveFile;
  const CString cause = m_strFailedSaveCause;
  m_nFailedSaveCode = 0;
  g_reportOpen = true;
  const CString room = m_strFailedSaveRoom;
  if (code != kReplacedCode && !room.IsEmpty())
    EngineNote(pMsgDiskFull, cfgInputManager.ChnUI == 0, code, file.GetString(), cause.GetString(),
               room.GetString());
  else
    EngineNote(code == kReplacedCode ? pMsgLexiconReplaced : pMsgCannotSaveFile,
               cfgInputManager.ChnUI == 0, code, file.GetString(), cause.GetString());
  g_reportOpen = false;
  return true;
}

uint32_t CChnChars::SecondsToIdleSave(uint32_t nowSec) const {
  return IdleSaveDue(nowSec, nullptr);
}

uint32_t CChnChars::MsToIdleSaveRest(uint32_t nowSec) const {
  uint32_t restMs = 0xffffffffu;
  IdleSaveDue(nowSec, &restMs);
  return restMs;
}

uint32_t CChnChars::IdleSaveDue(uint32_t nowSec, uint32_t* restMs) const {
  constexpr uint32_t kNothing = 0xffffffffu;
  if (restMs) *restMs = kNothing;
  if (g_reportOpen) return kNothing;
  const uint32_t nowMs = EngineHost().GetMiliSecCount();
  const uint32_t rested = m_tmLastKeyMs == 0 ? kRestBeforeNoteMs : nowMs - m_tmLastKeyMs;
  const uint32_t toRestMs = rested >= kRestBeforeNoteMs ? 0 : kRestBeforeNoteMs - rested;
  const uint32_t toRest = (toRestMs + 999) / 1000;
  // While a word is open nothing is due: its next key or its end wakes
  // the idle work again.
  if (WordInProgress()) return kNothing;
  // A failed save is said once the user has rested long enough.
  const uint32_t note = m_nFailedSaveCode != 0 ? toRest : kNothing;
  // The last commit's lesson is learned once the keys rest.
  const uint32_t learn = LastCommitUnlearned() ? toRest : kNothing;
  auto left = [nowSec](uint32_t stamp) {
    if (stamp == 0) return kNothing;
    const uint32_t passed = nowSec - stamp;
    return passed >= kIdleSaveDelaySec ? 0u : kIdleSaveDelaySec - passed;
  };
  uint32_t save;
  if (m_tmLastSaveFailed != 0 && left(m_tmLastSaveFailed) > 0)
    save = left(m_tmLastSaveFailed);
  else if ((m_tmLastSaveFailed != 0 || m_bSaveAtWordEnd) && (LexiconDirty() || m_bPyFlatDirty))
    save = 0;
  else
    save = std::min({left(m_tmNewCiQueued), left(m_tmCiKuChanged), left(m_tmPyFlatChanged),
                     m_bSaveAtRest && LexiconDirty() ? toRest : kNothing});
  const uint32_t due = std::min({note, learn, save});
  // Whatever waits for the rest waits toRest seconds, rounded up; one
  // that is first waits for the rest to the millisecond.
  if (restMs && due != kNothing && due == toRest &&
      (note == due || learn == due || (m_bSaveAtRest && LexiconDirty() && save == due)))
    *restMs = toRestMs;
  return due;
}

int CChnChars::SaveLexiconWhenIdle(uint32_t nowSec) {
  // Called from the idle work of a modal loop too: not from the box that
  // says a failed save.
  if (g_reportOpen) return 0;
  // Saves run between words. A word left open (keys typed, a phrase being
  // built, the i-mode) holds every save off however long its keys rest:
  // its lessons wait for its end, and a session that ends by SIGTERM with
  // the word open saves them on its way out (CloseDictionary).
  if (WordInProgress()) return 0;
  SayFailedSave();
  const bool resting = KeysResting(EngineHost().GetMiliSecCount());
  // The last commit before a rest teaches at the next key, which may never
  // come (a kill, a crash, a lost display): it is learned once the keys
  // rest, and saved now, as a next key would have saved it.
  const bool learned = resting && LastCommitUnlearned() && LearnLastCommit();
  // What a key of the word just ended learned is saved now that it ended.
  const bool wordEnded = m_bSaveAtWordEnd;
  m_bSaveAtWordEnd = false;
  // What a cycle closed without a key learned is saved as the keys rest.
  const bool atRest = resting && m_bSaveAtRest && LexiconDirty();
  auto due = [nowSec](uint32_t stamp) { return stamp != 0 && nowSec - stamp >= kIdleSaveDelaySec; };
  if (m_tmLastSaveFailed != 0 && !due(m_tmLastSaveFailed)) {
    // The learning's own save may have failed just now; what it learned
    // is saved with the next try.
    SayFailedSave();
    return learned ? -1 : 0;
  }
  const bool queue = due(m_tmNewCiQueued);
  const bool lexicon = learned || wordEnded || atRest || due(m_tmCiKuChanged) ||
                       (m_tmLastSaveFailed != 0 && LexiconDirty());
  const bool order = learned || wordEnded || atRest || due(m_tmPyFlatChanged) ||
                     (m_tmLastSaveFailed != 0 && m_bPyFlatDirty);
  if (!queue && !lexicon && !order) return 0;
  m_bSaveAtRest = false;
  int result = 1;
  // Whatever saves the lexicon files the queue with it: a phrase learned
  // inside a word waits in the queue until the word ends, and the save at
  // its end must take it into the other method's index too.
  if (m_arrNewCiQueue.GetSize() > 0) {
    AddNewCiArrayToCiKu();
    if (m_arrNewCiQueue.GetSize() == 0) m_tmNewCiQueued = 0;
  }
  if (SaveCiKuDirtyData() < 0) result = -1;
  if (order || m_bPyFlatDirty) {
    SavePyDic();
    if (m_bPyFlatDirty) {
      result = -1;
      m_tmLastSaveFailed = nowSec != 0 ? nowSec : 1;
    } else {
      m_tmPyFlatChanged = 0;
    }
  }
  SayFailedSave();
  return result;
}
