// ProcCounters.h: what a running process has used so far, read from /proc
// (Linux): its sleeps and its CPU time. Differences over a span tell how
// often a process woke and how much it computed meanwhile.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace kvrtest {

// The voluntary context switches of every thread of pid so far: one for
// each sleep that ended (a wait for input or a timeout, a reply). -1 when
// pid is not there.
inline long VoluntarySwitches(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return -1;
  long total = 0;
  const std::string key = "voluntary_ctxt_switches:";
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + e->d_name + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.compare(0, key.size(), key) == 0) total += std::stol(line.substr(key.size()));
    }
  }
  closedir(dir);
  return total;
}

// The CPU time (user and system, all threads) pid has used, in clock ticks
// (sysconf(_SC_CLK_TCK) a second). -1 when pid is not there.
inline long long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');  // the command may hold spaces
  if (close == std::string::npos || close + 2 > stat.size()) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stoll(f);
    if (i == 15) stime = std::stoll(f);
  }
  return utime + stime;
}

}  // namespace kvrtest
