// The Help menu's three guides: shipped in the distribution directory and
// in the installation package as GBK HTML that covers what a new user needs,
// and opened from the menu's commands through kvr's own world with a
// stand-in web browser (the framework looks for browsers under its platform
// root, which the test points at a scratch tree).
#include <gtest/gtest.h>

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/CChnChars.h"
#include "engine/InputSettings.h"
#include "framework/internal/PlatformRoot.h"
#include "frontend/BarCommands.h"
#include "frontend/BarKeys.h"
#include "frontend/BarWorld.h"
#include "frontend/CMainFrame.h"
#include "frontend/CMdiApp.h"
#include "frontend/CommandIds.h"
#include "frontend/MainBar.h"
#include "frontend/XimNaming.h"
#include "tests/support/FileText.h"
#include "tests/support/StandInBrowsers.h"
#include "tests/support/TestPaths.h"

namespace {

struct Guide {
  uint32_t command;  // the Help menu row's command
  const char* file;
};
const Guide kGuides[] = {
    {kCmdGuide, "kivraguide.htm"}, {kCmdReadme, "readme2.igb"}, {kCmdKvrGuide, "KVRGUIDE.HTM"}};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Converts GBK to UTF-8; false when the bytes are not GBK.
bool GbkToUtf8(const std::string& gbk, std::string& utf8) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in = gbk;
  utf8.assign(in.size() * 2 + 16, '\0');
  char* src = in.data();
  char* dst = utf8.data();
  size_t left = in.size(), room = utf8.size();
  const size_t r = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || left != 0) return false;
  utf8.resize(utf8.size() - room);
  return true;
}

TEST(Guides, EachIsGbkHtmlInTheDistribution) {
  for (const Guide& g : kGuides) {
    SCOPED_TRACE(g.file);
    const std::string bytes = ReadAll(kvrtest::DistDir() + "/" + g.file);
    ASSERT_GT(bytes.size(), 1000u);
    std::string text;
    ASSERT_TRUE(GbkToUtf8(bytes, text));
    EXPECT_EQ(text.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(text.find("charset=gbk"), std::string::npos);
    EXPECT_NE(text.find("<title>"), std::string::npos);
    EXPECT_NE(text.find("</html>"), std::string::npos);
  }
}

TEST(Guides, TheUserGuideCoversWhatANewUserNeeds) {
  std::string guide, keys;
  ASSERT_TRUE(GbkToUtf8(ReadAll(kvrtest::DistDir() + "/kivraguide.htm"), guide));
  ASSERT_TRUE(GbkToUtf8(ReadAll(kvrtest::DistDir() + "/KVRGUIDE.HTM"), keys));
  // One topic each: its heading's words.
  for (const char* topic :
       {"打开中文输入", "全拼输入", "双拼", "形码", "选字和翻页", "组词", "万能键", "模糊拼音",
        "重选", "V 模式", "输入选项", "调整字序", "记住的东西"}) {
    EXPECT_NE(guide.find(topic), std::string::npos) << topic;
  }
  EXPECT_NE(keys.find("右 Alt 热键"), std::string::npos);
}

std::string BaseName(const CString& path) {
  const std::string p(path.GetString());
  return p.substr(p.rfind('/') + 1);
}

// A guide's text in UTF-8 cut into sentences: at each full stop and each
// tag but <code> and <b>, which sit inside a sentence.
std::vector<std::string> Sentences(const std::string& file) {
  std::string html;
  EXPECT_TRUE(GbkToUtf8(ReadAll(kvrtest::DistDir() + "/" + file), html)) << file;
  std::vector<std::string> out(1);
  for (size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      const size_t end = html.find('>', i);
      const std::string tag = html.substr(i, end - i + 1);
      if (tag != "<code>" && tag != "</code>" && tag != "<b>" && tag != "</b>") out.emplace_back();
      i = end;
    } else if (html.compare(i, 3, "。") == 0) {
      out.emplace_back();
      i += 2;
    } else {
      out.back() += html[i];
    }
  }
  return out;
}

