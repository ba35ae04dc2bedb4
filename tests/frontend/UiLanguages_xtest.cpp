// The texts kvr draws, read off the screen in each UI language: kvr runs
// from a copy of the distribution directory in English, simplified or
// traditional Chinese (the last as a user of a Big5 locale gets it, and as
// a simplified session gets it with Ctrl+J), an xterm running "cat" in a
// locale of that language types a few words through it, and the candidate
// pane of each word (every candidate of its page, through the one of 0, and
// the status tip where one shows), the whole forecast, the characters
// chosen for a word being built, clear of the keys after them, the bar's tool tip,
// its main and preferences menus and the options dialog are compared with
// what this process draws for the expected texts in the same font sets:
// each character drawn with the set its script takes (ASCII with the GBK
// set, Chinese with the GBK or the Big5 set), one after the other, and
// that picture looked for in the window, pixel by pixel. The words' bytes
// as the xterm receives them are checked too. Each window is saved as
// build/screenshots/ui_<language>_*.bmp.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "framework/CFont.h"
#include "frontend/BarMouse.h"
#include "tests/framework/FrameworkTestApp.h"
#include "tests/framework/UiFontTests.h"
#include "tests/framework/XPixels.h"
#include "tests/support/BarClicks.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShownPanes.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/XTestKeys.h"

static FrameworkTestApp theApp;
static auto* const kEnv = ::testing::AddGlobalTestEnvironment(new KernelEnv);

