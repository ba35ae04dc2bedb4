// Every English text kvr shows has its Chinese translation in the [UI_STR]
// section of morvelui.ini: the captions, control texts and menu rows of the
// shipped resource script (written in English), the tips of tips.txt, and the texts the code hands
// to message boxes, tool tips, the status window and the list rows. The code's texts are found by
// reading the sources: literals given to the functions that show a text,
// and the named message texts (kMsg..., pMsg..., k...Title, k...Rows).
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/CString.h"
#include "controls/DlgTemplate.h"
#include "controls/MnuTemplate.h"
#include "controls/RcCmplr.h"
#include "engine/InputSettings.h"
#include "framework/UIStrings.h"
#include "frontend/CTips.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

int ChineseUi() { return 1000; }

// Texts that read the same in both languages: the program's name and the
// pinyin pairs of the fuzzy options.
const std::set<std::string> kSameInBoth = {"Kivra", "zh = z", "ch = c", "sh = s", "l = r"};

bool NeedsTranslation(const std::string& text) {
  bool latinPair = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u >= 0x80) return false;  // already Chinese
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'x') return false;  // GBK bytes
    if (i + 1 < text.size() && std::isalpha(u) &&
        std::isalpha(static_cast<unsigned char>(text[i + 1])))
      latinPair = true;
  }
  return latinPair && !kSameInBoth.count(text);
}

// The pinyin words that stood in English texts for what they name
// ("PinYin/XingMa", "Phrase Building (ZuCi)"): an English reader knows none.
bool HasPinyinWord(const std::string& text) {
  for (const char* word : {"PinYin", "XingMa", "ZuCi", "FuHao", "BiaoDian", "FanTi", "JianTi"})
    if (text.find(word) != std::string::npos) return true;
  return false;
}

class Translations : public ::testing::Test {
 protected:
  void SetUp() override {
    m_oldIni = gstrUIINI;
    gstrUIINI = (kvrtest::DistDir() + "/morvelui.ini").c_str();
    SetUILanguageReader(ChineseUi);
  }
  void TearDown() override {
    SetUILanguageReader(nullptr);
    gstrUIINI = m_oldIni;
  }
  // The texts without a translation, each with where it was found.
  static std::string Missing(const std::map<std::string, std::string>& texts) {
    std::string missing;
    for (const auto& [text, where] : texts) {
      if (!NeedsTranslation(text)) continue;
      if (std::string(LoadStringChn(text.c_str(), 1)) == text)
        missing += where + ": " + text + "\n";
    }
    return missing;
  }
  CString m_oldIni;
};

TEST_F(Translations, EveryTextOfTheResourceScript) {
  CRcCmplr rc;
  rc.EchoReports(false);
  ASSERT_TRUE(rc.LoadGuiResFromRC((kvrtest::DistDir() + "/Jux.rc").c_str()));
  std::map<std::string, std::string> texts;
  long pos = rc.m_mapDlgs.GetStartPosition();
  int dialogs = 0;
  while (pos) {
    CString key;
    typDlg dlg;
    rc.m_mapDlgs.GetNextMapRec(pos, key, dlg);
    ++dialogs;
    const std::string where = std::string("dialog ") + key.GetString();
    texts.emplace(dlg.m_caption.GetString(), where);
    long c = dlg.m_ctrls.GetHeadPosition();
    while (c) {
      const typCtrl& ctrl = dlg.m_ctrls.GetNext(c);
      texts.emplace(ctrl.m_text.GetString(), where);
    }
  }
  EXPECT_GE(dialogs, 7);
  EXPECT_TRUE(texts.count("Find a Saying"));
  EXPECT_TRUE(texts.count("&Yes"));
  // The menus' rows, hot keys and all (the translation is looked up without
  // the hot key); each written in English, so that the English UI has it,
  // and in plain English words.
  std::string notEnglish;
  int rows = 0;
  pos = rc.m_mapMenus.GetStartPosition();
  while (pos) {
    CString key;
    typMnuCell* root = nullptr;
    rc.m_mapMenus.GetNextMapRec(pos, key, root);
    std::vector<const typMnuCell*> cells{root};
    while (!cells.empty()) {
      const typMnuCell* cell = cells.back();
      cells.pop_back();
      for (int i = 0; i < cell->m_children.GetSize(); ++i) cells.push_back(cell->m_children[i]);
      if (cell == root || cell->m_kind == kMnuSeparator) continue;
      ++rows;
      const std::string text = cell->m_text.GetString();
      texts.emplace(text, std::string("menu ") + key.GetString());
      const std::string shown = text.substr(0, text.find('\t'));
      if (!NeedsTranslation(shown) || HasPinyinWord(shown)) notEnglish += text + "\n";
    }
  }
  EXPECT_GE(rows, 29);
  EXPECT_TRUE(texts.count("Chinese/English Input\tF12"));
  EXPECT_EQ(notEnglish, "");
  EXPECT_EQ(Missing(texts), "");
}

