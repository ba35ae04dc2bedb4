// Keys: the hand-off to the input engine through a recording engine, and
// the view's navigation over GBK text (EdtVuFixture.h: 8 pixels a byte,
// rows of 24, a view of 25 columns and 4 rows).
#include <string>
#include <vector>

#include "framework/KeySyms.h"
#include "tests/editor/EdtVuFixture.h"

namespace edtvutest {
namespace {

constexpr unsigned long kShift = 1, kCtrl = 4, kAlt = 8;
// A window handle that differs from kHostWindow. It stands for a re-selection that another window
// opened.
constexpr unsigned long kOtherWindow = 0x600007;

// An engine that writes one line per call and answers as told.
struct KeyEngine : IEditorEngine {
  // Holds one line per engine call, in call order. Tests compare the "; "-joined form with an
  // expected string, so the wording of each override is part of the expectations.
  std::vector<std::string> log;
  int answer = 0;           // what ProcessKeyMsg returns
  // Returned by ModalBoxUp. The "modal box" case expects the view to stop after the record and
  // window calls and to return 1 without typing.
  int modal = 0;            // ModalBoxUp
  // KeySeqEmpty reports the inverse: true gives 0, meaning keys are pending.
  bool keysTyped = false;   // m_strKeySeq not empty
  // When this is nonzero, ProcessKeyMsg sets m_key.ctrl after logging. The "Ctrl set by the
  // engine" case then expects x not to be typed, although the engine answered 0.
  int setCtrlInEngine = 0;  // ProcessKeyMsg sets the Ctrl flag (the engine may)
  // The window that ReSelectionWindow reports. ResetReSelectionData puts it back to 0, so a later
  // check sees no re-selection open.
  unsigned long reSelWnd = 0;

  // Keeps the base behaviour, then logs the three modifier flags exactly as the view passed them.
  void SetKeyRecord(const EdtKeyRecord& rec) override {
    IEditorEngine::SetKeyRecord(rec);
    log.push_back("record alt=" + std::to_string(rec.alt) + " ctrl=" + std::to_string(rec.ctrl) +
                  " shift=" + std::to_string(rec.shift));
  }
  void SetKeyWindow(unsigned long w) override {
    // Any other handle logs "window?", so a wrong window shows up as a mismatch in the joined log.
    log.push_back(w == kHostWindow ? "window" : "window?");
  }
  int ProcessKeyMsg(int type, unsigned long key, unsigned long extra) override {
    char buf[64];
    // The key is printed in hex. The table's "engine 3 0x58 0" for a typed x shows that the view
    // hands the engine 0x58, the upper-case code, even for the lower-case letter.
    std::snprintf(buf, sizeof buf, "engine %d 0x%lX %lu", type, key, extra);
    log.push_back(buf);
    if (setCtrlInEngine) m_key.ctrl = 1;
    return answer;
  }
  int KeySeqEmpty() override { return keysTyped ? 0 : 1; }
  int ModalBoxUp() override { return modal; }
  int HasEngine() override { return 1; }
  void ShowNMoveInputPanes(int hideAll) override {
    log.push_back("panes " + std::to_string(hideAll));
  }
  void EmptyInputPane2() override { log.push_back("pane2 emptied"); }
  void ResetChnInput(int a, int b, int c) override {
    log.push_back("reset " + std::to_string(a) + std::to_string(b) + std::to_string(c));
  }
  unsigned long ReSelectionWindow() override { return reSelWnd; }
  void ResetReSelectionData() override {
    log.push_back("close re-selection");
    reSelWnd = 0;
  }
};

// Joins with "; " and no leading separator. An empty vector gives "".
std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : "; ") + x;
  return s;
}

class EdtVuKeysTest : public EdtVuTest {
 protected:
  void SetUp() override {
    EdtVuTest::SetUp();
    // Installs the recording engine for every test. A test that wants no engine sets nullptr
    // afterwards.
    SetEditorEngine(&keys);
  }
  // Caret as (column, row), so it compares directly with a CPoint.
  CPoint Caret() const { return CPoint(view.m_nCaretCol, view.m_nCaretRow); }

  KeyEngine keys;
};

