// Typing right after the options dialog was closed with the mouse, as a
// user does it, in a real xterm: Ctrl+Space shows the bar; the bar's gear
// is clicked (real pointer events through XTEST), its menu's options row
// is picked with Return or a click, the dialog's Cancel or OK button is
// clicked, the xterm gets the focus back and "nihao" Space Return is
// typed, stroke by stroke or in one burst. Every line the xterm writes is
// 你好; a first letter that reached the xterm past kvr would start it.
//
// Many rounds: the menu gives the focus back to the xterm and the dialog
// takes it away again a moment later, and the release of the Return that
// picked the row falls into that moment or not. When it does, kvr sends
// it back to an xterm that reads it without the focus.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "frontend/BarMouse.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XTestKeys.h"

namespace {

using kvrtest::ChildProcess;
using kvrtest::Pace;
using kvrtest::ScreenDialog;
using kvrtest::ScreenWin;
using kvrtest::SleepMs;

constexpr int kShortBarW = 155, kBarH = 26;
constexpr int kPrefsCellX = 110;  // the gear: the cell that pops the preferences menu up
constexpr int kRounds = 15;

// The options dialog's template size and its buttons' middles (dialog units).
constexpr int kOptsUnitsW = 340, kOptsUnitsH = 262;
constexpr double kOkX = 247, kCancelX = 308, kButtonsY = 247;

enum class Pick { ReturnKey, Click };

struct Case {
  const char* name;
  Pick pick;       // how the menu's options row is chosen
  double buttonX;  // the dialog's button that is clicked
  Pace pace;
};

// Waits up to ms for the file to hold n lines; its text then.
std::string WaitForLines(const std::string& path, size_t n, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const std::string text = kvrtest::ReadFileText(path);
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    if (lines >= n || std::chrono::steady_clock::now() >= end) return text;
    SleepMs(20);
  }
}

// Waits until the window shows more than one colour (it is drawn).
void WaitDrawn(Display* dpy, const ScreenWin& w) {
  for (int i = 0; i < 100; ++i) {
    const kvrtest::Pixels p = kvrtest::Grab(dpy, w.w, w.width, w.height);
    for (uint32_t c : p.px)
      if (c != p.px.front()) return;
    SleepMs(50);
  }
}

// An xterm that selects kvr and writes every line it reads to a file.
struct Xterm {
  ChildProcess program;
  Window window = None;
  std::string out, log;
};

bool StartXterm(Xterm& x, const kvrtest::ScratchDir& dir, const std::string& imName) {
  const std::string wid = dir.File("wid");
  x.out = dir.File("out");
  x.log = dir.File("log");
  // WINDOWID names the xterm's window; it exists before the shell runs.
  if (!x.program.Exec(
          {"xterm", "-geometry", "60x8+0+0", "-e", "sh", "-c",
           "echo $WINDOWID > '" + wid + ".tmp' && mv '" + wid + ".tmp' '" + wid +
               "' && exec cat > '" + x.out + "'"},
          {{"LC_ALL", "zh_CN.UTF-8"}, {"LANG", "zh_CN.UTF-8"}, {"XMODIFIERS", "@im=" + imName}},
          x.log))
    return false;
  std::string id;
  for (int i = 0; i < 1000 && (id = kvrtest::ReadFileText(wid)).empty() && !x.program.Exited(); ++i)
    SleepMs(20);
  if (id.empty()) return false;
  x.window = static_cast<Window>(std::stoul(id));
  return true;
}

class DialogThenTyping : public ::testing::TestWithParam<Case> {};

