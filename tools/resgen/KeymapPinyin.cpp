// The pinyin keymap pictures, 810 by 400, one for each picture the keymap
// window can choose in pinyin input (frontend/ShowKeymap.h):
// keymapPY.bmp and keymapPYStd.bmp for full pinyin, keymapSP*.bmp for the
// three ShuangPin schemes, each without and with standard pinyin; each
// also in English (the same name with "En" before ".bmp") for the English
// UI. The keys' meanings come from the engine's own tables: the ShuangPin initials and
// finals (engine/formats/ShuangPinTables.h), and the tone and stroke keys
// (engine/formats/BiHuaFormat.h; the MS scheme takes '/' for its last
// stroke key, since its ';' gives a final). Where the keys go and which
// mark the tones is in KeymapPinyinLayout.h.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/formats/BiHuaFormat.h"
#include "engine/formats/ShuangPinTables.h"
#include "tools/resgen/KeyboardPicture.h"
#include "tools/resgen/KeymapPinyinLayout.h"
#include "tools/resgen/ResImage.h"

namespace resgen {

namespace {

using pinyinmap::kKeyH;
using pinyinmap::kKeyW;
using pinyinmap::kLeft;
using pinyinmap::kToneFace;
static_assert(pinyinmap::kRight == kKeymapW - kLeft, "the rows end a margin from the edge");

constexpr uint32_t kStrokeFace = 0xCFE6F8;
constexpr uint32_t kVModeFace = 0xDDF2D3;
constexpr uint32_t kInitialInk = 0xB3261E;
constexpr uint32_t kFinalInk = 0x1D4E89;
constexpr uint32_t kToneInk = 0x9A4A00;
constexpr uint32_t kStrokeInk = 0x1D4E89;

// The tones' names and a vowel marked with each.
const char* const kToneNames[] = {"\xE9\x98\xB4\xE5\xB9\xB3", "\xE9\x98\xB3\xE5\xB9\xB3",
                                  "\xE4\xB8\x8A\xE5\xA3\xB0", "\xE5\x8E\xBB\xE5\xA3\xB0",
                                  "\xE8\xBD\xBB\xE5\xA3\xB0"};
const char* const kToneMarks[] = {"\xC4\x81", "\xC3\xA1", "\xC7\x8E", "\xC3\xA0", "a"};
const char* const kToneNamesEn[] = {"1st", "2nd", "3rd", "4th", "neutral"};
// The stroke classes' names, in class order (the English picture shows the
// strokes themselves instead, and names them under the keyboard).
const char* const kStrokeNames[] = {"\xE6\xA8\xAA", "\xE7\xAB\x96", "\xE6\x92\x87", "\xE7\x82\xB9",
                                    "\xE6\x8A\x98"};
// The strokes: 一 丨 丿 丶 乛
const char* const kStrokeShapes[] = {"\xE4\xB8\x80", "\xE4\xB8\xA8", "\xE4\xB8\xBF", "\xE4\xB8\xB6",
                                     "\xE4\xB9\x9B"};

struct Variant {
  bool standard;   // StdPinYin
  bool shuangPin;  // ShuangPin
  int scheme;      // ShuangPinScheme
  bool english;    // the English UI's picture
};

const char* SchemeName(int scheme, bool english) {
  if (english) {
    switch (scheme) {
      case shuangpin::kMS: return "Microsoft scheme";
      case shuangpin::kCStar: return "Chinese Star scheme";
      default: return "Ziranma scheme";
    }
  }
  switch (scheme) {
    case shuangpin::kMS: return "\xE5\xBE\xAE\xE8\xBD\xAF\xE6\x96\xB9\xE6\xA1\x88";
    case shuangpin::kCStar:
      return "\xE4\xB8\xAD\xE6\x96\x87\xE4\xB9\x8B\xE6\x98\x9F\xE6\x96\xB9\xE6\xA1\x88";
    default: return "\xE8\x87\xAA\xE7\x84\xB6\xE7\xA0\x81\xE6\x96\xB9\xE6\xA1\x88";
  }
}

// A final as it is read: the engine writes ü as v.
std::string Shown(const std::string& final) { return final == "v" ? "\xC3\xBC" : final; }

// The finals a second key gives in the scheme, after any first key that
// takes a final, in the order they first come.
std::vector<std::string> FinalsOf(int scheme, char key) {
  std::vector<std::string> out;
  for (const char* k = "abcdefghijklmnopqrstuvwxyz;"; *k; ++k) {
    const shuangpin::InitialKind kind = shuangpin::InitialKindOf(scheme, *k);
    if (kind != shuangpin::InitialKind::kLetter && kind != shuangpin::InitialKind::kZero &&
        kind != shuangpin::InitialKind::kEWithFinal)
      continue;
    const std::string f = shuangpin::Final(scheme, *k, key);
    if (f.empty()) continue;
    bool seen = false;
    for (const std::string& s : out) seen = seen || s == f;
    if (!seen) out.push_back(f);
  }
  return out;
}

// What the first key writes, when it is more than its own letter.
std::string InitialLabel(int scheme, char key, bool english) {
  switch (shuangpin::InitialKindOf(scheme, key)) {
    case shuangpin::InitialKind::kZero:
      return english ? "no initial" : "\xE9\x9B\xB6\xE5\xA3\xB0\xE6\xAF\x8D";
    case shuangpin::InitialKind::kSeparator: return "";
    default: break;
  }
  const std::string ini = shuangpin::Initial(scheme, key);
  return ini.size() > 1 ? ini : "";
}

std::string KeyCap(char key) {
  return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key))));
}

