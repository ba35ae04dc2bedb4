// What the installer's boxes say, read as the user reads them: every box
// says it in Chinese, then in English, each half ending a sentence (not on
// a comma), the success box asks to log in again
// (登录), the question about a running kvr says what No does, the one
// before it is ended says that it saves and that its clients go on, and the
// question about an old lexicon says that the character orders start anew
// whatever the answer (a reinstall removes the learned and the manual
// order). The refusals of a package say it in Chinese, then in English.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "installer/InstallTexts.h"

namespace {

namespace t = installer::texts;

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// Every box speaks both languages, as the wizard's pages do: a Chinese
// text, a line break, an English one, each ending a sentence (not on a
// comma or a path), the English with no Chinese in it, and both naming the
// same arguments (positional, so a path is the same in both).
TEST(InstallTexts, EveryBoxSaysItInChineseThenInEnglish) {
  const struct {
    const char* name;
    const char* text;
  } boxes[] = {
      {"kill", t::kKillQuestion},
      {"ready", t::kReadyQuestion},
      {"killed", t::kKvrKilled},
      {"cannot make dir", t::kCannotMakeDir},
      {"path too long", t::kPathTooLong},
      {"keep lexicon", t::kKeepOldLexicon},
      {"keep lexicon, kvr runs", t::kKeepOldLexiconKvrRuns},
      {"needs root", t::kAllUsersNeedsRoot},
      {"xim missing", t::kXimScriptMissing},
      {"xim failed", t::kXimScriptFailed},
      {"startup failed", t::kStartupFileFailed},
      {"succeeded", t::kSucceeded},
      {"warning", t::kInstalledWithWarning},
      {"failed", t::kFailed},
      {"incomplete", t::kIncompleteDistribution},
      {"size", t::kPackageFileSize},
      {"changed", t::kPackageFileChanged},
      {"unlisted", t::kPackageFileUnlisted},
      {"link", t::kPackageLink},
      {"not a file", t::kPackageNotAFile},
      {"a pipe", t::kPackagePipe},
      {"a device", t::kPackageDevice},
      {"a socket", t::kPackageSocket},
      {"a folder", t::kPackageFolder},
      {"files missing", t::kPackageFilesMissing},
      {"files missing, more", t::kPackageFilesMissingMore},
      {"unreadable", t::kPackageFileUnreadable},
      {"no manifest", t::kNoManifest},
      {"bad manifest", t::kBadManifest},
  };
  // The conversions of a half, in order of their numbers ("%1$s").
  const auto args = [](const std::string& half) {
    std::string found;
    for (size_t at = half.find('%'); at != std::string::npos; at = half.find('%', at + 1)) {
      EXPECT_TRUE(at + 3 < half.size() && half[at + 1] >= '1' && half[at + 1] <= '9' &&
                  half[at + 2] == '$')
          << "not positional: " << half.substr(at);
      if (at + 3 < half.size()) found += half.substr(at + 1, 3) + " ";
    }
    std::string sorted = found;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.name);
    const std::string text = b.text;
    const size_t lf = text.find('\n');
    ASSERT_NE(lf, std::string::npos) << text;
    EXPECT_EQ(text.find('\n', lf + 1), std::string::npos) << text;
    const std::string chinese = text.substr(0, lf), english = text.substr(lf + 1);
    EXPECT_TRUE(EndsWith(chinese, "。") || EndsWith(chinese, "？") || EndsWith(chinese, "！"))
        << chinese;
    EXPECT_TRUE(EndsWith(english, ".") || EndsWith(english, "?") || EndsWith(english, "!"))
        << english;
    for (unsigned char c : english) EXPECT_LT(c, 0x80) << english;
    EXPECT_GT(chinese.size(), english.size() / 4) << "a Chinese half that says little";
    EXPECT_EQ(args(chinese), args(english));
  }
}

