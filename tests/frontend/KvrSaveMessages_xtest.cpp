// What kvr says when it cannot save: a program folder this user may not
// write (another user's kvr in an installation for all users), a folder
// another kvr holds, a full disk. Each is told in one plain line on
// stderr that says what is kept and for how long, across a start, a
// lesson, the save before a switch of method (which shows its box) and
// the save at the session's end; nothing else is said. Before, the
// folder this user may not write was told as "another program is saving
// the lexicon; saved later", three "cannot create the temporary file"
// lines and a resource blob "may not be written" at every start, and a
// full disk once for each file. A disk that filled after kvr had saved
// once gave the line but never a box: a pick, the commonest lesson, met
// the disk first with the learned order, whose failure asked for no box,
// and the lexicon's failure after it was no longer the run's first. The
// boxes are saved to build/screenshots/.
// Running kvr as other users and mounting a small disk need root:
// elsewhere the test skips.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/FileText.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestPaths.h"
#include "tests/support/UserKvr.h"
#include "tests/support/XvfbServer.h"

namespace {

using kvrtest::UserKvr;

constexpr uid_t kRoot = 0, kUser = 65534, kOtherUser = 65533;

enum class Setting { kNotWritable, kOtherKvr, kFullDisk };

// Copies the distribution into folder, with a profile that asks for the
// long bar; mode "a+rwX" makes it writable by all.
void CopyDist(const std::string& folder, bool writableByAll) {
  std::string copy = "cp -a '" + kvrtest::DistDir() + "' '" + folder + "'";
  kvrtest::WriteFileText(folder + ".ini", "[Config]\nShortBar=0\n");
  copy += " && cp '" + folder + ".ini' '" + folder + "/kvr.ini'";
  if (writableByAll) copy += " && chmod -R a+rwX '" + folder + "'";
  ASSERT_EQ(std::system(copy.c_str()), 0);
}

// The full disk's line names the room a save needs, figured from the
// sizes of the files it writes (tests/engine/lexicon/LexiconSave_test.cpp
// holds the figure to them): here any figure in its form stands as "N".
std::string FullDiskLine(const std::string& folder) {
  return "kvr: the disk of " + folder +
         " is full: a save needs about N free there; what kvr learns is kept in memory and saved "
         "once there is room again; what is unsaved when kvr ends is lost\n";
}

// The room a full disk's line names, "a save needs about 4.8 MB free
// there; ", found in text from at: where its figure starts and ends, and
// the figure in bytes (rounded up by the line: what it names is at least
// that). False when text names none from at.
struct Room {
  size_t figure = 0, end = 0;
  uint64_t bytes = 0;
};
bool FindRoom(const std::string& text, size_t at, Room& room) {
  static const std::string kBefore = "a save needs about ";
  static const std::string kAfter = "B free there; ";
  for (size_t p = text.find(kBefore, at); p != std::string::npos; p = text.find(kBefore, p + 1)) {
    size_t i = p + kBefore.size();
    uint64_t tenths = 0;
    const size_t digits = i;
    while (i < text.size() && isdigit(static_cast<unsigned char>(text[i])))
      tenths = tenths * 10 + static_cast<uint64_t>(text[i++] - '0');
    if (i == digits) continue;
    tenths *= 10;
    if (i + 1 < text.size() && text[i] == '.' && isdigit(static_cast<unsigned char>(text[i + 1]))) {
      tenths += static_cast<uint64_t>(text[i + 1] - '0');
      i += 2;
    }
    if (i + 2 >= text.size() || text[i] != ' ' || (text[i + 1] != 'M' && text[i + 1] != 'K') ||
        text.compare(i + 2, kAfter.size(), kAfter) != 0)
      continue;
    room.figure = digits;
    room.end = i + 1;
    room.bytes = tenths * (text[i + 1] == 'M' ? 100000 : 100);
    return true;
  }
  return false;
}

// kvr's lines with the room a full disk's line names as "N".
std::string Said(const UserKvr& kvr) {
  std::string log = kvrtest::WithoutSuppressionsNote(kvr.Log());
  Room room;
  for (size_t at = 0; FindRoom(log, at, room);) {
    log.replace(room.figure, room.end + 2 - room.figure, "N");
    at = room.figure + 1;
  }
  return log;
}

struct Case {
  const char* name;
  Setting setting;
  // The one line, given the folder (said as "<folder>/") and who holds it
  // ("process <pid>, user <user>": the other kvr, as its box names it).
  std::string (*line)(const std::string& folder, const std::string& holder);
};

const Case kCases[] = {
    {"not_writable", Setting::kNotWritable,
     [](const std::string& folder, const std::string&) {
       return "kvr: " + folder +
              "/ is not writable: what kvr learns (new phrases, the character order, "
              "settings) is kept until it ends, not saved\n";
     }},
    {"other_kvr", Setting::kOtherKvr,
     [](const std::string& folder, const std::string& holder) {
       return "kvr: another kvr (" + holder + ") saves into " + folder +
              "/: what kvr learns (new phrases, the character order, settings) is kept until it "
              "ends, not saved\n";
     }},
    {"full_disk", Setting::kFullDisk,
     [](const std::string& folder, const std::string&) { return FullDiskLine(folder); }},
};

// When path was last written; zero when it cannot be read.
timespec WrittenAt(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mtim : timespec{};
}

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Waits up to 30 s for path to be written after since.
bool WaitWritten(const std::string& path, const timespec& since) {
  for (int i = 0; i < 600; ++i) {
    if (Later(WrittenAt(path), since)) return true;
    kvrtest::SleepMs(50);
  }
  return false;
}

// The box of a failed save, once the user rests: up to 30 s.
kvrtest::ScreenWin WaitForSaveBox(Display* dpy, const std::vector<Window>& before) {
  kvrtest::ScreenWin box;
  for (int i = 0; i < 3 && box.w == None; ++i) box = kvrtest::WaitForWin(dpy, 150, 80, before);
  return box;
}

class KvrSaveMessages : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run kvr as another user and to mount";
    ASSERT_NE(kvrtest::SharedXvfb(), nullptr);
    ASSERT_EQ(chmod(m_scratch.Path().c_str(), 0755), 0);
  }

  kvrtest::ScratchDir m_scratch;
};

