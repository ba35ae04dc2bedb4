#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "engine/formats/LexiconSums.h"
#include "engine/formats/PhraseStoreFormat.h"
#include "tests/engine/ChoiceFixture.h"
#include "tests/engine/KeyFeed.h"
#include "tests/engine/LexiconFixture.h"

namespace {

using lexicontest::Lexicon;
using lexicontest::LexiconFiles;
using lexicontest::ToGbk;
using Snapshot = std::map<std::string, std::string>;

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

enum class Fault { kFail, kKill };

// The system's file operations without the waits for the disk. What these
// tests inject is a failed call or a killed process, not a lost disk cache,
// and the hundreds of syncs of a step-by-step run take minutes on a busy
// machine.
struct NoWaitOps : IFileOps {
  int Create(const char* p) override { return SystemFileOps().Create(p); }
  ssize_t Write(int fd, const void* d, size_t n) override {
    return SystemFileOps().Write(fd, d, n);
  }
  int Fchmod(int fd, mode_t m) override { return SystemFileOps().Fchmod(fd, m); }
  int Fsync(int) override { return 0; }
  int Close(int fd) override { return SystemFileOps().Close(fd); }
  int Rename(const char* a, const char* b) override { return SystemFileOps().Rename(a, b); }
  int SyncDir(const char*) override { return 0; }
  int Remove(const char* p) override { return SystemFileOps().Remove(p); }
};

IFileOps& NoWait() {
  static NoWaitOps ops;
  return ops;
}

// File operations that fail (or end the process) at the n-th operation of
// a save and pass every other one to the system.
struct FaultyOps : IFileOps {
  int failAt;  // 0: every operation fails
  Fault fault;
  int err = EIO;  // the errno of a failed operation
  int count = 0;
  bool hit = false;
  FaultyOps(int n, Fault f) : failAt(n), fault(f) {}
  bool Now() {
    if (++count != failAt && failAt != 0) return false;
    hit = true;
    if (fault == Fault::kKill) _exit(7);
    errno = err;
    return true;
  }
  int Create(const char* p) override { return Now() ? -1 : NoWait().Create(p); }
  ssize_t Write(int fd, const void* d, size_t n) override {
    return Now() ? -1 : NoWait().Write(fd, d, n);
  }
  int Fchmod(int fd, mode_t m) override { return Now() ? -1 : NoWait().Fchmod(fd, m); }
  int Fsync(int fd) override { return Now() ? -1 : NoWait().Fsync(fd); }
  int Close(int fd) override {
    const bool fail = Now();
    NoWait().Close(fd);
    return fail ? -1 : 0;
  }
  int Rename(const char* a, const char* b) override { return Now() ? -1 : NoWait().Rename(a, b); }
  int SyncDir(const char* d) override { return Now() ? -1 : NoWait().SyncDir(d); }
  int Remove(const char* p) override { return NoWait().Remove(p); }
};

class Save : public Lexicon {
 protected:
  void SetUp() override {
    Lexicon::SetUp();
    // No word is being typed: a lookup of an earlier case leaves its keys
    // in the engine, and a failed save is said only while none are.
    dictionary.m_strKeySeq.Empty();
  }
  // Puts the files back as they were in snap and starts the engine on them.
  void Reset(const Snapshot& snap) {
    m_host.fileOps = &NoWait();
    dictionary.CloseDictionary();
    for (const auto& [name, bytes] : snap) {
      const std::string p = Path(name.c_str());
      unlink(p.c_str());
      if (bytes != "<missing>") {
        std::ofstream out(p, std::ios::binary);
        out << bytes;
      }
    }
    gbInitDone = 0;
    dictionary.InitFirst();
    dictionary.InitDictionary();
    m_host.calls.clear();
  }
  // A last commit whose re-selection cycle is open, and the file its
  // lesson goes to.
  struct LessonCase {
    const char* name;
    std::function<void()> commit;  // the last commit: its cycle opens
    const char* file;              // where the lesson goes
  };
  // Adds 中国 and 种国 and gives the three lessons: a phrase built, a
  // phrase chosen, a character chosen (zhong: the candidates of zhong,
  // the last of which is chosen). Empty when the set-up failed.
  std::vector<LessonCase> ThreeLessons(std::vector<std::string>& zhong) {
    if (Add("中国") != 1 || Add("种国") != 1) return {};
    zhong = Lookup("zhong");
    dictionary.m_strKeySeq.Empty();
    if (zhong.size() < 2) return {};
    typCharFatFmt phrase = typCharFatFmt::PhraseAt(static_cast<uint32_t>(OffsetOf("种国")));
    phrase.SetKey("zhongguo");
    const auto open = [](typCharFatFmt item) {
      lookuptest::FatList list;
      list.Add(item);
      dictionary.InitReSelectionData(0, 9, list);
    };
    const typCharFatFmt last = choicetest::CharOf(zhong.back().c_str(), "zhong");
    return {{"a phrase built",
             [open] {
               open(choicetest::CharOf("文", "wen"));
               dictionary.m_strPendingCi = ToGbk("中");
               dictionary.m_strPendingCiTail = ToGbk("文");
               dictionary.m_nPendingCiMethod = kPinYin;
             },
             "CiZuFlat.igb"},
            {"a phrase chosen", [open, phrase] { open(phrase); }, "pycizudic.idx"},
            {"a character chosen", [open, last] { open(last); }, "flatAuto.dic"}};
  }
  // Adds 中国 and 种国 and gives what a user may teach them: the phrase
  // 种国 chosen for zhongguo, and a pick (the last candidate of zhong,
  // kept by the learned order alone). No word is left open.
  void PhraseAndPick(typCharFatFmt& phrase, typCharFatFmt& pick) {
    ASSERT_EQ(Add("中国"), 1);
    ASSERT_EQ(Add("种国"), 1);
    const std::vector<std::string> zhong = Lookup("zhong");
    dictionary.m_strKeySeq.Empty();
    ASSERT_GE(zhong.size(), 2u);
    phrase = typCharFatFmt::PhraseAt(static_cast<uint32_t>(OffsetOf("种国")));
    phrase.SetKey("zhongguo");
    pick = choicetest::CharOf(zhong.back().c_str(), "zhong");
  }
  // The lexicon's files and the learned order, as they are on disk.
  Snapshot Disk() const {
    Snapshot s = Files();
    s["flatAuto.dic"] = lexicontest::ReadFile(Path("flatAuto.dic"));
    return s;
  }
  // Whether any temporary file of a save is left in the directory.
  bool StrayTemp() const {
    DIR* d = opendir(m_dir.Path().c_str());
    bool found = false;
    while (dirent* e = readdir(d)) found = found || strstr(e->d_name, ".tmp.") != nullptr;
    closedir(d);
    return found;
  }
  // On disk each file is old or new, whole, and the files replaced are the
  // first of those that change, in the order a save puts them in place.
  static void ExpectOldOrNew(const Snapshot& disk, const Snapshot& old, const Snapshot& now) {
    bool stillNew = true;
    for (const std::string& f : LexiconFiles()) {
      SCOPED_TRACE(f);
      const bool isOld = disk.at(f) == old.at(f);
      const bool isNew = disk.at(f) == now.at(f);
      EXPECT_TRUE(isOld || isNew) << "a mix";
      if (old.at(f) == now.at(f)) continue;
      if (!isNew)
        stillNew = false;
      else
        EXPECT_TRUE(stillNew) << "put in place before a file it points into";
    }
  }
};

TEST_F(Save, AFailureAtAnyStepLeavesTheOldOrTheNewLexiconAndIsRetried) {
  m_host.fileOps = &NoWait();
  const Snapshot old = Files();
  int steps = 0;
  for (int n = 1; n < 200; ++n) {
    SCOPED_TRACE(n);
    FaultyOps ops(n, Fault::kFail);
    m_host.fileOps = &ops;
    ASSERT_EQ(Add("中国人"), 1);
    m_host.fileOps = &NoWait();
    if (!ops.hit) {
      steps = n;
      break;
    }
    const Snapshot disk = Files();
    EXPECT_NE(dictionary.m_tmCiKuChanged, 0u) << "still to be saved";
    EXPECT_TRUE(m_host.Calls("note ").empty()) << "not inside the key that learned";
    EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 0);
    EXPECT_EQ(m_host.Calls("note ").size(), 1u) << "the failure is reported";
    EXPECT_FALSE(StrayTemp());
    EXPECT_EQ(dictionary.SaveCiKuDirtyData(), 1) << "the next save gets it through";
    const Snapshot now = Files();
    EXPECT_NE(now, old);
    ExpectOldOrNew(disk, old, now);
    Reset(old);
  }
  EXPECT_GT(steps, 20) << "every step of the save was tried";
}

