// The resource scripts that ship with the programs (Jux.rc with resource.h
// for kvr, kvrsetup.rc for kvrsetup) compile cleanly and hold every
// resource, control id and control kind that the code relies on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/controls/RcTestUtil.h"

namespace {

// What a control id must be in its dialog.
enum class Kind {
  kPush,
  kCheck,
  kRadio,
  kEdit,
  kList,
  kCombo,
  kText,
  kProgress,
  kCheckOrRadio,
  kCreated
};

struct Need {
  int id;
  Kind kind;
};

// Only failure messages use this name. The "?" after the switch covers a value outside the
// enumerators, so every control path returns.
const char* KindName(Kind k) {
  switch (k) {
    case Kind::kPush: return "push button";
    case Kind::kCheck: return "check box";
    case Kind::kRadio: return "radio button";
    case Kind::kEdit: return "edit field";
    case Kind::kList: return "list box";
    case Kind::kCombo: return "combo box";
    case Kind::kText: return "static text";
    case Kind::kProgress: return "progress bar";
    case Kind::kCheckOrRadio: return "check box or radio button";
    case Kind::kCreated: return "control the dialog builder creates";
  }
  return "?";
}

// Compares the control's m_type with the type that the kind names. kCheckOrRadio accepts either of
// two types, and kCreated accepts every type except the three listed below it.
bool IsKind(const typCtrl& c, Kind k) {
  switch (k) {
    case Kind::kPush: return c.m_type == kCtrlPushButton;
    case Kind::kCheck: return c.m_type == kCtrlCheckBox;
    case Kind::kRadio: return c.m_type == kCtrlRadioButton;
    case Kind::kEdit: return c.m_type == kCtrlEditField;
    case Kind::kList: return c.m_type == kCtrlListBox;
    case Kind::kCombo: return c.m_type == kCtrlComboBox;
    case Kind::kText: return c.m_type == kCtrlStaticText;
    case Kind::kProgress: return c.m_type == kCtrlProgressBar;
    case Kind::kCheckOrRadio: return c.m_type == kCtrlCheckBox || c.m_type == kCtrlRadioButton;
    case Kind::kCreated:
      // Icons, other classes and black frames get no control object.
      return c.m_type != kCtrlIcon && c.m_type != kCtrlOtherClass && c.m_type != kCtrlBlackFrame;
  }
  return false;
}

// Whether text holds a GBK double-byte character.
bool HasGbkChar(const std::string& text) {
  // The bound i + 1 < size means a string shorter than two bytes, including an empty one, is
  // always false. For "ab\xd6\xd0", i skips 'a' and 'b' because they are below 0x81. Then lead
  // 0xD6 with trail 0xD0 passes the range checks and the function returns true.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const unsigned char lead = text[i], trail = text[i + 1];
    if (lead < 0x81) continue;
    if (lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F) return true;
    // A high byte whose follower is not a valid trail uses up the pair. The scan then goes on from
    // the byte after the follower, so the follower is never read as a lead.
    ++i;
  }
  return false;
}

// Compiles a shipped script from a copy of the distribution files in a
// scratch directory (so that its blob files go there).
class Shipped {
 public:
  // The res directory is made before the copies and the compile, so the compile has somewhere to
  // write its blob files. All three distribution files are copied whichever script is named,
  // because each script may include resource.h or the other script.
  explicit Shipped(const char* script) {
    mkdir(m_dir.File("res").c_str(), 0777);
    for (const char* name : {"Jux.rc", "kvrsetup.rc", "resource.h"})
      rctest::WriteFile(m_dir.File(name), rctest::ReadFile(kvrtest::DistDir() + "/" + name));
    // Echoing is turned off before loading; the tests read what was reported through
    // rctest::Reports instead.
    m_rc.EchoReports(false);
    m_compiled = m_rc.LoadGuiResFromRC(m_dir.File(script).c_str());
  }
  CRcCmplr& Rc() { return m_rc; }
  // m_compiled holds the loader's raw return value, and only exactly 1 counts as success.
  bool Compiled() const { return m_compiled == 1; }

