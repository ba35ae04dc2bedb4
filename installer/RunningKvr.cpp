#include "installer/RunningKvr.h"

#include <unistd.h>

#include "framework/SysUtil.h"
#include "framework/internal/PsListing.h"

namespace installer {

bool ExeInside(const std::string& exe, const std::string& dir) {
  if (dir.empty()) return false;
  const std::string prefix = dir.back() == '/' ? dir : dir + "/";
  return exe.size() > prefix.size() && exe.compare(0, prefix.size(), prefix) == 0;
}

int FindOwnKvrIn(const char* name, const std::vector<std::string>& dirs, const char* procRoot) {
  if (!name || !*name) return 0;
  const std::string listing =
      afc::ProcListing(afc::PsColumns::kMineByName, procRoot, static_cast<unsigned>(geteuid()));
  int found = 0;
  afc::ForEachListingLine(listing, 5120, [&](const char* line) {
    const int pid = afc::PsLineNamesApp(line, name);
    if (pid <= 0) return false;
    char exe[4096];
    const std::string link = std::string(procRoot) + "/" + std::to_string(pid) + "/exe";
    const ssize_t n = readlink(link.c_str(), exe, sizeof exe - 1);
    if (n <= 0) return false;
    const std::string path(exe, static_cast<size_t>(n));
    for (const std::string& dir : dirs) {
      if (ExeInside(path, dir)) {
        found = pid;
        return true;
      }
    }
    return false;
  });
  return found;
}

}  // namespace installer