// A kill at any step of a save, then the next start: it serves every phrase
// of the last complete save, and learning the phrase that was being saved
// works again (a kill between the store and the indexes leaves the phrase
// stored and not filed).
TEST_F(Save, AProcessKilledAtAnyStepLosesAtMostThePhraseBeingSaved) {
  m_host.fileOps = &NoWait();
  // The last complete save holds the fixture's phrase and one learned one,
  // filed in both methods' indexes.
  ASSERT_EQ(Add("中国"), 1);
  ASSERT_EQ(dictionary.m_arrNewCiQueue.GetSize(), 0);
  const Snapshot saved = Files();
  ASSERT_EQ(Add("中国人"), 1);
  const Snapshot complete = Files();
  Reset(saved);
  const char* const servedKeys[][2] = {{"renmin", "人民"}, {"zhongguo", "中国"}};
  int steps = 0;
  for (int n = 1; n < 200; ++n) {
    SCOPED_TRACE(n);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultyOps ops(n, Fault::kKill);
      m_host.fileOps = &ops;
      Add("中国人");
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const bool killed = WEXITSTATUS(status) == 7;
    const Snapshot disk = Files();
    ExpectOldOrNew(disk, saved, complete);
    Restart();  // the next start, on what the kill left
    for (const auto& k : servedKeys) {
      const std::vector<std::string> got = Lookup(k[0]);
      EXPECT_NE(std::find(got.begin(), got.end(), std::string(k[1])), got.end()) << k[0];
    }
    EXPECT_NE(Add("中国人"), 0) << "learned again";
    const int at = OffsetOf("中国人");
    ASSERT_GT(at, 0);
    const keyscan::KeyList py = keyscan::CiZuList(dictionary, kPinYin);
    for (const std::string& key : Keys("中国人", kPinYin)) EXPECT_TRUE(Filed(py, key, at)) << key;
    Restart();
    const std::vector<std::string> got = Lookup("zhongguoren");
    EXPECT_NE(std::find(got.begin(), got.end(), std::string("中国人")), got.end())
        << "saved after it was learned again";
    Reset(saved);
    if (!killed) {
      steps = n;
      break;  // the save got through
    }
  }
  EXPECT_GT(steps, 20) << "every step of the save was tried";
}

TEST_F(Save, FilesKeepTheirModes) {
  const std::string store = Path("CiZuFlat.igb"), index = Path("pycizudic.idx");
  ASSERT_EQ(chmod(store.c_str(), 0444), 0);
  ASSERT_EQ(chmod(index.c_str(), 0640), 0);
  ASSERT_EQ(Add("中国"), 1);
  EXPECT_EQ(dictionary.m_bCiZuFlatDirty, 0) << "a read-only lexicon is still saved";
  struct stat st;
  ASSERT_EQ(stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  ASSERT_EQ(stat(index.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  Restart();
  EXPECT_GT(OffsetOf("中国"), 0);
}

TEST_F(Save, TwoProcessesDoNotSaveAtOnce) {
  int locked[2], release[2];  // child to parent, parent to child
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another kvr in the middle of its save: it holds the lock until told.
    const int fd = open(m_dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    flock(fd, LOCK_EX);
    char c;
    (void)!write(locked[1], "l", 1);
    (void)!read(release[0], &c, 1);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(locked[0], &c, 1), 1);
  const Snapshot before = Files();
  ASSERT_EQ(Add("中国"), 1);
  EXPECT_EQ(Files(), before) << "waited, then left the files alone";
  EXPECT_NE(dictionary.m_tmCiKuChanged, 0u);
  ASSERT_EQ(write(release[1], "g", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  for (int fd : {locked[0], locked[1], release[0], release[1]}) close(fd);
  EXPECT_EQ(dictionary.SaveCiKuDirtyData(), 1);
  EXPECT_NE(Files(), before);
}

TEST_F(Save, IdleWorkSavesLearningShortlyAfterItChanges) {
  const Snapshot before = Files();
  ASSERT_EQ(Add("中国"), 1);
  ASSERT_EQ(Add("种国"), 1);
  const uint32_t t = m_host.nowSec;
  const Snapshot added = Files();
  EXPECT_NE(added.at("pxcizudic.idx"), before.at("pxcizudic.idx"))
      << "the shape-code index saved with the phrases";
  // A phrase weight and the character order.
  typCharFatFmt phrase = typCharFatFmt::PhraseAt(static_cast<uint32_t>(OffsetOf("种国")));
  phrase.SetKey("zhongguo");
  EXPECT_EQ(dictionary.AdjustCiUsageWeight(phrase, 0), 1);
  const std::vector<std::string> zhong = Lookup("zhong");
  typCharFatFmt ch = choicetest::CharOf(zhong.back().c_str(), "zhong");
  EXPECT_EQ(dictionary.AdjustZiUsageWeight(ch), 1);
  const std::string flat = lexicontest::ReadFile(Path("flatAuto.dic"));
  dictionary.m_strKeySeq.Empty();  // the lookup's keys: no word is open

  EXPECT_EQ(dictionary.SaveLexiconWhenIdle(t + 1), 0) << "not yet";
  EXPECT_EQ(Files(), added);
  m_host.nowSec = t + kIdleSaveDelaySec;
  EXPECT_EQ(dictionary.SaveLexiconWhenIdle(t + kIdleSaveDelaySec), 1);
  const Snapshot saved = Files();
  EXPECT_NE(saved.at("pycizudic.idx"), added.at("pycizudic.idx"));
  EXPECT_NE(lexicontest::ReadFile(Path("flatAuto.dic")), flat);
  EXPECT_FALSE(dictionary.LexiconDirty());
  EXPECT_EQ(dictionary.SaveLexiconWhenIdle(t + 100), 0) << "nothing left";
}

TEST_F(Save, AFailedIdleSaveIsReportedOnceAndTriedAgainLater) {
  ASSERT_EQ(Add("中国"), 1);
  ASSERT_EQ(Add("种国"), 1);
  const uint32_t t = m_host.nowSec;
  typCharFatFmt phrase = typCharFatFmt::PhraseAt(static_cast<uint32_t>(OffsetOf("种国")));
  phrase.SetKey("zhongguo");
  ASSERT_EQ(dictionary.AdjustCiUsageWeight(phrase, 0), 1);
  FaultyOps ops(0, Fault::kFail);  // a full disk
  m_host.fileOps = &ops;
  m_host.nowSec = t + kIdleSaveDelaySec;
  EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), -1);
  EXPECT_TRUE(dictionary.LexiconDirty());
  m_host.fileOps = &SystemFileOps();
  EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec + 1), 0) << "waits before the next try";
  m_host.nowSec += kIdleSaveDelaySec;
  EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 1);
  EXPECT_FALSE(dictionary.LexiconDirty());
  EXPECT_EQ(m_host.Calls("note ").size(), 1u);
}

// A failed save is said beside the typing, never inside it: not while a
// word's keys are typed, nor while keys keep coming, however long ago the
// save failed; once the user rests, it is said once.
TEST_F(Save, AFailedSaveIsSaidOnlyOnceTheUserRests) {
  FaultyOps ops(0, Fault::kFail);  // a full disk
  m_host.fileOps = &ops;
  m_host.nowMs = 50000;
  ASSERT_EQ(Add("中国"), 1);
  m_host.fileOps = &NoWait();
  const struct {
    const char* keys;  // typed at nowMs
    uint32_t laterMs;  // when the idle work runs
    bool said;
  } steps[] = {
      {"zhong", kRestBeforeNoteMs * 3, false},  // a word being typed, the typist thinking
      {"\x1b", kRestBeforeNoteMs - 1, false},   // the word gone, keys still coming
      {"wo", 100, false},
      {"\x1b", kRestBeforeNoteMs, true},   // at rest
      {"", kRestBeforeNoteMs * 4, false},  // said once
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.keys) + ", idle " + std::to_string(step.laterMs) + " ms later");
    if (step.keys[0] == '\x1b')
      keyfeed::Press(keysym::kEscape);
    else
      keyfeed::Type(step.keys);
    EXPECT_EQ(dictionary.m_strKeySeq.IsEmpty(), step.keys[0] == '\x1b' || !step.keys[0]);
    m_host.nowMs += step.laterMs;
    m_host.calls.clear();
    dictionary.SaveLexiconWhenIdle(m_host.nowSec);
    EXPECT_EQ(m_host.Calls("note ").size(), step.said ? 1u : 0u);
    m_host.nowMs += 100;
  }
}