TEST_P(KvrSaveMessages, EachIsToldInOneLineThatSaysWhatIsKept) {
  const Case& c = GetParam();
  const std::string display = kvrtest::SharedXvfb()->DisplayName();
  std::unique_ptr<kvrtest::SmallDisk> disk;
  std::string folder = m_scratch.File("Kivra");
  uid_t user = kUser;
  kvrtest::XvfbServer otherScreen;
  std::unique_ptr<UserKvr> holder;
  std::string holderText;
  switch (c.setting) {
    case Setting::kNotWritable:  // root's, as installed for all users
      ASSERT_NO_FATAL_FAILURE(CopyDist(folder, false));
      break;
    case Setting::kOtherKvr:  // another user's kvr started first
      ASSERT_NO_FATAL_FAILURE(CopyDist(folder, true));
      ASSERT_TRUE(otherScreen.Start(1024, 768, kvrtest::KvrFontArgs())) << otherScreen.Error();
      holder = std::make_unique<UserKvr>(folder, m_scratch.File("holder.log"), kOtherUser,
                                         otherScreen.DisplayName());
      ASSERT_TRUE(holder->Start()) << holder->Log();
      holderText = kvrtest::HolderText(holder->Pid(), kOtherUser);
      break;
    case Setting::kFullDisk:  // filled up before kvr starts
      disk =
          std::make_unique<kvrtest::SmallDisk>(kvrtest::TreeBytes(kvrtest::DistDir()) + (8u << 20));
      if (!disk->Mounted()) GTEST_SKIP() << disk->Error();
      folder = disk->Path() + "/Kivra";
      ASSERT_NO_FATAL_FAILURE(CopyDist(folder, false));
      ASSERT_TRUE(kvrtest::FillUp(disk->Path() + "/filler"));
      user = kRoot;
      break;
  }
  Display* dpy = XOpenDisplay(display.c_str());
  ASSERT_NE(dpy, nullptr);
  std::vector<Window> before;
  for (const kvrtest::ScreenWin& w : kvrtest::ShownWins(dpy)) before.push_back(w.w);
  // The log lies outside the folder: on the full disk it would stay empty.
  UserKvr kvr(folder, m_scratch.File("kvr.log"), user, display);
  ASSERT_TRUE(kvr.Start()) << kvr.Log();

  // A lesson: a phrase built of two characters (its first one is what the
  // learned order puts first). Chinese input stays on for the bar.
  EXPECT_EQ(kvr.Type("<C-space>wokuai<Return><space><space>").size(), 6u);
  const Window bar = kvrtest::LongBar(dpy);
  ASSERT_NE(bar, None) << kvr.Log();
  before.push_back(bar);
  const std::vector<uint32_t> pinyinCell = kvrtest::MethodCell(dpy, bar);
  // A folder kvr may not save into is said by the switch of method, which
  // files and saves the lesson. A save that failed (the full disk: the
  // learned order made at the first start, or the lesson) is said as the
  // user rests after it, and the switch says it no more.
  const bool toldAtRest = c.setting == Setting::kFullDisk;
  if (!toldAtRest) kvrtest::ClickMethodCell(dpy, bar);
  const kvrtest::ScreenWin box = WaitForSaveBox(dpy, before);
  ASSERT_NE(box.w, None) << "no box says the lexicon is not saved\n" << kvr.Log();
  EXPECT_EQ(kvrtest::SaveWindowShot(dpy, box.w, std::string("kvr_save_messages_") + c.name,
                                    box.width, box.height),
            "");
  ASSERT_TRUE(kvrtest::CloseBox(dpy, box));
  if (toldAtRest) kvrtest::ClickMethodCell(dpy, bar);
  // Back to pinyin, without a second box; a word learns some more.
  ASSERT_TRUE(kvrtest::WaitMethodCell(dpy, bar, pinyinCell, false)) << "the shape code is not on";
  kvrtest::ClickMethodCell(dpy, bar);
  ASSERT_TRUE(kvrtest::WaitMethodCell(dpy, bar, pinyinCell, true)) << "pinyin is not on again";
  EXPECT_EQ(WaitForSaveBox(dpy, before).w, None) << "a second box";
  XCloseDisplay(dpy);
  EXPECT_FALSE(kvr.Type("women2<C-space>").empty());
  // The session's end saves once more.
  kvr.Stop("kvr");
  if (holder) holder->Stop("the kvr that holds the folder");

  EXPECT_EQ(Said(kvr), c.line(folder, holderText));
}