// The data file names a sentence mentions (a word with a dot and a known
// extension, with any fuzzy-pinyin digits after it).
std::vector<std::string> FileNames(const std::string& sentence) {
  std::vector<std::string> names;
  auto word = [](char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; };
  for (size_t i = 0; i < sentence.size();) {
    if (!word(sentence[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < sentence.size() && word(sentence[end])) ++end;
    const std::string w = sentence.substr(i, end - i);
    for (const char* ext : {".dic", ".idx", ".igb", ".map", ".ini", ".bin"})
      if (w.find(ext) != std::string::npos && w.find('.') != 0) names.push_back(w);
    i = end;
  }
  return names;
}

// Where kvr keeps what it learns, as the engine names its files: the user
// guide and the readme name each of them, and no guide tells the user to
// delete a file that is not made again at the next start (only the
// character orders are; the phrase store and its indexes hold the shipped
// lexicon as well as the user's words, and nothing rebuilds them).
TEST(Guides, TheyNameTheFilesWhatKvrLearnsIsKeptInAndDeleteOnlyRebuiltOnes) {
  gbInitDone = 0;
  dictionary.InitFirst();  // names the files after the data directory
  const CChnChars& e = dictionary;
  const std::vector<std::string> learned = {BaseName(e.m_strCiZuFlatPath),
                                            BaseName(e.m_strCiZuIdxPath[kPinYin]),
                                            BaseName(e.m_strCiZuIdxPath[kXingMa]),
                                            BaseName(e.m_strShouZiMuIdxPath),
                                            BaseName(e.m_strDepend1Path),
                                            BaseName(e.m_strDepend2Path),
                                            BaseName(e.m_strFlatAutoPath),
                                            BaseName(e.m_strFlatAdjustPath),
                                            "kvr.ini"};
  // The orders the pinyin loader makes again from gbkflat.dic when missing.
  const std::vector<std::string> rebuilt = {BaseName(e.m_strFlatAutoPath),
                                            BaseName(e.m_strFlatAdjustPath)};
  cfgInputManager = typInputSettings{};
  for (const char* file : {"kivraguide.htm", "readme2.igb"}) {
    std::string text;
    for (const std::string& s : Sentences(file)) text += s;
    for (const std::string& name : learned)
      EXPECT_NE(text.find(name), std::string::npos) << file << " does not name " << name;
  }
  const std::string kDelete = "删";
  for (const char* file : {"kivraguide.htm", "readme2.igb", "KVRGUIDE.HTM"}) {
    for (const std::string& s : Sentences(file)) {
      // Sentences that delete files (not typed letters).
      const std::vector<std::string> names = FileNames(s);
      if (s.find(kDelete) == std::string::npos ||
          (names.empty() && s.find("文件") == std::string::npos))
        continue;
      SCOPED_TRACE(std::string(file) + ": " + s);
      // A sentence that deletes names what it deletes, unless it warns.
      if (s.find("不要") != std::string::npos) {
        EXPECT_TRUE(names.empty());
        continue;
      }
      EXPECT_FALSE(names.empty()) << "deletes files it does not name";
      for (const std::string& n : names) {
        bool ok = false;
        for (const std::string& r : rebuilt)
          ok = ok || (n.compare(0, r.size(), r) == 0 &&
                      n.find_first_not_of("0123456789", r.size()) == std::string::npos);
        EXPECT_TRUE(ok) << n << " is not made again";
      }
    }
  }
}

// The input method the guides tell the user to select is the one kvr
// serves when its own environment names none.
TEST(Guides, TheyNameTheInputMethodKvrServes) {
  for (const char* file : {"kivraguide.htm", "readme2.igb"}) {
    SCOPED_TRACE(file);
    int named = 0;
    for (const std::string& code : kvrtest::CodeSpans(ReadAll(kvrtest::DistDir() + "/" + file))) {
      const std::string setting = "XMODIFIERS=";
      if (code.rfind(setting, 0) != 0) continue;
      ++named;
      EXPECT_STREQ(XimNameFromModifiers(code.substr(setting.size()).c_str()), kDefaultXimName)
          << code;
    }
    EXPECT_GE(named, 1);
  }
}

TEST(Guides, ThePackageCarriesThem) {
  kvrtest::ScratchDir scratch;
  const std::string pkg = scratch.File("package");
  const std::string layout = "cmake -DDIST=" + kvrtest::DistDir() + " -DOUT=" + pkg + " -P " +
                             kvrtest::SourceDir() + "/installer/MakePackage.cmake";
  ASSERT_EQ(std::system(layout.c_str()), 0) << layout;
  for (const Guide& g : kGuides) {
    const std::string packed = pkg + "/Kivra_DistributionFiles/" + g.file;
    EXPECT_EQ(ReadAll(packed), ReadAll(kvrtest::DistDir() + "/" + g.file)) << packed;
  }
}

void NoKeys(int, int, int) {}
int NoKey(int, unsigned long, unsigned long) { return 0; }
int NoTranslate(unsigned long, unsigned long, int) { return 0; }
void NoRepeat(unsigned long) {}
int NoPyDlg(unsigned long, CPoint*) { return 0; }
void NoEnglish(unsigned long) {}
void NoLose() {}

// The menu's commands run in kvr's own world, as the bar runs them.
class GuideCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    m_oldRoot = afc::SetPlatformRootForTest(m_root.Path());
    app.m_strProgDir = (kvrtest::DistDir() + "/").c_str();
    SetBarWorld(&TheKvrBarWorld());
    gpMainFrame = &frame;
    SetBarEngineOps({NoKey, NoKeys, NoTranslate, NoRepeat, NoPyDlg, NoEnglish, NoLose});
    cfgInputManager = typInputSettings{};
  }
  void TearDown() override {
    afc::SetPlatformRootForTest(m_oldRoot);
    SetBarWorld(nullptr);
    gpMainFrame = nullptr;
    SetBarEngineOps(EngineBarOps());
  }
  kvrtest::ScratchDir m_root, m_out;
  std::string m_oldRoot;
  CMdiApp app;
  CMainFrame frame;
};

