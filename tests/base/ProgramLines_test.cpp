// Every line a program writes for its user has one form, whoever says it:
// "<program>: <text>", whole, never empty, the prefix once.
#include "base/ProgramLines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProgramLines, EveryLineTakesTheFormOnce) {
  const struct {
    const char* text;
    const char* formed;
  } cases[] = {
      {"a.dic is damaged (it is a pipe)", "kvr: a.dic is damaged (it is a pipe)\n"},
      {"kvr: said with the prefix", "kvr: said with the prefix\n"},
      {"with its own line end\n", "kvr: with its own line end\n"},
      // A decoder's text with a line end inside, as a picture's did.
      {"one\ntwo\n", "kvr: one\nkvr: two\n"},
      // Empty lines and blank ones are dropped, and blanks at a line's end.
      {"\nfirst\n\n  \nsecond  \r\n\n", "kvr: first\nkvr: second\n"},
      {"", ""},
      {"\n\n", ""},
      // Another program's name inside is text like any other.
      {"xim: connection 3: dropped", "kvr: xim: connection 3: dropped\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(programlines::Formed(c.text), c.formed);
  }
}

TEST(ProgramLines, TheInstallerSaysItsOwnName) {
  programlines::SetProgram("kvrsetup");
  EXPECT_EQ(programlines::Formed("kvr.ini is damaged (it is a folder)"),
            "kvrsetup: kvr.ini is damaged (it is a folder)\n");
  EXPECT_EQ(programlines::Formed("kvrsetup: once"), "kvrsetup: once\n");
  programlines::SetProgram("kvr");
}

// What SayF writes reaches standard error whole, however long the text.
TEST(ProgramLines, SayWritesTheFormedLinesToStandardError) {
  const std::string longName(3000, 'x');
  testing::internal::CaptureStderr();
  programlines::SayF("%s is missing; %d things are off\n\n", longName.c_str(), 2);
  programlines::Say("");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kvr: " + longName + " is missing; 2 things are off\n");
}

}  // namespace
