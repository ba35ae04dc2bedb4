// The '&' marks of control texts: what is shown, which character is
// underlined and which key is the control's shortcut.
#include "controls/Mnemonic.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace {

TEST(Mnemonic, TextsWithMarks) {
  const struct {
    const char* text;
    const char* shown;
    int underline;
    char letter;
  } cases[] = {
      {"&Yes", "Yes", 0, 'Y'},
      {"&No", "No", 0, 'N'},
      {"Find in &Result", "Find in Result", 8, 'R'},
      {"Show coding &tips", "Show coding tips", 12, 'T'},
      {"&Reorder...", "Reorder...", 0, 'R'},
      {"OK", "OK", -1, 0},
      {"", "", -1, 0},
      {"A && B", "A & B", -1, 0},                               // a doubled mark is one '&'
      {"&&&Save", "&Save", 1, 'S'},                             // then a mark
      {"Trailing &", "Trailing ", -1, 0},                       // a mark with nothing after it
      {"&One &Two", "One Two", 0, 'O'},                         // only the first mark counts
      {"Step &2", "Step 2", 5, '2'},                            // a digit
      {"&-dash", "-dash", 0, 0},                                // underlined, but no key types it
      {"\xB2\xE9\xD5\xD2(&F)", "\xB2\xE9\xD5\xD2(F)", 5, 'F'},  // 查找(&F)
      // A GBK character whose trail byte is '&' (0x26 is no trail byte in
      // GBK, but a broken text must not lose it): 0x81 0x26 stays whole.
      {"\x81&x", "\x81&x", -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const MnemonicText m = SplitMnemonic(c.text);
    EXPECT_EQ(m.shown, c.shown);
    EXPECT_EQ(m.underline, c.underline);
    EXPECT_EQ(m.letter, c.letter);
    EXPECT_EQ(MnemonicLetter(c.text), c.letter);
  }
  EXPECT_EQ(SplitMnemonic(nullptr).shown, "");
}

TEST(Mnemonic, KeysThatTypeAShortcut) {
  const struct {
    unsigned long keysym;
    char letter;
  } cases[] = {{XK_y, 'Y'}, {XK_Y, 'Y'},    {XK_r, 'R'},   {XK_2, '2'},    {XK_minus, 0},
               {XK_F1, 0},  {XK_Return, 0}, {XK_space, 0}, {XK_Escape, 0}, {0x4e2d, 0}};
  for (const auto& c : cases) EXPECT_EQ(ShortcutOfKeySym(c.keysym), c.letter) << c.keysym;
}

}  // namespace