TEST_F(EdtVuKeysTest, EveryKeyIsOfferedToTheEngineFirst) {
  // The prefix that every key without Alt, Ctrl or Shift produces. Alt_R pressed, Alt_L released,
  // Alt+a, Ctrl+v and Shift+x spell out their own records because the flags differ, and an Alt_R
  // release with kAlt set still records alt=0.
  const std::string rec0 = "record alt=0 ctrl=0 shift=0; window; ";
  struct Case {
    const char* name;
    EdtKeyEvent key;
    int answer, modal;
    bool keysTyped;
    int ctrlByEngine;
    int result;
    std::string calls;
    std::string text;  // the document after the key ("ab", caret after a)
    int caretCol;
  } const cases[] = {
      {"letter, unused", Key(1, 'x', 0, "x"), 0, 0, false, 0, 0, rec0 + "engine 3 0x58 0", "axb",
       2},
      {"letter, used", Key(1, 'x', 0, "x"), 1, 0, false, 0, 1, rec0 + "engine 3 0x58 0", "ab", 1},
      {"engine's own count", Key(1, 'x', 0, "x"), 3, 0, false, 0, 3, rec0 + "engine 3 0x58 0", "ab",
       1},
      {"letter released", Key(0, 'x', 0, "x"), 0, 0, false, 0, 0, rec0 + "engine 4 0x58 0", "ab",
       1},
      {"Alt_R pressed", Key(1, keysym::kAltR, 0, ""), 0, 0, false, 0, 0,
       "record alt=1 ctrl=0 shift=0; window; engine 2 0xFFEA 0", "ab", 1},
      {"Alt_R released", Key(0, keysym::kAltR, kAlt, ""), 0, 0, false, 0, 0,
       rec0 + "engine 1 0xFFEA 0", "ab", 1},
      {"Alt_L released", Key(0, keysym::kAltL, kAlt, ""), 0, 0, false, 0, 0,
       "record alt=1 ctrl=0 shift=0; window; engine 1 0xFFE9 0", "ab", 1},
      {"Alt+a", Key(1, 'a', kAlt, "a"), 0, 0, false, 0, 0,
       "record alt=1 ctrl=0 shift=0; window; engine 2 0x41 0", "aab", 2},
      {"modal box", Key(1, 'x', 0, "x"), 0, 1, false, 0, 1, "record alt=0 ctrl=0 shift=0; window",
       "ab", 1},
      {"navigation released, no keys", Key(0, keysym::kRight, 0, ""), 0, 0, false, 0, 0,
       rec0 + "panes 0", "ab", 1},
      {"navigation released, keys typed", Key(0, keysym::kRight, 0, ""), 0, 0, true, 0, 0,
       rec0 + "engine 4 0xFF53 0", "ab", 1},
      {"navigation pressed", Key(1, keysym::kRight, 0, ""), 0, 0, false, 0, 0,
       rec0 + "engine 3 0xFF53 0; pane2 emptied", "ab", 2},
      {"Ctrl+v is a chord", Key(1, 'v', kCtrl, "\x16"), 0, 0, false, 0, 0,
       "record alt=0 ctrl=1 shift=0; window; engine 3 0x56 0", "ab", 1},
      {"Caps_Lock", Key(1, keysym::kCapsLock, 0, ""), 0, 0, false, 0, 0, rec0 + "engine 3 0xFFE5 0",
       "ab", 1},
      {"Escape", Key(1, keysym::kEscape, 0, "\x1b"), 0, 0, false, 0, 0, rec0 + "engine 3 0xFF1B 0",
       "ab", 1},
      {"Ctrl set by the engine", Key(1, 'x', 0, "x"), 0, 0, false, 1, 0, rec0 + "engine 3 0x58 0",
       "ab", 1},
      {"two bytes of text", Key(1, 'x', 0, "xy"), 0, 0, false, 0, 0, rec0 + "engine 3 0x58 0", "ab",
       1},
      {"Shift+x", Key(1, 'X', kShift, "X"), 0, 0, false, 0, 0,
       "record alt=0 ctrl=0 shift=1; window; engine 3 0x58 0", "aXb", 2},
  };
  // Each case resets the text, the caret and every engine knob, so no case depends on an earlier
  // one. For example, "letter, unused" has the engine answer 0, so the view types x and the
  // document becomes "axb" with the caret at 2. "letter, used" answers 1 and leaves "ab".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetText("ab");
    CaretAt(1, 0);
    keys.log.clear();
    keys.answer = c.answer;
    keys.modal = c.modal;
    keys.keysTyped = c.keysTyped;
    keys.setCtrlInEngine = c.ctrlByEngine;
    // PreProcessKey returns the engine's answer as given (3 in "engine's own count"). A modal box
    // gives 1 without asking the engine at all.
    EXPECT_EQ(view.PreProcessKey(c.key), c.result);
    EXPECT_EQ(Join(keys.log), c.calls);
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(view.m_nCaretCol, c.caretCol);
  }
}

