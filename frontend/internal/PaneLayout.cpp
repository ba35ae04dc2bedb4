/*
 * Computes the keys pane's content and size and the candidate and forecast panes' sizes from text
 * extents supplied by an ITextMeasure, keeping no state of its own. LayOutChoicePane fills
 * per-column and per-row width tables that ParallelRowRects later turns into row rectangles, so
 * both need the same ChoiceLayout and columns. BmpBytesThatFit cuts text that is too wide at a
 * character boundary.
 */
#include "frontend/internal/PaneLayout.h"

#include <algorithm>
#include <string>

#include "base/GbkBytes.h"

namespace panes {

namespace {

// A keys pane line is this much taller than its text, and at least this high.
constexpr int kMinKeysTextH = 18;

CSize Item(ITextMeasure& m, const char* text) {
  const CSize s = m.BmpText(text);
  return CSize(s.cx + kItemPadW, s.cy + kItemPadH);
}

}  // namespace

int ExtraColumnsInUse(int extra, const CStringArray* columns) {
  if (!columns) return 0;
  // An extra of 5 is cut to 2; with column 2 filled and column 3 empty the count then stops at 1.
  const int n = std::clamp(extra, 0, kMaxExtraColumns);
  int used = 0;
  while (used < n && columns[2 + used].GetSize() > 0) ++used;
  return used;
}

int ToneDigit(char toneKey) { return toneKey >= '1' && toneKey <= '5' ? toneKey - '0' : 0; }

KeysLayout LayOutKeysPane(const KeysInputs& in, ITextMeasure& measure) {
  KeysLayout k;
  k.text = in.keys;
  if (in.pinyin && in.shuangPin) k.text.Replace('?', '_');
  if (!in.pinyin) k.text.MakeUpper();
  const int len = k.text.GetLength();
  // A tone is shown only in pinyin and only when there is more than one key.
  if (in.pinyin && len > 1) k.tone = ToneDigit(in.toneKey);
  k.lettersLen = len;
  if (in.pinyin) {
    k.strokes = std::clamp(in.strokes, 0, len);
    k.lettersLen = std::clamp(in.lettersLen, 0, len);
  }
  k.insertPt = in.insertPt;

  // Letters' extent; the height of "A" when there are none.
  k.letters =
      k.lettersLen > 0 ? measure.UiText(k.text, k.lettersLen) : CSize(0, measure.UiText("A", 1).cy);
  // Letters 12 high give 16, which is raised to 18, so the keys box becomes 24 high.
  const int textH = std::max(k.letters.cy * 4 / 3, kMinKeysTextH);
  const int n = std::clamp(k.insertPt, 0, k.lettersLen);
  // The caret's x is the width of the letters before the insert point, less 2; the insert point is
  // first held within the letters.
  k.xInsertPt = (n > 0 ? measure.UiText(k.text, n).cx : 0) - 2;
  k.keys = CSize(k.letters.cx + 4, textH + 6);

  if (in.pinyin) {
    const bool pastLetters = k.insertPt > k.lettersLen;
    if (k.tone) {
      const int before = k.keys.cx;
      // The tone takes a square cell as wide as the keys box is high, plus 2; a caret past the
      // letters moves behind it.
      k.keys.cx += k.keys.cy + 2;
      if (pastLetters) k.xInsertPt = before + k.keys.cy + 1;
    }
    if (k.strokes) {
      k.keys.cx += kStrokeCellW * k.strokes + 3;
      if (pastLetters) {
        k.insertPt = std::min(k.insertPt, len);
        // Past the letters, the caret moves one stroke cell per stroke key before it, after the
        // insert point is cut to the text's length.
        k.xInsertPt += kStrokeCellW * (k.insertPt - k.lettersLen) + (k.tone ? -4 : 3);
      }
    }
  }
  if (in.zuCi) {
    k.xPostfix = in.zuCiUnused.IsEmpty()
                     ? 0
                     : measure.UiText(in.zuCiUnused, in.zuCiUnused.GetLength()).cx + 8;
    k.xPrefix = in.zuCiMatched.IsEmpty() ? 0 : measure.BmpText(in.zuCiMatched).cx + 2;
    // The chosen phrase characters are drawn before the keys, so the caret shifts right by their
    // width.
    k.xInsertPt += k.xPrefix;
  }
  const int phrase = in.zuCi ? k.xPrefix + k.xPostfix : 0;
  k.window = CSize(k.keys.cx + phrase + 8, std::max<int>(k.keys.cy, kMinKeysTextH));
  return k;
}

ChoiceLayout LayOutChoicePane(const ChoiceInputs& in, ITextMeasure& measure) {
  ChoiceLayout L;
  const CStringArray* col = in.columns;
  L.extra = ExtraColumnsInUse(in.extra, col);
  // col[0] is read here even for a single row, which is why columns must not be null.
  L.rows = (!in.parallel && !in.multiRow) ? 1 : std::min(col[0].GetSize(), kMaxPaneRows);
  int maxH = kMinPaneH;
  int lastH = 0;
  CSize size;
  for (int r = 0; r < L.rows; ++r) {
    if (!in.parallel) {
      size = Item(measure, in.text);
      lastH = size.cy;
    }
    if (!in.parallel && !in.multiRow) continue;
    for (int c = 0; c < L.extra + 2 && r < col[c].GetSize(); ++c) {
      const CSize s = Item(measure, col[c][r]);
      lastH = s.cy;
      maxH = std::max<int>(maxH, s.cy);
      // Column 0 feeds no width list; columns 1 to 3 feed widths[0] to widths[2].
      if (c > 0) L.widths[c - 1].push_back(s.cx);
      L.colLimit[c] = std::max<int>(L.colLimit[c], s.cx);
      L.rowLimit[r] = std::max<int>(L.rowLimit[r], s.cx);
    }
  }
  if (!in.parallel && L.extra > 0 && in.multiRow) {
    // Multi-row width: the first row's widest item, plus 2, plus half of it for each further row,
    // plus each row's widest item and 4.
    int w = L.rowLimit[0] + 2 + (L.rows - 1) * (L.rowLimit[0] / 2);
    for (int r = 0; r < kMaxPaneRows && L.rowLimit[r] > 0; ++r) w += L.rowLimit[r] + 4;
    size = CSize(w, (L.extra + 1) * (lastH + 5) + 4);
  }
  if (in.parallel) {
    // Parallel width: half an item's height as margin, then the first two columns, then each extra
    // column with 4 of spacing; each row is the tallest item plus 5.
    int w = lastH / 2 + L.colLimit[0] + L.colLimit[1];
    for (int c = 2; c <= L.extra + 1; ++c) w += L.colLimit[c] + 4;
    size = CSize(w, (maxH + 5) * L.rows);
  }
  // Only a pane with rows is raised to kMinPaneH; with no rows, the parallel layout stays (0, 0).
  if (L.rows > 0 && size.cy < kMinPaneH) size.cy = kMinPaneH;
  L.size = size;
  return L;
}

std::vector<CRect> ParallelRowRects(const ChoiceLayout& L, const CStringArray* col, int x, int y,
                                    int height, int pane0H, bool upwards) {
  std::vector<CRect> out;
  const int rows = std::min(col[0].GetSize(), kMaxPaneRows);
  // widths[0] gets one entry per row of column 1, so a column 1 shorter than column 0 gives no
  // rectangles.
  if (rows <= 0 || static_cast<int>(L.widths[0].size()) < rows) return out;
  const int rowH = height < 1 ? pane0H : height / rows;
  const int extra = ExtraColumnsInUse(L.extra, col);
  for (int r = 0; r < rows; ++r) {
    // With extra columns, column 1 uses its widest width so that the extra columns line up;
    // without them, each row is as wide as its own item.
    int w = L.colLimit[0] + (extra > 0 ? L.colLimit[1] : L.widths[0][r]);
    for (int c = 2; c <= extra + 1; ++c) {
      const int n = col[c].GetSize();
      if (r >= n) continue;
      const bool last = r == n - 1;
      const int own =
          r < static_cast<int>(L.widths[c - 1].size()) ? L.widths[c - 1][r] : L.colLimit[c];
      // A column's last item uses its own width, and earlier rows use the column's widest.
      w += (last ? own : L.colLimit[c]) + 4;
    }
    w += rowH / 2;
    // Upwards, row 0 is the lowest: 3 rows of 20 from y 100 put row 0's top at 140.
    const int top = upwards ? y + (rows - 1 - r) * rowH : y + r * rowH;
    out.emplace_back(x, top, x + w, top + rowH);
  }
  return out;
}

CSize ForecastPaneSize(const CStringArray& items, ITextMeasure& measure) {
  if (items.GetSize() == 0) return CSize(0, 0);
  const CSize first = measure.BmpText(items[0]);
  int w = 16;
  for (int i = 0; i < items.GetSize(); ++i)
    w += std::min<int>(measure.BmpText(items[i]).cx, first.cx) + 10;
  return CSize(w, std::max<int>(first.cy, kMinPaneH) + 4);
}

int BmpBytesThatFit(const char* text, int maxWidth, ITextMeasure& measure) {
  const std::string all = text ? text : "";
  const int len = static_cast<int>(all.size());
  if (measure.BmpText(all.c_str()).cx <= maxWidth) return len;
  int fit = 0;
  for (int i = 0; i < len;) {
    // Grows by whole GBK characters, measuring each longer prefix until one is too wide, and keeps
    // the last prefix that fit.
    i += gbk::CharBytes(all.data(), len, i);
    if (measure.BmpText(all.substr(0, static_cast<size_t>(i)).c_str()).cx > maxWidth) break;
    fit = i;
  }
  return fit;
}

}  // namespace panes
