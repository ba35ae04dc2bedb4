// tools/run.sh as a user runs it on a desktop that set XMODIFIERS for its
// own input method (@im=ibus), with that input method serving its name:
// run.sh's own road with DISPLAY set (the font path, then kvr in the
// foreground), on an Xvfb of the test's own. kvr serves as Kivra, leaves
// ibus's name alone, and the README's xterm command (XMODIFIERS=@im=Kivra
// LANG=zh_CN.UTF-8 xterm -fa "WenQuanYi Micro Hei Mono") types 你好 through
// it; Ctrl+C (SIGINT to the process run.sh became) then ends kvr with
// status 0 after its save, which writes the profile anew.
//
// run.sh runs from a tree of the test's own: tools/run.sh and
// tools/configure.sh are links to the checkout's, build/dist is a copy of
// the distribution directory (kvr saves beside itself) and a cmake
// stand-in comes first on PATH, so that the build step has nothing to do:
// the build tree of this test is the one that was built.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XvfbServer.h"

namespace {

// The name run.sh serves under, and the one the desktop set.
constexpr char kServed[] = "Kivra";
constexpr char kDesktopIm[] = "ibus";

// Waits up to timeoutMs for done(); whether it came.
template <typename Done>
bool WaitUntil(Done done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The tree run.sh runs from: its folder of scripts, build/dist and a
// cmake stand-in that writes down how it was called.
class RunTree {
 public:
  bool Lay(const std::string& dist) {
    const std::string src = kvrtest::SourceDir();
    return mkdir(m_root.File("tools").c_str(), 0755) == 0 &&
           mkdir(m_root.File("build").c_str(), 0755) == 0 &&
           mkdir(m_root.File("bin").c_str(), 0755) == 0 &&
           symlink((src + "/tools/run.sh").c_str(), Script().c_str()) == 0 &&
           symlink((src + "/tools/configure.sh").c_str(),
                   m_root.File("tools/configure.sh").c_str()) == 0 &&
           symlink(dist.c_str(), m_root.File("build/dist").c_str()) == 0 &&
           kvrtest::PublishFileText(m_root.File("bin/cmake"),
                                    "#!/bin/sh\necho \"$*\" >> '" + CmakeCalls() + "'\n") &&
           chmod(m_root.File("bin/cmake").c_str(), 0755) == 0;
  }
  std::string Script() const { return m_root.File("tools/run.sh"); }
  std::string Bin() const { return m_root.File("bin"); }
  std::string CmakeCalls() const { return m_root.File("cmake-calls"); }
  std::string File(const std::string& name) const { return m_root.File(name); }

 private:
  kvrtest::ScratchDir m_root;
};

// A window of the test's own that owns the selection of an XIM server's
// name, as a running input method does.
Window ServeName(Display* dpy, const std::string& name) {
  const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  const Atom sel = XInternAtom(dpy, ("@server=" + name).c_str(), False);
  XSetSelectionOwner(dpy, sel, w, CurrentTime);
  XSync(dpy, False);
  return XGetSelectionOwner(dpy, sel) == w ? w : None;
}

TEST(RunScript, ServesAsKivraUnderADesktopsInputMethodAndCtrlCSaves) {
  kvrtest::ScreenOfItsOwn screen;
  ASSERT_TRUE(screen.Start(1024, 768)) << screen.Error();
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  Display* dpy = display.get();
  ASSERT_NE(dpy, nullptr);
  ASSERT_TRUE(kvrtest::HasXTest(dpy));
  // The desktop's input method runs and serves its name.
  const Window desktopIm = ServeName(dpy, kDesktopIm);
  ASSERT_NE(desktopIm, None);

  kvrtest::KvrProcess copy;  // only its folder: run.sh starts kvr
  ASSERT_TRUE(copy.Prepare()) << copy.Log();
  RunTree tree;
  ASSERT_TRUE(tree.Lay(copy.Dir()));
  const std::string log = tree.File("run.log"), trace = copy.TracePath();
  const char* path = std::getenv("PATH");
  kvrtest::ChildProcess run;
  ASSERT_TRUE(run.Exec(
      {"bash", tree.Script()},
      {{"XMODIFIERS", std::string("@im=") + kDesktopIm},
       {"KVR_SKIP_SETUP", "1"},
       {"PATH", tree.Bin() + ":" + (path ? path : "/usr/bin:/bin")},
       {"KVR_XIM_TRACE", trace},
       {"LSAN_OPTIONS", "suppressions=" + kvrtest::SourceDir() + "/tests/support/lsan.supp"}},
      log));
  ASSERT_TRUE(
      WaitUntil([&] { return kvrtest::ImServerReady(dpy, kServed) || run.Exited(); }, 60000));
  ASSERT_TRUE(kvrtest::ImServerReady(dpy, kServed)) << kvrtest::ReadFileText(log);
  EXPECT_EQ(XGetSelectionOwner(
                dpy, XInternAtom(dpy, (std::string("@server=") + kDesktopIm).c_str(), False)),
            desktopIm);
  // run.sh built the distribution's target, in its own tree's build/.
  EXPECT_NE(kvrtest::ReadFileText(tree.CmakeCalls()).find("--build build -j"), std::string::npos)
      << kvrtest::ReadFileText(tree.CmakeCalls());
  EXPECT_NE(kvrtest::ReadFileText(tree.CmakeCalls()).find("--target kvr_dist"), std::string::npos);

  // The README's client.
  kvrtest::CatXterm xterm;
  ASSERT_TRUE(xterm.Start(kvrtest::ClientKind::XtermUtf8, kServed, "60x8+0+0",
                          {"-fa", "WenQuanYi Micro Hei Mono"}))
      << xterm.Diagnosis();
  ASSERT_TRUE(kvrtest::FocusTraced(dpy, xterm.Win(), trace, 20000, [&] { return run.Exited(); }))
      << kvrtest::ReadFileText(log);
  ASSERT_TRUE(kvrtest::TypeKeys(dpy, kvrtest::KeysOf("<C-space>nihao<space><Return>"),
                                kvrtest::Pace::Strokes));
  WaitUntil([&] { return xterm.Text().find('\n') != std::string::npos; }, 20000);
  EXPECT_EQ(xterm.Text(), "\xe4\xbd\xa0\xe5\xa5\xbd\n" /* 你好 */)
      << kvrtest::Escaped(xterm.Text()) << " " << xterm.Log();
  EXPECT_FALSE(xterm.SaysNoInputMethod()) << xterm.Log();

  // What the end writes must come from it.
  ASSERT_EQ(std::remove(copy.File("kvr.ini").c_str()), 0);
  ASSERT_EQ(kill(run.Pid(), SIGINT), 0);
  kvrtest::ExpectCleanEnd("kvr run by run.sh, at Ctrl+C", run.Wait(30000), log);
  const std::string profile = kvrtest::ReadFileText(copy.File("kvr.ini"));
  EXPECT_NE(profile.find("[Config]"), std::string::npos) << profile;
  // Chinese input was on at the end.
  EXPECT_NE(profile.find("InputMode=0"), std::string::npos) << profile;
  EXPECT_EQ(kvrtest::ReadFileText(log).find("ended by signal"), std::string::npos)
      << kvrtest::ReadFileText(log);
}

}  // namespace
