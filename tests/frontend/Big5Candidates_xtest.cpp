// The candidates of "san" in a Big5 client (an xterm in zh_TW.Big5): the
// pane shows them in traditional Chinese, and those that have no Big5 form
// (叁 and the three after it) in their own form, greyed, since the client
// cannot receive them; none is drawn as a stand-in.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShownPanes.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XTestKeys.h"

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The candidate text's ink in the modern scheme, and the grey of the
// candidates a Big5 client cannot receive.
constexpr uint32_t kChoiceText = 0x0000B9, kNoBig5Grey = 0xA0A0A0;

bool Type(Display* dpy, const std::string& script) {
  return kvrtest::XTestStrokes(dpy, script, 40);
}

}  // namespace

TEST(Big5Candidates, ThoseWithoutABig5FormShowGreyed) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrBig5"))) << kvr.Log();
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  ASSERT_TRUE(kvrtest::HasXTest(dpy));
  kvrtest::ScratchDir dir;
  const std::string wid = dir.File("wid");
  kvrtest::ChildProcess xterm;
  const std::string locale = "zh_TW.Big5";
  ASSERT_TRUE(
      xterm.Exec({"xterm", "-geometry", "50x6+30+40", "-e", "sh", "-c",
                  "echo $WINDOWID > '" + wid + ".tmp' && mv '" + wid + ".tmp' '" + wid +
                      "' && exec cat > /dev/null"},
                 {{"LC_ALL", locale}, {"LANG", locale}, {"XMODIFIERS", "@im=" + kvr.Name()}},
                 dir.File("xterm.log")));
  std::string id;
  for (int i = 0; i < 1000 && (id = kvrtest::ReadFileText(wid)).empty(); ++i) Sleep(20);
  ASSERT_FALSE(id.empty()) << kvrtest::ReadFileText(dir.File("xterm.log"));
  const Window win = static_cast<Window>(std::stoul(id));
  ASSERT_TRUE(kvr.Focus(dpy, win));
  ASSERT_TRUE(Type(dpy, "<C-space>"));
  ASSERT_TRUE(kvrtest::PressUntilKvrShows(dpy, [] { return true; }));
  ASSERT_TRUE(Type(dpy, "san"));
  // The candidate pane once it has settled.
  kvrtest::Pixels px;
  const kvrtest::ScreenWin pane = kvrtest::SettledWin(
      dpy,
      [](Display* d) {
        for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(d))
          if (kvrtest::Grab(d, p.window, p.attr.width, p.attr.height).Count(kChoiceText) > 20)
            return kvrtest::ScreenWin{p.window, p.attr.x, p.attr.y, p.attr.width, p.attr.height};
        return kvrtest::ScreenWin{};
      },
      &px);
  kvrtest::SaveScreen(dpy, "big5_client_san_candidates", 640, 200);
  ASSERT_NE(pane.w, None) << "no candidate pane";
  // Four characters' worth of grey, right of the first candidates' ink.
  EXPECT_GT(px.Count(kNoBig5Grey), 4 * 20) << "the unsendable candidates are not greyed";
  int firstGrey = px.w, firstInk = px.w;
  for (int x = 0; x < px.w; ++x)
    for (int y = 0; y < px.h; ++y) {
      if (px.At(x, y) == kNoBig5Grey && x < firstGrey) firstGrey = x;
      if (px.At(x, y) == kChoiceText && x < firstInk) firstInk = x;
    }
  EXPECT_LT(firstInk, firstGrey);
  XCloseDisplay(dpy);
}
