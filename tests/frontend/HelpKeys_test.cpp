// The tips (tips.txt) and the Help menu's guides name the keys the
// program really has: each right-Alt hot key and each bar key they mention
// is taken by the bar's routing in Chinese input, and the tone, stroke,
// page and wildcard keys they list are the engine's, in the engine's order;
// the pinyin keymap pictures mark the engine's tone keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/CChnChars.h"
#include "engine/InputSettings.h"
#include "engine/formats/BiHuaFormat.h"
#include "engine/keys/KeyRoad.h"
#include "framework/KeySyms.h"
#include "framework/UIStrings.h"
#include "frontend/BarKeys.h"
#include "frontend/CTips.h"
#include "frontend/CommandIds.h"
#include "tests/support/DecodedImage.h"
#include "tests/support/TestPaths.h"
#include "tools/resgen/KeymapPinyinLayout.h"

namespace {

// GBK words of the texts.
const std::string kRight = "\xD3\xD2";                          // 右
const std::string kLeft = "\xD7\xF3";                           // 左
const std::string kComma = "\xB6\xBA\xBA\xC5";                  // 逗号
const std::string kSemicolon = "\xB7\xD6\xBA\xC5";              // 分号
const std::string kSpaceWord = "\xBF\xD5\xB8\xF1";              // 空格
const std::string kToneWord = "\xC9\xF9\xB5\xF7";               // 声调
const std::string kStrokeKeyWord = "\xB1\xCA\xBB\xAE\xBC\xFC";  // 笔划键
const std::string kWildcardWord = "\xCD\xF2\xC4\xDC\xBC\xFC";   // 万能键
// 阴平 阳平 上声 去声 轻声: tones 1 to 5.
const std::string kToneNames[5] = {"\xD2\xF5\xC6\xBD", "\xD1\xF4\xC6\xBD", "\xC9\xCF\xC9\xF9",
                                   "\xC8\xA5\xC9\xF9", "\xC7\xE1\xC9\xF9"};

// The tips as the Chinese UI shows them (the file's tips are English).
std::vector<std::string> TipLines() {
  std::vector<std::string> out;
  const CString oldIni = gstrUIINI;
  gstrUIINI = (kvrtest::DistDir() + "/morvelui.ini").c_str();
  for (int method : {kPinYin, kXingMa}) {
    TipList tips{10};
    EXPECT_TRUE(ReadTipsFile((kvrtest::DistDir() + "/tips.txt").c_str(), method, tips));
    long pos = tips.GetHeadPosition();
    while (pos) {
      const std::string tip = LoadStringChn(tips.GetNext(pos), 1).GetString();
      // A tip of both input methods once.
      if (std::find(out.begin(), out.end(), tip) == out.end()) out.push_back(tip);
    }
  }
  gstrUIINI = oldIni;
  return out;
}

// A guide's text: "<kbd>Alt</kbd>+<kbd>K</kbd>" read as "Alt+K", every
// other tag a line break (table cells apart).
std::string GuideText(const std::string& name) {
  std::ifstream in(kvrtest::DistDir() + "/" + name, std::ios::binary);
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  for (size_t i = 0; i < html.size(); ++i) {
    if (html[i] != '<') {
      text += html[i];
      continue;
    }
    const size_t end = html.find('>', i);
    if (end == std::string::npos) break;
    const std::string tag = html.substr(i, end - i + 1);
    if (tag != "<kbd>" && tag != "</kbd>") text += '\n';
    i = end;
  }
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 5, "&amp;") == 0) {
      out += '&';
      i += 4;
    } else if (text.compare(i, 4, "&lt;") == 0) {
      out += '<';
      i += 3;
    } else if (text.compare(i, 4, "&gt;") == 0) {
      out += '>';
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<uint32_t> g_commands;
std::vector<std::string> g_engineOps;
int RunRec(uint32_t id) {
  g_commands.push_back(id);
  return 1;
}
int KeyRec(int type, unsigned long key, unsigned long) {
  g_engineOps.push_back("key " + std::to_string(type) + ":" + std::to_string(key));
  return 0;
}
void ResetRec(int, int, int) { g_engineOps.push_back("reset"); }
int TranslateRec(unsigned long, unsigned long, int) {
  g_engineOps.push_back("translate");
  return 1;
}
void RepeatRec(unsigned long) { g_engineOps.push_back("repeat"); }
int PyDlgRec(unsigned long, CPoint*) {
  g_engineOps.push_back("pydlg");
  return 1;
}
void EnglishRec(unsigned long) {}
void LoseActiveRec() {}

constexpr uint32_t kCtrlState = 0x4, kAltState = 0x8;

class HelpKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    SetBarEngineOps(
        {KeyRec, ResetRec, TranslateRec, RepeatRec, PyDlgRec, EnglishRec, LoseActiveRec});
    cfgInputManager = typInputSettings{};
    cfgInputManager.InputMode = kChineseInput;
    cfgInputManager.InputMthd = kPinYin;
    cfgInputManager.StdPinYin = 1;
    dictionary.m_bLeftAlt = 0;
    dictionary.m_bModalBox = 0;
    dictionary.m_pModalBox = nullptr;
    dictionary.m_pBusyMarker = nullptr;
    dictionary.m_bIMode = 0;
    dictionary.m_strKeySeq.Empty();
  }
  void TearDown() override {
    SetBarEngineOps(EngineBarOps());
    dictionary.m_strKeySeq.Empty();
    dictionary.m_bShift = 0;
  }
  // True when the bar takes the key and does something with it: runs a
  // command or calls the engine for more than the plain key message.
  static bool BarActsOn(uint32_t key, uint32_t state, int method) {
    cfgInputManager.InputMthd = method;
    g_commands.clear();
    g_engineOps.clear();
    BarKeyWorld world{};
    world.barShown = true;
    world.keymapShown = false;
    world.runCommand = RunRec;
    const int taken = RouteBarKey(true, key, state, world);
    RouteBarKey(false, key, state, world);
    cfgInputManager.InputMthd = kPinYin;
    bool acted = !g_commands.empty();
    for (const std::string& op : g_engineOps) acted = acted || op.rfind("key ", 0) != 0;
    return taken == 1 && acted;
  }
  // Every "右 Alt+X" of text is a right-Alt key the bar acts on, in pinyin
  // or in shape-code input.
  static void CheckRightAltKeys(const std::string& text, const std::string& where,
                                const std::vector<char>& engineOwn, int* found) {
    const std::string mark = kRight + " Alt+";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
      const size_t k = at + mark.size();
      uint32_t key = 0;
      std::string name;
      if (text.compare(k, kComma.size(), kComma) == 0) {
        key = ',';
        name = ",";
      } else if (text.compare(k, kSemicolon.size(), kSemicolon) == 0) {
        key = ';';
        name = ";";
      } else if (k < text.size() && static_cast<unsigned char>(text[k]) < 0x80) {
        key = static_cast<unsigned char>(text[k]);
        if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
        name = std::string(1, text[k]);
      }
      ASSERT_NE(key, 0u) << where << ": an unknown key after " << text.substr(at, 12);
      ++*found;
      bool engine = false;
      for (char c : engineOwn) engine = engine || c == static_cast<char>(key);
      if (engine) continue;
      EXPECT_TRUE(BarActsOn(key, kAltState, kPinYin) || BarActsOn(key, kAltState, kXingMa))
          << where << ": right Alt+" << name << " does nothing";
    }
  }
};

