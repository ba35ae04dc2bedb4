// The main bar as a user meets it: kvr started from a copy of the
// distribution directory, Ctrl+Space from a client shows the bar and switches
// to Chinese input, the bar shows the faces of its picture sheet, a click on
// the mode cell switches back, and the profile follows each switch.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "frontend/BarCells.h"
#include "tests/support/BarClicks.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DecodedImage.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XimTestClient.h"

namespace {

using kvrtest::ChildProcess;
using kvrtest::ClickBar;
using kvrtest::ReportLine;
using kvrtest::ShownWindowsOfSize;

// Whether the profile comes to hold want within about 10 s (a save follows
// a posted command).
bool ProfileReaches(const std::string& path, const std::string& want) {
  for (int i = 0; i < 200; ++i) {
    if (kvrtest::ReadFileText(path).find(want) != std::string::npos) return true;
    usleep(50 * 1000);
  }
  return false;
}

// Opens client in Chinese input and serves until the bar shows (10 s at
// most); false, with a report line, when it did not.
bool OpenWithTheBarShown(kvrtest::XimTestClient& client, const std::string& name, int fd) {
  if (!kvrtest::OpenInChineseInput(client, name, fd)) return false;
  for (int i = 0; i < 100; ++i) {
    if (ShownWindowsOfSize(client.Dpy(), 155, 26).size() == 1) return true;
    client.Serve(100);
  }
  ReportLine(fd, "the bar did not show");
  return false;
}

// A client in a UTF-8 locale that shows the bar with Ctrl+Space (the first
// press only starts the forwarding), waits for the bar (the switch to
// Chinese input is posted before the bar is mapped, so it is handled before
// any later key), types "zhongguo" and Space, and reports what was
// committed.
int RunChineseClient(const std::string& name, int fd) {
  alarm(60);
  kvrtest::XimTestClient client;
  if (!OpenWithTheBarShown(client, name, fd)) return 1;
  for (const char* k = "zhongguo"; *k; ++k) client.TapKey(static_cast<KeySym>(*k));
  client.Serve(300);
  client.TapKey(XK_space);
  client.Serve(10000, [&] { return !client.Received().empty(); });
  client.Serve(200);
  ReportLine(fd, "typed " + client.Received());
  return 0;
}

std::string RunChineseClientProcess(const std::string& name) {
  ChildProcess child;
  if (!child.Start([&](int fd) { return RunChineseClient(name, fd); })) return "fork";
  const int status = child.Wait(60000);
  if (status != 0) return "client failed " + std::to_string(status) + ": " + child.Output();
  return child.Output();
}

int CountShownBars(int width, int height) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return -1;
  const int n = static_cast<int>(ShownWindowsOfSize(dpy, width, height).size());
  XCloseDisplay(dpy);
  return n;
}

// The pixels of the bar's cells that differ from the faces the bar should
// have copied from its picture sheet in those modes ("" when none does);
// the outline around the cells is left out.
std::string BarDiffersFromSheet(const DecodedImage& sheet, const BarFaceModes& modes) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return "no display";
  const int width = modes.shortBar ? kShortBarWidth : kLongBarWidth;
  const std::vector<Window> bars = ShownWindowsOfSize(dpy, width, kBarHeight);
  if (bars.size() != 1) {
    XCloseDisplay(dpy);
    return "no bar";
  }
  XImage* shot = XGetImage(dpy, bars[0], 0, 0, width, kBarHeight, AllPlanes, ZPixmap);
  if (!shot) {
    XCloseDisplay(dpy);
    return "no image";
  }
  // The bar as painted: the cells in bar order, each face's copies in turn.
  std::vector<uint32_t> want(static_cast<size_t>(width) * kBarHeight, 0xC7C7C7);
  for (const typBarCell& cell : kBarCellTable) {
    const BarCellFace face = BarCellFaceFor(cell.bit, false, modes);
    for (int i = 0; i < face.nCopies; ++i) {
      const BarFaceCopy& f = face.copies[i];
      for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width && f.dstX + x < width; ++x) {
          want[static_cast<size_t>(f.dstY + y) * width + f.dstX + x] =
              sheet.At(f.srcX + x, f.srcY + y);
        }
      }
    }
  }
  const int outlineRight = modes.shortBar ? kShortOutlineWidth : kLongBarWidth;
  int differing = 0;
  std::string first;
  for (int y = 2; y < kOutlineHeight - 2; ++y) {
    for (int x = 2; x < outlineRight - 2; ++x) {
      const uint32_t got = static_cast<uint32_t>(XGetPixel(shot, x, y)) & 0xFFFFFF;
      const uint32_t w = want[static_cast<size_t>(y) * width + x];
      if (got != w && differing++ == 0) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "at %d,%d: %06x, want %06x", x, y, got, w);
        first = buf;
      }
    }
  }
  XDestroyImage(shot);
  XCloseDisplay(dpy);
  return differing ? std::to_string(differing) + " pixels differ, first " + first : "";
}

