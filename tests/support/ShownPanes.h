// ShownPanes.h: kvr's panes as the end-to-end tests find them on the
// screen: a shown window waited for until its place, size and pixels stay
// the same, and the keys pane (the shown window with the candidate pane
// right under it, the candidate pane told by its candidate text's ink),
// waited for until it keeps its place or goes. What each test finds its
// windows by stays with the test.
//
// Include after <gtest/gtest.h> in tests (Xlib macros).
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/RootRects.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/WindowsMayVanish.h"

namespace kvrtest {

// What find(dpy) shows once its place, size and pixels have stayed the
// same for a while (looked at every 100 ms for up to 15 s), with those
// pixels in *pixels; w None when it does not show or does not settle.
template <typename Find>
ScreenWin SettledWin(Display* dpy, Find find, Pixels* pixels) {
  ScreenWin last;
  Pixels lastPx;
  int same = 0;
  for (int i = 0; i < 150 && same < 4; ++i) {
    SleepMs(100);
    const ScreenWin now = find(dpy);
    Pixels px;
    if (now.w != None) px = Grab(dpy, now.w, now.width, now.height);
    const bool equal = now.w == last.w && now.x == last.x && now.y == last.y &&
                       now.width == last.width && now.height == last.height && px.px == lastPx.px;
    same = equal && now.w != None ? same + 1 : 0;
    last = now;
    lastPx = px;
  }
  *pixels = lastPx;
  return same >= 4 ? last : ScreenWin{};
}

// The keys pane: a shown window at least 18 high with one right under it
// (same left edge) that has more than 20 pixels of choiceInk; w None when
// none shows. The status tip, also right under a window (the bar), writes
// in another ink.
inline ScreenWin KeysPane(Display* dpy, uint32_t choiceInk) {
  const WindowsMayVanish vanishing(dpy);
  const std::vector<ShownPopup> shown = ShownPopups(dpy);
  for (const ShownPopup& k : shown)
    for (const ShownPopup& c : shown)
      if (&k != &c && c.attr.x == k.attr.x && c.attr.y == k.attr.y + k.attr.height &&
          k.attr.height >= 18 &&
          Grab(dpy, c.window, c.attr.width, c.attr.height).Count(choiceInk) > 20)
        return {k.window, k.attr.x, k.attr.y, k.attr.width, k.attr.height};
  return {};
}

// The keys pane once it has kept its place and width for a while (looked
// at every 100 ms for up to 15 s); w None when none shows or it does not
// settle.
inline ScreenWin SettledKeysPane(Display* dpy, uint32_t choiceInk) {
  ScreenWin last;
  int same = 0;
  for (int i = 0; i < 150 && same < 4; ++i) {
    SleepMs(100);
    const ScreenWin now = KeysPane(dpy, choiceInk);
    same = now.width > 0 && now.x == last.x && now.y == last.y && now.width == last.width ? same + 1
                                                                                          : 0;
    last = now;
  }
  return same >= 4 ? last : ScreenWin{};
}

// What is amiss with the keys pane at pane for a client's caret (its left
// edge, top and height on the root; height 0 for an exact spot), "" when
// nothing: the pane starts 12 left of the caret (within slack) and just
// under it, its top at the caret's bottom or at most below pixels lower.
inline std::string KeysPaneOffCaret(const ScreenWin& pane, const Rect& caret, int slack,
                                    int below) {
  const int bottom = caret.y + caret.h;
  const std::string where = "keys pane at (" + std::to_string(pane.x) + ", " +
                            std::to_string(pane.y) + "), caret at (" + std::to_string(caret.x) +
                            ", " + std::to_string(caret.y) + ") " + std::to_string(caret.h) +
                            " high";
  if (pane.x + 12 < caret.x - slack || pane.x + 12 > caret.x + slack)
    return "not 12 left of the caret: " + where;
  if (pane.y < bottom) return "over the caret: " + where;
  if (pane.y > bottom + below)
    return "more than " + std::to_string(below) + " under the caret: " + where;
  return "";
}

// Waits up to 5 s until no keys pane shows (after a commit); whether it
// went.
inline bool KeysPaneGone(Display* dpy, uint32_t choiceInk) {
  for (int i = 0; i < 100; ++i) {
    if (KeysPane(dpy, choiceInk).w == None) return true;
    SleepMs(50);
  }
  return false;
}

// Calls press() (a key kvr shows its bar for) up to 20 times, each time
// waiting up to 1 s for any of kvr's windows to show: a client that ran
// before kvr restarted connects again in its own time, and its keys stay
// its own until it has. Whether one showed (false at once when press()
// fails).
template <typename Press>
bool PressUntilKvrShows(Display* dpy, Press press) {
  for (int i = 0; i < 20; ++i) {
    if (!press()) return false;
    for (int j = 0; j < 10; ++j) {
      SleepMs(100);
      if (!ShownPopups(dpy).empty()) return true;
    }
  }
  return false;
}

}  // namespace kvrtest