void DrawPinyinKey(Canvas& c, const Variant& v, const char* strokeKeys, const pinyinmap::Key& k) {
  const char key = k.ch;
  const double x = k.x, y = k.y;
  const char* stroke = key ? std::strchr(strokeKeys, key) : nullptr;
  const bool letter = std::islower(static_cast<unsigned char>(key)) != 0;
  const bool vMode = key == 'v' && v.standard && !v.shuangPin;
  uint32_t face = kKeyFace;
  if (k.tone) face = kToneFace;
  if (stroke) face = kStrokeFace;
  if (vMode) face = kVModeFace;
  DrawKey(c, x, y, k.w, kKeyH, face);
  if (k.name) {
    DrawText(c, k.name, 14, x + 6, y + 18, kKeymapInk);
  } else {
    DrawText(c, KeyCap(key), 17, x + 6, y + 20, kKeymapInk);
  }
  if (k.tone) {
    DrawTextCentred(c, kToneMarks[k.tone - 1], 15, x + k.w / 2, y + 35, kToneInk);
    DrawTextCentred(c, (v.english ? kToneNamesEn : kToneNames)[k.tone - 1], 13, x + k.w / 2, y + 53,
                    kToneInk);
    return;
  }
  if (!key) return;
  if (stroke) {
    const int s = static_cast<int>(stroke - strokeKeys);
    DrawTextCentred(c, (v.english ? kStrokeShapes : kStrokeNames)[s], 20, x + kKeyW / 2, y + 44,
                    kStrokeInk);
    return;
  }
  if (!v.shuangPin) {
    if (key == 'v') {
      const char* label = !vMode ? "\xC3\xBC" : v.english ? "symbols" : "\xE7\xAC\xA6\xE5\x8F\xB7";
      int px = 14;
      while (px > 9 && TextWidth(label, px) > kKeyW - 6) --px;
      DrawTextCentred(c, label, px, x + kKeyW / 2, y + 46, kFinalInk);
    }
    return;
  }
  if (!letter && key != ';') return;
  const std::string ini = InitialLabel(v.scheme, key, v.english);
  if (!ini.empty()) {
    int px = ini.size() > 3 ? 9 : 14;
    while (px > 7 && TextWidth(ini, px) > kKeyW - 22) --px;
    DrawText(c, ini, px, x + kKeyW - 6 - TextWidth(ini, px), y + 19, kInitialInk);
  }
  const std::vector<std::string> finals = FinalsOf(v.scheme, key);
  double baseline = y + 36;
  for (const std::string& f : finals) {
    if (baseline > y + kKeyH - 2) break;
    DrawText(c, Shown(f), 13, x + 7, baseline, kFinalInk);
    baseline += 13;
  }
}