// The shown override-redirect windows of at least 60 by 60 other than the
// bar (barW by barH): the popup menu while it is up.
std::vector<Window> ShownMenus(Display* dpy, int barW, int barH) {
  std::vector<Window> found;
  for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(dpy)) {
    const XWindowAttributes& a = p.attr;
    if (!(a.width == barW && a.height == barH) && a.width >= 60 && a.height >= 60)
      found.push_back(p.window);
  }
  return found;
}

// Waits up to 5 s for the menu; its window, or None.
Window WaitForMenu(Display* dpy) {
  for (int i = 0; i < 100; ++i) {
    const std::vector<Window> menus = ShownMenus(dpy, 155, 26);
    if (menus.size() == 1) return menus[0];
    usleep(50 * 1000);
  }
  return None;
}

// The number of distinct colours in a window: text and frames make many.
size_t WindowColours(Display* dpy, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a)) return 0;
  XImage* shot = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!shot) return 0;
  std::set<unsigned long> seen;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) seen.insert(XGetPixel(shot, x, y));
  }
  XDestroyImage(shot);
  return seen.size();
}

// Ctrl+Space shows the bar and switches to Chinese input; the bar shows its
// picture; pinyin typed then reaches the client as Chinese text; the bar's
// menu switches back and a click on its mode cell to Chinese again; the
// profile follows each switch.
TEST(KvrBar, CtrlSpaceShowsTheBarAndPinyinCommitsChinese) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrChn"))) << kvr.Log();
  EXPECT_EQ(CountShownBars(155, 26), 0);  // hidden at start-up
  // Start-up saved the profile with InputMode 0 (the engine starts in
  // Chinese input); mark it, so that the switch's own save shows.
  const std::string profile = kvr.File("kvr.ini");
  std::string text = kvrtest::ReadFileText(profile);
  const size_t at = text.find("InputMode=0");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, 11, "InputMode=9");
  kvrtest::WriteFileText(profile, text);
  EXPECT_EQ(RunChineseClientProcess(kvr.Name()), "typed \xE4\xB8\xAD\xE5\x9B\xBD\n");  // 中国
  EXPECT_EQ(CountShownBars(155, 26), 1);
  // The bar shows its picture: the short bar's faces in Chinese input with
  // the default settings (full width, Chinese punctuation, pinyin).
  const DecodedImage sheet = DecodeImage(kvr.File("res/bar.bmp"));
  ASSERT_TRUE(sheet.error.empty()) << sheet.error;
  BarFaceModes modes{};
  modes.shortBar = true;
  modes.chinese = true;
  modes.pinYin = true;
  modes.fullWidth = true;
  modes.chnPunct = true;
  modes.icon1 = 1;
  std::string differs = BarDiffersFromSheet(sheet, modes);
  for (int i = 0; i < 100 && !differs.empty(); ++i) {  // painted when kvr reads the exposure
    usleep(50 * 1000);
    differs = BarDiffersFromSheet(sheet, modes);
  }
  EXPECT_EQ(differs, "");
  // The switch saved the profile at once.
  EXPECT_TRUE(ProfileReaches(profile, "InputMode=0")) << kvrtest::ReadFileText(profile);
  // A click on the menu cell pops the main menu up with its texts drawn;
  // Return chooses its first row, the switch to English input.
  ASSERT_TRUE(ClickBar(155, 26, 10, 10));
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  const Window menu = WaitForMenu(dpy);
  ASSERT_NE(menu, None);
  // Mapped first, drawn when kvr reads its exposure.
  size_t colours = 0;
  for (int i = 0; i < 100 && colours < 6; ++i) {
    colours = WindowColours(dpy, menu);
    if (colours < 6) usleep(50 * 1000);
  }
  EXPECT_GE(colours, 6u);
  kvrtest::SendKeyTo(dpy, menu, XK_Return);
  XCloseDisplay(dpy);
  EXPECT_TRUE(ProfileReaches(profile, "InputMode=1")) << kvrtest::ReadFileText(profile);
  // A click on the mode cell switches back to Chinese input and saves.
  ASSERT_TRUE(ClickBar(155, 26, 30, 10));
  EXPECT_TRUE(ProfileReaches(profile, "InputMode=0")) << kvrtest::ReadFileText(profile);
  EXPECT_EQ(CountShownBars(155, 26), 1);  // the bar stays up
  const int status = kvr.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The main menu's rows as drawn: for each row of text (a band of rows of
