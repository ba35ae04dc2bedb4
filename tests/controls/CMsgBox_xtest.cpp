// The message box from the shipped script (dialog 112 of Jux.rc), run on the
// private Xvfb and answered by a user on a second connection.
#include "tests/controls/DialogTestApp.h"

#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/ABtn.h"
#include "controls/CMsgBox.h"
#include "controls/CtrlConsts.h"
#include "tests/support/Screenshot.h"

// Every test in this binary shares one DialogTestApp; it is built on the first call, so the
// environment and the tests reach the same object.
DialogTestApp& TheApp() {
  static DialogTestApp app;
  return app;
}
// Registering DialogEnv at static initialisation puts it in place before any test runs; gtest
// takes ownership of the new object.
static auto* const kEnv = ::testing::AddGlobalTestEnvironment(new DialogEnv);

namespace {

// The box that has the focus (the focus sits on one of its buttons).
CMsgBox* ShownBox() {
  // The focus window is looked up as an AWnd; when it is not a CMsgBox (usually one of its
  // buttons), one step to the parent finds the box. This gives null if neither the focused window
  // nor its direct parent is a box.
  unsigned long focus = 0;
  int revert = 0;
  XGetInputFocus(dsply, &focus, &revert);
  AWnd* w = AfcFindWnd(focus);
  if (w && !dynamic_cast<CMsgBox*>(w)) w = w->m_pParent;
  return dynamic_cast<CMsgBox*>(w);
}

// This only works from a queued step, while a box's own loop is running; the ASSERTs end the step
// early if no box or button is there, or if the button is hidden.
void ClickButton(int id) {
  CMsgBox* box = ShownBox();
  ASSERT_NE(box, nullptr);
  AWnd* btn = box->GetCtrl(id);
  ASSERT_NE(btn, nullptr);
  ASSERT_EQ(IsWinShown(btn->m_hWnd), 1) << "button " << id << " is not shown";
  // The click lands in the middle of the button, in the button window's own coordinates.
  TheApp().ClickAt(btn->m_hWnd, btn->m_szWin.cx / 2, btn->m_szWin.cy / 2);
}

class MsgBoxTest : public ::testing::Test {
 protected:
  // Steps or a fired watchdog left by the previous test would otherwise act on this test's box.
  void SetUp() override {
    ASSERT_NE(TheApp().user, nullptr);
    TheApp().steps.clear();
    TheApp().watchdogFired = false;
  }
  void TearDown() override {
    EXPECT_FALSE(TheApp().watchdogFired) << "the box outlived its script";
  }
  DialogTestApp& app = TheApp();
};

TEST_F(MsgBoxTest, ShippedTemplateHasTheFourHiddenButtons) {
  ADialog dlg(kMsgBoxDlgId, nullptr);
  ASSERT_EQ(dlg.Create(), 1);
  for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
    SCOPED_TRACE(id);
    ASSERT_NE(dlg.GetCtrl(id), nullptr);
    EXPECT_EQ(dlg.GetCtrl(id)->m_nType, kCtrlPushButton);
    EXPECT_EQ(IsWinShown(dlg.GetCtrlWin(id)), 0);
  }
  dlg.Destroy();
}

TEST_F(MsgBoxTest, ButtonsEndTheBoxWithTheirCodes) {
  struct Case {
    int type;
    int button;
    int want;
  } const cases[] = {
      {kMsgBoxOk, IDOK, 1},       {kMsgBoxYesNo, IDYES, 6},       {kMsgBoxYesNo, IDNO, 7},
      {kMsgBoxOkCancel, IDOK, 1}, {kMsgBoxOkCancel, IDCANCEL, 2},
  };
  // Each case queues its click before ChMsgbox enters the box's loop, and the loop runs the step.
  // The expected codes are 1 for OK, 2 for Cancel, 6 for Yes and 7 for No.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " button " << c.button);
    app.Then([&] { ClickButton(c.button); });
    EXPECT_EQ(ChMsgbox("Continue?", c.type, 1, -1), c.want);
  }
}

TEST_F(MsgBoxTest, EscapeGives2EvenForYesNo) {
  // Escape is expected to give 2 even though a Yes/No box shows no Cancel button.
  app.Then([&] { app.Key(XK_Escape); });
  EXPECT_EQ(ChMsgbox("Really?", kMsgBoxYesNo, 1, IDYES), 2);
}

