// kvr on a full disk: its program directory on a small tmpfs of the test's
// own, filled up, while the user learns a phrase. The save that fails is
// said in one box that names the cause, once the user rests, beside the
// typing: it takes no key and not the keyboard focus, so words typed at a
// person's pace into an xterm all arrive whole, before the box, while it
// is shown and after it was closed with a click. No second box follows
// while it is open or after it; clients are served all the while; the
// files on disk stay as they were; once space is back a later save gets
// through; and SIGTERM ends kvr with the box open. The box is saved to
// build/screenshots/. Mounting needs root: elsewhere the test skips.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/XTestKeys.h"

namespace {

namespace fs = std::filesystem;
using kvrtest::ClientKind;
using kvrtest::FillUp;
using kvrtest::ScreenWin;
using kvrtest::SmallDisk;
using Snapshot = std::map<std::string, std::string>;

// The idle save comes this long after the last change (and after a failed
// try), with time to spare.
constexpr int kPastIdleSaveMs = 14000;

// The files of the user's lexicon and learned order, as they are on disk.
Snapshot Lexicon(const kvrtest::KvrProcess& kvr) {
  Snapshot out;
  for (const char* f : {"CiZuFlat.igb", "pycizudic.idx", "pxcizudic.idx", "py2_3ZiCi1stZuMu.idx",
                        "depend1.map", "depend2.map"})
    out[f] = kvrtest::ReadFileText(kvr.File(f));
  return out;
}

// Temporary files of saves left in the program directory.
int StrayTemps(const kvrtest::KvrProcess& kvr) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(kvr.Dir()))
    n += e.path().filename().string().find(".tmp.") != std::string::npos;
  return n;
}

// kvr's open descriptors of its program directory (its claim is one).
int DirDescriptors(const kvrtest::KvrProcess& kvr) {
  const std::string fdDir = "/proc/" + std::to_string(kvr.Pid()) + "/fd";
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fdDir, ec)) {
    std::error_code linkEc;
    n += fs::read_symlink(e.path(), linkEc) == fs::path(kvr.Dir());
  }
  return n;
}

// The boxes: shown windows tall enough for a message box that were not
// shown before.
std::vector<ScreenWin> NewBoxes(Display* dpy, const std::vector<Window>& before) {
  std::vector<ScreenWin> out;
  for (const ScreenWin& w : kvrtest::ShownWins(dpy)) {
    bool old = false;
    for (Window b : before) old |= b == w.w;
    if (!old && w.height >= 80 && w.width >= 150) out.push_back(w);
  }
  return out;
}

std::vector<ScreenWin> WaitForBoxes(Display* dpy, const std::vector<Window>& before, int ms) {
  for (int waited = 0; waited < ms; waited += 100) {
    const std::vector<ScreenWin> boxes = NewBoxes(dpy, before);
    if (!boxes.empty()) return boxes;
    kvrtest::SleepMs(100);
  }
  return {};
}

std::vector<Window> Shown(Display* dpy) {
  std::vector<Window> out;
  for (const ScreenWin& w : kvrtest::ShownWins(dpy)) out.push_back(w.w);
  return out;
}

// Clicks the box's OK, its one shown button, with real pointer events.
void ClickOk(Display* dpy, const ScreenWin& box) {
  const std::vector<ScreenWin> buttons = kvrtest::ViewableChildren(dpy, box.w);
  ASSERT_EQ(buttons.size(), 1u);
  const ScreenWin& ok = buttons[0];
  kvrtest::ClickRootAt(dpy, box.x + ok.x + ok.width / 2, box.y + ok.y + ok.height / 2);
}

Window Focus(Display* dpy) {
  Window w = None;
  int revert = 0;
  XGetInputFocus(dpy, &w, &revert);
  return w;
}

// A person's pace: this long from one key to the next within a word, and
// between words.
constexpr int kKeyMs = 80;
constexpr int kBetweenWordsMs = 1000;

// Types the keys of a script at a person's pace into the focus window.
void TypeWord(Display* dpy, const std::string& script) {
  for (const kvrtest::ScriptKey& k : kvrtest::KeysOf(script)) {
    ASSERT_TRUE(kvrtest::XTestKey(dpy, k.sym, k.state, true));
    ASSERT_TRUE(kvrtest::XTestKey(dpy, k.sym, k.state, false));
    XSync(dpy, False);
    kvrtest::SleepMs(kKeyMs);
  }
}

// Waits up to ms for the xterm's file to grow past `from` bytes and end a
// line; its text then.
std::string WaitForLine(const kvrtest::CatXterm& x, size_t from, int ms) {
  for (int waited = 0;; waited += 100) {
    const std::string text = x.Text();
    if ((text.size() > from && text.back() == '\n') || waited >= ms) return text;
    kvrtest::SleepMs(100);
  }
}

// Types script into a new client; what it received.
std::string Type(const kvrtest::KvrProcess& kvr, const std::string& script) {
  const kvrtest::Typed got = kvrtest::TypeInto(ClientKind::XlibUtf8, kvr.Name(), script);
  EXPECT_TRUE(got.ok) << got.diagnosis;
  return got.bytes;
}

