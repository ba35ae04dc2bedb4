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
#include <cstdio>
#include <cstdlib>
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
#include "tests/support/ShownPopups.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowsMayVanish.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XimTestClient.h"
#include "tests/support/XvfbServer.h"

namespace {

using kvrtest::ChildProcess;
using kvrtest::Rect;
using kvrtest::RootRect;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The candidate text's ink in the modern scheme.
constexpr uint32_t kChoiceText = 0x0000B9;

// The shown panes once they keep their places: the candidate pane (its
// ink) and the keys pane right over or under it; none when they do not
// show or do not settle.
std::vector<XWindowAttributes> SettledPanes(Display* dpy) {
  std::vector<XWindowAttributes> last;
  for (int i = 0, same = 0; i < 150; ++i) {
    Sleep(100);
    const kvrtest::WindowsMayVanish vanishing(dpy);
    std::vector<XWindowAttributes> now;
    const std::vector<kvrtest::ShownPopup> shown = kvrtest::ShownPopups(dpy);
    for (const kvrtest::ShownPopup& c : shown) {
      if (kvrtest::Grab(dpy, c.window, c.attr.width, c.attr.height).Count(kChoiceText) <= 20)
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
    if (!kvrtest::OnPath("zenity")) GTEST_SKIP() << "zenity is not installed";
    if (GetParam().openbox && !kvrtest::OnPath("openbox"))
      GTEST_SKIP() << "openbox is not installed";
    ASSERT_TRUE(m_screen.Start(GetParam().screenW, GetParam().screenH)) << m_screen.Error();
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
    ASSERT_TRUE(kvrtest::HasXTest(m_dpy));
    kvrtest::WriteSteadyCursorConfig(m_config);
    std::string why;
    if (GetParam().openbox) {
      ASSERT_TRUE(kvrtest::StartOpenbox(m_dpy, m_wm, m_config, m_dir.File("openbox.log"), &why))
          << why;
    }
  }
  void TearDown() override {
    m_client.Kill();
    m_wm.Kill();
    if (m_dpy) XCloseDisplay(m_dpy);
    m_dpy = nullptr;
    m_screen.Stop();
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
    for (int i = 0; i < 400 && (m_top = kvrtest::FindTitledUnder(m_dpy, DefaultRootWindow(m_dpy),
                                                                 title)) == None;
         ++i)
      Sleep(50);
    ASSERT_NE(m_top, None) << kvrtest::ReadFileText(m_dir.File("zenity.log"));
    // The frame (under openbox) is what lies on the screen; the request
    // names the frame's place.
    const Window frame = kvrtest::FrameOf(m_dpy, m_top);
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

  bool Type(const std::string& script) { return kvrtest::XTestStrokes(m_dpy, script, 40); }

  // The entry's cursor on the root, from the screen's pixels of the
  // entry's window; w 0 when it is not found.
  Rect Caret() {
    for (int i = 0; i < 20; ++i) {
      Rect win = RootRect(m_dpy, m_top);
      win.h = std::min(win.h, GetParam().screenH - win.y);
      win.w = std::min(win.w, GetParam().screenW - win.x);
      const Rect c = kvrtest::GtkCursorLine(kvrtest::ScreenArea(m_dpy, win));
      if (c.w) return {win.x + c.x, win.y + c.y, c.w, c.h};
      Sleep(100);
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
    const std::vector<XWindowAttributes> panes = SettledPanes(m_dpy);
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

// Our Xlib client at the screen's bottom, over the spot, telling its line
// spacing (48) or not: above its spot (its baseline) the panes end over
// the line it told, or over the safe ascent of a line.
TEST(PanesAboveTheLastLineOfAnXlibClient, ItsLineSpacingCounts) {
  for (const int lineSpace : {48, 0}) {
    SCOPED_TRACE("line spacing " + std::to_string(lineSpace));
    kvrtest::KvrProcess kvr;
    ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrLine"))) << kvr.Log();
    kvrtest::ChildProcess client;
    ASSERT_TRUE(client.Start([&](int fd) {
      alarm(120);
      kvrtest::XimTestClient c;
      kvrtest::XimClientOptions options{kvr.Name(), "zh_CN.UTF-8"};
      options.lineSpace = lineSpace;
      options.spotX = 30;
      options.spotY = 90;
      if (!kvrtest::OpenInChineseInput(c, options, fd, 300)) return 1;
      Display* d = c.Dpy();
      // The window's bottom on the screen's: its spot 10 above it.
      XMoveWindow(d, c.Win(), 10, DisplayHeight(d, DefaultScreen(d)) - 100);
      XSync(d, False);
      c.Serve(300);
      const XPoint root = c.MoveSpot(30, 90, 300);
      kvrtest::ReportLine(fd, "ready " + std::to_string(c.Win()) + " " + std::to_string(root.x) +
                                  " " + std::to_string(root.y));
      for (;;) c.Serve(1000);
    }));
    ASSERT_TRUE(client.WaitFor("ready ", 30000)) << client.Output() << kvr.Log();
    unsigned long win = 0;
    int spotX = 0, spotY = 0;
    const std::vector<std::string> ready = client.Lines("ready ");
    ASSERT_FALSE(ready.empty());
    ASSERT_EQ(std::sscanf(ready[0].c_str(), "%lu %d %d", &win, &spotX, &spotY), 3);
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    ASSERT_TRUE(kvr.Focus(dpy, static_cast<Window>(win)));
    ASSERT_TRUE(kvrtest::XTestStrokes(dpy, "zhong", 40));
    const std::vector<XWindowAttributes> panes = SettledPanes(dpy);
    kvrtest::SaveScreen(dpy, "panes_above_xlib_line_" + std::to_string(lineSpace), 640, 200);
    ASSERT_EQ(panes.size(), 2u) << "no keys and candidate pane";
    const int lineTop = spotY - (lineSpace > 0 ? lineSpace : 22);
    for (const XWindowAttributes& p : panes) {
      EXPECT_LE(p.y + p.height, lineTop) << "a pane on the line: at y " << p.y;
      EXPECT_GE(p.y + p.height, lineTop - 40) << "a pane lines away: at y " << p.y;
    }
    XCloseDisplay(dpy);
  }
}
