#include "installer/RunningKvr.h"

#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/InstallFolder.h"
#include "framework/SysUtil.h"
#include "framework/internal/PsListing.h"

namespace installer {

bool ExeInside(const std::string& exe, const std::string& dir) {
  if (dir.empty()) return false;
  const std::string prefix = dir.back() == '/' ? dir : dir + "/";
  return exe.size() > prefix.size() && exe.compare(0, prefix.size(), prefix) == 0;
}

namespace {

// Whether /proc/PID/stat is gone or shows the process ended.
bool Ended(int pid, const char* procRoot) {
  const std::string path = std::string(procRoot) + "/" + std::to_string(pid) + "/stat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return true;
  char line[512] = {};
  const bool read = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!read) return true;
  // "PID (name) S ...": the state follows the last ')', as the name may
  // hold one.
  const char* close = std::strrchr(line, ')');
  if (!close || close[1] != ' ') return false;
  return close[2] == 'Z' || close[2] == 'X' || close[2] == 'x';
}

}  // namespace

namespace {

int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

bool WaitUntilEnded(int pid, int timeoutMs, const char* procRoot) {
  if (pid <= 0) return true;
  // Against the clock, not by counting steps: on a loaded machine each
  // 10 ms sleep and /proc read took longer, and 5 s of steps lasted 6 to 7.
  const int64_t deadline = MonotonicMs() + timeoutMs;
  const timespec step{0, 10 * 1000 * 1000};
  while (MonotonicMs() < deadline) {
    if (Ended(pid, procRoot)) return true;
    nanosleep(&step, nullptr);
  }
  return Ended(pid, procRoot);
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
    // A kvr of a folder an installation swapped out runs on from the
    // staging folder: it is still the installation's.
    const std::string path =
        installfolder::SwappedOutAsInstalled(std::string(exe, static_cast<size_t>(n)));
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