// The keys the engine itself takes with the right Alt in Chinese input
// (re-choice, picking from the last commit, forecast, English, the mode
// toggles and ShuangPin's modes), which reach it past the bar.
const std::vector<char> kEngineRightAltKeys = {'-', '1', '2', '3', '4', '5', '6', '7',
                                               '8', 'I', 'P', 'E', 'O', '=', '[', 'U'};

TEST_F(HelpKeys, TheTipsRightAltKeysAreTheBars) {
  int found = 0;
  for (const std::string& tip : TipLines()) CheckRightAltKeys(tip, tip, {}, &found);
  EXPECT_GE(found, 9);
}

TEST_F(HelpKeys, TheGuidesRightAltKeysAreTakenInChineseInput) {
  for (const char* guide : {"kivraguide.htm", "KVRGUIDE.HTM"}) {
    int found = 0;
    CheckRightAltKeys(GuideText(guide), guide, kEngineRightAltKeys, &found);
    EXPECT_GE(found, 5) << guide;
  }
}

TEST_F(HelpKeys, TheBarKeysTheTextsNameSwitchWhatTheySay) {
  const struct {
    std::string words;
    uint32_t key, state;
    uint32_t command;
  } keys[] = {{"Ctrl+" + kSpaceWord, ' ', kCtrlState, kCmdHideBar},
              {"F12", keysym::kF12, 0, kCmdToggleInputMode},
              {"Ctrl+J", 'J', kCtrlState, kCmdFanTi}};
  std::vector<std::string> texts = TipLines();
  texts.push_back(GuideText("kivraguide.htm"));
  texts.push_back(GuideText("KVRGUIDE.HTM"));
  for (const auto& k : keys) {
    bool named = false;
    for (const std::string& t : texts) named = named || t.find(k.words) != std::string::npos;
    EXPECT_TRUE(named) << k.words;
    EXPECT_TRUE(BarActsOn(k.key, k.state, kPinYin)) << k.words;
    EXPECT_EQ(g_commands, std::vector<uint32_t>{k.command}) << k.words;
  }
}

