#include "base/FolderClaim.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// The one claim of this process: written by ClaimFolder only, read by the
// queries below. The descriptor stays open (close-on-exec, so no program
// kvr starts inherits the lock) until the process ends.
struct Claim {
  bool made = false;
  FolderClaim result = FolderClaim::kUnclaimed;
  dev_t dev = 0;
  ino_t ino = 0;
  int fd = -1;
  FolderHolder holder;  // of a folder found taken
};

Claim& TheClaim() {
  static Claim claim;
  return claim;
}

bool SameFolder(const std::string& dir, const Claim& c) {
  struct stat st;
  if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return false;
  return st.st_dev == c.dev && st.st_ino == c.ino;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Whether path (or, for a symbolic link, its target) lies in the claimed
// folder.
bool InClaimedFolder(const std::string& path, const Claim& c) {
  if (SameFolder(FolderOf(path), c)) return true;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return false;
  const std::string target(real);
  free(real);
  return SameFolder(FolderOf(target), c);
}

// Who holds the folder: the flock's owner in /proc/locks, its user by the
// owner of /proc/PID.
FolderHolder HolderOf(dev_t dev, ino_t ino) {
  FolderHolder h;
  std::ifstream in("/proc/locks");
  std::stringstream locks;
  locks << in.rdbuf();
  const int pid =
      FlockHolderIn(locks.str(), major(dev), minor(dev), static_cast<unsigned long>(ino));
  struct stat st;
  if (pid <= 0 || stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) return h;
  h.pid = pid;
  std::vector<char> buf(16384);
  passwd pw;
  passwd* found = nullptr;
  if (getpwuid_r(st.st_uid, &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
    h.user = found->pw_name;
  else
    h.user = std::to_string(st.st_uid);
  return h;
}

}  // namespace

int FlockHolderIn(const std::string& locks, unsigned major, unsigned minor, unsigned long ino) {
  std::istringstream lines(locks);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string number, kind, mode, access, pid, place;
    if (!(words >> number >> kind >> mode >> access >> pid >> place) || kind != "FLOCK") continue;
    unsigned maj = 0, min = 0;
    unsigned long node = 0;
    char tail = 0;
    if (std::sscanf(place.c_str(), "%x:%x:%lu%c", &maj, &min, &node, &tail) != 3) continue;
    if (maj != major || min != minor || node != ino) continue;
    char* end = nullptr;
    const long holder = std::strtol(pid.c_str(), &end, 10);
    if (*end == '\0' && holder > 0 && holder <= 0x7fffffffL) return static_cast<int>(holder);
  }
  return 0;
}

FolderClaim ClaimFolder(const std::string& dir) {
  Claim& c = TheClaim();
  if (c.made) return c.result;
  c.made = true;
  const std::string folder = dir.empty() ? std::string(".") : dir;
  // A folder this user may not write is saved into by nobody of this
  // user; taking its lock would only shut out the one who may (root's kvr
  // in an installation for all users).
  struct stat st;
  if (access(folder.c_str(), W_OK) != 0) {
    if (stat(folder.c_str(), &st) != 0) return c.result = FolderClaim::kUnclaimed;
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    return c.result = FolderClaim::kNotWritable;
  }
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    return c.result = FolderClaim::kUnclaimed;
  }
  c.dev = st.st_dev;
  c.ino = st.st_ino;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    c.fd = fd;
    return c.result = FolderClaim::kClaimed;
  }
  const int err = errno;
  close(fd);
  if (err != EWOULDBLOCK) return c.result = FolderClaim::kUnclaimed;
  c.holder = HolderOf(st.st_dev, st.st_ino);
  return c.result = FolderClaim::kTaken;
}

bool SavesRefusedFor(const std::string& path) {
  const Claim& c = TheClaim();
  return c.result == FolderClaim::kTaken && InClaimedFolder(path, c);
}

bool FolderShutAtClaim(const std::string& path) {
  const Claim& c = TheClaim();
  return (c.result == FolderClaim::kTaken || c.result == FolderClaim::kNotWritable) &&
         InClaimedFolder(path, c);
}

FolderHolder FolderHolderAtClaim() {
  return TheClaim().result == FolderClaim::kTaken ? TheClaim().holder : FolderHolder();
}

bool FolderClaimedHere(const std::string& dir) {
  const Claim& c = TheClaim();
  return c.result == FolderClaim::kClaimed && SameFolder(dir, c);
}