namespace {

using kvrtest::ClientKind;
using kvrtest::Pixels;

constexpr int kBarW = 155, kBarH = 26;  // the short bar

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

enum class Script { Gbk, Big5 };

// A picture of text as the UI fonts draw it, cut to its ink: ink[y * w + x].
struct Glyphs {
  int w = 0, h = 0;
  std::vector<bool> ink;
  int inked = 0;
};

// text (UTF-8) drawn character by character: ASCII with the GBK set, other
// characters in the script's encoding with its set, each where the one
// before ends in the cells' set (a window that is not in simplified Chinese
// spaces even its ASCII by the Big5 set). Empty when the text does not
// convert.
Glyphs DrawExpected(const std::string& utf8, Script script, Script cells) {
  const char* charset = script == Script::Big5 ? "BIG5" : "GBK";
  const std::string bytes = kvrtest::Recode(utf8, charset);
  if (bytes.empty()) return {};
  const int W = 40 * static_cast<int>(bytes.size()) + 8, H = 48;
  TestPixmap pm(W, H);
  int x = 4;
  const int baseline = 8 + diplayUIFont.m_nAscent;
  for (size_t i = 0; i < bytes.size();) {
    const bool wide = static_cast<unsigned char>(bytes[i]) >= 0x80 && i + 1 < bytes.size();
    const int n = wide ? 2 : 1;
    const CFont& font = wide && script == Script::Big5 ? diplayUIFontFan : diplayUIFont;
    XmbDrawString(dsply, pm.id(), font.m_fontSet, pm.gc(), x, baseline, bytes.data() + i, n);
    const CFont& cell = cells == Script::Big5 ? diplayUIFontFan : diplayUIFont;
    x += XmbTextEscapement(cell.m_fontSet, bytes.data() + i, n);
    i += static_cast<size_t>(n);
  }
  const std::vector<bool> all = pm.Ink();
  int x0 = W, y0 = H, x1 = -1, y1 = -1;
  for (int y = 0; y < H; ++y)
    for (int xx = 0; xx < W; ++xx)
      if (all[static_cast<size_t>(y) * W + xx]) {
        x0 = std::min(x0, xx), y0 = std::min(y0, y);
        x1 = std::max(x1, xx), y1 = std::max(y1, y);
      }
  Glyphs g;
  if (x1 < 0) return g;
  g.w = x1 - x0 + 1;
  g.h = y1 - y0 + 1;
  for (int y = y0; y <= y1; ++y)
    for (int xx = x0; xx <= x1; ++xx) {
      const bool on = all[static_cast<size_t>(y) * W + xx];
      g.ink.push_back(on);
      g.inked += on;
    }
  return g;
}

// The glyphs with n blank columns after their ink.
Glyphs BlankAfter(const Glyphs& g, int n) {
  if (n <= 0 || g.w == 0) return g;
  Glyphs out = g;
  out.w = g.w + n;
  out.ink.clear();
  for (int y = 0; y < g.h; ++y) {
    const auto row = g.ink.begin() + static_cast<std::ptrdiff_t>(y) * g.w;
    out.ink.insert(out.ink.end(), row, row + g.w);
    out.ink.insert(out.ink.end(), static_cast<size_t>(n), false);
  }
  return out;
}

// Where the glyphs stand in the picture: some place where every inked pixel
// of theirs has one colour and every other pixel of their box another.
// "" when found, else the closest place's count of differing pixels.
std::string FindGlyphs(const Pixels& shown, const Glyphs& g) {
  if (g.inked == 0) return "nothing to look for";
  int best = g.w * g.h + 1;
  for (int oy = 0; oy + g.h <= shown.h; ++oy)
    for (int ox = 0; ox + g.w <= shown.w; ++ox) {
      uint32_t ink = 0;
      for (size_t i = 0; i < g.ink.size(); ++i)
        if (g.ink[i]) {
          ink = shown.At(ox + static_cast<int>(i) % g.w, oy + static_cast<int>(i) / g.w);
          break;
        }
      int differ = 0;
      for (int y = 0; y < g.h && differ < best; ++y)
        for (int x = 0; x < g.w; ++x)
          differ += g.ink[static_cast<size_t>(y) * g.w + x] != (shown.At(ox + x, oy + y) == ink);
      if (differ == 0) return "";
      best = std::min(best, differ);
    }
  return "not drawn; the closest place differs in " + std::to_string(best) + " of " +
         std::to_string(g.w * g.h) + " pixels";
}

struct Word {
  const char* keys;
  const char* shown;          // the first candidate, UTF-8
  const char* page;           // the rest of the page, label 2 to the candidate of 0, UTF-8;
                              // nullptr: not checked
  const char* received;       // what the xterm receives, UTF-8
  const char* tip = nullptr;  // a part of the status tip shown, UTF-8
};

// The pages of the words: each candidate whose digit picks it drawn whole.
constexpr char kWomenPage[] = "2 我 3 喔 4 窝 5 握 6 我没 7 我们的 8 我们俩 9 我没有 0 我们自己";
constexpr char kWomenPageBig5[] =
    "2 我 3 喔 4 窩 5 握 6 我沒 7 我們的 8 我們倆 9 我沒有 0 我們自己";
constexpr char kZhongguoPage[] = "2 种过 3 忠告 4 中古 5 中谷 6 钟鼓 7 中 8 种 9 重 0 钟";
constexpr char kZhongguoPageBig5[] = "2 種過 3 忠告 4 中古 5 中谷 6 鍾鼓 7 中 8 種 9 重 0 鍾";

// What the bar's tool tip, menus and the options dialog show in a UI
// language (UTF-8).
struct UiTexts {
  Script glyphs;     // the set the Chinese of panes, menus and dialogs is drawn with
  Script cells;      // the set whose cells space the texts of menus and dialogs
  Script tipCells;   // the same for the bar's tool tip
  const char* help;  // the help cell's tool tip
  std::vector<const char*> mainMenu, preferences, options;
};

const UiTexts kEnglish{Script::Gbk,
                       Script::Big5,
                       Script::Gbk,
                       "Help/Guide",
                       {"Pinyin/Wubi", "Phrase Building", "Clear Input", "Hide the Bar", "Ctrl+J"},
                       {"Input Options...", "Candidate Bar Style..."},
                       {"Input Options", "Number shown:", "Fuzzy PinYin", "OK", "Cancel"}};
const UiTexts kSimplified{Script::Gbk,
                          Script::Gbk,
                          Script::Gbk,
                          "帮助/指南",
                          {"拼音/形码", "组词", "清除输入", "隐藏输入条", "繁体输出"},
                          {"输入选项...", "候选条风格..."},
                          {"输入选项", "每页个数:", "模糊拼音", "全部汉字", "确定", "取消"}};
const UiTexts kTraditional{Script::Big5,
                           Script::Big5,
                           Script::Big5,
                           "幫助/指南",
                           {"拼音/形碼", "組詞", "清除輸入", "隱藏輸入條", "繁體輸出"},
                           {"輸入選項...", "候選條風格..."},
                           {"輸入選項", "每頁個數:", "模糊拼音", "全部漢字", "確定", "取消"}};

// The words typed where the UI speaks simplified Chinese or English, and
// where it speaks traditional Chinese.
const std::vector<Word> kSimplifiedWords = {{"women", "我们", kWomenPage, "我们"},
                                            {"zhongguo", "中国", kZhongguoPage, "中国"}};
// The English UI's status tip is English (the first word's help line).
const std::vector<Word> kEnglishWords = {
    {"women", "我们", kWomenPage, "我们", "Right Alt or Return starts building a word."},
    {"zhongguo", "中国", kZhongguoPage, "中国"}};
const std::vector<Word> kTraditionalWords = {
    {"women", "我們", kWomenPageBig5, "我們", "回車鍵可進入自動組詞"},
    {"zhongguo", "中國", kZhongguoPageBig5, "中國"},
    {"guanyu", "關於", nullptr, "關於"}};

struct Case {
  const char* name;
  ClientKind client;
  const char* profile;  // [Config] lines, "" none
  bool big5Locale;      // kvr runs under LANG=zh_TW.Big5
  const char* start;    // keys after Ctrl+Space
  const UiTexts* ui;
  std::vector<Word> words;
  // "santian" Space: the forecast pane's first saying; "echo" Space: the
  // character chosen in front of the keys of the word being built (UTF-8;
  // null: not looked at).
  const char* forecast;
  const char* chosen;
};

const Case kCases[] = {
    {"english", ClientKind::XtermUtf8, "ChnUI=0\n", false, "", &kEnglish, kEnglishWords, "三夜",
     "额"},
    {"simplified", ClientKind::XtermGbk, "ChnUI=1\n", false, "", &kSimplified, kSimplifiedWords,
     "三夜", "额"},
    {"traditional", ClientKind::XtermBig5, "", true, "", &kTraditional, kTraditionalWords, "三夜",
     "額"},
    // Traditional output switches the UI to traditional Chinese.
    {"simplified_ctrl_j", ClientKind::XtermGbk, "ChnUI=1\n", false, "<C-j>", &kTraditional,
     kTraditionalWords, "三夜", "額"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

using Shown = kvrtest::ScreenWin;

bool IsBar(const XWindowAttributes& a) { return a.width == kBarW && a.height == kBarH; }

// The bar among the popups, or their end.
std::vector<kvrtest::ShownPopup>::const_iterator FindBar(
    const std::vector<kvrtest::ShownPopup>& popups) {
  return std::find_if(popups.begin(), popups.end(),
                      [](const kvrtest::ShownPopup& p) { return IsBar(p.attr); });
}

// The window right under another: the candidate pane under the keys pane
// (under: true) or the status tip under the bar. The pane starts where the
// keys pane starts; a status tip too wide to start at the bar's left edge
// is moved left to stay on the screen, and only lies under the bar.
template <bool kUnderBar>
Shown FindUnder(Display* dpy) {
  const std::vector<kvrtest::ShownPopup> popups = kvrtest::ShownPopups(dpy);
  for (const kvrtest::ShownPopup& above : popups)
    for (const kvrtest::ShownPopup& p : popups)
      if (IsBar(above.attr) == kUnderBar && p.window != above.window &&
          (kUnderBar ? p.attr.x <= above.attr.x && p.attr.x + p.attr.width > above.attr.x
                     : p.attr.x == above.attr.x) &&
          p.attr.y == above.attr.y + above.attr.height)
        return {p.window, p.attr.x, p.attr.y, p.attr.width, p.attr.height};
  return {};
}
Shown FindCandidatePane(Display* dpy) { return FindUnder<false>(dpy); }
Shown FindStatusTip(Display* dpy) { return FindUnder<true>(dpy); }

// The keys pane: the window over the candidate pane.
Shown FindKeysPane(Display* dpy) {
  const std::vector<kvrtest::ShownPopup> popups = kvrtest::ShownPopups(dpy);
  for (const kvrtest::ShownPopup& p : popups)
    for (const kvrtest::ShownPopup& under : popups)
      if (!IsBar(p.attr) && under.window != p.window && under.attr.x == p.attr.x &&
          under.attr.y == p.attr.y + p.attr.height)
        return {p.window, p.attr.x, p.attr.y, p.attr.width, p.attr.height};
  return {};
}

// The forecast pane, alone after a commit: a low window other than the bar
// and the status tip under it.
Shown FindForecast(Display* dpy) {
  const std::vector<kvrtest::ShownPopup> popups = kvrtest::ShownPopups(dpy);
  const auto bar = FindBar(popups);
  for (const kvrtest::ShownPopup& p : popups) {
    // The status tip lies under the bar, moved left when too wide to start
    // at the bar's left edge (FindUnder).
    const bool tip = bar != popups.end() && p.attr.x <= bar->attr.x &&
                     p.attr.x + p.attr.width > bar->attr.x &&
                     p.attr.y == bar->attr.y + bar->attr.height;
    if (!IsBar(p.attr) && !tip && p.attr.height < 60)
      return {p.window, p.attr.x, p.attr.y, p.attr.width, p.attr.height};
  }
  return {};
}

// The bar's tool tip: a low window at the bar's top or bottom edge, not the
// status tip under the bar.
Shown FindToolTip(Display* dpy) {
  const std::vector<kvrtest::ShownPopup> popups = kvrtest::ShownPopups(dpy);
  const auto bar = FindBar(popups);
  if (bar == popups.end()) return {};
  const XWindowAttributes& b = bar->attr;
  for (const kvrtest::ShownPopup& p : popups) {
    const XWindowAttributes& a = p.attr;
    if (!IsBar(a) && a.x != b.x && a.height <= 40 &&
        (a.y + a.height == b.y || a.y == b.y + b.height))
      return {p.window, a.x, a.y, a.width, a.height};
  }
  return {};
}

// A menu: a shown popup of 60 by 60 up to 400 wide; a dialog: one wider.
template <int kMinW, int kMaxW>
Shown FindWider(Display* dpy) {
  for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(dpy))
    if (!IsBar(p.attr) && p.attr.width >= kMinW && p.attr.width <= kMaxW && p.attr.height >= 60)
      return {p.window, p.attr.x, p.attr.y, p.attr.width, p.attr.height};
  return {};
}
Shown FindMenu(Display* dpy) { return FindWider<60, 400>(dpy); }
Shown FindDialog(Display* dpy) { return FindWider<401, 100000>(dpy); }

bool Type(Display* dpy, const std::string& script) {
  std::vector<kvrtest::ScriptKey> keys;
  return kvrtest::ParseKeyScript(script, &keys) &&
         kvrtest::TypeKeys(dpy, keys, kvrtest::Pace::Strokes);
}

// Waits up to 10 s for cat to have written n lines; the file.
std::string Lines(const kvrtest::CatXterm& xterm, size_t n) {
  std::string text;
  for (int i = 0; i < 200; ++i) {
    text = xterm.Text();
    if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= n) break;
    Sleep(50);
  }
  return text;
}

class UiLanguages : public UiFontTests<Case> {};

}  // namespace