// Saves that fail every time (a program directory the user may not write)
// are tried again by the idle work for as long as kvr runs: each file's
// failure is said once, not every few seconds.
TEST_F(Save, ASaveThatAlwaysFailsIsSaidOncePerFile) {
  ASSERT_EQ(Add("中国"), 1);
  ASSERT_EQ(Add("种国"), 1);
  const std::vector<std::string> zhong = Lookup("zhong");
  dictionary.m_strKeySeq.Empty();  // no word is open
  ASSERT_GE(zhong.size(), 2u);
  typCharFatFmt phrase = typCharFatFmt::PhraseAt(static_cast<uint32_t>(OffsetOf("种国")));
  phrase.SetKey("zhongguo");
  FaultyOps ops(0, Fault::kFail);
  m_host.fileOps = &ops;
  m_host.calls.clear();
  for (int round = 0; round < 4; ++round) {
    // Something new learned each time: the phrase's weight and the order.
    dictionary.AdjustCiUsageWeight(phrase, 0);
    typCharFatFmt ch = choicetest::CharOf(zhong.back().c_str(), "zhong");
    dictionary.AdjustZiUsageWeight(ch);
    m_host.nowSec += kIdleSaveDelaySec;
    EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), -1);
  }
  m_host.fileOps = &SystemFileOps();
  // The file each line names: the name after the directory, before the
  // temporary's suffix or the reason.
  std::map<std::string, int> named;
  const std::vector<std::string> lines = m_host.Calls("diag ");
  for (const std::string& l : lines) {
    const std::string name = l.substr(l.find(m_dir.Path()) + m_dir.Path().size() + 1);
    ++named[name.substr(0, std::min(name.find(".tmp."), name.find(':')))];
  }
  EXPECT_EQ(named.count("flatAuto.dic"), 1u) << testing::PrintToString(lines);
  EXPECT_GE(named.size(), 2u) << "the lexicon's first file" << testing::PrintToString(lines);
  for (const auto& [file, n] : named) EXPECT_EQ(n, 1) << file;
  // What was learned is saved when the files may be written again.
  m_host.nowSec += kIdleSaveDelaySec;
  EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 1);
  EXPECT_FALSE(dictionary.LexiconDirty());
}

// A disk that fills after a save is met by whatever the user teaches
// next, and a pick is kept by the learned order alone. Whichever file
// fails first, its failure is said once the user rests; the other file's
// failure in the same run is not said again. Once both save, a new
// failure is a new run. (A pick first was never said at all: the order's
// failure stamped the run and asked for no note, and the lexicon's after
// it was no longer the run's first.)
TEST_F(Save, TheFirstFileToFailIsSaidWhicheverItIs) {
  typCharFatFmt phrase, pick;
  ASSERT_NO_FATAL_FAILURE(PhraseAndPick(phrase, pick));
  const struct {
    const char* name;
    bool pickFirst;  // the note names the learned order, else a lexicon file
  } cases[] = {{"a pick, then a phrase", true}, {"a phrase, then a pick", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      FaultyOps ops(0, Fault::kFail);
      m_host.fileOps = &ops;
      m_host.calls.clear();
      for (int lesson = 0; lesson < 2; ++lesson) {
        if ((lesson == 0) == c.pickFirst)
          dictionary.AdjustZiUsageWeight(pick);
        else
          dictionary.AdjustCiUsageWeight(phrase, 0);
        m_host.nowSec += kIdleSaveDelaySec;
        EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), -1);
        const std::vector<std::string> notes = m_host.Calls("note ");
        ASSERT_EQ(notes.size(), 1u) << "after lesson " << lesson;
        EXPECT_EQ(notes[0].find("flatAuto.dic") != std::string::npos, c.pickFirst) << notes[0];
      }
      m_host.fileOps = &NoWait();
      m_host.nowSec += kIdleSaveDelaySec;
      EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 1);
      EXPECT_FALSE(dictionary.LexiconDirty());
      EXPECT_FALSE(dictionary.m_bPyFlatDirty);
    }
  }
}

// A disk that fills, empties and fills again in one run, met by a pick
// (kept by the learned order alone), a phrase or both. Each time it fills
// after every save got through, the user hears of it again: the line on
// stderr and the note, once for that run of failures. (A pick's run was
// never over: its save cleared nothing of the run, so the next fill was
// neither told nor boxed.)
TEST_F(Save, ADiskThatFillsAgainAfterTheSavesGotThroughIsToldAgain) {
  typCharFatFmt phrase, pick;
  ASSERT_NO_FATAL_FAILURE(PhraseAndPick(phrase, pick));
  auto fullLines = [this] {
    int n = 0;
    for (const std::string& d : m_host.Calls("diag "))
      n += d.find(" free there; what kvr learns is kept in memory") != std::string::npos;
    return n;
  };
  const struct {
    const char* name;
    bool pick, phrase;
  } cases[] = {{"a pick", true, false}, {"a phrase", false, true}, {"both", true, true}};
  ForgetToldSaveFailures();  // what an earlier case told
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE("fill " + std::to_string(run));
      FaultyOps full(0, Fault::kFail);
      full.err = ENOSPC;
      m_host.fileOps = &full;
      m_host.calls.clear();
      for (int lesson = 0; lesson < 2; ++lesson) {
        if (c.pick) dictionary.AdjustZiUsageWeight(pick);
        if (c.phrase) dictionary.AdjustCiUsageWeight(phrase, 0);
        m_host.nowSec += kIdleSaveDelaySec;
        EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), -1);
        EXPECT_EQ(m_host.Calls("note ").size(), 1u) << "after lesson " << lesson;
        EXPECT_EQ(fullLines(), 1) << testing::PrintToString(m_host.Calls("diag "));
      }
      // Room again: the idle work saves it all, and says nothing.
      m_host.fileOps = &NoWait();
      m_host.calls.clear();
      m_host.nowSec += kIdleSaveDelaySec;
      EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 1);
      EXPECT_FALSE(dictionary.LexiconDirty());
      EXPECT_TRUE(m_host.calls.empty()) << testing::PrintToString(m_host.calls);
    }
  }
}

// The room a text names after "a save needs about ", in bytes (the figure
// is rounded up: "4.6 MB", "120 KB"); -1 when it names none.
double RoomNamed(const std::string& text) {
  const std::string lead = "a save needs about ";
  const size_t at = text.find(lead);
  if (at == std::string::npos) return -1;
  char* end = nullptr;
  const double n = std::strtod(text.c_str() + at + lead.size(), &end);
  if (std::strncmp(end, " MB free there", 14) == 0) return n * 1e6;
  if (std::strncmp(end, " KB free there", 14) == 0) return n * 1e3;
  return -1;
}

// On a full disk, the line and the note say how much room a save needs:
// room for a second copy of every file it writes (the lexicon's files,
// their sums and the learned order), from their sizes, rounded up. Before,
// neither said it, and a disk freed by less than that never saved.
TEST_F(Save, AFullDiskIsToldWithTheRoomASaveNeeds) {
  typCharFatFmt phrase, pick;
  ASSERT_NO_FATAL_FAILURE(PhraseAndPick(phrase, pick));
  const std::vector<std::string> written = {
      "CiZuFlat.igb", "pxcizudic.idx", "pycizudic.idx", "py2_3ZiCi1stZuMu.idx",
      "depend1.map",  "depend2.map",   "ciku.sums",     "flatAuto.dic"};
  ForgetToldSaveFailures();
  const struct {
    const char* name;
    int err;
    bool told;  // the room is named
  } cases[] = {
      {"no space", ENOSPC, true}, {"over quota", EDQUOT, true}, {"an I/O error", EIO, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double onDisk = 0;
    for (const std::string& name : written) {
      struct stat st;
      if (stat(Path(name.c_str()).c_str(), &st) == 0) onDisk += static_cast<double>(st.st_size);
    }
    ASSERT_GT(onDisk, 0);
    FaultyOps ops(0, Fault::kFail);
    ops.err = c.err;
    m_host.fileOps = &ops;
    m_host.calls.clear();
    dictionary.AdjustZiUsageWeight(pick);
    dictionary.AdjustCiUsageWeight(phrase, 0);
    m_host.nowSec += kIdleSaveDelaySec;
    EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), -1);
    const std::vector<std::string> lines = m_host.Calls("diag "), notes = m_host.Calls("note ");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(notes.size(), 1u);
    if (!c.told) {
      for (const std::string& line : lines) EXPECT_EQ(RoomNamed(line), -1) << line;
      EXPECT_EQ(RoomNamed(notes[0]), -1) << notes[0];
    } else {
      ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
      // At least the files' sizes, within the rounding (to whole blocks
      // of each copy, to the figure's last digit; and what the lesson
      // added in memory).
      const double room = RoomNamed(lines[0]);
      EXPECT_GE(room, onDisk) << lines[0];
      EXPECT_LT(room, onDisk + written.size() * 4096 + 100000 + 4096) << lines[0];
      EXPECT_EQ(RoomNamed(notes[0]), room) << notes[0];
    }
    m_host.fileOps = &NoWait();
    m_host.nowSec += kIdleSaveDelaySec;
    EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 1);
  }
}

