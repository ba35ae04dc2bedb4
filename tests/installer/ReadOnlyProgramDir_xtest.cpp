// An installation for all users leaves /usr/bin/Kivra 0755, owned by root:
// every other user's kvr runs from a program directory it cannot write.
// kvr from a read-only copy of the distribution, run as another user,
// must start, type, switch its input method and end cleanly, keeping what
// it learns in memory, saying once that it cannot save it, and leaving the
// directory exactly as it was.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "frontend/BarCells.h"
#include "installer/FileWork.h"
#include "tests/support/BarClicks.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XTestKeys.h"

namespace {

constexpr uid_t kNobody = 65534;

// kvr's message boxes on the screen: shown top-level windows that hold
// controls (the bar, its tips and the input panes hold none).
std::vector<Window> Boxes(Display* dpy) {
  std::vector<Window> boxes;
  for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(dpy))
    if (!kvrtest::ViewableChildren(dpy, p.window).empty()) boxes.push_back(p.window);
  return boxes;
}

// Polls ready for up to about 10 s.
template <class Ready>
bool WithinTenSeconds(Ready ready) {
  for (int i = 0; i < 200; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return ready();
}

// A click on the long bar's input method cell.
bool ClickMethodCell() {
  int left = 0, right = 0;
  if (!BarCellEdges(false, kCellMethod, &left, &right)) return false;
  return kvrtest::ClickBar(kLongBarWidth, kBarHeight, (left + right) / 2,
                           kCellTop + kCellHeight / 2);
}

// Every entry under dir with its size and modification time.
std::map<std::string, std::string> Listing(const std::string& dir) {
  std::map<std::string, std::string> out;
  kvrtest::ForEachUnder(dir, [&](const std::string& rel, const struct stat& st) {
    out[dir + rel] = std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
                     std::to_string(st.st_mtim.tv_nsec);
  });
  return out;
}

TEST(ReadOnlyProgramDir, KvrServesAndLearnsInMemoryFromADirectoryItCannotWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run kvr as another user";
  kvrtest::ScratchDir scratch;
  const std::string dir = scratch.File("Kivra");
  const std::string copy = "cp -a " + installer::ShellQuote(kvrtest::DistDir()) + " " +
                           installer::ShellQuote(dir) + " && chown -R root:root " +
                           installer::ShellQuote(dir) + " && chmod -R go-w,a+rX " +
                           installer::ShellQuote(dir);
  ASSERT_EQ(std::system(copy.c_str()), 0);
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  // The administrator chose the long bar, which has the input method cell.
  {
    std::ofstream(dir + "/kvr.ini") << "[Config]\nShortBar=0\n";
    ASSERT_EQ(chmod((dir + "/kvr.ini").c_str(), 0644), 0);
  }
  const std::string logPath = scratch.File("kvr.log");
  const auto before = Listing(dir);

  const std::string name = kvrtest::UniqueImName("ReadOnly");
  const pid_t parent = getpid();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
    setenv("XMODIFIERS", ("@im=" + name).c_str(), 1);
    setenv("HOME", "/nonexistent", 1);
    const std::string prog = dir + "/kvr";
    execl(prog.c_str(), prog.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  bool up = false;
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 1200 && !up && !ended; ++i) {
    up = kvrtest::ImServerReady(dpy, name);
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(dpy);
  if (!up) {
    if (!ended) kill(pid, SIGKILL), waitpid(pid, &status, 0);
    FAIL() << "kvr did not serve; status " << status << "\n" << kvrtest::ReadFileText(logPath);
  }
  // Twice: the first commit teaches the lexicon and the character order,
  // which cannot be saved here; the second still works.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const kvrtest::Typed typed =
        kvrtest::TypeInto(kvrtest::ClientKind::XlibUtf8, name, "<C-space>zhongguo<space><C-space>");
    ASSERT_TRUE(typed.ok) << typed.diagnosis << "\n" << kvrtest::ReadFileText(logPath);
    EXPECT_EQ(typed.bytes, "中国") << kvrtest::Escaped(typed.bytes);
  }
  // The method switches twice by the bar's cell. What was learned cannot be
  // saved: the first switch says so in one box, and switches; the second
  // says nothing, and switches back to a lexicon that still knows 中国.
  // Ctrl+Space from a client shows the bar (with Chinese input) or hides it;
  // each typing below starts and ends with it.
  dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  const auto barShown = [&](bool shown) {
    kvrtest::TypeInto(kvrtest::ClientKind::XlibUtf8, name, "<C-space>");
    return WithinTenSeconds([&] {
      return kvrtest::ShownWindowsOfSize(dpy, kLongBarWidth, kBarHeight).size() ==
             (shown ? 1u : 0u);
    });
  };
  const auto typeIn = [&](const char* script) {
    const kvrtest::Typed typed = kvrtest::TypeInto(kvrtest::ClientKind::XlibUtf8, name, script);
    EXPECT_TRUE(typed.ok) << typed.diagnosis << "\n" << kvrtest::ReadFileText(logPath);
    return typed.bytes;
  };
  ASSERT_TRUE(barShown(true)) << "no long bar\n" << kvrtest::ReadFileText(logPath);
  EXPECT_TRUE(Boxes(dpy).empty());
  ASSERT_TRUE(ClickMethodCell());
  std::vector<Window> boxes;
  ASSERT_TRUE(WithinTenSeconds([&] { return !(boxes = Boxes(dpy)).empty(); }))
      << "no warning box\n"
      << kvrtest::ReadFileText(logPath);
  ASSERT_EQ(boxes.size(), 1u);
  // It holds the keyboard: Return answers it.
  kvrtest::XTestTap(dpy, XK_Return);
  XSync(dpy, False);
  ASSERT_TRUE(kvrtest::WaitWinGone(dpy, boxes[0])) << "the box stayed";
  ASSERT_TRUE(barShown(false));
  EXPECT_EQ(typeIn("<C-space>khk<space><C-space>"), "中") << "the shape code of 中";
  ASSERT_TRUE(barShown(true));
  ASSERT_TRUE(ClickMethodCell());
  ASSERT_TRUE(barShown(false));
  EXPECT_EQ(typeIn("<C-space>zhongguo<space><C-space>"), "中国");
  EXPECT_TRUE(Boxes(dpy).empty()) << "a second box";
  XCloseDisplay(dpy);
  // The end of the session saves what it can: nothing here, and cleanly.
  kill(pid, SIGTERM);
  for (int i = 0; i < 400 && waitpid(pid, &status, WNOHANG) != pid; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (kill(pid, 0) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "kvr did not end on SIGTERM\n" << kvrtest::ReadFileText(logPath);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n"
                                                             << kvrtest::ReadFileText(logPath);
  EXPECT_EQ(Listing(dir), before);
  // The folder that cannot be written is said once, at the start, with what
  // is kept; however often the start, each switch of mode and the idle work
  // try to save, no file is named on its own.
  const std::string log = kvrtest::WithoutSuppressionsNote(kvrtest::ReadFileText(logPath));
  EXPECT_EQ(log, "kvr: " + dir +
                     "/ is not writable: what kvr learns (new phrases, the character "
                     "order, settings) is kept until it ends, not saved\n");
}

}  // namespace
