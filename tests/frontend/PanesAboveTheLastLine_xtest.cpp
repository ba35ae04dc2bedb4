// The panes above the caret of a GTK entry on the screen's last line: a
// zenity entry (GTK's XIM module, which gives the bottom of its cursor as
// its spot and tells nothing of its line) moved down to the screen's bottom
// edge, "beijing" Space and then "women" typed into it. The panes go above
// the caret, and none of their rows may lie on the rows of the caret found
// in the screen's pixels: 京 stays in sight. On a small and a middle
// screen, with no window manager and under openbox.
//
// Cases whose program is missing are skipped, with the reason.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
#include "tests/support/FileText.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/RootRects.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShownPanes.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowsMayVanish.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XvfbServer.h"

namespace {

using kvrtest::ChildProcess;
using kvrtest::Rect;
using kvrtest::RootRect;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The candidate text's ink in the modern scheme.
constexpr uint32_t kChoiceText = 0x0000B9;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= dirs.size()) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    if (access((dirs.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// The mapped window named title among the root's children and theirs (a
// managed window sits in its frame), or None.
Window FindTitled(Display* dpy, Window under, const std::string& title, int depth = 2) {
  const kvrtest::WindowsMayVanish vanishing(dpy);
  Window found = None, root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, under, &root, &parent, &kids, &n)) n = 0;
  for (unsigned i = 0; i < n && found == None; ++i) {
    char* name = nullptr;
    XWindowAttributes wa;
    if (XFetchName(dpy, kids[i], &name) && name && title == name &&
        XGetWindowAttributes(dpy, kids[i], &wa) && wa.map_state == IsViewable)
      found = kids[i];
    if (name) XFree(name);
    if (found == None && depth > 1) found = FindTitled(dpy, kids[i], title, depth - 1);
  }
  if (kids) XFree(kids);
  return found;
}

// The screen's pixels in area (which must lie on the screen).
kvrtest::Pixels ScreenArea(Display* dpy, const Rect& area) {
  kvrtest::Pixels p;
  if (area.w <= 0 || area.h <= 0) return p;
  XImage* img =
      XGetImage(dpy, DefaultRootWindow(dpy), area.x, area.y, area.w, area.h, AllPlanes, ZPixmap);
  if (!img) return p;
  p.w = area.w;
  p.h = area.h;
  p.px.reserve(static_cast<size_t>(area.w) * area.h);
  for (int y = 0; y < area.h; ++y)
    for (int x = 0; x < area.w; ++x)
      p.px.push_back(static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF);
  XDestroyImage(img);
  return p;
}

// A GTK entry's cursor: the longest one-pixel-wide vertical line of a dark
// grey, with light pixels on both sides all along it.
Rect CursorLine(const kvrtest::Pixels& p) {
  const auto light = [&](int x, int y) {
    const uint32_t c = p.At(x, y);
    return (c >> 16 & 0xFF) > 0xB0 && (c >> 8 & 0xFF) > 0xB0 && (c & 0xFF) > 0xB0;
  };
  const auto dark = [&](int x, int y) {
    const uint32_t c = p.At(x, y);
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return std::max({r, g, b}) < 0x70 && std::max({r, g, b}) - std::min({r, g, b}) < 0x20;
  };
  Rect best;
  for (int x = 1; x + 1 < p.w; ++x) {
    for (int y = 0; y < p.h;) {
      int n = 0;
      while (y + n < p.h && dark(x, y + n) && light(x - 1, y + n) && light(x + 1, y + n)) ++n;
      if (n > best.h) best = {x, y, 1, n};
      y += n > 0 ? n : 1;
    }
  }
  return best.h >= 12 ? best : Rect{};
}

struct Case {
  int screenW, screenH;
  bool openbox;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::to_string(info.param.screenW) + "x" + std::to_string(info.param.screenH) +
         (info.param.openbox ? "_openbox" : "_no_wm");
}

class PanesAboveTheLastLine : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!OnPath("zenity")) GTEST_SKIP() << "zenity is not installed";
    if (GetParam().openbox && !OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
    ASSERT_TRUE(m_screen.Start(GetParam().screenW, GetParam().screenH)) << m_screen.Error();
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
    ASSERT_TRUE(kvrtest::HasXTest(m_dpy));
    mkdir(m_config.c_str(), 0700);
    mkdir((m_config + "/gtk-3.0").c_str(), 0700);
    // A cursor that does not blink, so that its pixels can be found.
    kvrtest::WriteFileText(m_config + "/gtk-3.0/settings.ini",
                           "[Settings]\ngtk-cursor-blink=false\n");
    if (GetParam().openbox) StartOpenbox();
  }
  void TearDown() override {
    m_client.Kill();
    m_wm.Kill();
    if (m_dpy) XCloseDisplay(m_dpy);
    m_dpy = nullptr;
    m_screen.Stop();
  }

  void StartOpenbox() {
    ASSERT_TRUE(m_wm.Exec({"openbox", "--sm-disable"}, {{"XDG_CONFIG_HOME", m_config}},
                          m_dir.File("openbox.log")));
    const Atom check = XInternAtom(m_dpy, "_NET_SUPPORTING_WM_CHECK", False);
    bool managing = false;
    for (int i = 0; i < 200 && !managing; ++i) {
      Sleep(50);
      Atom type = None;
      int format = 0;
      unsigned long n = 0, after = 0;
      unsigned char* data = nullptr;
      managing = XGetWindowProperty(m_dpy, DefaultRootWindow(m_dpy), check, 0, 1, False, XA_WINDOW,
                                    &type, &format, &n, &after, &data) == Success &&
                 n == 1;
      if (data) XFree(data);
    }
    ASSERT_TRUE(managing) << "openbox does not manage the screen";
  }

  // zenity's entry, moved so that its window's bottom edge lies on the
  // screen's: the entry's line is then too low for the panes under it.
  void StartEntryAtTheBottom(const std::string& imName) {
    const std::string title = "kvrlast-" + std::to_string(getpid());
    const std::string locale = "zh_CN.UTF-8";
    ASSERT_TRUE(m_client.Exec({"zenity", "--entry", "--title=" + title},
                              {{"LC_ALL", locale},
                               {"LANG", locale},
                               {"XMODIFIERS", "@im=" + imName},
                               {"GTK_IM_MODULE", "xim"},
                               {"GDK_BACKEND", "x11"},
                               {"NO_AT_BRIDGE", "1"},
                               {"XDG_CONFIG_HOME", m_config}},
                              m_dir.File("zenity.log")));
    for (int i = 0; i < 400 && (m_top = FindTitled(m_dpy, DefaultRootWindow(m_dpy), title)) == None;
         ++i)
      Sleep(50);
    ASSERT_NE(m_top, None) << kvrtest::ReadFileText(m_dir.File("zenity.log"));
    // The frame (under openbox) is what lies on the screen; the request
    // names the frame's place.
    Window frame = m_top, root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    while (XQueryTree(m_dpy, frame, &root, &parent, &kids, &n) && parent != root) {
      if (kids) XFree(kids);
      kids = nullptr;
      frame = parent;
    }
    if (kids) XFree(kids);
    const Rect f = RootRect(m_dpy, frame);
    const int wantY = GetParam().screenH - f.h;
    XMoveWindow(m_dpy, m_top, 20, wantY);
    XSync(m_dpy, False);
    bool moved = false;
    for (int i = 0; i < 100 && !moved; ++i) {
      Sleep(50);
      const Rect now = RootRect(m_dpy, frame);
      moved = now.y + now.h >= GetParam().screenH - 2;
    }
    ASSERT_TRUE(moved) << "the entry did not move to the screen's bottom";
    Sleep(500);
    kvrtest::FocusWindow(m_dpy, m_top);
    Sleep(300);
  }

  bool Type(const std::string& script) {
    std::vector<kvrtest::ScriptKey> keys;
    if (!kvrtest::ParseKeyScript(script, &keys)) return false;
    for (const kvrtest::ScriptKey& k : keys) {
      if (!kvrtest::XTestTap(m_dpy, k.sym, k.state)) return false;
      XSync(m_dpy, False);
      Sleep(40);
    }
    return true;
  }

  // The entry's cursor on the root, from the screen's pixels of the
  // entry's window; w 0 when it is not found.
  Rect Caret() {
    for (int i = 0; i < 20; ++i) {
      Rect win = RootRect(m_dpy, m_top);
      win.h = std::min(win.h, GetParam().screenH - win.y);
      win.w = std::min(win.w, GetParam().screenW - win.x);
      const Rect c = CursorLine(ScreenArea(m_dpy, win));
      if (c.w) return {win.x + c.x, win.y + c.y, c.w, c.h};
      Sleep(100);
    }
    return {};
  }

  // The shown panes once they keep their places: the candidate pane (its
  // ink) and the keys pane right over or under it; none when they do not
  // show or do not settle.
  std::vector<XWindowAttributes> SettledPanes() {
    std::vector<XWindowAttributes> last;
    for (int i = 0, same = 0; i < 150; ++i) {
      Sleep(100);
      const kvrtest::WindowsMayVanish vanishing(m_dpy);
      std::vector<XWindowAttributes> now;
      const std::vector<kvrtest::ShownPopup> shown = kvrtest::ShownPopups(m_dpy);
      for (const kvrtest::ShownPopup& c : shown) {
        if (kvrtest::Grab(m_dpy, c.window, c.attr.width, c.attr.height).Count(kChoiceText) <= 20)
          continue;
        for (const kvrtest::ShownPopup& k : shown)
          if (&k != &c && k.attr.x == c.attr.x && k.attr.height >= 18 &&
              (k.attr.y == c.attr.y + c.attr.height || k.attr.y + k.attr.height == c.attr.y))
            now = {k.attr, c.attr};
      }
      const bool equal = !now.empty() && now.size() == last.size() && now[0].y == last[0].y &&
                         now[0].width == last[0].width && now[1].y == last[1].y;
      same = equal ? same + 1 : 0;
      last = now;
      if (same >= 4) return last;
    }
    return {};
  }

  // Types keys; the panes must then show above the caret, none of their
  // rows on the caret's.
  // The caret's rows are found before anything of kvr shows (the letters
  // of the keys pane have strokes like a cursor's, and the bar's status tip
  // may lie over the entry); the entry shows nothing of what is typed
  // until it is committed, and a commit moves its cursor along its line.
  void TypeAboveTheCaret(const std::string& keys, const Rect& caret, const std::string& shot) {
    ASSERT_TRUE(Type(keys));
    const std::vector<XWindowAttributes> panes = SettledPanes();
    kvrtest::SaveScreen(m_dpy, shot, GetParam().screenW, GetParam().screenH);
    ASSERT_EQ(panes.size(), 2u) << "no keys and candidate pane";
    for (const XWindowAttributes& p : panes) {
      const std::string where = std::to_string(p.width) + "x" + std::to_string(p.height) + "+" +
                                std::to_string(p.x) + "+" + std::to_string(p.y) +
                                ", the caret's rows " + std::to_string(caret.y) + " to " +
                                std::to_string(caret.y + caret.h - 1);
      EXPECT_LE(p.y + p.height, caret.y) << "a pane lies on the caret's line: " << where;
      // Above it, not lines away.
      EXPECT_GE(p.y + p.height, caret.y - 60) << where;
    }
  }

  kvrtest::ScreenOfItsOwn m_screen;
  kvrtest::ScratchDir m_dir;
  std::string m_config = m_dir.File("config");
  ChildProcess m_wm;
  ChildProcess m_client;
  Display* m_dpy = nullptr;
  Window m_top = None;
};

}  // namespace

TEST_P(PanesAboveTheLastLine, GtkEntryAtTheBottomEdge) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrLast"))) << kvr.Log();
  StartEntryAtTheBottom(kvr.Name());
  if (HasFatalFailure()) return;
  const Rect caret = Caret();
  ASSERT_GT(caret.w, 0) << "the entry's cursor is not found";
  ASSERT_GE(caret.h, 12);
  ASSERT_TRUE(Type("<C-space>"));
  ASSERT_TRUE(kvrtest::PressUntilKvrShows(m_dpy, [] { return true; }));
  const std::string name = "panes_above_last_line_" + CaseName({GetParam(), 0});
  {
    SCOPED_TRACE("beijing");
    TypeAboveTheCaret("beijing", caret, name + "_beijing");
    if (HasFatalFailure()) return;
  }
  ASSERT_TRUE(Type("<space>"));
  Sleep(500);
  SCOPED_TRACE("women, after 北京");
  TypeAboveTheCaret("women", caret, name + "_women");
}

INSTANTIATE_TEST_SUITE_P(Screens, PanesAboveTheLastLine,
                         ::testing::Values(Case{640, 480, false}, Case{1024, 768, false},
                                           Case{640, 480, true}, Case{1024, 768, true}),
                         CaseName);
