// The tips dialog on the private Xvfb, built from the shipped dialog 113
// and reading the shipped tips.txt, in the English UI: each line of a tip
// as drawn is a run of the tip's whole words; no word is cut across two
// lines. The dialog is saved to build/screenshots/.
#include "frontend/CTips.h"

#include "tests/controls/DialogTestApp.h"
// The dialog test application first: it brings Xlib after gtest.
#include <sstream>
#include <string>
#include <vector>

#include "controls/CtrlConsts.h"
#include "engine/InputSettings.h"
#include "framework/CFont.h"
#include "framework/Colours.h"
#include "tests/framework/XPixels.h"
#include "tests/support/Screenshot.h"

DialogTestApp& TheApp() {
  static DialogTestApp app;
  return app;
}
static auto* const kEnv = ::testing::AddGlobalTestEnvironment(new DialogEnv);

namespace {

constexpr int kCell = 16, kLineStep = 24;  // the tip's cells and line spacing

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string Join(const std::vector<std::string>& words, size_t from, size_t n) {
  std::string out;
  for (size_t i = from; i < from + n; ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

// The black pixels of rows [top, top + h) of an image w wide.
std::vector<bool> Band(const std::vector<bool>& ink, int w, int top, int h) {
  return std::vector<bool>(ink.begin() + static_cast<long>(top) * w,
                           ink.begin() + static_cast<long>(top + h) * w);
}

std::vector<bool> BlackOf(unsigned long window, int w, int h) {
  unsigned long black = 0;
  GetClosestSysClr(0x000000, &black);
  return WindowInkOf(window, 0, 0, w, h, black);
}

// How the drawn tip area breaks the tip into lines: for each line from the
// top, the number of whole words that, drawn alone in that place, give
// exactly what is drawn there (0 when no run of whole words does).
std::vector<size_t> DrawnLines(unsigned long area, const std::string& tip) {
  const CSize size = GetWinSize(area);
  CRect rect(0, 0, size.cx, size.cy);
  const int mx = rect.Width() / 20, my = rect.Height() / 15;
  rect.DeflateRect(mx, my);
  const std::vector<bool> shown = BlackOf(area, size.cx, size.cy);
  const std::vector<std::string> words = Words(tip);
  std::vector<size_t> lines;
  std::vector<std::string> found;  // the lines matched so far
  size_t at = 0;
  for (int y = rect.top; at < words.size() && y + kLineStep <= size.cy; y += kLineStep) {
    size_t matched = 0;
    for (size_t n = words.size() - at; n >= 1 && !matched; --n) {
      TestPixmap pm(size.cx, size.cy);
      int ly = rect.top;
      for (const std::string& line : found) {
        ChBmpStrOut(pm.id(), pm.gc(), rect.left, ly, line.c_str(), 0, 0, kCell, kCell, 0, nullptr,
                    0, kChStrAuto, 1);
        ly += kLineStep;
      }
      const std::string line = Join(words, at, n);
      ChBmpStrOut(pm.id(), pm.gc(), rect.left, y, line.c_str(), 0, 0, kCell, kCell, 0, nullptr, 0,
                  kChStrAuto, 1);
      const std::vector<bool> want = pm.Ink();
      if (Band(want, size.cx, y, kLineStep) == Band(shown, size.cx, y, kLineStep)) {
        matched = n;
        found.push_back(line);
      }
    }
    lines.push_back(matched);
    if (!matched) break;
    at += matched;
  }
  return lines;
}

class TestTips : public CTips {
 public:
  TestTips() : CTips(nullptr) {}
  unsigned long Area() { return GetCtrlWin(kTipsTextId); }
};

TEST(TipsDlg, EnglishLinesEndBetweenWords) {
  ASSERT_NE(TheApp().user, nullptr);
  ASSERT_TRUE(DialogEnv::fontsOk);
  cfgInputManager = typInputSettings{};
  cfgInputManager.InputMthd = kPinYin;
  cfgInputManager.ChnUI = 0;  // the English UI: the tips as the file has them
  cfgInputManager.TipNum = 0;
  TestTips dlg;
  int wrapped = 0;  // tips drawn on more than one line
  // The first tips, most of them longer than a line.
  for (int tip = 0; tip < 4; ++tip) {
    TheApp().ThenWhen(
        [&] { return dlg.Area() && CountInk(BlackOf(dlg.Area(), 40, 80)) > 0; },
        [&, tip] {
          const std::string text = dlg.m_strTip.GetString();
          SCOPED_TRACE(text);
          const std::vector<size_t> lines = DrawnLines(dlg.Area(), text);
          size_t words = 0;
          for (size_t n : lines) {
            EXPECT_GT(n, 0u) << "a line that is no run of whole words";
            words += n;
          }
          EXPECT_EQ(words, Words(text).size());
          wrapped += lines.size() >= 2;
          if (tip == 0) {
            const CSize sz = GetWinSize(dlg.m_hWnd);
            EXPECT_EQ(kvrtest::SaveWindowShot(dsply, dlg.m_hWnd, "tips_english", sz.cx, sz.cy), "");
          }
          dlg.OnNext();
        });
  }
  TheApp().Then([&] { dlg.OnCancel(); });
  EXPECT_EQ(dlg.ActModal(), IDCANCEL);
  EXPECT_GE(wrapped, 2);
}

}  // namespace