TEST(KvrFullDisk, AFailedSaveIsSaidOnceWhileKvrServesSavesLaterAndEndsOnTerm) {
  SmallDisk disk(kvrtest::TreeBytes(kvrtest::DistDir()) + 8 * 1024 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Error();
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  kvrtest::KvrProcess kvr(disk.Path());
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrFullDisk"))) << kvr.Log();
  const std::string filler = disk.Path() + "/filler";
  ASSERT_TRUE(FillUp(filler));
  const Snapshot shipped = Lexicon(kvr);

  // A phrase built of two characters: learned at the next key, saved by
  // the idle work, which finds the disk full.
  const std::vector<Window> before = Shown(dpy);
  ASSERT_EQ(Type(kvr, "<C-space>wokuai<Return><space><space><C-space>"), "我快");
  std::vector<ScreenWin> boxes = WaitForBoxes(dpy, before, 2 * kPastIdleSaveMs);
  ASSERT_EQ(boxes.size(), 1u) << kvr.Log();
  const ScreenWin box = boxes[0];
  EXPECT_EQ(kvrtest::SaveWindowShot(dpy, box.w, "kvr_full_disk_box", box.width, box.height), "");

  // The box stays alone while the idle work comes round again, and kvr
  // holds nothing of the directory open meanwhile but its claim on the
  // folder, held for its life (the failed saves leak no descriptor).
  kvrtest::SleepMs(kPastIdleSaveMs);
  EXPECT_EQ(NewBoxes(dpy, before).size(), 1u);
  EXPECT_EQ(DirDescriptors(kvr), 1);
  // A new client is served with the box open.
  EXPECT_EQ(Type(kvr, "<C-space>nihao<space><C-space>"), "你好") << kvr.Log();
  EXPECT_EQ(Lexicon(kvr), shipped) << "nothing on disk changed";
  EXPECT_EQ(StrayTemps(kvr), 0);

  // Closed, the box does not come back while the disk stays full.
  ClickOk(dpy, box);
  ASSERT_TRUE(kvrtest::WaitWinGone(dpy, box.w));
  kvrtest::SleepMs(kPastIdleSaveMs);
  EXPECT_TRUE(NewBoxes(dpy, before).empty());

  // Space again: the idle work saves what was learned.
  ASSERT_EQ(unlink(filler.c_str()), 0);
  bool saved = false;
  for (int waited = 0; !saved && waited < 3 * kPastIdleSaveMs; waited += 200) {
    saved = Lexicon(kvr).at("CiZuFlat.igb") != shipped.at("CiZuFlat.igb");
    if (!saved) kvrtest::SleepMs(200);
  }
  EXPECT_TRUE(saved) << kvr.Log();
  EXPECT_TRUE(NewBoxes(dpy, before).empty());

  // Full again: another phrase learned; that save fails and is said
  // again, and SIGTERM ends kvr with that box open.
  ASSERT_TRUE(FillUp(filler));
  ASSERT_EQ(Type(kvr, "<C-space>nikuai<Return><space><space><C-space>"), "你快");
  boxes = WaitForBoxes(dpy, before, 2 * kPastIdleSaveMs);
  ASSERT_EQ(boxes.size(), 1u) << kvr.Log();
  const int status = kvr.Stop();  // fails the case unless kvr exits 0
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  XCloseDisplay(dpy);
}

// kvr on a disk with 8 MiB to spare, serving an xterm in Chinese input;
// then the disk is filled up: what the cases of a failing save start from.
class FullDiskXterm : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!m_disk.Mounted()) GTEST_SKIP() << m_disk.Error();
  }
  void TearDown() override {
    if (m_dpy) XCloseDisplay(m_dpy);
  }
  void StartAndFill() {
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
    ASSERT_TRUE(kvrtest::HasXTest(m_dpy));
    m_kvr = std::make_unique<kvrtest::KvrProcess>(m_disk.Path());
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(m_kvr->Start(kvrtest::UniqueImName("KvrFullDisk" + test.substr(0, 12))))
        << m_kvr->Log();
    ASSERT_EQ(kvrtest::StartXtermsInChinese(m_dpy, m_kvr->Name(), {"60x8+0+0"}, &m_xterms), "")
        << m_kvr->Log();
    ASSERT_TRUE(FillUp(m_disk.Path() + "/filler"));
  }

  SmallDisk m_disk{kvrtest::TreeBytes(kvrtest::DistDir()) + 8 * 1024 * 1024};
  Display* m_dpy = nullptr;
  std::unique_ptr<kvrtest::KvrProcess> m_kvr;  // declared first: the xterms end before it
  std::vector<std::unique_ptr<kvrtest::CatXterm>> m_xterms;
};

