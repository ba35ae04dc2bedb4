// The keymap window and the tips dialog as a user meets them: kvr started
// from a copy of the distribution directory and its bar shown from a
// client. A click on the bar's keymap cell shows the keymap window at the
// bottom-right of the screen with the picture the settings choose; a press
// anywhere in it drags it, a double click hides it, and the cell shows it
// again where it was left. The help menu's first row opens the tips
// dialog, whose Next and Previous buttons change the tip drawn. Pointer and
// buttons are real (XTEST).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DecodedImage.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/XimTestClient.h"

namespace {

using kvrtest::ChildProcess;
using kvrtest::ReportLine;

constexpr int kShortBarW = 155, kBarH = 26;
constexpr int kKeymapCellX = 50;  // inside the short bar's keymap cell (41 to 61)
constexpr int kHelpCellX = 130;   // inside the short bar's help cell (121 to 141)
constexpr int kPictureW = 810, kPictureH = 400;
constexpr int kFrame = 3;  // the picture sits inside the dialog's frame

// Ctrl+Space from a client (the first press only starts the forwarding):
// the bar shows and Chinese input is on.
int ShowTheBar(const std::string& name, int fd) {
  alarm(60);
  kvrtest::XimTestClient client;
  if (!kvrtest::OpenInChineseInput(client, name, fd)) return 1;
  for (int i = 0; i < 100; ++i) {
    for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(client.Dpy())) {
      if (p.attr.width == kShortBarW && p.attr.height == kBarH) {
        ReportLine(fd, "shown");
        return 0;
      }
    }
    client.Serve(100);
  }
  ReportLine(fd, "the bar did not show");
  return 1;
}

// kvr's windows come and go while the test lists them (the menu closes as
// the dialog opens): a window gone between the listing and the reading of
// its attributes is no failure.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

struct Shown {
  Window window = None;
  XWindowAttributes attr{};
};

// The one shown popup at least minW wide and minH high.
Shown FindShown(Display* dpy, int minW, int minH) {
  Shown found;
  for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(dpy)) {
    if (p.attr.width >= minW && p.attr.height >= minH && p.attr.map_state == IsViewable) {
      found.window = p.window;
      found.attr = p.attr;
    }
  }
  return found;
}

// Starts kvr and shows its bar from a client; the test's own connection
// (kvr's windows may go while it looks) and the bar on it.
::testing::AssertionResult StartWithTheBar(kvrtest::KvrProcess& kvr, const char* imName,
                                           Display** dpy, Shown* bar) {
  if (!kvr.Start(kvrtest::UniqueImName(imName)))
    return ::testing::AssertionFailure() << "kvr did not start: " << kvr.Log();
  ChildProcess child;
  if (!child.Start([&](int fd) { return ShowTheBar(kvr.Name(), fd); }))
    return ::testing::AssertionFailure() << "no client";
  const int status = child.Wait(60000);
  if (status != 0 || child.Output() != "shown\n")
    return ::testing::AssertionFailure() << "client " << status << ": " << child.Output();
  *dpy = XOpenDisplay(nullptr);
  if (!*dpy) return ::testing::AssertionFailure() << "no display";
  XSetErrorHandler(IgnoreXErrors);
  *bar = FindShown(*dpy, kShortBarW, kBarH);
  if (bar->window == None) return ::testing::AssertionFailure() << "the bar is not shown";
  return ::testing::AssertionSuccess();
}

// Waits up to 10 s for want to hold.
template <class F>
bool Eventually(F want) {
  for (int i = 0; i < 200; ++i) {
    if (want()) return true;
    kvrtest::SleepMs(50);
  }
  return false;
}

void MoveTo(Display* dpy, int x, int y) {
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, 0);
  XSync(dpy, False);
}
void Button(Display* dpy, bool down) {
  XTestFakeButtonEvent(dpy, 1, down ? True : False, 0);
  XSync(dpy, False);
}

// The first row of the window that shows the picture's top row (the
// picture sits below the title bar); -1 when none does.
int PictureTop(const kvrtest::Pixels& shot, const DecodedImage& picture) {
  for (int y = 0; y + picture.height <= shot.h; ++y) {
    bool same = true;
    for (int x = 0; x < picture.width && same; ++x)
      same = shot.At(kFrame + x, y) == picture.At(x, 0);
    if (same) return y;
  }
  return -1;
}

