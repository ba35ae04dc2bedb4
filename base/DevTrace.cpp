/*
 * Writes printf-style developer lines to standard error only when KVR_TRACE is non-empty, and
 * otherwise does nothing.
 */
#include "base/DevTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

bool DevTraceOn() {
  static const bool on = [] {
    const char* value = std::getenv("KVR_TRACE");
    return value && *value;
  }();
  return on;
}

void DevTrace(const char* format, ...) {
  // Returns before touching the arguments, so an untraced call costs only the cached check.
  if (!DevTraceOn()) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}