// kvrsetup: no engine, every press straight to the view, and no delimiter
// chord.
TEST_F(EdtVuKeysTest, WithoutAnEngineKeysGoStraightToTheView) {
  // With nullptr the view falls back to a default engine, whose key record EditorEngine() still
  // reads below.
  SetEditorEngine(nullptr);
  SetText("ab");
  CaretAt(1, 0);
  EXPECT_EQ(view.PreProcessKey(Key(1, 'x', 0, "x")), 0);
  EXPECT_EQ(Text(), "axb");
  // A released Left does not move the caret: it stays at 2, just after the typed x.
  EXPECT_EQ(view.PreProcessKey(Key(0, keysym::kLeft, 0, "")), 0);
  EXPECT_EQ(Caret(), CPoint(2, 0));
  // Ctrl+0xDB is not used without an engine. The chord test expects 1 for it when an engine is
  // set.
  EXPECT_EQ(view.AtKeyEv(0xDB, kCtrl), 0);
  // The Alt_R release rule holds in the default's own key record.
  view.PreProcessKey(Key(0, keysym::kAltR, kAlt, ""));
  // The Alt_R release cleared Alt. The Ctrl+Alt+q press then sets both flags and is not typed.
  EXPECT_EQ(EditorEngine().AltHeld(), 0);
  view.PreProcessKey(Key(1, 'q', kAlt | kCtrl, "\x11"));
  EXPECT_EQ(EditorEngine().AltHeld(), 1);
  EXPECT_EQ(EditorEngine().CtrlHeld(), 1);
  EXPECT_EQ(Text(), "axb");
}

// A field of plain keys types letters as letters even while the engine
// would take them (it answers "used" here): no key reaches the engine, and
// the field never becomes the engine's window.
TEST_F(EdtVuKeysTest, PlainKeysNeverReachTheEngine) {
  view.m_bPlainKeys = 1;
  keys.answer = 1;
  // keysTyped makes KeySeqEmpty report pending keys, which would otherwise send releases to the
  // engine.
  keys.keysTyped = true;  // another window's input is open
  SetText("");
  for (const char* p = "zhang"; *p; ++p) {
    const char text[2] = {*p, 0};
    // Each press returns 0 (handled by the view). The matching release is sent as well, so
    // releases must not reach the engine either.
    EXPECT_EQ(view.PreProcessKey(Key(1, static_cast<unsigned long>(*p), 0, text)), 0);
    view.PreProcessKey(Key(0, static_cast<unsigned long>(*p), 0, text));
  }
  EXPECT_EQ(Text(), "zhang");
  view.PreProcessKey(Key(1, keysym::kBackSpace, 0, "\b"));
  EXPECT_EQ(Text(), "zhan");
  // No log line may show an engine call or a window hand-off. Only record lines are allowed.
  for (const std::string& line : keys.log) {
    EXPECT_EQ(line.find("engine"), std::string::npos) << line;
    EXPECT_EQ(line.find("window"), std::string::npos) << line;
  }
}

TEST_F(EdtVuKeysTest, AGbkCharacterTypedByteByByteIsOneCharacter) {
  SetText("ab");
  CaretAt(1, 0);
  // The lead byte alone returns 0 and is held, with the text unchanged. The trail byte then
  // inserts the pair, and the caret moves from 1 to 3, which is two bytes on.
  EXPECT_EQ(view.PreProcessKey(Key(1, 0xD6, 0, "\xD6")), 0);
  EXPECT_EQ(Text(), "ab");
  view.PreProcessKey(Key(1, 0xD0, 0, "\xD0"));
  EXPECT_EQ(Text(),
            "a\xD6\xD0"
            "b");
  EXPECT_EQ(Caret(), CPoint(3, 0));
}

