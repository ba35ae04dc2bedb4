// What the candidate pane shows after the last key is what Space commits:
// kvr runs from a copy of the distribution directory, our client types
// real keys (XTEST) one by one or in bursts, and the pane's pixels are
// read once they have settled. The pane after "shiji" + "e" must differ
// from the pane after "shiji" (the new list is as wide as the old one, so
// only a repaint shows it), and its first cell must hold the glyphs of the
// text Space then commits: that text is drawn here with the same font set
// (the framework's UI fonts on the same server) and compared pixel by
// pixel. In shape code, Space on a mistake that has nothing to take shows
// the coding tip: a status window of that tip's size.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "framework/CFont.h"
#include "framework/Drawing.h"
#include "frontend/TextWindows.h"
#include "tests/framework/FrameworkTestApp.h"
#include "tests/framework/UiFontTests.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShownPanes.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XimTestClient.h"

static FrameworkTestApp theApp;
static auto* const kEnv = ::testing::AddGlobalTestEnvironment(new KernelEnv);

namespace {

using kvrtest::ChildProcess;
using kvrtest::Pace;
using kvrtest::Pixels;

// The pane colours of the modern scheme: background and the two inks of
// candidate text.
constexpr uint32_t kPaneBg = 0xFFF0F0, kChoiceText = 0x0000B9, kLeadText = 0x2C2150;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The client: Chinese input, its spot at (40, 50) of its window, then it
// serves until the test ends it, reporting every text it receives.
int ServingClient(const std::string& name, int fd) {
  alarm(240);
  kvrtest::XimTestClient client;
  if (!kvrtest::OpenInChineseInput(client, name, fd, 400)) return 1;
  const XPoint root = client.MoveSpot(40, 50, 300);
  kvrtest::ReportLine(fd, "ready " + std::to_string(client.Win()) + " " + std::to_string(root.x) +
                              " " + std::to_string(root.y));
  kvrtest::ServeReportingTexts(client, fd);
}

using Pane = kvrtest::ScreenWin;

class ChoicesScene {
 public:
  // kvr with the [Config] lines of profile ("" the defaults).
  bool Start(const std::string& profile = "") {
    if (!profile.empty()) {
      if (!m_kvr.Prepare()) return Fail("kvr: " + m_kvr.Log());
      kvrtest::WriteFileText(m_kvr.File("kvr.ini"), "[Config]\n" + profile);
    }
    if (!m_kvr.Start(kvrtest::UniqueImName("KvrShown"))) return Fail("kvr: " + m_kvr.Log());
    if (!m_client.Start([&](int fd) { return ServingClient(m_kvr.Name(), fd); }))
      return Fail("fork");
    if (!m_client.WaitFor("ready ", 30000)) return Fail("client: " + m_client.Output());
    const std::vector<std::string> ready = m_client.Lines("ready ");
    unsigned long win = 0;
    if (ready.empty() || std::sscanf(ready[0].c_str(), "%lu %d %d", &win, &m_spotX, &m_spotY) != 3)
      return Fail("ready line");
    m_dpy = XOpenDisplay(nullptr);
    if (!m_dpy || !kvrtest::HasXTest(m_dpy)) return Fail("display or XTEST");
    kvrtest::FocusWindow(m_dpy, static_cast<Window>(win));
    return true;
  }
  ~ChoicesScene() {
    m_client.Kill();
    if (m_dpy) XCloseDisplay(m_dpy);
  }
  const std::string& Why() const { return m_why; }
  Display* Dpy() const { return m_dpy; }

  bool Type(const std::string& keys, Pace pace) {
    std::vector<kvrtest::ScriptKey> script;
    if (!kvrtest::ParseKeyScript(keys, &script)) return false;
    if (pace == Pace::Burst) return kvrtest::XTestBurst(m_dpy, script);
    for (const kvrtest::ScriptKey& k : script) {
      if (!kvrtest::XTestTap(m_dpy, k.sym, k.state)) return false;
      XSync(m_dpy, False);
      Sleep(30);
    }
    return true;
  }

  // The candidate pane (right under the keys pane, which stands 12 left
  // of and 4 below the spot) once its place, size and pixels have stayed
  // the same for a while; win None when it does not show.
  Pane SettledChoices(Pixels* pixels) {
    return kvrtest::SettledWin(
        m_dpy, [this](Display*) { return FindChoices(); }, pixels);
  }

  // The next text the client receives (its bytes, UTF-8).
  std::string NextText() {
    for (int i = 0; i < 100; ++i) {
      m_client.Drain();
      const std::vector<std::string> got = m_client.Lines("got ");
      if (got.size() > m_texts) return kvrtest::Unhex(got[m_texts++]);
      Sleep(100);
    }
    return "";
  }

 private:
  bool Fail(const std::string& why) {
    m_why = why;
    return false;
  }
  Pane FindChoices() {
    const std::vector<kvrtest::ShownPopup> shown = kvrtest::ShownPopups(m_dpy);
    const XWindowAttributes* keys = nullptr;
    for (const kvrtest::ShownPopup& p : shown)
      if (p.attr.x == m_spotX - 12 && p.attr.y == m_spotY + 4) keys = &p.attr;
    if (!keys) return {};
    for (const kvrtest::ShownPopup& p : shown)
      if (p.attr.x == keys->x && p.attr.y == keys->y + keys->height)
        return {p.window, p.attr.x, p.attr.y, p.attr.width, p.attr.height};
    return {};
  }

  kvrtest::KvrProcess m_kvr;
  ChildProcess m_client;
  Display* m_dpy = nullptr;
  int m_spotX = 0, m_spotY = 0;
  size_t m_texts = 0;
  std::string m_why;
};

bool IsTextInk(uint32_t c) { return c == kChoiceText || c == kLeadText; }

class ShownChoices : public UiFontTests<Pace> {};

}  // namespace

