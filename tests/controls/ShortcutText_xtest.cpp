// Control texts with '&' on the private Xvfb: drawn and measured without
// the mark (the shortcut underlined), and Alt+letter acting on the control.
#include "tests/controls/DialogTestApp.h"
// The dialog test application first: it brings Xlib after gtest.
#include <string>
#include <utility>
#include <vector>

#include "controls/AChk.h"
#include "controls/ACtrl.h"
#include "controls/ARdo.h"
#include "controls/CtrlConsts.h"
#include "framework/CFont.h"
#include "tests/support/Screenshot.h"

DialogTestApp& TheApp() {
  static DialogTestApp app;
  return app;
}
static auto* const kEnv = ::testing::AddGlobalTestEnvironment(new DialogEnv);

namespace {

class PlainDlg : public ADialog {
 public:
  explicit PlainDlg(int id) : ADialog(id, nullptr) {}
  int CtrlEvProc(unsigned long window, int id, unsigned long code, XEvent* event) override {
    if (code == kCtrlEvClick && id > 0) clicks.push_back(id);
    return ADialog::CtrlEvProc(window, id, code, event);
  }
  std::vector<int> clicks;
};

class ShortcutText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(TheApp().user, nullptr);
    ASSERT_TRUE(DialogEnv::fontsOk);
    TheApp().steps.clear();
    TheApp().watchdogFired = false;
  }
  void TearDown() override {
    EXPECT_FALSE(TheApp().watchdogFired) << "the dialog outlived its script";
  }
  DialogTestApp& app = TheApp();
};

bool Dark(uint32_t p) { return ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) < 3 * 0x60; }

// The dark pixels of each row of a control's window.
std::vector<int> InkRows(ADialog& dlg, int id) {
  AWnd* c = dlg.GetCtrl(id);
  const kvrtest::Pixels p = kvrtest::Grab(dsply, c->m_hWnd, c->m_szWin.cx, c->m_szWin.cy);
  std::vector<int> rows(static_cast<size_t>(p.h), 0);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) rows[static_cast<size_t>(y)] += Dark(p.At(x, y));
  return rows;
}

// Each marked text beside the same text without marks, in controls of the
// same kind and size: the marked one measures as the plain one and shows the
// same ink but for one underline row under its shortcut.
TEST_F(ShortcutText, MarkedTextsAreDrawnAndMeasuredWithoutTheirMarks) {
  const struct {
    uint8_t type;
    const char* marked;
    const char* plain;
  } cases[] = {
      {kCtrlPushButton, "&Yes", "Yes"},     {kCtrlPushButton, "Find in &Result", "Find in Result"},
      {kCtrlCheckBox, "&Words", "Words"},   {kCtrlRadioButton, "&Modern", "Modern"},
      {kCtrlStaticText, "&Name:", "Name:"},
  };
  constexpr int kDlg = 931;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marked);
    // The first control takes the focus (and its mark): a button of its own.
    AddTemplate(kDlg, CSize(200, 60),
                {MakeCtrl(kCtrlPushButton, IDCANCEL, 5, 40, 50, 14, "Cancel", kCtrlStyleTabStop),
                 MakeCtrl(c.type, 11, 5, 5, 90, 14, c.marked),
                 MakeCtrl(c.type, 12, 100, 5, 90, 14, c.plain)});
    PlainDlg dlg(kDlg);
    // Once both labels are drawn.
    auto drawn = [&] {
      auto* a = dynamic_cast<ACtrl*>(dlg.GetCtrl(11));
      auto* b = dynamic_cast<ACtrl*>(dlg.GetCtrl(12));
      return a && b && !a->m_rcLabel.IsRectEmpty() && !b->m_rcLabel.IsRectEmpty();
    };
    app.ThenWhen(drawn, [&] {
      auto* marked = dynamic_cast<ACtrl*>(dlg.GetCtrl(11));
      auto* plain = dynamic_cast<ACtrl*>(dlg.GetCtrl(12));
      ASSERT_TRUE(marked && plain);
      // Drawn again now that both windows are shown.
      marked->Draw(nullptr);
      plain->Draw(nullptr);
      XSync(dsply, False);
      // Measured without the mark: the plain text's own extent.
      const int fh = marked->m_nFontH;
      EXPECT_EQ(marked->LabelText(), CString(c.plain));
      EXPECT_EQ(marked->LabelExtent(), ChnBmpStrExtent(c.plain, 0, fh, fh, fh));
      const CSize sz = GetWinSize(dlg.m_hWnd);
      kvrtest::SaveWindowShot(dsply, dlg.m_hWnd, "shortcut_" + std::to_string(c.type), sz.cx,
                              sz.cy);
      const std::vector<int> a = InkRows(dlg, 11), b = InkRows(dlg, 12);
      ASSERT_EQ(a.size(), b.size());
      int differing = 0, extra = 0;
      for (size_t y = 0; y < a.size(); ++y) {
        if (a[y] == b[y]) continue;
        ++differing;
        extra += a[y] - b[y];
      }
      // One row more ink: the underline, at least two pixels wide and
      // narrower than the whole text.
      EXPECT_EQ(differing, 1);
      EXPECT_GE(extra, 2);
      EXPECT_LT(extra, marked->LabelExtent().cx);
      app.Key(XK_Escape);
    });
    dlg.ActModal();
  }
}

