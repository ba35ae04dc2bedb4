// The panes at the client's caret from the first key and for every word: a
// new client of each kind (our Xlib client, xterm, a Tk entry, a GTK 3
// entry through GTK's XIM module) gets the focus, Ctrl+Space and "zhong"
// are typed into it (real keys, one by one or in a burst), then Space
// commits the word and "guo" starts the next one. Each time the keys pane
// must start 12 left of and just under the client's caret: the spot our client reports,
// xterm's cursor cell and the GTK entry's cursor line found in their
// pixels, the insert cursor the Tk script reports on the root.
//
// The same for the first word of an xterm that ran before kvr restarted.
//
// And the panes at the caret of a terminal's last line, over kvr's bar and
// status tip: a long word typed into a terminal in each corner and at the
// bottom edge of a large and a small screen, at two font sizes, the bar at
// its default place near the bottom; no window of kvr covers a pane.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/BarClicks.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ClientWindows.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/RootRects.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShownPanes.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TraceLines.h"
#include "tests/support/WindowsMayVanish.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XimTestClient.h"
#include "tests/support/XvfbServer.h"

namespace {

using kvrtest::ChildProcess;
using kvrtest::Pace;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The candidate text's ink in the modern scheme.
constexpr uint32_t kChoiceText = 0x0000B9;

enum class Kind { Xlib, Xterm, Tk, Gtk };

using kvrtest::Rect;
using kvrtest::RootRect;

// The mapped top-level window named title, or None.
Window FindTitled(Display* dpy, const std::string& title) {
  return kvrtest::FindTitledUnder(dpy, DefaultRootWindow(dpy), title, 1);
}

// Our client: an input context made with its spot at (30, 40) of its
// window and never moved; it reports its window and the spot on the root.
int SpotClient(const std::string& name, int fd) {
  alarm(120);
  kvrtest::XimTestClient client;
  kvrtest::XimClientOptions options{name, "zh_CN.UTF-8"};
  options.spotX = 30;
  options.spotY = 40;
  const std::string error = client.Open(options);
  if (!error.empty()) {
    kvrtest::ReportLine(fd, "error " + error);
    return 1;
  }
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(client.Dpy(), client.Win(), DefaultRootWindow(client.Dpy()), 30, 40, &rx,
                        &ry, &child);
  kvrtest::ReportLine(fd, "ready " + std::to_string(client.Win()) + " " + std::to_string(rx) + " " +
                              std::to_string(ry));
  for (;;) client.Serve(1000);
}

// xterm's cursor: the solid block of the text colour at the right end of
// what is written on the first line of its window (the typed text is left
// of it, nothing else is written there; the panes start below it): the
// rightmost column of that colour and the columns left of it that are the
// same.
Rect CursorBlock(const kvrtest::Pixels& p) {
  const auto column = [&](int x) {
    std::vector<bool> ink(static_cast<size_t>(p.h));
    for (int y = 0; y < p.h; ++y) ink[static_cast<size_t>(y)] = p.At(x, y) == 0x000000;
    return ink;
  };
  int right = p.w - 1;
  const std::vector<bool> none(static_cast<size_t>(p.h), false);
  while (right >= 0 && column(right) == none) --right;
  if (right < 0) return {};
  const std::vector<bool> edge = column(right);
  int left = right;
  while (left > 0 && column(left - 1) == edge) --left;
  int top = 0;
  while (!edge[static_cast<size_t>(top)]) ++top;
  int bottom = p.h - 1;
  while (!edge[static_cast<size_t>(bottom)]) --bottom;
  return {left, top, right - left + 1, bottom - top + 1};
}

class Scene {
 public:
  explicit Scene(const std::string& imName) : m_im(imName) {}
  ~Scene() {
    m_program.Kill();
    if (m_dpy) XCloseDisplay(m_dpy);
  }
  const std::string& Why() const { return m_why; }
  Display* Dpy() const { return m_dpy; }
  Window Win() const { return m_win; }
  int SpotX() const { return m_spotX; }
  int SpotY() const { return m_spotY; }
  // xterm's place and size (an X geometry), its font and the lines it
  // prints before it reads (its prompt then sits on its last line), before
  // Start.
  void SetXtermGeometry(const std::string& geometry) { m_xtermGeometry = geometry; }
  void SetXtermFont(const std::string& font) { m_xtermFont = font; }
  void SetXtermOutput(int lines) { m_xtermOutput = lines; }