TEST_P(UiLanguages, PanesMenusAndDialogsShowTheLanguagesGlyphs) {
  ASSERT_EQ(s_fonts, 1) << "the UI font sets";
  const Case& c = GetParam();
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Prepare()) << kvr.Log();
  if (*c.profile)
    kvrtest::WriteFileText(kvr.File("kvr.ini"), std::string("[Config]\n") + c.profile);
  std::vector<std::pair<std::string, std::string>> env;
  if (c.big5Locale) env = {{"LANG", "zh_TW.Big5"}, {"LC_ALL", "zh_TW.Big5"}};
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrUi"), 60000, env)) << kvr.Log();
  kvrtest::CatXterm xterm;
  ASSERT_TRUE(xterm.Start(c.client, kvr.Name(), "60x8+0+0")) << xterm.Diagnosis();
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  Sleep(200);
  kvrtest::FocusWindow(dpy, xterm.Win());
  ASSERT_TRUE(Type(dpy, std::string("<C-space>") + c.start));
  for (int i = 0; i < 100 && kvrtest::ShownWindowsOfSize(dpy, kBarW, kBarH).size() != 1; ++i)
    Sleep(50);
  ASSERT_EQ(kvrtest::ShownWindowsOfSize(dpy, kBarW, kBarH).size(), 1u) << "the bar";

  std::string received;
  size_t lines = 0;
  for (const Word& w : c.words) {
    SCOPED_TRACE(w.keys);
    ASSERT_TRUE(Type(dpy, w.keys));
    Pixels px;
    const Shown pane = kvrtest::SettledWin(dpy, FindCandidatePane, &px);
    ASSERT_NE(pane.w, None) << "no candidate pane";
    const std::string shot = std::string("ui_") + c.name + "_" + w.keys;
    EXPECT_EQ(kvrtest::SaveWindowShot(dpy, pane.w, shot, pane.width, pane.height), "");
    EXPECT_EQ(kvrtest::SaveScreen(dpy, shot + "_screen", 640, 240), "");
    EXPECT_EQ(FindGlyphs(px, DrawExpected(w.shown, c.ui->glyphs, c.ui->glyphs)), "") << w.shown;
    if (w.page) {
      EXPECT_EQ(FindGlyphs(px, DrawExpected(w.page, c.ui->glyphs, c.ui->glyphs)), "") << w.page;
    }
    if (w.tip) {
      Pixels tipPx;
      const Shown tip = kvrtest::SettledWin(dpy, FindStatusTip, &tipPx);
      ASSERT_NE(tip.w, None) << "no status tip";
      EXPECT_EQ(kvrtest::SaveWindowShot(dpy, tip.w, shot + "_tip", tip.width, tip.height), "");
      EXPECT_EQ(FindGlyphs(tipPx, DrawExpected(w.tip, c.ui->glyphs, c.ui->glyphs)), "") << w.tip;
    }
    ASSERT_TRUE(Type(dpy, "<space><Return>"));
    received += kvrtest::Recode(w.received, kvrtest::ClientCharset(c.client)) + "\n";
    EXPECT_EQ(Lines(xterm, ++lines), received) << kvrtest::Escaped(xterm.Text());
  }

  // The panes that show characters of their own: the forecast after a
  // commit, and the character chosen for a word being built.
  // The chosen character stands clear of the keys after it: blank columns
  // follow its ink.
  struct Extra {
    const char* name;
    const char* keys;
    Shown (*find)(Display*);
    const char* text;
    int clear;  // blank columns after the text's ink
  } const extras[] = {{"forecast", "santian<space>", FindForecast, c.forecast, 0},
                      {"chosen", "echo<space>", FindKeysPane, c.chosen, 2}};
  for (const Extra& x : extras) {
    if (!x.text) continue;
    SCOPED_TRACE(x.name);
    ASSERT_TRUE(Type(dpy, x.keys));
    Pixels px;
    const Shown shown = kvrtest::SettledWin(dpy, x.find, &px);
    ASSERT_NE(shown.w, None) << "not shown";
    EXPECT_EQ(kvrtest::SaveWindowShot(dpy, shown.w, std::string("ui_") + c.name + "_" + x.name,
                                      shown.width, shown.height),
              "");
    EXPECT_EQ(FindGlyphs(px, BlankAfter(DrawExpected(x.text, c.ui->glyphs, c.ui->glyphs), x.clear)),
              "")
        << x.text;
  }
  ASSERT_TRUE(Type(dpy, "<Escape>"));

  // The tool tip of the bar's help cell, where the pointer rests.
  const std::vector<kvrtest::ShownPopup> popups = kvrtest::ShownPopups(dpy);
  const auto bar = FindBar(popups);
  ASSERT_NE(bar, popups.end()) << "the bar";
  for (int dx : {0, 2})
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), bar->attr.x + 130 + dx, bar->attr.y + 11, 0);
  XSync(dpy, False);
  {
    SCOPED_TRACE("tool tip");
    Pixels px;
    const Shown tip = kvrtest::SettledWin(dpy, FindToolTip, &px);
    ASSERT_NE(tip.w, None) << "not shown";
    EXPECT_EQ(kvrtest::SaveWindowShot(dpy, tip.w, std::string("ui_") + c.name + "_tool_tip",
                                      tip.width, tip.height),
              "");
    EXPECT_EQ(FindGlyphs(px, DrawExpected(c.ui->help, c.ui->glyphs, c.ui->tipCells)), "")
        << c.ui->help;
  }

  // The main menu (the bar's first cell), then the preferences menu (its
  // gear cell), whose first row opens the options dialog.
  const UiTexts& ui = *c.ui;
  struct Step {
    const char* name;
    int cellX;  // the bar's cell clicked; 0: the last menu's first row chosen
    Shown (*find)(Display*);
    const std::vector<const char*>* texts;
  } const steps[] = {{"main_menu", 10, FindMenu, &ui.mainMenu},
                     {"preferences_menu", 110, FindMenu, &ui.preferences},
                     {"options", 0, FindDialog, &ui.options}};
  Shown last;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.cellX) {
      if (last.w != None) {
        kvrtest::SendKeyTo(dpy, last.w, XK_Escape);
        ASSERT_TRUE(kvrtest::WaitWinGone(dpy, last.w));
        // The bar's menu cells do nothing for a while after a menu went.
        Sleep(static_cast<int>(kMenuReopenMs) + 200);
      }
      const std::vector<kvrtest::ShownPopup> shown = kvrtest::ShownPopups(dpy);
      const auto bar = FindBar(shown);
      ASSERT_NE(bar, shown.end()) << "the bar";
      kvrtest::ClickRootAt(dpy, bar->attr.x + step.cellX, bar->attr.y + 10);
    } else {
      kvrtest::SendKeyTo(dpy, last.w, XK_Return);
    }
    Pixels px;
    last = kvrtest::SettledWin(dpy, step.find, &px);
    ASSERT_NE(last.w, None) << "not shown";
    EXPECT_EQ(kvrtest::SaveWindowShot(dpy, last.w, std::string("ui_") + c.name + "_" + step.name,
                                      last.width, last.height),
              "");
    for (const char* text : *step.texts)
      EXPECT_EQ(FindGlyphs(px, DrawExpected(text, ui.glyphs, ui.cells)), "") << text;
  }
  XCloseDisplay(dpy);
  kvr.Stop();
}