// The key a text names, as the engine sees it; 0 for a name it does not know.
uint32_t KeyOfName(std::string name) {
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name == "`") return keysym::kGrave;
  if (name == "Tab") return keysym::kTab;
  if (name == "Caps Lock") return keysym::kCapsLock;
  if (name == kLeft + " Shift") return keysym::kShiftL;
  if (name == kRight + " Shift") return keysym::kShiftR;
  if (name.size() == 1) return static_cast<unsigned char>(name[0]);
  return 0;
}

// The tone a key types after pinyin letters: the engine's key string takes
// the tone's digit; a digit key itself is turned into a choice key first.
int ToneOfKey(uint32_t key) {
  dictionary.m_strKeySeq = "ma";
  dictionary.m_bShift = 0;
  typKeyRoad road{};
  road.key = key;
  road.c = key < 0x80 ? static_cast<char>(key) : 0;
  const int filtered = keyroad::PinyinKeyFilter(dictionary, road);
  if (filtered != kGoOnWithKey || road.key != key) return 0;  // not a tone key
  const char c = dictionary.KeyToKeySeqChar(key, road.c);
  return c >= '1' && c <= '5' ? c - '0' : 0;
}

// In every text that speaks of tones, the key written before each tone's
// name is the engine's key of that tone.
void CheckTones(const std::string& text, const std::string& where, int* lines) {
  if (text.find(kToneWord) == std::string::npos) return;
  bool any = false;
  for (int tone = 1; tone <= 5; ++tone) {
    const size_t at = text.find(kToneNames[tone - 1]);
    if (at == std::string::npos) continue;
    // The key's name runs back to a separator: a full-width comma or colon,
    // a table cell's line break, or the start.
    size_t end = at;
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n')) --end;
    size_t from = end;
    while (from > 0) {
      const char c = text[from - 1];
      if (c == '\n') break;
      if (from >= 2 && (text.compare(from - 2, 2, "\xA3\xAC") == 0 ||   // ，
                        text.compare(from - 2, 2, "\xA3\xBA") == 0)) {  // ：
        break;
      }
      --from;
    }
    const std::string name = text.substr(from, end - from);
    if (name.find_first_not_of(" 0123456789") == std::string::npos &&
        name.find_first_of("12345") != std::string::npos) {
      ADD_FAILURE() << where << ": tone " << tone << " is typed with the digit " << name
                    << ", which picks a candidate";
      continue;
    }
    const uint32_t key = KeyOfName(name);
    if (!key) continue;  // not a key before the name (a tone table heading)
    any = true;
    EXPECT_EQ(ToneOfKey(key), tone) << where << ": the key \"" << name << "\"";
  }
  *lines += any ? 1 : 0;
}