// The pixels of the picture's place in the window that differ from it, in
// its first rows.
int PictureDiffers(const kvrtest::Pixels& shot, const DecodedImage& picture, int top, int rows) {
  int differing = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < picture.width; ++x)
      differing += shot.At(kFrame + x, top + y) != picture.At(x, y);
  return differing;
}

TEST(KvrKeymap, ShownWithItsPictureDraggedAndHiddenByADoubleClick) {
  kvrtest::KvrProcess kvr;
  Display* dpy = nullptr;
  Shown bar;
  ASSERT_TRUE(StartWithTheBar(kvr, "KvrKeymap", &dpy, &bar));
  ASSERT_EQ(bar.attr.width, kShortBarW);
  // The default settings (standard pinyin, no ShuangPin) choose this one.
  const DecodedImage picture = DecodeImage(kvr.File("res/keymapPYStd.bmp"));
  ASSERT_EQ(picture.error, "");
  ASSERT_EQ(picture.width, kPictureW);
  ASSERT_EQ(picture.height, kPictureH);

  kvrtest::ClickRootAt(dpy, bar.attr.x + kKeymapCellX, bar.attr.y + 10);
  Shown keymap;
  ASSERT_TRUE(Eventually([&] { return (keymap = FindShown(dpy, kPictureW, kPictureH)).window; }))
      << kvr.Log();
  // As big as its picture, 20 pixels in from the screen's right edge and
  // clear of the bar and of where the bar's tool tip shows (28 pixels above
  // and below the bar): the bar's default place is near the bottom, so the
  // keymap sits above that band.
  const int screenW = DisplayWidth(dpy, DefaultScreen(dpy));
  const int bandTop = bar.attr.y - 28;
  EXPECT_TRUE(Eventually([&] {
    keymap = FindShown(dpy, kPictureW, kPictureH);
    return keymap.attr.x == screenW - keymap.attr.width - 20 &&
           keymap.attr.y + keymap.attr.height == bandTop;
  })) << keymap.attr.x
      << "," << keymap.attr.y << " " << keymap.attr.width << "x" << keymap.attr.height;
  EXPECT_EQ(keymap.attr.width, kPictureW + 2 * kFrame);
  // The bar's tool tip, shown while the pointer rests on its cell, covers
  // none of it.
  MoveTo(dpy, bar.attr.x + kHelpCellX, bar.attr.y + 11);
  MoveTo(dpy, bar.attr.x + kHelpCellX + 2, bar.attr.y + 12);
  Shown tip;
  EXPECT_TRUE(Eventually([&] {
    for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(dpy)) {
      if (p.window != bar.window && p.attr.height <= 40 && p.attr.map_state == IsViewable) {
        tip.window = p.window;
        tip.attr = p.attr;
      }
    }
    return tip.window != None;
  })) << "no tool tip on the bar";
  keymap = FindShown(dpy, kPictureW, kPictureH);
  ASSERT_NE(keymap.window, None);
  const CRect keymapRect(keymap.attr.x, keymap.attr.y, keymap.attr.x + keymap.attr.width,
                         keymap.attr.y + keymap.attr.height);
  const CRect tipRect(tip.attr.x, tip.attr.y, tip.attr.x + tip.attr.width,
                      tip.attr.y + tip.attr.height);
  CRect overlap;
  EXPECT_FALSE(overlap.IntersectRect(&keymapRect, &tipRect))
      << "the tool tip at " << tip.attr.x << "," << tip.attr.y << " covers the keymap";
  // The picture below the title bar, pixel for pixel, down to the frame.
  kvrtest::Pixels shot;
  int top = -1, rows = 0;
  ASSERT_TRUE(Eventually([&] {
    shot = kvrtest::Grab(dpy, keymap.window, keymap.attr.width, keymap.attr.height);
    top = shot.w ? PictureTop(shot, picture) : -1;
    rows = std::min(kPictureH, bar.attr.y - keymap.attr.y - top);
    return top > 0 && rows > 100 && PictureDiffers(shot, picture, top, rows) == 0;
  })) << "picture at row "
      << top << ", " << rows << " rows";
  EXPECT_GE(top, 16);  // the title bar above it
  const int below = keymap.attr.height - kFrame - top - kPictureH;
  EXPECT_EQ(below, 0) << "a band below the picture";
  // A press in the picture drags the window; it stays where the button
  // goes up.
  const int grabX = keymap.attr.x + 300, grabY = keymap.attr.y + top + 150;
  MoveTo(dpy, grabX, grabY);
  Button(dpy, true);
  for (int step = 1; step <= 10; ++step) MoveTo(dpy, grabX - 30 * step, grabY - 20 * step);
  Button(dpy, false);
  Shown moved;
  EXPECT_TRUE(Eventually([&] {
    moved = FindShown(dpy, kPictureW, kPictureH);
    return moved.window == keymap.window && moved.attr.x == keymap.attr.x - 300 &&
           moved.attr.y == keymap.attr.y - 200;
  })) << moved.attr.x
      << "," << moved.attr.y;
  // Off the bar now: the whole picture, and the window's background under it.
  EXPECT_TRUE(Eventually([&] {
    shot = kvrtest::Grab(dpy, moved.window, moved.attr.width, moved.attr.height);
    return shot.w && PictureDiffers(shot, picture, top, kPictureH) == 0 &&
           shot.Count(0xC8C89F, kFrame, top + kPictureH, kFrame + kPictureW,
                      moved.attr.height - kFrame) == kPictureW * below;
  })) << PictureDiffers(shot, picture, top, kPictureH)
      << " picture pixels differ; "
      << shot.Count(0xC8C89F, kFrame, top + kPictureH, kFrame + kPictureW,
                    moved.attr.height - kFrame)
      << " of " << kPictureW * below << " below";
  EXPECT_EQ(kvrtest::SaveWindowShot(dpy, moved.window, "keymap_pinyin", moved.attr.width,
                                    moved.attr.height),
            "");

  // A double click hides it.
  kvrtest::SleepMs(500);  // the drag's release is no half of a double click
  kvrtest::ClickRootAt(dpy, moved.attr.x + 400, moved.attr.y + top + 100);
  kvrtest::ClickRootAt(dpy, moved.attr.x + 400, moved.attr.y + top + 100);
  EXPECT_TRUE(Eventually([&] { return FindShown(dpy, kPictureW, kPictureH).window == None; }));

  // The cell shows the same window again, where it was left.
  kvrtest::ClickRootAt(dpy, bar.attr.x + kKeymapCellX, bar.attr.y + 10);
  Shown again;
  EXPECT_TRUE(Eventually([&] { return (again = FindShown(dpy, kPictureW, kPictureH)).window; }));
  EXPECT_EQ(again.window, keymap.window);
  EXPECT_EQ(again.attr.x, moved.attr.x);
  EXPECT_EQ(again.attr.y, moved.attr.y);
  // And hides it.
  kvrtest::ClickRootAt(dpy, bar.attr.x + kKeymapCellX, bar.attr.y + 10);
  EXPECT_TRUE(Eventually([&] { return FindShown(dpy, kPictureW, kPictureH).window == None; }));
  XCloseDisplay(dpy);
  const int status = kvr.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Under the English UI the keymap shows the English twin of the picture the