// The tips are written in English, each with its translation.
TEST_F(Translations, EveryTip) {
  std::map<std::string, std::string> texts;
  std::string notEnglish;
  for (int method : {kPinYin, kXingMa}) {
    TipList tips{10};
    ASSERT_TRUE(ReadTipsFile((kvrtest::DistDir() + "/tips.txt").c_str(), method, tips));
    for (long pos = tips.GetHeadPosition(); pos;) {
      const std::string tip = tips.GetNext(pos).GetString();
      texts.emplace(tip, "tips.txt");
      if (!NeedsTranslation(tip)) notEnglish += tip + "\n";
    }
  }
  EXPECT_GT(texts.size(), 10u);
  EXPECT_EQ(notEnglish, "");
  EXPECT_EQ(Missing(texts), "");
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The C string literals of code, adjacent ones joined, escapes of quotes
// and backslashes undone (texts with other escapes are GBK and skipped).
std::vector<std::string> Literals(const std::string& code) {
  std::vector<std::string> out;
  std::string cur;
  bool open = false, joined = false;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '\'') {
      // A character literal ('"' among them) is no text.
      for (++i; i < code.size() && code[i] != '\''; ++i)
        if (code[i] == '\\') ++i;
      if (open) out.push_back(cur);
      open = joined = false;
      continue;
    }
    if (c == '"') {
      size_t j = i + 1;
      std::string lit;
      while (j < code.size() && code[j] != '"') {
        if (code[j] == '\\' && j + 1 < code.size()) {
          const char e = code[j + 1];
          lit += e == '"' || e == '\\' || e == '\'' ? std::string(1, e) : std::string("\\") + e;
          j += 2;
        } else {
          lit += code[j++];
        }
      }
      cur = joined ? cur + lit : lit;
      open = true;
      joined = true;
      i = j;
      continue;
    }
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') continue;
    if (open) out.push_back(cur);
    open = joined = false;
  }
  if (open) out.push_back(cur);
  return out;
}

// The argument text of the call whose '(' is at open.
std::string Arguments(const std::string& s, size_t open) {
  int depth = 0;
  for (size_t j = open; j < s.size(); ++j) {
    if (s[j] == '"') {
      for (++j; j < s.size() && s[j] != '"'; ++j)
        if (s[j] == '\\') ++j;
      continue;
    }
    if (s[j] == '(' || s[j] == '[' || s[j] == '{') ++depth;
    if (s[j] == ')' || s[j] == ']' || s[j] == '}') {
      if (--depth == 0) return s.substr(open + 1, j - open - 1);
    }
  }
  return "";
}

// The end of the statement that starts at from: its ';' outside literals.
size_t StatementEnd(const std::string& code, size_t from) {
  for (size_t j = from; j < code.size(); ++j) {
    if (code[j] == '"') {
      for (++j; j < code.size() && code[j] != '"'; ++j)
        if (code[j] == '\\') ++j;
      continue;
    }
    if (code[j] == ';') return j;
  }
  return code.size();
}