TEST_F(EdtVuKeysTest, AReSelectionOpenForAnotherWindowIsClosedBeforeTheKey) {
  SetText("ab");
  keys.reSelWnd = kOtherWindow;
  // The re-selection belongs to kOtherWindow, so it must be closed before anything else.
  view.PreProcessKey(Key(1, 'x', 0, "x"));
  ASSERT_FALSE(keys.log.empty());
  // The close comes before the key record, as the first log line.
  EXPECT_EQ(keys.log[0], "close re-selection");
  // A cycle of this control stays open.
  keys.log.clear();
  keys.reSelWnd = kHostWindow;
  keys.answer = 1;
  view.PreProcessKey(Key(1, 'x', 0, "x"));
  // Only the usual record, window and engine lines appear: no close.
  EXPECT_EQ(Join(keys.log), "record alt=0 ctrl=0 shift=0; window; engine 3 0x58 0");
}

TEST_F(EdtVuKeysTest, CtrlWithANavigationKeyResetsTheInput) {
  SetText(Rows(3));
  // A held lead byte makes it possible to see that the reset discards it.
  view.m_byHeldLead = 0xD6;
  keys.keysTyped = true;
  // Ctrl+Home is used (returns 1) and, with keys pending, resets the input with arguments 0, 0, 1,
  // which the log prints as digits.
  EXPECT_EQ(view.AtKeyEv(keysym::kHome, kCtrl), 1);
  EXPECT_EQ(Join(keys.log), "reset 001");
  EXPECT_EQ(view.m_byHeldLead, 0);
}

// Where each key leaves the caret on "中文，abc  def" ("，" is a Chinese
// white character), "    x", and a row of three GBK characters.
TEST_F(EdtVuKeysTest, NavigationOverGbkText) {
  // Row 0 has two GBK characters (bytes 0–3), the Chinese comma (4–5), then "abc  def" (6–13), so
  // its end is column 14. Row 1 ends at 5, and row 2 has three pairs, ending at 6.
  const std::string row0 =
      "\xD6\xD0\xCE\xC4\xA3\xAC"
      "abc  def";
  const std::string text = row0 + "\r\n    x\r\n\xB0\xA1\xB0\xA2\xB0\xA3";
  struct Case {
    const char* name;
    CPoint from;
    unsigned long sym, state;
    CPoint to;
  } const cases[] = {
      {"Right over a pair", {0, 0}, keysym::kRight, 0, {2, 0}},
      {"Right over a byte", {6, 0}, keysym::kRight, 0, {7, 0}},
      {"Right at the end", {14, 0}, keysym::kRight, 0, {0, 1}},
      {"Left over a pair", {4, 0}, keysym::kLeft, 0, {2, 0}},
      {"Left at column 0", {0, 1}, keysym::kLeft, 0, {14, 0}},
      {"Left beyond the row", {9, 1}, keysym::kLeft, 0, {5, 1}},
      {"Ctrl+Right, Chinese run", {0, 0}, keysym::kRight, kCtrl, {4, 0}},
      {"Ctrl+Right, white char", {4, 0}, keysym::kRight, kCtrl, {6, 0}},
      {"Ctrl+Right, word", {6, 0}, keysym::kRight, kCtrl, {9, 0}},
      {"Ctrl+Right, blanks", {9, 0}, keysym::kRight, kCtrl, {11, 0}},
      {"Ctrl+Left, word", {14, 0}, keysym::kLeft, kCtrl, {11, 0}},
      {"Ctrl+Left, blanks", {11, 0}, keysym::kLeft, kCtrl, {9, 0}},
      {"Ctrl+Left, after white char", {6, 0}, keysym::kLeft, kCtrl, {4, 0}},
      {"Ctrl+Left, Chinese run", {4, 0}, keysym::kLeft, kCtrl, {0, 0}},
      {"Home", {5, 1}, keysym::kHome, 0, {0, 1}},
      {"Home again", {0, 1}, keysym::kHome, 0, {4, 1}},
      {"Home at 0 on a word", {0, 0}, keysym::kHome, 0, {4, 0}},
      {"End", {0, 1}, keysym::kEnd, 0, {5, 1}},
      {"Ctrl+End", {0, 0}, keysym::kEnd, kCtrl, {6, 2}},
      {"Ctrl+Home", {3, 2}, keysym::kHome, kCtrl, {0, 0}},
      {"Down keeps x", {4, 1}, keysym::kDown, 0, {4, 2}},
      {"Down into a pair", {3, 1}, keysym::kDown, 0, {2, 2}},
      {"Down from the last row", {2, 2}, keysym::kDown, 0, {2, 2}},
      {"Up keeps x", {4, 2}, keysym::kUp, 0, {4, 1}},
      {"Up from row 0", {3, 0}, keysym::kUp, 0, {3, 0}},
  };
  // At 8 pixels a byte, Down keeps the pixel x. From column 3 (24 px) into row 2, that x falls
  // inside the second pair, so the caret snaps to the pair's start at 2. From column 4 it lands on
  // a pair boundary and stays 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(text);
    CaretAt(c.from.x, c.from.y);
    // Every navigation key is used (returns 1), and without Shift both selection ends follow the
    // caret.
    EXPECT_EQ(view.AtKeyEv(c.sym, c.state), 1);
    EXPECT_EQ(Caret(), c.to);
    EXPECT_EQ(view.m_ptSelEnd, c.to);
    EXPECT_EQ(view.m_ptSelAnchor, c.to);  // without Shift the selection collapses
  }
}