enum class Op { kCreate, kWrite, kFsync, kClose, kRename, kLock };

// File operations that fail the first call of one kind with one errno and
// pass everything else to the system; counts the calls.
struct FailFirst : IFileOps {
  Op op;
  int err;
  int calls = 0;
  bool hit = false;
  FailFirst(Op o, int e) : op(o), err(e) {}
  bool Now(Op o) {
    ++calls;
    if (o != op || hit) return false;
    hit = true;
    errno = err;
    return true;
  }
  int Create(const char* p) override { return Now(Op::kCreate) ? -1 : NoWait().Create(p); }
  ssize_t Write(int fd, const void* d, size_t n) override {
    return Now(Op::kWrite) ? -1 : NoWait().Write(fd, d, n);
  }
  int Fchmod(int fd, mode_t m) override { return ++calls, NoWait().Fchmod(fd, m); }
  int Fsync(int fd) override { return Now(Op::kFsync) ? -1 : NoWait().Fsync(fd); }
  int Close(int fd) override {
    const bool fail = Now(Op::kClose);
    NoWait().Close(fd);
    return fail ? -1 : 0;
  }
  int Rename(const char* a, const char* b) override {
    return Now(Op::kRename) ? -1 : NoWait().Rename(a, b);
  }
  int SyncDir(const char* d) override { return ++calls, NoWait().SyncDir(d); }
  int Remove(const char* p) override { return ++calls, NoWait().Remove(p); }
};

int OpenDescriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n - 1;  // less the one that reads them
}

// A save that fails at any step, for any reason, is said once, after the
// save let go of everything: one note that names the file and the cause,
// shown by the idle work and not inside the key that learned; from inside
// the note (a host's box may run the idle work) nothing is saved and no
// second note opens; the files on disk are as they were; and the next save
// once the fault is gone gets through.
TEST_F(Save, AFailedSaveIsSaidOnceNamingItsCauseAfterLettingGoOfEverything) {
  const struct {
    const char* name;
    Op op;
    int err;
  } cases[] = {
      {"no room for the temporary file", Op::kCreate, ENOSPC},
      {"a full disk", Op::kWrite, ENOSPC},
      {"over quota", Op::kWrite, EDQUOT},
      {"an I/O error", Op::kWrite, EIO},
      {"a failed fsync", Op::kFsync, EIO},
      {"a failed close", Op::kClose, EIO},
      {"a failed rename", Op::kRename, ENOSPC},
      {"the lock kept by another program", Op::kLock, 0},
  };
  m_host.fileOps = &NoWait();
  const Snapshot old = Files();
  const std::string store = Path("CiZuFlat.igb");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(old);
    FailFirst ops(c.op, c.err);
    m_host.fileOps = &ops;
    const int descriptors = OpenDescriptors();
    int inBox = 0;
    m_host.onNote = [&](const std::string& text) {
      if (++inBox > 1) return;  // a note shown from inside the note
      const std::string cause =
          c.op == Op::kLock ? "another program is saving" : std::strerror(c.err);
      EXPECT_NE(text.find(cause), std::string::npos) << text;
      // The store, or the sums put in place before it.
      EXPECT_TRUE(text.find(store) != std::string::npos ||
                  text.find(Path(lexsums::kFileName)) != std::string::npos)
          << text;
      EXPECT_EQ(OpenDescriptors(), descriptors);
      const int fd = open(m_dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
      EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << "the lock is still held";
      close(fd);
      // A box's loop runs the idle work, long after the failure.
      const int before = ops.calls;
      const Snapshot disk = Files();
      EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec + 10 * kIdleSaveDelaySec), 0);
      EXPECT_EQ(ops.calls, before) << "a save started from the box";
      EXPECT_EQ(Files(), disk);
    };
    const int otherFd = c.op == Op::kLock ? open(m_dir.Path().c_str(), O_RDONLY | O_DIRECTORY) : -1;
    if (otherFd >= 0) {
      ASSERT_EQ(flock(otherFd, LOCK_EX), 0);
    }
    ASSERT_EQ(Add("中国人"), 1);
    if (otherFd >= 0) close(otherFd);
    EXPECT_TRUE(ops.hit || c.op == Op::kLock);
    EXPECT_EQ(OpenDescriptors(), descriptors) << "a descriptor left open";
    EXPECT_EQ(Files(), old);
    EXPECT_FALSE(StrayTemp());
    EXPECT_EQ(inBox, 0) << "said inside the key that learned";
    EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 0) << "not due yet";
    m_host.onNote = nullptr;
    EXPECT_EQ(inBox, 1);
    EXPECT_EQ(m_host.Calls("note ").size(), 1u);

    // Failing again, it is not said again.
    FaultyOps again(0, Fault::kFail);
    m_host.fileOps = &again;
    m_host.nowSec += kIdleSaveDelaySec;
    EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), -1);
    EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec + 1), 0);
    EXPECT_EQ(m_host.Calls("note ").size(), 1u);
    EXPECT_EQ(Files(), old);

    // The fault gone, the idle work saves, and the files load.
    m_host.fileOps = &NoWait();
    m_host.nowSec += kIdleSaveDelaySec;
    EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 1);
    EXPECT_FALSE(dictionary.LexiconDirty());
    EXPECT_NE(Files(), old);
    Restart();
    EXPECT_GT(OffsetOf("中国人"), 0);
  }
}

// A switch of input mode reloads the phrase indexes; when the save before
// it fails (a full disk), what was learned stays in memory and reaches the
// files with the next save.
TEST_F(Save, AFailedSaveBeforeAReloadKeepsWhatWasLearned) {
  ASSERT_EQ(Add("中国"), 1);
  ASSERT_EQ(Add("种国"), 1);
  const std::vector<std::string> onDisk = Lookup("zhongguo");
  typCharFatFmt phrase = typCharFatFmt::PhraseAt(static_cast<uint32_t>(OffsetOf("种国")));
  phrase.SetKey("zhongguo");
  for (int i = 0; i < 8 && Lookup("zhongguo") == onDisk; ++i)
    dictionary.AdjustCiUsageWeight(phrase, 0);
  const std::vector<std::string> learned = Lookup("zhongguo");
  ASSERT_NE(learned, onDisk) << "the weight moved the phrase";
  const Snapshot before = Files();
  FaultyOps ops(0, Fault::kFail);  // a full disk
  m_host.fileOps = &ops;
  EXPECT_EQ(dictionary.ReLoadCizuDics(0), 1);
  m_host.fileOps = &SystemFileOps();
  EXPECT_EQ(Files(), before);
  EXPECT_TRUE(dictionary.LexiconDirty());
  EXPECT_EQ(Lookup("zhongguo"), learned) << "the learned order is still in memory";
  EXPECT_EQ(dictionary.ReLoadCizuDics(0), 1);
  EXPECT_FALSE(dictionary.LexiconDirty());
  EXPECT_EQ(Lookup("zhongguo"), learned) << "saved, then reloaded from the files";
}

