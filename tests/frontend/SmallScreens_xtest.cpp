// kvr's dialogs and menus on the small screens users have (1024x600,
// 800x600, 640x480), in each UI language, as a user meets them: kvr runs
// on a screen of that size; the bar's menus open the main menu, the input
// options, the character order editor (from the options' Reorder button),
// the word search, the tips, the about box, the bar style dialog and the
// keymap. Each window, and every control inside it, must lie on the
// screen; the mouse clicks their buttons: the order editor's Cancel, the
// options' OK (which saves the order chosen and a check box turned on),
// the word search's Cancel, the tips' Close. Each window is saved as
// build/screenshots/small_<size>_<language>_<window>.bmp.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "frontend/BarMouse.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XimTestClient.h"
#include "tests/support/XvfbServer.h"

namespace {

using kvrtest::ScreenDialog;
using kvrtest::ScreenWin;
using kvrtest::SleepMs;
using kvrtest::WaitForWin;
using kvrtest::WaitWinGone;

constexpr int kShortBarW = 155, kBarH = 26;
// The cells of the short bar that pop a menu up.
constexpr int kMainCellX = 10, kPrefsCellX = 110, kHelpCellX = 131;

struct Case {
  int w, h;
  const char* lang;
  const char* profile;  // the [Config] lines
  bool big5Locale;      // kvr runs in a Big5 locale: the traditional UI
};

std::string Name(const Case& c) {
  return std::to_string(c.w) + "x" + std::to_string(c.h) + "_" + c.lang;
}

// Windows of kvr's come and go while the test looks at them.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The client: Chinese input (which shows the bar), then it serves.
int Client(const std::string& name, int fd) {
  alarm(300);
  kvrtest::XimTestClient client;
  if (!kvrtest::OpenInChineseInput(client, name, fd, 400)) return 1;
  kvrtest::ReportLine(fd, "ready");
  for (;;) client.Serve(1000);
}

std::string Where(const ScreenWin& w) {
  return std::to_string(w.width) + "x" + std::to_string(w.height) + "+" + std::to_string(w.x) +
         "+" + std::to_string(w.y);
}

// A dialog's title bar: kvr's caption height at its default font, and the
// frame above the client area.
constexpr int kTitleH = 25 + 3;

// The window and every shown control in it lie on the screen; of a window
// taller than the screen, the part below its title bar. Saved as a picture
// (the screen, for a window that is not whole on it).
void CheckOnScreen(Display* dpy, const Case& c, const ScreenWin& w, const std::string& what) {
  SCOPED_TRACE(what + " " + Where(w));
  ASSERT_NE(w.w, None);
  const int top = w.height > c.h ? w.y + kTitleH : w.y;
  EXPECT_GE(w.x, 0);
  EXPECT_GE(top, 0);
  EXPECT_LE(w.x + w.width, c.w);
  EXPECT_LE(w.y + w.height, c.h);
  for (const ScreenWin& child : kvrtest::ViewableChildren(dpy, w.w)) {
    const int x = w.x + child.x, y = w.y + child.y;
    EXPECT_TRUE(x >= 0 && y >= 0 && x + child.width <= c.w && y + child.height <= c.h)
        << "a control " << child.width << "x" << child.height << "+" << x << "+" << y;
  }
  const std::string shot = "small_" + Name(c) + "_" + what;
  EXPECT_EQ(w.height > c.h ? kvrtest::SaveScreen(dpy, shot, c.w, c.h)
                           : kvrtest::SaveWindowShot(dpy, w.w, shot, w.width, w.height),
            "");
}

// The bar's menu cells do nothing for a while after a menu closed: the
// next menu is asked for after that time.
void AfterAMenu() { SleepMs(static_cast<int>(kMenuReopenMs) + 200); }

// Closes a dialog with Escape (its window has the focus).
bool Escape(Display* dpy, const ScreenWin& w) {
  kvrtest::XTestTap(dpy, XK_Escape);
  return WaitWinGone(dpy, w.w);
}

class SmallScreens : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_screen.Start(GetParam().w, GetParam().h)) << m_screen.Error();
  }
  void TearDown() override { m_screen.Stop(); }
  kvrtest::ScreenOfItsOwn m_screen;
};

}  // namespace

