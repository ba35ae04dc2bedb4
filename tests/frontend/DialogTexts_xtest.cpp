// Every dialog of kvr built from the shipped script on the private Xvfb,
// under the English and the simplified Chinese UI, measured as a user reads
// it: no control's text wider or taller than the control, the tails of g,
// p, y and their Chinese neighbours inside the control, a combo box's drop
// list as wide as its widest row and a list box tall enough for its rows
// and scroll buttons. Each dialog is saved as
// build/screenshots/dialog_<name>_<en|zh>.bmp.
#include "tests/controls/DialogTestApp.h"
// The dialog test application first: it brings Xlib after gtest.
#include <string>
#include <vector>

#include "controls/ACmbo.h"
#include "controls/ACtrl.h"
#include "controls/ALbx.h"
#include "controls/AText.h"
#include "controls/CMsgBox.h"
#include "controls/ChnUIReader.h"
#include "controls/CtrlConsts.h"
#include "controls/DlgLayout.h"
#include "engine/InputSettings.h"
#include "framework/CFont.h"
#include "framework/UIStrings.h"
#include "frontend/OptionDialogs.h"
#include "tests/frontend/DialogTestSupport.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestPaths.h"

DialogTestApp& TheApp() {
  static DialogTestApp app;
  return app;
}
static auto* const kEnv = ::testing::AddGlobalTestEnvironment(new DialogEnv);

namespace {

int g_lang = 0;
int UiLanguage() { return g_lang; }
int ChnUi() { return g_lang ? 1 : 0; }

bool Dark(uint32_t p) { return ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) < 3 * 0x70; }

// A dialog as the script makes it, answering nothing.
class ScriptDlg : public ADialog {
 public:
  explicit ScriptDlg(int id) : ADialog(id, nullptr) {}
};

