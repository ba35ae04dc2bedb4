// The panes in an urxvt (rxvt-unicode) on a screen without a window
// manager (and, to compare, under openbox), and what urxvt tells kvr of
// its cursor, and when.
//
// urxvt hears of the keyboard focus only from FocusIn and FocusOut events
// on its window; it does not follow the pointer's crossings, as xterm
// does. Without a window manager the X server's focus follows the
// pointer (PointerRoot, or the root window), and the server sends no
// focus events as the pointer moves: urxvt then never says its context
// has the focus (XIM_SET_IC_FOCUS) and never sends its spot again. It
// tells its cursor once, when it makes its context: at its own start, or
// when kvr starts or restarts. With the focus set on it, it says so and
// sends its spot at the focus-in and whenever its cursor moves.
//
// So the panes are at urxvt's cursor
//   - with the focus set on it, by hand or by openbox, for every word;
//   - for the first word after kvr started, wherever the cursor was;
// and, the focus following the pointer, at the place urxvt last told: its
// first line for the output it printed after making its context, the
// first word's place for the next word. Each case checks the keys pane
// against urxvt's cursor found in its pixels (drawn red), and the trace
// for what urxvt told.
//
// Skipped where urxvt is not installed.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ClientWindows.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/RootRects.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShownPanes.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TraceLines.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XvfbServer.h"

namespace {

using kvrtest::Rect;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The candidate text's ink in the modern scheme.
constexpr uint32_t kChoiceText = 0x0000B9;
// urxvt's cursor, drawn in this colour (-cr): a hollow box while urxvt
// thinks it has no focus, a solid one while it thinks it has.
constexpr uint32_t kCursorInk = 0xFF0000;
// The height of urxvt's line in the font "fixed" (6x13).
constexpr int kLineH = 13;

// The spots a client set (XIM_SET_IC_VALUES with spotLocation), as kvr's
// trace has them.
size_t SpotsTold(const std::string& trace) {
  return kvrtest::LinesWith(trace, {" set c", "spotLocation"});
}

// The keys pane at a caret: 12 left of it, its top just under it.
std::string OffCaret(const kvrtest::ScreenWin& pane, const Rect& caret) {
  if (pane.width <= 0) return "no keys pane";
  return kvrtest::KeysPaneOffCaret(pane, caret, 3, 10);
}

// A screen of the case's own, kvr and urxvt on it.
class UrxvtOnItsScreen : public testing::Test {
 protected:
  static constexpr int kScreenW = 800, kScreenH = 600;

  void SetUp() override {
    if (!kvrtest::OnPath("urxvt")) GTEST_SKIP() << "urxvt is not installed (rxvt-unicode)";
    ASSERT_TRUE(m_screen.Start(kScreenW, kScreenH)) << m_screen.Error();
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
    ASSERT_TRUE(kvrtest::HasXTest(m_dpy));
    m_imName = kvrtest::UniqueImName("KvrUrxvt");
  }
  void TearDown() override {
    m_urxvt.Kill();
    if (m_dpy) XCloseDisplay(m_dpy);
    m_dpy = nullptr;
    m_kvr.Stop();
    m_screen.Stop();
  }

  void StartKvr() { ASSERT_TRUE(m_kvr.Start(m_imName)) << m_kvr.Log(); }

  // urxvt on kvr's name, 60 by 24 cells of "fixed", running a shell that
  // prints `lines` lines once the test says go (PrintNow), then cat. Its
  // window is its top level (WINDOWID), which it names as its context's
  // focus window.
  void StartUrxvt(int lines) {
    const std::string wid = m_dir.File("wid");
    const std::string script =
        "echo $WINDOWID > '" + wid + ".tmp' && mv '" + wid + ".tmp' '" + wid + "'; " +
        "while [ ! -e '" + m_dir.File("go") + "' ]; do sleep 0.05; done; " +
        "i=1; while [ $i -le " + std::to_string(lines) +
        " ]; do echo \"line $i of the output\"; i=$((i+1)); done; exec cat > '" +
        m_dir.File("out") + "'";
    ASSERT_TRUE(m_urxvt.Exec(
        {"urxvt", "-cr", "red", "-fn", "fixed", "-geometry", "60x24+40+30", "-e", "sh", "-c",
         script},
        {{"LC_ALL", "zh_CN.UTF-8"}, {"LANG", "zh_CN.UTF-8"}, {"XMODIFIERS", "@im=" + m_imName}},
        m_dir.File("log")));
    std::string id;
    for (int i = 0; i < 1500 && (id = kvrtest::ReadFileText(wid)).empty(); ++i) Sleep(20);
    ASSERT_FALSE(id.empty()) << "urxvt did not start: " << kvrtest::ReadFileText(m_dir.File("log"));
    m_win = static_cast<Window>(std::stoul(id));
  }

