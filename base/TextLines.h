// TextLines.h: breaking GBK text into lines that fit a width, always
// between characters: at a line feed, else before the character that would
// pass the width, or after the last blank of the line when it has one (an
// ASCII word stays whole). Every line holds at least one character, so a
// width narrower than one character still ends; blanks at a break are
// dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/GbkBytes.h"

// width(const char* bytes, int n) is the width of the one character of n
// bytes; a line's width is the sum of its characters' widths.
template <class CharWidth>
std::vector<std::string> BreakLines(std::string_view text, int maxWidth, CharWidth&& width) {
  std::vector<std::string> lines;
  const int len = static_cast<int>(text.size());
  int start = 0, i = 0, used = 0, lastBlank = -1;
  auto newLine = [&](int end, int next) {
    lines.emplace_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    while (next < len && text[static_cast<size_t>(next)] == ' ') ++next;
    start = i = next;
    used = 0;
    lastBlank = -1;
  };
  while (i < len) {
    const char c = text[static_cast<size_t>(i)];
    if (c == '\n') {
      const int end = i > start && text[static_cast<size_t>(i - 1)] == '\r' ? i - 1 : i;
      lines.emplace_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
      start = i = i + 1;
      used = 0;
      lastBlank = -1;
      continue;
    }
    const int n = gbk::CharBytes(text.data(), len, i);
    const int w = width(text.data() + i, n);
    if (used + w > maxWidth && i > start) {
      if (lastBlank > start) {
        int end = lastBlank;
        while (end > start && text[static_cast<size_t>(end - 1)] == ' ') --end;
        newLine(end, lastBlank + 1);
      } else {
        newLine(i, i);
      }
      continue;
    }
    if (c == ' ') lastBlank = i;
    used += w;
    i += n;
  }
  if (start < len || lines.empty()) lines.emplace_back(text.substr(static_cast<size_t>(start)));
  return lines;
}