  // Checks one dialog in two passes. First it indexes the controls by id and flags any repeated
  // id. Then each Need is looked up and its kind is checked. A missing control adds a failure and
  // moves on to the next Need. A missing or empty dialog hits the ASSERT, which returns from this
  // method only, so the calling test goes on with its other dialogs.
  void CheckDialog(int id, const std::vector<Need>& needs) {
    SCOPED_TRACE(testing::Message() << "dialog " << id);
    const std::vector<typCtrl> ctrls = rctest::Controls(m_rc, std::to_string(id).c_str());
    ASSERT_FALSE(ctrls.empty()) << "dialog " << id << " is missing or empty";
    std::map<int, typCtrl> byId;
    for (const typCtrl& c : ctrls) {
      // Controls with id -1 are left out, so several of them in one dialog never count as
      // duplicates, and no Need can match them.
      if (c.m_id == -1) continue;
      EXPECT_TRUE(byId.emplace(c.m_id, c).second) << "control id " << c.m_id << " twice";
    }
    for (const Need& n : needs) {
      auto it = byId.find(n.id);
      if (it == byId.end()) {
        ADD_FAILURE() << "control " << n.id << " is missing";
        continue;
      }
      EXPECT_TRUE(IsKind(it->second, n.kind))
          << "control " << n.id << " is type " << int(it->second.m_type) << ", not a "
          << KindName(n.kind);
    }
  }

  // Looks the dialog up by its decimal id as a string key. If the dialog is absent, a failure is
  // recorded and a default-constructed typDlg is returned, so callers still get a value to
  // compare.
  typDlg Dialog(int id) {
    typDlg dlg;
    CString key(std::to_string(id).c_str());
    EXPECT_TRUE(m_rc.m_mapDlgs.Lookup(key, dlg)) << "dialog " << id;
    return dlg;
  }

 private:
  kvrtest::ScratchDir m_dir;
  CRcCmplr m_rc;
  int m_compiled = 0;
};

// Dialog 112: the message box's four buttons, of one size, hidden.
void CheckMessageBox(Shipped& s) {
  // The set collects one (cx, cy) pair per button. A size of exactly 1 means all four buttons are
  // the same size. If none of the four ids were present, the set would be empty and the size check
  // would fail.
  s.CheckDialog(112, {{1, Kind::kPush}, {2, Kind::kPush}, {6, Kind::kPush}, {7, Kind::kPush}});
  std::set<std::pair<int, int>> sizes;
  for (const typCtrl& c : rctest::Controls(s.Rc(), "112")) {
    if (c.m_id != 1 && c.m_id != 2 && c.m_id != 6 && c.m_id != 7) continue;
    sizes.insert({c.m_size.cx, c.m_size.cy});
    EXPECT_TRUE(c.m_style & kCtrlStyleHidden) << "button " << c.m_id << " is visible";
  }
  EXPECT_EQ(sizes.size(), 1u);
}

TEST(ShippedScripts, JuxCompilesCleanly) {
  Shipped s("Jux.rc");
  ASSERT_TRUE(s.Compiled());
  // Any reports make the test fail, and Joined prints them all in the failure message.
  EXPECT_TRUE(rctest::Reports(s.Rc()).empty()) << rctest::Joined(rctest::Reports(s.Rc()));
}

TEST(ShippedScripts, JuxDialogs) {
  Shipped s("Jux.rc");
  s.CheckDialog(100, {{1, Kind::kPush}});
  s.CheckDialog(106, {{1063, Kind::kEdit},
                      {1092, Kind::kCreated},
                      {1090, Kind::kPush},
                      {1091, Kind::kPush},
                      {1, Kind::kPush},
                      {2, Kind::kPush}});
  // The 18 check boxes of dialog 108 are appended in the loop below, so the literal list holds
  // only the controls of other kinds.
  std::vector<Need> options = {
      {1006, Kind::kList},    {1079, Kind::kCombo},        {1085, Kind::kCombo},
      {1108, Kind::kCombo},   {1061, Kind::kRadio},        {1063, Kind::kRadio},
      {1064, Kind::kRadio},   {1073, Kind::kCheckOrRadio}, {1062, Kind::kCreated},
      {1076, Kind::kCreated}, {1089, Kind::kPush},         {1, Kind::kPush},
      {2, Kind::kPush}};
  for (int id : {1065, 1066, 1067, 1068, 1069, 1070, 1071, 1072, 1075, 1077, 1078, 1080, 1081, 1082,
                 1083, 1084, 1138, 1139})
    options.push_back({id, Kind::kCheck});
  s.CheckDialog(108, options);
  s.CheckDialog(110, {{1124, Kind::kEdit},
                      {1126, Kind::kCheck},
                      {1067, Kind::kCheck},
                      {1128, Kind::kCheck},
                      {1129, Kind::kCheck},
                      {1130, Kind::kCheck},
                      {1135, Kind::kPush},
                      {1136, Kind::kPush},
                      {1137, Kind::kPush},
                      {1, Kind::kPush},
                      {2, Kind::kPush},
                      {1097, Kind::kList},
                      {1127, Kind::kText},
                      {1131, Kind::kText},
                      {1132, Kind::kText},
                      {1133, Kind::kText},
                      {1134, Kind::kText}});
  CheckMessageBox(s);
  s.CheckDialog(113, {{1, Kind::kPush},
                      {1046, Kind::kPush},
                      {1049, Kind::kPush},
                      {1074, Kind::kCreated},
                      {1035, Kind::kCreated}});
  s.CheckDialog(114, {{1109, Kind::kCheckOrRadio}, {1, Kind::kPush}, {2, Kind::kPush}});
}