// What the letter and digit keys do, in English: the line under the
// filters, with the strokes named.
std::string KeysLineEn(const Variant& v, const char* strokeKeys) {
  std::string keys;
  if (v.shuangPin) {
    keys = "A syllable takes two keys: its initial (red), then its final (blue). ";
    if (v.standard) keys += "V (capital) starts symbols. ";
  } else {
    keys = v.standard ? "v starts symbols (V mode). " : "v stands for \xC3\xBC. ";
  }
  keys += "Digits pick. Strokes:";
  const char* const names[] = {"horizontal", "vertical", "left-falling", "dot", "turning"};
  for (int s = 0; s < 5 && strokeKeys[s]; ++s)
    keys += std::string(" ") + strokeKeys[s] + " " + names[s] + (s < 4 ? "," : ".");
  return keys;
}

// What the letter and digit keys do, in Chinese.
std::string KeysLine(const Variant& v) {
  std::string keys;
  if (v.shuangPin) {
    keys =
        "\xE6\xAF\x8F\xE4\xB8\xAA\xE9\x9F\xB3\xE8\x8A\x82\xE4\xB8\xA4\xE9\x94\xAE\xEF\xBC\x9A\xE5"
        "\x85\x88\xE6\x95\xB2\xE5\xA3\xB0\xE6\xAF\x8D\xE9\x94\xAE\xEF\xBC\x88\xE7\xBA\xA2\xE5\xAD"
        "\x97\xEF\xBC\x89\xEF\xBC\x8C\xE5\x86\x8D\xE6\x95\xB2\xE9\x9F\xB5\xE6\xAF\x8D\xE9\x94\xAE"
        "\xEF\xBC\x88\xE8\x93\x9D\xE5\xAD\x97\xEF\xBC\x89\xE3\x80\x82";
    if (v.standard)
      keys +=
          "V\xEF\xBC\x88\xE5\xA4\xA7\xE5\x86\x99\xEF\xBC\x89\xE5\xBC\x80\xE5\xA7\x8B\xE7\xAC\xA6"
          "\xE5\x8F\xB7\xE3\x80\x82";
  } else {
    keys = v.standard ? "v \xE5\xBC\x80\xE5\xA7\x8B\xE7\xAC\xA6\xE5\x8F\xB7\xEF\xBC\x88V "
                        "\xE6\xA8\xA1\xE5\xBC\x8F\xEF\xBC\x89\xE3\x80\x82"
                      : "v \xE4\xBB\xA3\xE8\xA1\xA8 \xC3\xBC\xE3\x80\x82";
  }
  keys +=
      "\xE6\x95\xB0\xE5\xAD\x97\xE9\x94\xAE\xE9\x80\x89\xE5\xAD\x97\xE3\x80\x82";  // 数字键选字。
  return keys;
}