TEST_F(EdtVuKeysTest, ShiftExtendsAndDraggingKeepsArrowsInTheRow) {
  // Row 1 is x, y, a pair at 2–3, then z, so it ends at 5.
  SetText("abcdef\r\nxy\xD6\xD0z");
  CaretAt(3, 0);
  view.AtKeyEv(keysym::kDown, kShift);
  EXPECT_EQ(view.m_ptSelAnchor, CPoint(3, 0));
  // Row 0 column 3 is 24 px, the middle of the pair in row 1, so the selection end snaps to 2.
  // Shift+Right then steps over the whole pair, to 4.
  EXPECT_EQ(view.m_ptSelEnd, CPoint(2, 1));  // 24 px is the pair's middle: its start
  view.AtKeyEv(keysym::kRight, kShift);
  EXPECT_EQ(view.m_ptSelEnd, CPoint(4, 1));
  EXPECT_EQ(view.m_ptSelAnchor, CPoint(3, 0));

  // While a drag runs Shift counts as held, and Right stops at the row's end.
  CaretAt(5, 1);
  // With a drag direction set, Right acts as if Shift were held. From 5, the row's end, two
  // presses leave both ends at 5 instead of going on to row 2.
  view.m_dwDragDir = kDragRight;
  view.AtKeyEv(keysym::kRight, 0);
  view.AtKeyEv(keysym::kRight, 0);
  EXPECT_EQ(view.m_ptSelEnd, CPoint(5, 1));
  EXPECT_EQ(view.m_ptSelAnchor, CPoint(5, 1));
  view.m_dwDragDir = kDragLeft;
  // Ctrl+Left moves by one byte, 5 to 4, and extends the selection, so the anchor stays at 5.
  view.AtKeyEv(keysym::kLeft, kCtrl);  // no word move while dragging
  EXPECT_EQ(view.m_ptSelEnd, CPoint(4, 1));
  EXPECT_EQ(view.m_ptSelAnchor, CPoint(5, 1));
}