TEST_P(ShownChoices, TheLastKeysPaneIsWhatSpaceCommits) {
  ASSERT_EQ(s_fonts, 1) << "the UI font sets";
  const Pace pace = GetParam();
  ChoicesScene s;
  ASSERT_TRUE(s.Start()) << s.Why();
  // The keys without the last one, then the last: as wide a list
  // (shiji/shijie, t/ta, went/wenti), a narrower or wider one
  // (zhonggu/zhongguo), the page key.
  struct Case {
    const char* before;
    const char* last;
  } const cases[] = {
      {"shiji", "e"}, {"t", "a"}, {"went", "i"}, {"zhonggu", "o"}, {"shi", "."},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.before) + c.last;
    SCOPED_TRACE(name);
    ASSERT_TRUE(s.Type(c.before, pace));
    Pixels before, after;
    const Pane p0 = s.SettledChoices(&before);
    ASSERT_NE(p0.w, None) << "no candidate pane after " << c.before;
    ASSERT_TRUE(s.Type(c.last, pace));
    const Pane p1 = s.SettledChoices(&after);
    ASSERT_NE(p1.w, None) << "no candidate pane after " << name;
    EXPECT_FALSE(p0.width == p1.width && before.px == after.px)
        << "the pane after " << name << " is the pane after " << c.before;
    std::string shot = "shown_choices_" + name + (pace == Pace::Burst ? "_burst" : "_strokes");
    for (char& ch : shot)
      if (ch == '.') ch = '_';
    kvrtest::SaveWindowShot(s.Dpy(), p1.w, shot, p1.width, p1.height);

    ASSERT_TRUE(s.Type(" ", pace));
    const std::string committed = s.NextText();
    ASSERT_FALSE(committed.empty()) << "Space committed nothing";
    const std::string gbk = kvrtest::Recode(committed, "GBK");
    ASSERT_FALSE(gbk.empty());
    // The first cell: Space's label and the committed text.
    const std::string cell = "< >" + gbk;
    const int cellW = ChnBmpStrExtent(cell.c_str(), 0, 16, 16, 0).cx;
    ASSERT_LT(cellW, p1.width) << kvrtest::Escaped(committed);
    const std::vector<bool> ref = PaneTextInk(cell, p1.width, p1.height);
    int refInk = 0, differ = 0;
    for (int y = 1; y < p1.height - 1; ++y)
      for (int x = 1; x < cellW; ++x) {
        const bool want = ref[static_cast<size_t>(y) * p1.width + x];
        refInk += want;
        differ += want != IsTextInk(after.At(x, y));
      }
    EXPECT_GT(refInk, 40) << "the reference drew glyphs";
    EXPECT_EQ(differ, 0) << "pixels of the first cell that differ from " << name << "'s commit "
                         << kvrtest::Escaped(committed);
    EXPECT_GT(after.Count(kPaneBg), after.w * after.h / 3);
  }
}

// The status tip's size as the bar lays it out: bitmap-font cells of the
// UI font's GBK set (ChnUI 0).
class GbkTextExtent final : public textwin::ITextExtent {
 public:
  CSize Extent(const char* text) override {
    return CSize(ChBmpStrWidth(text, 16, 16, kChStrGbk, kUILangGbk),
                 ChnBmpStrExtent(text, 0, 16, 16, 0).cy);
  }
};

// Shape code: keys that a longer code starts with (WLB, of the phrase code
// WLBP) hold their coding tip back while typed; the first Space shows it in
// the status window (in English: the English UI) and the keys stay; a
// second Space takes the first candidate.
TEST_P(ShownChoices, SpaceOnAShapeCodeMistakeShowsItsTip) {
  ASSERT_EQ(s_fonts, 1) << "the UI font sets";
  const Pace pace = GetParam();
  ChoicesScene s;
  ASSERT_TRUE(s.Start("InputMthd=0\nChnUI=0\n")) << s.Why();
  // The English UI's tip: English, naming the characters.
  const std::string tip =
      kvrtest::Recode("Note: 分 is typed WVB (刀 is on key V; it looks like 力)", "GBK");
  ASSERT_FALSE(tip.empty());
  GbkTextExtent measure;
  const CSize want = textwin::LayOut(tip.c_str(), 0, 640, measure).size;
  ASSERT_TRUE(s.Type("wlb", pace));
  Pixels keysShown;
  ASSERT_NE(s.SettledChoices(&keysShown).w, None) << "no rows for wlb";
  ASSERT_TRUE(s.Type(" ", pace));
  Window status = None;
  for (int i = 0; i < 50 && status == None; ++i) {
    Sleep(100);
    for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(s.Dpy()))
      if (p.attr.width == want.cx && p.attr.height == want.cy) status = p.window;
  }
  ASSERT_NE(status, None) << "no status window of " << want.cx << "x" << want.cy;
  kvrtest::SaveWindowShot(
      s.Dpy(), status,
      std::string("shape_code_tip_wlb") + (pace == Pace::Burst ? "_burst" : "_strokes"), want.cx,
      want.cy);
  // The keys stay: the pane still shows their rows.
  Pixels rows;
  EXPECT_NE(s.SettledChoices(&rows).w, None);
  // A Space again takes the first candidate: Spaces never leave keys
  // standing.
  ASSERT_TRUE(s.Type(" ", pace));
  EXPECT_EQ(s.NextText(), "伵");
}

INSTANTIATE_TEST_SUITE_P(Paces, ShownChoices, ::testing::Values(Pace::Strokes, Pace::Burst),
                         [](const ::testing::TestParamInfo<Pace>& info) {
                           return info.param == Pace::Burst ? std::string("Burst")
                                                            : std::string("Strokes");
                         });
