// The panes at the caret of GTK programs that a window manager (openbox)
// manages: it reparents their windows into its frames and places them.
// A word is typed into a zenity entry and into a VTE terminal (the one of
// xfce4-terminal, else of lxterminal) placed by openbox, and again after
// the window was moved; each time the keys pane must start 12 left of and
// just under the client's cursor found in its pixels.
//
// And the first word of a VTE terminal after kvr restarted: the terminal
// makes its input context anew without a spot, and reports its spot again
// only when its cursor moves.
//
// Cases whose program is missing are skipped, with the reason.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ClientWindows.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/RootRects.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShownPanes.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowsMayVanish.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XvfbServer.h"

namespace {

using kvrtest::ChildProcess;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

constexpr int kScreenW = 1280, kScreenH = 1024;
// The terminal's cursor once its prompt "kvr> " (five cells, some 40 px) is
// drawn lies at least this far into its text window; at the line's start it
// lies a few pixels in.
constexpr int kPromptPx = 30;
// The candidate text's ink in the modern scheme.
constexpr uint32_t kChoiceText = 0x0000B9;

using kvrtest::Rect;
using kvrtest::RootRect;

std::string Str(const Rect& r) {
  return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" +
         std::to_string(r.y);
}

using kvrtest::OnPath;
using kvrtest::ScreenArea;

// The mapped window named title under `under`, or None.
Window FindTitled(Display* dpy, Window under, const std::string& title) {
  return kvrtest::FindTitledUnder(dpy, under, title);
}

// The largest mapped child of w: a terminal's text window.
Window LargestChild(Display* dpy, Window w) {
  const kvrtest::WindowsMayVanish vanishing(dpy);
  Window best = None, root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  long bestArea = 0;
  if (!XQueryTree(dpy, w, &root, &parent, &kids, &n)) n = 0;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable &&
        static_cast<long>(a.width) * a.height > bestArea) {
      best = kids[i];
      bestArea = static_cast<long>(a.width) * a.height;
    }
  }
  if (kids) XFree(kids);
  return best;
}

bool Light(uint32_t c) { return kvrtest::LightPixel(c); }
bool Dark(uint32_t c) {
  return (c >> 16 & 0xFF) < 0x50 && (c >> 8 & 0xFF) < 0x50 && (c & 0xFF) < 0x50;
}

// A terminal's block cursor on its dark ground: a solid light rectangle,
// 4 to 16 pixels wide and 10 to 30 high, with dark pixels all round it (a
// glyph's strokes are never that solid and that wide at once).
Rect BlockCursor(const kvrtest::Pixels& p) {
  for (int y = 1; y + 1 < p.h; ++y) {
    for (int x = 1; x + 1 < p.w; ++x) {
      if (!Light(p.At(x, y)) || !Dark(p.At(x - 1, y)) || !Dark(p.At(x, y - 1))) continue;
      int w = 0, h = 0;
      while (x + w < p.w && Light(p.At(x + w, y))) ++w;
      while (y + h < p.h && Light(p.At(x, y + h))) ++h;
      if (w < 4 || w > 16 || h < 10 || h > 30 || x + w >= p.w || y + h >= p.h) continue;
      bool solid = true;
      for (int j = 0; j < h && solid; ++j)
        for (int i = 0; i < w && solid; ++i) solid = Light(p.At(x + i, y + j));
      for (int j = 0; j < h && solid; ++j) solid = Dark(p.At(x + w, y + j));
      for (int i = 0; i < w && solid; ++i) solid = Dark(p.At(x + i, y + h));
      if (solid) return {x, y, w, h};
    }
  }
  return {};
}

enum class Kind { Entry, Terminal };

// The VTE terminal there is: xfce4-terminal, else lxterminal; "" for none.
std::string VteTerminal() {
  if (OnPath("xfce4-terminal")) return "xfce4-terminal";
  if (OnPath("lxterminal")) return "lxterminal";
  return "";
}

// What follows `key` (" spot ", " at ") up to the next space on the last
// line of a trace that holds `kind` (" set c": what a context set;
// " place ": where kvr placed the panes' point), "" when none.
std::string LastField(const std::string& trace, const std::string& kind, const std::string& key) {
  const size_t line = trace.rfind(kind);
  if (line == std::string::npos) return "";
  const size_t end = trace.find('\n', line);
  const std::string text = trace.substr(line, end == std::string::npos ? end : end - line) + " ";
  const size_t at = text.find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size();
  return text.substr(from, text.find(' ', from) - from);
}

