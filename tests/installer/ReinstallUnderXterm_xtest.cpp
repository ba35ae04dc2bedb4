// A reinstallation under a running session: kvr runs from an earlier
// installation in HOME, an xterm types through it; then kvr is ended,
// either by the wizard of kvrsetup (Yes to both of its questions; then the
// three pages and the installation, or, under a window manager, Escape) or
// by a plain SIGKILL. Either way the xterm takes keys again at once (ASCII
// typed into it arrives), and once a new kvr runs under the same name it
// types Chinese again. When kvrsetup has ended, the window that had the
// focus before it started has it again, and the xterm takes the keys typed
// without moving the focus. Under a window manager (openbox) closing a box
// gives the focus back to the xterm, which then asks kvr about its input
// context: a kvr ended while it does left the xterm waiting for the answer
// for ever.
// Before kvr is ended the xterm builds a phrase and leaves a word open
// (nothing is saved while a word is open): the wizard ends kvr as a
// session's end does (SIGTERM), so the phrase is saved on the way out and
// the new kvr knows it; the plain SIGKILL loses it.
// Where the wizard installs, the user answers the old lexicon's question
// with a click on Yes after a line typed into the xterm (which takes the
// keys as its own while no kvr runs): the new kvr types the phrase the old
// one learned. Every window kvrsetup shows lies wholly on the screen, and
// each box draws its text whole, in Chinese and then in English (saved as
// build/screenshots/reinstall_<case>_<box or page>.bmp). The administrator's
// trial: all of it on an 800x600 screen, with and without the window manager.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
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
#include "tests/support/ScreenDialogs.h"
#include "tests/support/ShownPanes.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TraceLines.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XvfbServer.h"

