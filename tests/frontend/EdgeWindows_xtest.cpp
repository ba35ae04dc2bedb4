// kvr on a small screen with its bar saved at the right and bottom edges
// (of a larger screen): the bar comes back onto the screen, and while a
// client types near the bottom-right corner the status tip (a line far
// wider than the screen), the keys pane and the candidate pane all stay
// inside it, the candidate pane also when a page of ten would be wider
// than the screen. The help menu opened at the bar in the corner, the tips dialog
// (taller than the screen) and the keymap window (larger than it) stay on
// it too. Its own Xvfb, 640 by 400.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XimTestClient.h"
#include "tests/support/XvfbServer.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 400;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

constexpr int kBarW = 155, kBarH = 26;  // the short bar
constexpr int kKeymapCellX = 50;        // inside the bar's keymap cell
constexpr int kHelpCellX = 130;         // inside the bar's help cell
// Its first page ("< >中华人民共和国 2 中华文明 3 中国人民 4 中华 ...") is
// about 670 pixels wide.
const char* const kLongPageKeys = "zhonghuarenmingongheguo";

// The client: its window at the bottom-right corner, its spot on the last
// pixels of the screen; Chinese input, the keys, then it serves.
int CornerClient(const std::string& name, int fd, const char* keys = "zhong") {
  alarm(60);
  kvrtest::XimTestClient client;
  if (!kvrtest::OpenInChineseInput(client, name, fd, 400)) return 1;
  XMoveWindow(client.Dpy(), client.Win(), kScreenW - 120, kScreenH - 60);
  client.MoveSpot(100, 50, 300);
  for (const char* k = keys; *k; ++k) client.TapKey(static_cast<KeySym>(*k));
  client.Serve(1000);
  kvrtest::ReportLine(fd, "typed");
  client.Serve(30000);
  return 0;
}

// DISPLAY names the small screen while a test runs.
class SmallScreen : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_screen.Start(kScreenW, kScreenH)) << m_screen.Error(); }
  void TearDown() override { m_screen.Stop(); }
  kvrtest::ScreenOfItsOwn m_screen;
};

// A shown window's place, for messages.
std::string Where(const XWindowAttributes& a) {
  return std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" +
         std::to_string(a.height);
}

// On the screen: its top-left corner always, its right and bottom edges
// where it is not larger than the screen.
void ExpectOnTheScreen(const XWindowAttributes& a) {
  SCOPED_TRACE(Where(a));
  EXPECT_GE(a.x, 0);
  EXPECT_GE(a.y, 0);
  if (a.width <= kScreenW) {
    EXPECT_LE(a.x + a.width, kScreenW);
  }
  if (a.height <= kScreenH) {
    EXPECT_LE(a.y + a.height, kScreenH);
  }
}

// A shown popup (not `except`) at least w by h; window None when none.
kvrtest::ShownPopup FindPopup(Display* dpy, int w, int h, Window except = None) {
  for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(dpy))
    if (p.window != except && p.attr.width >= w && p.attr.height >= h &&
        p.attr.map_state == IsViewable)
      return p;
  return {None, {}};
}

// The same, waiting up to 10 s for it.
kvrtest::ShownPopup WaitForPopup(Display* dpy, int w, int h, Window except = None) {
  kvrtest::ShownPopup p{None, {}};
  for (int i = 0; i < 200 && (p = FindPopup(dpy, w, h, except)).window == None; ++i) Sleep(50);
  return p;
}

}  // namespace

TEST_F(SmallScreen, EveryWindowStaysInsideTheScreen) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Prepare());
  // The bar saved at x 620, y 390: beyond the edges for a bar of 155 by 26.
  kvrtest::WriteFileText(kvr.File("kvr.ini"), "[Mainframe]\nLeft=620\nTop=390\n");
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrEdge"))) << kvr.Log();
  kvrtest::ChildProcess client;
  ASSERT_TRUE(client.Start([&](int fd) { return CornerClient(kvr.Name(), fd); }));
  ASSERT_TRUE(client.WaitFor("typed", 30000)) << client.Output() << kvr.Log();
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  // What kvr shows once it has handled the keys: the bar, the keys pane,
  // the candidate pane and the status tip, which, a line wider than 640
  // pixels, takes more than one line.
  const auto tallTip = [](const std::vector<kvrtest::ShownPopup>& popups) {
    for (const kvrtest::ShownPopup& p : popups)
      if (p.attr.width > kScreenW / 2 && p.attr.height > 40) return true;
    return false;
  };
  std::vector<kvrtest::ShownPopup> shown;
  for (int i = 0; i < 100; ++i) {
    Sleep(100);
    shown = kvrtest::ShownPopups(dpy);
    if (shown.size() >= 4 && tallTip(shown)) break;
  }
  EXPECT_GE(shown.size(), 4u);
  EXPECT_TRUE(tallTip(shown)) << "no wrapped status tip";
  for (const kvrtest::ShownPopup& p : shown) {
    const XWindowAttributes& a = p.attr;
    SCOPED_TRACE(std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) +
                 "x" + std::to_string(a.height));
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_LE(a.x + a.width, kScreenW);
    EXPECT_LE(a.y + a.height, kScreenH);
  }
  EXPECT_EQ(kvrtest::SaveScreen(dpy, "edge_windows_small_screen", kScreenW, kScreenH), "");
  XCloseDisplay(dpy);
  client.Kill();
}

