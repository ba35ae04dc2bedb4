// A program directory the user may not write (an installation for all
// users): every save fails, yet switching the input method works, both
// methods type, and what was learned stays in memory until a save gets
// through.
#include <gtest/gtest.h>

#include <cerrno>

#include "base/AtomicFile.h"
#include "tests/engine/LexiconFixture.h"

namespace {

using lookuptest::Contains;

// Every file operation fails as in a directory without write permission.
struct DeniedOps : IFileOps {
  static int Deny() {
    errno = EACCES;
    return -1;
  }
  int Create(const char*) override { return Deny(); }
  ssize_t Write(int, const void*, size_t) override { return Deny(); }
  int Fchmod(int, mode_t) override { return Deny(); }
  int Fsync(int) override { return Deny(); }
  int Close(int fd) override { return SystemFileOps().Close(fd); }
  int Rename(const char*, const char*) override { return Deny(); }
  int SyncDir(const char*) override { return Deny(); }
  int Remove(const char*) override { return Deny(); }
};

class UnsavedSwitch : public lexicontest::Lexicon {};

TEST_F(UnsavedSwitch, TheOtherMethodLoadsAndTheLearnedPhraseStaysInMemory) {
  cfgInputManager.useCizu = 1;
  const auto onDisk = Files();
  DeniedOps denied;
  m_host.fileOps = &denied;
  ASSERT_EQ(Add("中国"), 1);
  ASSERT_TRUE(Contains(Lookup("zhongguo"), "中国"));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    UseMethod(kXingMa);
    EXPECT_NE(dictionary.m_pCiZuIdx[kXingMa], nullptr) << "the shape code's phrases are loaded";
    EXPECT_TRUE(Contains(Lookup("khk"), "中"));
    UseMethod(kPinYin);
    EXPECT_TRUE(Contains(Lookup("zhongguo"), "中国")) << "learned, kept in memory";
    EXPECT_TRUE(Contains(Lookup("renmin"), "人民"));
    EXPECT_TRUE(dictionary.LexiconDirty());
  }
  EXPECT_EQ(Files(), onDisk);
  // Once the files may be written, the next switch saves what was learned.
  m_host.fileOps = &SystemFileOps();
  UseMethod(kXingMa);
  EXPECT_FALSE(dictionary.LexiconDirty());
  EXPECT_NE(Files(), onDisk);
  Restart();
  UseMethod(kPinYin);
  EXPECT_TRUE(Contains(Lookup("zhongguo"), "中国"));
}

}  // namespace
