/*
 * Lays a byte string out one character at a time on an abstract canvas. A lead byte followed by a
 * trail byte makes one double-byte character; any other byte stands alone. When the style asks for
 * Big5, a GBK character is converted through the style's table, and HouFixUp may change the
 * result. Each character is measured, drawn at a running x and added to the result. MeasureChStr
 * runs the same walk on a canvas that only measures, so width and drawing cannot drift apart. A
 * HouFixUp is local to one walk, so no state is carried from one string to the next.
 */
#include "framework/internal/ChStrLayout.h"

#include <cstring>

#include "base/ChnChar.h"
#include "framework/CFont.h"
#include "framework/CWinApp.h"

namespace afc {

namespace {

constexpr uint16_t kBig5Hou = 0xA65A;                // 后, the empress
constexpr uint16_t kBig5Hou2 = 0xABE1;               // 後, after
constexpr uint16_t kBig5Huang = 0xACD3;              // 皇
constexpr uint16_t kBig5Mu = 0xA5C0;                 // 母
constexpr uint16_t kBig5Tai = 0xA4D3;                // 太
constexpr unsigned char kGbkGong[2] = {0xB9, 0xAC};  // 宫
constexpr uint16_t kNoBig5 = 0xA1BC;                 // the table's "none", also □
constexpr uint16_t kGbkSquare = 0xA1F5;              // □, whose Big5 form is 0xA1BC

// A lead byte starts a double-byte character only when a trail byte
// follows; a lead byte at the very end is one byte (the walk never reads
// past the terminating NUL).
bool IsDoubleAt(const unsigned char* s, size_t len, size_t i, int big5) {
  return IsChnChar(s[i], 1, big5) && i + 1 < len;
}

}  // namespace

// Only the table's 后 can change; every other code passes through unchanged but is still recorded
// as P.
uint16_t HouFixUp::Next(const unsigned char* text, size_t len, size_t i, uint16_t big5) {
  uint16_t code = big5;
  if (big5 == kBig5Hou) {
    // P lies exactly two bytes back, so it is the character right before this one.
    const bool afterHuangOrMu =
        i >= 2 && m_p.pos == i - 2 && (m_p.code == kBig5Huang || m_p.code == kBig5Mu);
    const bool inHuangTaiHou =
        i >= 4 && m_q.pos == i - 4 && m_q.code == kBig5Huang && m_p.code == kBig5Tai;
    // The bytes after this one are still the GBK text, so 宫 is compared in its GBK form; len - i
    // >= 4 keeps text[i + 3] inside the string.
    const bool beforeGong =
        len - i >= 4 && text[i + 2] == kGbkGong[0] && text[i + 3] == kGbkGong[1];
    // Example: with P at 4 and this character at 6 (adjacent) or at 7 (one ASCII byte between),
    // this is true; at 8 it is false.
    const bool closeAfterConverted = i >= 1 && m_p.pos + 2 >= i;
    const bool chineseFollows = i + 2 < len && text[i + 2] >= 0x80;
    if (!afterHuangOrMu && !inHuangTaiHou && !beforeGong && (closeAfterConverted || chineseFollows))
      code = kBig5Hou2;
  }
  // Q takes the old P before P takes this character, so the two remembered characters stay in
  // order.
  m_q = m_p;
  m_p = Seen{i, code};
  return code;
}

CSize LayOutChStr(IChStrCanvas& canvas, const ChStrStyle& style, int x, int y, const char* text,
                  int cellW, int cellH, const CRect* clip, int stopAtClip) {
  CSize total(0, 0);
  if (!text) return total;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const size_t len = std::strlen(text);
  int mode = style.mode;
  // In auto mode an English window switches to GBK fonts as soon as the text holds Chinese.
  if (mode == kChStrAuto && style.lang == kUILangEnglish && HasChnChar(text, 0)) mode = kChStrGbk;
  const int big5Text = style.textIsGbk ? 0 : 1;
  const bool wantBig5 = !style.installer && style.textIsGbk &&
                        (mode == kChStrBig5 || (mode == kChStrAuto && style.lang == kUILangBig5));
  // An explicit GBK or Big5 mode wins; otherwise only a GBK window gets the GBK set, and every
  // other language, -1 included, gets Big5.
  const FontSetId chosen = mode == kChStrGbk          ? FontSetId::kGbk
                           : mode == kChStrBig5       ? FontSetId::kBig5
                           : style.lang == kUILangGbk ? FontSetId::kGbk
                                                      : FontSetId::kBig5;
  const int ascent = canvas.GbkAscent();
  const int x0 = x;
  HouFixUp fixUp;
  for (size_t i = 0; i < len; ++i) {
    CSize cell(cellW, cellH);
    // A tab draws nothing but still takes the default cell of cellW by cellH.
    if (s[i] != '\t') {
      const size_t lead = i;
      const bool dbl = IsDoubleAt(s, len, i, big5Text);
      // A private copy of the character's bytes, so a conversion never writes into text.
      char bytes[2] = {text[i], dbl ? text[i + 1] : '\0'};
      const int n = dbl ? 2 : 1;
      if (dbl) ++i;
      // In kChStrNoDouble mode a double-byte character is skipped, but it still advances by the
      // default cell.
      if (!(dbl && mode == kChStrNoDouble)) {
        bool noBig5 = false;
        if (dbl && wantBig5) {
          const auto gbk = static_cast<uint16_t>((s[lead] << 8) | s[lead + 1]);
          const uint16_t raw = style.gbk2Big5 ? style.gbk2Big5(gbk) : gbk;
          // GBK's own square really maps to the table's none code, so only other characters count
          // as having no Big5 form.
          noBig5 = raw == kNoBig5 && gbk != kGbkSquare;
          if (!noBig5) {
            const uint16_t code = fixUp.Next(s, len, lead, raw);
            bytes[0] = static_cast<char>(code >> 8);
            bytes[1] = static_cast<char>(code & 0xFF);
          }
        }
        // The cell is measured on the bytes that are drawn, so a converted
        // character is measured as Big5, not as the GBK it came from.
        if (noBig5) {
          cell = canvas.Extent(FontSetId::kGbk, bytes, n);
          canvas.DrawWithoutBig5(x, y + ascent, bytes, n);
        } else {
          cell = canvas.Extent(chosen, bytes, n);
          // Single bytes, and everything in the installer, are drawn with the GBK set even though
          // the cell was measured in the chosen set.
          const FontSetId drawSet = (!dbl || style.installer) ? FontSetId::kGbk : chosen;
          canvas.Draw(drawSet, x, y + ascent, bytes, n);
        }
      }
    }
    // The test uses the x where this character was just drawn. With stopAtClip the walk ends,
    // counting this cell; otherwise it wraps to x0 and moves down by 1.5 cells (cellH 16 gives
    // 24).
    if (clip && x > clip->right) {
      if (stopAtClip) return total + cell;
      x = x0;
      y += cellH * 3 / 2;
    } else {
      x += cell.cx;
    }
    // Both sides are summed, so total.cy grows with every character; MeasureChStr keeps its own
    // height for that reason.
    total = total + cell;
  }
  return total;
}

CSize MeasureChStr(IChStrCanvas& canvas, const ChStrStyle& style, const char* text, int cellW,
                   int cellH) {
  // Passes the measures on, keeps the tallest and draws nothing.
  class Measuring final : public IChStrCanvas {
   public:
    explicit Measuring(IChStrCanvas& inner) : m_inner(inner) {}
    CSize Extent(FontSetId set, const char* bytes, int n) override {
      const CSize cell = m_inner.Extent(set, bytes, n);
      if (cell.cy > tallest) tallest = cell.cy;
      return cell;
    }
    void Draw(FontSetId, int, int, const char*, int) override {}
    // An ascent of 0 and a Draw that does nothing make DrawWithoutBig5's default draw nothing too.
    int GbkAscent() override { return 0; }
    int tallest = 0;

   private:
    IChStrCanvas& m_inner;
  } measuring(canvas);
  const int width = LayOutChStr(measuring, style, 0, 0, text, cellW, cellH, nullptr, 0).cx;
  // Tabs and skipped characters never reach Extent, so cellH is the floor: a tallest of 14 with
  // cellH 16 gives 16.
  return CSize(width, measuring.tallest > cellH ? measuring.tallest : cellH);
}

}  // namespace afc
