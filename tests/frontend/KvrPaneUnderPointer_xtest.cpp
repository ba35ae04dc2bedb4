// An xterm whose pointer rests where kvr's panes open: each pane mapped or
// unmapped under the pointer makes the pointer leave or enter the xterm,
// and xterm tells its input method the focus again each time it comes
// back, though the focus never moved. Such a focus-in changes nothing:
// re-choosing (right Alt + '-') right after a word erases the word and
// sends the next candidate, wherever the pointer rests.
//
// Without a window manager the X server's focus follows the pointer
// (PointerRoot): a pane that took the pointer would take the keyboard
// focus with it, the keys typed meanwhile would go to the pane, and xterm,
// told it lost the focus, would make kvr hide the pane, which gives the
// pointer back, over and over. The panes let the pointer through: words
// typed with the pointer where their candidates open arrive whole, at
// full speed and one key at a time, and xterm hears of no focus change.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/RootRects.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/TraceLines.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XtermWithoutWm.h"

namespace {

using kvrtest::CatXterm;
using kvrtest::ClientKind;
using kvrtest::Pace;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using kvrtest::FocusChanges;
using kvrtest::FocusFollowsPointerOnto;
using kvrtest::KeysOf;
using kvrtest::LinesWith;
using kvrtest::TraceFrom;
using kvrtest::TraceShows;
using kvrtest::TraceSize;

Window TopLevelOf(Display* dpy, Window w) {
  for (;;) {
    Window root = None, parent = None;
    Window* kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &kids, &n)) return w;
    if (kids) XFree(kids);
    if (parent == root || parent == None) return w;
    w = parent;
  }
}

// How the keyboard focus finds the xterm: given to its top-level window,
// as a window manager gives it, or following the pointer (PointerRoot), as
// the X server has it without a window manager.
enum class Focus { Given, FollowsPointer };

// The popups shown beyond those of `before`, waiting up to 30 s for one.
std::vector<kvrtest::ShownPopup> PopupsBeyond(Display* dpy,
                                              const std::vector<kvrtest::ShownPopup>& before) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::vector<kvrtest::ShownPopup> panes;
  do {
    panes.clear();
    for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(dpy)) {
      bool known = false;
      for (const kvrtest::ShownPopup& b : before) known = known || b.window == p.window;
      if (!known) panes.push_back(p);
    }
    if (!panes.empty()) break;
    Sleep(20);
  } while (std::chrono::steady_clock::now() < deadline);
  return panes;
}

// The candidates among panes: the widest one in the top `band` pixels of
// the screen (the status tip sits by the bar, at the bottom); null when
// none.
const XWindowAttributes* Candidates(const std::vector<kvrtest::ShownPopup>& panes, int band) {
  const XWindowAttributes* wide = nullptr;
  for (const kvrtest::ShownPopup& p : panes)
    if (p.attr.y < band && (!wide || p.attr.width > wide->width)) wide = &p.attr;
  return wide;
}

enum class Pointer { Away, OverThePanes };

struct Where {
  Pointer pointer;
  Focus focus;
};

std::string WhereName(const testing::TestParamInfo<Where>& info) {
  return std::string(info.param.pointer == Pointer::Away ? "Away" : "OverThePanes") +
         (info.param.focus == Focus::Given ? "" : "FocusFollowsPointer");
}