// pixels with the text colours, enabled or not), whether a check mark (its
// own colour) is drawn beside it. Empty when the window cannot be read.
std::vector<bool> DrawnTicks(Display* dpy, Window menu) {
  constexpr unsigned long kRowText = 0x0000FF, kDisabled = 0x8A8A8A, kTick = 0x383CFF;
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, menu, &a)) return {};
  XImage* shot = XGetImage(dpy, menu, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!shot) return {};
  std::vector<bool> text(a.height, false), tick(a.height, false);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(shot, x, y) & 0xFFFFFF;
      if (p == kRowText || p == kDisabled) text[y] = true;
      if (p == kTick) tick[y] = true;
    }
  }
  XDestroyImage(shot);
  std::vector<bool> rows;
  for (int y = 0; y < a.height;) {
    if (!text[y]) {
      ++y;
      continue;
    }
    bool ticked = false;
    for (; y < a.height && text[y]; ++y) ticked = ticked || tick[y];
    rows.push_back(ticked);
  }
  return rows;
}

// Pops the main menu up with a click on the bar's menu cell, reads its
// drawn ticks once its rows are all drawn, saves it (when shot is given)
// and closes it with Escape. A click that comes too soon after a menu
// closed is taken as the closing one and opens nothing: the click is
// repeated until the menu shows.
std::vector<bool> MainMenuTicks(size_t rows, const char* shot = nullptr) {
  std::vector<bool> ticks;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return ticks;
  Window menu = None;
  for (int click = 0; click < 10 && menu == None; ++click) {
    if (!ClickBar(155, 26, 10, 10)) break;
    for (int i = 0; i < 20 && menu == None; ++i) {
      const std::vector<Window> menus = ShownMenus(dpy, 155, 26);
      if (menus.size() == 1)
        menu = menus[0];
      else
        usleep(50 * 1000);
    }
  }
  if (menu != None) {
    for (int i = 0; i < 100 && ticks.size() != rows; ++i) {  // drawn on its exposure
      ticks = DrawnTicks(dpy, menu);
      if (ticks.size() != rows) usleep(50 * 1000);
    }
    if (shot) {
      XWindowAttributes a;
      XGetWindowAttributes(dpy, menu, &a);
      EXPECT_EQ(kvrtest::SaveWindowShot(dpy, menu, shot, a.width, a.height), "");
    }
    kvrtest::SendKeyTo(dpy, menu, XK_Escape);
    EXPECT_TRUE(kvrtest::WaitWinGone(dpy, menu));
  }
  XCloseDisplay(dpy);
  return ticks;
}

// A client in Chinese input that presses Ctrl+J once for each file dir/j1,
// dir/j2 the test creates, reporting "ready" and then "pressed N".
int CtrlJClient(const std::string& name, const std::string& dir, int fd) {
  alarm(120);
  kvrtest::XimTestClient client;
  if (!OpenWithTheBarShown(client, name, fd)) return 1;
  ReportLine(fd, "ready");
  for (int n = 1; n <= 2; ++n) {
    const std::string go = dir + "/j" + std::to_string(n);
    while (access(go.c_str(), F_OK) != 0) client.Serve(50);
    client.TapKey(XK_j, ControlMask);
    client.Serve(200);
    ReportLine(fd, "pressed " + std::to_string(n));
  }
  client.Serve(60000);
  return 0;
}

