/*
 * Produces ps-style process listings from a proc tree given as procRoot, parses their lines, and
 * walks them line by line through a callback. CopiesOf collects the processes of one user whose
 * program file matches a given path. OlderCopyOf compares their start times from stat and returns
 * the pid of the earliest copy that started before the calling process, so a later copy can find
 * an earlier one.
 */
#include "framework/internal/PsListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/InstallFolder.h"

namespace afc {

bool IsPsSeparator(char ch) { return ch == '\r' || ch == '\n' || ch == '\t' || ch == ' '; }

int PsLinePid(const char* line) {
  // "%d " semantics: leading white space, an optional sign, digits.
  char* end = nullptr;
  long pid = std::strtol(line, &end, 10);
  // A line with no number, or a negative or over-int one, gives 0, which callers treat as no
  // process.
  if (end == line || pid < 0 || pid > 0x7fffffffL) return 0;
  return static_cast<int>(pid);
}

int PsLineNamesApp(const char* line, const char* name) {
  if (!*name) return 0;
  const char* hit = std::strstr(line, name);
  if (!hit) return 0;
  const long col = hit - line;
  // Only the first occurrence is tested, and it must start in columns 11 to 99. ProcListing's
  // short lines put the command at column 24 and its long lines at 27, for pids of up to five
  // digits.
  if (col < 11 || col > 99) return 0;
  if (!IsPsSeparator(hit[-1])) return 0;
  const char after = hit[std::strlen(name)];
  if (after != '\0' && !IsPsSeparator(after)) return 0;
  const int pid = PsLinePid(line);
  return pid > 0 ? pid : 0;
}

bool ForEachPsLine(FILE* stream, int pieceSize, const std::function<bool(const char*)>& onLine) {
  // A size of at least 2 leaves fgets room for one character and its NUL. A longer line reaches
  // onLine in pieces of at most size - 1 characters.
  std::vector<char> buf(static_cast<size_t>(pieceSize > 2 ? pieceSize : 2));
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), stream)) {
    if (onLine(buf.data())) return true;
  }
  return false;
}

namespace {

// The whole of a small /proc file; "" when it cannot be read.
std::string ReadProcFile(const std::string& path) {
  // Plain reads: a listing opens two files of every process, and a stdio
  // stream would allocate a buffer for each.
  std::string out;
  // O_CLOEXEC keeps the descriptor out of any program a child later executes.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[4096];
  for (;;) {
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out.append(buf, static_cast<size_t>(got));
  }
  close(fd);
  return out;
}

}  // namespace

std::string ProcListing(PsColumns columns, const char* procRoot, unsigned uid) {
  std::vector<int> pids;
  if (DIR* d = opendir(procRoot)) {
    while (dirent* e = readdir(d)) {
      const char* n = e->d_name;
      // Only names made of digits that do not start with 0 are taken as pids; self, sys and the
      // like are skipped.
      if (*n < '1' || *n > '9' || std::strspn(n, "0123456789") != std::strlen(n)) continue;
      const long pid = std::strtol(n, nullptr, 10);
      if (pid > 0 && pid <= 0x7fffffffL) pids.push_back(static_cast<int>(pid));
    }
    closedir(d);
  }
  // readdir's order is arbitrary, so the listing is sorted by ascending pid.
  std::sort(pids.begin(), pids.end());
  std::string out;
  for (int pid : pids) {
    const std::string dir = std::string(procRoot) + "/" + std::to_string(pid);
    // Apart from kAll, a process counts only when the owner of its proc directory is uid.
    if (columns != PsColumns::kAll) {
      struct stat st;
      if (stat(dir.c_str(), &st) != 0 || st.st_uid != uid) continue;
    }
    std::string comm = ReadProcFile(dir + "/comm");
    // An empty comm means the process ended or could not be read, so it is left out.
    if (comm.empty()) continue;  // gone meanwhile
    if (comm.back() == '\n') comm.pop_back();
    char head[64];
    if (columns != PsColumns::kMine) {
      std::snprintf(head, sizeof head, "%5d ?        00:00:00 ", pid);
      out += head + comm + "\n";
      continue;
    }
    std::string args = ReadProcFile(dir + "/cmdline");
    while (!args.empty() && args.back() == '\0') args.pop_back();
    std::replace(args.begin(), args.end(), '\0', ' ');
    std::replace(args.begin(), args.end(), '\n', ' ');
    if (args.empty()) args = "[" + comm + "]";
    std::snprintf(head, sizeof head, "%5d ?        S      0:00 ", pid);
    out += head + args + "\n";
  }
  return out;
}

namespace {

constexpr char kDeletedMark[] = " (deleted)";

// The path a program file link names, its deleted mark cut off; "" when the
// link cannot be read (another user's process, one that ended, a kernel
// thread).
std::string ProgramFileOf(const std::string& link) {
  std::vector<char> buf(4096);
  const ssize_t n = readlink(link.c_str(), buf.data(), buf.size());
  // A result that fills the whole buffer may be cut short, so it is rejected.
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return "";
  std::string path(buf.data(), static_cast<size_t>(n));
  const size_t mark = sizeof kDeletedMark - 1;
  // The kernel adds this mark when the program file was replaced or removed; cutting it lets such
  // a process still match its path.
  if (path.size() > mark && path.compare(path.size() - mark, mark, kDeletedMark) == 0)
    path.resize(path.size() - mark);
  // A folder kvrsetup swapped out for a new installation holds the same
  // program: its kvr runs on, and a kvr of the new folder is a later copy.
  return installfolder::SwappedOutAsInstalled(path);
}

}  // namespace

