/*
 * Tests the dictionary engine's start-up, table loading and saving of its files against the mini
 * dictionaries that minidics writes into a scratch folder per test. The fixture points the engine
 * host at that folder and at a RecordingHost, which captures diagnostics and lets a test swap the
 * file operations. It also resets the global cfgInputManager and gbInitDone. Start runs InitFirst
 * then InitDictionary, Restart closes before starting, and TearDown closes the global dictionary
 * before unhooking the host. Tests then read the dictionary's fields and the files on disk: which
 * tables loaded, which diagnostics were sent, and how the learned character order file
 * flatAuto.dic is written, kept, or left in place when a save fails.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/CChnChars.h"
#include "engine/EngineHost.h"
#include "engine/formats/JiaMiJieMi.h"
#include "tests/engine/EngineStart.h"
#include "tests/engine/MiniDics.h"
#include "tests/engine/RecordingHost.h"
#include "tests/support/FileText.h"
#include "tests/support/TestPaths.h"

namespace {

// True for any existing path, including a folder.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The settings a profile without [Config] gives.
typInputSettings ProfileDefaults() { return enginetest::ShippedSettings(); }

// Each test works in its own copy of the mini dictionaries.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The trailing slash matters: tests build paths as dataDir + name.
    m_host.dataDir = m_dir.Path() + "/";
    SetEngineHost(&m_host);
    cfgInputManager = ProfileDefaults();
    // Cleared so the next InitFirst does its first-time set-up.
    gbInitDone = 0;
  }
  void TearDown() override {
    // Closes before the host goes away. Closing can write the learned order back through the host,
    // as the dirty-list test shows.
    dictionary.CloseDictionary();
    SetEngineHost(nullptr);
  }
  std::string Path(const char* name) const { return m_dir.File(name); }
  void Write(const char* name, const std::string& bytes) { minidics::Write(Path(name), bytes); }
  void Start() {
    dictionary.InitFirst();
    dictionary.InitDictionary();
  }
  void Restart() {
    dictionary.CloseDictionary();
    Start();
  }
  // The diagnostics the host received.
  std::vector<std::string> Diags() const { return m_host.Calls("diag "); }

  kvrtest::ScratchDir m_dir;
  RecordingHost m_host;
};

// Walks a loaded key list from the key's two-key bucket as a lookup does.
bool FoundFromBucket(const unsigned char* data, uint32_t len, const uint32_t* table, bool pyKeys,
                     int entryLen, const std::string& key) {
  // The key's first two keys select a bucket, and the table gives the offset of its first entry.
  // Entries are sorted, so the walk stops at the first larger key.
  uint32_t pos = table[CChnChars::GetArrPosForIndexVal(key.c_str())];
  // A zero byte or the buffer's end ends the list.
  while (pos < len && data[pos]) {
    const uint32_t start = pos;
    while (data[pos] && data[pos] < 0x80) ++pos;
    const std::string k(reinterpret_cast<const char*>(data + start), pos - start);
    if (k == key) return true;
    // Keys are read as runs of bytes below 0x80. What follows is skipped: 4 bytes for a syllable
    // list, or else records of entryLen bytes for as long as each starts with a high byte.
    if (k > key) return false;
    if (pyKeys)
      pos += 4;
    else
      while (data[pos] & 0x80) pos += static_cast<uint32_t>(entryLen);
  }
  return false;
}

}  // namespace

// A method is not installed when its phrase index and its character list
// are both absent; a lost phrase index alone turns only its phrases off and
// never changes the method the profile names.
TEST_F(EngineTest, InstalledMethodsFollowTheIndexAndCharacterFiles) {
  struct Case {
    const char* what;
    bool px, py;          // phrase indexes there
    bool pxList, pyList;  // chdicres.bin, gbkflat.dic there
    int method, useCizu;
    int wantMissing, wantMethod, wantUseCizu;
    bool wantPxTables, wantPyTables;
  } const cases[] = {
      {"both, pinyin", true, true, true, true, 1, 1, kBothInstalled, 1, 1, true, true},
      {"both, shape code", true, true, true, true, 0, 1, kBothInstalled, 0, 1, true, true},
      {"both, shape code without phrases", true, true, true, true, 0, 0, kBothInstalled, 0, 0, true,
       true},
      {"no pxcizudic.idx", false, true, true, true, 0, 0, kBothInstalled, 0, 0, true, true},
      {"no pxcizudic.idx, shape code with phrases", false, true, true, true, 0, 1, kBothInstalled,
       0, 0, true, true},
      {"no pxcizudic.idx nor chdicres.bin", false, true, false, true, 0, 0, kXingMaMissing, 1, 1,
       false, true},
      {"no pycizudic.idx", true, false, true, true, 1, 1, kBothInstalled, 1, 1, true, true},
      {"no pycizudic.idx nor gbkflat.dic", true, false, true, false, 1, 1, kPinYinMissing, 0, 1,
       true, false},
      {"neither index", false, false, true, true, 1, 1, kBothInstalled, 1, 1, true, true},
      {"neither, no shape-code list", false, false, false, true, 0, 0, kXingMaMissing, 1, 1, false,
       true},
  };
  // Each case rewrites the whole set, then removes the lists it lacks and the learned order, so
  // flatAuto.dic is always made anew.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    minidics::Options o;
    o.xingMaIndex = c.px;
    o.pinYinIndex = c.py;
    remove(Path("pxcizudic.idx").c_str());
    remove(Path("pycizudic.idx").c_str());
    minidics::WriteAll(m_host.dataDir, o);
    if (!c.pxList) remove(Path("chdicres.bin").c_str());
    if (!c.pyList) remove(Path("gbkflat.dic").c_str());
    remove(Path("flatAuto.dic").c_str());
    cfgInputManager = ProfileDefaults();
    cfgInputManager.InputMthd = c.method;
    cfgInputManager.useCizu = c.useCizu;
    dictionary.CloseDictionary();
    Start();
    // Only a missing character list marks a method missing. Without chdicres.bin the profile's
    // shape code gives way to pinyin (method 1), and without gbkflat.dic pinyin gives way to
    // method 0. A missing index alone only clears useCizu for shape code.
    EXPECT_EQ(dictionary.m_nEngineMissing, c.wantMissing);
    EXPECT_EQ(cfgInputManager.InputMthd, c.wantMethod);
    EXPECT_EQ(cfgInputManager.useCizu, c.wantUseCizu);
    EXPECT_EQ(dictionary.m_mapCh2KeysPX.GetCount() > 0, c.wantPxTables);
    EXPECT_EQ(dictionary.m_pKey2Chs[kXingMa] != nullptr, c.wantPxTables);
    EXPECT_EQ(dictionary.m_pKey2ChsDic2->GetCount() > 0, c.wantPxTables);
    EXPECT_EQ(dictionary.m_mapCh2PYs.GetCount() > 0, c.wantPyTables);
    EXPECT_EQ(dictionary.m_pPyFlat != nullptr, c.wantPyTables);
    EXPECT_EQ(dictionary.m_pShouZiMuIdx != nullptr, c.wantPyTables);
    EXPECT_EQ(!dictionary.m_str1KeyPy[0].IsEmpty(), c.wantPyTables);
    // Only the current method's index is in memory, and only when wanted.
    const int m = c.wantMethod;
    // The pinyin index loads whenever its file is there. The shape-code index loads only with
    // useCizu on.
    const bool idxWanted = m == kPinYin || c.wantUseCizu;
    EXPECT_EQ(dictionary.m_pCiZuIdx[m] != nullptr, idxWanted && (m == kPinYin ? c.py : c.px));
    // The other method's index is never in memory.
    EXPECT_EQ(dictionary.m_pCiZuIdx[1 - m], nullptr);
    EXPECT_NE(dictionary.m_pCiZuFlat, nullptr);
    EXPECT_EQ(gbInitDone, 1);
    // Every table is sound: the page size matches the method.
    EXPECT_EQ(dictionary.m_nPageSize, m == kPinYin ? 10 : 8);
  }
}

// A folder or a pipe in the index's place: refused unopened (a pipe would
// hold the start for good), named as damaged, and the phrases it serves
// are off.
TEST_F(EngineTest, UnreadableShapeCodeIndexSwitchesPhrasesOff) {
  const struct {
    const char* kind;
    int (*make)(const char* path);
  } cases[] = {{"a folder", [](const char* p) { return mkdir(p, 0755); }},
               {"a pipe", [](const char* p) { return mkfifo(p, 0600); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Rewriting the set restores files changed by the previous case, then the index is swapped for
    // a folder or a pipe.
    minidics::WriteAll(m_host.dataDir);
    const std::string index = Path("pxcizudic.idx");
    remove(index.c_str());
    ASSERT_EQ(c.make(index.c_str()), 0);
    cfgInputManager.InputMthd = kXingMa;
    cfgInputManager.useCizu = 1;
    m_host.calls.clear();
    // Set to 0 again so InitFirst repeats its first-time set-up on each pass.
    gbInitDone = 0;
    Start();
    EXPECT_EQ(dictionary.m_nEngineMissing, kBothInstalled);
    EXPECT_EQ(cfgInputManager.useCizu, 0);
    EXPECT_EQ(dictionary.m_pCiZuIdx[kXingMa], nullptr);
    EXPECT_EQ(dictionary.m_nCiZuIdxLen[kXingMa], 0u);
    // Exactly one diagnostic, naming both the damage and its effect.
    ASSERT_EQ(Diags().size(), 1u);
    EXPECT_NE(Diags()[0].find("pxcizudic.idx is damaged (it is " + std::string(c.kind) + ")"),
              std::string::npos)
        << Diags()[0];
    EXPECT_NE(Diags()[0].find("shape-code phrases are off"), std::string::npos) << Diags()[0];
    dictionary.CloseDictionary();
    remove(index.c_str());
  }
}

TEST_F(EngineTest, PhraseStoreIsUnscrambledPerBlock) {
  minidics::WriteAll(m_host.dataDir);
  for (size_t n : {512u, 513u, 1025u}) {
    SCOPED_TRACE(n);
    std::string plain(n, '\0');
    // Every 7th byte is 0 and the rest are high bytes, so phrases are runs of 6 high bytes (three
    // two-byte characters) ended by a zero.
    for (size_t i = 0; i < n; ++i) plain[i] = static_cast<char>(i % 7 == 6 ? 0 : 0xB0 + i % 13);
    // Whole characters, the last phrase ended by its zero byte.
    plain[n - 1] = 0;
    // If (n−1) mod 7 is odd, byte n−2 would be a lone lead, so it is zeroed too. For n = 513: 512
    // mod 7 is 1, so bytes 511 and 512 are both 0.
    if ((n - 1) % 7 % 2 == 1) plain[n - 2] = 0;
    // Scrambled by the rule itself: byte i of a block with key byte i mod 55.
    std::string disk = plain;
    // Sizes 512, 513 and 1025 cover one exact block, one byte past a block, and one byte past two
    // blocks, since the key restarts at each 512-byte block.
    for (size_t i = 0; i < n; ++i) disk[i] = static_cast<char>(plain[i] ^ pattern[(i % 512) % 55]);
    Write("CiZuFlat.igb", disk);
    dictionary.InitFirst();
    ASSERT_EQ(dictionary.LoadFlatCizuDic(), 1);
    ASSERT_EQ(dictionary.m_nCiZuFlatLen, n);
    EXPECT_EQ(memcmp(dictionary.m_pCiZuFlat, plain.data(), n), 0);
    // The loaded buffer carries kPadBytes zeros past its length.
    for (int i = 0; i < kPadBytes; ++i) ASSERT_EQ(dictionary.m_pCiZuFlat[n + i], 0);
  }
}

TEST_F(EngineTest, PhraseStoreRefusals) {
  struct Case {
    const char* what;
    bool present;
    size_t size;
    const char* diag;
  } const cases[] = {
      {"missing", false, 0, "CiZuFlat.igb is missing; phrase typing is off"},
      {"empty", true, 0, "CiZuFlat.igb is damaged (it is empty); phrase typing is off"},
      {"damaged", true, 100, "CiZuFlat.igb is damaged ("},
  };
  minidics::WriteAll(m_host.dataDir);  // indexes that name phrases
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    remove(Path("CiZuFlat.igb").c_str());
    // The damaged case is 100 bytes of 'x', which do not unscramble to valid phrases.
    if (c.present) Write("CiZuFlat.igb", std::string(c.size, 'x'));
    m_host.calls.clear();
    dictionary.InitFirst();
    // Every refusal returns 0, leaves no buffer and a zero length, and sends one diagnostic.
    EXPECT_EQ(dictionary.LoadFlatCizuDic(), 0);
    EXPECT_EQ(dictionary.m_pCiZuFlat, nullptr);
    EXPECT_EQ(dictionary.m_nCiZuFlatLen, 0u);
    ASSERT_EQ(Diags().size(), 1u);
    EXPECT_NE(Diags()[0].find(c.diag), std::string::npos) << Diags()[0];
  }
}

TEST_F(EngineTest, WeightedPinYinIndexIsDetectedByItsFirstByte) {
  for (bool weighted : {false, true}) {
    SCOPED_TRACE(weighted);
    minidics::Options o;
    o.weightedPinYin = weighted;
    minidics::WriteAll(m_host.dataDir, o);
    Restart();
    const unsigned char* idx = dictionary.m_pCiZuIdx[kPinYin];
    ASSERT_NE(idx, nullptr);
    // A weighted index has 4-byte entries and an unweighted one 3, chosen by whether the first
    // byte is 0x80 or above.
    EXPECT_EQ(dictionary.m_nCiZuIdxEntryLen[kPinYin], weighted ? 4 : 3);
    EXPECT_EQ(idx[0] >= 0x80, weighted) << "the header byte stays in the buffer";
    // The length is the whole file, header byte included.
    EXPECT_EQ(dictionary.m_nCiZuIdxLen[kPinYin],
              kvrtest::ReadFileText(Path("pycizudic.idx")).size());
    // Every phrase of the index is found from its bucket, offsets counted
    // after the header byte.
    const unsigned char* records = idx + (weighted ? 1 : 0);
    for (const minidics::Phrase& p : minidics::Phrases())
      EXPECT_TRUE(FoundFromBucket(records, dictionary.m_nCiZuIdxLen[kPinYin],
                                  dictionary.m_pCiZuIdx2Keys[kPinYin], false, weighted ? 4 : 3,
                                  p.pyKey))
          << p.pyKey;
  }
}

TEST_F(EngineTest, EveryKeyListIsFoundFromItsTwoKeyTable) {
  minidics::WriteAll(m_host.dataDir);
  Start();
  const auto& syl = minidics::Syllables();
  for (const std::string& s : syl)
    EXPECT_TRUE(FoundFromBucket(dictionary.m_pKey2Chs[kPinYin], dictionary.m_nKey2ChsLen[kPinYin],
                                dictionary.m_pZiIdx2Keys[kPinYin], true, 4, s))
        << s;
  for (size_t i = 0; i < syl.size(); ++i)
    for (int j = 0; j < minidics::kCharsPerSyllable; ++j)
      EXPECT_TRUE(FoundFromBucket(dictionary.m_pKey2Chs[kXingMa], dictionary.m_nKey2ChsLen[kXingMa],
                                  dictionary.m_pZiIdx2Keys[kXingMa], false, 2,
                                  minidics::ShapeCode(i, j)));
  for (const minidics::Phrase& p : minidics::Phrases())
    EXPECT_TRUE(FoundFromBucket(dictionary.m_pShouZiMuIdx, dictionary.m_nShouZiMuIdxLen,
                                dictionary.m_pShouZiMuIdx2Keys, false, 4, p.initials))
        << p.initials;
  // Switching to shape code in Chinese input loads its index in its place.
  cfgInputManager.InputMthd = kXingMa;
  // Argument 0 reloads only the indexes, and the pinyin index is dropped as shape code's is
  // loaded.
  EXPECT_EQ(dictionary.ReLoadCizuDics(0), 1);
  ASSERT_NE(dictionary.m_pCiZuIdx[kXingMa], nullptr);
  EXPECT_EQ(dictionary.m_pCiZuIdx[kPinYin], nullptr);
  for (const minidics::Phrase& p : minidics::Phrases())
    EXPECT_TRUE(FoundFromBucket(dictionary.m_pCiZuIdx[kXingMa], dictionary.m_nCiZuIdxLen[kXingMa],
                                dictionary.m_pCiZuIdx2Keys[kXingMa], false, 3, p.pxKey));
}

TEST_F(EngineTest, LoadedTablesHoldWhatTheGeneratorWrote) {
  minidics::WriteAll(m_host.dataDir);
  Start();
  const std::string ch = minidics::Char(2, 1);
  // Characters key the maps as a 16-bit value with the first byte low.
  const uint16_t key =
      static_cast<uint16_t>(static_cast<uint8_t>(ch[0]) | (static_cast<uint8_t>(ch[1]) << 8));
  int32_t rank = 0;
  ASSERT_TRUE(dictionary.m_mapCh2Usage.Lookup(key, rank));
  // The rank the generator gives character 1 of syllable 2: 2 × 3 + 1 + 1 = 8.
  EXPECT_EQ(rank, 2 * 3 + 1 + 1);
  CStringArray codes;
  ASSERT_TRUE(dictionary.m_mapCh2KeysPX.Lookup(key, codes));
  EXPECT_STREQ(codes[0], minidics::ShapeCode(2, 1).c_str());
  ASSERT_TRUE(dictionary.m_mapCh2KeysPY.Lookup(key, codes));
  EXPECT_STREQ(codes[0], "an");
  typArrPYs pys;
  ASSERT_TRUE(dictionary.m_mapCh2PYs.Lookup(key, pys));
  EXPECT_STREQ(pys.readings[0], "an");
  // A tone mask has bit t−1 for tone t: tones 2 and 5 give bits 1 and 4, which is 18.
  EXPECT_EQ(pys.tones[0], (1 << 1) | (1 << 4));  // tones 2 and 5
  typArrPYsDiaoInOrder ordered;
  ASSERT_TRUE(dictionary.m_mapCh2PYsDiaoInOrder.Lookup(key, ordered));
  // In order, tones are 3-bit fields from the low end: 2 | 5 << 3 is 42.
  EXPECT_EQ(ordered.tones[0], 2 | (5 << 3));
  CString sole;
  // A shape code plus "z" maps to the single character for that code.
  ASSERT_TRUE(dictionary.m_pKey2ChsDic2->Lookup((minidics::ShapeCode(2, 1) + "z").c_str(), sole));
  EXPECT_STREQ(sole, ch.c_str());
  EXPECT_STREQ(dictionary.m_str1KeyPy[0],
               (minidics::Char(3, 0) + minidics::Char(3, 1) + minidics::Char(4, 0)).c_str());
  // The single-key table is indexed by letter minus 'b', so 'z' is slot 24.
  EXPECT_STREQ(dictionary.m_str1KeyPy['z' - 'b'], minidics::Char(22, 0).c_str());
  // A clean start sends no diagnostic.
  EXPECT_TRUE(Diags().empty()) << Diags()[0];
}

TEST_F(EngineTest, FirstStartWritesTheLearnedOrderOnceAsThreeByteEntries) {
  minidics::WriteAll(m_host.dataDir);
  const std::string gbk = kvrtest::ReadFileText(Path("gbkflat.dic"));
  ASSERT_FALSE(Exists(Path("flatAuto.dic")));
  Start();
  const std::string file = kvrtest::ReadFileText(Path("flatAuto.dic"));
  // The list, then its checksum (engine/formats/LearnedOrderFormat.h).
  ASSERT_EQ(file.size(), gbk.size() / 2 * 3 + 1 + 8);
  const std::string learned = file.substr(0, file.size() - 8);
  EXPECT_EQ(file.substr(learned.size(), 4), "kvrS");
  for (size_t i = 0; i < gbk.size() / 2; ++i) {
    EXPECT_EQ(learned.substr(i * 3, 2), gbk.substr(i * 2, 2));
    // The third byte of each entry, its learned weight, starts at 0.
    EXPECT_EQ(learned[i * 3 + 2], 0);
  }
  EXPECT_EQ(learned.back(), 0);
  EXPECT_EQ(dictionary.m_nPyFlatEntryLen, 3);
  EXPECT_EQ(dictionary.m_bPyFlatDirty, 0);
  EXPECT_FALSE(Exists(Path("flatAuto.dic.tmp")));

  // A second start reads it as it is (here as an older kvr wrote it,
  // without the checksum); a learned weight survives.
  std::string weighted = learned;
  // Byte 5 is the weight of the second entry (1 × 3 + 2).
  weighted[5] = 9;
  Write("flatAuto.dic", weighted);
  Restart();
  EXPECT_EQ(dictionary.m_nPyFlatLen, weighted.size());
  EXPECT_EQ(dictionary.m_pPyFlat[5], 9);
  // A clean list is not saved on start, so the file keeps the form it was read in.
  EXPECT_EQ(kvrtest::ReadFileText(Path("flatAuto.dic")), weighted) << "not rewritten";

  // Learning marks it dirty; close writes it back.
  dictionary.m_pPyFlat[8] = 4;
  dictionary.m_bPyFlatDirty = 1;
  dictionary.CloseDictionary();
  EXPECT_EQ(kvrtest::ReadFileText(Path("flatAuto.dic"))[8], 4);
}

TEST_F(EngineTest, FixedAndManualOrdersKeepTwoByteEntries) {
  minidics::WriteAll(m_host.dataDir);
  // Order 1 (fixed) and 2 (manual) read 2-byte entries and never make flatAuto.dic. Only the
  // manual order makes flatAdjust.dic.
  for (int order : {1, 2}) {
    SCOPED_TRACE(order);
    cfgInputManager.candidateOrderChoice = order;
    Restart();
    EXPECT_EQ(dictionary.m_nPyFlatEntryLen, 2);
    EXPECT_EQ(dictionary.m_nPyFlatLen, kvrtest::ReadFileText(Path("gbkflat.dic")).size());
    EXPECT_EQ(Exists(Path("flatAdjust.dic")), order == 2)
        << "the manual order is made from gbkflat.dic";
    EXPECT_FALSE(Exists(Path("flatAuto.dic")));
  }
}

// Every operation goes to the system except Rename, which fails with EIO. A save can therefore
// write its new data but never put it in place of the old file.
struct FailingOps : IFileOps {
  int Create(const char* p) override { return SystemFileOps().Create(p); }
  ssize_t Write(int fd, const void* d, size_t n) override {
    return SystemFileOps().Write(fd, d, n);
  }
  int Fchmod(int fd, mode_t m) override { return SystemFileOps().Fchmod(fd, m); }
  int Fsync(int fd) override { return SystemFileOps().Fsync(fd); }
  int Close(int fd) override { return SystemFileOps().Close(fd); }
  int Rename(const char*, const char*) override {
    errno = EIO;
    return -1;
  }
  int SyncDir(const char* d) override { return SystemFileOps().SyncDir(d); }
  int Remove(const char* p) override { return SystemFileOps().Remove(p); }
};

TEST_F(EngineTest, AFailedSaveLeavesTheOldLearnedOrderAndStaysDirty) {
  minidics::WriteAll(m_host.dataDir);
  Start();
  const std::string before = kvrtest::ReadFileText(Path("flatAuto.dic"));
  FailingOps failing;
  m_host.fileOps = &failing;
  dictionary.m_pPyFlat[2] = 7;
  dictionary.m_bPyFlatDirty = 1;
  // The save reports 0, the old file stays as it was, and the list stays dirty, so the next save,
  // with the real operations, writes weight 7 at byte 2.
  EXPECT_EQ(dictionary.SavePyDic(), 0);
  EXPECT_EQ(kvrtest::ReadFileText(Path("flatAuto.dic")), before);
  EXPECT_EQ(dictionary.m_bPyFlatDirty, 1);
  m_host.fileOps = &SystemFileOps();
  EXPECT_EQ(dictionary.SavePyDic(), 1);
  EXPECT_EQ(kvrtest::ReadFileText(Path("flatAuto.dic"))[2], 7);
  EXPECT_EQ(dictionary.m_bPyFlatDirty, 0);
}

TEST_F(EngineTest, AFailedFirstSaveLeavesNoNarrowLearnedFile) {
  minidics::WriteAll(m_host.dataDir);
  FailingOps failing;
  m_host.fileOps = &failing;
  // The first start's write fails too: no file is left, yet the list in memory already has 3-byte
  // entries and stays dirty.
  Start();
  EXPECT_FALSE(Exists(Path("flatAuto.dic")));
  EXPECT_EQ(dictionary.m_nPyFlatEntryLen, 3);
  EXPECT_EQ(dictionary.m_bPyFlatDirty, 1) << "kept for the next save";
  m_host.fileOps = &SystemFileOps();
  // Closing with working operations writes the full-size file: characters × 3 + 1 + 8 bytes.
  dictionary.CloseDictionary();
  EXPECT_EQ(kvrtest::ReadFileText(Path("flatAuto.dic")).size(),
            kvrtest::ReadFileText(Path("gbkflat.dic")).size() / 2 * 3 + 1 + 8);
}

TEST_F(EngineTest, SaveAfterAnOrderChangeWritesWhereTheListCameFrom) {
  minidics::WriteAll(m_host.dataDir);
  Start();
  dictionary.m_pPyFlat[2] = 5;
  dictionary.m_bPyFlatDirty = 1;
  // The option dialog stores the new order, then saves, then reloads.
  cfgInputManager.candidateOrderChoice = 1;
  // Although the option now names the fixed order, the save still goes to flatAuto.dic, where the
  // loaded list came from.
  EXPECT_EQ(dictionary.SavePyDic(), 1);
  EXPECT_EQ(kvrtest::ReadFileText(Path("flatAuto.dic"))[2], 5);
  dictionary.InitKey2ChsDicPY();
  EXPECT_EQ(dictionary.m_nPyFlatEntryLen, 2);
  // The fixed list is never written.
  dictionary.m_bPyFlatDirty = 1;
  // After reloading as the fixed order, a dirty list is not saved (0), and gbkflat.dic keeps its
  // 144 bytes.
  EXPECT_EQ(dictionary.SavePyDic(), 0);
  EXPECT_EQ(kvrtest::ReadFileText(Path("gbkflat.dic")).size(), 24u * 3 * 2);
}

TEST_F(EngineTest, FuzzySuffix) {
  struct Case {
    int fuzzy, zh, ch, sh, lr;
    const char* want;
  } const cases[] = {{0, 1, 1, 1, 1, ""},
                     {1, 1, 1, 1, 0, "1110"},
                     {1, 0, 1, 0, 1, "0101"},
                     {1, 0, 0, 0, 0, "0000"}};
  // Fuzzy off gives an empty suffix. Fuzzy on gives one digit for each of the zh, ch, sh and l/r
  // switches, in that order.
  for (const Case& c : cases) {
    cfgInputManager.fuzziPY = c.fuzzy;
    cfgInputManager.zhz_fuzzy = c.zh;
    cfgInputManager.chc_fuzzy = c.ch;
    cfgInputManager.shs_fuzzy = c.sh;
    cfgInputManager.lr_fuzzy = c.lr;
    CString ext;
    EXPECT_EQ(dictionary.GetPyDicExt(ext), 1);
    EXPECT_STREQ(ext, c.want);
  }
}

TEST_F(EngineTest, PageSizeFromAProfileIsClamped) {
  minidics::WriteAll(m_host.dataDir);
  struct Case {
    int32_t stored, want;
  } const cases[] = {{0, 2}, {-3, 2}, {11, 10}, {6, 6}};
  // Stored values are clamped to 2..10, and the clamped value is written back to the settings.
  for (const Case& c : cases) {
    cfgInputManager.NumberOfCandidatesShown = c.stored;
    Restart();
    EXPECT_EQ(dictionary.m_nPageSize, c.want) << c.stored;
    EXPECT_EQ(cfgInputManager.NumberOfCandidatesShown, c.want);
  }
}

TEST_F(EngineTest, SecondInitFirstChangesNothing) {
  minidics::WriteAll(m_host.dataDir);
  Start();
  dictionary.m_nCurPage = 3;
  dictionary.m_strEngKeys = "abc";
  unsigned char* flat = dictionary.m_pPyFlat;
  cfgInputManager.InputMthd = kXingMa;
  // A second InitFirst keeps the page, the typed keys and the loaded list, and does not touch the
  // method set since start.
  dictionary.InitFirst();
  EXPECT_EQ(dictionary.m_nCurPage, 3);
  EXPECT_STREQ(dictionary.m_strEngKeys, "abc");
  EXPECT_EQ(dictionary.m_pPyFlat, flat);
  EXPECT_EQ(cfgInputManager.InputMthd, kXingMa);
}

TEST_F(EngineTest, EnglishInputKeepsNoPhraseIndex) {
  minidics::WriteAll(m_host.dataDir);
  Start();
  ASSERT_NE(dictionary.m_pCiZuIdx[kPinYin], nullptr);
  cfgInputManager.InputMode = kEnglishInput;
  // English input drops the phrase index and its bucket table, but argument 0 keeps the phrase
  // store. Argument 1 drops the store too, and back in Chinese input it reloads both.
  EXPECT_EQ(dictionary.ReLoadCizuDics(0), 1);
  EXPECT_EQ(dictionary.m_pCiZuIdx[kPinYin], nullptr);
  EXPECT_EQ(dictionary.m_pCiZuIdx2Keys[kPinYin], nullptr);
  EXPECT_NE(dictionary.m_pCiZuFlat, nullptr) << "the store stays";
  EXPECT_EQ(dictionary.ReLoadCizuDics(1), 1);
  EXPECT_EQ(dictionary.m_pCiZuFlat, nullptr) << "with withStore the store goes too";
  cfgInputManager.InputMode = kChineseInput;
  EXPECT_EQ(dictionary.ReLoadCizuDics(1), 1);
  EXPECT_NE(dictionary.m_pCiZuFlat, nullptr);
  EXPECT_NE(dictionary.m_pCiZuIdx[kPinYin], nullptr);
}

TEST_F(EngineTest, CloseReleasesEverything) {
  minidics::WriteAll(m_host.dataDir);
  Start();
  // Close clears gbInitDone and every table pointer, may be repeated, and leaves the engine able
  // to start again.
  dictionary.CloseDictionary();
  EXPECT_EQ(gbInitDone, 0);
  for (int m = 0; m < 2; ++m) {
    EXPECT_EQ(dictionary.m_pCiZuIdx[m], nullptr);
    EXPECT_EQ(dictionary.m_pCiZuIdx2Keys[m], nullptr);
    EXPECT_EQ(dictionary.m_pZiIdx2Keys[m], nullptr);
    EXPECT_EQ(dictionary.m_pKey2Chs[m], nullptr);
  }
  EXPECT_EQ(dictionary.m_pCiZuFlat, nullptr);
  EXPECT_EQ(dictionary.m_pPyFlat, nullptr);
  EXPECT_EQ(dictionary.m_pShouZiMuIdx, nullptr);
  EXPECT_EQ(dictionary.m_pShouZiMuIdx2Keys, nullptr);
  EXPECT_EQ(dictionary.m_pKey2ChsDic2, nullptr);
  dictionary.CloseDictionary();  // twice is harmless
  Start();                       // and the engine starts again
  EXPECT_EQ(gbInitDone, 1);
}

TEST_F(EngineTest, StateAfterStart) {
  minidics::WriteAll(m_host.dataDir);
  Start();
  EXPECT_EQ(dictionary.m_pBusyMarker, nullptr);
  // Checked by address: the marker must share the dictionary's own address.
  EXPECT_EQ(reinterpret_cast<void*>(&dictionary.m_pBusyMarker),
            reinterpret_cast<void*>(&dictionary))
      << "the busy marker is the first field";
  EXPECT_EQ(dictionary.m_lastCommit.kind, kFatNone);
  EXPECT_EQ(dictionary.m_nReSelState, -1);
  EXPECT_EQ(dictionary.m_nReSelIndex, -1);
  EXPECT_EQ(dictionary.m_nForecastMatchEnd, -1);
  EXPECT_EQ(dictionary.m_bDoubleQuoteOpen, 1);
  EXPECT_EQ(dictionary.m_bSingleQuoteOpen, 1);
  EXPECT_EQ(dictionary.m_bModalBox, 0);
  EXPECT_EQ(dictionary.m_pModalBox, nullptr);
  EXPECT_EQ(dictionary.m_tmCiKuChanged, 0u);
  EXPECT_STREQ(gszBiHuaMa, "-=[];");
  EXPECT_STREQ(dictionary.m_strCiZuFlatPath, (m_host.dataDir + "CiZuFlat.igb").c_str());
  EXPECT_STREQ(dictionary.m_strShouZiMuIdxPath, (m_host.dataDir + "py2_3ZiCi1stZuMu.idx").c_str());
}

TEST_F(EngineTest, NoFuzzyListIsLeftWithoutItsSyllables) {
  minidics::WriteAll(m_host.dataDir);
  cfgInputManager.fuzziPY = 1;  // pairs zh, ch, sh on, l/r off: suffix 1110
  for (int order : {0, 1, 2}) {
    SCOPED_TRACE(order);
    cfgInputManager.candidateOrderChoice = order;
    Restart();
    // The list name for each order, given the suffix 1110.
    const char* lists[] = {"flatAuto.dic1110", "gbkflat.dic1110", "flatAdjust.dic1110"};
    const bool listMade = Exists(Path(lists[order]));
    // The list and its syllable file exist together or not at all, the list is in memory only when
    // made, and no ".narrow" file is left behind.
    EXPECT_EQ(listMade, Exists(Path("pykeys.dic1110")));
    EXPECT_EQ(dictionary.m_pPyFlat != nullptr, listMade);
    EXPECT_FALSE(Exists(Path("flatAuto.dic1110.narrow")));
  }
}

TEST_F(EngineTest, AListThatCannotBeLoadedLeavesNoCharacters) {
  minidics::WriteAll(m_host.dataDir);
  cfgInputManager.candidateOrderChoice = 1;
  Start();
  ASSERT_NE(dictionary.m_pPyFlat, nullptr);
  for (const char* broken : {"gbkflat.dic", "pykeys.dic"}) {
    SCOPED_TRACE(broken);
    const std::string good = kvrtest::ReadFileText(Path(broken));
    // Cutting either file to 50 bytes makes the reload fail, clearing the list, its length and the
    // pinyin key list. Restoring the file lets the reload succeed again.
    Write(broken, good.substr(0, 50));
    EXPECT_EQ(dictionary.InitKey2ChsDicPY(), 0);
    EXPECT_EQ(dictionary.m_pPyFlat, nullptr);
    EXPECT_EQ(dictionary.m_nPyFlatLen, 0u);
    EXPECT_EQ(dictionary.m_pKey2Chs[kPinYin], nullptr);
    Write(broken, good);
    EXPECT_EQ(dictionary.InitKey2ChsDicPY(), 1);
  }
}

TEST_F(EngineTest, AReadOnlyLearnedOrderIsStillSaved) {
  minidics::WriteAll(m_host.dataDir);
  Start();
  // Mode 0444 makes the file read-only, yet the save must still return 1 and store weight 3 at
  // byte 2.
  ASSERT_EQ(chmod(Path("flatAuto.dic").c_str(), 0444), 0);
  dictionary.m_pPyFlat[2] = 3;
  dictionary.m_bPyFlatDirty = 1;
  EXPECT_EQ(dictionary.SavePyDic(), 1);
  EXPECT_EQ(kvrtest::ReadFileText(Path("flatAuto.dic"))[2], 3);
}

TEST_F(EngineTest, TheCharacterOrderDialogHandsOverItsList) {
  minidics::WriteAll(m_host.dataDir);
  cfgInputManager.candidateOrderChoice = 2;
  Start();
  // The dialog's edited list: the first 30 characters, in reverse order.
  const std::string gbk = kvrtest::ReadFileText(Path("gbkflat.dic"));
  std::string edited;
  // The first 30 two-byte characters, last first: 60 bytes.
  for (int i = 29; i >= 0; --i) edited += gbk.substr(static_cast<size_t>(i) * 2, 2);
  // A malloc'd copy that the test does not free. The dictionary takes it over.
  auto* buf = static_cast<unsigned char*>(malloc(edited.size()));
  memcpy(buf, edited.data(), edited.size());
  dictionary.AdoptPyFlat(buf, static_cast<uint32_t>(edited.size()));
  ASSERT_EQ(dictionary.m_nPyFlatLen, edited.size());
  EXPECT_EQ(memcmp(dictionary.m_pPyFlat, edited.data(), edited.size()), 0);
  // The adopted list has kPadBytes zeros after its 60 bytes, 2-byte entries and 30 characters.
  for (int i = 0; i < kPadBytes; ++i)
    ASSERT_EQ(dictionary.m_pPyFlat[edited.size() + static_cast<size_t>(i)], 0);
  EXPECT_EQ(dictionary.m_nPyFlatEntryLen, 2);
  EXPECT_EQ(dictionary.PyFlatChars(), 30u);
  // Syllables whose runs lie past the shorter list were cut, and said so.
  bool cut = false;
  // Syllables pointing past the 30 characters were cut, with a diagnostic naming pykeys.dic.
  for (const std::string& d : Diags()) cut |= d.find("pykeys.dic") != std::string::npos;
  EXPECT_TRUE(cut);
}