TEST_F(MsgBoxTest, ReturnPressesTheDefaultButton) {
  app.Then([&] { app.Key(XK_Return); });
  EXPECT_EQ(ChMsgbox("Done.", kMsgBoxOk, 1, -1), 1);
  // The last argument names the default button, so IDNO should hold the focus when the step runs.
  app.Then([&] {
    CMsgBox* box = ShownBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_nFocusID, IDNO);
    app.Key(XK_Return);
  });
  EXPECT_EQ(ChMsgbox("Keep it?", kMsgBoxYesNo, 1, IDNO), 7);
  // ChMsgbox2 sets no default button: Return acts on the focused one, the
  // first shown button.
  app.Then([&] { app.Key(XK_Return); });
  EXPECT_EQ(ChMsgbox2("Error%d: Cannot open file[%s]!", kMsgBoxYesNo, 1, 3, "x.dic"), 6);
}

TEST_F(MsgBoxTest, BoxSizesItselfToTheTextAndPlacesItsButtons) {
  app.Then([&] {
    CMsgBox* box = ShownBox();
    ASSERT_NE(box, nullptr);
    const CSize sz = GetWinSize(box->m_hWnd);
    AWnd* yes = box->GetCtrl(IDYES);
    AWnd* no = box->GetCtrl(IDNO);
    // With bh = 24, the Yes button's top should be sz.cy - 36; with bw = 60, No should start 80
    // pixels right of Yes.
    const int bw = yes->m_szWin.cx, bh = yes->m_szWin.cy;
    EXPECT_GE(sz.cx, 3 * bw);
    EXPECT_EQ(yes->m_rcWin.top, sz.cy - 3 * bh / 2);
    EXPECT_EQ(no->m_rcWin.left - yes->m_rcWin.left, 4 * bw / 3);
    EXPECT_EQ(IsWinShown(box->GetCtrlWin(IDOK)), 0);
    EXPECT_EQ(IsWinShown(box->GetCtrlWin(IDCANCEL)), 0);
    CRect rc;
    GetWinRect(box->m_hWnd, &rc);
    // The box is expected to be centred on a screen 1280 pixels wide.
    EXPECT_EQ(rc.left, (1280 - sz.cx) / 2);
    app.Key(XK_Escape);
  });
  // The result is not checked here; the step only inspects the layout and closes the box with
  // Escape.
  ChMsgbox("Short", kMsgBoxYesNo, 1, -1);
  const std::string longText(120, 'W');
  app.Then([&] {
    CMsgBox* box = ShownBox();
    ASSERT_NE(box, nullptr);
    const CSize text = ChnBmpStrExtent(box->m_strMsg, 0, 16, 16, 16);
    const int bh = box->GetCtrl(IDOK)->m_szWin.cy;
    // The width is the text's extent plus one button height of margin on each side. For example, a
    // 960-pixel text with bh = 24 gives 1008.
    EXPECT_EQ(GetWinSize(box->m_hWnd).cx, text.cx + 2 * bh);
    app.Key(XK_Escape);
  });
  ChMsgbox(longText.c_str(), kMsgBoxOk, 1, -1);
}

// A text far wider than the screen (the help text of new words is) is
// broken into lines between words or characters: the box stays inside the
// screen, every line fits it, and no character is lost.
TEST_F(MsgBoxTest, TextWiderThanTheScreenWrapsAndTheBoxStaysOnIt) {
  const std::string words =
      "When you input new word using ZuCi method,the new word will be entered in dictionary "
      "automatically.To enter new word:type in new word's complete PinYin, then type <Enter>.";
  // 中国人民 (GBK), twenty times: no blank to break at.
  std::string chinese;
  for (int i = 0; i < 20; ++i) chinese += "\xd6\xd0\xb9\xfa\xc8\xcb\xc3\xf1";
  // Both the English words and the blank-free Chinese run must wrap, each in its own box.
  for (const bool isWords : {true, false}) {
    const std::string& text = isWords ? words : chinese;
    SCOPED_TRACE(text.substr(0, 20));
    const char* shot = isWords ? "msgbox_wrapped_words" : "msgbox_wrapped_chinese";
    app.Then([&] {
      CMsgBox* box = ShownBox();
      ASSERT_NE(box, nullptr);
      CRect rc, work;
      GetWinRect(box->m_hWnd, &rc);
      GetWindowsWorkArea(&work);
      EXPECT_GE(rc.left, work.left);
      EXPECT_GE(rc.top, work.top);
      EXPECT_LE(rc.right, work.right);
      EXPECT_LE(rc.bottom, work.bottom);
      EXPECT_GE(box->m_lines.size(), 2u);
      std::string joined;
      for (const std::string& line : box->m_lines) {
        // Each line plus the text inset on both sides must fit the window's width.
        EXPECT_LE(ChBmpStrWidth(line.c_str(), 16, 16, kChStrAuto, GetWinLang(box->m_hWnd)) +
                      2 * box->m_ptText.x,
                  rc.Width())
            << line;
        joined += line;
      }
      // Blanks are removed from both strings before comparing, so breaking at a space may drop it;
      // any other lost or repeated character still fails.
      std::string squeezed;
      for (char c : text)
        if (c != ' ') squeezed += c;
      std::string joinedSqueezed;
      for (char c : joined)
        if (c != ' ') joinedSqueezed += c;
      EXPECT_EQ(joinedSqueezed, squeezed);
      // The buttons stay under the last line.
      AWnd* ok = box->GetCtrl(IDOK);
      // The top of the last line is the caption, the text offset, 3 pixels and one line step for
      // each earlier line; OK must sit at least 16 pixels below that.
      const int lastTop = box->m_nCaptionH + box->m_ptText.y + 3 +
                          static_cast<int>(box->m_lines.size() - 1) * box->m_nLineStep;
      EXPECT_GE(ok->m_rcWin.top, lastTop + 16);
      // The test expects SaveWindowShot to return an empty string.
      EXPECT_EQ(kvrtest::SaveWindowShot(dsply, box->m_hWnd, shot, rc.Width(), rc.Height()), "");
      ClickButton(IDOK);
    });
    EXPECT_EQ(ChMsgbox(text.c_str(), kMsgBoxOk, 1, -1), 1);
  }
}