TEST_F(ShortcutText, AltAndTheMarkedLetterActsOnTheControl) {
  constexpr int kDlg = 932;
  constexpr int kFind = 21, kWords = 22, kOne = 23, kTwo = 24, kLabel = 25, kAfter = 26, kOff = 27;
  AddTemplate(kDlg, CSize(200, 110),
              {MakeCtrl(kCtrlPushButton, kFind, 5, 5, 60, 14, "&Find", kCtrlStyleTabStop),
               MakeCtrl(kCtrlCheckBox, kWords, 5, 22, 90, 10, "&Words", kCtrlStyleTabStop),
               MakeCtrl(kCtrlRadioButton, kOne, 5, 34, 90, 10, "&One", kCtrlStyleTabStop, 1),
               MakeCtrl(kCtrlRadioButton, kTwo, 5, 46, 90, 10, "&Two"),
               MakeCtrl(kCtrlStaticText, kLabel, 5, 60, 40, 10, "&Level:"),
               MakeCtrl(kCtrlCheckBox, kAfter, 50, 60, 90, 10, "After", kCtrlStyleTabStop),
               MakeCtrl(kCtrlCheckBox, kOff, 5, 74, 90, 10, "&Disabled",
                        kCtrlStyleTabStop | kCtrlStyleDisabled),
               MakeCtrl(kCtrlPushButton, IDCANCEL, 100, 90, 60, 14, "Cancel", kCtrlStyleTabStop)});
  PlainDlg dlg(kDlg);
  const KeySym alt = XK_Alt_L;
  auto altKey = [&](KeySym sym) {
    const KeyCode a = XKeysymToKeycode(app.user, alt);
    XTestFakeKeyEvent(app.user, a, True, 0);
    app.Key(sym);
    XTestFakeKeyEvent(app.user, a, False, 0);
    XSync(app.user, False);
  };
  app.Then([&] { altKey(XK_f); });
  app.Then([&] {
    EXPECT_EQ(dlg.clicks, std::vector<int>{kFind});
    EXPECT_EQ(dlg.m_nFocusID, kFind);
    altKey(XK_w);
  });
  app.Then([&] {
    EXPECT_EQ(dlg.IsBtnChecked(kWords), 1);
    EXPECT_EQ(dlg.m_nFocusID, kWords);
    altKey(XK_t);
  });
  app.Then([&] {
    EXPECT_EQ(dynamic_cast<ARdo*>(dlg.GetCtrl(kTwo))->m_bChecked, 1);
    EXPECT_EQ(dynamic_cast<ARdo*>(dlg.GetCtrl(kOne))->m_bChecked, 0);
    EXPECT_EQ(dlg.m_nFocusID, kTwo);
    altKey(XK_l);  // the label gives the focus to the control after it
  });
  app.Then([&] {
    EXPECT_EQ(dlg.m_nFocusID, kAfter);
    EXPECT_EQ(dlg.IsBtnChecked(kAfter), 0);
    dlg.clicks.clear();
    altKey(XK_d);   // disabled: nothing
    altKey(XK_z);   // no control has it: nothing
    app.Key(XK_w);  // without Alt the letter is no shortcut
  });
  app.Then([&] {
    EXPECT_TRUE(dlg.clicks.empty());
    EXPECT_EQ(dlg.IsBtnChecked(kOff), 0);
    EXPECT_EQ(dlg.IsBtnChecked(kWords), 1);
    EXPECT_EQ(dlg.m_nFocusID, kAfter);
    app.Key(XK_Escape);
  });
  dlg.ActModal();
}

}  // namespace