  bool Start(Kind kind) {
    m_kind = kind;
    m_dpy = XOpenDisplay(nullptr);
    if (!m_dpy || !kvrtest::HasXTest(m_dpy)) return Fail("display or XTEST");
    const std::string locale = "zh_CN.UTF-8";
    const std::vector<std::pair<std::string, std::string>> env = {
        {"LC_ALL", locale}, {"LANG", locale}, {"XMODIFIERS", "@im=" + m_im}};
    static int serial = 0;
    const std::string title =
        "kvrcaret-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    const std::string& log = m_log;
    switch (kind) {
      case Kind::Xlib: {
        if (!m_program.Start([&](int fd) { return SpotClient(m_im, fd); })) return Fail("fork");
        if (!m_program.WaitFor("ready ", 30000)) return Fail("client: " + m_program.Output());
        const std::vector<std::string> r = m_program.Lines("ready ");
        unsigned long w = 0;
        if (r.empty() || std::sscanf(r[0].c_str(), "%lu %d %d", &w, &m_spotX, &m_spotY) != 3)
          return Fail("ready line");
        m_win = static_cast<Window>(w);
        break;
      }
      case Kind::Xterm: {
        const std::string wid = m_dir.File("wid");
        const std::string output =
            m_xtermOutput > 0 ? "i=1; while [ $i -le " + std::to_string(m_xtermOutput) +
                                    " ]; do echo \"line $i of the output\"; i=$((i+1)); done; "
                                    "printf '$ '; "
                              : "";
        if (!m_program.Exec(
                {"xterm", "-geometry", m_xtermGeometry, "-fn", m_xtermFont, "-e", "sh", "-c",
                 "echo $WINDOWID > '" + wid + ".tmp' && mv '" + wid + ".tmp' '" + wid + "' && " +
                     output + "exec cat > /dev/null"},
                env, log))
          return Fail("cannot start xterm");
        std::string id;
        for (int i = 0; i < 1000 && (id = kvrtest::ReadFileText(wid)).empty(); ++i) Sleep(20);
        if (id.empty()) return Fail("xterm: " + kvrtest::ReadFileText(log));
        m_win = static_cast<Window>(std::stoul(id));
        break;
      }
      case Kind::Tk: {
        const std::string script = m_dir.File("entry.tcl");
        // The script prints its insert cursor on the root whenever it moves:
        // "caret X TOP HEIGHT" (the entry's bbox of the insert position; at
        // the end of the text, the right edge of the last character).
        kvrtest::WriteFileText(script, "wm title . " + title + "\n" + R"(wm geometry . +60+70
entry .e -width 30
pack .e
update
focus -force .e
update
puts "ready [tk useinputmethods]"; flush stdout
set last {}
proc report {} {
  set i [.e index insert]
  if {$i > 0 && $i == [.e index end]} {
    lassign [.e bbox [expr {$i - 1}]] x y w h
    set x [expr {$x + $w}]
  } else {
    lassign [.e bbox $i] x y w h
  }
  set line "caret [expr {[winfo rootx .e] + $x}] [expr {[winfo rooty .e] + $y}] $h"
  if {$line ne $::last} { puts $line; flush stdout; set ::last $line }
  after 50 report
}
report
)");
        if (!m_program.Exec({"wish", script}, env, log)) return Fail("cannot start wish");
        for (int i = 0; i < 1000 && kvrtest::ReadFileText(log).find("ready") == std::string::npos;
             ++i)
          Sleep(20);
        if (kvrtest::ReadFileText(log).find("ready 1") == std::string::npos)
          return Fail("wish: " + kvrtest::ReadFileText(log));
        for (int i = 0; i < 200 && (m_win = FindTitled(m_dpy, title)) == None; ++i) Sleep(50);
        break;
      }
      case Kind::Gtk: {
        auto gtkEnv = env;
        gtkEnv.push_back({"GTK_IM_MODULE", "xim"});
        gtkEnv.push_back({"GDK_BACKEND", "x11"});
        gtkEnv.push_back({"NO_AT_BRIDGE", "1"});
        // A cursor that does not blink, so that its pixels can be found.
        const std::string config = m_dir.File("config");
        kvrtest::WriteSteadyCursorConfig(config);
        gtkEnv.push_back({"XDG_CONFIG_HOME", config});
        if (!m_program.Exec({"zenity", "--entry", "--title=" + title}, gtkEnv, log))
          return Fail("cannot start zenity");
        for (int i = 0; i < 400 && (m_win = FindTitled(m_dpy, title)) == None; ++i) Sleep(50);
        break;
      }
    }
    if (m_win == None) return Fail("no window: " + kvrtest::ReadFileText(log));
    // Focused once it shows; a case types once kvr has the focus-in.
    XWindowAttributes a{};
    for (int i = 0;
         i < 600 && !(XGetWindowAttributes(m_dpy, m_win, &a) && a.map_state == IsViewable); ++i)
      Sleep(50);
    if (a.map_state != IsViewable) return Fail("the window does not show");
    kvrtest::FocusWindow(m_dpy, m_win);
    return true;
  }