class PaneUnderPointer : public testing::TestWithParam<Where> {
 protected:
  void SetUp() override {
    // A kvr of its own: re-choosing teaches it the candidate chosen.
    ASSERT_TRUE(m_kvr.Start(kvrtest::UniqueImName("KvrUnderPointer"))) << m_kvr.Log();
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
    ASSERT_TRUE(kvrtest::HasXTest(m_dpy));
    ASSERT_TRUE(m_xterm.Start(ClientKind::XtermUtf8, m_kvr.Name(), "80x24+10+10"))
        << m_xterm.Diagnosis();
    Sleep(300);
    if (GetParam().focus == Focus::Given) {
      // The focus on xterm's top-level window, as a window manager gives
      // it: the pointer's crossings in and out of the terminal then tell
      // xterm the focus.
      kvrtest::FocusWindow(m_dpy, TopLevelOf(m_dpy, m_xterm.Win()));
    } else {
      ASSERT_TRUE(FocusFollowsPointerOnto(m_dpy, m_kvr, m_xterm.Win())) << m_kvr.Log();
    }
    Type("a<Return><C-space>");
    ASSERT_TRUE(WaitForText("a\n")) << m_xterm.Text() << m_xterm.Log();
    Sleep(300);
  }
  void TearDown() override {
    if (m_dpy) XCloseDisplay(m_dpy);
  }

  void Type(const std::string& script) {
    ASSERT_TRUE(kvrtest::TypeKeys(m_dpy, KeysOf(script), Pace::Strokes)) << script;
    XSync(m_dpy, False);
  }
  bool WaitForText(const std::string& want) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m_xterm.Text().size() < want.size() && std::chrono::steady_clock::now() < deadline)
      Sleep(50);
    return m_xterm.Text() == want;
  }

  kvrtest::KvrProcess m_kvr;
  Display* m_dpy = nullptr;
  CatXterm m_xterm;
};

TEST_P(PaneUnderPointer, ReChoosingReplacesTheWord) {
  const std::vector<kvrtest::ShownPopup> bar = kvrtest::ShownPopups(m_dpy);
  // Where the panes open for the word: typed once and dropped.
  Type("zhongguo");
  const std::vector<kvrtest::ShownPopup> panes = PopupsBeyond(m_dpy, bar);
  ASSERT_FALSE(panes.empty()) << "no panes for zhongguo\nkvr: " << m_kvr.Log();
  Type("<Escape>");
  Sleep(300);
  const Window root = DefaultRootWindow(m_dpy);
  if (GetParam().pointer == Pointer::OverThePanes) {
    const XWindowAttributes* wide = Candidates(panes, DisplayHeight(m_dpy, 0) / 2);
    ASSERT_NE(wide, nullptr);
    const XWindowAttributes& a = *wide;
    XWarpPointer(m_dpy, None, root, 0, 0, 0, 0, a.x + a.width / 2, a.y + a.height / 2);
  } else {
    XWarpPointer(m_dpy, None, root, 0, 0, 0, 0, DisplayWidth(m_dpy, 0) - 5,
                 DisplayHeight(m_dpy, 0) - 5);
  }
  XSync(m_dpy, False);
  Sleep(200);
  Type("zhongguo<space>");
  Sleep(500);
  Type("<R-minus>");
  Sleep(500);
  Type("<Return>");
  // The terminal's line editing applies the two erasing keys kvr sends.
  EXPECT_TRUE(WaitForText("a\n种过\n"))
      << kvrtest::Escaped(m_xterm.Text()) << "\nkvr: " << m_kvr.Log();
}

// With the focus following the pointer, a pointer away from the xterm
// takes the focus away from it: that case has no keys to type.
INSTANTIATE_TEST_SUITE_P(Pointer, PaneUnderPointer,
                         testing::Values(Where{Pointer::Away, Focus::Given},
                                         Where{Pointer::OverThePanes, Focus::Given},
                                         Where{Pointer::OverThePanes, Focus::FollowsPointer}),
                         WhereName);

// How the words are typed: every key made back to back, or each key once
// kvr has read the one before (the panes of the word then open under the
// pointer between its keys).
enum class Typing { FullSpeed, OneByOne };

std::string TypingName(const testing::TestParamInfo<Typing>& info) {
  return info.param == Typing::FullSpeed ? "FullSpeed" : "OneByOne";
}

// No window manager on a small screen: the focus follows the pointer, which
// rests where the candidates of the next word open.
class FocusFollowsPointer : public kvrtest::XtermWithoutWm,
                            public testing::WithParamInterface<Typing> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartAll("KvrFocusFollows", "70x20+0+100"));
    ASSERT_TRUE(FocusFollowsPointerOnto(m_dpy, m_kvr, m_xterm.Win())) << m_kvr.Log();
  }
};

