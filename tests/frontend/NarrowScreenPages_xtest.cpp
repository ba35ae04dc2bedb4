// A long word on a small screen: its candidate page, wider than the screen
// at ten candidates, holds the candidates that fit, and the pane shows
// them whole on the screen wherever the client's caret is. The pane's
// pixels are read: the last label drawn is found by its glyphs, its digit
// is pressed, and the text picked (committed at once, or the first word of
// the phrase that Space then completes) must be the glyphs drawn after
// that label, up to the end of the pane's text. kvr on a screen of its
// own; the reference glyphs are drawn with the framework's UI fonts on
// the binary's own server (the same fonts).
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/GbkBytes.h"
#include "framework/CFont.h"
#include "framework/Drawing.h"
#include "tests/framework/FrameworkTestApp.h"
#include "tests/framework/UiFontTests.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XimTestClient.h"
#include "tests/support/XvfbServer.h"

static FrameworkTestApp theApp;
static auto* const kEnv = ::testing::AddGlobalTestEnvironment(new KernelEnv);

namespace {

using kvrtest::Pixels;

// The candidate text's inks (the modern scheme): the candidates and the
// highlighted lead.
constexpr uint32_t kChoiceText = 0x0000B9, kLeadText = 0x2C2150;
// A one-line candidate pane is its text and this much wide.
constexpr int kPanePadW = 16;
// Its first page is about 900 pixels wide at ten candidates.
const char* const kLongWord = "zhonghuarenmingongheguo";

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool IsTextInk(uint32_t c) { return c == kChoiceText || c == kLeadText; }

// Where the client's window goes: its top-left corner, or its bottom-right
// corner at the screen's (its spot, 100 by 50 into it, is then near the
// right and bottom edges).
enum class Place { kTopLeft, kBottomRight, kRightEdge };

struct Case {
  int screenW, screenH;
  Place place;
  const char* name;
};

// The client: its window placed, Chinese input, then it serves, reporting
// every text it receives.
int Client(const std::string& imName, int fd, const Case& c) {
  alarm(120);
  kvrtest::XimTestClient client;
  if (!kvrtest::OpenInChineseInput(client, imName, fd, 400)) return 1;
  if (c.place == Place::kBottomRight)
    XMoveWindow(client.Dpy(), client.Win(), c.screenW - 120, c.screenH - 60);
  if (c.place == Place::kRightEdge) XMoveWindow(client.Dpy(), client.Win(), c.screenW - 120, 100);
  client.MoveSpot(100, 50, 300);
  kvrtest::ReportLine(fd, "ready " + std::to_string(client.Win()));
  kvrtest::ServeReportingTexts(client, fd);
}

// The shown window with the most candidate ink: the candidate pane.
kvrtest::ShownPopup CandidatePane(Display* dpy, Pixels* pixels) {
  kvrtest::ShownPopup best{None, {}};
  int most = 0;
  for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(dpy)) {
    const Pixels px = kvrtest::Grab(dpy, p.window, p.attr.width, p.attr.height);
    const int ink = px.Count(kChoiceText) + px.Count(kLeadText);
    if (ink > most) {
      most = ink;
      best = p;
      *pixels = px;
    }
  }
  return best;
}

// The width of GBK text as PaneTextInk draws it.
int TextWidth(const std::string& gbk) {
  return ChBmpStrWidth(gbk.c_str(), 16, 16, kChStrGbk, kUILangGbk);
}

// Whether the pane has no text ink from x on.
bool NoInkFrom(const Pixels& pane, int x) {
  for (int y = 0; y < pane.h; ++y)
    for (int i = x; i < pane.w; ++i)
      if (IsTextInk(pane.At(i, y))) return false;
  return true;
}

// A text's ink as PaneTextInk draws it, to be looked for in a pane.
struct Ink {
  int w = 0;
  std::vector<bool> px;
};
Ink InkOf(const std::string& gbk, int h) {
  const int w = TextWidth(gbk);
  return {w, w > 0 ? PaneTextInk(gbk, w, h) : std::vector<bool>()};
}

// Whether the pane's ink from x on, over the text's width, is the text's.
bool InkMatches(const Pixels& pane, int x, const Ink& ink) {
  if (x < 0 || x + ink.w > pane.w) return false;
  for (int y = 0; y < pane.h; ++y)
    for (int i = 0; i < ink.w; ++i)
      if (ink.px[static_cast<size_t>(y) * ink.w + i] != IsTextInk(pane.At(x + i, y))) return false;
  return true;
}

// The last digit label (" 2 " to " 0 ") drawn whole in the pane, and where.
struct Label {
  char digit = 0;
  int x = -1;
};
Label LastLabel(const Pixels& pane) {
  Label last;
  for (const char d : std::string("2345678901")) {
    const Ink label = InkOf(std::string(" ") + d + " ", pane.h);
    for (int x = pane.w - label.w; x > last.x; --x)
      if (InkMatches(pane, x, label)) {
        last = {d, x};
        break;
      }
  }
  return last;
}

class NarrowScreenPages : public UiFontTests<Case> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_screen.Start(GetParam().screenW, GetParam().screenH)) << m_screen.Error();
  }
  void TearDown() override { m_screen.Stop(); }
  kvrtest::ScreenOfItsOwn m_screen;
};

}  // namespace