  // Waits until the client's caret stands right of `from`, as the text
  // committed before it reaches the client; our Xlib client's spot stays.
  bool CaretPast(const Rect& from) {
    if (m_kind == Kind::Xlib) return true;
    for (int i = 0; i < 200; ++i) {
      if (Caret(1 << 20).x > from.x) return true;
      Sleep(50);
    }
    return false;
  }

  bool Type(const std::string& script, Pace pace) {
    std::vector<kvrtest::ScriptKey> keys;
    if (!kvrtest::ParseKeyScript(script, &keys)) return false;
    if (pace == Pace::Burst) return kvrtest::XTestBurst(m_dpy, keys);
    for (const kvrtest::ScriptKey& k : keys) {
      if (!kvrtest::XTestTap(m_dpy, k.sym, k.state)) return false;
      XSync(m_dpy, False);
      Sleep(30);
    }
    return true;
  }

  // Where the client's caret is on the root: x, the top and the height of
  // its cursor (height 0: the exact spot our client gave). w 0 when it
  // cannot be found. The caret lies above the root's row above (the keys
  // pane's top, which may cover xterm's second line).
  Rect Caret(int above) {
    const Rect win = RootRect(m_dpy, m_win);
    switch (m_kind) {
      case Kind::Xlib: return {m_spotX, m_spotY, 1, 0};
      case Kind::Xterm: {
        const int rows = std::min(22, above - win.y);
        if (rows <= 0) return {};
        const Rect cell = CursorBlock(kvrtest::Grab(m_dpy, m_win, std::min(win.w, 200), rows));
        return cell.w ? Rect{win.x + cell.x, win.y + cell.y, cell.w, cell.h} : Rect{};
      }
      case Kind::Tk: {
        const std::vector<std::string> lines = LogLines("caret ");
        Rect c{0, 0, 1, 0};
        if (lines.empty() || std::sscanf(lines.back().c_str(), "%d %d %d", &c.x, &c.y, &c.h) != 3)
          return {};
        return c;
      }
      case Kind::Gtk: {
        const Rect line = kvrtest::GtkCursorLine(
            kvrtest::Grab(m_dpy, m_win, win.w, std::min(win.h, above - win.y)));
        return line.w ? Rect{win.x + line.x, win.y + line.y, line.w, line.h} : Rect{};
      }
    }
    return {};
  }