// A kvr that saves nothing into its folder (another kvr holds it, or this
// user may not write it) holds the lexicon it read at the start, whole,
// while the kvr that saves rewrites the files beside it: switching the
// method twice, filing its own queue and learning read nothing from disk,
// so no index read later names phrases of a store it never loaded (which
// the start check would call damage and turn phrases off for).
TEST_F(Save, AKvrThatSavesNothingNeverReadsTheLexiconAgain) {
  m_host.fileOps = &NoWait();
  const Snapshot old = Files();
  // The other kvr's saves: a phrase in the store and both indexes.
  ASSERT_EQ(Add("中国人"), 1);
  ASSERT_EQ(dictionary.m_arrNewCiQueue.GetSize(), 0) << "filed for both methods in one save";
  const Snapshot others = Files();
  ASSERT_NE(others.at("pxcizudic.idx"), old.at("pxcizudic.idx"));
  Reset(old);
  dictionary.KeepLexiconInMemory();
  ASSERT_NE(dictionary.m_pCiZuIdx[kXingMa], nullptr);
  ASSERT_NE(dictionary.m_pCiZuIdx[kPinYin], nullptr);
  const uint32_t storeLen = dictionary.m_nCiZuFlatLen;
  const std::vector<std::string> zhongguo = Lookup("zhongguo");
  ASSERT_FALSE(zhongguo.empty());
  for (const auto& [name, bytes] : others) {
    std::ofstream out(Path(name.c_str()), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  m_host.calls.clear();
  UseMethod(kXingMa);
  EXPECT_EQ(cfgInputManager.useCizu, 1);
  UseMethod(kPinYin);
  EXPECT_EQ(Lookup("zhongguo"), zhongguo);
  EXPECT_EQ(OffsetOf("中国人"), -1) << "the other's phrase read from disk";
  // Its own lesson, filed for the other method in memory; its saves fail
  // here as they are refused in a folder another kvr holds.
  FaultyOps refused(0, Fault::kFail);
  m_host.fileOps = &refused;
  ASSERT_EQ(Add("种国"), 1);
  m_host.nowSec += kIdleSaveDelaySec;
  dictionary.m_strKeySeq.Empty();
  dictionary.SaveLexiconWhenIdle(m_host.nowSec);
  const int at = OffsetOf("种国");
  ASSERT_GT(at, 0);
  EXPECT_GT(dictionary.m_nCiZuFlatLen, storeLen);
  const keyscan::KeyList px = keyscan::CiZuList(dictionary, kXingMa);
  for (const std::string& key : Keys("种国", kXingMa)) EXPECT_TRUE(Filed(px, key, at)) << key;
  UseMethod(kXingMa);
  UseMethod(kPinYin);
  EXPECT_NE(dictionary.m_pCiZuIdx[kXingMa], nullptr);
  for (const std::string& d : m_host.Calls("diag ")) {
    EXPECT_EQ(d.find("past the end"), std::string::npos) << d;
    EXPECT_EQ(d.find("damaged"), std::string::npos) << d;
  }
  m_host.fileOps = &NoWait();
  for (const auto& [name, bytes] : others)
    EXPECT_EQ(lexicontest::ReadFile(Path(name.c_str())), bytes);
  Reset(old);
}

// A new installation may replace the lexicon beside a kvr the user left
// running. That kvr never writes its old lexicon back over the new one:
// not at its next save, nor at the idle work's tries, a reload (a switch
// of method) or its end. It says so once, on stderr and in a note, and
// keeps what it learns in memory; started again, it takes the new lexicon
// and saves into it. A lexicon put back with the very same bytes (the
// same package installed again) is no replacement: saves go on.
TEST_F(Save, ALexiconReplacedUnderARunningKvrIsNeverWrittenOver) {
  m_host.fileOps = &NoWait();
  auto withSums = [this](Snapshot s) {
    s["ciku.sums"] = lexicontest::ReadFile(Path("ciku.sums"));
    return s;
  };
  const Snapshot shipped = withSums(Files());
  ASSERT_EQ(Add("中国"), 1);
  const Snapshot learned = withSums(Files());
  ASSERT_NE(learned, shipped);
  // As an installation puts a file in place: a new file renamed over it.
  auto install = [this](const Snapshot& files) {
    for (const auto& [name, bytes] : files) {
      const std::string p = Path(name.c_str()), tmp = p + ".new";
      std::ofstream(tmp, std::ios::binary | std::ios::trunc) << bytes;
      ASSERT_EQ(rename(tmp.c_str(), p.c_str()), 0) << p;
    }
  };
  auto onDisk = [&] { return withSums(Files()); };
  const struct {
    const char* name;
    const Snapshot* installed;
    bool replaced;
  } cases[] = {{"the same lexicon again", &learned, false}, {"another lexicon", &shipped, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    install(*c.installed);
    m_host.calls.clear();
    const char* phrase = c.replaced ? "种国" : "中国人";
    ASSERT_EQ(Add(phrase), 1);
    ASSERT_GT(OffsetOf(phrase), 0);
    const std::vector<std::string> said = m_host.Calls("diag ");
    const auto replacedLines = std::count_if(said.begin(), said.end(), [](const std::string& d) {
      return d.find("was replaced while kvr ran") != std::string::npos;
    });
    EXPECT_EQ(replacedLines, c.replaced ? 1 : 0) << testing::PrintToString(said);
    if (!c.replaced) {
      EXPECT_NE(onDisk(), *c.installed) << "saved into the same lexicon";
      continue;
    }
    EXPECT_EQ(onDisk(), shipped) << "the old lexicon written over the new one";
    // The idle work's tries, a switch of method and the end: nothing
    // written, one note, the lessons in memory until the end.
    m_host.nowSec += kIdleSaveDelaySec;
    dictionary.m_strKeySeq.Empty();
    EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), -1);
    m_host.nowSec += kIdleSaveDelaySec;
    EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), -1);
    const std::vector<std::string> notes = m_host.Calls("note ");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("replaced while kvr was running"), std::string::npos) << notes[0];
    UseMethod(kXingMa);
    UseMethod(kPinYin);
    EXPECT_GT(OffsetOf("中国"), 0) << "the lexicon in memory was dropped";
    EXPECT_GT(OffsetOf(phrase), 0);
    EXPECT_EQ(onDisk(), shipped);
    dictionary.CloseDictionary();
    EXPECT_EQ(onDisk(), shipped) << "written over at the end";
    // Started again: the new lexicon, saved into.
    gbInitDone = 0;
    dictionary.InitFirst();
    dictionary.InitDictionary();
    EXPECT_EQ(OffsetOf(phrase), -1);
    ASSERT_EQ(Add(phrase), 1);
    EXPECT_NE(onDisk(), shipped);
  }
}

