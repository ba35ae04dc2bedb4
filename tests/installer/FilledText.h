// FilledText.h: an installer text as the user sees it, its %s filled in
// order, for the tests that compare boxes with what they must say.
#pragma once

#include <cstdio>
#include <string>

namespace installertest {

inline std::string Filled(const char* format, const std::string& a, const std::string& b = "",
                          const std::string& c = "") {
  char buf[2048];
  std::snprintf(buf, sizeof buf, format, a.c_str(), b.c_str(), c.c_str());
  return buf;
}

}  // namespace installertest
