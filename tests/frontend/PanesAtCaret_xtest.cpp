// The panes at the client's caret from the first key: a new client of
// each kind (our Xlib client, xterm, a Tk entry, a GTK 3 entry through
// GTK's XIM module) gets the focus, Ctrl+Space and "zhong" are typed into
// it (real keys, one by one or in a burst), and the point the keys pane was
// placed from (12 right of and 24 above its corner) is compared with where
// the client's caret is: the spot our client reports, xterm's cursor cell
// found in its pixels, the start of the Tk and GTK entries.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowsMayVanish.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XimTestClient.h"

namespace {

using kvrtest::ChildProcess;
using kvrtest::Pace;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The candidate text's ink in the modern scheme.
constexpr uint32_t kChoiceText = 0x0000B9;

enum class Kind { Xlib, Xterm, Tk, Gtk };

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Holds(int px, int py, int slack = 0) const {
    return px >= x - slack && px < x + w + slack && py >= y - slack && py < y + h + slack;
  }
};

Rect RootRect(Display* dpy, Window w) {
  const kvrtest::WindowsMayVanish vanishing(dpy);
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a)) return {};
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &rx, &ry, &child);
  return {rx, ry, a.width, a.height};
}

// The mapped top-level window named title, or None.
Window FindTitled(Display* dpy, const std::string& title) {
  const kvrtest::WindowsMayVanish vanishing(dpy);
  Window found = None, root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) n = 0;
  for (unsigned i = 0; i < n && found == None; ++i) {
    char* name = nullptr;
    XWindowAttributes wa;
    if (XFetchName(dpy, kids[i], &name) && name && title == name &&
        XGetWindowAttributes(dpy, kids[i], &wa) && wa.map_state == IsViewable)
      found = kids[i];
    if (name) XFree(name);
  }
  if (kids) XFree(kids);
  return found;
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

  bool Start(Kind kind) {
    m_dpy = XOpenDisplay(nullptr);
    if (!m_dpy || !kvrtest::HasXTest(m_dpy)) return Fail("display or XTEST");
    const std::string locale = "zh_CN.UTF-8";
    const std::vector<std::pair<std::string, std::string>> env = {
        {"LC_ALL", locale}, {"LANG", locale}, {"XMODIFIERS", "@im=" + m_im}};
    static int serial = 0;
    const std::string title =
        "kvrcaret-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    const std::string log = m_dir.File("log");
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
        if (!m_program.Exec({"xterm", "-geometry", "50x6+30+40", "-e", "sh", "-c",
                             "echo $WINDOWID > '" + wid + ".tmp' && mv '" + wid + ".tmp' '" + wid +
                                 "' && exec cat > /dev/null"},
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
        kvrtest::WriteFileText(script, "wm title . " + title +
                                           "\n"
                                           "wm geometry . +60+70\n"
                                           "entry .e -width 30\n"
                                           "pack .e\n"
                                           "update\n"
                                           "focus -force .e\n"
                                           "update\n"
                                           "puts \"ready [tk useinputmethods]\"; flush stdout\n");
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
        if (!m_program.Exec({"zenity", "--entry", "--title=" + title}, gtkEnv, log))
          return Fail("cannot start zenity");
        for (int i = 0; i < 400 && (m_win = FindTitled(m_dpy, title)) == None; ++i) Sleep(50);
        break;
      }
    }
    if (m_win == None) return Fail("no window: " + kvrtest::ReadFileText(log));
    Sleep(300);
    kvrtest::FocusWindow(m_dpy, m_win);
    Sleep(300);
    return true;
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

  // The keys pane (the pane with the candidate pane right under it) once
  // the panes have kept their places for a while; w 0 when none shows.
  Rect SettledKeysPane() {
    Rect last;
    int same = 0;
    for (int i = 0; i < 150 && same < 4; ++i) {
      Sleep(100);
      const Rect now = KeysPane();
      same = now.w > 0 && now.x == last.x && now.y == last.y && now.w == last.w ? same + 1 : 0;
      last = now;
    }
    return same >= 4 ? last : Rect{};
  }

 private:
  bool Fail(const std::string& why) {
    m_why = why;
    return false;
  }
  // The candidate pane is told by its text's ink (the status tip, also
  // right under a window, the bar, writes in another blue).
  Rect KeysPane() {
    const kvrtest::WindowsMayVanish vanishing(m_dpy);
    const std::vector<kvrtest::ShownPopup> shown = kvrtest::ShownPopups(m_dpy);
    for (const kvrtest::ShownPopup& k : shown)
      for (const kvrtest::ShownPopup& c : shown)
        if (&k != &c && c.attr.x == k.attr.x && c.attr.y == k.attr.y + k.attr.height &&
            k.attr.height >= 18 &&
            kvrtest::Grab(m_dpy, c.window, c.attr.width, c.attr.height).Count(kChoiceText) > 20)
          return {k.attr.x, k.attr.y, k.attr.width, k.attr.height};
    return {};
  }

  std::string m_im;
  kvrtest::ScratchDir m_dir;
  ChildProcess m_program;
  Display* m_dpy = nullptr;
  Window m_win = None;
  int m_spotX = 0, m_spotY = 0;
  std::string m_why;
};

