/*
 * Checks how SetMenuStates and MenuItemStateFor turn MenuStateInputs into item states. FakeMenu
 * supplies the item count, id lookup and by-index check and enable calls that SetMenuStates is
 * given. Every item starts with both flags at 7, so a 7 left afterwards means that flag was never
 * set. The second test asks MenuItemStateFor for one id at a time and compares enable only when
 * the state sets it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frontend/CommandIds.h"
#include "frontend/MenuStates.h"

namespace {

// A submenu of items by id, with their check and disabled flags.
struct FakeMenu {
  struct Item {
    int id;
    int check = 0;
    int disabled = 0;
  };
  std::vector<Item> items;
  int GetItemCount() { return static_cast<int>(items.size()); }
  // An index out of range gives -1 instead of reading past the vector.
  int GetItemID(int n) { return n >= 0 && n < GetItemCount() ? items[n].id : -1; }
  int SetItemCheckByIndex(int n, int check) {
    // at() throws on a bad index, so a write outside the menu fails the test.
    items.at(n).check = check;
    return 1;
  }
  int EnableItemByIndex(int n, int enable) {
    // Stores the inverse: enable 1 gives disabled 0, and enable 0 gives disabled 1.
    items.at(n).disabled = !enable;
    return 1;
  }
};

// The base inputs; the other test starts from these and changes fields.
MenuStateInputs English() {
  MenuStateInputs in{};
  in.chnUI = 1;
  in.useChnPunctMark = 1;
  in.fullSize = 1;
  in.bothInstalled = true;
  return in;
}

TEST(MenuStates, ChecksAndEnablesFollowTheSettings) {
  struct Case {
    int id;
    int check, disabled;
  } const english[] = {
      {kCmdBmpFont, 0, 0},     // enabled under the simplified UI
      {kCmdKeymap, 0, 7},      // only checked
      {kCmdRepeatLast, 7, 1},  // Chinese input only; only enabled
      {kCmdClearInput, 7, 1},      {kCmdReSelect, 7, 1},   {kCmdChnNumber, 0, 1},
      {kCmdChnPunct, 1, 1},        {kCmdUiEnglish, 0, 7},  {kCmdToggleInputMethod, 7, 1},
      {kCmdFullWidth, 1, 1},       {kCmdAddSpace, 0, 7},   {kCmdUiSimplified, 1, 7},
      {kCmdUiTraditional, 0, 7},   {kCmdFanTi, 0, 7},  // only checked
      {kCmdToggleInputMode, 7, 7},                     // outside the range: untouched
      {kCmdAbout, 7, 7},           {kCmdFindSaying, 7, 7}, {0, 7, 7},  // a separator
  };
  FakeMenu menu;
  for (const Case& c : english) menu.items.push_back({c.id, 7, 7});
  SetMenuStates(menu, English());
  // Items were pushed in the order of english, so index i pairs each item with its expected row.
  for (size_t i = 0; i < menu.items.size(); ++i) {
    SCOPED_TRACE(testing::Message() << std::hex << english[i].id);
    EXPECT_EQ(menu.items[i].check, english[i].check);
    EXPECT_EQ(menu.items[i].disabled, english[i].disabled);
  }
}

TEST(MenuStates, ChineseInput) {
  MenuStateInputs in = English();
  in.chinese = true;
  in.chnNumFanTi = true;
  in.chnUI = 2;
  in.fanTi = 1;
  in.useBmpFont = 1;
  in.keymapShown = true;
  struct Case {
    int id;
    bool check, enable;
  } const cases[] = {
      {kCmdBmpFont, true, false},  // enabled only under the simplified UI
      {kCmdKeymap, true, false},
      {kCmdChnNumberFanTi, true, true},
      {kCmdToggleInputMethod, false, true},
      {kCmdUiTraditional, true, false},
      {kCmdFanTi, true, false},  // the traditional output row follows FanTi
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id);
    const MenuItemState s = MenuItemStateFor(c.id, in);
    EXPECT_EQ(s.check, c.check);
    // An id whose state leaves enable alone has no enable value to compare.
    if (s.setsEnable) {
      EXPECT_EQ(s.enable, c.enable);
    }
  }
  in.bothInstalled = false;
  EXPECT_FALSE(MenuItemStateFor(kCmdToggleInputMethod, in).enable);
}

}  // namespace