INSTANTIATE_TEST_SUITE_P(Cases, KvrSaveMessages, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// root's kvr on a small disk of its own, in the folder Kivra there, its
// log outside the disk. Mounting needs root: elsewhere the test skips.
class KvrSaveMessagesFullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
    ASSERT_NE(kvrtest::SharedXvfb(), nullptr);
    m_display = kvrtest::SharedXvfb()->DisplayName();
    m_disk =
        std::make_unique<kvrtest::SmallDisk>(kvrtest::TreeBytes(kvrtest::DistDir()) + (8u << 20));
    if (!m_disk->Mounted()) GTEST_SKIP() << m_disk->Error();
    m_folder = m_disk->Path() + "/Kivra";
    ASSERT_NO_FATAL_FAILURE(CopyDist(m_folder, false));
    m_kvr = std::make_unique<UserKvr>(m_folder, m_scratch.File("kvr.log"), kRoot, m_display);
    ASSERT_TRUE(m_kvr->Start()) << m_kvr->Log();
  }

  // Declared in the order they are needed: kvr ends before its disk goes.
  kvrtest::ScratchDir m_scratch;
  std::unique_ptr<kvrtest::SmallDisk> m_disk;
  std::unique_ptr<UserKvr> m_kvr;
  std::string m_display, m_folder;
};