// The run of consecutive radio records that the dialog builder makes one
// group of, starting at the radio with that id.
std::vector<int> RadioGroupAt(CRcCmplr& rc, const char* dlg, int first) {
  // Scans the records in order. If the record before the one with id first is a radio and this one
  // has no m_group flag, it sits inside another group, and an empty vector is returned. Otherwise
  // radios are collected until a non-radio or a radio flagged as a new group. Example: radio 1061
  // (flagged), radio 1063, radio 1064, check 1065 gives {1061, 1063, 1064}.
  const std::vector<typCtrl> ctrls = rctest::Controls(rc, dlg);
  std::vector<int> group;
  for (size_t i = 0; i < ctrls.size(); ++i) {
    if (ctrls[i].m_id != first) continue;
    // It must start its group: first of a run, or flagged.
    if (i > 0 && ctrls[i - 1].m_type == kCtrlRadioButton && !ctrls[i].m_group) return {};
    for (size_t j = i;
         j < ctrls.size() && ctrls[j].m_type == kCtrlRadioButton && (j == i || !ctrls[j].m_group);
         ++j)
      group.push_back(ctrls[j].m_id);
  }
  return group;
}

TEST(ShippedScripts, JuxRadioGroups) {
  Shipped s("Jux.rc");
  EXPECT_EQ(RadioGroupAt(s.Rc(), "108", 1061), (std::vector<int>{1061, 1063, 1064}));
  // Only the size is checked here; the ids of the second radio are not named.
  EXPECT_EQ(RadioGroupAt(s.Rc(), "114", 1109).size(), 2u);
}

TEST(ShippedScripts, JuxKeymapHoldsThePictureBelowItsTitle) {
  Shipped s("Jux.rc");
  // Two pixels a dialog unit at kvr's font height of 20; a title bar of 25.
  const typDlg dlg = s.Dialog(105);
  // Converts dialog units to pixels at two pixels per unit, so a width of 405 units gives 810
  // pixels.
  EXPECT_GE(dlg.m_size.cx * 2, 810);
  // The 25-pixel title bar is taken off the height first. For example, cy = 253 gives 506 - 25 =
  // 481, which passes the 480 bound.
  EXPECT_GE(dlg.m_size.cy * 2 - 25, 480);
}

// The script's texts are English (a Chinese UI shows their [UI_STR]
// translations): the about box names the input method once, in English.
TEST(ShippedScripts, JuxTextIsEnglish) {
  Shipped s("Jux.rc");
  int found = 0;
  for (const typCtrl& c : rctest::Controls(s.Rc(), "100")) {
    // Adds one for each control whose text contains the phrase, so two matching controls give a
    // count of 2 and fail below.
    found += strstr(c.m_text, "Chinese Input Method") != nullptr;
    EXPECT_FALSE(HasGbkChar(std::string(c.m_text))) << c.m_text;
  }
  EXPECT_EQ(found, 1) << "the about box names the input method once";
}

