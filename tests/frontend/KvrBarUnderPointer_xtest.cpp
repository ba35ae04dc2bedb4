// No window manager on a small screen: the keyboard focus follows the
// pointer. An xterm at 70x20+0+100 on 640x480, the pointer resting at
// (400, 340), where Ctrl+Space shows the bar (155x26+320+330). The bar takes
// clicks, so the pointer does not pass it as it passes the panes: the X
// server gave the keys typed next to the bar, and every one was lost.
// Words typed with the pointer on the bar reach the xterm, Chinese input on
// and off, at full speed and one key at a time; a click on the bar's mode
// cell still switches the mode; off the bar, the focus follows the pointer
// again.
//
// A program that gave the focus to its window and ended leaves it on the
// root window; the keys still go to the window under the pointer. kvr
// took that focus for one that had left the client's window and held each
// commit and each key it handed back until it gave up waiting (a second).
// They go at once, as with PointerRoot: nothing waits for the focus.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/support/BarClicks.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TraceLines.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XtermWithoutWm.h"

namespace {

using kvrtest::FocusChanges;
using kvrtest::LinesWith;
using kvrtest::Pace;
using kvrtest::TraceFrom;
using kvrtest::TraceSize;

constexpr int kPointerX = 400, kPointerY = 340;
constexpr int kBarW = 155, kBarH = 26;
// The mode cell of the short bar spans x 21 to 41.
constexpr int kModeCellX = 30;

// Messages kvr sent to make a client answer for one that went without the
// focus it had waited for in vain (XIM_SYNC).
size_t GaveUpWaiting(const std::string& trace) { return LinesWith(trace, {" > c", " 61/"}); }

class NoWindowManager : public kvrtest::XtermWithoutWm {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartAll("KvrBarUnderPointer", "70x20+0+100")); }
  void PointerTo(int x, int y) {
    XTestFakeMotionEvent(m_dpy, -1, x, y, CurrentTime);
    XSync(m_dpy, False);
  }
  // The one bar shown, waited for up to 30 s; None when none shows.
  Window WaitForBar() {
    for (int i = 0; i < 600; ++i) {
      const std::vector<Window> bars = kvrtest::ShownWindowsOfSize(m_dpy, kBarW, kBarH);
      if (bars.size() == 1) return bars[0];
      Sleep(50);
    }
    return None;
  }
  // Waits up to 30 s for the keyboard focus to be / not to be w.
  bool FocusBecomes(Window w, bool is = true) {
    for (int i = 0; i < 600; ++i) {
      if ((FocusNow() == w) == is) return true;
      Sleep(50);
    }
    return false;
  }
  bool FocusLeaves(Window w) { return FocusBecomes(w, false); }
  // Waits up to 30 s for kvr's profile to hold line.
  bool ProfileSays(const std::string& line) {
    for (int i = 0; i < 600; ++i) {
      if (kvrtest::ReadFileText(m_kvr.File("kvr.ini")).find(line) != std::string::npos) return true;
      Sleep(50);
    }
    return false;
  }
  Window FocusNow() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_dpy, &focus, &revert);
    return focus;
  }
};

enum class Typing { FullSpeed, OneByOne };

class BarUnderPointer : public NoWindowManager, public testing::WithParamInterface<Typing> {
 protected:
  // Types script (burst or key by key, as the case asks).
  void TypeAsAsked(const std::string& script) {
    const size_t from = TraceSize(m_kvr);
    if (GetParam() == Typing::FullSpeed) {
      Type(script, Pace::Burst);
      return;
    }
    std::string lost;
    EXPECT_TRUE(TypeOneByOne(script, &lost))
        << "the key " << lost << " never reached kvr: focus changes "
        << FocusChanges(TraceFrom(m_kvr, from)) << "\nkvr: " << m_kvr.Log();
  }
};

