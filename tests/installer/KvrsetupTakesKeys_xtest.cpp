// Every box and page of the real kvrsetup takes the keyboard as it opens,
// with a window manager (openbox) and without, on the screens administrators
// have: a reinstallation while kvr runs is walked with Return alone, pressed
// as soon as each box or page shows (its buttons drawn, the keyboard on it),
// and each Return does what the box or page says: the question to end kvr
// brings the next, "End kvr now?" ends kvr, each page moves on, the old
// lexicon's question brings the outcome, whose OK ends kvrsetup. Under
// openbox an xterm had the focus when kvrsetup started: the manager hands
// the focus back to it whenever the focus falls to the root, as it did when
// a box closed before the window under it took the focus back, and the next
// box then never held the keyboard.
// Every window lies wholly on the screen, and the wizard's title bar reads
// as it does when drawn anew (a caption drawn over itself at another size
// under a box did not). Saved as build/screenshots/keys_<case>_<what>.bmp.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "tests/installer/BoxOnScreen.h"
#include "tests/installer/SetupDisplay.h"
#include "tests/installer/WizardScreen.h"
#include "tests/installer/WizardShots.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ClientWindows.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/RootRects.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XvfbServer.h"

namespace {

using installertest::FocusTop;
using installertest::Popup;
using installertest::WaitUntil;

struct Case {
  const char* name;
  int width, height;
  bool windowManager;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// The rows of the wizard's title bar (the caption of its 16-pixel font and
// the frame under it).
constexpr int kTitleRows = 26;

// The wizard's title bar as it is on the screen.
kvrtest::Pixels TitleBar(Display* dpy, Window wizard) {
  const kvrtest::Rect r = kvrtest::RootRect(dpy, wizard);
  return kvrtest::Grab(dpy, wizard, r.w, kTitleRows);
}

bool SamePixels(const kvrtest::Pixels& a, const kvrtest::Pixels& b) {
  if (a.w != b.w || a.h != b.h) return false;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

// The pixels of the caption's ink: in the left half of the title bar, of
// another colour than the bar's right end.
int CaptionInk(const kvrtest::Pixels& title) {
  if (title.w < 8 || title.h < kTitleRows) return 0;
  const uint32_t bar = title.At(title.w - 8, kTitleRows / 2);
  int ink = 0;
  for (int y = 3; y < kTitleRows - 2; ++y)
    for (int x = 4; x < title.w / 2; ++x) ink += title.At(x, y) != bar;
  return ink;
}

// The title bar once its caption is drawn.
kvrtest::Pixels TitleBarDrawn(Display* dpy, Window wizard) {
  kvrtest::Pixels title;
  WaitUntil([&] { return CaptionInk(title = TitleBar(dpy, wizard)) >= 100; }, 10000);
  return title;
}

// The title bar as the wizard draws it anew: a window of the test's own
// lies over it a moment, and the wizard redraws what it exposed (no pixel
// of the cover's colour left).
kvrtest::Pixels TitleBarDrawnAnew(Display* dpy, Window wizard) {
  const kvrtest::Rect r = kvrtest::RootRect(dpy, wizard);
  constexpr unsigned long kCover = 0xff00ff;
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.background_pixel = kCover;
  const Window cover = XCreateWindow(
      dpy, DefaultRootWindow(dpy), r.x, r.y, static_cast<unsigned>(r.w), kTitleRows, 0,
      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
  XMapRaised(dpy, cover);
  XSync(dpy, False);
  WaitUntil([&] { return kvrtest::Grab(dpy, wizard, r.w, kTitleRows).At(r.w / 2, 2) == kCover; },
            5000);
  XDestroyWindow(dpy, cover);
  XSync(dpy, False);
  kvrtest::Pixels now;
  WaitUntil(
      [&] {
        now = TitleBar(dpy, wizard);
        for (int y = 0; y < now.h; ++y)
          for (int x = 0; x < now.w; ++x)
            if (now.At(x, y) == kCover) return false;
        return CaptionInk(now) >= 100;
      },
      10000);
  return now;
}

class KvrsetupTakesKeys : public ::testing::TestWithParam<Case> {};

TEST_P(KvrsetupTakesKeys, ReturnAloneWalksAReinstallation) {
  const Case& c = GetParam();
  kvrtest::ScreenOfItsOwn screen;
  ASSERT_TRUE(screen.Start(c.width, c.height)) << screen.Error();
  kvrtest::ScratchDir scratch;
  installertest::SetupDisplay display;
  ASSERT_NO_FATAL_FAILURE(display.Open(c.windowManager, scratch));
  if (IsSkipped()) return;
  Display* dpy = display.Get();
  const std::string pkg = scratch.File("package"), home = scratch.File("home");
  const std::string kivra = home + "/Kivra", log = scratch.File("kvrsetup.log");
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  ASSERT_TRUE(installertest::LayOutPackage(pkg));
  // The earlier installation, and a kvr of it that runs (a program of that
  // name in that folder is what the wizard offers to end; this one ends at
  // its SIGTERM).
  ASSERT_EQ(std::system(("cp -r '" + pkg + "/Kivra_DistributionFiles' '" + kivra + "'").c_str()),
            0);
  ASSERT_EQ(std::system(("cp /bin/sleep '" + kivra + "/kvr'").c_str()), 0);
  // Its lexicon has learned (one of its maps differs from the package's),
  // so the installation asks whether to keep it.
  const std::string learned = kivra + "/depend1.map";
  ASSERT_EQ(std::system(("printf x >> '" + learned + "'").c_str()), 0);
  const std::string learnedText = kvrtest::ReadFileText(learned);
  kvrtest::ChildProcess kvr;
  ASSERT_TRUE(kvr.Exec({kivra + "/kvr", "600"}, {}, scratch.File("kvr.log")));

  // An xterm has the focus (no input method: its keys are its own).
  kvrtest::CatXterm xterm;
  ASSERT_TRUE(
      xterm.Start(kvrtest::ClientKind::XtermUtf8, kvrtest::UniqueImName("NoKvr"), "60x8+0+0"))
      << xterm.Diagnosis();
  kvrtest::FocusWindow(dpy, xterm.Win());
  ASSERT_TRUE(kvrtest::TypeKeys(dpy, kvrtest::KeysOf("a<Return>"), kvrtest::Pace::Strokes));
  ASSERT_TRUE(WaitUntil([&] { return xterm.Text() == "a\n"; }, 20000)) << xterm.Log();
  const std::set<Window> before = installertest::ShownNow(dpy);

  kvrtest::ChildProcess setup;
  ASSERT_TRUE(setup.Exec({pkg + "/kvrsetup"}, {{"HOME", home}}, log));
  const std::string prefix = std::string("keys_") + c.name + "_";
  // The window is shown whole with its buttons and holds the keyboard;
  // saved for review.
  const auto shown = [&](Window w, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(WaitUntil([&] { return !kvrtest::ViewableChildren(dpy, w).empty(); }, 20000));
    EXPECT_TRUE(WaitUntil([&] { return FocusTop(dpy) == w; }, 20000))
        << "it did not take the keyboard";
    std::string off;
    WaitUntil([&] { return (off = installertest::OffTheScreen(dpy, w)).empty(); }, 5000);
    EXPECT_EQ(off, "");
  };
  // A box of kvrsetup shown after the last one; its Return then.
  Window last = 0;
  const auto nextBox = [&](const std::string& what) -> Window {
    Window box = 0;
    WaitUntil(
        [&] {
          box = Popup(dpy, false, before);
          return box && box != last;
        },
        60000);
    if (!box || box == last) return 0;
    shown(box, what);
    EXPECT_EQ(installertest::SaveWindowShot(dpy, box, prefix + what), "");
    last = box;
    return box;
  };

  // "kvr is running. End it before installing?": Yes brings the next.
  const Window kill = nextBox("kill");
  ASSERT_NE(kill, 0u) << kvrtest::ReadFileText(log);
  ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Return));
  // "End kvr now?": Yes ends kvr.
  const Window ready = nextBox("ready");
  ASSERT_NE(ready, 0u) << "Return did not answer the first question: "
                       << kvrtest::ReadFileText(log);
  ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Return));
  EXPECT_TRUE(WaitUntil([&] { return kvr.Exited(); }, 20000))
      << "Return did not answer \"End kvr now?\"";