  // Lets the shell print its lines and waits until urxvt's cursor is under
  // them all.
  void PrintNow(int lines) {
    kvrtest::WriteFileText(m_dir.File("go"), "");
    ASSERT_TRUE(WaitForCursor([&](const Rect& c) {
      return c.y - RootRect().y > (lines - 1) * kLineH;
    })) << "urxvt's cursor did not go down under the output";
  }

  // Waits until kvr has the context urxvt made; its create line.
  std::string ContextMade() {
    std::string line;
    EXPECT_TRUE(kvrtest::TraceShows(m_kvr, 0,
                                    [&](const std::string& t) {
                                      const size_t at = t.find(" create c");
                                      if (at == std::string::npos) return false;
                                      line = t.substr(at, t.find('\n', at) - at);
                                      return true;
                                    }))
        << "urxvt made no input context on kvr: " << kvrtest::ReadFileText(m_dir.File("log"));
    return line;
  }

  // The point on the root of the spot in a create or set line of the trace
  // (given in its focus window); x -1 when the line has none.
  Rect SpotOnRoot(const std::string& line) const {
    const size_t f = line.find(" focus 0x"), s = line.find(" spot ");
    unsigned long focus = 0;
    int sx = 0, sy = 0;
    Rect r{-1, -1, 1, 0};
    if (f == std::string::npos || s == std::string::npos ||
        std::sscanf(line.c_str() + f, " focus 0x%lx", &focus) != 1 ||
        std::sscanf(line.c_str() + s, " spot %d,%d", &sx, &sy) != 2)
      return r;
    Window child = None;
    XTranslateCoordinates(m_dpy, static_cast<Window>(focus), DefaultRootWindow(m_dpy), sx, sy, &r.x,
                          &r.y, &child);
    return r;
  }

  Rect RootRect() const { return kvrtest::RootRect(m_dpy, m_win); }

  // urxvt's cursor on the root: the box of its red pixels; w 0 when none.
  Rect Cursor() const {
    const Rect win = RootRect();
    if (win.w <= 0) return {};
    const kvrtest::Pixels p = kvrtest::Grab(m_dpy, m_win, win.w, win.h);
    int left = p.w, top = p.h, right = -1, bottom = -1;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x)
        if (p.At(x, y) == kCursorInk) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    if (right < 0) return {};
    return {win.x + left, win.y + top, right - left + 1, bottom - top + 1};
  }

