// kvrsetup gives the keyboard back: the window that had the focus when it
// started has it again once kvrsetup has ended, and an xterm that had it
// takes keys at once, with or without a window manager (openbox), whether
// the wizard was left with Escape or kvrsetup was ended by SIGTERM while its
// wizard held the focus. Its last requests (the focus given back) must
// reach the server before the process ends: left in Xlib's buffer, they went
// with the connection, and the server moved the focus off kvrsetup's
// destroyed windows to None (no window took a key) or to the root.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <set>
#include <string>

#include "tests/installer/SetupDisplay.h"
#include "tests/installer/WizardScreen.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ClientWindows.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XTestKeys.h"

namespace {

using installertest::FocusTop;
using installertest::Popup;
using installertest::WaitUntil;

enum class End { Escape, Sigterm };

struct Case {
  const char* name;
  bool windowManager;
  End end;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

Window FocusNow(Display* dpy) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  return focus;
}

// The window a window manager has made the active one, drawn as having
// the focus (_NET_ACTIVE_WINDOW); None when it names none.
Window ActiveWindow(Display* dpy) {
  const Atom active = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  Window w = None;
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), active, 0, 1, False, XA_WINDOW, &type,
                         &format, &n, &after, &data) == Success &&
      data && format == 32 && n == 1)
    w = static_cast<Window>(reinterpret_cast<unsigned long*>(data)[0]);
  if (data) XFree(data);
  return w;
}

// Types script where the focus is (the focus is not moved) and waits up to
// 20 s for cat's file to hold want; what it holds then.
std::string TypeAndWait(Display* dpy, kvrtest::CatXterm& xterm, const std::string& script,
                        const std::string& want) {
  if (!kvrtest::TypeKeys(dpy, kvrtest::KeysOf(script), kvrtest::Pace::Strokes)) return "(no keys)";
  WaitUntil([&] { return xterm.Text() == want; }, 20000);
  return xterm.Text();
}

class KvrsetupFocus : public ::testing::TestWithParam<Case> {};

TEST_P(KvrsetupFocus, TheWindowThatHadTheFocusHasItAgainAndTypes) {
  const Case& c = GetParam();
  kvrtest::ScratchDir scratch;
  installertest::SetupDisplay display;
  ASSERT_NO_FATAL_FAILURE(display.Open(c.windowManager, scratch));
  if (IsSkipped()) return;
  Display* dpy = display.Get();
  const std::string pkg = scratch.File("package"), home = scratch.File("home");
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  ASSERT_TRUE(installertest::LayOutPackage(pkg));

  // An xterm with no input method running: its keys are its own.
  kvrtest::CatXterm xterm;
  ASSERT_TRUE(
      xterm.Start(kvrtest::ClientKind::XtermUtf8, kvrtest::UniqueImName("NoKvr"), "60x8+0+0"))
      << xterm.Diagnosis();
  // openbox gives a new window the focus as it manages it: a key typed
  // before may go to no window. A person types into the window once it
  // shows as the active one.
  if (c.windowManager) {
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow(dpy) == xterm.Win(); }, 20000))
        << "openbox did not make the xterm the active window";
  }
  kvrtest::FocusWindow(dpy, xterm.Win());
  ASSERT_EQ(TypeAndWait(dpy, xterm, "a<Return>", "a\n"), "a\n") << xterm.Log();
  const Window before = FocusNow(dpy);
  const std::set<Window> shown = installertest::ShownNow(dpy);

  kvrtest::ChildProcess setup;
  ASSERT_TRUE(setup.Exec({pkg + "/kvrsetup"}, {{"HOME", home}}, scratch.File("kvrsetup.log")));
  Window wizard = 0;
  ASSERT_TRUE(WaitUntil([&] { return (wizard = Popup(dpy, true, shown)) != 0; }, 60000))
      << kvrtest::ReadFileText(scratch.File("kvrsetup.log"));
  // A window manager may hand the focus back to its xterm: the user clicks
  // the wizard, which takes it.
  if (c.windowManager && !WaitUntil([&] { return FocusTop(dpy) == wizard; }, 2000))
    kvrtest::FocusWindow(dpy, wizard);
  ASSERT_TRUE(WaitUntil([&] { return FocusTop(dpy) == wizard; }, 20000))
      << "the wizard did not take the focus";
  if (c.end == End::Escape) {
    ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Escape));
    XSync(dpy, False);
  } else {
    ASSERT_EQ(kill(setup.Pid(), SIGTERM), 0);
  }
  kvrtest::ExpectCleanEnd("kvrsetup", setup.Wait(30000), scratch.File("kvrsetup.log"));

  EXPECT_EQ(FocusNow(dpy), before) << "the focus did not come back";
  EXPECT_EQ(TypeAndWait(dpy, xterm, "b<Return>", "a\nb\n"), "a\nb\n")
      << "the xterm took no keys after kvrsetup ended";
}

INSTANTIATE_TEST_SUITE_P(Endings, KvrsetupFocus,
                         ::testing::Values(Case{"Escape", false, End::Escape},
                                           Case{"Sigterm", false, End::Sigterm},
                                           Case{"EscapeUnderOpenbox", true, End::Escape},
                                           Case{"SigtermUnderOpenbox", true, End::Sigterm}),
                         CaseName);

}  // namespace
