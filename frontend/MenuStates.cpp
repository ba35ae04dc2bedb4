/*
 * Turns one popup-menu command id and a snapshot of the settings into the check and enable that
 * item should get; SetMenuStates calls MenuItemStateFor once for each item whose id lies in the
 * state range.
 */
#include "frontend/MenuStates.h"

namespace {

MenuItemState Check(bool on) {
  MenuItemState s;
  s.setsCheck = true;
  s.check = on;
  return s;
}

MenuItemState Enable(bool on) {
  MenuItemState s;
  s.setsEnable = true;
  s.enable = on;
  return s;
}

// Sets both halves at once, so Both(true, false) checks the item and greys it out.
MenuItemState Both(bool check, bool enable) {
  MenuItemState s = Check(check);
  s.setsEnable = true;
  s.enable = enable;
  return s;
}

}  // namespace

MenuItemState MenuItemStateFor(int id, const MenuStateInputs& in) {
  switch (id) {
    case kCmdBmpFont: return Both(in.useBmpFont != 0, in.chnUI == 1);
    case kCmdKeymap: return Check(in.keymapShown);
    case kCmdRepeatLast:
    case kCmdClearInput:
    case kCmdReSelect: return Enable(in.chinese);
    case kCmdChnNumber: return Both(in.chnNum, in.chinese);
    case kCmdChnNumberFanTi: return Both(in.chnNumFanTi, in.chinese);
    case kCmdChnPunct: return Both(in.useChnPunctMark != 0, in.chinese);
    case kCmdUiEnglish: return Check(in.chnUI == 0);
    case kCmdToggleInputMethod: return Enable(in.chinese && in.bothInstalled);
    case kCmdFullWidth: return Both(in.fullSize != 0, in.chinese);
    case kCmdFanTi: return Check(in.fanTi != 0);
    case kCmdAddSpace: return Check(in.addSpace != 0);
    case kCmdUiSimplified: return Check(in.chnUI == 1);
    case kCmdUiTraditional: return Check(in.chnUI == 2);
    // Ids outside the table set neither half, so such an item keeps whatever state it had.
    default: return MenuItemState{};
  }
}