 private:
  std::vector<std::string> LogLines(const std::string& prefix) const {
    std::vector<std::string> out;
    const std::string text = kvrtest::ReadFileText(m_log);
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      if (text.compare(at, prefix.size(), prefix) == 0)
        out.push_back(text.substr(at + prefix.size(), end - at - prefix.size()));
      at = end + 1;
    }
    return out;
  }
  bool Fail(const std::string& why) {
    m_why = why;
    return false;
  }

  std::string m_im;
  kvrtest::ScratchDir m_dir;
  ChildProcess m_program;
  Display* m_dpy = nullptr;
  Window m_win = None;
  int m_spotX = 0, m_spotY = 0;
  std::string m_why;
  Kind m_kind = Kind::Xlib;
  std::string m_xtermGeometry = "50x6+30+40";
  std::string m_xtermFont = "fixed";
  int m_xtermOutput = 0;
  std::string m_log = m_dir.File("log");
};

struct Param {
  Kind kind;
  Pace pace;
};

std::string ParamName(const ::testing::TestParamInfo<Param>& info) {
  const char* const kinds[] = {"Xlib", "Xterm", "Tk", "Gtk"};
  return std::string(kinds[static_cast<int>(info.param.kind)]) +
         (info.param.pace == Pace::Burst ? "Burst" : "Strokes");
}

// Types keys into the scene's client at the pace and checks that the keys
// pane settles at the client's caret; *caret is where that was found.
void TypeAtCaret(Scene& s, Kind kind, const char* keys, Pace pace, const std::string& shot,
                 Rect* caret) {
  ASSERT_TRUE(s.Type(keys, pace));
  const kvrtest::ScreenWin pane = kvrtest::SettledKeysPane(s.Dpy(), kChoiceText);
  ASSERT_GT(pane.width, 0) << "no keys pane";
  *caret = s.Caret(pane.y);
  ASSERT_GT(caret->w, 0) << "the client's caret is not found";
  // Our client's spot is exact; a cursor is a few pixels wide and its
  // client gives its left edge, and its baseline or bottom: the pane starts
  // under it by a few pixels. A GTK entry gives the bottom of its text
  // area, under the cursor by the entry's inner padding. A new xterm's
  // spot is its window's corner, the top of its first line.
  const int slack = kind == Kind::Xlib ? 2 : 3;
  EXPECT_EQ(kvrtest::KeysPaneOffCaret(pane, *caret, slack, kind == Kind::Gtk ? 16 : 10), "");
  kvrtest::SaveScreen(s.Dpy(), shot, 1280, 720);
}

class PanesAtCaret : public ::testing::TestWithParam<Param> {};

// A terminal of 40 by 5, with its font, at a place on a screen of a size.
struct Corner {
  int screenW, screenH;
  const char* place;  // the position part of xterm's geometry
  const char* font;
  const char* name;
};

std::string CornerName(const ::testing::TestParamInfo<Corner>& info) {
  return std::to_string(info.param.screenW) + "x" + std::to_string(info.param.screenH) + "_" +
         info.param.name;
}

std::string Where(const XWindowAttributes& a) {
  return std::to_string(a.width) + "x" + std::to_string(a.height) + "+" + std::to_string(a.x) +
         "+" + std::to_string(a.y);
}

bool Overlap(const XWindowAttributes& a, const XWindowAttributes& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The client's spot on the root as kvr last heard it: the last context
// line of kvr's trace, its spot in its focus window. False when none.
bool SpotFromTrace(Display* dpy, const std::string& tracePath, int* x, int* y) {
  const std::string text = kvrtest::ReadFileText(tracePath);
  unsigned long focus = 0;
  int sx = 0, sy = 0;
  bool found = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t f = line.find(" focus 0x"), sp = line.find(" spot ");
    if (f != std::string::npos && sp != std::string::npos &&
        std::sscanf(line.c_str() + f, " focus 0x%lx", &focus) == 1 &&
        std::sscanf(line.c_str() + sp, " spot %d,%d", &sx, &sy) == 2)
      found = true;
    at = end + 1;
  }
  if (!found || !focus) return false;
  Window child = None;
  return XTranslateCoordinates(dpy, static_cast<Window>(focus), DefaultRootWindow(dpy), sx, sy, x,
                               y, &child) != 0;
}