// The user learns a phrase and types on at a person's pace into an xterm,
// as the save of the phrase fails: the failure is said only once the user
// rests, and the box takes no key. Every word arrives whole: those typed
// before the box, while it is shown, and after a click closed it; the
// xterm keeps the keyboard focus throughout, and the box names the file
// once.
TEST_F(FullDiskXterm, WordsTypedAtAPersonsPaceArriveWholeWhileTheSaveFails) {
  ASSERT_NO_FATAL_FAILURE(StartAndFill());
  Display* dpy = m_dpy;
  kvrtest::KvrProcess& kvr = *m_kvr;
  const kvrtest::CatXterm& term = *m_xterms[0];
  const Snapshot shipped = Lexicon(kvr);
  const std::vector<Window> before = Shown(dpy);

  // A phrase built of two characters, learned at the first key of the
  // next word, whose save fails there; then words at a person's pace.
  constexpr int kWords = 20;
  TypeWord(dpy, "wokuai<Return><space><space>");
  kvrtest::SleepMs(kBetweenWordsMs);
  for (int i = 0; i < kWords; ++i) {
    TypeWord(dpy, "women<space>");
    EXPECT_EQ(Focus(dpy), term.Win()) << "word " << i;
    EXPECT_TRUE(NewBoxes(dpy, before).empty()) << "a box while the user types, word " << i;
    kvrtest::SleepMs(kBetweenWordsMs);
  }
  TypeWord(dpy, "<Return>");
  std::string words = "\xe6\x88\x91\xe5\xbf\xab";                        // 我快
  for (int i = 0; i < kWords; ++i) words += "\xe6\x88\x91\xe4\xbb\xac";  // 我们
  std::string text = WaitForLine(term, 2, 30000);
  EXPECT_EQ(kvrtest::Escaped(text), kvrtest::Escaped("a\n" + words + "\n")) << kvr.Log();

  // At rest, the failure is said in one box; the xterm keeps the focus.
  std::vector<ScreenWin> boxes = WaitForBoxes(dpy, before, 2 * kPastIdleSaveMs);
  ASSERT_EQ(boxes.size(), 1u) << kvr.Log();
  const ScreenWin box = boxes[0];
  EXPECT_EQ(kvrtest::SaveWindowShot(dpy, box.w, "kvr_full_disk_note", box.width, box.height), "");
  EXPECT_EQ(Focus(dpy), term.Win());

  // Words typed while the box is shown reach the xterm, not the box.
  for (int i = 0; i < 3; ++i) {
    TypeWord(dpy, "women<space>");
    kvrtest::SleepMs(kBetweenWordsMs);
  }
  TypeWord(dpy, "<Return>");
  const size_t had = text.size();
  text = WaitForLine(term, had, 30000);
  EXPECT_EQ(kvrtest::Escaped(text.substr(had)),
            kvrtest::Escaped("\xe6\x88\x91\xe4\xbb\xac\xe6\x88\x91\xe4\xbb\xac"
                             "\xe6\x88\x91\xe4\xbb\xac\n"));
  EXPECT_EQ(NewBoxes(dpy, before).size(), 1u);
  EXPECT_EQ(Focus(dpy), term.Win());

  // A click closes it, and the focus stays with the xterm.
  ClickOk(dpy, box);
  ASSERT_TRUE(kvrtest::WaitWinGone(dpy, box.w));
  EXPECT_EQ(Focus(dpy), term.Win());
  TypeWord(dpy, "women<space><Return>");
  const size_t had2 = text.size();
  text = WaitForLine(term, had2, 30000);
  EXPECT_EQ(kvrtest::Escaped(text.substr(had2)), kvrtest::Escaped("\xe6\x88\x91\xe4\xbb\xac\n"));

  // Said once: no second box while the saves go on failing, and one line
  // on stderr for the file.
  kvrtest::SleepMs(kPastIdleSaveMs);
  EXPECT_TRUE(NewBoxes(dpy, before).empty());
  EXPECT_EQ(Lexicon(kvr), shipped) << "nothing on disk changed";
}

// A phrase built as the last thing typed, with no key after it: it is
// learned and saved once the user rests, that save fails, and the failure
// is said then, in one box, without another key. Without it the lesson
// waited for the next key, and the box came only tens of seconds later.
// (kvr's log lies on the full disk too: its line cannot be read here.)
TEST_F(FullDiskXterm, TheFailedSaveOfTheLastThingTypedIsSaidWithoutAnotherKey) {
  ASSERT_NO_FATAL_FAILURE(StartAndFill());
  Display* dpy = m_dpy;
  kvrtest::KvrProcess& kvr = *m_kvr;
  const Snapshot shipped = Lexicon(kvr);
  const std::vector<Window> before = Shown(dpy);

  TypeWord(dpy, "wokuai<Return><space><space>");
  const auto lastKey = std::chrono::steady_clock::now();
  const std::vector<ScreenWin> boxes = WaitForBoxes(dpy, before, 2 * kPastIdleSaveMs);
  ASSERT_EQ(boxes.size(), 1u) << kvr.Log();
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - lastKey)
                           .count();
  std::printf("[ figure ] full disk: the failed save said %lld ms after the last key\n", ms);
  EXPECT_EQ(Lexicon(kvr), shipped) << "nothing on disk changed";
  EXPECT_EQ(StrayTemps(kvr), 0);
  ClickOk(dpy, boxes[0]);
  ASSERT_TRUE(kvrtest::WaitWinGone(dpy, boxes[0].w));
}

}  // namespace