// settings choose, whose words are English: pixel for pixel that picture,
// and not the Chinese one.
TEST(KvrKeymap, EnglishUiShowsTheEnglishPicture) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Prepare()) << kvr.Log();
  kvrtest::WriteFileText(kvr.File("kvr.ini"), "[Config]\nChnUI=0\n");
  Display* dpy = nullptr;
  Shown bar;
  ASSERT_TRUE(StartWithTheBar(kvr, "KvrKeymapEn", &dpy, &bar));
  const DecodedImage english = DecodeImage(kvr.File("res/keymapPYStdEn.bmp"));
  const DecodedImage chinese = DecodeImage(kvr.File("res/keymapPYStd.bmp"));
  ASSERT_EQ(english.error, "");
  ASSERT_EQ(chinese.error, "");
  ASSERT_EQ(english.width, kPictureW);
  ASSERT_EQ(english.height, kPictureH);
  kvrtest::ClickRootAt(dpy, bar.attr.x + kKeymapCellX, bar.attr.y + 10);
  Shown keymap;
  ASSERT_TRUE(Eventually([&] { return (keymap = FindShown(dpy, kPictureW, kPictureH)).window; }))
      << kvr.Log();
  // Off the bar, so that the whole picture shows.
  const int grabX = keymap.attr.x + 300, grabY = keymap.attr.y + 150;
  MoveTo(dpy, grabX, grabY);
  Button(dpy, true);
  for (int step = 1; step <= 10; ++step) MoveTo(dpy, grabX - 10 * step, grabY - 15 * step);
  Button(dpy, false);
  kvrtest::Pixels shot;
  int top = -1;
  EXPECT_TRUE(Eventually([&] {
    keymap = FindShown(dpy, kPictureW, kPictureH);
    shot = kvrtest::Grab(dpy, keymap.window, keymap.attr.width, keymap.attr.height);
    top = shot.w ? PictureTop(shot, english) : -1;
    return top > 0 && top + kPictureH <= shot.h &&
           PictureDiffers(shot, english, top, kPictureH) == 0;
  })) << "the English picture is not shown whole (row "
      << top << ")";
  ASSERT_GT(top, 0);
  EXPECT_GT(PictureDiffers(shot, chinese, top, kPictureH), 1000) << "the Chinese picture";
  EXPECT_EQ(kvrtest::SaveWindowShot(dpy, keymap.window, "keymap_pinyin_english", keymap.attr.width,
                                    keymap.attr.height),
            "");
  XCloseDisplay(dpy);
  const int status = kvr.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// In English input the keys the bar would take for Chinese input only are