INSTANTIATE_TEST_SUITE_P(Languages, UiLanguages, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

namespace {

// kvr under a locale of traditional Chinese that is not Big5, as a
// zh_TW.UTF-8 user runs it: Ctrl+J turns on traditional output and the
// traditional UI, kvr is restarted, and "women" is typed into a new UTF-8
// xterm. The UI stays traditional and the output starts simplified again;
// the candidate pane must show what Space sends (it showed 我們 and Space
// sent 我们).
class UiAfterRestart : public UiFontTests<const char*> {};

TEST_P(UiAfterRestart, TheCandidatePaneShowsWhatSpaceSends) {
  ASSERT_EQ(s_fonts, 1) << "the UI font sets";
  const std::vector<std::pair<std::string, std::string>> env = {{"LANG", GetParam()},
                                                                {"LC_ALL", GetParam()}};
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrRestart"), 60000, env)) << kvr.Log();
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  {
    kvrtest::CatXterm xterm;
    ASSERT_TRUE(xterm.Start(ClientKind::XtermUtf8, kvr.Name(), "60x8+0+0")) << xterm.Diagnosis();
    ASSERT_TRUE(kvr.Focus(dpy, xterm.Win())) << kvr.Log();
    // Ctrl+J, then a word that shows it took effect before kvr stops.
    ASSERT_TRUE(Type(dpy, "<C-space><C-j>women<space><Return>"));
    EXPECT_EQ(Lines(xterm, 1), "我們\n") << kvrtest::Escaped(xterm.Text());
  }
  const int status = kvr.Stop();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string profile = kvrtest::ReadFileText(kvr.File("kvr.ini"));
  ASSERT_NE(profile.find("ChnUI=2"), std::string::npos) << profile;

  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrRestart"), 60000, env)) << kvr.Log();
  kvrtest::CatXterm xterm;
  ASSERT_TRUE(xterm.Start(ClientKind::XtermUtf8, kvr.Name(), "60x8+0+0")) << xterm.Diagnosis();
  ASSERT_TRUE(kvr.Focus(dpy, xterm.Win())) << kvr.Log();
  ASSERT_TRUE(Type(dpy, "<C-space>women"));
  Pixels px;
  const Shown pane = kvrtest::SettledWin(dpy, FindCandidatePane, &px);
  ASSERT_NE(pane.w, None) << "no candidate pane";
  EXPECT_EQ(kvrtest::SaveWindowShot(dpy, pane.w, "ui_after_restart_women", pane.width, pane.height),
            "");
  const bool simplified = FindGlyphs(px, DrawExpected("我们", Script::Gbk, Script::Gbk)).empty();
  const bool traditional = FindGlyphs(px, DrawExpected("我們", Script::Big5, Script::Big5)).empty();
  ASSERT_NE(simplified, traditional) << "the pane shows one form of the word";
  ASSERT_TRUE(Type(dpy, "<space><Return>"));
  const std::string shown = simplified ? "我们\n" : "我們\n";
  EXPECT_EQ(Lines(xterm, 1), shown) << kvrtest::Escaped(xterm.Text());
  // The output starts from the locale again, and the pane follows it.
  EXPECT_TRUE(simplified);
  XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(Restart, UiAfterRestart, ::testing::Values("zh_TW.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>&) {
                           return std::string("zh_TW_UTF8");
                         });

}  // namespace