// A disk that fills while kvr runs, after its saves went through: the
// first lesson that cannot be saved (a pick, which only the learned order
// keeps) gives the line and, once the user rests, the box; a phrase
// learned after it neither. With room again, the session's end saves all.
TEST_F(KvrSaveMessagesFullDisk, ADiskThatFillsAfterASaveGivesTheLineAndTheBoxOnce) {
  const std::string &folder = m_folder, &display = m_display;
  const kvrtest::SmallDisk& disk = *m_disk;
  UserKvr& kvr = *m_kvr;
  const std::string store = folder + "/CiZuFlat.igb", order = folder + "/flatAuto.dic";

  // A phrase, saved as its word ends.
  const timespec started = WrittenAt(store);
  EXPECT_EQ(kvr.Type("<C-space>nikuai<Return><space><space>"), "你快");
  ASSERT_TRUE(WaitWritten(store, started)) << "the phrase was not saved\n" << kvr.Log();
  ASSERT_EQ(Said(kvr), "");

  Display* dpy = XOpenDisplay(display.c_str());
  ASSERT_NE(dpy, nullptr);
  std::vector<Window> before;
  for (const kvrtest::ScreenWin& w : kvrtest::ShownWins(dpy)) before.push_back(w.w);
  ASSERT_TRUE(kvrtest::FillUp(disk.Path() + "/filler"));
  const timespec filled = WrittenAt(disk.Path() + "/filler");
  // A pick: the fifth candidate of shi rises in the learned order.
  EXPECT_FALSE(kvr.Type("shi5").empty());
  const kvrtest::ScreenWin box = WaitForSaveBox(dpy, before);
  ASSERT_NE(box.w, None) << "no box says the pick is not saved\n" << kvr.Log();
  EXPECT_EQ(kvrtest::SaveWindowShot(dpy, box.w, "kvr_save_messages_fills_after_save", box.width,
                                    box.height),
            "");
  ASSERT_TRUE(kvrtest::CloseBox(dpy, box));
  // The same run of failures: a phrase now is neither told nor boxed again.
  EXPECT_EQ(kvr.Type("wokuai<Return><space><space>"), "我快");
  EXPECT_EQ(WaitForSaveBox(dpy, before).w, None) << "a second box";
  XCloseDisplay(dpy);

  // Room again: the session's end saves what waited.
  ASSERT_EQ(std::remove((disk.Path() + "/filler").c_str()), 0);
  kvr.Stop("kvr");
  EXPECT_EQ(Said(kvr), FullDiskLine(folder));
  for (const std::string& file : {store, order})
    EXPECT_TRUE(Later(WrittenAt(file), filled)) << file << " was not saved at the end";
}

// A disk that fills, is given room and fills again in one run: each time
// every save has got through, the trouble is over, and the next fill is
// told again, in the line and, once the user rests, the box. Before, the
// second fill met by a pick got neither: the saved order ended nothing of
// the first run, and the line was said once for the disk for good.
TEST_F(KvrSaveMessagesFullDisk, ADiskThatFillsAgainAfterTheSavesGotThroughIsToldAgain) {
  const std::string &folder = m_folder, &display = m_display;
  UserKvr& kvr = *m_kvr;
  const std::string order = folder + "/flatAuto.dic", filler = m_disk->Path() + "/filler";
  Display* dpy = XOpenDisplay(display.c_str());
  ASSERT_NE(dpy, nullptr);
  std::vector<Window> before;
  for (const kvrtest::ScreenWin& w : kvrtest::ShownWins(dpy)) before.push_back(w.w);
  for (int fill = 0; fill < 2; ++fill) {
    SCOPED_TRACE("fill " + std::to_string(fill));
    ASSERT_TRUE(kvrtest::FillUp(filler));
    // A pick: a candidate of shi rises in the learned order, whose save
    // meets the full disk.
    EXPECT_FALSE(kvr.Type(fill == 0 ? "<C-space>shi5" : "shi4").empty());
    const kvrtest::ScreenWin box = WaitForSaveBox(dpy, before);
    ASSERT_NE(box.w, None) << "no box says the pick is not saved\n" << kvr.Log();
    ASSERT_TRUE(kvrtest::CloseBox(dpy, box));
    EXPECT_EQ(Said(kvr),
              fill == 0 ? FullDiskLine(folder) : FullDiskLine(folder) + FullDiskLine(folder));
    // Room again: the idle work saves the pick.
    const timespec filled = WrittenAt(filler);
    ASSERT_EQ(std::remove(filler.c_str()), 0);
    ASSERT_TRUE(WaitWritten(order, filled)) << "the pick was not saved\n" << kvr.Log();
  }
  XCloseDisplay(dpy);
  kvr.Stop("kvr");
  EXPECT_EQ(Said(kvr), FullDiskLine(folder) + FullDiskLine(folder));
}