// kvr's keys pane and candidate pane on the screen: the candidate pane
// shows more than 20 pixels of its ink; the keys pane lies right under or
// right over it, starting over its width, at least 18 high.
struct PanePair {
  const kvrtest::ShownPopup* keys = nullptr;
  const kvrtest::ShownPopup* choice = nullptr;
};

PanePair FindPanes(Display* dpy, const std::vector<kvrtest::ShownPopup>& shown) {
  PanePair found;
  for (const kvrtest::ShownPopup& c : shown) {
    if (kvrtest::Grab(dpy, c.window, c.attr.width, c.attr.height).Count(kChoiceText) <= 20)
      continue;
    for (const kvrtest::ShownPopup& k : shown)
      if (&k != &c && k.attr.x >= c.attr.x && k.attr.x < c.attr.x + c.attr.width &&
          k.attr.height >= 18 &&
          (k.attr.y == c.attr.y + c.attr.height || k.attr.y + k.attr.height == c.attr.y))
        return {&k, &c};
  }
  return found;
}

// What covers pane: the first of kvr's shown windows stacked above it (in
// shown, bottom first, as the server stacks them) that overlaps it; "" for
// none.
std::string CoveredBy(const std::vector<kvrtest::ShownPopup>& shown,
                      const kvrtest::ShownPopup& pane) {
  bool above = false;
  for (const kvrtest::ShownPopup& p : shown) {
    if (p.window == pane.window) {
      above = true;
      continue;
    }
    if (above && Overlap(p.attr, pane.attr))
      return "the pane " + Where(pane.attr) + " is under " + Where(p.attr);
  }
  return "";
}

// Whether window lies above under in the stack of the root's children.
bool StackedOver(Display* dpy, Window window, Window under) {
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  bool seenUnder = false, above = false;
  if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n; ++i) {
      if (kids[i] == under) seenUnder = true;
      if (kids[i] == window && seenUnder) above = true;
    }
  }
  if (kids) XFree(kids);
  return above;
}

// The screen of the corner's size, DISPLAY naming it while a case runs.
class PanesAtTheCaretOverTheBar : public ::testing::TestWithParam<Corner> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_screen.Start(GetParam().screenW, GetParam().screenH)) << m_screen.Error();
  }
  void TearDown() override { m_screen.Stop(); }
  kvrtest::ScreenOfItsOwn m_screen;
};

}  // namespace

TEST_P(PanesAtCaret, FromTheFirstKeyAndForEveryWord) {
  // A kvr of its own: Ctrl+Space switches the one input mode of kvr.
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrCaret"))) << kvr.Log();
  const Param param = GetParam();
  Scene s(kvr.Name());
  ASSERT_TRUE(s.Start(param.kind)) << s.Why();
  // Typed into once kvr has taken the client's focus-in; Ctrl+Space starts
  // the input (kvr's bar shows), and the composition's keys follow at the
  // pace.
  ASSERT_TRUE(kvr.Focus(s.Dpy(), s.Win())) << "kvr did not take the client's focus-in; its trace:\n"
                                           << kvrtest::ReadFileText(kvr.TracePath());
  ASSERT_TRUE(s.Type("<C-space>", Pace::Strokes));
  ASSERT_TRUE(kvrtest::PressUntilKvrShows(s.Dpy(), [] { return true; })) << "no bar";
  const struct {
    const char* keys;
    const char* word;
  } words[] = {{"zhong", "first"}, {"guo", "second"}};
  std::vector<Rect> carets;
  for (const auto& w : words) {
    SCOPED_TRACE(std::string("the ") + w.word + " word");
    if (!carets.empty()) {
      // Space commits the word before; the caret moves past it.
      ASSERT_TRUE(s.Type("<space>", Pace::Strokes));
      ASSERT_TRUE(kvrtest::KeysPaneGone(s.Dpy(), kChoiceText)) << "the keys pane stays after Space";
      ASSERT_TRUE(s.CaretPast(carets.back())) << "the committed word did not reach the client";
    }
    Rect caret;
    TypeAtCaret(s, param.kind, w.keys, param.pace,
                "panes_at_caret_" + ParamName({param, 0}) + "_" + w.word, &caret);
    if (HasFatalFailure()) return;
    carets.push_back(caret);
  }
  // The committed word moved the caret of the clients that write it.
  if (param.kind != Kind::Xlib) {
    ASSERT_EQ(carets.size(), 2u);
    EXPECT_GT(carets[1].x, carets[0].x + 5) << "the caret did not move past the committed word";
  }
}