class DialogTexts : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_NE(TheApp().user, nullptr);
    ASSERT_TRUE(DialogEnv::fontsOk);
    dialogtest::UseTextOnlyEdits();
    g_lang = GetParam();
    m_oldIni = gstrUIINI;
    gstrUIINI = (kvrtest::DistDir() + "/morvelui.ini").c_str();
    SetUILanguageReader(UiLanguage);
    SetChnUIReader(ChnUi);
    cfgInputManager = typInputSettings{};
    cfgInputManager.ChnUI = ChnUi();
    // The application's language, as kvr's settings give it: the measure
    // of Chinese text follows it.
    m_oldLang = TheApp().m_nUILang;
    TheApp().m_nUILang = g_lang ? 1000 : 0;
    TheApp().steps.clear();
    TheApp().watchdogFired = false;
  }
  void TearDown() override {
    SetUILanguageReader(nullptr);
    SetChnUIReader(nullptr);
    gstrUIINI = m_oldIni;
    TheApp().m_nUILang = m_oldLang;
    g_lang = 0;
    EXPECT_FALSE(TheApp().watchdogFired) << "the dialog outlived its script";
  }
  static std::string Lang() { return g_lang ? "zh" : "en"; }

  // Runs the dialog, checks every control once it is drawn, saves it.
  static void Check(ADialog& dlg, const std::string& name) {
    // Once every label has been drawn.
    auto drawn = [&dlg] {
      for (AWnd* w : dlg.m_arrCtrls) {
        auto* c = dynamic_cast<ACtrl*>(w);
        if (c && !c->m_bHidden && c->m_hWnd && !c->LabelText().IsEmpty() &&
            c->m_nType != kCtrlEditField && !dynamic_cast<ACmbo*>(w) && !dynamic_cast<ALbx*>(w) &&
            c->m_rcLabel.IsRectEmpty())
          return false;
      }
      return true;
    };
    TheApp().ThenWhen(drawn, [&dlg, name] {
      SCOPED_TRACE(name + " " + Lang());
      // Every control drawn again now that the dialog is shown.
      for (AWnd* w : dlg.m_arrCtrls) w->Draw(nullptr);
      dlg.Draw(nullptr);
      XSync(dsply, False);
      const CSize sz = GetWinSize(dlg.m_hWnd);
      EXPECT_EQ(
          kvrtest::SaveWindowShot(dsply, dlg.m_hWnd, "dialog_" + name + "_" + Lang(), sz.cx, sz.cy),
          "");
      int texts = 0;
      for (AWnd* w : dlg.m_arrCtrls) texts += CheckCtrl(dlg, w);
      EXPECT_GT(texts, 0);
      TheApp().Key(XK_Escape);
    });
    dlg.ActModal();
  }

  // The checks of one control; 1 when it shows a text.
  static int CheckCtrl(ADialog& dlg, AWnd* w) {
    if (auto* lbx = dynamic_cast<ALbx*>(w)) {
      CheckListBox(*lbx);
      return 0;
    }
    if (auto* cmbo = dynamic_cast<ACmbo*>(w)) {
      CheckCombo(*cmbo);
      return 0;
    }
    auto* c = dynamic_cast<ACtrl*>(w);
    if (!c || c->m_bHidden || !c->m_hWnd) return 0;
    switch (c->m_nType) {
      case kCtrlStaticText:
      case kCtrlGroupBox:
      case kCtrlPushButton:
      case kCtrlCheckBox:
      case kCtrlRadioButton: break;
      default: return 0;
    }
    const CString label = c->LabelText();
    if (label.IsEmpty()) return 0;
    const std::string text = label.GetString();
    SCOPED_TRACE(std::to_string(c->m_nID) + " \"" + text + "\"");
    const CRect& r = c->m_rcLabel;
    const int w0 = c->m_szWin.cx, h0 = c->m_szWin.cy;
    // The whole text cell inside the control's window: nothing cut.
    EXPECT_FALSE(r.IsRectEmpty());
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, w0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.bottom, h0);
    if (auto* group = dynamic_cast<AText*>(c); group && c->m_nType == kCtrlGroupBox) {
      // The title stays within its frame.
      EXPECT_LE(c->m_rcWin.left + r.right, group->m_rcFrame.right);
    }
    // A descender's tail is drawn below the baseline (not the focused
    // control: its text is drawn in the focus colour).
    if (text.find_first_of("gjpqy") != std::string::npos && dlg.m_nFocusID != c->m_nID) {
      const kvrtest::Pixels p = kvrtest::Grab(dsply, c->m_hWnd, w0, h0);
      int lowest = -1;
      for (int y = 0; y < p.h; ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, p.w); ++x)
          if (Dark(p.At(x, y))) lowest = y;
      EXPECT_GE(lowest, r.top + diplayUIFont.m_nAscent + 1) << "no tail below the baseline";
      EXPECT_LT(lowest, h0);
    }
    return 1;
  }

  static void CheckCombo(ACmbo& c) {
    if (c.GetCount() == 0) return;
    SCOPED_TRACE("combo " + std::to_string(c.m_nID));
    const int fh = c.m_list.m_nFontH > 0 ? c.m_list.m_nFontH : 20;
    int widest = 0;
    for (int i = 0; i < c.GetCount(); ++i) {
      CString row;
      c.GetLstText(i, row);
      widest = std::max(widest, ChnBmpStrExtent(row, 0, fh, fh, fh).cx);
    }
    // The drop list takes its widest row, the field shows it whole.
    const CSize list = c.m_list.GetMenuPixelSize();
    EXPECT_GE(list.cx, widest + 12);
    // The field's view draws a byte a cell (a Chinese character two).
    const CString shown = c.GetText();
    EXPECT_FALSE(shown.IsEmpty());
    EXPECT_GE(c.m_szWin.cx, shown.GetLength() * c.m_nCharWidth + 2 * c.m_ptTextOrigin.x)
        << shown.GetString();
    EXPECT_GE(c.m_szWin.cy, diplayUIFont.m_nHeight + 6);
  }

  static void CheckListBox(ALbx& l) {
    SCOPED_TRACE("list " + std::to_string(l.m_nID));
    // At least three rows, each as tall as the font's cells.
    EXPECT_GE(l.m_nVisRows, 3);
    EXPECT_GE(l.m_nRowH, diplayUIFont.m_nHeight);
    // The scroll bar has room for both (square) arrow buttons and a track
    // of half a button at least.
    EXPECT_GE(2 * (l.m_szWin.cy - 6), 5 * l.m_nBarW);
  }

  CString m_oldIni;
  int m_oldLang = 0;
};

TEST_P(DialogTexts, About) {
  CAboutDlg dlg(nullptr);
  Check(dlg, "about");
}

TEST_P(DialogTexts, InputOptions) {
  CInputOptDlg dlg(nullptr);
  Check(dlg, "options");
}

TEST_P(DialogTexts, BarStyle) {
  CSysOpt dlg(nullptr);
  Check(dlg, "bar_style");
}

TEST_P(DialogTexts, WordSearch) {
  ScriptDlg dlg(110);
  Check(dlg, "word_search");
}

TEST_P(DialogTexts, CharacterOrder) {
  ScriptDlg dlg(106);
  Check(dlg, "character_order");
}

TEST_P(DialogTexts, Tips) {
  ScriptDlg dlg(113);
  Check(dlg, "tips");
}

TEST_P(DialogTexts, MessageBoxYesNo) {
  CMsgBox dlg(nullptr);
  dlg.m_strMsg = "Do you want to cancel all changes?";
  dlg.m_nMsgType = kMsgBoxYesNo;
  Check(dlg, "message_box");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, DialogTexts, ::testing::Values(0, 1000),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param ? std::string("Chinese") : std::string("English");
                         });

}  // namespace
