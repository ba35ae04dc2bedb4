/*
 * Recognizes kvrsetup's staging folder names, maps a path inside one back to the installed path,
 * and words the warning for a folder that carries the cut-short marker.
 */
#include "base/InstallFolder.h"

#include <sys/stat.h>

#include <cstring>

namespace installfolder {

bool IsStagingName(const std::string& name) {
  // sizeof counts the prefix's NUL, so prefix is its 18 characters and a staging name is exactly
  // 24.
  const size_t prefix = sizeof kStagingPrefix - 1;
  if (name.size() != prefix + kStagingSuffixChars || name.compare(0, prefix, kStagingPrefix) != 0)
    return false;
  for (size_t i = prefix; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

std::string SwappedOutAsInstalled(const std::string& path) {
  // "<dir>/<staging>/<folder>/<rest>": the staging component goes.
  for (size_t at = path.find(std::string("/") + kStagingPrefix); at != std::string::npos;
       at = path.find(std::string("/") + kStagingPrefix, at + 1)) {
    const size_t end = path.find('/', at + 1);
    if (end == std::string::npos) return path;
    // Only the staging component goes, and only when something follows its '/':
    // "/b/.kvrsetup-staging.Ab3xYz/Kivra/kvr" gives "/b/Kivra/kvr"; a hit that is no staging name
    // is passed over and the search resumes one byte on.
    if (IsStagingName(path.substr(at + 1, end - at - 1)) && end + 1 < path.size())
      return path.substr(0, at) + path.substr(end);
  }
  return path;
}

std::string CutShortLine(const std::string& progDir) {
  struct stat st;
  // lstat, so a marker that is a link counts even when it points nowhere; progDir is joined as it
  // is, so it ends in '/'.
  if (lstat((progDir + kCutShortMarker).c_str(), &st) != 0) return "";
  return "kvr: the installation in " + progDir + " was cut short; run kvrsetup again\n";
}

}  // namespace installfolder