// openbox on a screen of its own.
class UnderOpenbox : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
    ASSERT_TRUE(m_screen.Start(kScreenW, kScreenH)) << m_screen.Error();
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
    ASSERT_TRUE(kvrtest::HasXTest(m_dpy));
    kvrtest::WriteSteadyCursorConfig(m_config);
    std::string why;
    ASSERT_TRUE(kvrtest::StartOpenbox(m_dpy, m_wm, m_config, m_dir.File("openbox.log"), &why))
        << why << ": " << kvrtest::ReadFileText(m_dir.File("openbox.log"));
  }
  void TearDown() override {
    m_client.Kill();
    m_wm.Kill();
    if (m_dpy) XCloseDisplay(m_dpy);
    m_dpy = nullptr;
    m_screen.Stop();
  }

  // Starts the client of kind (not placed: openbox places it) and waits
  // for its window to show and have the focus.
  bool StartClient(Kind kind, const std::string& imName, std::string* why) {
    m_kind = kind;
    static int serial = 0;
    const std::string title = "kvrwm-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    const std::string locale = "zh_CN.UTF-8";
    const std::vector<std::pair<std::string, std::string>> env = {
        {"LC_ALL", locale},           {"LANG", locale},       {"XMODIFIERS", "@im=" + imName},
        {"GTK_IM_MODULE", "xim"},     {"GDK_BACKEND", "x11"}, {"NO_AT_BRIDGE", "1"},
        {"XDG_CONFIG_HOME", m_config}};
    // A prompt, then what is typed is echoed; control characters echo as
    // nothing, so a Ctrl+Space typed before kvr has the terminal does not
    // move its cursor.
    const std::string shell = "stty -echoctl; printf 'kvr> '; exec cat";
    std::vector<std::string> argv;
    if (kind == Kind::Entry) {
      argv = {"zenity", "--entry", "--title=" + title};
    } else if (VteTerminal() == "xfce4-terminal") {
      argv = {"xfce4-terminal", "--disable-server", "--title=" + title, "-x", "sh", "-c", shell};
    } else {
      argv = {"lxterminal", "--no-remote", "--title=" + title, "-e", "sh -c \"" + shell + "\""};
    }
    if (!m_client.Exec(argv, env, m_log)) {
      *why = "cannot start " + argv[0];
      return false;
    }
    for (int i = 0; i < 400 && (m_top = FindTitled(m_dpy, DefaultRootWindow(m_dpy), title)) == None;
         ++i)
      Sleep(50);
    if (m_top == None) {
      *why = "no window: " + kvrtest::ReadFileText(m_log);
      return false;
    }
    // A terminal's text window, once it shows.
    m_text = m_top;
    for (int i = 0; i < 100 && kind == Kind::Terminal; ++i) {
      const Window text = LargestChild(m_dpy, m_top);
      if (text != None && RootRect(m_dpy, text).h > 100) {
        m_text = text;
        break;
      }
      Sleep(50);
    }
    if (m_text == m_top && kind == Kind::Terminal) {
      *why = "no text window in the terminal";
      return false;
    }
    // The terminal echoes keys itself as soon as they reach it, before the
    // shell has written its prompt: typed earlier, a word would be drawn at
    // the line's start and then pushed on by the prompt, away from the
    // panes kvr placed at the cursor. A person types after the prompt.
    if (kind == Kind::Terminal && !WaitForPrompt()) {
      *why = "the terminal never showed its prompt: " + kvrtest::ReadFileText(m_log);
      return false;
    }
    Sleep(500);
    kvrtest::FocusWindow(m_dpy, m_top);
    Sleep(300);
    return true;
  }

  // Whether the terminal's cursor came off the start of its line, past
  // the prompt "kvr> ".
  bool WaitForPrompt() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      const Rect caret = Caret();
      if (caret.w && caret.x - RootRect(m_dpy, m_text).x >= kPromptPx) return true;
      Sleep(100);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  bool Type(const std::string& script) { return kvrtest::XTestStrokes(m_dpy, script, 40); }

  // The client's cursor on the root; w 0 when it cannot be found (looked
  // for a few times: a cursor may be drawn late).
  Rect Caret() {
    for (int i = 0; i < 20; ++i) {
      const Rect win = RootRect(m_dpy, m_text);
      if (m_kind == Kind::Entry) {
        const Rect c = kvrtest::GtkCursorLine(kvrtest::Grab(m_dpy, m_text, win.w, win.h));
        if (c.w) return {win.x + c.x, win.y + c.y, c.w, c.h};
      } else {
        // The first lines only: the panes come below the cursor.
        // The terminal's own window takes input only; its text is drawn
        // in its top-level window. The first lines: the panes come below.
        const Rect c = BlockCursor(ScreenArea(m_dpy, {win.x, win.y, win.w, std::min(win.h, 40)}));
        if (c.w) return {win.x + c.x, win.y + c.y, c.w, c.h};
      }
      Sleep(100);
    }
    return {};
  }

  // Types keys and checks that the keys pane settles at the cursor.
  void TypeAtCaret(const std::string& keys, const std::string& shot) {
    ASSERT_TRUE(Type(keys));
    const kvrtest::ScreenWin pane = kvrtest::SettledKeysPane(m_dpy, kChoiceText);
    kvrtest::SaveScreen(m_dpy, shot, kScreenW, kScreenH);
    ASSERT_GT(pane.width, 0) << "no keys pane";
    const Rect caret = Caret();
    ASSERT_GT(caret.w, 0) << "the client's cursor is not found";
    // The spot is the cursor's left edge and its bottom; an entry gives
    // the bottom of its text area, under the cursor by its padding.
    EXPECT_EQ(kvrtest::KeysPaneOffCaret(pane, caret, 3, m_kind == Kind::Entry ? 16 : 10), "")
        << "window " << Str(RootRect(m_dpy, m_top)) << "\nkvr's trace, last lines:\n"
        << TraceTail();
  }

  std::string Trace() const { return m_kvr ? kvrtest::ReadFileText(m_kvr->TracePath()) : ""; }

  // Waits up to 30 s until the last trace line of kind gives key another
  // value than was; whether it did.
  bool TraceChanges(const std::string& kind, const std::string& key, const std::string& was) {
    for (int i = 0; i < 600; ++i) {
      if (LastField(Trace(), kind, key) != was) return true;
      Sleep(50);
    }
    return false;
  }

  // The last lines of the trace of the kvr the case runs (m_kvr).
  std::string TraceTail() const {
    if (!m_kvr) return "";
    const std::string t = kvrtest::ReadFileText(m_kvr->TracePath());
    size_t at = t.size();
    for (int n = 0; n <= 40 && at > 0; ++n) {
      const size_t newline = t.rfind('\n', at - 1);
      at = newline == std::string::npos ? 0 : newline;
    }
    return t.substr(at);
  }

  // Asks for the client's window to move by (dx, dy), as a program moves
  // its own window: the window manager moves its frame. Whether the window
  // moved.
  bool MoveWindow(int dx, int dy) {
    const Rect before = RootRect(m_dpy, m_top);
    // Where the frame is: the request names the frame's new place.
    const Window frame = kvrtest::FrameOf(m_dpy, m_top);
    const Rect f = RootRect(m_dpy, frame);
    XMoveWindow(m_dpy, m_top, f.x + dx, f.y + dy);
    XSync(m_dpy, False);
    for (int i = 0; i < 100; ++i) {
      Sleep(50);
      const Rect now = RootRect(m_dpy, m_top);
      if (now.x != before.x && now.y != before.y) return true;
    }
    return false;
  }

  kvrtest::ScreenOfItsOwn m_screen;
  kvrtest::ScratchDir m_dir;
  std::string m_config = m_dir.File("config");
  std::string m_log = m_dir.File("client.log");
  ChildProcess m_wm;
  ChildProcess m_client;
  Display* m_dpy = nullptr;
  Kind m_kind = Kind::Entry;
  Window m_top = None;                         // the client's top-level window
  Window m_text = None;                        // the window its cursor is drawn in
  const kvrtest::KvrProcess* m_kvr = nullptr;  // borrowed: the case's kvr
};

