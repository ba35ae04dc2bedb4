// kvr on a small screen with its bar saved at the right and bottom edges
// (of a larger screen): the bar comes back onto the screen, and while a
// client types near the bottom-right corner the status tip (a line far
// wider than the screen), the keys pane and the candidate pane all stay
// inside it. Its own Xvfb, 640 by 400.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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
#include "tests/support/XimTestClient.h"
#include "tests/support/XvfbServer.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 400;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The client: its window at the bottom-right corner, its spot on the last
// pixels of the screen; Chinese input, "zhong", then it serves.
int CornerClient(const std::string& name, int fd) {
  alarm(60);
  kvrtest::XimTestClient client;
  if (!kvrtest::OpenInChineseInput(client, name, fd, 400)) return 1;
  XMoveWindow(client.Dpy(), client.Win(), kScreenW - 120, kScreenH - 60);
  client.MoveSpot(100, 50, 300);
  for (const char* k = "zhong"; *k; ++k) client.TapKey(static_cast<KeySym>(*k));
  client.Serve(1000);
  kvrtest::ReportLine(fd, "typed");
  client.Serve(30000);
  return 0;
}

// DISPLAY names the small screen while a test runs.
class SmallScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* shared = std::getenv("DISPLAY");
    m_shared = shared ? shared : "";
    std::string fontPath = "/usr/share/fonts/X11/misc,built-ins";
    const std::string fontDir = kvrtest::DistDir() + "/fonts";
    if (access((fontDir + "/fonts.dir").c_str(), R_OK) == 0) fontPath = fontDir + "," + fontPath;
    ASSERT_TRUE(m_server.Start(kScreenW, kScreenH, {"-fp", fontPath})) << m_server.Error();
    setenv("DISPLAY", m_server.DisplayName().c_str(), 1);
  }
  void TearDown() override {
    setenv("DISPLAY", m_shared.c_str(), 1);
    m_server.Stop();
  }
  kvrtest::XvfbServer m_server;
  std::string m_shared;
};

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
