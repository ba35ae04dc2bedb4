// Two users' kvr on two displays from one writable program folder, each
// learning a phrase. The first to start saves into the folder; the second
// learns for its session only and says so once on stderr. Before, each
// saved the lexicon it had loaded: the store of one beside an index of
// the other (a damaged index at the next start), or the first one's
// phrase lost to the second one's save. Then: the next start finds no
// damage and knows the first one's phrase, and a kill -9 of the kvr that
// holds the folder lets the next kvr save into it.
//
// The second kvr holds the lexicon it read at its start, whole: switching
// the input method twice after the first saved, and filing its own phrase
// after the first ended by SIGTERM, read no file the first rewrote (an
// index naming phrases past the end of the store it holds was called
// damage and turned phrases off). Its box at the switch names the other
// kvr, also when it learned only the character order. Files the first
// user's kvr made in the folder (writable by all) may be replaced by the
// second user's kvr started after it: "start it again to save" holds.
// Running kvr as other users needs root: elsewhere the test skips.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/FileText.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestPaths.h"
#include "tests/support/UserKvr.h"
#include "tests/support/XvfbServer.h"

namespace {

using kvrtest::ClickMethodCell;
using kvrtest::Count;
using kvrtest::MethodCell;
using kvrtest::UserKvr;
using kvrtest::WaitMethodCell;

constexpr uid_t kFirstUser = 65534;   // nobody
constexpr uid_t kSecondUser = 65533;  // a user of no name: two sessions
// The start of the guest's line, however it names the other kvr.
const char kGuestLine[] = "kvr: another kvr ";

// Sets up a folder holding a copy of the distribution, writable by all,
// whose profile asks for the long bar.
void MakeSharedFolder(const kvrtest::ScratchDir& scratch, const std::string& folder) {
  const std::string copy =
      "cp -a '" + kvrtest::DistDir() + "' '" + folder + "' && chmod -R a+rwX '" + folder + "'";
  ASSERT_EQ(std::system(copy.c_str()), 0);
  const std::string ini = folder + "/kvr.ini";
  kvrtest::WriteFileText(ini, "[Config]\nShortBar=0\n");
  ASSERT_EQ(chmod(ini.c_str(), 0666), 0);
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
}

// Two displays and the shared folder, for two users' kvr.
class KvrSharedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run kvr as two users";
    ASSERT_NO_FATAL_FAILURE(MakeSharedFolder(scratch, folder));
    ASSERT_NE(kvrtest::SharedXvfb(), nullptr);
    display1 = kvrtest::SharedXvfb()->DisplayName();
    ASSERT_TRUE(m_second.Start(1280, 1024, kvrtest::KvrFontArgs())) << m_second.Error();
    display2 = m_second.DisplayName();
  }

  kvrtest::ScratchDir scratch;
  const std::string folder = scratch.File("Kivra");
  std::string display1, display2;

 private:
  kvrtest::XvfbServer m_second;
};