bool StatStartTime(const std::string& statLine, unsigned long long* start) {
  // The name in field 2 may hold blanks and parentheses, so parsing starts after the last ')'.
  const size_t close = statLine.rfind(')');
  if (close == std::string::npos) return false;
  // After the name: field 3 (the state) onwards, blank-separated.
  size_t at = close + 1;
  for (int field = 3;; ++field) {
    while (at < statLine.size() && statLine[at] == ' ') ++at;
    if (at >= statLine.size() || statLine[at] == '\n') return false;
    const size_t end = std::min(statLine.find_first_of(" \n", at), statLine.size());
    // Field 22 of stat is the start time in clock ticks since boot. A line that ends before it, or
    // a value that is not all digits or overflows, gives false.
    if (field == 22) {
      const std::string digits = statLine.substr(at, end - at);
      if (digits.empty() || std::strspn(digits.c_str(), "0123456789") != digits.size())
        return false;
      errno = 0;
      const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
      if (errno == ERANGE) return false;
      *start = value;
      return true;
    }
    at = end;
  }
}

bool StartedBefore(const ProcStart& a, const ProcStart& b) {
  // Equal start times fall back to the pid, so the order is strict and the result is stable.
  return a.start != b.start ? a.start < b.start : a.pid < b.pid;
}

int OldestBefore(const std::vector<ProcStart>& copies, const ProcStart& own) {
  const ProcStart* oldest = nullptr;
  for (const ProcStart& c : copies) {
    // The caller's own entry, and every copy not strictly earlier than it, are skipped; 0 when
    // none is left.
    if (c.pid == own.pid || !StartedBefore(c, own)) continue;
    if (!oldest || StartedBefore(c, *oldest)) oldest = &c;
  }
  return oldest ? oldest->pid : 0;
}

namespace {

bool ProcStartOf(const char* procRoot, int pid, unsigned long long* start) {
  return StatStartTime(ReadProcFile(std::string(procRoot) + "/" + std::to_string(pid) + "/stat"),
                       start);
}

}  // namespace

std::vector<ProcStart> CopiesOf(const char* procRoot, unsigned uid, const std::string& exePath) {
  std::vector<ProcStart> copies;
  std::string own = exePath;
  // The own path is trimmed and mapped just as ProgramFileOf trims and maps each link, so the two
  // compare equal.
  const size_t mark = sizeof kDeletedMark - 1;
  if (own.size() > mark && own.compare(own.size() - mark, mark, kDeletedMark) == 0)
    own.resize(own.size() - mark);
  own = installfolder::SwappedOutAsInstalled(own);
  if (own.empty()) return copies;
  if (DIR* d = opendir(procRoot)) {
    while (dirent* e = readdir(d)) {
      const char* n = e->d_name;
      if (*n < '1' || *n > '9' || std::strspn(n, "0123456789") != std::strlen(n)) continue;
      const long pid = std::strtol(n, nullptr, 10);
      if (pid <= 0 || pid > 0x7fffffffL) continue;
      const std::string dir = std::string(procRoot) + "/" + n;
      struct stat st;
      if (stat(dir.c_str(), &st) != 0 || st.st_uid != uid) continue;
      // ProgramFileOf gives "" for a link it cannot read, which never equals the non-empty own
      // path.
      if (ProgramFileOf(dir + "/exe") != own) continue;
      ProcStart copy;
      copy.pid = static_cast<int>(pid);
      // A copy whose stat cannot be read is dropped. The caller's own process may stay in the
      // list; OldestBefore skips it by pid.
      if (ProcStartOf(procRoot, copy.pid, &copy.start)) copies.push_back(copy);
    }
    closedir(d);
  }
  return copies;
}

int OlderCopyOf(const char* procRoot, unsigned uid, const std::string& exePath, int ownPid) {
  ProcStart own;
  own.pid = ownPid;
  // When the own start time cannot be read, ~0 makes every readable copy count as started earlier.
  if (!ProcStartOf(procRoot, ownPid, &own.start)) own.start = ~0ull;
  return OldestBefore(CopiesOf(procRoot, uid, exePath), own);
}

bool ForEachListingLine(const std::string& listing, int pieceSize,
                        const std::function<bool(const char*)>& onLine) {
  // The stream reads the string's own buffer in mode "r", so listing must stay unchanged until the
  // walk ends.
  FILE* f = fmemopen(const_cast<char*>(listing.data()), listing.size(), "r");
  if (!f) return false;
  const bool stopped = ForEachPsLine(f, pieceSize, onLine);
  std::fclose(f);
  return stopped;
}

}  // namespace afc