// The code without its comments (an apostrophe in one is no quote).
std::string WithoutComments(const std::string& code) {
  std::string out;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < code.size() && code[j] != c) j += code[j] == '\\' ? 2 : 1;
      out += code.substr(i, j + 1 - i);
      i = j;
    } else if (code.compare(i, 2, "//") == 0) {
      i = code.find('\n', i);
      if (i == std::string::npos) break;
      out += '\n';
    } else if (code.compare(i, 2, "/*") == 0) {
      i = code.find("*/", i + 2);
      if (i == std::string::npos) break;
      ++i;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// The code without its comments and #include lines.
std::string WithoutIncludes(const std::string& code) {
  std::istringstream in(WithoutComments(code));
  std::string out, line;
  while (std::getline(in, line))
    if (line.rfind("#include", 0) != 0) out += line + "\n";
  return out;
}

bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Functions whose text arguments are shown (translated under a Chinese UI).
const std::set<std::string> kShowers = {
    "ChMsgbox",    "ChMsgbox2",  "ChMsgText",    "Ask",      "MessageBox",
    "Tell",        "ShowTipMsg", "EngineMsgBox", "AskYesNo", "LoadStringChn",
    "SetCtrlText", "AddRow",     "EngineNote"};

// Named texts: messages, titles and list rows.
bool NamedText(const std::string& id) {
  auto ends = [&](const char* tail) {
    const size_t n = std::strlen(tail);
    return id.size() > n && id.compare(id.size() - n, n, tail) == 0;
  };
  if (id.rfind("kMsg", 0) == 0 || id.rfind("pMsg", 0) == 0) return true;
  if (id.size() > 1 && id[0] == 'k' && ends("Title")) return true;
  return id.size() > 5 && id[0] == 'k' && std::isupper(static_cast<unsigned char>(id[1])) &&
         ends("Rows");
}

// Finds in code the calls of the showers (the position of their '(') and
// the definitions of named texts (the position after their '=').
void ScanIdentifiers(const std::string& code, std::vector<size_t>& calls,
                     std::vector<std::pair<std::string, size_t>>& defs) {
  for (size_t i = 0; i < code.size();) {
    if (code[i] == '"' || code[i] == '\'') {
      const char quote = code[i];
      for (++i; i < code.size() && code[i] != quote; ++i)
        if (code[i] == '\\') ++i;
      ++i;
      continue;
    }
    if (!IdentChar(code[i]) || (i > 0 && IdentChar(code[i - 1]))) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < code.size() && IdentChar(code[j])) ++j;
    const std::string id = code.substr(i, j - i);
    size_t k = j;
    while (k < code.size() && std::isspace(static_cast<unsigned char>(code[k]))) ++k;
    if (k < code.size() && code[k] == '(' && kShowers.count(id)) calls.push_back(k);
    if (NamedText(id)) {
      if (k < code.size() && code[k] == '[') k = code.find(']', k) + 1;
      while (k < code.size() && std::isspace(static_cast<unsigned char>(code[k]))) ++k;
      if (k + 1 < code.size() && code[k] == '=' && code[k + 1] != '=') defs.emplace_back(id, k + 1);
    }
    i = j;
  }
}

TEST_F(Translations, EveryTextTheCodeShows) {
  std::map<std::string, std::string> texts;
  int files = 0;
  for (const char* dir : {"frontend", "controls", "engine", "editor"}) {
    for (const auto& e : fs::recursive_directory_iterator(kvrtest::SourceDir() + "/" + dir)) {
      const std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      ++files;
      const std::string code = WithoutIncludes(ReadFile(e.path()));
      const std::string where = fs::relative(e.path(), kvrtest::SourceDir()).string();
      std::vector<size_t> calls;
      std::vector<std::pair<std::string, size_t>> defs;
      ScanIdentifiers(code, calls, defs);
      for (size_t open : calls)
        for (const std::string& t : Literals(Arguments(code, open))) texts.emplace(t, where);
      for (const auto& [id, from] : defs) {
        const std::string value = code.substr(from, StatementEnd(code, from) - from);
        for (const std::string& t : Literals(value)) texts.emplace(t, where + " " + id);
      }
    }
  }
  // The bar's cells carry their tool tips.
  for (const std::string& t :
       Literals(WithoutIncludes(ReadFile(kvrtest::SourceDir() + "/frontend/BarCells.cpp"))))
    texts.emplace(t, "frontend/BarCells.cpp");
  EXPECT_GT(files, 100);
  // The scan finds what it should: a sample of each kind.
  for (const char* sample : {"Pls select an item.", "Find Zi or Word Sample Usage", "Show KeyMap",
                             "Do you want to cancel all changes?", "Original Fixed Order",
                             "Error%d: Cannot open file[%s]!", "Loading. Please wait..."}) {
    EXPECT_TRUE(texts.count(sample)) << sample;
  }
  EXPECT_EQ(Missing(texts), "");
}

}  // namespace