class PanesUnderWindowManager : public UnderOpenbox, public ::testing::WithParamInterface<Kind> {};

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
  return info.param == Kind::Entry ? "ZenityEntry" : "VteTerminal";
}

}  // namespace

// A new window that openbox placed: the first word's panes at its cursor;
// after the window moved, the next word's at its new place.
TEST_P(PanesUnderWindowManager, AtTheCaretOfAPlacedAndMovedWindow) {
  const Kind kind = GetParam();
  if (kind == Kind::Entry && !OnPath("zenity")) GTEST_SKIP() << "zenity is not installed";
  if (kind == Kind::Terminal && VteTerminal().empty())
    GTEST_SKIP() << "neither xfce4-terminal nor lxterminal is installed";
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrWm"))) << kvr.Log();
  m_kvr = &kvr;
  std::string why;
  ASSERT_TRUE(StartClient(kind, kvr.Name(), &why)) << why;
  const std::string name = KindName({kind, 0});
  ASSERT_TRUE(Type("<C-space>"));
  Sleep(300);
  {
    SCOPED_TRACE("the first word");
    TypeAtCaret("zhong", "panes_under_wm_" + name + "_first");
    if (HasFatalFailure()) return;
  }
  // The client tells its caret past the word it received: the next word's
  // panes belong there.
  const std::string spot = LastField(Trace(), " set c", " spot ");
  ASSERT_TRUE(Type("<space>"));
  ASSERT_TRUE(kvrtest::KeysPaneGone(m_dpy, kChoiceText)) << "the keys pane stays after Space";
  ASSERT_TRUE(TraceChanges(" set c", " spot ", spot))
      << "the client never told its caret after the word\n"
      << TraceTail();
  const std::string place = LastField(Trace(), " place ", " at ");
  ASSERT_TRUE(MoveWindow(-150, 120)) << "the window did not move";
  SCOPED_TRACE("the next word, in the moved window");
  // kvr places the panes from where the window went, at the first key.
  ASSERT_TRUE(Type("guo"));
  ASSERT_TRUE(TraceChanges(" place ", " at ", place))
      << "kvr never placed the panes in the moved window\n"
      << TraceTail();
  TypeAtCaret("", "panes_under_wm_" + name + "_moved");
}