// A new installation beside a running kvr removes the learned character
// order (it starts anew) and may keep the lexicon. That kvr never writes
// its order there again, whether the file was replaced, removed, or
// removed and made again by a kvr started in the new installation: not at
// the idle work's saves, a reload of the lists or its end. It says so once
// on stderr, and keeps what it learns in memory; the lexicon, which was
// kept, is saved as before. An order put back with the very same bytes is
// no replacement: saves go on. (Before, such a kvr wrote its order into
// the new installation at its next save.)
TEST_F(Save, ALearnedOrderReplacedUnderARunningKvrIsNeverWrittenAgain) {
  m_host.fileOps = &NoWait();
  const std::string order = Path("flatAuto.dic");
  ASSERT_EQ(Add("中国"), 1);
  ASSERT_EQ(Add("种国"), 1);
  const std::vector<std::string> zhong = Lookup("zhong");
  dictionary.m_strKeySeq.Empty();
  ASSERT_GE(zhong.size(), 3u);
  typCharFatFmt last = choicetest::CharOf(zhong.back().c_str(), "zhong");
  typCharFatFmt second = choicetest::CharOf(zhong[1].c_str(), "zhong");
  auto pickAndSave = [this](typCharFatFmt& ch) {
    EXPECT_EQ(dictionary.AdjustZiUsageWeight(ch), 1);
    m_host.nowSec += kIdleSaveDelaySec;
    dictionary.SaveLexiconWhenIdle(m_host.nowSec);
  };
  // As an installation puts a file in place: a new file renamed over it.
  auto install = [&order](const std::string& bytes) {
    const std::string tmp = order + ".new";
    std::ofstream(tmp, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(rename(tmp.c_str(), order.c_str()), 0);
  };
  pickAndSave(last);
  const std::string older = lexicontest::ReadFile(order);
  pickAndSave(second);
  const std::string learned = lexicontest::ReadFile(order);
  ASSERT_NE(learned, older);
  const Snapshot started = Disk();
  std::string saved;  // the order this run saved last
  const struct {
    const char* name;
    std::function<void()> act;
    const char* said;  // "" when it is no replacement
  } cases[] = {
      {"the same order again", [&] { install(saved); }, ""},
      {"another order", [&] { install(older); }, "was replaced while kvr ran"},
      {"removed", [&] { ASSERT_EQ(unlink(order.c_str()), 0); }, "was removed while kvr ran"},
      {"removed and made again",
       [&] {
         ASSERT_EQ(unlink(order.c_str()), 0);
         install(older);
       },
       "was replaced while kvr ran"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(started);
    pickAndSave(last);
    saved = lexicontest::ReadFile(order);
    ASSERT_NE(saved, learned) << "the pick was not saved";
    c.act();
    const std::string installed = lexicontest::ReadFile(order);
    const bool gone = access(order.c_str(), F_OK) != 0;
    m_host.calls.clear();
    pickAndSave(second);
    auto saidLines = [&] {
      int n = 0;
      for (const std::string& d : m_host.Calls("diag "))
        n += d.find("/flatAuto.dic " + std::string(*c.said ? c.said : "was ")) != std::string::npos;
      return n;
    };
    if (!*c.said) {
      EXPECT_EQ(saidLines(), 0) << testing::PrintToString(m_host.Calls("diag "));
      EXPECT_NE(lexicontest::ReadFile(order), installed) << "the pick was not saved";
      continue;
    }
    EXPECT_EQ(saidLines(), 1) << testing::PrintToString(m_host.Calls("diag "));
    auto unchanged = [&] {
      EXPECT_EQ(access(order.c_str(), F_OK) != 0, gone);
      if (!gone) {
        EXPECT_EQ(lexicontest::ReadFile(order), installed);
      }
    };
    unchanged();
    EXPECT_FALSE(dictionary.m_bPyFlatDirty) << "nothing left it may save";
    // The idle work's tries, a reload of the lists (a change of options)
    // and the end: nothing written, not said again; the order learned in
    // memory stays; the lexicon, not replaced, is saved.
    pickAndSave(last);
    EXPECT_EQ(m_host.Calls("note ").size(), 0u);
    const std::string lexicon = lexicontest::ReadFile(Path("CiZuFlat.igb"));
    ASSERT_EQ(Add("中国人"), 1);
    EXPECT_NE(lexicontest::ReadFile(Path("CiZuFlat.igb")), lexicon) << "the lexicon not saved";
    EXPECT_EQ(dictionary.InitKey2ChsDicPY(), 1);
    pickAndSave(second);
    dictionary.CloseDictionary();
    unchanged();
    EXPECT_EQ(saidLines(), 1) << testing::PrintToString(m_host.Calls("diag "));
    // Started again: the order on disk (or a new one), saved into.
    gbInitDone = 0;
    dictionary.InitFirst();
    dictionary.InitDictionary();
    const std::string now = lexicontest::ReadFile(order);
    pickAndSave(last);
    EXPECT_NE(lexicontest::ReadFile(order), now) << "a new start does not save its order";
  }
}

}  // namespace

// A store that is there but could not be loaded holds the user's phrases:
// no phrase is added then, so no save writes a new store over it. One that
// is missing or empty while the indexes name phrases is a lost store: new
// phrases would land where the indexes' old ones were, so none is added
// either. Only with indexes that name nothing is a store started afresh.
TEST_F(Save, AStoreThatCannotBeLoadedIsNeverReplaced) {
  const std::string store = Path("CiZuFlat.igb");
  const struct {
    const char* name;
    void (*make)(const std::string& path);
    bool emptyIndexes;
    int added;  // what adding a phrase returns
  } cases[] = {
      {"larger than offsets reach",
       [](const std::string& p) {
         ASSERT_EQ(truncate(p.c_str(), phrasestore::kOffsetLimit + 1), 0);
       },
       false, 0},
      {"a directory",
       [](const std::string& p) {
         ASSERT_EQ(unlink(p.c_str()), 0);
         ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
       },
       false, 0},
      {"missing", [](const std::string& p) { ASSERT_EQ(unlink(p.c_str()), 0); }, false, 0},
      {"empty", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 0), 0); }, false, 0},
      {"missing, indexes empty", [](const std::string& p) { ASSERT_EQ(unlink(p.c_str()), 0); },
       true, 1},
      {"empty, indexes empty", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 0), 0); },
       true, 1},
  };
  m_host.fileOps = &NoWait();
  const Snapshot old = Files();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(store);
    if (c.emptyIndexes)
      for (const char* idx : {"pycizudic.idx", "pxcizudic.idx", "py2_3ZiCi1stZuMu.idx"}) {
        std::ofstream out(Path(idx), std::ios::binary | std::ios::trunc);
        out << '\0';
      }
    struct stat before {};
    const bool existed = stat(store.c_str(), &before) == 0;
    m_host.calls.clear();
    Restart();
    EXPECT_EQ(Add("中国人"), c.added);
    if (c.added) {
      EXPECT_NE(OffsetOf("中国人"), -1);
    }
    dictionary.CloseDictionary();
    struct stat after {};
    const bool there = stat(store.c_str(), &after) == 0;
    if (c.added) {
      EXPECT_TRUE(there);
    } else {
      ASSERT_EQ(there, existed) << "the store was made or removed";
      if (there) {
        EXPECT_EQ(after.st_ino, before.st_ino) << "the store was replaced";
        EXPECT_EQ(after.st_size, before.st_size);
      }
      const std::vector<std::string> diags = m_host.Calls("diag ");
      ASSERT_EQ(diags.size(), 1u) << "one line";
      EXPECT_NE(diags[0].find("CiZuFlat.igb"), std::string::npos) << diags[0];
      EXPECT_NE(diags[0].find("phrase typing is off"), std::string::npos) << diags[0];
    }
    EXPECT_FALSE(StrayTemp());
    if (there && S_ISDIR(after.st_mode)) {
      ASSERT_EQ(rmdir(store.c_str()), 0);
    }
    Reset(old);
  }
}