TEST_F(EdtVuKeysTest, PageKeys) {
  struct Case {
    const char* name;
    int rows, vpos;
    CPoint from;
    unsigned long sym;
    int result, vposAfter;
    CPoint to;
  } const cases[] = {
      {"Next, the document fits", 3, 0, {2, 2}, keysym::kNext, 1, 0, {2, 2}},
      {"Next", 10, 0, {2, 0}, keysym::kNext, 1, 72, {2, 3}},
      {"Next near the end", 10, 120, {2, 5}, keysym::kNext, 1, 144, {2, 6}},
      {"Prior at the top", 10, 0, {2, 2}, keysym::kPrior, 1, 0, {2, 2}},
      {"Prior", 10, 96, {2, 5}, keysym::kPrior, 1, 24, {2, 2}},
      {"Prior below one row", 10, 30, {2, 2}, keysym::kPrior, 1, 0, {2, 1}},
  };
  // The view is 4 rows of 24 px (96 px). "Next" moves by 3 rows: scroll 0 to 72 and the caret row
  // 0 to 3. With 10 rows (240 px) the scroll stops at 240 - 96 = 144, so "Next near the end" goes
  // from 120 to 144 and moves the caret only one row. "Prior" goes from 96 to 24 and the caret row
  // from 5 to 2. From 30 the scroll clamps to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(Rows(c.rows));
    view.SetScrollThumPos(1, c.vpos);
    CaretAt(c.from.x, c.from.y);
    // Places the caret once at the start, so world.caret reflects this case's scroll.
    view.PlaceCaret();
    EXPECT_EQ(view.AtKeyEv(c.sym, 0), c.result);
    EXPECT_EQ(view.GetScrollThumPos(1), c.vposAfter);
    EXPECT_EQ(Caret(), c.to);
    // The placed caret is at x 2 × 8 = 16 and y = row × 24 − scroll. For "Next" that is 3 × 24 −
    // 72 = 0.
    EXPECT_EQ(world.caret, CPoint(16, c.to.y * 24 - c.vposAfter));
  }
}

// The view is 200 pixels (25 bytes) wide; row 0 has 40 bytes, row 1 three.
TEST_F(EdtVuKeysTest, HorizontalScrollFollowsTheCaret) {
  struct Case {
    const char* name;
    int hpos;
    CPoint from;
    unsigned long sym, state;
    CPoint to;
    int hposAfter;
  } const cases[] = {
      {"Right past the edge: 5 more", 0, {25, 0}, keysym::kRight, 0, {26, 0}, 48},
      {"Left past the edge: 5 more", 48, {6, 0}, keysym::kLeft, 0, {5, 0}, 0},
      {"End: 4 characters of margin", 0, {0, 0}, keysym::kEnd, 0, {40, 0}, 152},
      {"End left of the view", 400, {0, 1}, keysym::kEnd, 0, {3, 1}, 0},
      {"Down to a shorter row", 48, {30, 0}, keysym::kDown, 0, {3, 1}, 0},
      {"Home", 48, {30, 0}, keysym::kHome, 0, {0, 0}, 0},
  };
  // Column c starts at c × 8 px, in a view 200 px wide. Right to 26 (208 px) overshoots the view
  // by 8, and 5 more characters (40 px) give 48. End to 40 (320 px) overshoots by 120, plus 4
  // characters (32 px) gives 152. Left to 5 (40 px) is before 48, so 40 − 40 = 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(std::string(40, 'w') + "\r\nabc");
    view.SetScrollThumPos(0, c.hpos);
    CaretAt(c.from.x, c.from.y);
    view.AtKeyEv(c.sym, c.state);
    EXPECT_EQ(Caret(), c.to);
    EXPECT_EQ(view.GetScrollThumPos(0), c.hposAfter);
  }
}

TEST_F(EdtVuKeysTest, TypingAtTheRightEdgeScrollsFiveCharactersOn) {
  SetText(std::string(25, 'w'));
  CaretAt(25, 0);
  // Typing moves the caret from 25 to 26. As with Right, the scroll becomes 8 + 40 = 48, and the
  // caret is placed at 208 − 48 = 160.
  view.AtCharEv('x', 0);
  EXPECT_EQ(view.GetScrollThumPos(0), 48);
  EXPECT_EQ(world.caret, CPoint(208 - 48, 0));
}

TEST_F(EdtVuKeysTest, NextWithLessThanOneVisibleRowIsNotUsed) {
  SetText(Rows(10));
  // A view 20 px high shows less than one 24 px row, so Next returns 0 and leaves the caret.
  view.vu = CRect(0, 0, 200, 20);
  CaretAt(0, 0);
  EXPECT_EQ(view.AtKeyEv(keysym::kNext, 0), 0);
  EXPECT_EQ(Caret(), CPoint(0, 0));
}