TEST_F(GuideCommands, EachHelpRowOpensItsGuideInTheBrowser) {
  // The stand-in browser writes the file it was given.
  const std::string bin = m_root.Path() + "/usr/bin";
  ASSERT_EQ(std::system(("mkdir -p '" + bin + "'").c_str()), 0);
  const std::string record = m_out.File("opened.txt");
  {
    std::ofstream browser(bin + "/firefox");
    browser << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << record << ".tmp'\nmv '" << record
            << ".tmp' '" << record << "'\n";
  }
  ASSERT_EQ(chmod((bin + "/firefox").c_str(), 0755), 0);
  for (const Guide& g : kGuides) {
    SCOPED_TRACE(g.file);
    unlink(record.c_str());
    EXPECT_EQ(OnBarCommand(g.command), 1);
    for (int i = 0; i < 500 && access(record.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string opened = ReadAll(record);
    EXPECT_EQ(opened, kvrtest::DistDir() + "/" + g.file + "\n");
    // The file the browser is given is the shipped guide.
    EXPECT_EQ(access(opened.substr(0, opened.size() - 1).c_str(), R_OK), 0);
  }
}

// The dispatchers a system has in place of a browser exist where no
// browser is installed: they start, fail and end. The world then names the
// guide as unshown; one that hands the page on is not named.
TEST_F(GuideCommands, AGuideADispatcherCannotShowIsNamedAfterwards) {
  for (const kvrtest::StandInBrowser& d : kvrtest::StandInBrowsers()) {
    SCOPED_TRACE(std::string(d.name) + ": " + d.script);
    // The stand-in is the only program under the staged /usr/bin.
    ASSERT_EQ(std::system(("rm -rf '" + m_root.Path() + "/usr'").c_str()), 0);
    const std::string bin = m_root.Path() + "/usr/bin";
    ASSERT_EQ(std::system(("mkdir -p '" + bin + "'").c_str()), 0);
    std::ofstream(bin + "/" + d.name) << "#!/bin/sh\n" << d.script;
    ASSERT_EQ(chmod((bin + "/" + d.name).c_str(), 0755), 0);
    for (const Guide& g : kGuides) {
      ASSERT_TRUE(TheKvrBarWorld().OpenGuide(g.file)) << g.file;
      std::string unshown;
      std::vector<std::string> named;
      for (int i = 0; i < 2000; ++i) {
        const int watched = TheKvrBarWorld().WatchGuides(&unshown);
        if (!unshown.empty()) named.push_back(unshown);
        if (watched == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      EXPECT_EQ(named, d.shows ? std::vector<std::string>{} : std::vector<std::string>{g.file});
    }
  }
}

TEST_F(GuideCommands, WithoutABrowserTheWorldSaysSo) {
  // No browser under the scratch root: the world reports that none started
  // (the command then names the file in a box, BarCommands_test).
  for (const Guide& g : kGuides) EXPECT_FALSE(TheKvrBarWorld().OpenGuide(g.file)) << g.file;
}

}  // namespace