TEST_P(SmallScreens, EveryDialogAndMenuOnTheScreenWithItsButtonsAtHand) {
  const Case c = GetParam();
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Prepare()) << kvr.Log();
  const std::string profile = kvr.File("kvr.ini");
  kvrtest::WriteFileText(profile, std::string("[Config]\n") + c.profile);
  std::vector<std::pair<std::string, std::string>> env;
  if (c.big5Locale) env = {{"LANG", "zh_TW.Big5"}, {"LC_ALL", "zh_TW.Big5"}};
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrSmall"), 60000, env)) << kvr.Log();
  kvrtest::ChildProcess client;
  ASSERT_TRUE(client.Start([&](int fd) { return Client(kvr.Name(), fd); }));
  ASSERT_TRUE(client.WaitFor("ready", 30000)) << client.Output() << kvr.Log();
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  ASSERT_TRUE(kvrtest::HasXTest(dpy));
  XErrorHandler oldHandler = XSetErrorHandler(IgnoreXError);
  ScreenWin bar;
  for (int i = 0; i < 100 && bar.w == None; ++i) {
    for (const ScreenWin& w : kvrtest::ShownWins(dpy))
      if (w.width == kShortBarW && w.height == kBarH) bar = w;
    if (bar.w == None) SleepMs(50);
  }
  ASSERT_NE(bar.w, None) << "the bar is not shown" << kvr.Log();

  // The main menu, whole on the screen; Escape closes it.
  {
    kvrtest::ClickRootAt(dpy, bar.x + kMainCellX, bar.y + 10);
    const ScreenWin menu = WaitForWin(dpy, 60, 60, {bar.w}, 400);
    ASSERT_NE(menu.w, None) << "no main menu";
    kvrtest::WaitDrawn(dpy, menu, 4);
    CheckOnScreen(dpy, c, menu, "main_menu");
    kvrtest::SendKeyTo(dpy, menu.w, XK_Escape);
    ASSERT_TRUE(WaitWinGone(dpy, menu.w));
  }

  // The input options: the manual order, whose Reorder button opens the
  // character order editor (Cancel closes it); then "Key 1 selects like
  // key 2" and OK, both saved.
  {
    AfterAMenu();
    const ScreenWin opts = kvrtest::OpenFromBarMenu(dpy, bar, kPrefsCellX, {}, 300, 200);
    ASSERT_NE(opts.w, None) << "no options dialog";
    kvrtest::WaitDrawn(dpy, opts, 6);
    CheckOnScreen(dpy, c, opts, "options");
    const ScreenDialog od(opts, 340, 262);
    const ScreenWin orders = kvrtest::DropList(dpy, od, 70, 79);
    ASSERT_NE(orders.w, None) << "the order list does not drop";
    CheckOnScreen(dpy, c, orders, "options_order_list");
    ASSERT_TRUE(kvrtest::PickRow(dpy, od, 70, 79, orders, 2, 3));
    ASSERT_TRUE(kvrtest::WaitChildShownAt(dpy, od, 143, 64, true)) << "no Reorder button";
    od.Click(dpy, 143, 64);
    const ScreenWin editor = WaitForWin(dpy, 200, 150, {bar.w, opts.w});
    ASSERT_NE(editor.w, None) << "no character order editor";
    kvrtest::WaitDrawn(dpy, editor, 5);
    CheckOnScreen(dpy, c, editor, "character_order");
    ScreenDialog(editor, 320, 232).Click(dpy, 287, 217);  // Cancel
    ASSERT_TRUE(WaitWinGone(dpy, editor.w)) << "the editor's Cancel did not close it";
    od.Click(dpy, 192, 45);   // Key 1 selects like key 2
    od.Click(dpy, 247, 247);  // OK
    ASSERT_TRUE(WaitWinGone(dpy, opts.w)) << "the options' OK did not close them";
    std::string saved;
    for (int i = 0; i < 100; ++i) {
      saved = kvrtest::ReadFileText(profile);
      if (saved.find("candidateOrderChoice=2") != std::string::npos) break;
      SleepMs(50);
    }
    EXPECT_NE(saved.find("candidateOrderChoice=2"), std::string::npos) << saved;
    EXPECT_NE(saved.find("PinYinSelectionNum1SameAsNum2=1"), std::string::npos) << saved;
  }

  // The bar style dialog, the preferences' second row.
  {
    AfterAMenu();
    const ScreenWin style = kvrtest::OpenFromBarMenu(dpy, bar, kPrefsCellX, {XK_Down}, 150, 80);
    ASSERT_NE(style.w, None) << "no bar style dialog";
    kvrtest::WaitDrawn(dpy, style, 6);
    CheckOnScreen(dpy, c, style, "bar_style");
    EXPECT_TRUE(Escape(dpy, style));
  }

  // The word search from the main menu (fourth row from its end); Cancel.
  {
    AfterAMenu();
    const ScreenWin find =
        kvrtest::OpenFromBarMenu(dpy, bar, kMainCellX, {XK_End, XK_Up, XK_Up, XK_Up}, 300, 200);
    ASSERT_NE(find.w, None) << "no word search dialog";
    kvrtest::WaitDrawn(dpy, find, 6);
    CheckOnScreen(dpy, c, find, "word_search");
    ScreenDialog(find, 300, 228).Click(dpy, 266, 215);  // Cancel
    EXPECT_TRUE(WaitWinGone(dpy, find.w)) << "the word search's Cancel did not close it";
  }

  // The tips, the help menu's first row; Close.
  {
    AfterAMenu();
    const ScreenWin tips = kvrtest::OpenFromBarMenu(dpy, bar, kHelpCellX, {}, 250, 150);
    ASSERT_NE(tips.w, None) << "no tips dialog";
    kvrtest::WaitDrawn(dpy, tips, 5);
    CheckOnScreen(dpy, c, tips, "tips");
    ScreenDialog(tips, 250, 150).Click(dpy, 222, 135);  // Close
    EXPECT_TRUE(WaitWinGone(dpy, tips.w)) << "the tips' Close did not close them";
  }

  // The about box, the help menu's last row.
  {
    AfterAMenu();
    const ScreenWin about = kvrtest::OpenFromBarMenu(dpy, bar, kHelpCellX, {XK_End}, 200, 80);
    ASSERT_NE(about.w, None) << "no about box";
    kvrtest::WaitDrawn(dpy, about, 4);
    CheckOnScreen(dpy, c, about, "about");
    EXPECT_TRUE(Escape(dpy, about));
  }

  // The keymap from the main menu (fifth row from its end): its picture
  // made smaller where the screen is too small for it.
  {
    AfterAMenu();
    const ScreenWin keymap = kvrtest::OpenFromBarMenu(
        dpy, bar, kMainCellX, {XK_End, XK_Up, XK_Up, XK_Up, XK_Up}, 300, 200);
    ASSERT_NE(keymap.w, None) << "no keymap";
    kvrtest::WaitDrawn(dpy, keymap, 8);
    CheckOnScreen(dpy, c, keymap, "keymap");
  }
  EXPECT_EQ(kvrtest::SaveScreen(dpy, "small_" + Name(c) + "_screen", c.w, c.h), "");
  XSetErrorHandler(oldHandler);
  XCloseDisplay(dpy);
  client.Kill();
  const int status = kvr.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

INSTANTIATE_TEST_SUITE_P(Screens, SmallScreens,
                         ::testing::Values(Case{1024, 600, "english", "ChnUI=0\n", false},
                                           Case{1024, 600, "simplified", "ChnUI=1\n", false},
                                           Case{1024, 600, "traditional", "", true},
                                           Case{800, 600, "english", "ChnUI=0\n", false},
                                           Case{800, 600, "simplified", "ChnUI=1\n", false},
                                           Case{800, 600, "traditional", "", true},
                                           Case{640, 480, "english", "ChnUI=0\n", false},
                                           Case{640, 480, "simplified", "ChnUI=1\n", false},
                                           Case{640, 480, "traditional", "", true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return Name(info.param);
                         });
