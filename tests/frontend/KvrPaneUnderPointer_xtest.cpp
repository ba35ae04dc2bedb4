// An xterm whose pointer rests where kvr's panes open: each pane mapped or
// unmapped under the pointer makes the pointer leave or enter the xterm,
// and xterm tells its input method the focus again each time it comes
// back, though the focus never moved. Such a focus-in changes nothing:
// re-choosing (right Alt + '-') right after a word erases the word and
// sends the next candidate, wherever the pointer rests.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/XTestKeys.h"

namespace {

using kvrtest::CatXterm;
using kvrtest::ClientKind;
using kvrtest::Pace;
using kvrtest::ScriptKey;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using kvrtest::KeysOf;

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

enum class Pointer { Away, OverThePanes };

std::string PointerName(const testing::TestParamInfo<Pointer>& info) {
  return info.param == Pointer::Away ? "Away" : "OverThePanes";
}

class PaneUnderPointer : public testing::TestWithParam<Pointer> {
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
    // The focus on xterm's top-level window, as a window manager gives it:
    // the pointer's crossings in and out of the terminal then tell xterm the
    // focus.
    kvrtest::FocusWindow(m_dpy, TopLevelOf(m_dpy, m_xterm.Win()));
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
  // The popups shown beyond the first `bar` ones, once there are more.
  std::vector<kvrtest::ShownPopup> PanesBeyond(size_t bar) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<kvrtest::ShownPopup> shown;
    while ((shown = kvrtest::ShownPopups(m_dpy)).size() <= bar &&
           std::chrono::steady_clock::now() < deadline)
      Sleep(20);
    std::vector<kvrtest::ShownPopup> panes;
    for (size_t i = 0; i < shown.size(); ++i) {
      bool known = false;
      for (const kvrtest::ShownPopup& b : m_bar) known = known || b.window == shown[i].window;
      if (!known) panes.push_back(shown[i]);
    }
    return panes;
  }

  kvrtest::KvrProcess m_kvr;
  Display* m_dpy = nullptr;
  CatXterm m_xterm;
  std::vector<kvrtest::ShownPopup> m_bar;
};

TEST_P(PaneUnderPointer, ReChoosingReplacesTheWord) {
  m_bar = kvrtest::ShownPopups(m_dpy);
  // Where the panes open for the word: typed once and dropped.
  Type("zhongguo");
  const std::vector<kvrtest::ShownPopup> panes = PanesBeyond(m_bar.size());
  ASSERT_FALSE(panes.empty()) << "no panes for zhongguo\nkvr: " << m_kvr.Log();
  Type("<Escape>");
  Sleep(300);
  const Window root = DefaultRootWindow(m_dpy);
  if (GetParam() == Pointer::OverThePanes) {
    // The candidates: the widest pane near the caret (the status tip sits
    // by the bar, at the bottom of the screen).
    const XWindowAttributes* wide = nullptr;
    for (const kvrtest::ShownPopup& p : panes)
      if (p.attr.y < DisplayHeight(m_dpy, 0) / 2 && (!wide || p.attr.width > wide->width))
        wide = &p.attr;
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

INSTANTIATE_TEST_SUITE_P(Pointer, PaneUnderPointer,
                         testing::Values(Pointer::Away, Pointer::OverThePanes), PointerName);

}  // namespace