TEST_P(BarUnderPointer, KeysTypedWithThePointerOnTheBarReachTheClient) {
  ASSERT_TRUE(kvrtest::FocusFollowsPointerOnto(m_dpy, m_kvr, m_xterm.Win())) << m_kvr.Log();
  PointerTo(kPointerX, kPointerY);
  Type("a<Return>");
  ASSERT_TRUE(WaitForText("a\n")) << kvrtest::Escaped(m_xterm.Text());
  Type("<C-space>");
  const Window bar = WaitForBar();
  ASSERT_NE(bar, None) << "no bar after Ctrl+Space\nkvr: " << m_kvr.Log();
  XWindowAttributes b;
  ASSERT_TRUE(XGetWindowAttributes(m_dpy, bar, &b));
  // The case holds: the bar came up under the resting pointer.
  ASSERT_TRUE(kPointerX >= b.x && kPointerX < b.x + b.width && kPointerY >= b.y &&
              kPointerY < b.y + b.height)
      << "the bar at " << b.width << "x" << b.height << "+" << b.x << "+" << b.y;
  kvrtest::SaveScreen(m_dpy, "bar_under_pointer", kScreenW, kScreenH);

  TypeAsAsked("women<space><Return>");
  EXPECT_TRUE(WaitForText("a\n我们\n"))
      << kvrtest::Escaped(m_xterm.Text()) << "\nkvr: " << m_kvr.Log();

  // A click on the mode cell with the pointer: English input, which the
  // profile says at once.
  ASSERT_TRUE(ProfileSays("InputMode=0"));
  PointerTo(b.x + kModeCellX, b.y + kBarH / 2);
  XTestFakeButtonEvent(m_dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(m_dpy, 1, False, CurrentTime);
  XSync(m_dpy, False);
  EXPECT_TRUE(ProfileSays("InputMode=1"))
      << "the click on the mode cell did not switch to English input";

  TypeAsAsked("hello<Return>");
  EXPECT_TRUE(WaitForText("a\n我们\nhello\n"))
      << kvrtest::Escaped(m_xterm.Text()) << "\nkvr: " << m_kvr.Log();

  // Off the bar, the keys follow the pointer again.
  PointerTo(100, 200);
  EXPECT_TRUE(FocusBecomes(PointerRoot));
  // Back onto the bar.
  PointerTo(kPointerX, kPointerY);
  // Typed once kvr has heard of the pointer on its bar: a key typed in the
  // very instant the pointer crosses onto the bar still reaches the bar.
  EXPECT_TRUE(FocusLeaves(PointerRoot));
  TypeAsAsked("bye<Return>");
  EXPECT_TRUE(WaitForText("a\n我们\nhello\nbye\n"))
      << kvrtest::Escaped(m_xterm.Text()) << "\nkvr: " << m_kvr.Log();
  // kvr ends with the pointer on its bar: the focus follows the pointer.
  const int status = m_kvr.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(FocusBecomes(PointerRoot))
      << "the focus on 0x" << std::hex << FocusNow() << "\nkvr: " << m_kvr.Log();
}

INSTANTIATE_TEST_SUITE_P(Typing, BarUnderPointer,
                         testing::Values(Typing::FullSpeed, Typing::OneByOne),
                         [](const testing::TestParamInfo<Typing>& info) {
                           return info.param == Typing::FullSpeed ? "FullSpeed" : "OneByOne";
                         });

// The focus as the X server has it without a window manager: PointerRoot,
// or left on the root window by a program that ended.
enum class Follows { kPointerRoot, kRootWindow };

class FocusOnTheRoot : public NoWindowManager, public testing::WithParamInterface<Follows> {};

TEST_P(FocusOnTheRoot, CommitsAndKeysHandedBackWaitForNothing) {
  const Window focus = GetParam() == Follows::kPointerRoot ? PointerRoot : DefaultRootWindow(m_dpy);
  ASSERT_TRUE(kvrtest::FocusFollowsPointerOnto(m_dpy, m_kvr, m_xterm.Win(), focus)) << m_kvr.Log();
  Type("a<Return><C-space>");
  ASSERT_TRUE(WaitForText("a\n")) << kvrtest::Escaped(m_xterm.Text());
  ASSERT_NE(WaitForBar(), None) << "no bar after Ctrl+Space\nkvr: " << m_kvr.Log();
  const size_t from = TraceSize(m_kvr);
  // A commit, then letters the engine hands back in English input.
  Type("women<space><C-space>jumps over the lazy dog<Return>", Pace::Burst);
  EXPECT_TRUE(WaitForText("a\n我们jumps over the lazy dog\n"))
      << kvrtest::Escaped(m_xterm.Text()) << "\nkvr: " << m_kvr.Log();
  // Held, each would have gone only once kvr gave up waiting for the focus,
  // with an XIM_SYNC after it: before the text was complete.
  EXPECT_EQ(GaveUpWaiting(TraceFrom(m_kvr, from)), 0u) << TraceFrom(m_kvr, from);
}

INSTANTIATE_TEST_SUITE_P(Focus, FocusOnTheRoot,
                         testing::Values(Follows::kPointerRoot, Follows::kRootWindow),
                         [](const testing::TestParamInfo<Follows>& info) {
                           return info.param == Follows::kPointerRoot ? "PointerRoot"
                                                                      : "RootWindow";
                         });

}  // namespace
