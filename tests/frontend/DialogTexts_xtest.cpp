// Every dialog of kvr built from the shipped script on the private Xvfb,
// under the English, the simplified and the traditional Chinese UI (the
// last with the engine's hooks that kvr installs, so that its text is
// drawn in Big5 through the engine's table), measured as a user reads
// it: no control's text wider or taller than the control, the tails of g,
// p, y and their Chinese neighbours inside the control, a combo box's drop
// list as wide as its widest row and a list box tall enough for its rows
// and scroll buttons. Each dialog is saved as
// build/screenshots/dialog_<name>_<en|zh|tw>.bmp. The bar's three menus too:
// each row in the UI's language, before the accelerator column, saved as
// build/screenshots/menu_<main|preferences|help>_<en|zh|tw>.bmp; kvr's
// message boxes as dialog_box_<name>_<en|zh|tw>.bmp.
#include "tests/controls/DialogTestApp.h"
// The dialog test application first: it brings Xlib after gtest.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/ACmbo.h"
#include "controls/AMenu.h"
#include "controls/CMsgBox.h"
#include "controls/ChnUIReader.h"
#include "controls/CtrlConsts.h"
#include "controls/DlgLayout.h"
#include "controls/MnuTemplate.h"
#include "engine/InputSettings.h"
#include "framework/CFont.h"
#include "framework/EngineHooks.h"
#include "framework/UIStrings.h"
#include "frontend/BarCommands.h"
#include "frontend/CTips.h"
#include "frontend/CZiOrder.h"
#include "frontend/FrontendHost.h"
#include "frontend/OptionDialogs.h"
#include "tests/frontend/DialogEngine.h"
#include "tests/frontend/DialogTestSupport.h"
#include "tests/support/DialogMeasures.h"
#include "tests/support/FileText.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XvfbServer.h"

DialogTestApp& TheApp() {
  static DialogTestApp app;
  return app;
}
static auto* const kEnv = ::testing::AddGlobalTestEnvironment(new DialogEnv);

namespace {

int g_lang = 0;
int UiLanguage() { return g_lang; }
int ChnUi() { return g_lang == kUILangBig5 ? 2 : g_lang ? 1 : 0; }

// A dialog as the script makes it, answering nothing.
class ScriptDlg : public ADialog {
 public:
  explicit ScriptDlg(int id) : ADialog(id, nullptr) {}
};

bool HasChinese(const CString& text) {
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return true;
  return false;
}

// The texts the dialog's controls show: labels and the rows of its lists.
std::vector<std::string> ShownTexts(ADialog& dlg) {
  std::vector<std::string> out;
  for (AWnd* w : dlg.m_arrCtrls) {
    auto* c = dynamic_cast<ACtrl*>(w);
    if (!c || c->m_bHidden) continue;
    if (auto* cmbo = dynamic_cast<ACmbo*>(w)) {
      for (int i = 0; i < cmbo->GetCount(); ++i) {
        CString row;
        cmbo->GetLstText(i, row);
        out.push_back(row.GetString());
      }
    } else if (!c->LabelText().IsEmpty()) {
      out.push_back(c->LabelText().GetString());
    }
  }
  return out;
}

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
    TheApp().m_nUILang = g_lang;
    // kvr's text drawing in the traditional UI: Big5 through the engine's
    // table, read from the distribution directory.
    if (g_lang == kUILangBig5) {
      SetEngineHost(&TheFrontendHost());
      InstallEngineHooks();
    }
    TheApp().steps.clear();
    TheApp().watchdogFired = false;
  }
  void TearDown() override {
    SetUILanguageReader(nullptr);
    SetChnUIReader(nullptr);
    gstrUIINI = m_oldIni;
    TheApp().m_nUILang = m_oldLang;
    if (g_lang == kUILangBig5) {
      SetEngineHooks(EngineHooks());
      dictionary.UnloadGbk2Big5Dic();
      SetEngineHost(nullptr);
    }
    g_lang = 0;
    EXPECT_FALSE(TheApp().watchdogFired) << "the dialog outlived its script";
  }
  // The language of the screenshots' names, and the screen's size when it
  // is not the usual one.
  static std::string Lang() {
    return (g_lang == kUILangBig5 ? "tw" : g_lang ? "zh" : "en") + kvrtest::SharedScreenSize().tag;
  }

  // Runs the dialog, checks every control once it is drawn, saves it.
  static void Check(ADialog& dlg, const std::string& name) {
    TheApp().ThenWhen([&dlg] { return dialogmeasure::LabelsDrawn(dlg); },
                      [&dlg, name] {
                        SCOPED_TRACE(name + " " + Lang());
                        const int texts = dialogmeasure::CheckShownDialog(dlg);
                        EXPECT_GT(texts, 0);
                        // The English UI shows English only.
                        if (!g_lang) {
                          for (const std::string& t : ShownTexts(dlg))
                            EXPECT_FALSE(HasChinese(t.c_str())) << t;
                        }
                        // A dialog taller than the screen is seen as the
                        // screen shows it.
                        const std::string shot = "dialog_" + name + "_" + Lang();
                        const CSize sz = GetWinSize(dlg.m_hWnd);
                        CRect work;
                        GetWindowsWorkArea(&work);
                        EXPECT_EQ(
                            sz.cy > work.Height()
                                ? kvrtest::SaveScreen(dsply, shot, work.Width(), work.Height())
                                : kvrtest::SaveWindowShot(dsply, dlg.m_hWnd, shot, sz.cx, sz.cy),
                            "");
                        TheApp().Key(XK_Escape);
                      });
    dlg.ActModal();
  }

  CString m_oldIni;
  int m_oldLang = 0;
};