  // The pages: root starts on "for all users", which Space turns off first
  // (the check box has the keyboard); each Return moves on.
  Window wizard = 0;
  ASSERT_TRUE(WaitUntil([&] { return (wizard = Popup(dpy, true, before)) != 0; }, 60000))
      << kvrtest::ReadFileText(log);
  ASSERT_TRUE(WaitUntil([&] { return !Popup(dpy, false, before); }, 20000));
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    shown(wizard, "page" + std::to_string(page));
    const kvrtest::Pixels title = TitleBarDrawn(dpy, wizard);
    const std::string titleShot = prefix + "title" + std::to_string(page);
    EXPECT_EQ(kvrtest::SaveWindowShot(dpy, wizard, titleShot, title.w, title.h), "");
    const kvrtest::Pixels anew = TitleBarDrawnAnew(dpy, wizard);
    EXPECT_TRUE(SamePixels(title, anew)) << "the caption does not read as when drawn anew";
    if (!SamePixels(title, anew))
      kvrtest::SaveWindowShot(dpy, wizard, titleShot + "_anew", anew.w, anew.h);
    EXPECT_EQ(installertest::SaveWindowShot(dpy, wizard, prefix + "page" + std::to_string(page)),
              "");
    if (page == 0 && geteuid() == 0) {
      ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_space));
    }
    const std::set<Window> controls = installertest::MappedChildren(dpy, wizard);
    ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Return));
    ASSERT_TRUE(
        WaitUntil([&] { return installertest::MappedChildren(dpy, wizard) != controls; }, 20000))
        << "Return did not leave the page: " << kvrtest::ReadFileText(log);
  }

  // The old lexicon's question: Yes keeps it and brings the outcome, whose
  // OK ends kvrsetup.
  ASSERT_NE(nextBox("keep"), 0u) << kvrtest::ReadFileText(log);
  ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Return));
  const Window outcome = nextBox("outcome");
  ASSERT_NE(outcome, 0u) << "Return did not answer the old lexicon's question: "
                         << kvrtest::ReadFileText(log);
  EXPECT_EQ(kvrtest::ViewableChildren(dpy, outcome).size(), 1u);
  ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Return));
  kvrtest::ExpectCleanEnd("kvrsetup", setup.Wait(30000), log);
  EXPECT_NE(kvrtest::ReadFileText(kivra + "/kvr"), kvrtest::ReadFileText("/bin/sleep"))
      << "kvr was not installed";
  EXPECT_EQ(kvrtest::ReadFileText(learned), learnedText) << "the old lexicon was not kept";
}

INSTANTIATE_TEST_SUITE_P(Screens, KvrsetupTakesKeys,
                         ::testing::Values(Case{"640x480", 640, 480, false},
                                           Case{"800x600", 800, 600, false},
                                           Case{"1024x768", 1024, 768, false},
                                           Case{"640x480Openbox", 640, 480, true},
                                           Case{"800x600Openbox", 800, 600, true},
                                           Case{"1024x768Openbox", 1024, 768, true}),
                         CaseName);

}  // namespace