TEST_F(EdtVuKeysTest, CtrlDownStopsAt444) {
  SetText(Rows(40));
  view.SetScrollThumPos(1, 444);
  CaretAt(2, 20);
  // An impossible position, so the check below proves the caret was not placed again.
  world.caret = CPoint(-7, -7);
  view.AtKeyEv(keysym::kDown, kCtrl);
  EXPECT_EQ(Caret(), CPoint(2, 20));
  EXPECT_EQ(world.caret, CPoint(-7, -7));
  EXPECT_EQ(view.GetScrollThumPos(1), 444);

  // Below 444 the caret row that would leave the top moves down one row.
  view.SetScrollThumPos(1, 48);
  CaretAt(2, 2);
  view.AtKeyEv(keysym::kDown, kCtrl);
  EXPECT_EQ(Caret(), CPoint(2, 3));
  view.AtKeyEv(keysym::kUp, kCtrl);  // p' 24: row 3 still fits
  EXPECT_EQ(Caret(), CPoint(2, 3));
}

TEST_F(EdtVuKeysTest, ChordsAndLocksAreUsedAndReadOnlySwallowsTheRest) {
  struct Case {
    unsigned long sym, state;
    int readOnly, result;
  } const cases[] = {
      {'v', kCtrl, 0, 1},
      {'V', kCtrl | kShift, 1, 1},
      {keysym::kInsert, kShift, 0, 1},
      {'x', kCtrl, 1, 1},
      {keysym::kDelete, kShift, 1, 1},
      {'c', kCtrl, 0, 1},
      {keysym::kInsert, kCtrl, 0, 1},
      {'z', kCtrl, 1, 1},
      {'y', kCtrl, 0, 1},
      {'u', kCtrl, 0, 1},
      {0xDB, kCtrl, 0, 1},
      {keysym::kInsert, 0, 0, 1},
      {keysym::kNumLock, 0, 0, 1},
      {keysym::kPause, 0, 0, 1},
      {keysym::kControlL, kCtrl, 0, 1},
      {'x', 0, 0, 0},
      {'x', 0, 1, 1},
      {keysym::kShiftL, 0, 0, 0},
  };
  // No case changes the text. A plain x returns 0 when the view is editable, leaving it to the
  // character event, but 1 when read-only, where it is swallowed. Shift_L alone returns 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.sym << " " << c.state);
    SetText("ab");
    view.SetReadOnly(c.readOnly);
    CaretAt(1, 0);
    EXPECT_EQ(view.AtKeyEv(c.sym, c.state), c.result);
    EXPECT_EQ(Text(), "ab");
  }
}

TEST_F(EdtVuKeysTest, ReadOnlyTakesNoTypingThroughTheKeys) {
  SetText("ab");
  view.SetReadOnly(1);
  CaretAt(1, 0);
  // Letters, BackSpace, Delete and both bytes of a GBK pair all leave the text and the undo list
  // as they were.
  for (const EdtKeyEvent& k :
       {Key(1, 'x', 0, "x"), Key(1, keysym::kBackSpace, 0, "\b"),
        Key(1, keysym::kDelete, 0, "\x7f"), Key(1, 0xD6, 0, "\xD6"), Key(1, 0xD0, 0, "\xD0")})
    view.PreProcessKey(k);
  EXPECT_EQ(Text(), "ab");
  EXPECT_EQ(doc.m_lstUndo.GetCount(), 0);
  // The navigation keys still move.
  view.PreProcessKey(Key(1, keysym::kRight, 0, ""));
  EXPECT_EQ(Caret(), CPoint(2, 0));
}

TEST_F(EdtVuKeysTest, DragTicksReplayTheArrowKeys) {
  SetText(Rows(10, 10));
  CaretAt(3, 1);
  // The timer's id must match m_nDragTimer for AtTimer to act on it.
  view.m_nDragTimer = world.nextSlot;
  view.m_dwDragDir = kDragDown | kDragRight;
  // One tick with Down and Right set extends the selection one row down and one column right, from
  // (3,1) to (4,2), keeping the anchor.
  view.AtTimer(world.nextSlot);
  EXPECT_EQ(view.m_ptSelAnchor, CPoint(3, 1));
  EXPECT_EQ(view.m_ptSelEnd, CPoint(4, 2));
}

}  // namespace
}  // namespace edtvutest
