/*
 * Checks the shipped text files at the start. CheckShippedTexts reads each file through Check,
 * which reports a missing, unreadable, empty or faulty file in one line and returns whether it is
 * sound. The fault test for each file is passed in: the tips file gets TextFault, and the guide
 * gets GuideFault, which adds a closing-tag test. Only the UI-text and tips results are returned;
 * the guide's check only reports.
 */
#include "frontend/ShippedTexts.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/IniFile.h"
#include "base/ProgramLines.h"
#include "engine/dics/DicChecks.h"

bool gbTipsUsable = true;

namespace {

// Far beyond any of these files.
constexpr size_t kMaxTextBytes = 4u << 20;

const char kUiTextsLost[] =
    "the Chinese texts of menus, dialogs and messages are off (they are shown in English)";
const char kTipsLost[] = "the tips dialog shows no tips";
const char kGuideLost[] = "the Help menu's guide to it cannot be read";

// The fault of a guide: a text that ends with its closing tag.
std::string GuideFault(std::string_view text) {
  std::string fault = TextFault(text);
  if (!fault.empty()) return fault;
  // Trailing whitespace is skipped and the tag is compared case-insensitively, so a guide ending
  // in "</HTML>\r\n" passes.
  size_t end = text.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  constexpr std::string_view kClose = "</html>";
  if (end < kClose.size()) return "no </html> at its end";
  for (size_t i = 0; i < kClose.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[end - kClose.size() + i])) != kClose[i])
      return "no </html> at its end";
  return "";
}

// Reads and checks one file; true when it is sound, else one line.
bool Check(const std::string& path, std::string (*faultOf)(std::string_view), const char* lost) {
  std::vector<uint8_t> bytes;
  std::string why;
  switch (dicchecks::ReadFile(path.c_str(), kMaxTextBytes, bytes, why)) {
    case dicchecks::Read::kRead: break;
    case dicchecks::Read::kMissing:
      programlines::SayF("%s is missing; %s", path.c_str(), lost);
      return false;
    default:
      programlines::SayF("%s is damaged (%s); %s", path.c_str(), why.c_str(), lost);
      return false;
  }
  // An empty file is refused here, before faultOf runs, because TextFault accepts empty text.
  if (bytes.empty()) {
    programlines::SayF("%s is damaged (it is empty); %s", path.c_str(), lost);
    return false;
  }
  const std::string fault =
      faultOf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (fault.empty()) return true;
  programlines::SayF("%s is damaged (%s); %s", path.c_str(), fault.c_str(), lost);
  return false;
}

}  // namespace

std::string TextFault(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Every byte of 0x80 and above passes; the faults are 0x7F and the bytes below 0x20 other than
    // the four allowed below.
    if (c >= 0x20 && c != 0x7F) continue;
    if (c == '\t' || c == '\r' || c == '\n' || c == '\f') continue;
    char where[64];
    std::snprintf(where, sizeof where, "a control byte 0x%02x at offset %zu", c, i);
    return where;
  }
  if (!text.empty() && text.back() != '\n') return "its last line is cut off";
  return "";
}

ShippedTexts CheckShippedTexts(const std::string& dir) {
  ShippedTexts ok;
  ok.uiTexts = Check(dir + "morvelui.ini", IniTextFault, kUiTextsLost);
  ok.tips = Check(dir + "tips.txt", TextFault, kTipsLost);
  (void)Check(dir + "readme2.igb", GuideFault, kGuideLost);
  // Code that reads tips.txt elsewhere sees this outcome through the global as well as through the
  // returned value.
  gbTipsUsable = ok.tips;
  return ok;
}