// the client's, with the keymap shown: Escape (which hides the keymap only
// in Chinese input) and right Alt+B (full width, Chinese only) reach it,
// and the keymap stays. Real keys from a client (synthetic events through
// its XIM context).
int EnglishKeysClient(const std::string& name, const std::string& dir, int fd) {
  alarm(120);
  kvrtest::XimTestClient client;
  if (!kvrtest::OpenInChineseInput(client, name, fd)) return 1;
  for (int i = 0; i < 100; ++i) {
    bool shown = false;
    for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(client.Dpy()))
      shown |= p.attr.width == kShortBarW && p.attr.height == kBarH;
    if (shown) break;
    client.Serve(100);
  }
  ReportLine(fd, "shown");
  while (access((dir + "/go").c_str(), F_OK) != 0) client.Serve(50);
  // In English input a Tab comes back after all kvr made of the keys
  // before it.
  client.TapKey(XK_F12);  // English input
  client.TapKey(XK_Tab);
  client.ServeUntilBack('\t');
  client.Clear();
  client.TapKey(XK_Escape);
  client.TapKey(XK_b, Mod1Mask);
  client.TapKey(XK_x);
  client.TapKey(XK_Tab);
  client.ServeUntilBack('\t');
  std::string hex;
  for (unsigned char c : client.Received()) {
    char b[4];
    snprintf(b, sizeof b, "%02x", c);
    hex += b;
  }
  ReportLine(fd, "got " + hex);
  client.Serve(60000);
  return 0;
}

TEST(KvrKeymap, InEnglishInputEscapeAndChineseOnlyHotKeysReachTheClient) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrKeymapEng"))) << kvr.Log();
  ChildProcess child;
  const std::string dir = kvr.Dir();
  ASSERT_TRUE(child.Start([&](int fd) { return EnglishKeysClient(kvr.Name(), dir, fd); }));
  ASSERT_TRUE(child.WaitFor("shown", 60000)) << child.Output();
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  XSetErrorHandler(IgnoreXErrors);
  const Shown bar = FindShown(dpy, kShortBarW, kBarH);
  ASSERT_NE(bar.window, None);
  kvrtest::ClickRootAt(dpy, bar.attr.x + kKeymapCellX, bar.attr.y + 10);
  Shown keymap;
  ASSERT_TRUE(Eventually([&] { return (keymap = FindShown(dpy, kPictureW, kPictureH)).window; }))
      << kvr.Log();
  kvrtest::WriteFileText(dir + "/go", "");
  ASSERT_TRUE(child.WaitFor("got ", 30000)) << child.Output();
  // Escape (1b), b, x: nothing kept back.
  EXPECT_EQ(child.Lines("got ")[0], "1b6278") << child.Output();
  EXPECT_EQ(FindShown(dpy, kPictureW, kPictureH).window, keymap.window)
      << "the keymap went in English input";
  XCloseDisplay(dpy);
  child.Kill();
  const int status = kvr.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The tips dialog (template 113: 250 by 150 dialog units, 2 pixels each)