// xterm's cursor cell: the box of the text colour's pixels in the top-left
// corner of its window (nothing else is written there).
Rect CursorCell(Display* dpy, Window vt) {
  const kvrtest::Pixels p = kvrtest::Grab(dpy, vt, 60, 60);
  Rect r{1 << 20, 1 << 20, 0, 0};
  int x1 = -1, y1 = -1;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      if (p.At(x, y) == 0x000000) {
        r.x = std::min(r.x, x), r.y = std::min(r.y, y);
        x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  r.w = x1 - r.x + 1;
  r.h = y1 - r.y + 1;
  return r;
}

struct Param {
  Kind kind;
  Pace pace;
};

std::string ParamName(const ::testing::TestParamInfo<Param>& info) {
  const char* const kinds[] = {"Xlib", "Xterm", "Tk", "Gtk"};
  return std::string(kinds[static_cast<int>(info.param.kind)]) +
         (info.param.pace == Pace::Burst ? "Burst" : "Strokes");
}

class PanesAtCaret : public ::testing::TestWithParam<Param> {};

}  // namespace

TEST_P(PanesAtCaret, FromTheFirstKey) {
  // A kvr of its own: Ctrl+Space switches the one input mode of kvr.
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrCaret"))) << kvr.Log();
  const Param param = GetParam();
  Scene s(kvr.Name());
  ASSERT_TRUE(s.Start(param.kind)) << s.Why();
  // Ctrl+Space starts the input; the composition's keys follow at the pace.
  ASSERT_TRUE(s.Type("<C-space>", Pace::Strokes));
  Sleep(300);
  ASSERT_TRUE(s.Type("zhong", param.pace));
  const Rect keys = s.SettledKeysPane();
  ASSERT_GT(keys.w, 0) << "no keys pane";
  // The point the panes were placed from.
  const int ax = keys.x + 12, ay = keys.y - 24;
  const Rect win = RootRect(s.Dpy(), s.Win());
  const std::string where = "panes from (" + std::to_string(ax) + ", " + std::to_string(ay) +
                            "), client window (" + std::to_string(win.x) + ", " +
                            std::to_string(win.y) + ") " + std::to_string(win.w) + "x" +
                            std::to_string(win.h);
  switch (param.kind) {
    case Kind::Xlib:
      EXPECT_NEAR(ax, s.SpotX(), 2) << where;
      EXPECT_NEAR(ay, s.SpotY(), 2) << where;
      break;
    case Kind::Xterm: {
      // xterm's spot: the cursor cell's left edge, on its baseline.
      const Rect cell = CursorCell(s.Dpy(), s.Win());
      ASSERT_GT(cell.w, 0) << "no cursor in xterm";
      EXPECT_NEAR(ax, win.x + cell.x, 3) << where;
      EXPECT_GE(ay, win.y + cell.y - 3) << where;
      EXPECT_LE(ay, win.y + cell.y + cell.h + 3) << where;
      break;
    }
    case Kind::Tk:
    case Kind::Gtk:
      // The caret of an empty entry: at its left end, inside the window,
      // well above its bottom edge (where the panes go without a spot).
      EXPECT_TRUE(win.Holds(ax, ay)) << where;
      EXPECT_LT(ax - win.x, win.w / 3) << where;
      break;
  }
  kvrtest::SaveScreen(s.Dpy(), "panes_at_caret_" + ParamName({param, 0}), 1280, 720);
}

INSTANTIATE_TEST_SUITE_P(
    Clients, PanesAtCaret,
    ::testing::Values(Param{Kind::Xlib, Pace::Strokes}, Param{Kind::Xlib, Pace::Burst},
                      Param{Kind::Xterm, Pace::Strokes}, Param{Kind::Xterm, Pace::Burst},
                      Param{Kind::Tk, Pace::Strokes}, Param{Kind::Tk, Pace::Burst},
                      Param{Kind::Gtk, Pace::Strokes}, Param{Kind::Gtk, Pace::Burst}),
    ParamName);