  // Waits up to 30 s for urxvt's cursor to satisfy done.
  template <typename Done>
  bool WaitForCursor(Done done) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      const Rect c = Cursor();
      if (c.w > 0 && done(c)) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      Sleep(50);
    }
  }

  // The focus follows the pointer, as the X server has it without a window
  // manager (PointerRoot, or the root window, where a program that had the
  // focus leaves it when it ends); the pointer rests on urxvt's lower
  // right, away from where the panes open.
  void PointerOnto(bool rootFocus = false) {
    const Rect r = RootRect();
    XSetInputFocus(m_dpy, rootFocus ? DefaultRootWindow(m_dpy) : PointerRoot, RevertToPointerRoot,
                   CurrentTime);
    XWarpPointer(m_dpy, None, DefaultRootWindow(m_dpy), 0, 0, 0, 0, r.x + r.w - 20, r.y + r.h - 20);
    XSync(m_dpy, False);
  }

  // Ctrl+Space until kvr shows its bar: the first starts the forwarding of
  // urxvt's keys, kvr's Chinese input shows the bar.
  void ChineseInput() {
    ASSERT_TRUE(kvrtest::PressUntilKvrShows(m_dpy, [&] {
      return kvrtest::TypeKeys(m_dpy, kvrtest::KeysOf("<C-space>"), kvrtest::Pace::Strokes);
    })) << "kvr did not take urxvt's Ctrl+Space";
  }

  // Types keys one at a time, each once kvr has read the press of the one
  // before, and returns the keys pane once it settled.
  kvrtest::ScreenWin TypeWord(const std::string& keys) {
    for (const kvrtest::ScriptKey& k : kvrtest::KeysOf(keys)) {
      const size_t from = kvrtest::TraceSize(m_kvr);
      EXPECT_TRUE(kvrtest::XTestTap(m_dpy, k.sym, k.state));
      XSync(m_dpy, False);
      if (!kvrtest::TraceShows(
              m_kvr, from, [](const std::string& t) { return kvrtest::ForwardedPresses(t) > 0; })) {
        ADD_FAILURE() << "a key of " << keys << " never reached kvr";
        return {};
      }
    }
    return kvrtest::SettledKeysPane(m_dpy, kChoiceText);
  }

  // Space commits the word; waits until the keys pane went and urxvt's
  // cursor moved right of `before`.
  void Commit(const Rect& before) {
    ASSERT_TRUE(kvrtest::TypeKeys(m_dpy, kvrtest::KeysOf("<space>"), kvrtest::Pace::Strokes));
    ASSERT_TRUE(kvrtest::KeysPaneGone(m_dpy, kChoiceText)) << "the keys pane stays after Space";
    ASSERT_TRUE(WaitForCursor([&](const Rect& c) { return c.x > before.x + 5; }))
        << "urxvt's cursor did not move past the word";
  }

  // Chinese input on, then "zhong", Space and "guo": each word's keys pane
  // at urxvt's cursor; screenshots named after shot.
  void TwoWordsAtTheCursor(const std::string& shot) {
    ChineseInput();
    const Rect first = Cursor();
    const kvrtest::ScreenWin pane = TypeWord("zhong");
    Shot(shot);
    EXPECT_EQ(OffCaret(pane, first), "") << "the first word";
    Commit(first);
    if (HasFatalFailure()) return;
    const Rect second = Cursor();
    const kvrtest::ScreenWin next = TypeWord("guo");
    Shot(shot + "_next_word");
    EXPECT_EQ(OffCaret(next, second), "") << "the next word";
  }

  void Shot(const std::string& name) {
    EXPECT_EQ(kvrtest::SaveScreen(m_dpy, "panes_in_urxvt_" + name, kScreenW, kScreenH), "");
  }

  kvrtest::ScreenOfItsOwn m_screen;
  kvrtest::KvrProcess m_kvr;
  kvrtest::ScratchDir m_dir;
  kvrtest::ChildProcess m_urxvt;
  Display* m_dpy = nullptr;
  Window m_win = None;
  std::string m_imName;
};

class UrxvtWithoutWm : public UrxvtOnItsScreen {};

// The focus following the pointer: PointerRoot, or the root window.
class UrxvtFollowingThePointer : public UrxvtOnItsScreen,
                                 public testing::WithParamInterface<bool> {};

// openbox manages the screen: it gives urxvt the focus when it maps.
class UrxvtUnderOpenbox : public UrxvtOnItsScreen {
 protected:
  void SetUp() override {
    UrxvtOnItsScreen::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string why;
    ASSERT_TRUE(
        kvrtest::StartOpenbox(m_dpy, m_wm, m_dir.File("config"), m_dir.File("openbox.log"), &why))
        << why << ": " << kvrtest::ReadFileText(m_dir.File("openbox.log"));
  }
  void TearDown() override {
    m_urxvt.Kill();
    m_wm.Kill();
    UrxvtOnItsScreen::TearDown();
  }
  kvrtest::ChildProcess m_wm;
};

}  // namespace

