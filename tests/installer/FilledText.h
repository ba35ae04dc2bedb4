// FilledText.h: an installer text as the user sees it, its %s filled in
// order, for the tests that compare boxes with what they must say.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "installer/InstallTexts.h"

namespace installertest {

inline std::string Filled(const char* format, const std::string& a, const std::string& b = "",
                          const std::string& c = "", const std::string& d = "") {
  char buf[2048];
  std::snprintf(buf, sizeof buf, format, a.c_str(), b.c_str(), c.c_str(), d.c_str());
  return buf;
}

// The box of a package whose folder lacks several files (names in path
// order, relative to folder): the first few named, then how many more.
inline std::string MissingFilesBox(const std::string& folder,
                                   const std::vector<std::string>& names) {
  namespace t = installer::texts;
  const size_t named = std::min(names.size(), static_cast<size_t>(t::kMissingNamed));
  std::string list;
  for (size_t i = 0; i < named; ++i) list += (i ? ", " : "") + names[i];
  const std::string count = std::to_string(names.size());
  if (named == names.size()) return Filled(t::kPackageFilesMissing, folder, count, list);
  return Filled(t::kPackageFilesMissingMore, folder, count, list,
                std::to_string(names.size() - named));
}

}  // namespace installertest