// The room a save needs, as the full disk's line names it, in bytes
// (rounded up by the line: what it names is at least that); 0 when the log
// names none.
uint64_t RoomNamed(const std::string& log) {
  Room room;
  return FindRoom(log, 0, room) ? room.bytes : 0;
}

// Waits up to 30 s for kvr's log to name the room a save needs; 0 if not.
uint64_t WaitForRoomNamed(const UserKvr& kvr) {
  for (int i = 0; i < 600; ++i) {
    const uint64_t room = RoomNamed(kvr.Log());
    if (room) return room;
    kvrtest::SleepMs(50);
  }
  return 0;
}

// The user frees what the full disk's line names, and no more: the next
// lesson, a phrase built, is saved whole, its phrase and the character
// order. Before, the line named no figure, and 4 MB freed were too little
// for the lexicon's second copies: it never saved.
TEST_F(KvrSaveMessagesFullDisk, FreeingTheRoomTheLineNamesLetsTheNextSaveThrough) {
  const std::string filler = m_disk->Path() + "/filler";
  const std::string store = m_folder + "/CiZuFlat.igb", order = m_folder + "/flatAuto.dic";
  UserKvr& kvr = *m_kvr;
  Display* dpy = XOpenDisplay(m_display.c_str());
  ASSERT_NE(dpy, nullptr);
  std::vector<Window> before;
  for (const kvrtest::ScreenWin& w : kvrtest::ShownWins(dpy)) before.push_back(w.w);
  ASSERT_TRUE(kvrtest::FillUp(filler));
  // A pick meets the full disk.
  EXPECT_FALSE(kvr.Type("<C-space>shi5").empty());
  const uint64_t room = WaitForRoomNamed(kvr);
  ASSERT_GT(room, 0u) << "the line names no room\n" << kvr.Log();
  std::printf("[ figure ] the full disk's line names %llu bytes\n",
              static_cast<unsigned long long>(room));
  const kvrtest::ScreenWin box = WaitForSaveBox(dpy, before);
  ASSERT_NE(box.w, None) << kvr.Log();
  ASSERT_TRUE(kvrtest::CloseBox(dpy, box));
  XCloseDisplay(dpy);

  // Exactly that room freed, to the block.
  struct stat st;
  ASSERT_EQ(stat(filler.c_str(), &st), 0);
  ASSERT_GT(static_cast<uint64_t>(st.st_size), room);
  ASSERT_EQ(truncate(filler.c_str(), (st.st_size - room) / 4096 * 4096), 0);
  struct statvfs vfs;
  ASSERT_EQ(statvfs(m_disk->Path().c_str(), &vfs), 0);
  const uint64_t freed = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  ASSERT_LT(freed, room + (64u << 10)) << "more than the line named was freed";
  const timespec at = WrittenAt(filler);
  EXPECT_EQ(kvr.Type("nikuai<Return><space><space>"), "你快");
  EXPECT_TRUE(WaitWritten(store, at)) << "the phrase was not saved\n" << kvr.Log();
  EXPECT_TRUE(WaitWritten(order, at)) << "the order was not saved\n" << kvr.Log();
  kvr.Stop("kvr");
}

}  // namespace