INSTANTIATE_TEST_SUITE_P(Clients, PanesUnderWindowManager,
                         ::testing::Values(Kind::Entry, Kind::Terminal), KindName);

// A VTE terminal's first word after kvr restarted: its panes at its
// cursor, past the word written before, not where nothing is known.
TEST_F(UnderOpenbox, FirstWordOfARunningTerminalAfterKvrRestartedAtTheCaret) {
  if (VteTerminal().empty()) GTEST_SKIP() << "neither xfce4-terminal nor lxterminal is installed";
  kvrtest::KvrProcess kvr;
  const std::string name = kvrtest::UniqueImName("KvrWmRestart");
  ASSERT_TRUE(kvr.Start(name)) << kvr.Log();
  m_kvr = &kvr;
  std::string why;
  ASSERT_TRUE(StartClient(Kind::Terminal, name, &why)) << why;
  ASSERT_TRUE(Type("<C-space>"));
  Sleep(300);
  TypeAtCaret("zhong", "panes_under_wm_restart_before");
  if (HasFatalFailure()) return;
  const Rect typing = Caret();
  ASSERT_TRUE(Type("<space>"));
  ASSERT_TRUE(kvrtest::KeysPaneGone(m_dpy, kChoiceText)) << "the keys pane stays after Space";
  // The pane goes before the terminal has drawn the word: the cursor is
  // where the word ends once it has moved past it.
  Rect before = Caret();
  for (int i = 0; i < 50 && before.x == typing.x; ++i) {
    Sleep(100);
    before = Caret();
  }
  ASSERT_NE(before.x, typing.x) << "the word committed never showed in the terminal";
  Sleep(300);
  kvr.Stop();
  ASSERT_TRUE(kvr.Start(name)) << kvr.Log();
  // The terminal hears of the new server and connects again; until it has,
  // its Ctrl+Space goes to cat, which echoes nothing for it. Once kvr has
  // it, the bar shows.
  ASSERT_TRUE(kvrtest::PressUntilKvrShows(m_dpy, [&] { return Type("<C-space>"); }))
      << "the terminal did not connect to the new kvr";
  Sleep(300);
  ASSERT_EQ(Caret().x, before.x) << "the cursor moved: the terminal told kvr its spot again";
  TypeAtCaret("guo", "panes_under_wm_restart_first_word");
}