// and its controls, in pixels from the dialog's inside.
// Dialog 113 is 250 by 150 units; a unit takes 2.5 pixels, a tenth of the
// UI font's ascent plus descent (25 on the tests' server). The tip area is
// control 1021 (7, 7, 236 by 110 units), the buttons' centres are those of
// Previous (108, 128, 44 by 14), Next (155, 128) and Close (202, 128, 41
// by 14).
constexpr int kTipsW = 625 + 6, kTipsInsideH = 375;
const CRect kTipArea(17, 17, 17 + 590, 17 + 275);
const CPoint kPrevButton(325, 337), kNextButton(442, 337), kCloseButton(556, 337);

// The tip area's pixels, and whether it shows ink (the tip's text).
struct TipArea {
  std::vector<uint32_t> px;
  bool inked = false;
  bool operator==(const TipArea& o) const { return px == o.px; }
};

TipArea ReadTipArea(Display* dpy, const Shown& dlg, int inside) {
  TipArea area;
  const kvrtest::Pixels shot = kvrtest::Grab(dpy, dlg.window, dlg.attr.width, dlg.attr.height);
  if (!shot.w) return area;
  for (int y = kTipArea.top; y < kTipArea.bottom; ++y) {
    for (int x = kTipArea.left; x < kTipArea.right; ++x) {
      const uint32_t c = shot.At(kFrame + x, inside + y);
      area.px.push_back(c);
      area.inked = area.inked || c == 0x000000;
    }
  }
  return area;
}

TEST(KvrTips, NextAndPreviousChangeTheTipDrawn) {
  kvrtest::KvrProcess kvr;
  Display* dpy = nullptr;
  Shown bar;
  ASSERT_TRUE(StartWithTheBar(kvr, "KvrTips", &dpy, &bar));
  // The help menu; its first row is the tips.
  kvrtest::ClickRootAt(dpy, bar.attr.x + kHelpCellX, bar.attr.y + 10);
  Shown menu;
  ASSERT_TRUE(Eventually([&] {
    for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(dpy)) {
      if (p.window != bar.window && p.attr.width >= 60 && p.attr.height >= 60)
        menu = Shown{p.window, p.attr};
    }
    return menu.window != None;
  }));
  // The menu takes the keyboard focus once it is up.
  ASSERT_TRUE(Eventually([&] {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    return focus == menu.window;
  })) << "the help menu has no focus";
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Return), True, 0);
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Return), False, 0);
  XSync(dpy, False);
  Shown dlg;
  ASSERT_TRUE(Eventually([&] {
    dlg = FindShown(dpy, kTipsW, kTipsInsideH);
    return dlg.window != None && dlg.attr.width == kTipsW;
  })) << kvr.Log();
  const int inside = dlg.attr.height - kFrame - kTipsInsideH;  // below the title bar
  TipArea first;
  ASSERT_TRUE(Eventually([&] {
    first = ReadTipArea(dpy, dlg, inside);
    return first.inked;
  }));
  EXPECT_EQ(
      kvrtest::SaveWindowShot(dpy, dlg.window, "tips_dialog", dlg.attr.width, dlg.attr.height), "");
  auto click = [&](CPoint at) {
    kvrtest::ClickRootAt(dpy, dlg.attr.x + kFrame + at.x, dlg.attr.y + inside + at.y);
  };
  click(kNextButton);
  TipArea next;
  EXPECT_TRUE(Eventually([&] {
    next = ReadTipArea(dpy, dlg, inside);
    return next.inked && !(next == first);
  }));
  click(kPrevButton);
  EXPECT_TRUE(Eventually([&] { return ReadTipArea(dpy, dlg, inside) == first; }));
  click(kPrevButton);
  EXPECT_TRUE(Eventually([&] {
    const TipArea prev = ReadTipArea(dpy, dlg, inside);
    return prev.inked && !(prev == first) && !(prev == next);
  }));
  click(kCloseButton);
  EXPECT_TRUE(Eventually([&] { return FindShown(dpy, kTipsW, kTipsInsideH).window == None; }));
  XCloseDisplay(dpy);
  const int status = kvr.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