namespace {

using installertest::FocusTop;
using installertest::Popup;
using installertest::WaitUntil;

enum class Ending { Wizard, WizardUnderWindowManager, KillByHand };

struct Case {
  const char* name;
  Ending ending;
  // Under the window manager the wizard installs too (else the user leaves
  // it with Escape); without one it always installs.
  bool installUnderWm = false;
  // A screen of the case's own, width x height; 0: the binary's.
  int width = 0, height = 0;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// Types script into the xterm (the focus moved to it first, unless
// moveFocus is false) and waits up to 20 s for the text cat wrote to end
// with want; what it wrote then.
std::string TypeAndWait(Display* dpy, kvrtest::CatXterm& xterm, const std::string& script,
                        const std::string& want, bool moveFocus = true) {
  if (moveFocus) kvrtest::FocusWindow(dpy, xterm.Win());
  if (!kvrtest::TypeKeys(dpy, kvrtest::KeysOf(script), kvrtest::Pace::Strokes)) return "(no keys)";
  WaitUntil(
      [&] {
        const std::string text = xterm.Text();
        return text.size() >= want.size() &&
               text.compare(text.size() - want.size(), want.size(), want) == 0;
      },
      20000);
  return xterm.Text();
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether kvr has answered the last question about an input context it read
// (the focus moved to the box, and the xterm asked).
bool LastTraceLineIsFocus(const std::string& trace) {
  std::string text = kvrtest::ReadFileText(trace);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const size_t start = text.rfind('\n');
  const std::string last = text.substr(start == std::string::npos ? 0 : start + 1);
  // A question read last is being answered; anything else is done.
  const bool asked =
      last.find(" < c") != std::string::npos &&
      (last.find(" 56/0 ") != std::string::npos || last.find(" 54/0 ") != std::string::npos);
  return !last.empty() && !asked;
}

// The last lines of kvr's trace, where a client's last question shows.
std::string TraceTail(const std::string& trace) {
  const std::string text = kvrtest::ReadFileText(trace);
  size_t start = text.size();
  for (int lines = 0; lines < 40 && start > 0; ++lines) {
    start = text.rfind('\n', start - 1);
    if (start == std::string::npos) {
      start = 0;
      break;
    }
  }
  return text.substr(start);
}

// Whether the last request kvr read from a client has the opcode (" 59/0 ").
bool LastRequestIs(const std::string& trace, const char* opcode) {
  const std::string text = kvrtest::ReadFileText(trace);
  size_t end = text.size();
  while (end > 0) {
    const size_t nl = text.rfind('\n', end - 1);
    const size_t start = nl == std::string::npos ? 0 : nl + 1;
    const std::string line = text.substr(start, end - start);
    if (line.find(" < c") != std::string::npos) return line.find(opcode) != std::string::npos;
    if (start == 0) break;
    end = start - 1;
  }
  return false;
}

class ReinstallUnderXterm : public ::testing::TestWithParam<Case> {};

TEST_P(ReinstallUnderXterm, TheXtermTypesOnAndComesBackToTheNewKvr) {
  const Case& c = GetParam();
  const bool underWm = c.ending == Ending::WizardUnderWindowManager;
  const bool installs = c.ending == Ending::Wizard || (underWm && c.installUnderWm);
  kvrtest::ScreenOfItsOwn screen;
  if (c.width) {
    ASSERT_TRUE(screen.Start(c.width, c.height)) << screen.Error();
  }
  kvrtest::ScratchDir scratch;
  installertest::SetupDisplay display;
  ASSERT_NO_FATAL_FAILURE(display.Open(underWm, scratch));
  if (IsSkipped()) return;
  Display* dpy = display.Get();
  const std::string pkg = scratch.File("package"), home = scratch.File("home");
  const std::string kivra = home + "/Kivra";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  ASSERT_TRUE(installertest::LayOutPackage(pkg));
  // The earlier installation: the package's files as an installation left
  // them (the wizard finds and offers to end only a kvr run from there).
  ASSERT_EQ(std::system(("cp -r '" + pkg + "/Kivra_DistributionFiles' '" + kivra + "'").c_str()),
            0);
  const installertest::FontPathKept fontPath(dpy);
  ASSERT_TRUE(installertest::AddFontDir(dpy, kivra + "/fonts"));

  const std::string name = kvrtest::UniqueImName("Reinstall");
  const std::vector<std::pair<std::string, std::string>> env = {{"XMODIFIERS", "@im=" + name},
                                                                {"HOME", home}};
  kvrtest::ChildProcess kvr;
  const std::string trace = scratch.File("trace");
  auto traced = env;
  traced.push_back({"KVR_XIM_TRACE", trace});
  ASSERT_TRUE(kvr.Exec({kivra + "/kvr"}, traced, scratch.File("kvr.log")));
  ASSERT_TRUE(WaitUntil([&] { return kvrtest::ImServerReady(dpy, name) || kvr.Exited(); }, 60000));
  ASSERT_TRUE(kvrtest::ImServerReady(dpy, name)) << kvrtest::ReadFileText(scratch.File("kvr.log"));

  // The xterm types English and Chinese through kvr, and is left in
  // Chinese input.
  kvrtest::CatXterm xterm;
  ASSERT_TRUE(xterm.Start(kvrtest::ClientKind::XtermUtf8, name, "60x8+0+0")) << xterm.Diagnosis();
  // The first keys once kvr has the new xterm's focus-in, as a person types
  // into a window that has opened (keys typed in the very instant it opens
  // may be lost).
  ASSERT_TRUE(kvrtest::FocusTraced(dpy, xterm.Win(), trace, 20000, [&] { return kvr.Exited(); }))
      << TraceTail(trace);
  ASSERT_EQ(TypeAndWait(dpy, xterm, "a<Return>", "a\n"), "a\n") << xterm.Log();
  ASSERT_FALSE(xterm.SaysNoInputMethod()) << xterm.Log();
  ASSERT_EQ(TypeAndWait(dpy, xterm, "<C-space>zhongguo<space><C-space><Return>", "中国\n"),
            "a\n中国\n")
      << xterm.Log();
  // A phrase built (我快), learned at the first key of the word left open
  // after it, and held in memory while that word is open.
  const std::string lexicon = kivra + "/CiZuFlat.igb";
  const std::string lexiconBefore = kvrtest::ReadFileText(lexicon);
  const size_t traceAt = kvrtest::ReadFileText(trace).size();
  ASSERT_TRUE(kvrtest::TypeKeys(dpy, kvrtest::KeysOf("<C-space>wokuai<Return><space><space>wen"),
                                kvrtest::Pace::Strokes));
  // kvr has read the twelve keys after Ctrl+Space and their releases and
  // is done with every one, so it has done with the first of the open word
  // and the xterm waits for no answer when kvr ends.
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::string t = kvrtest::ReadFileText(trace).substr(traceAt);
        const size_t presses = kvrtest::ForwardedPresses(t);
        return presses >= 12 && kvrtest::ForwardedReleases(t) >= presses &&
               kvrtest::ForwardedKeysDone(t);
      },
      20000))
      << TraceTail(trace);
  ASSERT_EQ(kvrtest::ReadFileText(lexicon), lexiconBefore) << "saved while a word was open";