TEST_F(KvrSharedFolder, TheFirstKvrSavesTheSecondLearnsForItsSessionAndAKillFreesTheFolder) {
  // The first user's kvr, then the second user's, each on a display.
  UserKvr first(folder, scratch.File("first.log"), kFirstUser, display1);
  ASSERT_TRUE(first.Start()) << first.Log();
  const pid_t firstPid = first.Pid();
  UserKvr guest(folder, scratch.File("guest.log"), kSecondUser, display2);
  ASSERT_TRUE(guest.Start()) << guest.Log();
  EXPECT_EQ(Count(first.Log(), kGuestLine), 0) << first.Log();

  // Each learns a phrase built of two characters.
  EXPECT_EQ(first.Type("<C-space>wokuai<Return><space><space><C-space>"), "我快");
  // (Its first character is what the learned order puts first now.)
  const std::string built = guest.Type("<C-space>nikuai<Return><space><space><C-space>");
  EXPECT_EQ(built.size(), 6u) << "two characters";
  // The sessions end, the first one first: the guest's end saves nothing
  // over what the first saved.
  first.Stop("the first kvr");
  guest.Stop("the second kvr");
  const std::string guestLog = guest.Log();
  // It names the kvr that holds the folder, as its box does.
  const std::string named = "kvr: another kvr (" + kvrtest::HolderText(firstPid, kFirstUser) +
                            ") saves into " + folder + "/: ";
  EXPECT_EQ(Count(guestLog, kGuestLine), 1) << guestLog;
  EXPECT_EQ(Count(guestLog, named), 1) << guestLog;
  EXPECT_NE(guestLog.find("is kept until it ends, not saved"), std::string::npos) << guestLog;
  EXPECT_EQ(Count(guestLog, "CiZuFlat.igb"), 0) << "said again, file by file\n" << guestLog;

  // The next start: no damage, the first one's phrase known.
  UserKvr next(folder, scratch.File("next.log"), kSecondUser, display1);
  ASSERT_TRUE(next.Start()) << next.Log();
  EXPECT_EQ(Count(next.Log(), "damaged"), 0) << next.Log();
  EXPECT_EQ(Count(next.Log(), kGuestLine), 0) << next.Log();
  EXPECT_EQ(next.Type("<C-space>wokuai<space><C-space>"), "我快") << next.Log();
  EXPECT_NE(next.Type("<C-space>nikuai<space><C-space>"), "你快") << "the guest's phrase saved";

  // Killed with -9, it lets go of the folder: the kvr after it saves.
  next.KillHard();
  UserKvr after(folder, scratch.File("after.log"), kFirstUser, display2);
  ASSERT_TRUE(after.Start()) << after.Log();
  EXPECT_EQ(Count(after.Log(), kGuestLine), 0) << after.Log();
  EXPECT_EQ(after.Type("<C-space>nikuai<Return><space><space><C-space>"), "你快");
  after.Stop("the kvr after the kill");
  UserKvr last(folder, scratch.File("last.log"), kSecondUser, display1);
  ASSERT_TRUE(last.Start()) << last.Log();
  EXPECT_EQ(Count(last.Log(), "damaged"), 0) << last.Log();
  EXPECT_EQ(last.Type("<C-space>nikuai<space><C-space>"), "你快") << last.Log();
  EXPECT_EQ(last.Type("<C-space>wokuai<space><C-space>"), "我快") << last.Log();
  last.Stop("the last kvr");
}

// Waits up to ms for every file of names to differ from what it held.
bool WaitChanged(const std::string& folder, const std::vector<std::string>& names,
                 const std::vector<std::string>& before, int ms) {
  for (int waited = 0; waited < ms; waited += 100) {
    bool all = true;
    for (size_t i = 0; i < names.size(); ++i)
      all = all && kvrtest::ReadFileText(folder + "/" + names[i]) != before[i];
    if (all) return true;
    kvrtest::SleepMs(100);
  }
  return false;
}

std::vector<std::string> Contents(const std::string& folder,
                                  const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names) out.push_back(kvrtest::ReadFileText(folder + "/" + n));
  return out;
}

// Lines that call a file of the lexicon damaged or cut short.
int DamageLines(const std::string& log) {
  return Count(log, "damaged") + Count(log, "past the end");
}