// What stands in the place of a file of the set may be no file: a pipe, a
// folder, a link to a pipe, there at the start or put there while kvr
// runs. It is left as it is, and what can be saved without it is: a
// phrase learned is found again after a restart on the same files, or a
// line said it would not be kept. Which of the two each file gives is
// what a user meets at the restart: only without the store or the pinyin
// index does pinyin type no learned phrase. The set saved beside it is
// one the next start reads right: the file's own bytes put back in its
// place (a copy the user kept), no file is named damaged. Before, an
// odd ciku.sums or any odd file of the set held every file back, saying
// only that the file was left as it is.
TEST_F(Save, AFileOfTheSetThatIsNoFileIsLeftAsItIsAndTheRestIsSaved) {
  enum class Kind { kPipe, kFolder, kLinkToPipe };
  const struct {
    Kind kind;
    const char* name;
    unsigned type;  // what lstat finds at the file's place
  } kinds[] = {{Kind::kPipe, "a pipe", S_IFIFO},
               {Kind::kFolder, "a folder", S_IFDIR},
               {Kind::kLinkToPipe, "a link to a pipe", S_IFLNK}};
  const struct {
    const char* file;
    bool typedAgain;
  } files[] = {{"CiZuFlat.igb", false},        {"pxcizudic.idx", true}, {"pycizudic.idx", false},
               {"py2_3ZiCi1stZuMu.idx", true}, {"depend1.map", true},   {"depend2.map", true},
               {lexsums::kFileName, true}};
  // What a line says of a lesson it will not keep, in the save's words or
  // in those of a start that found the file unusable.
  const char* const notKept[] = {"kept for this session only", "no phrase is learned",
                                 "phrases are off"};
  m_host.fileOps = &NoWait();
  dictionary.CloseDictionary();
  Snapshot shipped = Files();
  shipped[lexsums::kFileName] = lexicontest::ReadFile(Path(lexsums::kFileName));
  const auto clear = [](const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      rmdir(path.c_str());
    else
      unlink(path.c_str());
    unlink((path + ".pipe").c_str());
  };
  const auto restore = [&] {
    for (const auto& [name, bytes] : shipped) {
      clear(Path(name.c_str()));
      if (bytes != "<missing>") WriteBytes(Path(name.c_str()), bytes);
    }
  };
  const auto place = [](const std::string& path, Kind kind) {
    unlink(path.c_str());
    switch (kind) {
      case Kind::kPipe: return mkfifo(path.c_str(), 0644) == 0;
      case Kind::kFolder: return mkdir(path.c_str(), 0755) == 0;
      case Kind::kLinkToPipe:
        return mkfifo((path + ".pipe").c_str(), 0644) == 0 &&
               symlink((path + ".pipe").c_str(), path.c_str()) == 0;
    }
    return false;
  };
  const auto start = [this] {
    m_host.calls.clear();
    gbInitDone = 0;
    dictionary.InitFirst();
    dictionary.InitDictionary();
    dictionary.m_strKeySeq.Empty();
  };
  for (const auto& f : files) {
    for (const auto& k : kinds) {
      for (const bool running : {false, true}) {
        SCOPED_TRACE(std::string(f.file) + ": " + k.name +
                     (running ? " while kvr runs" : " at the start"));
        const std::string path = Path(f.file);
        restore();
        if (!running) {
          ASSERT_TRUE(place(path, k.kind));
        }
        start();
        if (running) {
          ASSERT_TRUE(place(path, k.kind));
        }
        Add("中国");
        // The session ends: the queue is filed and everything saved.
        dictionary.CloseDictionary();
        const std::vector<std::string> session = m_host.Calls("diag ");
        std::vector<std::string> said = session;
        EXPECT_TRUE(m_host.Calls("note ").empty()) << "a box, though nothing will be tried again";
        EXPECT_FALSE(StrayTemp());
        struct stat st {};
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, k.type) << "not left as it was";
        if (running && std::string(f.file) != lexsums::kFileName) {
          // The save's one line, naming the file once.
          size_t naming = 0;
          for (const std::string& line : said) naming += line.find(path) != std::string::npos;
          EXPECT_EQ(naming, 1u) << testing::PrintToString(said);
        }
        // Started again with it still in place.
        start();
        const bool typed = lookuptest::Contains(Lookup("zhongguo"), "中国");
        dictionary.m_strKeySeq.Empty();
        for (const std::string& line : m_host.Calls("diag ")) said.push_back(line);
        bool told = false;
        for (const std::string& line : said)
          for (const char* words : notKept)
            told = told ||
                   (line.find(path) != std::string::npos && line.find(words) != std::string::npos);
        EXPECT_TRUE(typed || told) << "lost in silence: " << testing::PrintToString(said);
        EXPECT_EQ(typed, f.typedAgain) << testing::PrintToString(said);
        if (running && !f.typedAgain) {
          // Said in the session that found it, not only at the next start.
          bool then = false;
          for (const std::string& line : session)
            then = then || (line.find(path) != std::string::npos &&
                            line.find("kept for this session only") != std::string::npos);
          EXPECT_TRUE(then) << testing::PrintToString(session);
        }
        // Its own bytes back in its place: the set is whole.
        dictionary.CloseDictionary();
        clear(path);
        if (shipped.at(f.file) != "<missing>") WriteBytes(path, shipped.at(f.file));
        start();
        for (const std::string& line : m_host.Calls("diag ")) {
          EXPECT_EQ(line.find("damaged"), std::string::npos) << line;
          EXPECT_EQ(line.find("does not fit"), std::string::npos) << line;
        }
        dictionary.CloseDictionary();
      }
    }
  }
  restore();
  start();
}

// The last commit before a rest has no next key to close its cycle: what
// it teaches (a built phrase, the rise of a chosen phrase, of a chosen
// character) is learned once the keys rest and is on disk then, without
// another key; the cycle stays open for a re-choice, and closing it later
// learns nothing twice. Each survives a restart.
TEST_F(Save, TheLastCommitIsLearnedAndSavedOnceTheKeysRest) {
  std::vector<std::string> zhong;
  const std::vector<LessonCase> cases = ThreeLessons(zhong);
  ASSERT_EQ(cases.size(), 3u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_host.nowMs += 60000;
    dictionary.m_tmLastKeyMs = m_host.nowMs;  // the commit's key
    c.commit();
    const Snapshot before = Disk();
    EXPECT_TRUE(dictionary.LastCommitUnlearned());
    m_host.nowMs += kRestBeforeNoteMs - 1000;
    EXPECT_EQ(dictionary.SecondsToIdleSave(m_host.nowSec), 1u);
    EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 0) << "the keys do not rest yet";
    EXPECT_EQ(Disk(), before);
    m_host.nowMs += 1000;
    EXPECT_EQ(dictionary.SecondsToIdleSave(m_host.nowSec), 0u);
    EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 1);
    const Snapshot after = Disk();
    EXPECT_NE(after.at(c.file), before.at(c.file));
    EXPECT_FALSE(dictionary.LastCommitUnlearned());
    EXPECT_EQ(dictionary.m_tmCiKuChanged, 0u) << "saved";
    EXPECT_EQ(dictionary.m_bPyFlatDirty, 0) << "saved";
    EXPECT_GE(dictionary.m_nReSelState, 0) << "the cycle stays open for a re-choice";
    dictionary.ResetReSelectionData();
    EXPECT_EQ(dictionary.m_tmCiKuChanged, 0u) << "learned twice";
    EXPECT_EQ(dictionary.m_bPyFlatDirty, 0) << "learned twice";
    EXPECT_EQ(Disk(), after);
  }
  Restart();
  EXPECT_GT(OffsetOf("中文"), 0);
  EXPECT_EQ(Lookup("zhongguo").front(), "种国");
  EXPECT_NE(Lookup("zhong").back(), zhong.back()) << "it rose";
}

// The last commit's cycle closed between words with no key of its own:
// the focus went elsewhere, or the client reset its context as it closed
// its window or ended. What it taught is saved once the keys rest, on the
// clock of the commit's own key, as when nothing closed the cycle; it
// waited for the idle save of learning changed a while ago instead, some
// 10 seconds after the word, and a kill at 8 seconds lost it. A built
// phrase is saved as it is added.
TEST_F(Save, ALessonTheClientTakesWithItIsSavedOnceTheKeysRest) {
  std::vector<std::string> zhong;
  const std::vector<LessonCase> cases = ThreeLessons(zhong);
  ASSERT_EQ(cases.size(), 3u);
  struct Closer {
    const char* name;
    void (*close)();
  } const closers[] = {
      {"the focus goes", [] { dictionary.DoThingsAtLoseActive(); }},
      {"the client goes", [] { dictionary.ResetChnInput(1, 0, 0); }},
  };
  for (const Closer& closer : closers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(closer.name) + ", " + c.name);
      m_host.nowMs += 60000;
      m_host.nowSec += 60;
      dictionary.m_tmLastKeyMs = m_host.nowMs;  // the commit's key
      c.commit();
      const Snapshot before = Disk();
      m_host.nowMs += 1000;
      m_host.nowSec += 1;
      closer.close();
      EXPECT_FALSE(dictionary.LastCommitUnlearned());
      EXPECT_LT(dictionary.m_nReSelState, 0) << "the cycle is closed";
      if (std::string(c.file) == "CiZuFlat.igb") {
        EXPECT_GT(OffsetOf("中文"), 0);
        EXPECT_FALSE(dictionary.LexiconDirty()) << "saved as it was added";
        continue;
      }
      // (Learned a second time, the weights may come out as they were:
      // what is dirty, not the bytes, tells what waits for a save.)
      EXPECT_TRUE(dictionary.LexiconDirty()) << "learned";
      EXPECT_EQ(Disk(), before) << "saved inside the focus change";
      m_host.nowMs += kRestBeforeNoteMs - 2000;
      m_host.nowSec += kRestBeforeNoteMs / 1000 - 2;
      EXPECT_EQ(dictionary.SecondsToIdleSave(m_host.nowSec), 1u);
      EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 0) << "the keys do not rest yet";
      EXPECT_EQ(Disk(), before);
      m_host.nowMs += 1000;
      m_host.nowSec += 1;
      EXPECT_EQ(dictionary.SecondsToIdleSave(m_host.nowSec), 0u);
      EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 1);
      EXPECT_FALSE(dictionary.LexiconDirty()) << "saved";
      EXPECT_EQ(dictionary.SecondsToIdleSave(m_host.nowSec), 0xffffffffu) << "nothing waits";
    }
  }
  Restart();
  EXPECT_GT(OffsetOf("中文"), 0);
  EXPECT_EQ(Lookup("zhongguo").front(), "种国");
  EXPECT_NE(Lookup("zhong").back(), zhong.back()) << "it rose";
}