// The refusals of a package speak both languages, as the wizard's pages
// do: a Chinese sentence, a line break, an English one; each names every
// argument (the same file), and the English half has no Chinese in it.
TEST(InstallTexts, ThePackageRefusalsSayItInChineseThenInEnglish) {
  const struct {
    const char* name;
    const char* text;
    int args;
  } refusals[] = {
      {"incomplete", t::kIncompleteDistribution, 2},
      {"size", t::kPackageFileSize, 3},
      {"changed", t::kPackageFileChanged, 1},
      {"unlisted", t::kPackageFileUnlisted, 1},
      {"link", t::kPackageLink, 1},
      {"unreadable", t::kPackageFileUnreadable, 2},
      {"files missing", t::kPackageFilesMissing, 3},
      {"files missing, more", t::kPackageFilesMissingMore, 4},
      {"no manifest", t::kNoManifest, 1},
      {"bad manifest", t::kBadManifest, 2},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    const std::string text = r.text;
    const size_t lf = text.find('\n');
    ASSERT_NE(lf, std::string::npos) << text;
    EXPECT_EQ(text.find('\n', lf + 1), std::string::npos) << text;
    const std::string chinese = text.substr(0, lf), english = text.substr(lf + 1);
    EXPECT_TRUE(EndsWith(chinese, "。")) << chinese;
    EXPECT_TRUE(EndsWith(english, ".")) << english;
    for (unsigned char c : english) EXPECT_LT(c, 0x80) << english;
    EXPECT_NE(english.find("Nothing was changed"), std::string::npos) << english;
    EXPECT_NE(chinese.find("什么也没有改动"), std::string::npos) << chinese;
    for (int i = 1; i <= 4; ++i) {
      const std::string arg = "%" + std::to_string(i) + "$s";
      EXPECT_EQ(chinese.find(arg) != std::string::npos, i <= r.args) << chinese << " " << arg;
      EXPECT_EQ(english.find(arg) != std::string::npos, i <= r.args) << english << " " << arg;
    }
  }
}

TEST(InstallTexts, BoxesSayWhatTheAnswersDo) {
  const struct {
    const char* name;
    const char* text;
    const char* says;   // must hold
    const char* never;  // must not hold
  } cases[] = {
      {"success asks to log in again", t::kSucceeded, "登录", "登陆"},
      {"No to killing kvr goes on installing", t::kKillQuestion, "选“否”则它继续运行，安装照样进行",
       "无法继续安装"},
      // kvr saves before it ends, and its clients outlive it: nothing need
      // be closed first.
      {"ending kvr saves first", t::kReadyQuestion, "先保存学到的词", "杀掉"},
      {"its clients need not be closed", t::kReadyQuestion, "不必关闭", "关闭所有"},
      {"the orders start anew with either answer", t::kKeepOldLexicon,
       "无论选哪一项，学到的字序和手动调整的字序都将重新开始", nullptr},
      // With kvr running on, No installs the new lexicon, which it never
      // writes over; the character orders it saves at its end as ever.
      {"kvr running on keeps off the new lexicon", t::kKeepOldLexiconKvrRuns,
       "it never writes over the new lexicon", "重新开始"},
      {"a killed kvr lost what it learned", t::kKvrKilled, "学到的词和字序都丢失了", "保存了"},
      {"a program stuck on the killed kvr is restarted", t::kKvrKilled,
       "A program that no longer takes keys must be restarted", nullptr},
      // A package a killed run half emptied installs no more: a new one.
      {"a used-up package is told as such", t::kPackageFilesMissing, "It was used up", nullptr},
      {"a used-up package asks for a new one", t::kPackageFilesMissingMore,
       "build or copy a whole new package", nullptr},
      {"a used-up package asks for a new one, in Chinese", t::kPackageFilesMissingMore,
       "请重新生成或复制一个完整的安装包", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    if (c.never) {
      EXPECT_EQ(text.find(c.never), std::string::npos) << text;
    }
  }
}