TEST_F(KvrSharedFolder, TheSecondKvrKeepsItsLexiconWholeWhileTheFirstSavesAndEnds) {
  UserKvr first(folder, scratch.File("first.log"), kFirstUser, display1);
  ASSERT_TRUE(first.Start()) << first.Log();
  UserKvr guest(folder, scratch.File("guest.log"), kSecondUser, display2);
  ASSERT_TRUE(guest.Start()) << guest.Log();

  // The first learns a phrase, and saves it in the store and both indexes.
  const std::vector<std::string> lexicon = {"CiZuFlat.igb", "pycizudic.idx", "pxcizudic.idx"};
  const std::vector<std::string> shipped = Contents(folder, lexicon);
  EXPECT_EQ(first.Type("<C-space>wokuai<Return><space><space><C-space>"), "我快");
  ASSERT_TRUE(WaitChanged(folder, lexicon, shipped, 40000)) << first.Log();

  // The second learns only the character order (the second candidate of
  // ni), then switches the method twice from its bar.
  const std::string picked = guest.Type("<C-space>ni2");
  EXPECT_EQ(picked.size(), 3u) << "one character";
  Display* dpy = XOpenDisplay(display2.c_str());
  ASSERT_NE(dpy, nullptr);
  const Window bar = kvrtest::LongBar(dpy);
  ASSERT_NE(bar, None) << guest.Log();
  const std::vector<uint32_t> pinyinCell = MethodCell(dpy, bar);
  std::vector<Window> before;
  for (const kvrtest::ScreenWin& w : kvrtest::ShownWins(dpy)) before.push_back(w.w);
  ClickMethodCell(dpy, bar);
  const kvrtest::ScreenWin box = kvrtest::WaitForWin(dpy, 150, 80, before);
  ASSERT_NE(box.w, None) << "no box names the other kvr\n" << guest.Log();
  EXPECT_EQ(kvrtest::SaveWindowShot(dpy, box.w, "kvr_shared_folder_box", box.width, box.height),
            "");
  ASSERT_TRUE(kvrtest::CloseBox(dpy, box));
  ASSERT_TRUE(WaitMethodCell(dpy, bar, pinyinCell, false)) << "the shape code is not on";
  ClickMethodCell(dpy, bar);
  ASSERT_TRUE(WaitMethodCell(dpy, bar, pinyinCell, true)) << "pinyin is not on again";
  EXPECT_EQ(kvrtest::WaitForWin(dpy, 150, 80, before).w, None) << "a second box";
  XCloseDisplay(dpy);
  EXPECT_EQ(guest.Type("women<space><C-space>"), "我们") << guest.Log();
  EXPECT_EQ(DamageLines(guest.Log()), 0) << guest.Log();

  // The second builds a phrase (queued for the shape code's index); the
  // first learns one more and ends by SIGTERM, saving it. The second files
  // its queue after its save delay, in memory.
  // (Its first character is what the learned order puts first now.)
  const std::string built = guest.Type("<C-space>nikuai<Return><space><space><C-space>");
  EXPECT_EQ(built.size(), 6u) << "two characters";
  EXPECT_EQ(first.Type("<C-space>hekuai<Return><space><space><C-space>").size(), 6u);
  first.Stop("the first kvr");
  for (int waited = 0; waited < 16000 && DamageLines(guest.Log()) == 0; waited += 200)
    kvrtest::SleepMs(200);
  EXPECT_EQ(DamageLines(guest.Log()), 0) << guest.Log();
  EXPECT_EQ(guest.Type("<C-space>women<space><C-space>"), "我们") << guest.Log();
  EXPECT_EQ(guest.Type("<C-space>nikuai<space><C-space>"), built) << guest.Log();
  guest.Stop("the second kvr");

  // Started again, the second user's kvr saves into the folder: the files
  // the first user's kvr made there let it.
  UserKvr again(folder, scratch.File("again.log"), kSecondUser, display2);
  ASSERT_TRUE(again.Start()) << again.Log();
  EXPECT_EQ(DamageLines(again.Log()), 0) << again.Log();
  EXPECT_EQ(again.Type("<C-space>wokuai<space><C-space>"), "我快") << again.Log();
  const std::vector<std::string> saved = Contents(folder, lexicon);
  EXPECT_EQ(again.Type("<C-space>nikuai<Return><space><space><C-space>"), "你快");
  again.Stop("the second kvr started again");
  const std::string againLog = again.Log();
  EXPECT_EQ(Count(againLog, "may not be written"), 0) << againLog;
  EXPECT_EQ(Count(againLog, "Permission denied"), 0) << againLog;
  EXPECT_TRUE(Contents(folder, {"CiZuFlat.igb"})[0] != saved[0]) << "not saved\n" << againLog;
  UserKvr last(folder, scratch.File("last.log"), kFirstUser, display1);
  ASSERT_TRUE(last.Start()) << last.Log();
  EXPECT_EQ(DamageLines(last.Log()), 0) << last.Log();
  EXPECT_EQ(last.Type("<C-space>nikuai<space><C-space>"), "你快") << last.Log();
  last.Stop("the last kvr");
}

}  // namespace