TEST_F(HelpKeys, ToneKeysAreTheEnginesInTheEnginesOrder) {
  // The table itself, apart from any text: the digits pick candidates.
  EXPECT_EQ(ToneOfKey(keysym::kGrave), 1);
  EXPECT_EQ(ToneOfKey(keysym::kTab), 2);
  EXPECT_EQ(ToneOfKey(keysym::kCapsLock), 3);
  EXPECT_EQ(ToneOfKey(keysym::kShiftL), 4);
  EXPECT_EQ(ToneOfKey(keysym::kShiftR), 5);
  for (char d = '1'; d <= '5'; ++d) EXPECT_EQ(ToneOfKey(static_cast<unsigned char>(d)), 0) << d;
  int lines = 0;
  for (const std::string& tip : TipLines()) CheckTones(tip, "tips.txt", &lines);
  EXPECT_EQ(lines, 1);
  // The user guide gives the tones as a table (the key's cell before the
  // name's), the hot key guide on one line as the tip does.
  for (const char* guide : {"kivraguide.htm", "KVRGUIDE.HTM"}) {
    int guideLines = 0;
    CheckTones(GuideText(guide), guide, &guideLines);
    EXPECT_EQ(guideLines, 1) << guide;
  }
}

// The pinyin keymap pictures mark the keys that type tones in the engine,
// each with its tone, and no other key; the line under the keyboard names
// them in tone order (and no digit, which picks a candidate).
TEST_F(HelpKeys, TheKeymapPicturesMarkTheEnginesToneKeys) {
  namespace map = resgen::pinyinmap;
  const std::vector<map::Key> keys = map::Keys();
  std::string named;
  for (int tone = 1; tone <= 5; ++tone) {
    int marked = 0;
    for (const map::Key& k : keys) {
      if (k.tone != tone) continue;
      ++marked;
      named += " " + map::SpokenName(k);
    }
    EXPECT_EQ(marked, 1) << "tone " << tone;
  }
  for (const map::Key& k : keys)
    EXPECT_EQ(k.tone, ToneOfKey(k.sym)) << "the key " << map::SpokenName(k);
  const std::string line = map::FiltersLine(bihua::kStrokeKeys);
  EXPECT_NE(line.find(named), std::string::npos) << line;
  EXPECT_EQ(line.find_first_of("12345"), std::string::npos) << line;
  // The pictures as drawn: the tone face on exactly those keys.
  for (const char* file :
       {"keymapPY.bmp", "keymapPYStd.bmp", "keymapSP.bmp", "keymapSP1.bmp", "keymapSP2.bmp",
        "keymapSPStd.bmp", "keymapSPStd1.bmp", "keymapSPStd2.bmp"}) {
    SCOPED_TRACE(file);
    const DecodedImage picture = DecodeImage(kvrtest::DistDir() + "/res/" + file);
    ASSERT_EQ(picture.width, 810);
    for (const map::Key& k : keys) {
      // Inside the key, clear of its edge and of its labels.
      const uint32_t face =
          picture.At(static_cast<int>(k.x) + 4, static_cast<int>(k.y + map::kKeyH / 2));
      EXPECT_EQ(face == map::kToneFace, k.tone != 0)
          << map::SpokenName(k) << " face " << std::hex << face;
    }
  }
}

TEST_F(HelpKeys, StrokeAndWildcardKeysAreTheEngines) {
  std::string strokes(bihua::kStrokeKeys);
  std::string spaced;
  for (char c : strokes) spaced += std::string(spaced.empty() ? "" : " ") + c;
  int strokeTips = 0, wildcardTips = 0;
  for (const std::string& tip : TipLines()) {
    if (tip.find(kStrokeKeyWord) != std::string::npos) {
      ++strokeTips;
      EXPECT_NE(tip.find(kStrokeKeyWord + " " + spaced), std::string::npos) << tip;
    }
    if (tip.find(kWildcardWord) != std::string::npos) {
      ++wildcardTips;
      EXPECT_NE(tip.find(kLeft + " Alt"), std::string::npos) << tip;
    }
  }
  EXPECT_EQ(strokeTips, 1);
  EXPECT_EQ(wildcardTips, 1);
  EXPECT_EQ(dictionary.KeyToKeySeqChar(keysym::kAltL, 0), '?');
  const std::string guide = GuideText("KVRGUIDE.HTM");
  std::string keys;
  for (char c : strokes) keys += std::string(keys.empty() ? "" : " ") + c;
  EXPECT_NE(guide.find(keys), std::string::npos);
}

}  // namespace