// The case: urxvt made its context with its cursor on its first
// line, then printed 20 lines. The focus following the pointer, it tells
// nothing more: the panes open at its first line, where it last told its
// cursor was, 260 pixels over the cursor.
TEST_P(UrxvtFollowingThePointer, ItNeverTellsItsCursorAfterMakingItsContext) {
  StartKvr();
  StartUrxvt(20);
  const std::string created = ContextMade();
  const Rect told = SpotOnRoot(created);
  ASSERT_GE(told.x, 0) << created;
  PrintNow(20);
  const Rect cursor = Cursor();
  PointerOnto(GetParam());
  const size_t from = kvrtest::TraceSize(m_kvr);
  ChineseInput();
  const kvrtest::ScreenWin pane = TypeWord("zhong");
  Shot(GetParam() ? "focus_on_the_root" : "following_the_pointer");
  const std::string trace = kvrtest::TraceFrom(m_kvr, from);
  EXPECT_EQ(SpotsTold(trace), 0u) << "urxvt told its spot: the README's limit is out of date";
  EXPECT_EQ(kvrtest::FocusChanges(trace), 0u) << "urxvt told a focus change";
  // At the spot told, not at the cursor.
  EXPECT_EQ(OffCaret(pane, told), "");
  EXPECT_GT(cursor.y - pane.y, 200) << "urxvt's cursor at " << cursor.x << "," << cursor.y;
}

INSTANTIATE_TEST_SUITE_P(Focus, UrxvtFollowingThePointer, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "OnTheRoot" : "PointerRoot";
                         });

// urxvt ran, printed, and then kvr started: urxvt makes its context then,
// with its spot at its cursor, and the first word's panes open there. The
// word written moves the cursor, and urxvt, still without the focus,
// tells nothing: the next word's panes open where the first one's did.
TEST_F(UrxvtWithoutWm, FollowingThePointerPanesAtTheCursorItHadWhenKvrStarted) {
  StartUrxvt(12);
  PrintNow(12);
  StartKvr();
  const std::string created = ContextMade();
  const Rect first = Cursor();
  PointerOnto();
  ChineseInput();
  const kvrtest::ScreenWin pane = TypeWord("zhong");
  Shot("kvr_started_after_the_output");
  EXPECT_EQ(OffCaret(pane, first), "") << created;
  Commit(first);
  if (HasFatalFailure()) return;
  const Rect second = Cursor();
  const size_t from = kvrtest::TraceSize(m_kvr);
  const kvrtest::ScreenWin next = TypeWord("guo");
  Shot("kvr_started_after_the_output_next_word");
  const std::string trace = kvrtest::TraceFrom(m_kvr, from);
  EXPECT_EQ(SpotsTold(trace), 0u) << "urxvt told its spot: the README's limit is out of date";
  EXPECT_EQ(next.x, pane.x) << "urxvt's cursor at " << second.x << "," << second.y;
  EXPECT_EQ(next.y, pane.y);
}

// The focus set on urxvt: it says its context has the focus and sends its
// spot at once and as its cursor moves; the panes open at its cursor for
// every word.
TEST_F(UrxvtWithoutWm, FocusSetOnItPanesAtTheCursorForEveryWord) {
  StartKvr();
  StartUrxvt(20);
  (void)ContextMade();
  PrintNow(20);
  ASSERT_TRUE(m_kvr.Focus(m_dpy, m_win)) << "urxvt told no focus-in";
  TwoWordsAtTheCursor("focus_set");
}

// Under openbox, as with the focus set by hand: openbox focuses urxvt as
// it maps, urxvt says so and sends its spot, and the panes open at its
// cursor for every word.
TEST_F(UrxvtUnderOpenbox, PanesAtTheCursorForEveryWord) {
  StartKvr();
  const size_t from = kvrtest::TraceSize(m_kvr);
  StartUrxvt(20);
  (void)ContextMade();
  ASSERT_TRUE(kvrtest::TraceShows(m_kvr, from, [](const std::string& t) {
    return t.find(" focus-in ") != std::string::npos;
  })) << "openbox gave urxvt the focus, and urxvt told no focus-in";
  PrintNow(20);
  TwoWordsAtTheCursor("under_openbox");
}
