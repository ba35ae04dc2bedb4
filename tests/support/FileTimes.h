// FileTimes.h: when a file was last written, on the wall clock that file
// times are stamped with (the kernel's coarse clock), in milliseconds, so
// that a test can say how long after an event of its own a file changed.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace kvrtest {

// The wall clock as file times are stamped, in milliseconds.
inline int64_t WallMs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// When path was last written, in milliseconds of that clock; 0 when it is
// not there.
inline int64_t WrittenMs(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

}  // namespace kvrtest
