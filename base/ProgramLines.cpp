/*
 * Keeps the program name that every stderr line starts with, and turns any text into prefixed,
 * non-blank lines on standard error. SetProgram changes the shared name that Formed reads; Say
 * forms and writes; SayF formats, then hands the text to Say.
 */
#include "base/ProgramLines.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace programlines {
namespace {

char g_program[32] = "kvr";

bool Blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

}  // namespace

void SetProgram(const char* name) {
  if (!name || !*name) return;
  // snprintf keeps at most 31 bytes of name and always ends g_program with a NUL.
  std::snprintf(g_program, sizeof g_program, "%s", name);
}

const char* Program() { return g_program; }

std::string Formed(const std::string& text) {
  const std::string prefix = std::string(g_program) + ": ";
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (Blank(line)) continue;
    if (line.compare(0, prefix.size(), prefix) != 0) line.insert(0, prefix);
    out += line;
    out += '\n';
  }
  return out;
}

void Say(const std::string& text) {
  const std::string lines = Formed(text);
  // One write: lines of two programs sharing a log do not interleave.
  for (size_t done = 0; done < lines.size();) {
    const ssize_t n = write(STDERR_FILENO, lines.data() + done, lines.size() - done);
    // An interrupted write is retried, a partial one continues where it stopped; a failure or a
    // zero-byte write drops the rest unsaid.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void SayF(const char* format, ...) {
  char fixed[1024];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // The first vsnprintf spends args, so again keeps a copy for a second pass when the text needs
  // more than 1023 bytes.
  const int n = std::vsnprintf(fixed, sizeof fixed, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(n) < sizeof fixed) {
    va_end(again);
    Say(fixed);
    return;
  }
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(&text[0], text.size(), format, again);
  va_end(again);
  text.resize(static_cast<size_t>(n));
  Say(text);
}

}  // namespace programlines