  // Every window kvrsetup shows lies wholly on the screen, and a box has
  // drawn its text whole in both languages; each is saved for review.
  const auto lookAt = [&](Window w, const std::string& what, bool box) {
    SCOPED_TRACE(what);
    std::string wrong;
    WaitUntil(
        [&] {
          wrong = box ? installertest::BoxShownWhole(dpy, w) : installertest::OffTheScreen(dpy, w);
          return wrong.empty();
        },
        5000);
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(
        installertest::SaveWindowShot(dpy, w, "reinstall_" + std::string(c.name) + "_" + what), "");
  };
  if (c.ending == Ending::KillByHand) {
    kvr.Kill(9);
  } else {
    const std::set<Window> before = installertest::ShownNow(dpy);
    Window focusBefore = None;
    int revert = 0;
    XGetInputFocus(dpy, &focusBefore, &revert);
    kvrtest::ChildProcess setup;
    ASSERT_TRUE(setup.Exec({pkg + "/kvrsetup"}, {{"HOME", home}}, scratch.File("kvrsetup.log")));
    // Yes (the first button has the focus) to ending kvr, Yes again to
    // being ready.
    for (int question = 0; question < 2; ++question) {
      SCOPED_TRACE(question);
      Window box = 0;
      if (underWm) {
        // The window manager may give the focus back to its xterm: the box
        // is clicked, as a user does.
        ASSERT_TRUE(WaitUntil([&] { return (box = Popup(dpy, false, before)) != 0; }, 60000));
      } else {
        box = installertest::FocusedBox(dpy, before);
      }
      ASSERT_NE(box, 0u) << kvrtest::ReadFileText(scratch.File("kvrsetup.log"));
      // The focus has settled where it goes with the box shown, the xterm
      // has told kvr whether it lost it (XIM_UNSET_IC_FOCUS, its last word
      // while the box holds the focus, and only then), and kvr has answered
      // what it read.
      ASSERT_TRUE(WaitUntil(
          [&] {
            const bool lost = FocusTop(dpy) == box;
            return LastTraceLineIsFocus(trace) && LastRequestIs(trace, " 59/0 ") == lost;
          },
          20000))
          << TraceTail(trace);
      // kvr has read the open word's keys, which came before the focus
      // moved, and saved nothing.
      ASSERT_EQ(kvrtest::ReadFileText(lexicon), lexiconBefore) << "saved while a word was open";
      lookAt(box, question ? "ready" : "kill", true);
      if (underWm) {
        ASSERT_TRUE(installertest::ClickBoxButton(dpy, box, true));
      } else {
        ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Return));
      }
      XSync(dpy, False);
      ASSERT_TRUE(WaitUntil([&] { return Popup(dpy, false, before) != box; }, 20000));
    }
    ASSERT_TRUE(WaitUntil([&] { return kvr.Exited(); }, 20000)) << "the wizard did not end kvr";
    // As at a session's end: it saved, and ended with status 0.
    kvrtest::ExpectCleanEnd("kvr ended by the wizard", kvr.Wait(0), scratch.File("kvr.log"));
    EXPECT_NE(kvrtest::ReadFileText(lexicon), lexiconBefore) << "kvr ended without its save";
    Window wizard = 0;
    ASSERT_TRUE(WaitUntil([&] { return (wizard = Popup(dpy, true, before)) != 0; }, 60000));
    // The window manager gives the focus back to its xterm once the box
    // has gone.
    if (underWm) {
      ASSERT_TRUE(WaitUntil([&] { return !Popup(dpy, false, before); }, 20000));
    }
    if (installs) {
      // Under the window manager the user clicks the wizard's page to give
      // it the focus.
      ASSERT_NO_FATAL_FAILURE(installertest::InstallThroughTheWizard(
          dpy, wizard, scratch.File("kvrsetup.log"),
          [&](int page) { lookAt(wizard, "page" + std::to_string(page), false); }, underWm));
      // The old lexicon's question (kvr saved what it learned), then the
      // outcome.
      for (const char* what : {"keep", "outcome"}) {
        SCOPED_TRACE(what);
        const bool question = std::string(what) == "keep";
        Window box = 0;
        if (underWm)
          WaitUntil([&] { return (box = Popup(dpy, false, before)) != 0; }, 60000);
        else
          box = installertest::FocusedBox(dpy, before);
        ASSERT_NE(box, 0u) << kvrtest::ReadFileText(scratch.File("kvrsetup.log"));
        lookAt(box, what, true);
        EXPECT_EQ(kvrtest::ViewableChildren(dpy, box).size(), question ? 2u : 1u);
        if (question) {
          // The user first ends a line in the xterm, which takes the keys
          // as its own while no kvr runs (the line holds the phrase built
          // before the end), then clicks Yes: the old lexicon stays.
          const std::string midway = TypeAndWait(dpy, xterm, "c<Return>", "c\n");
          EXPECT_TRUE(EndsWith(midway, "\n我快c\n"))
              << "the xterm took no keys beside kvrsetup: \"" << kvrtest::Escaped(midway) << "\" "
              << xterm.Log();
          ASSERT_TRUE(installertest::ClickBoxButton(dpy, box, true));
        } else if (underWm) {
          ASSERT_TRUE(installertest::ClickBoxButton(dpy, box, true));
        } else {
          ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Return));
        }
        XSync(dpy, False);
        ASSERT_TRUE(WaitUntil([&] { return Popup(dpy, false, before) != box; }, 20000));
      }
    } else {
      // The user clicks the wizard (it takes the focus) and leaves with
      // Escape.
      XSetInputFocus(dpy, wizard, RevertToParent, CurrentTime);
      XSync(dpy, False);
      ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Escape));
      XSync(dpy, False);
    }
    kvrtest::ExpectCleanEnd("kvrsetup", setup.Wait(30000), scratch.File("kvrsetup.log"));
    Window focusAfter = None;
    XGetInputFocus(dpy, &focusAfter, &revert);
    EXPECT_EQ(focusAfter, focusBefore) << "kvrsetup did not give the focus back";
  }
  ASSERT_TRUE(WaitUntil([&] { return !kvrtest::ImServerReady(dpy, name); }, 20000));

  // With no kvr the xterm's keys are its own; after kvrsetup they reach it
  // where the focus is. The line holds the phrase built before the end.
  const std::string typed =
      TypeAndWait(dpy, xterm, "b<Return>", "b\n", c.ending == Ending::KillByHand);
  EXPECT_TRUE(EndsWith(typed, installs ? "\n我快c\nb\n" : "\n我快b\n"))
      << "the xterm took no keys: \"" << kvrtest::Escaped(typed) << "\" " << xterm.Log()
      << "\nkvr's trace ends:\n"
      << TraceTail(trace) << "\nkvrsetup said:\n"
      << kvrtest::ReadFileText(scratch.File("kvrsetup.log"));
  if (HasFailure()) {
    installertest::SaveWindowShot(dpy, DefaultRootWindow(dpy), "reinstall_xterm_no_keys");
  }

  // A new kvr under the same name: the xterm connects to it again and
  // types Chinese (Ctrl+Space stays the xterm's own until it has).
  kvrtest::ChildProcess again;
  ASSERT_TRUE(again.Exec({kivra + "/kvr"}, env, scratch.File("kvr2.log")));
  ASSERT_TRUE(
      WaitUntil([&] { return kvrtest::ImServerReady(dpy, name) || again.Exited(); }, 60000));
  ASSERT_TRUE(kvrtest::ImServerReady(dpy, name)) << kvrtest::ReadFileText(scratch.File("kvr2.log"));
  kvrtest::FocusWindow(dpy, xterm.Win());
  EXPECT_TRUE(kvrtest::PressUntilKvrShows(
      dpy,
      [&] { return kvrtest::TypeKeys(dpy, kvrtest::KeysOf("<C-space>"), kvrtest::Pace::Strokes); }))
      << "the xterm did not connect to the new kvr: " << xterm.Log();
  const std::string chinese = TypeAndWait(dpy, xterm, "beijing<space><Return>", "北京\n");
  EXPECT_TRUE(EndsWith(chinese, "北京\n")) << kvrtest::Escaped(chinese) << " " << xterm.Log();
  // The phrase the old kvr learned: saved when the wizard ended it (the
  // installation keeps a lexicon that learned), lost to SIGKILL.
  const size_t had = xterm.Text().size();
  ASSERT_TRUE(
      kvrtest::TypeKeys(dpy, kvrtest::KeysOf("wokuai<space><Return>"), kvrtest::Pace::Strokes));
  WaitUntil(
      [&] {
        const std::string text = xterm.Text();
        return text.size() > had && text.back() == '\n';
      },
      20000);
  const std::string phrase = xterm.Text().substr(std::min(had, xterm.Text().size()));
  EXPECT_EQ(phrase == "我快\n", c.ending != Ending::KillByHand)
      << kvrtest::Escaped(phrase) << " " << xterm.Log();

  again.Kill(15);
  kvrtest::ExpectCleanEnd("the new kvr", again.Wait(20000), scratch.File("kvr2.log"));
}

INSTANTIATE_TEST_SUITE_P(Endings, ReinstallUnderXterm,
                         ::testing::Values(Case{"Wizard", Ending::Wizard},
                                           Case{"WizardUnderWindowManager",
                                                Ending::WizardUnderWindowManager},
                                           Case{"KillByHand", Ending::KillByHand},
                                           Case{"Wizard800x600", Ending::Wizard, false, 800, 600},
                                           Case{"WizardUnderWindowManager800x600",
                                                Ending::WizardUnderWindowManager, true, 800, 600}),
                         CaseName);

}  // namespace
