// The lexicon as one set: what one lesson changes reaches the disk in one
// save, ciku.sums lists every file as it is on disk at every step of that
// save, and a damaged file is named (and never written back) while the
// healthy ones beside it are used.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/formats/LexiconSums.h"
#include "engine/formats/PhraseStoreFormat.h"
#include "tests/engine/LexiconFixture.h"
#include "tests/support/TestPaths.h"

namespace {

using lexicontest::Lexicon;
using lexicontest::ReadFile;

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// System file operations, counting the renames onto ciku.sums and
// optionally ending the process at the n-th operation.
struct CountingOps : IFileOps {
  int sumsRenames = 0;
  int killAt = 0;
  int count = 0;
  void Step() {
    if (killAt != 0 && ++count == killAt) _exit(7);
  }
  int Create(const char* p) override {
    Step();
    return SystemFileOps().Create(p);
  }
  ssize_t Write(int fd, const void* d, size_t n) override {
    Step();
    return SystemFileOps().Write(fd, d, n);
  }
  int Fchmod(int fd, mode_t m) override {
    Step();
    return SystemFileOps().Fchmod(fd, m);
  }
  int Fsync(int) override {
    Step();
    return 0;
  }
  int Close(int fd) override {
    Step();
    return SystemFileOps().Close(fd);
  }
  int Rename(const char* a, const char* b) override {
    Step();
    if (strstr(b, lexsums::kFileName)) ++sumsRenames;
    return SystemFileOps().Rename(a, b);
  }
  int SyncDir(const char*) override {
    Step();
    return 0;
  }
  int Remove(const char* p) override { return SystemFileOps().Remove(p); }
};

class LexiconSet : public Lexicon {
 protected:
  // What ciku.sums says of each set file on disk (kUnlisted for a missing
  // file that is not listed either).
  std::vector<std::pair<std::string, lexsums::Verdict>> Verdicts() const {
    lexsums::Sums sums;
    std::string fault;
    EXPECT_TRUE(lexsums::Parse(ReadFile(Path(lexsums::kFileName)), sums, fault)) << fault;
    std::vector<std::pair<std::string, lexsums::Verdict>> out;
    for (const std::string& f : lexsums::SetFiles()) {
      const std::string bytes = ReadFile(Path(f.c_str()));
      if (bytes == "<missing>") continue;
      const lexsums::Entry e =
          lexsums::EntryOf(f, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      out.emplace_back(f, lexsums::Judge(sums, e));
    }
    return out;
  }
  // A start after a kill: nothing left in memory is saved first.
  void RestartAfterKill() {
    dictionary.m_arrNewCiQueue.RemoveAll();
    dictionary.m_tmCiKuChanged = 0;
    dictionary.m_bCiZuFlatDirty = dictionary.m_bShouZiMuIdxDirty = dictionary.m_bDependDirty = 0;
    dictionary.m_bCiZuIdxDirty[0] = dictionary.m_bCiZuIdxDirty[1] = 0;
    Restart();
  }
  bool FiledUnderAll(const char* utf8, int method) {
    const int at = OffsetOf(utf8);
    if (at <= 0) return false;
    const auto m = static_cast<typInputMethod>(method);
    if (!dictionary.m_pCiZuIdx[m] && !dictionary.LoadKey2IdxIntoCizuDic(m, 1)) return false;
    const std::vector<std::string> keys = Keys(utf8, method);
    if (keys.empty()) return false;
    for (const std::string& k : keys)
      if (!Filed(keyscan::CiZuList(dictionary, m), k, at)) return false;
    return true;
  }
  // The diagnostic lines that call a set file damaged or doubt it, by
  // file.
  std::vector<std::string> Blamed() const {
    std::vector<std::string> out;
    for (const std::string& line : m_host.Calls("diag ")) {
      for (const std::string& f : lexsums::SetFiles()) {
        const std::string path = Path(f.c_str());
        if (line.find(path + " is damaged") != std::string::npos ||
            line.find(path + " does not fit") != std::string::npos ||
            line.find("one of the two") != std::string::npos)
          if (std::find(out.begin(), out.end(), f) == out.end() &&
              line.find(path) != std::string::npos)
            out.push_back(f);
      }
    }
    return out;
  }
};

// A phrase built in one method is filed into the other method's index by
// the save that stores it: a kill right after that save keeps it there.
TEST_F(LexiconSet, ALessonReachesEveryIndexInOneSave) {
  struct Case {
    const char* phrase;
    int builtIn;
  } const cases[] = {{"中文", kPinYin}, {"国人", kXingMa}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    CountingOps ops;
    m_host.fileOps = &ops;
    ASSERT_EQ(Add(c.phrase, c.builtIn), 1);
    m_host.fileOps = &SystemFileOps();
    EXPECT_EQ(ops.sumsRenames, 2) << "one save: the sums before and after its files";
    EXPECT_EQ(dictionary.m_arrNewCiQueue.GetSize(), 0) << "nothing waits in memory";
    for (const auto& [file, verdict] : Verdicts())
      EXPECT_EQ(verdict, lexsums::Verdict::kAsWritten) << file;
    RestartAfterKill();
    EXPECT_TRUE(m_host.Calls("diag ").empty()) << testing::PrintToString(m_host.Calls("diag "));
    EXPECT_TRUE(FiledUnderAll(c.phrase, kPinYin));
    EXPECT_TRUE(FiledUnderAll(c.phrase, kXingMa));
  }
  // The other method finds it by its keys after the kill.
  UseMethod(kXingMa);
  cfgInputManager.useCizu = 1;
  dictionary.ReLoadCizuDics(0);
  const std::vector<std::string> got = Lookup(Keys("中文", kXingMa)[0].c_str());
  EXPECT_NE(std::find(got.begin(), got.end(), std::string("中文")), got.end());
}

// A change of weights only keeps every file's size: a kill between the
// renames must not make the next start take a healthy file for a damaged
// one, at any step.
TEST_F(LexiconSet, AKillAtAnyStepOfASameSizeSaveBlamesNoFile) {
  ASSERT_EQ(Add("中文"), 1);  // the maps and the sums hold every file
  const std::string pyBefore = ReadFile(Path("pycizudic.idx"));
  const std::string sumsBefore = ReadFile(Path(lexsums::kFileName));
  int steps = 0;
  for (int n = 1; n < 100; ++n) {
    SCOPED_TRACE(n);
    WriteBytes(Path("pycizudic.idx"), pyBefore);
    WriteBytes(Path(lexsums::kFileName), sumsBefore);
    RestartAfterKill();
    ASSERT_NE(dictionary.m_pCiZuIdx[kPinYin], nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CountingOps ops;
      ops.killAt = n;
      m_host.fileOps = &ops;
      // Raise the weight of the first entry of the first key.
      unsigned char* idx = dictionary.m_pCiZuIdx[kPinYin];
      uint32_t p = 1;
      while (!(idx[p] & 0x80)) ++p;
      idx[p + 3] = static_cast<unsigned char>((idx[p + 3] + 1) & 0x1F);
      dictionary.m_bCiZuIdxDirty[kPinYin] = 1;
      dictionary.m_tmCiKuChanged = m_host.nowSec;
      dictionary.SaveCiKuDirtyData();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(ReadFile(Path("pycizudic.idx")).size(), pyBefore.size());
    m_host.calls.clear();
    RestartAfterKill();
    EXPECT_TRUE(Blamed().empty()) << testing::PrintToString(m_host.Calls("diag "));
    EXPECT_EQ(dictionary.m_bCiZuIdxRefused[kPinYin], 0);
    if (WEXITSTATUS(status) == 0) {
      steps = n;
      break;
    }
  }
  EXPECT_GT(steps, 6) << "every step of the save was tried";
}

// The set of the damage tests: learned phrases in every file, the maps
// included, and ciku.sums over all of them.
class Damage : public LexiconSet {
 protected:
  void SetUp() override {
    LexiconSet::SetUp();
    ASSERT_EQ(Add("中国"), 1);
    ASSERT_EQ(Add("文华中"), 1);
    ASSERT_EQ(Add("中国人民", kXingMa), 1);
    m_shapeKey = Keys("中国", kXingMa).at(0);
    dictionary.CloseDictionary();
    for (const std::string& f : lexsums::SetFiles()) m_good[f] = ReadFile(Path(f.c_str()));
    m_goodSums = ReadFile(Path(lexsums::kFileName));
  }
  void PutBack() {
    for (const auto& [f, bytes] : m_good) {
      WriteBytes(Path(f.c_str()), bytes);
      unlink(Path((f + ".damaged").c_str()).c_str());
    }
    WriteBytes(Path(lexsums::kFileName), m_goodSums);
  }
  // A start on the set as it is now; the lines it said are in m_host.
  void Start() {
    m_host.calls.clear();
    gbInitDone = 0;
    dictionary.InitFirst();
    dictionary.InitDictionary();
  }
  void Flip(const std::string& file, size_t at, uint8_t mask) {
    std::string bytes = m_good.at(file);
    ASSERT_LT(at, bytes.size());
    bytes[at] = static_cast<char>(bytes[at] ^ mask);
    WriteBytes(Path(file.c_str()), bytes);
  }
  // Where the damaged bytes of file are kept: a map is put aside (and
  // learning starts a new one), any other file stays in its place.
  std::string Kept(const std::string& file) const {
    const bool map = file.find(".map") != std::string::npos;
    return ReadFile(Path((map ? file + ".damaged" : file).c_str()));
  }
  // After a start on a damaged file: it is named and nothing else is, and
  // learning and saving leave it as it is on disk.
  void ExpectNamedAndKept(const std::string& file, const std::string& damaged) {
    EXPECT_EQ(Blamed(), std::vector<std::string>{file})
        << testing::PrintToString(m_host.Calls("diag "));
    Add("种国");
    Add("钟华", kXingMa);
    dictionary.SaveCiKuDirtyData();
    dictionary.CloseDictionary();
    EXPECT_EQ(Kept(file), damaged) << "written back";
  }
  // Offset of the first byte of text's stored copy in the store file.
  size_t StoreOffsetOf(const char* utf8) const {
    std::string plain = m_good.at("CiZuFlat.igb");
    phrasestore::ScrambleBlocks(reinterpret_cast<const uint8_t*>(plain.data()),
                                reinterpret_cast<uint8_t*>(&plain[0]), plain.size());
    const std::string want = std::string(1, '\0') + lexicontest::ToGbk(utf8).GetString() + '\0';
    const size_t at = plain.find(want);
    EXPECT_NE(at, std::string::npos) << utf8;
    return at + 1;
  }
  // Where key starts in an index file.
  size_t KeyOffset(const std::string& file, const std::string& key) const {
    const std::string& img = m_good.at(file);
    const size_t w = file == "pxcizudic.idx" ? 3 : 4;
    size_t pos = file == "pycizudic.idx" ? 1 : 0;
    while (pos < img.size() && img[pos] != 0) {
      const size_t start = pos;
      while (!(static_cast<uint8_t>(img[pos]) & 0x80)) ++pos;
      if (img.compare(start, pos - start, key) == 0) return start;
      while (pos < img.size() && (static_cast<uint8_t>(img[pos]) & 0x80)) pos += w;
    }
    ADD_FAILURE() << key << " not in " << file;
    return 0;
  }
  std::map<std::string, std::string> m_good;
  std::string m_goodSums;
  std::string m_shapeKey;  // a shape-code key of 中国
};

// The flips the issue found, on the fixture: each is named as the file it
// is in, with ciku.sums and without it.
TEST_F(Damage, EachFlipIsNamedAsTheFileItIsIn) {
  struct Case {
    const char* what;
    std::string file;
    size_t at;
    uint8_t mask;
    bool caughtWithoutSums;
  };
  const std::string store = "CiZuFlat.igb", py = "pycizudic.idx", px = "pxcizudic.idx";
  const size_t renmin = KeyOffset(py, "renmin");
  const size_t zhongguo = KeyOffset(py, "zhongguo");
  const size_t wenhua = KeyOffset(py, "wenhuazhong");
  const std::vector<Case> cases = {
      // A character of a stored phrase turned into another ideograph (翠竹
      // to 磀竹): the indexes that name it are healthy.
      {"store: 人 of 人民 into another ideograph", store, StoreOffsetOf("人民") + 1, 0x01, false},
      {"store: the lead byte of 民", store, StoreOffsetOf("人民") + 2, 0x80, true},
      // Keys with bytes kvr never writes (desheng}en, hushaN, xihai!n).
      {"pinyin key ren}in", py, renmin + 3, 0x10, true},
      {"pinyin key renmiN", py, renmin + 5, 0x20, true},
      {"pinyin key wenhu!zhong", py, wenhua + 6, 0x40, true},
      // A key of other syllables (hejin to hejil).
      {"pinyin key zhongguk", py, zhongguo + 7, 0x04, false},
      // An entry of another phrase (金銮殿 under heweishe): its offset
      // byte flipped.
      {"pinyin entry of renmin", py, renmin + 6 + 2, 0x02, false},
      {"shape-code entry", px, KeyOffset(px, m_shapeKey) + m_shapeKey.size() + 2, 0x04, false},
      {"an association map", "depend1.map", 6, 0x01, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutBack();
    Flip(c.file, c.at, c.mask);
    const std::string damaged = ReadFile(Path(c.file.c_str()));
    Start();
    ExpectNamedAndKept(c.file, damaged);
    // Without ciku.sums (a lexicon of an older kvr) only its content can
    // tell; a flip it cannot tell from a sound file is used as it reads.
    PutBack();
    Flip(c.file, c.at, c.mask);
    unlink(Path(lexsums::kFileName).c_str());
    Start();
    const std::vector<std::string> blamed = Blamed();
    if (c.caughtWithoutSums) {
      EXPECT_NE(std::find(blamed.begin(), blamed.end(), c.file), blamed.end())
          << testing::PrintToString(m_host.Calls("diag "));
    }
    for (const std::string& f : blamed)
      EXPECT_TRUE(f == c.file || f == store) << f << " blamed for a flip in " << c.file;
    dictionary.CloseDictionary();
  }
}

// A good copy of another size put in place of a file is judged by its
// content and used; one of the listed size whose sum differs is named.
TEST_F(Damage, AReplacedFileOfAnotherSizeIsUsed) {
  PutBack();
  // The pinyin index as shipped, before the learned phrases.
  WriteBytes(Path("pycizudic.idx"),
             ReadFile(lookuptest::FixtureDir("lexicon_dict") + "/pycizudic.idx"));
  Start();
  EXPECT_TRUE(Blamed().empty()) << testing::PrintToString(m_host.Calls("diag "));
  EXPECT_EQ(dictionary.m_bCiZuIdxRefused[kPinYin], 0);
  ASSERT_EQ(Add("种国"), 1);
  dictionary.CloseDictionary();
  for (const auto& [file, verdict] : Verdicts())
    EXPECT_EQ(verdict, lexsums::Verdict::kAsWritten) << file << ": listed anew by the save";
}

// Every single-bit flip of a sample over the whole set is named as the
// file it is in; a damaged ciku.sums blames no file.
TEST_F(Damage, RandomSingleBitFlipsAreAllNamed) {
  std::mt19937 rng(73);
  for (const std::string& file : lexsums::SetFiles()) {
    const size_t n = m_good.at(file).size();
    // Every byte of the small files, a sample of the store.
    const size_t step = std::max<size_t>(1, n / 40);
    for (size_t at = 0; at < n; at += step) {
      const uint8_t mask = static_cast<uint8_t>(1u << (rng() % 8));
      SCOPED_TRACE(file + " byte " + std::to_string(at) + " mask " + std::to_string(mask));
      PutBack();
      Flip(file, at, mask);
      const std::string damaged = ReadFile(Path(file.c_str()));
      Start();
      EXPECT_EQ(Blamed(), std::vector<std::string>{file})
          << testing::PrintToString(m_host.Calls("diag "));
      Add("种国");
      dictionary.CloseDictionary();
      EXPECT_EQ(Kept(file), damaged) << "written back";
    }
  }
  for (size_t at = 0; at < m_goodSums.size(); at += 7) {
    SCOPED_TRACE("ciku.sums byte " + std::to_string(at));
    PutBack();
    std::string bytes = m_goodSums;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x08);
    WriteBytes(Path(lexsums::kFileName), bytes);
    Start();
    EXPECT_TRUE(Blamed().empty()) << testing::PrintToString(m_host.Calls("diag "));
    EXPECT_EQ(m_host.Calls("diag ").size(), 1u) << "the sums file is said damaged";
    ASSERT_EQ(Add("种国"), 1);
    dictionary.CloseDictionary();
    for (const auto& [file, verdict] : Verdicts())
      EXPECT_EQ(verdict, lexsums::Verdict::kAsWritten) << file << ": written again";
  }
}

// The flips found in the shipped lexicon (two store bytes whose phrases
// turned into others, 翠竹 into 磀竹 and 白木耳 into 罢木耳, once blamed on
// the healthy shape-code index; an index byte that filed 金銮殿 under
// heweishe): each is named as the file it is in, the others are used.
class ShippedDamage : public lookuptest::Engine {};

TEST_F(ShippedDamage, TheFlipsOnceMissedOrMisblamedAreNamed) {
  const struct {
    const char* file;
    size_t at;
    uint8_t mask;
  } cases[] = {
      {"CiZuFlat.igb", 299932, 0x80},
      {"CiZuFlat.igb", 621370, 0x02},
      {"pycizudic.idx", 392121, 0x01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.at));
    Start(kvrtest::DistDir(), lookuptest::PinYinSettings());
    std::string bytes = ReadFile(Path(c.file));
    ASSERT_LT(c.at, bytes.size());
    bytes[c.at] = static_cast<char>(bytes[c.at] ^ c.mask);
    WriteBytes(Path(c.file), bytes);
    dictionary.CloseDictionary();
    m_host.calls.clear();
    gbInitDone = 0;
    dictionary.InitFirst();
    dictionary.InitDictionary();
    const std::vector<std::string> lines = m_host.Calls("diag ");
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_NE(lines[0].find(Path(c.file) + " is damaged"), std::string::npos) << lines[0];
    const bool store = std::string(c.file) == "CiZuFlat.igb";
    EXPECT_EQ(dictionary.m_bCiZuFlatRefused != 0, store);
    EXPECT_EQ(dictionary.m_bCiZuIdxRefused[kXingMa], 0) << "the shape-code index is sound";
    EXPECT_EQ(dictionary.m_bCiZuIdxRefused[kPinYin] != 0, !store);
    dictionary.CloseDictionary();
    EXPECT_EQ(ReadFile(Path(c.file)), bytes) << "written back";
  }
}

}  // namespace