// The main menu's row Traditional Output (Ctrl+J) is drawn with its tick
// while traditional output is on, like the rows of the other switches
// (Full Width is on from the start), and without it once Ctrl+J turns it
// off again.
TEST(KvrBar, TheTraditionalOutputRowIsTickedWhileItIsOn) {
  // The main menu's rows of text, and the two looked at.
  constexpr size_t kRows = 14, kFullWidth = 3, kChnNumbers = 5, kTraditional = 7;
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrFanTi"))) << kvr.Log();
  const std::string profile = kvr.File("kvr.ini");
  const std::string dir = kvr.Dir();
  ChildProcess child;
  ASSERT_TRUE(child.Start([&](int fd) { return CtrlJClient(kvr.Name(), dir, fd); }));
  ASSERT_TRUE(child.WaitFor("ready", 60000)) << child.Output();

  std::vector<bool> ticks = MainMenuTicks(kRows);
  ASSERT_EQ(ticks.size(), kRows);
  EXPECT_TRUE(ticks[kFullWidth]);
  EXPECT_FALSE(ticks[kChnNumbers]);
  EXPECT_FALSE(ticks[kTraditional]);

  kvrtest::WriteFileText(dir + "/j1", "");
  ASSERT_TRUE(child.WaitFor("pressed 1", 30000)) << child.Output();
  ASSERT_TRUE(ProfileReaches(profile, "FanTi=1")) << kvrtest::ReadFileText(profile);
  ticks = MainMenuTicks(kRows, "kvr_menu_traditional_output");
  ASSERT_EQ(ticks.size(), kRows);
  EXPECT_TRUE(ticks[kTraditional]);
  EXPECT_TRUE(ticks[kFullWidth]);
  EXPECT_FALSE(ticks[kChnNumbers]);

  kvrtest::WriteFileText(dir + "/j2", "");
  ASSERT_TRUE(child.WaitFor("pressed 2", 30000)) << child.Output();
  ASSERT_TRUE(ProfileReaches(profile, "FanTi=0")) << kvrtest::ReadFileText(profile);
  ticks = MainMenuTicks(kRows);
  ASSERT_EQ(ticks.size(), kRows);
  EXPECT_FALSE(ticks[kTraditional]);
  EXPECT_TRUE(ticks[kFullWidth]);
  child.Kill();
  const int status = kvr.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The bar's ways to English input while a word is half built: "echo"
// Space picks 额 and builds a word on "cho", typed stroke by stroke or in
// one burst; the mode cell or the main menu's first row then switches.
// The client receives what was typed, the chosen character then the keys,
// and the panes go, leaving the bar.
enum class BarSwitch { ModeCell, Menu };

int HalfBuiltWordClient(const std::string& name, const std::string& trace, int fd, BarSwitch how,
                        kvrtest::Pace pace, const std::string& shot) {
  alarm(60);
  kvrtest::XimTestClient client;
  if (!kvrtest::OpenInChineseInput(client, name, fd)) return 1;
  Display* dpy = client.Dpy();
  for (int i = 0; i < 100 && ShownWindowsOfSize(dpy, 155, 26).size() != 1; ++i) client.Serve(100);
  std::vector<kvrtest::ScriptKey> keys;
  if (!kvrtest::ParseKeyScript("echo<space>", &keys)) return 2;
  kvrtest::FocusWindow(dpy, client.Win());
  const size_t from = kvrtest::ReadFileText(trace).size();
  std::vector<KeySym> syms;
  for (const kvrtest::ScriptKey& k : keys) syms.push_back(k.sym);
  if (pace == kvrtest::Pace::Burst) {
    if (!kvrtest::XTestBurst(dpy, keys)) return 3;
  } else {
    for (const kvrtest::ScriptKey& k : keys) client.XTestKey(k.sym, k.state);
  }
  // The word stays half built, and kvr keeps even a Tab: its trace says
  // when it is done with the keys.
  if (!client.ServeUntilKeysDone(trace, from, syms)) return 6;
  ReportLine(fd, "typing " + std::to_string(kvrtest::ShownPopups(dpy).size()) + " " +
                     kvrtest::Hex(client.Received()));
  (void)kvrtest::SaveScreen(dpy, shot + "Typing", 640, 300);
  if (how == BarSwitch::ModeCell) {
    if (!ClickBar(155, 26, 30, 10)) return 4;
  } else {
    if (!ClickBar(155, 26, 10, 10)) return 4;
    // The client serves its events meanwhile, as an application does: the
    // menu takes the focus from it.
    std::vector<Window> menus;
    for (int i = 0; i < 100 && menus.size() != 1; ++i) {
      client.Serve(50);
      menus = ShownMenus(dpy, 155, 26);
    }
    if (menus.size() != 1) return 5;
    client.Serve(200);
    const Window menu = menus[0];
    kvrtest::SendKeyTo(dpy, menu, XK_Return);
  }
  // In English input a Tab comes back, after what the switch sent.
  client.Serve(10000, [&] { return !client.Received().empty(); });
  client.TapKey(XK_Tab);
  if (!client.ServeUntilBack('\t')) return 7;
  ReportLine(fd, "switched " + std::to_string(kvrtest::ShownPopups(dpy).size()) + " " +
                     kvrtest::Hex(client.Received()));
  (void)kvrtest::SaveScreen(dpy, shot + "Switched", 640, 300);
  return 0;
}

TEST(KvrBar, SwitchingToEnglishKeepsAHalfBuiltWord) {
  struct Case {
    const char* name;
    BarSwitch how;
    kvrtest::Pace pace;
  } const cases[] = {
      {"ModeCell", BarSwitch::ModeCell, kvrtest::Pace::Strokes},
      {"ModeCellBurst", BarSwitch::ModeCell, kvrtest::Pace::Burst},
      {"Menu", BarSwitch::Menu, kvrtest::Pace::Strokes},
      {"MenuBurst", BarSwitch::Menu, kvrtest::Pace::Burst},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A kvr for each: the switch leaves the bar up in English input.
    kvrtest::KvrProcess kvr;
    ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrHalfWord"))) << kvr.Log();
    ChildProcess child;
    const std::string shot = std::string("BarSwitchKeepsAHalfBuiltWord") + c.name;
    ASSERT_TRUE(child.Start([&](int fd) {
      return HalfBuiltWordClient(kvr.Name(), kvr.TracePath(), fd, c.how, c.pace, shot);
    }));
    ASSERT_EQ(child.Wait(60000), 0) << child.Output() << "\nkvr: " << kvr.Log();
    const std::vector<std::string> typing = child.Lines("typing ");
    const std::vector<std::string> switched = child.Lines("switched ");
    ASSERT_EQ(typing.size(), 1u) << child.Output();
    ASSERT_EQ(switched.size(), 1u) << child.Output();
    // While the word is built the bar and its panes are up and nothing
    // reached the client; after the switch only the bar is.
    EXPECT_GT(std::stoi(typing[0]), 1) << typing[0];
    EXPECT_EQ(typing[0].substr(typing[0].find(' ') + 1), "");
    EXPECT_EQ(std::stoi(switched[0]), 1) << switched[0];
    EXPECT_EQ(kvrtest::Unhex(switched[0].substr(switched[0].find(' ') + 1)),
              "\xE9\xA2\x9D"
              "cho")  // 额cho
        << child.Output();
  }
}

}  // namespace