TEST_P(FocusFollowsPointer, WordsTypedWithThePointerWhereThePanesOpenArriveWhole) {
  const std::vector<kvrtest::ShownPopup> none = kvrtest::ShownPopups(m_dpy);
  Type("<C-space>");
  const std::vector<kvrtest::ShownPopup> bar = PopupsBeyond(m_dpy, none);
  ASSERT_FALSE(bar.empty()) << "no bar after Ctrl+Space\nkvr: " << m_kvr.Log();
  // A first word moves the caret on; the panes of the next one open past
  // it, where a probe of one syllable finds them.
  size_t from = TraceSize(m_kvr);
  Type("women<space>");
  ASSERT_TRUE(TraceShows(m_kvr, from,
                         [](const std::string& t) {
                           return LinesWith(t, {" > c", " 63/"}) > 0;
                         }))
      << "women was not committed\nkvr: " << m_kvr.Log();
  Type("ni");
  std::vector<kvrtest::ShownPopup> panes = PopupsBeyond(m_dpy, bar);
  const XWindowAttributes* wide = Candidates(panes, kScreenH / 2);
  ASSERT_NE(wide, nullptr) << "no candidates for ni\nkvr: " << m_kvr.Log();
  // The left end of the candidates, where the pointer of the report rested.
  const int px = wide->x + 2, py = wide->y + wide->height / 2;
  Type("<Escape>");
  for (int i = 0; i < 100 && kvrtest::ShownPopups(m_dpy).size() > bar.size(); ++i) Sleep(50);
  XWarpPointer(m_dpy, None, DefaultRootWindow(m_dpy), 0, 0, 0, 0, px, py);
  XSync(m_dpy, False);

  from = TraceSize(m_kvr);
  if (GetParam() == Typing::FullSpeed) {
    ASSERT_TRUE(
        kvrtest::TypeKeys(m_dpy, KeysOf("nihao<space>women<space>beijing<space>"), Pace::Burst));
  } else {
    std::string lost;
    EXPECT_TRUE(TypeOneByOne("nihao", &lost))
        << "the key " << lost << " never reached kvr: focus changes "
        << FocusChanges(TraceFrom(m_kvr, from)) << "\nkvr: " << m_kvr.Log();
    // The case holds: the word's panes show under the pointer.
    kvrtest::SaveScreen(m_dpy, "focus_follows_pointer_panes_under_pointer", kScreenW, kScreenH);
    bool under = false;
    for (const kvrtest::ShownPopup& p : PopupsBeyond(m_dpy, bar))
      under = under || (px >= p.attr.x && px < p.attr.x + p.attr.width && py >= p.attr.y &&
                        py < p.attr.y + p.attr.height);
    EXPECT_TRUE(under) << "no pane of nihao under the pointer at " << px << "," << py;
    EXPECT_TRUE(TypeOneByOne("<space>women<space>beijing<space>", &lost))
        << "the key " << lost << " never reached kvr: focus changes "
        << FocusChanges(TraceFrom(m_kvr, from)) << "\nkvr: " << m_kvr.Log();
  }
  Type("<Return>");
  EXPECT_TRUE(WaitForText("我们你好我们北京\n"))
      << kvrtest::Escaped(m_xterm.Text()) << "\nfocus changes "
      << FocusChanges(TraceFrom(m_kvr, from)) << "\nkvr: " << m_kvr.Log();
  // The pointer never left the xterm for the X server: its context never
  // lost the focus.
  EXPECT_EQ(FocusChanges(TraceFrom(m_kvr, from)), 0u);
}

INSTANTIATE_TEST_SUITE_P(Typing, FocusFollowsPointer,
                         testing::Values(Typing::FullSpeed, Typing::OneByOne), TypingName);

}  // namespace