// Writes the window as a PPM picture, for a person to look at.
void SavePpm(unsigned long window, const char* path) {
  // Each pixel is unpacked as 0xRRGGBB, so the picture is faithful only for a 24-bit true-colour
  // visual; if the image cannot be read, the file is left empty.
  const CSize sz = GetWinSize(window);
  XImage* img = XGetImage(dsply, window, 0, 0, sz.cx, sz.cy, AllPlanes, ZPixmap);
  FILE* f = std::fopen(path, "wb");
  if (img && f) {
    std::fprintf(f, "P6\n%d %d\n255\n", img->width, img->height);
    for (int y = 0; y < img->height; ++y)
      for (int x = 0; x < img->width; ++x) {
        const unsigned long p = XGetPixel(img, x, y);
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                      static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, f);
      }
  }
  if (f) std::fclose(f);
  if (img) XDestroyImage(img);
}

// Counts the pixels of the box's text line that are not the face colour.
int InkInTextLine(CMsgBox* box) {
  const CSize sz = GetWinSize(box->m_hWnd);
  // The band runs from 3 pixels under the caption to the OK button's top, inset 3 pixels left and
  // right, so the frame and buttons are not counted.
  const int top = box->m_nCaptionH + 3;
  const int height = box->GetCtrl(IDOK)->m_rcWin.top - top;
  XImage* img = XGetImage(dsply, box->m_hWnd, 3, top, sz.cx - 6, height, AllPlanes, ZPixmap);
  if (!img) return -1;
  int ink = 0;
  for (int y = 0; y < img->height; ++y)
    for (int x = 0; x < img->width; ++x) ink += XGetPixel(img, x, y) == 0x000000UL;
  XDestroyImage(img);
  return ink;
}

TEST_F(MsgBoxTest, ChineseTextDrawsItsGlyphs) {
  ASSERT_TRUE(DialogEnv::fontsOk) << "the UI font sets could not be created";
  int chinese = -1, empty = -1;
  app.Then([&] {
    CMsgBox* box = ShownBox();
    ASSERT_NE(box, nullptr);
    chinese = InkInTextLine(box);
    // Setting KVR_MSGBOX_SHOT to a path saves the shown box for inspection.
    if (const char* shot = std::getenv("KVR_MSGBOX_SHOT")) SavePpm(box->m_hWnd, shot);
    ClickButton(IDOK);
  });
  // "中文输入法" (GBK)
  EXPECT_EQ(ChMsgbox("\xd6\xd0\xce\xc4\xca\xe4\xc8\xeb\xb7\xa8", kMsgBoxOk, 1, -1), 1);
  app.Then([&] {
    CMsgBox* box = ShownBox();
    ASSERT_NE(box, nullptr);
    empty = InkInTextLine(box);
    ClickButton(IDOK);
  });
  EXPECT_EQ(ChMsgbox("", kMsgBoxOk, 1, -1), 1);
  // The empty text is the baseline: no black pixels at all. The Chinese text must give more than
  // 100, that is over 20 per character.
  EXPECT_EQ(empty, 0);
  EXPECT_GT(chinese, 5 * 20) << "five characters drawn as glyphs";
}

}  // namespace