// A client in Chinese input (the bar shows) that reports "ready" and
// serves until it is killed.
int ServingClient(const std::string& name, int fd) {
  alarm(120);
  kvrtest::XimTestClient client;
  if (!OpenWithTheBarShown(client, name, fd)) return 1;
  ReportLine(fd, "ready");
  client.Serve(120000);
  return 0;
}

// Real clicks (XTEST, the pointer moved onto the bar) on the menu cell: a
// click made as soon as Escape has closed the menu opens it again; it is
// not taken for a click that closed the menu, whatever the time between.
TEST(KvrBar, AClickRightAfterEscapeClosedTheMenuOpensItAgain) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrReopen"))) << kvr.Log();
  ChildProcess child;
  ASSERT_TRUE(child.Start([&](int fd) { return ServingClient(kvr.Name(), fd); }));
  ASSERT_TRUE(child.WaitFor("ready", 60000)) << child.Output();
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  ASSERT_TRUE(kvrtest::HasXTest(dpy));
  const std::vector<Window> bars = ShownWindowsOfSize(dpy, 155, 26);
  ASSERT_EQ(bars.size(), 1u);
  XWindowAttributes bar;
  ASSERT_TRUE(XGetWindowAttributes(dpy, bars[0], &bar));
  kvrtest::ClickRootAt(dpy, bar.x + 10, bar.y + 12);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Window menu = WaitForMenu(dpy);
    ASSERT_NE(menu, None) << "the click on the menu cell opened no menu";
    ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Escape));
    ASSERT_TRUE(kvrtest::WaitWinGone(dpy, menu));
    kvrtest::ClickRootAt(dpy, bar.x + 10, bar.y + 12);
  }
  const Window menu = WaitForMenu(dpy);
  ASSERT_NE(menu, None);
  ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Escape));
  EXPECT_TRUE(kvrtest::WaitWinGone(dpy, menu));
  XCloseDisplay(dpy);
  child.Kill();
  const int status = kvr.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
