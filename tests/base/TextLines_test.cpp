#include "base/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Widths as a bitmap font gives them: 8 for an ASCII character, 16 for a
// double-byte one.
int CellWidth(const char*, int n) { return n == 2 ? 16 : 8; }

#define ZHONG "\xD6\xD0"  // 中 in GBK
#define GUO "\xB9\xFA"    // 国
#define REN "\xC8\xCB"    // 人

}  // namespace

TEST(TextLines, BreaksBetweenCharactersAtBlanksAndLineFeeds) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  } const cases[] = {
      {"", 100, {""}},
      {"short", 100, {"short"}},
      // Exactly full, then one byte over.
      {ZHONG GUO, 32, {ZHONG GUO}},
      {ZHONG GUO, 31, {ZHONG, GUO}},
      // A line never splits a character, whatever its trail byte looks
      // like ('A' is a trail byte here).
      {"\x81\x41\x81\x41\x81\x41", 40, {"\x81\x41\x81\x41", "\x81\x41"}},
      // Chinese then ASCII across the edge.
      {ZHONG GUO REN "ab", 40, {ZHONG GUO, REN "ab"}},
      // ASCII words stay whole; the blank at the break goes.
      {"one two three", 64, {"one two", "three"}},
      {"one  two", 32, {"one", "two"}},
      // A word longer than a line is cut between characters.
      {"abcdefghij", 32, {"abcd", "efgh", "ij"}},
      // Line feeds end lines (a CR before them too).
      {"a\nb\r\nc", 100, {"a", "b", "c"}},
      {"a\n\nb", 100, {"a", "", "b"}},
      // Narrower than one character: one character a line, never stuck.
      {ZHONG GUO, 4, {ZHONG, GUO}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.width));
    EXPECT_EQ(BreakLines(c.text, c.width, CellWidth), c.lines);
  }
}

TEST(TextLines, EveryLineFitsAndNothingIsLost) {
  // A long mixed text: every line fits, and the lines with the dropped
  // blanks put back are the text.
  std::string text;
  for (int i = 0; i < 40; ++i) text += i % 3 ? ZHONG GUO : "word ";
  for (int width : {16, 40, 100, 333}) {
    const std::vector<std::string> lines = BreakLines(text, width, CellWidth);
    std::string joined, squeezed;
    for (const std::string& l : lines) {
      int w = 0;
      for (size_t i = 0; i < l.size();) {
        const int n = gbk::CharBytes(l.data(), static_cast<int>(l.size()), static_cast<int>(i));
        w += CellWidth(nullptr, n);
        i += static_cast<size_t>(n);
      }
      EXPECT_LE(w, width) << l;
      joined += l;
    }
    for (char ch : text)
      if (ch != ' ') squeezed += ch;
    std::string joinedSqueezed;
    for (char ch : joined)
      if (ch != ' ') joinedSqueezed += ch;
    EXPECT_EQ(joinedSqueezed, squeezed) << width;
  }
}