// An xterm that ran before kvr restarted: it connects to the new kvr and
// makes its input context anew, and the first word it types there has its
// panes at its caret (past the word written before), not at its window's
// top-left corner.
TEST(PanesAfterRestart, FirstWordOfARunningXtermAtItsCaret) {
  kvrtest::KvrProcess kvr;
  const std::string name = kvrtest::UniqueImName("KvrRestart");
  ASSERT_TRUE(kvr.Start(name)) << kvr.Log();
  Scene s(name);
  ASSERT_TRUE(s.Start(Kind::Xterm)) << s.Why();
  ASSERT_TRUE(kvr.Focus(s.Dpy(), s.Win())) << "kvr did not take the client's focus-in; its trace:\n"
                                           << kvrtest::ReadFileText(kvr.TracePath());
  ASSERT_TRUE(s.Type("<C-space>", Pace::Strokes));
  ASSERT_TRUE(kvrtest::PressUntilKvrShows(s.Dpy(), [] { return true; })) << "no bar";
  Rect before;
  TypeAtCaret(s, Kind::Xterm, "zhong", Pace::Strokes, "panes_after_restart_before", &before);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(s.Type("<space>", Pace::Strokes));
  ASSERT_TRUE(kvrtest::KeysPaneGone(s.Dpy(), kChoiceText)) << "the keys pane stays after Space";
  ASSERT_TRUE(s.CaretPast(before)) << "the committed word did not reach the xterm";
  kvr.Stop();
  ASSERT_TRUE(kvr.Start(name)) << kvr.Log();
  // xterm hears of the new server and connects again; until it has, its
  // Ctrl+Space stays its own (a NUL for cat). Once kvr has it, the bar
  // shows.
  ASSERT_TRUE(kvrtest::PressUntilKvrShows(s.Dpy(), [&] {
    return s.Type("<C-space>", Pace::Strokes);
  })) << "xterm did not connect to the new kvr";
  Rect after;
  TypeAtCaret(s, Kind::Xterm, "guo", Pace::Strokes, "panes_after_restart_first_word", &after);
  if (HasFatalFailure()) return;
  EXPECT_GT(after.x, before.x + 5) << "the caret did not move past the word written before";
}

INSTANTIATE_TEST_SUITE_P(
    Clients, PanesAtCaret,
    ::testing::Values(Param{Kind::Xlib, Pace::Strokes}, Param{Kind::Xlib, Pace::Burst},
                      Param{Kind::Xterm, Pace::Strokes}, Param{Kind::Xterm, Pace::Burst},
                      Param{Kind::Tk, Pace::Strokes}, Param{Kind::Tk, Pace::Burst},
                      Param{Kind::Gtk, Pace::Strokes}, Param{Kind::Gtk, Pace::Burst}),
    ParamName);