Canvas DrawPinyinKeymap(const Variant& v) {
  Canvas c(kKeymapW, kKeymapPinyinH, kKeymapPage);
  const bool slash = v.shuangPin && shuangpin::SemicolonIsFinal(v.scheme);
  const char* strokeKeys = slash ? bihua::kStrokeKeysSlash : bihua::kStrokeKeys;
  std::string title;
  if (v.english) {
    title = v.shuangPin ? std::string("ShuangPin keys \xC2\xB7 ") + SchemeName(v.scheme, true)
                        : "Full pinyin keys";
    if (v.standard) title += " (standard pinyin)";
  } else {
    title = v.shuangPin
                ? std::string("\xE5\x8F\x8C\xE6\x8B\xBC\xE9\x94\xAE\xE4\xBD\x8D \xC2\xB7 ") +
                      SchemeName(v.scheme, false)
                : "\xE5\x85\xA8\xE6\x8B\xBC\xE9\x94\xAE\xE4\xBD\x8D";
    if (v.standard)
      title += "\xEF\xBC\x88\xE6\xA0\x87\xE5\x87\x86\xE6\x8B\xBC\xE9\x9F\xB3\xEF\xBC\x89";
  }
  DrawText(c, title, 22, kLeft, 36, kKeymapInk);
  // The legend of the key colours, at the top right.
  double lx = kKeymapW - kLeft;
  const struct {
    uint32_t face;
    const char* text;
  } legend[] = {{kStrokeFace, v.english ? "stroke keys" : "\xE7\xAC\x94\xE5\x88\x92\xE9\x94\xAE"},
                {kToneFace, v.english ? "tone keys" : "\xE5\xA3\xB0\xE8\xB0\x83\xE9\x94\xAE"}};
  for (const auto& item : legend) {
    lx -= TextWidth(item.text, 14);
    DrawText(c, item.text, 14, lx, 34, kKeymapInk);
    lx -= 24;
    DrawKey(c, lx, 20, 18, 18, item.face);
    lx -= 18;
  }
  for (const pinyinmap::Key& k : pinyinmap::Keys()) DrawPinyinKey(c, v, strokeKeys, k);
  // What the keys do, under the keyboard.
  const double y1 = pinyinmap::kTop + 4 * pinyinmap::kRowPitch + 22;
  const std::string filters = pinyinmap::FiltersLine(strokeKeys, v.english);
  int px = 15;
  while (px > 11 && TextWidth(filters, px) > kKeymapW - 2 * kLeft) --px;
  DrawText(c, filters, px, kLeft, y1, kKeymapInk);
  const std::string keys = v.english ? KeysLineEn(v, strokeKeys) : KeysLine(v);
  int kpx = 15;
  while (kpx > 11 && TextWidth(keys, kpx) > kKeymapW - 2 * kLeft) --kpx;
  DrawText(c, keys, kpx, kLeft, y1 + 26, kKeymapDim);
  return c;
}

// Each picture in Chinese, and in English under the same name with "En".
template <bool kStd, bool kSP, int kScheme, bool kEnglish>
Canvas Draw() {
  return DrawPinyinKeymap({kStd, kSP, kScheme, kEnglish});
}

const RegisterResImage regPY{"keymapPY.bmp", &Draw<false, false, 0, false>};
const RegisterResImage regPYStd{"keymapPYStd.bmp", &Draw<true, false, 0, false>};
const RegisterResImage regSP{"keymapSP.bmp", &Draw<false, true, shuangpin::kMS, false>};
const RegisterResImage regSP1{"keymapSP1.bmp", &Draw<false, true, shuangpin::kCStar, false>};
const RegisterResImage regSP2{"keymapSP2.bmp", &Draw<false, true, shuangpin::kZR, false>};
const RegisterResImage regSPStd{"keymapSPStd.bmp", &Draw<true, true, shuangpin::kMS, false>};
const RegisterResImage regSPStd1{"keymapSPStd1.bmp", &Draw<true, true, shuangpin::kCStar, false>};
const RegisterResImage regSPStd2{"keymapSPStd2.bmp", &Draw<true, true, shuangpin::kZR, false>};
const RegisterResImage regPYEn{"keymapPYEn.bmp", &Draw<false, false, 0, true>};
const RegisterResImage regPYStdEn{"keymapPYStdEn.bmp", &Draw<true, false, 0, true>};
const RegisterResImage regSPEn{"keymapSPEn.bmp", &Draw<false, true, shuangpin::kMS, true>};
const RegisterResImage regSP1En{"keymapSP1En.bmp", &Draw<false, true, shuangpin::kCStar, true>};
const RegisterResImage regSP2En{"keymapSP2En.bmp", &Draw<false, true, shuangpin::kZR, true>};
const RegisterResImage regSPStdEn{"keymapSPStdEn.bmp", &Draw<true, true, shuangpin::kMS, true>};
const RegisterResImage regSPStd1En{"keymapSPStd1En.bmp",
                                   &Draw<true, true, shuangpin::kCStar, true>};
const RegisterResImage regSPStd2En{"keymapSPStd2En.bmp", &Draw<true, true, shuangpin::kZR, true>};

}  // namespace

}  // namespace resgen