// A re-choice after the rest that changes the built phrase is learned as
// well, when the cycle closes.
TEST_F(Save, ARechoiceAfterTheRestLearnsTheRechosenPhrase) {
  dictionary.m_strPendingCi = ToGbk("中");
  dictionary.m_strPendingCiTail = ToGbk("文");
  dictionary.m_nPendingCiMethod = kPinYin;
  m_host.nowMs = 90000;
  dictionary.m_tmLastKeyMs = m_host.nowMs - kRestBeforeNoteMs;
  EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 1);
  EXPECT_GT(OffsetOf("中文"), 0);
  dictionary.m_strPendingCiTail = ToGbk("人");
  EXPECT_TRUE(dictionary.LastCommitUnlearned());
  dictionary.ResetReSelectionData();
  EXPECT_GT(OffsetOf("中人"), 0);
  EXPECT_FALSE(dictionary.LastCommitUnlearned());
}

// Saves run between words, never while a word is open: not at the key of
// the next word that closes the last commit's cycle and learns it, and
// not while that word's keys rest, however long. What it learned is saved
// as soon as the word ends. Each lesson: a phrase built, a phrase chosen,
// a character chosen (the character order alone).
TEST_F(Save, NoSaveRunsWhileAWordIsOpenEvenWhenItsKeysRest) {
  std::vector<std::string> zhong;
  const std::vector<LessonCase> cases = ThreeLessons(zhong);
  ASSERT_EQ(cases.size(), 3u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_host.nowMs += 60000;
    m_host.nowSec += 60;
    dictionary.m_tmLastKeyMs = m_host.nowMs;  // the commit's key
    c.commit();
    const Snapshot before = Disk();
    // The next word's first keys close the cycle and learn; the word stays
    // open while the user pauses, far past every delay.
    keyfeed::Type("wen");
    ASSERT_FALSE(dictionary.m_strKeySeq.IsEmpty());
    EXPECT_FALSE(dictionary.LastCommitUnlearned()) << "learned at the key";
    for (int pause : {1, 6, 30, 600}) {
      SCOPED_TRACE(pause);
      m_host.nowMs += pause * 1000;
      m_host.nowSec += pause;
      EXPECT_EQ(dictionary.SecondsToIdleSave(m_host.nowSec), 0xffffffffu);
      EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 0);
      EXPECT_EQ(Disk(), before) << "saved inside the word";
    }
    // The word ends: saved at once, keys resting or not.
    keyfeed::Press(' ');
    ASSERT_TRUE(dictionary.m_strKeySeq.IsEmpty());
    EXPECT_EQ(dictionary.SecondsToIdleSave(m_host.nowSec), 0u);
    EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 1);
    EXPECT_NE(Disk().at(c.file), before.at(c.file));
    EXPECT_EQ(dictionary.m_tmCiKuChanged, 0u) << "saved";
    EXPECT_EQ(dictionary.m_bPyFlatDirty, 0) << "saved";
    dictionary.ResetReSelectionData();
    dictionary.SaveLexiconWhenIdle(m_host.nowSec + 1000);
  }
  Restart();
  EXPECT_GT(OffsetOf("中文"), 0);
  EXPECT_EQ(Lookup("zhongguo").front(), "种国");
  EXPECT_NE(Lookup("zhong").back(), zhong.back()) << "it rose";
}

// A phrase built and learned at the next word's first key waits for that
// word's end; the save at its end takes it into the shape-code index too,
// however short the word, not in a later save a kill may never let come.
TEST_F(Save, APhraseHeldForTheWordsEndReachesEveryIndexInItsSave) {
  std::vector<std::string> zhong;
  const std::vector<LessonCase> cases = ThreeLessons(zhong);
  ASSERT_EQ(cases.size(), 3u);
  m_host.nowMs += 60000;
  m_host.nowSec += 60;
  dictionary.m_tmLastKeyMs = m_host.nowMs;
  cases[0].commit();  // a phrase built
  const Snapshot before = Disk();
  keyfeed::Type("wen");
  ASSERT_FALSE(dictionary.LastCommitUnlearned());
  m_host.nowMs += 1000;
  m_host.nowSec += 1;
  keyfeed::Press(' ');
  ASSERT_TRUE(dictionary.m_strKeySeq.IsEmpty());
  EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 1);
  EXPECT_EQ(dictionary.m_arrNewCiQueue.GetSize(), 0);
  const Snapshot after = Disk();
  EXPECT_NE(after.at("CiZuFlat.igb"), before.at("CiZuFlat.igb"));
  EXPECT_NE(after.at("pxcizudic.idx"), before.at("pxcizudic.idx"));
}

// A session that ends (SIGTERM: the engine is closed) with a word open
// saves what that word's first key learned.
TEST_F(Save, TheEndOfTheSessionSavesWhatAWordStillOpenHeld) {
  std::vector<std::string> zhong;
  const std::vector<LessonCase> cases = ThreeLessons(zhong);
  ASSERT_EQ(cases.size(), 3u);
  cases[0].commit();  // a phrase built
  const Snapshot before = Disk();
  keyfeed::Type("wen");
  ASSERT_FALSE(dictionary.m_strKeySeq.IsEmpty());
  EXPECT_GT(OffsetOf("中文"), 0) << "learned at the key";
  ASSERT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec + 600), 0);
  EXPECT_EQ(Disk(), before) << "saved inside the word";
  Restart();
  EXPECT_GT(OffsetOf("中文"), 0);
}

// Learning waiting for the idle save (the character order, changed a while
// ago) waits for the word's end as well, then goes once it is due.
TEST_F(Save, AnIdleSaveWaitsForTheEndOfTheWord) {
  const std::vector<std::string> zhong = Lookup("zhong");
  ASSERT_GE(zhong.size(), 2u);
  typCharFatFmt ch = choicetest::CharOf(zhong.back().c_str(), "zhong");
  ASSERT_EQ(dictionary.AdjustZiUsageWeight(ch), 1);
  dictionary.m_strKeySeq.Empty();
  const std::string flat = lexicontest::ReadFile(Path("flatAuto.dic"));
  m_host.nowMs = 300000;
  keyfeed::Type("wen");
  ASSERT_FALSE(dictionary.m_strKeySeq.IsEmpty());
  m_host.nowSec += kIdleSaveDelaySec;
  m_host.nowMs += 1000;
  EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 0) << "inside a word";
  m_host.nowMs += 10 * kRestBeforeNoteMs;
  m_host.nowSec += 10 * kRestBeforeNoteMs / 1000;
  EXPECT_EQ(dictionary.SecondsToIdleSave(m_host.nowSec), 0xffffffffu);
  EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 0) << "the keys rest, the word is open";
  EXPECT_EQ(lexicontest::ReadFile(Path("flatAuto.dic")), flat);
  keyfeed::Press(' ');
  ASSERT_TRUE(dictionary.m_strKeySeq.IsEmpty());
  EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 1) << "between words";
  EXPECT_NE(lexicontest::ReadFile(Path("flatAuto.dic")), flat);
}

// On a full disk the save of the last commit's lesson fails once the keys
// rest, and it is said then, in the same turn of the idle work: one note,
// one line for the file.
TEST_F(Save, TheFailedSaveOfTheLastCommitIsSaidOnceTheKeysRest) {
  FaultyOps ops(0, Fault::kFail);
  m_host.fileOps = &ops;
  dictionary.m_strPendingCi = ToGbk("中");
  dictionary.m_strPendingCiTail = ToGbk("文");
  dictionary.m_nPendingCiMethod = kPinYin;
  m_host.nowMs = 90000;
  dictionary.m_tmLastKeyMs = m_host.nowMs - kRestBeforeNoteMs;
  m_host.calls.clear();
  EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), -1);
  EXPECT_EQ(m_host.Calls("note ").size(), 1u);
  EXPECT_EQ(m_host.Calls("diag ").size(), 1u) << testing::PrintToString(m_host.calls);
  m_host.fileOps = &NoWait();
  m_host.nowSec += kIdleSaveDelaySec;
  EXPECT_EQ(dictionary.SaveLexiconWhenIdle(m_host.nowSec), 1) << "saved once space is back";
  EXPECT_EQ(m_host.Calls("note ").size(), 1u);
  Restart();
  EXPECT_GT(OffsetOf("中文"), 0);
}