TEST_P(DialogTexts, About) {
  CAboutDlg dlg(nullptr);
  // Each line says something of its own.
  TheApp().ThenWhen([&dlg] { return dialogmeasure::LabelsDrawn(dlg); },
                    [&dlg] {
                      std::vector<std::string> lines = ShownTexts(dlg);
                      EXPECT_GE(lines.size(), 3u);
                      std::sort(lines.begin(), lines.end());
                      EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end());
                    });
  Check(dlg, "about");
}

TEST_P(DialogTexts, InputOptions) {
  CInputOptDlg dlg(nullptr);
  Check(dlg, "options");
}

// The page sizes' list opens on the size in force, 10 by default, its last
// row: that row lies wholly inside the list's frame, on every screen.
TEST_P(DialogTexts, InputOptionsShowThePageSizeTenWhole) {
  CInputOptDlg dlg(nullptr);
  dlg.m_f[kOptCandidates] = 10;
  TheApp().ThenWhen([&dlg] { return dialogmeasure::LabelsDrawn(dlg); },
                    [&dlg] {
                      SCOPED_TRACE(Lang());
                      auto* list = dynamic_cast<ALbx*>(dlg.GetCtrl(kIdCandNum));
                      ASSERT_NE(list, nullptr);
                      int ten = -1;
                      for (int i = 0; i < list->GetCount(); ++i) {
                        CString row;
                        list->GetText(i, row);
                        if (row == "10") ten = i;
                      }
                      ASSERT_GE(ten, 0) << "no row 10";
                      EXPECT_EQ(list->m_nSel, ten);
                      const CRect row = list->RowRect(ten);
                      const CSize win = GetWinSize(list->m_hWnd);
                      EXPECT_FALSE(row.IsRectEmpty()) << "row 10 is not shown";
                      EXPECT_EQ(row.Height(), list->m_nRowH);
                      EXPECT_GE(row.top, 3);
                      EXPECT_LE(row.bottom, win.cy - 3)
                          << "row 10 from " << row.top << " to " << row.bottom << " in a list "
                          << win.cy << " high";
                      TheApp().Key(XK_Escape);
                    });
  dlg.ActModal();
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

// The real editor over the engine, with zh=z fuzzy pinyin chosen: "zhang"
// is ordered with "zang", and the hint line under the grid says so.
TEST_P(DialogTexts, CharacterOrderEditorWithItsFuzzyHint) {
  kvrtest::ScratchDir dir;
  RecordingHost host;
  typInputSettings s = enginetest::PinYinSettings();
  s.candidateOrderChoice = 2;  // the manual order
  s.ChnUI = ChnUi();
  ASSERT_TRUE(dialogtest::StartDialogEngine(dir, host, s));
  // The traditional UI draws through the shipped Big5 table, not through
  // the fixture's few characters: loaded at its next use.
  kvrtest::WriteFileText(dir.File("gbk2b5.bin"),
                         kvrtest::ReadFileText(kvrtest::DistDir() + "/gbk2b5.bin"));
  dictionary.UnloadGbk2Big5Dic();
  {
    CZiOrder dlg(nullptr);
    dlg.m_fuzzy = {true, true, false, false, false};
    TheApp().Then([&dlg] {
      dlg.SetCtrlText(kIdPinyin, "zhang");
      dlg.CtrlEvProc(0, kIdPinyin, kCtrlEvTextChange, nullptr);
      CString hint;
      dlg.GetCtrlText(kIdZiHint, hint);
      EXPECT_NE(std::string(hint).find("zang"), std::string::npos) << hint.GetString();
      EXPECT_GT(dlg.m_arrZi.GetSize(), 0);
    });
    Check(dlg, "character_order_fuzzy");
  }
  dialogtest::StopDialogEngine();
}

TEST_P(DialogTexts, Tips) {
  ScriptDlg dlg(113);
  Check(dlg, "tips");
}

// The tips dialog as the tips command runs it: every tip of the file in the
// UI's language, paged with Next; the first one saved.
TEST_P(DialogTexts, TipsInTheUiLanguage) {
  CTips dlg(nullptr);
  TheApp().ThenWhen([&dlg] { return dialogmeasure::LabelsDrawn(dlg); },
                    [&dlg] {
                      const int count = dlg.m_listTips.GetCount();
                      EXPECT_GT(count, 5);
                      for (int i = 0; i < count; ++i) {
                        SCOPED_TRACE(dlg.m_strTip.GetString());
                        EXPECT_FALSE(dlg.m_strTip.IsEmpty());
                        EXPECT_EQ(HasChinese(dlg.m_strTip), g_lang != 0);
                        dlg.OnNext();
                      }
                    });
  Check(dlg, "tips_shown");
}

// kvr's own boxes, each with its text and buttons as the code shows it.
TEST_P(DialogTexts, EveryBoxOfTheBar) {
  const struct {
    const char* name;
    const char* text;
    int type;
  } boxes[] = {
      {"new_words", kMsgNewWordsHelp, kMsgBoxOk},
      {"symbols", kMsgTypeVOrAltF, kMsgBoxOk},
      {"symbols_shape_code", kMsgTypeAltF, kMsgBoxOk},
      {"lexicon_not_writable", kMsgLexiconNotWritable, kMsgBoxOk},
      {"lexicon_other_kvr", kMsgLexiconOtherKvr, kMsgBoxOk},
      {"shuangpin_warning", kMsgShuangPinWarn, kMsgBoxYesNo},
      {"radicals_warning", kMsgRadicalsWarn, kMsgBoxYesNo},
      {"forecast_warning", kMsgForecastWarn, kMsgBoxYesNo},
      {"fuzzy_needs_pair", kMsgFuzzyNeedsPair, kMsgBoxOk},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.name);
    CMsgBox dlg(nullptr);
    dlg.m_strMsg = b.text;
    dlg.m_nMsgType = b.type;
    Check(dlg, std::string("box_") + b.name);
    EXPECT_TRUE(TheApp().steps.empty());
    // The box shows its translation whole (the box reads 127 bytes of it;
    // the new-words help was cut after its first Wubi clause).
    if (g_lang) {
      EXPECT_EQ(std::string(dlg.m_strMsg), std::string(LoadStringChn(b.text, 1)));
    }
  }
  // The box that names the other kvr holding the folder, as the bar makes
  // it: translated first, then the process and user put in.
  CMsgBox named(nullptr);
  named.m_strMsg = LexiconOtherKvrText({31999, "kvruser"}, g_lang != 0);
  named.m_bLiteral = 1;
  named.m_nMsgType = kMsgBoxOk;
  EXPECT_NE(std::string(named.m_strMsg).find("31999"), std::string::npos);
  EXPECT_NE(std::string(named.m_strMsg).find("kvruser"), std::string::npos);
  EXPECT_EQ(HasChinese(named.m_strMsg), g_lang != 0);
  Check(named, "box_lexicon_other_kvr_named");
  EXPECT_TRUE(TheApp().steps.empty());
}