// A long word typed at the prompt on the last line of a terminal that
// printed 80 lines, in a corner or at the bottom edge of the screen, with
// kvr's bar at its default place near the bottom and its status tip
// showing: the keys pane starts right under the caret (the client's spot
// in kvr's trace), or ends right over it where there is no room below,
// wherever the bar and the tip are; no window of kvr covers a pane, also
// after a window of another program went over them all and the bar's
// timer raised the bar again, and then no pane lies under that window.
TEST_P(PanesAtTheCaretOverTheBar, NoWindowOfKvrCoversAPane) {
  const Corner corner = GetParam();
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrOver"))) << kvr.Log();
  Scene s(kvr.Name());
  s.SetXtermGeometry(std::string("40x5") + corner.place);
  s.SetXtermFont(corner.font);
  s.SetXtermOutput(80);
  ASSERT_TRUE(s.Start(Kind::Xterm)) << s.Why();
  ASSERT_TRUE(kvr.Focus(s.Dpy(), s.Win())) << "kvr did not take the client's focus-in; its trace:\n"
                                           << kvrtest::ReadFileText(kvr.TracePath());
  ASSERT_TRUE(s.Type("<C-space>", Pace::Strokes));
  ASSERT_TRUE(kvrtest::PressUntilKvrShows(s.Dpy(), [] { return true; }))
      << "no bar; kvr's trace:\n"
      << kvrtest::ReadFileText(kvr.TracePath());
  ASSERT_TRUE(s.Type("zhonghuarenmingongheguo", Pace::Strokes));
  // The panes settled: found in the same place twice in a row.
  std::vector<kvrtest::ShownPopup> shown;
  XWindowAttributes keys{}, last{};
  for (int i = 0, same = 0; i < 150 && same < 4; ++i) {
    Sleep(100);
    shown = kvrtest::ShownPopups(s.Dpy());
    const PanePair p = FindPanes(s.Dpy(), shown);
    if (!p.keys) {
      same = 0;
      continue;
    }
    keys = p.keys->attr;
    same = keys.x == last.x && keys.y == last.y && keys.width == last.width ? same + 1 : 0;
    last = keys;
  }
  const std::string shot = "panes_over_bar_" + CornerName({corner, 0});
  kvrtest::SaveScreen(s.Dpy(), shot, corner.screenW, corner.screenH);
  PanePair panes = FindPanes(s.Dpy(), shown);
  ASSERT_NE(panes.keys, nullptr) << "no keys pane with candidates";
  EXPECT_GE(shown.size(), 4u) << "the bar, the status tip and the two panes do not all show";
  int spotX = 0, spotY = 0;
  ASSERT_TRUE(SpotFromTrace(s.Dpy(), kvr.TracePath(), &spotX, &spotY));
  const XWindowAttributes& k = panes.keys->attr;
  const std::string where =
      "keys pane " + Where(k) + ", spot " + std::to_string(spotX) + "," + std::to_string(spotY);
  // 12 left of the caret; one that would pass the screen's right edge ends
  // 4 before it.
  const int wantX = spotX - 12 + k.width > corner.screenW ? corner.screenW - k.width - 4
                                                          : std::max(0, spotX - 12);
  EXPECT_EQ(k.x, wantX) << where;
  // The spot is the caret's baseline: under it by its descent and a few
  // pixels, or over it by at most its ascent and a few pixels, and then
  // over the whole line: over the ascent of the terminal's font.
  if (k.y >= spotY) {
    EXPECT_LE(k.y, spotY + 8) << where;
  } else {
    EXPECT_TRUE(k.y + k.height <= spotY && k.y + k.height >= spotY - 24) << where;
    XFontStruct* font = XLoadQueryFont(s.Dpy(), corner.font);
    ASSERT_NE(font, nullptr) << corner.font;
    EXPECT_LE(k.y + k.height, spotY - font->ascent) << "the keys pane lies on the line: " << where;
    XFreeFont(s.Dpy(), font);
  }
  for (const kvrtest::ShownPopup* pane : {panes.keys, panes.choice})
    EXPECT_EQ(CoveredBy(shown, *pane), "");

  // Another program's window over everything, the bar and the panes
  // included: the bar's timer raises the bar above it, and the panes with
  // it. The panes come over it in the same restack as the bar, drawn only
  // once kvr has had their Expose: the user sees the candidates again
  // then, and the test looks for them then.
  const Window bar = kvrtest::ShownWindowsOfSize(s.Dpy(), 155, 26).empty()
                         ? None
                         : kvrtest::ShownWindowsOfSize(s.Dpy(), 155, 26).front();
  ASSERT_NE(bar, None);
  const Window keysPane = panes.keys->window, choicePane = panes.choice->window;
  const Window cover = XCreateSimpleWindow(s.Dpy(), DefaultRootWindow(s.Dpy()), 0, 0,
                                           corner.screenW, corner.screenH, 0, 0, 0);
  XMapRaised(s.Dpy(), cover);
  XSync(s.Dpy(), False);
  const auto overCover = [&](Window w) { return StackedOver(s.Dpy(), w, cover); };
  bool raised = false;
  for (int i = 0; i < 100 && !(raised = overCover(bar)); ++i) Sleep(100);
  EXPECT_TRUE(raised) << "the bar was not raised again";
  const bool drawn = kvrtest::PollUntil(
      [&] {
        shown = kvrtest::ShownPopups(s.Dpy());
        panes = FindPanes(s.Dpy(), shown);
        return panes.keys != nullptr;
      },
      10000);
  ASSERT_TRUE(drawn) << "no keys pane with candidates after the bar was raised"
                     << (overCover(keysPane) && overCover(choicePane)
                             ? ""
                             : ": a pane lies under the other program's window");
  kvrtest::SaveScreen(s.Dpy(), shot + "_raised", corner.screenW, corner.screenH);
  for (const kvrtest::ShownPopup* pane : {panes.keys, panes.choice}) {
    EXPECT_TRUE(overCover(pane->window))
        << "the pane " << Where(pane->attr) << " lies under the other program's window";
    EXPECT_EQ(CoveredBy(shown, *pane), "") << "after the bar was raised";
  }
  // The bar's status tip comes over the window with the bar: a strip
  // left under it would be a tip the user no longer sees.
  for (const kvrtest::ShownPopup& p : shown)
    EXPECT_TRUE(overCover(p.window))
        << "kvr's window " << Where(p.attr) << " lies under the other program's window";
  for (const kvrtest::ShownPopup& p : shown) {
    SCOPED_TRACE(Where(p.attr));
    EXPECT_GE(p.attr.x, 0);
    EXPECT_GE(p.attr.y, 0);
    EXPECT_LE(p.attr.x + p.attr.width, corner.screenW);
    EXPECT_LE(p.attr.y + p.attr.height, corner.screenH);
  }
  XDestroyWindow(s.Dpy(), cover);
  XSync(s.Dpy(), False);
  EXPECT_EQ(kvrtest::SaveScreen(s.Dpy(), shot, corner.screenW, corner.screenH), "");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PanesAtTheCaretOverTheBar,
    ::testing::Values(Corner{1280, 800, "+100-18", "fixed", "bottom_18_over_the_edge"},
                      Corner{1280, 800, "+100-18", "10x20", "bottom_18_over_the_edge_large_font"},
                      Corner{1280, 1024, "+0+0", "fixed", "top_left"},
                      Corner{1280, 1024, "-0+0", "fixed", "top_right"},
                      Corner{1280, 1024, "+0-0", "fixed", "bottom_left"},
                      Corner{1280, 1024, "-0-0", "10x20", "bottom_right"},
                      Corner{1280, 1024, "+560-0", "fixed", "bottom_edge"},
                      Corner{640, 400, "+0+0", "fixed", "top_left"},
                      Corner{640, 400, "-0+0", "10x20", "top_right"},
                      Corner{640, 400, "+0-0", "fixed", "bottom_left"},
                      Corner{640, 400, "-0-0", "fixed", "bottom_right"},
                      Corner{640, 400, "+240-0", "10x20", "bottom_edge"}),
    CornerName);