TEST_P(NarrowScreenPages, TheLastDigitPicksTheLastCandidateDrawnWhole) {
  ASSERT_EQ(s_fonts, 1) << "the UI font sets";
  const Case c = GetParam();
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrNarrow"))) << kvr.Log();
  kvrtest::ChildProcess client;
  ASSERT_TRUE(client.Start([&](int fd) { return Client(kvr.Name(), fd, c); }));
  ASSERT_TRUE(client.WaitFor("ready ", 30000)) << client.Output() << kvr.Log();
  unsigned long win = 0;
  ASSERT_EQ(std::sscanf(client.Lines("ready ")[0].c_str(), "%lu", &win), 1);
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  ASSERT_TRUE(kvrtest::HasXTest(dpy));
  kvrtest::FocusWindow(dpy, static_cast<Window>(win));
  // The word, then the digit of the last candidate drawn; typed again, the
  // digit after it (there is no candidate there: it picks the last one).
  size_t texts = 0;
  for (const bool pastLast : {false, true}) {
    SCOPED_TRACE(pastLast ? "the digit after the last label" : "the digit of the last label");
    ASSERT_TRUE(kvrtest::XTestType(dpy, kLongWord));
    // The pane once it has stayed the same for a while.
    Pixels px, last;
    kvrtest::ShownPopup pane{None, {}};
    for (int i = 0, same = 0; i < 100 && same < 4; ++i) {
      Sleep(100);
      const kvrtest::ShownPopup was = pane;
      pane = CandidatePane(dpy, &px);
      same = pane.window != None && pane.window == was.window && pane.attr.x == was.attr.x &&
                     pane.attr.width == was.attr.width && px.px == last.px
                 ? same + 1
                 : 0;
      last = px;
    }
    const std::string shot = std::string("narrow_screen_page_") + c.name + (pastLast ? "_2" : "");
    EXPECT_EQ(kvrtest::SaveScreen(dpy, shot, c.screenW, c.screenH), "");
    ASSERT_NE(pane.window, None) << "no candidate pane" << kvr.Log();
    kvrtest::SaveWindowShot(dpy, pane.window, shot + "_pane", pane.attr.width, pane.attr.height);
    const XWindowAttributes& a = pane.attr;
    const std::string where = std::to_string(a.width) + "x" + std::to_string(a.height) + "+" +
                              std::to_string(a.x) + "+" + std::to_string(a.y);
    EXPECT_GE(a.x, 0) << where;
    EXPECT_GE(a.y, 0) << where;
    EXPECT_LE(a.x + a.width, c.screenW) << where;
    EXPECT_LE(a.y + a.height, c.screenH) << where;

    // The last label drawn whole, and the candidate after it.
    const Label label = LastLabel(px);
    ASSERT_NE(label.digit, 0) << "no digit label found in the pane " << where;
    ASSERT_NE(label.digit, '0') << "a page of ten does not fit " << c.screenW;
    const int candX = label.x + TextWidth(" 2 ");

    // The digit picks; Space completes a phrase begun by a shorter pick.
    // Each key is handled (the pane changes or goes) before the next: a
    // Space after the commit would type a blank.
    const char digit = !pastLast ? label.digit : label.digit == '9' ? '0' : label.digit + 1;
    std::string key(1, digit);
    std::string committed;
    Pixels shown = px;
    for (int i = 0; i < 10 && committed.empty(); ++i, key = " ") {
      ASSERT_TRUE(kvrtest::XTestType(dpy, key));
      Pixels now;
      bool gone = false;
      for (int j = 0; j < 100 && !gone && (now.px.empty() || now.px == shown.px); ++j) {
        Sleep(100);
        gone = CandidatePane(dpy, &now).window == None;
      }
      shown = now;
      for (int j = 0; j < 50 && committed.empty() && (gone || j < 5); ++j) {
        client.Drain();
        const std::vector<std::string> got = client.Lines("got ");
        if (got.size() > texts) committed = kvrtest::Unhex(got[texts++]);
        if (committed.empty()) Sleep(100);
      }
    }
    ASSERT_FALSE(committed.empty()) << "nothing committed after " << digit << kvr.Log();
    const std::string gbk = kvrtest::Recode(committed, "GBK");
    // The picked candidate is the start of the committed text that the
    // pane drew after the label, the last ink of the pane: followed by the
    // pane's margin, not cut at its edge.
    std::string picked;
    for (int i = 0; i < static_cast<int>(gbk.size()) && picked.empty();) {
      i += gbk::CharBytes(gbk.data(), static_cast<int>(gbk.size()), i);
      const std::string start = gbk.substr(0, static_cast<size_t>(i));
      if (InkMatches(px, candX, InkOf(start, px.h)) && NoInkFrom(px, candX + TextWidth(start)))
        picked = start;
    }
    ASSERT_FALSE(picked.empty()) << "digit " << digit << " committed "
                                 << kvrtest::Escaped(committed)
                                 << ", which does not start with the last candidate drawn";
    EXPECT_GE(a.width - (candX + TextWidth(picked)), kPanePadW)
        << "the last candidate " << kvrtest::Escaped(picked) << " reaches the pane's edge";
  }
  XCloseDisplay(dpy);
  client.Kill();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, NarrowScreenPages,
    ::testing::Values(Case{640, 400, Place::kTopLeft, "640x400_top_left"},
                      Case{640, 400, Place::kBottomRight, "640x400_bottom_right"},
                      Case{800, 600, Place::kTopLeft, "800x600_top_left"},
                      Case{800, 600, Place::kRightEdge, "800x600_right_edge"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