TEST(ShippedScripts, JuxMenuAndBitmaps) {
  Shipped s("Jux.rc");
  typMnuCell* root = nullptr;
  CString key("4");
  ASSERT_TRUE(s.Rc().m_mapMenus.Lookup(key, root));
  // At least three top-level entries are required, and the loop below looks only at the first
  // three.
  ASSERT_GE(root->m_children.GetSize(), 3);
  // The command table of the bar.
  const std::set<int> commands = {0x69,   0x8007, 0xE140, 0xE167, 0xE170, 0xE171, 0xE176, 0xE178,
                                  0xE179, 0xE17F, 0xE180, 0xE181, 0xE184, 0xE186, 0xE187, 0xE189,
                                  0xE18C, 0xE18D, 0xE196, 0xE199, 0xE19A, 0xE1A1, 0xE1A5, 0xE1A6,
                                  0xE1A7, 0xE1A8, 0xE1A9, 0xE1AA, 0xE1AC, 0xE1AD, 0xE1AE, 0xE1AF,
                                  0xE1B0, 0xE1B1, 0xE1B4, 0xE1B6};
  std::set<int> offered;
  for (int sub = 0; sub < 3; ++sub) {
    SCOPED_TRACE(sub);
    const typMnuCell* popup = root->m_children[sub];
    EXPECT_EQ(popup->m_kind, kMnuPopup);
    EXPECT_GT(popup->m_children.GetSize(), 0);
    for (int i = 0; i < popup->m_children.GetSize(); ++i) {
      const typMnuCell* item = popup->m_children[i];
      // Separators carry no command, so they are skipped before the id and text checks.
      if (item->m_kind == kMnuSeparator) continue;
      EXPECT_EQ(item->m_kind, kMnuItem);
      // Every item of the three popups must be a command from the bar's table. offered records
      // which ones actually appear, for the check below the loop.
      EXPECT_TRUE(commands.count(item->m_id)) << item->m_id << " " << item->m_text;
      offered.insert(item->m_id);
      // Written in English (a Chinese UI shows their translations), no '&'
      // marks.
      const std::string text(item->m_text);
      EXPECT_FALSE(HasGbkChar(text)) << item->m_id;
      // An item with an '&' fails even though its text has no GBK characters.
      EXPECT_EQ(text.find('&'), std::string::npos) << item->m_id;
    }
  }
  // The commands that only the menu offers: the dialogs, the UI language
  // and the guides.
  for (int id : {0xE140, 0xE187, 0xE18D, 0xE1B0, 0xE1B6, 0xE186, 0xE1AE, 0xE1AF, 0xE17F, 0xE181,
                 0xE184, 0xE1AD})
    EXPECT_TRUE(offered.count(id)) << "command " << id << " is not in the menu";

  // Each of these bitmap ids must be in the map and must be bound to a non-empty file name.
  for (int id : {120, 131, 161, 172, 173, 175}) {
    CString file, k(std::to_string(id).c_str());
    EXPECT_TRUE(s.Rc().m_mapBmps.Lookup(k, file)) << "bitmap " << id;
    EXPECT_FALSE(file.IsEmpty());
  }
}

TEST(ShippedScripts, KvrsetupWizardAndMessageBox) {
  Shipped s("kvrsetup.rc");
  ASSERT_TRUE(s.Compiled());
  EXPECT_TRUE(rctest::Reports(s.Rc()).empty()) << rctest::Joined(rctest::Reports(s.Rc()));
  s.CheckDialog(113, {{163, Kind::kCheck},
                      {191, Kind::kCheck},
                      {1010, Kind::kCheck},
                      {1001, Kind::kPush},
                      {3, Kind::kPush},
                      {2, Kind::kPush},
                      {1002, Kind::kCreated},
                      {1014, Kind::kCreated},
                      {1026, Kind::kProgress},
                      {1015, Kind::kCreated},
                      {1018, Kind::kCreated},
                      {1021, Kind::kCreated},
                      {1027, Kind::kCreated}});
  for (const typCtrl& c : rctest::Controls(s.Rc(), "113")) {
    const bool hidden = (c.m_style & kCtrlStyleHidden) != 0;
    // Exactly one control, 1026, may be hidden. Any other hidden control fails, and so does a
    // visible 1026.
    EXPECT_EQ(hidden, c.m_id == 1026) << "control " << c.m_id;
  }
  CheckMessageBox(s);
}

// Round trip for both scripts. Each is compiled and its tables are saved. A fresh compiler is
// pointed at the same program directory before it loads the binary, so it reads the files just
// written. The check then compares the dialog counts.
TEST(ShippedScripts, CompiledTablesReadBack) {
  for (const char* script : {"Jux.rc", "kvrsetup.rc"}) {
    SCOPED_TRACE(script);
    Shipped s(script);
    ASSERT_EQ(s.Rc().SaveGuiRes(), 1);
    CRcCmplr back;
    back.EchoReports(false);
    // Without this the fresh compiler would not look in the scratch directory where SaveGuiRes
    // wrote the tables.
    back.SetProgramDir(s.Rc().GetProgramDir());
    EXPECT_EQ(back.LoadGuiResFromBinary(), 1);
    EXPECT_EQ(back.m_mapDlgs.GetCount(), s.Rc().m_mapDlgs.GetCount());
  }
}

}  // namespace
