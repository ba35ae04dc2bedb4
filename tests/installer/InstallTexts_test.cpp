// What the installer's boxes say, read as the user reads them: every box
// ends a sentence (not on a comma), the success box asks to log in again
// (登录), the question about a running kvr says what No does, the one
// before it is ended says that it saves and that its clients go on, and the
// question about an old lexicon says that the character orders start anew
// whatever the answer (a reinstall removes the learned and the manual
// order).
#include <gtest/gtest.h>

#include <string>

#include "installer/InstallTexts.h"

namespace {

namespace t = installer::texts;

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST(InstallTexts, EachBoxEndsASentence) {
  const struct {
    const char* name;
    const char* text;
  } boxes[] = {
      {"kill", t::kKillQuestion},
      {"ready", t::kReadyQuestion},
      {"cannot make dir", t::kCannotMakeDir},
      {"path too long", t::kPathTooLong},
      {"incomplete", t::kIncompleteDistribution},
      {"keep lexicon", t::kKeepOldLexicon},
      {"needs root", t::kAllUsersNeedsRoot},
      {"xim missing", t::kXimScriptMissing},
      {"xim failed", t::kXimScriptFailed},
      {"startup failed", t::kStartupFileFailed},
      {"succeeded", t::kSucceeded},
      {"warning", t::kInstalledWithWarning},
      {"failed", t::kFailed},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.name);
    const std::string text = b.text;
    // A path the box is formatted with ends it.
    if (EndsWith(text, "%s")) continue;
    EXPECT_TRUE(EndsWith(text, "。") || EndsWith(text, "？") || EndsWith(text, "！")) << text;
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
