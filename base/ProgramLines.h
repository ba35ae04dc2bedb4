// ProgramLines.h: the one place a program writes its lines for the user
// on standard error. Each line has one form, whatever part of the program
// says it: "<program>: <text>" ("kvr: ", "kvrsetup: "), whole, with its
// line break. A text of several lines is written as that many lines, each
// with the prefix; an empty line, or one of blanks only, is dropped; a text
// that already begins with the prefix gets it once.
//
// Lines for developers (DevTrace) and reports written inside a signal
// handler (write(2) only) do not come here.
#pragma once

#include <string>

namespace programlines {

// The name each line begins with: "kvr" until a program sets its own.
void SetProgram(const char* name);
const char* Program();

// The lines text makes, each "<program>: ...\n"; "" when it holds nothing
// to say.
std::string Formed(const std::string& text);

// Writes Formed(text) to standard error in one write.
void Say(const std::string& text);
// The same of a printf-style text.
void SayF(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace programlines