TEST_P(DialogTexts, MessageBoxYesNo) {
  CMsgBox dlg(nullptr);
  dlg.m_strMsg = "Do you want to cancel all changes?";
  dlg.m_nMsgType = kMsgBoxYesNo;
  Check(dlg, "message_box");
}

// The bar's menus as the bar pops them up: each row shows its own text
// under the English UI and its translation under the Chinese one, drawn
// whole before the accelerator column.
TEST_P(DialogTexts, BarMenus) {
  AMenu bar;
  ASSERT_EQ(bar.GetResMenu(4, -1), 1);
  const char* const names[] = {"main", "preferences", "help"};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(names[n]);
    const std::unique_ptr<AMenu> menu(bar.GetNthSubMenu(n));
    ASSERT_NE(menu, nullptr);
    const std::string name = std::string("menu_") + names[n] + "_" + Lang();
    TheApp().ThenWhen(
        [&] { return menu->m_hWnd && menu->m_nCurRow == 0; },
        [&] {
          AMenu& m = *menu;
          XSync(dsply, False);
          EXPECT_GT(dialogmeasure::CheckShownMenu(m), 3);
          ASSERT_EQ(m.m_arrTexts.GetSize(), m.GetItemCount());
          for (int i = 0; i < m.GetItemCount(); ++i) {
            const typMnuCell* cell = menu->m_pRoot->m_children[i];
            if (cell->m_kind == kMnuSeparator) continue;
            std::string own = cell->m_text.GetString();
            own = own.substr(0, own.find('\t'));
            const std::string shown = m.m_arrTexts[i].GetString();
            SCOPED_TRACE(own);
            const bool chinese =
                std::any_of(shown.begin(), shown.end(), [](char c) { return c & 0x80; });
            if (g_lang) {
              EXPECT_TRUE(chinese) << shown;
              // A row that opens a dialog keeps its "..." in both languages.
              const bool dots = own.size() > 3 && own.compare(own.size() - 3, 3, "...") == 0;
              EXPECT_EQ(shown, std::string(LoadStringChn(own.c_str(), 1)) + (dots ? "..." : ""));
            } else {
              EXPECT_FALSE(chinese) << shown;
              EXPECT_EQ(shown, own);
            }
          }
          EXPECT_EQ(kvrtest::SaveWindowShot(dsply, m.m_hWnd, name, m.m_size.cx, m.m_size.cy), "");
          TheApp().Key(XK_Escape);
        });
    EXPECT_EQ(menu->PopupMenu(200, 150, 0, 0), kMenuCancelled);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, DialogTexts,
                         ::testing::Values(kUILangEnglish, kUILangGbk, kUILangBig5),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == kUILangBig5 ? std::string("Traditional")
                                  : info.param              ? std::string("Chinese")
                                                            : std::string("English");
                         });

}  // namespace