TEST_P(DialogThenTyping, FirstLetterAfterTheDialogReachesKvr) {
  const Case& tc = GetParam();
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrDlgType"))) << kvr.Log();
  kvrtest::ScratchDir dir;
  Xterm term;
  ASSERT_TRUE(StartXterm(term, dir, kvr.Name())) << kvrtest::ReadFileText(term.log);
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  ASSERT_TRUE(kvrtest::HasXTest(dpy));

  // Chinese input: the bar shows.
  ASSERT_TRUE(kvr.Focus(dpy, term.window)) << kvr.Log();
  kvrtest::XTestTap(dpy, XK_space, ControlMask);
  const ScreenWin bar = kvrtest::WaitForWin(dpy, kShortBarW, kBarH, {}, kShortBarW);
  ASSERT_NE(bar.w, None) << "the bar is not shown";

  std::vector<kvrtest::ScriptKey> keys;
  ASSERT_TRUE(kvrtest::ParseKeyScript("nihao<space><Return>", &keys));
  std::string expected;
  // The bar opens no menu for a click less than kMenuReopenMs after a menu
  // was dismissed, and the options dialog runs inside its menu's turn: a
  // round's click on the gear waits that long after the last dialog went.
  auto menuMayOpen = std::chrono::steady_clock::now();
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::this_thread::sleep_until(menuMayOpen);
    kvrtest::ClickRootAt(dpy, bar.x + kPrefsCellX, bar.y + 10);
    const ScreenWin menu = kvrtest::WaitForWin(dpy, 60, 40, {bar.w}, 400);
    ASSERT_NE(menu.w, None) << "no preferences menu";
    WaitDrawn(dpy, menu);
    // The options row is the menu's first; Return picks it.
    if (tc.pick == Pick::ReturnKey)
      kvrtest::XTestTap(dpy, XK_Return);
    else
      kvrtest::ClickRootAt(dpy, menu.x + menu.width / 2, menu.y + 12);
    const ScreenWin opts = kvrtest::WaitForWin(dpy, 400, 300, {bar.w});
    ASSERT_NE(opts.w, None) << "no options dialog";
    WaitDrawn(dpy, opts);
    if (round == 1) {
      EXPECT_EQ(kvrtest::SaveWindowShot(dpy, opts.w, std::string("dialog_then_typing_") + tc.name,
                                        opts.width, opts.height),
                "");
    }
    ScreenDialog(opts, kOptsUnitsW, kOptsUnitsH).Click(dpy, tc.buttonX, kButtonsY);
    ASSERT_TRUE(kvrtest::WaitWinGone(dpy, opts.w)) << "the options dialog stayed open";

    // kvr has taken the xterm's focus-in, so the menu's dismissal is behind.
    ASSERT_TRUE(kvr.Focus(dpy, term.window)) << kvr.Log();
    menuMayOpen = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMenuReopenMs);
    if (tc.pace == Pace::Burst) {
      ASSERT_TRUE(kvrtest::XTestBurst(dpy, keys));
    } else {
      for (const kvrtest::ScriptKey& k : keys) {
        ASSERT_TRUE(kvrtest::XTestTap(dpy, k.sym, k.state));
        SleepMs(30);
      }
    }
    expected += "\xE4\xBD\xA0\xE5\xA5\xBD\n";  // 你好
    std::string got = WaitForLines(term.out, static_cast<size_t>(round), 5000);
    if (got != expected) {
      // Escape drops what kvr still holds and Return ends the line: the
      // failure shows what reached the xterm.
      kvrtest::XTestTap(dpy, XK_Escape);
      kvrtest::XTestTap(dpy, XK_Return);
      got = WaitForLines(term.out, static_cast<size_t>(round), 2000);
    }
    ASSERT_EQ(kvrtest::Escaped(got), kvrtest::Escaped(expected));
  }
  XCloseDisplay(dpy);
  term.program.Kill();
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, DialogThenTyping,
    ::testing::Values(Case{"cancel_strokes", Pick::ReturnKey, kCancelX, Pace::Strokes},
                      Case{"cancel_burst", Pick::ReturnKey, kCancelX, Pace::Burst},
                      Case{"ok_strokes", Pick::ReturnKey, kOkX, Pace::Strokes},
                      Case{"ok_burst", Pick::ReturnKey, kOkX, Pace::Burst},
                      Case{"clicked_row_cancel", Pick::Click, kCancelX, Pace::Strokes}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