// A page of ten for these keys is wider than the screen: the page holds
// fewer, and the candidate pane (one line, lower than the wrapped status
// tip) keeps its place on the screen.
TEST_F(SmallScreen, ACandidatePageWiderThanTheScreenHoldsWhatFits) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrEdgeList"))) << kvr.Log();
  kvrtest::ChildProcess client;
  ASSERT_TRUE(client.Start([&](int fd) { return CornerClient(kvr.Name(), fd, kLongPageKeys); }));
  ASSERT_TRUE(client.WaitFor("typed", 30000)) << client.Output() << kvr.Log();
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  kvrtest::ShownPopup pane{None, {}};
  for (int i = 0; i < 200 && pane.window == None; ++i) {
    Sleep(50);
    for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(dpy))
      if (p.attr.width >= kScreenW / 2 && p.attr.height >= 18 && p.attr.height < 40) pane = p;
  }
  ASSERT_NE(pane.window, None) << "no candidate pane";
  for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(dpy)) ExpectOnTheScreen(p.attr);
  EXPECT_LE(pane.attr.width, kScreenW);
  EXPECT_EQ(kvrtest::SaveScreen(dpy, "edge_windows_long_page", kScreenW, kScreenH), "");
  XCloseDisplay(dpy);
  client.Kill();
}

// The bar in the bottom-right corner: its help menu goes up from it, the
// tips dialog, drawn smaller to fit the screen, lies wholly on it, and so
// does the keymap window, its picture shrunk to the screen.
TEST_F(SmallScreen, MenusAndDialogsAtTheEdgesStayOnTheScreen) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Prepare());
  kvrtest::WriteFileText(kvr.File("kvr.ini"), "[Mainframe]\nLeft=620\nTop=390\n");
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrEdgeMenu"))) << kvr.Log();
  kvrtest::ChildProcess client;
  ASSERT_TRUE(client.Start([&](int fd) { return CornerClient(kvr.Name(), fd, ""); }));
  ASSERT_TRUE(client.WaitFor("typed", 30000)) << client.Output() << kvr.Log();
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  kvrtest::ShownPopup bar{None, {}};
  for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(dpy))
    if (p.attr.width == kBarW && p.attr.height == kBarH) bar = p;
  ASSERT_NE(bar.window, None) << "no bar";
  ExpectOnTheScreen(bar.attr);

  // The help menu, then its first row: the tips dialog.
  kvrtest::ClickRootAt(dpy, bar.attr.x + kHelpCellX, bar.attr.y + 10);
  const kvrtest::ShownPopup menu = WaitForPopup(dpy, 60, 60, bar.window);
  ASSERT_NE(menu.window, None) << "no help menu";
  {
    SCOPED_TRACE("the help menu");
    ExpectOnTheScreen(menu.attr);
  }
  EXPECT_EQ(kvrtest::SaveScreen(dpy, "edge_windows_help_menu", kScreenW, kScreenH), "");
  for (int i = 0; i < 200; ++i) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    if (focus == menu.window) break;
    Sleep(50);
  }
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Return), True, 0);
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Return), False, 0);
  XSync(dpy, False);
  const kvrtest::ShownPopup tips = WaitForPopup(dpy, 400, 300);
  ASSERT_NE(tips.window, None) << "no tips dialog" << kvr.Log();
  {
    SCOPED_TRACE("the tips dialog");
    ExpectOnTheScreen(tips.attr);
  }
  EXPECT_EQ(kvrtest::SaveScreen(dpy, "edge_windows_tips_dialog", kScreenW, kScreenH), "");
  // Its Close button (at 222, 135 of its 250 by 150 dialog units) closes it.
  const kvrtest::ScreenWin tipsWin{tips.window, tips.attr.x, tips.attr.y, tips.attr.width,
                                   tips.attr.height};
  kvrtest::ScreenDialog(tipsWin, 250, 150).Click(dpy, 222, 135);
  ASSERT_TRUE(kvrtest::WaitWinGone(dpy, tips.window)) << "the tips dialog stays";

  // The keymap: its picture, 810 by 400, is shrunk to the screen.
  kvrtest::ClickRootAt(dpy, bar.attr.x + kKeymapCellX, bar.attr.y + 10);
  const kvrtest::ShownPopup keymap = WaitForPopup(dpy, 400, 200);
  ASSERT_NE(keymap.window, None) << "no keymap window" << kvr.Log();
  {
    SCOPED_TRACE("the keymap window");
    ExpectOnTheScreen(keymap.attr);
  }
  EXPECT_EQ(kvrtest::SaveScreen(dpy, "edge_windows_keymap", kScreenW, kScreenH), "");
  XCloseDisplay(dpy);
  client.Kill();
}
