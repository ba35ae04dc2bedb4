// FileText.h: whole files as strings, for tests that compare file bytes.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kvrtest {

// The bytes of the file at path; empty when it cannot be read.
inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The texts of a page's <code> elements, in order (a guide's file names,
// paths and settings).
inline std::vector<std::string> CodeSpans(const std::string& html) {
  std::vector<std::string> spans;
  for (size_t at = html.find("<code>"); at != std::string::npos; at = html.find("<code>", at)) {
    at += 6;
    const size_t end = html.find("</code>", at);
    if (end == std::string::npos) break;
    spans.push_back(html.substr(at, end - at));
  }
  return spans;
}

// Where two texts of one length differ: the first and last differing
// byte and how many bytes differ (count 0 when none does).
struct ByteChanges {
  size_t first = 0, last = 0, count = 0;
};
inline ByteChanges ChangedBytes(const std::string& before, const std::string& now) {
  ByteChanges c;
  for (size_t i = 0; i < now.size() && i < before.size(); ++i) {
    if (now[i] == before[i]) continue;
    if (c.count++ == 0) c.first = i;
    c.last = i;
  }
  return c;
}

// Replaces the file at path by exactly these bytes.
inline void WriteFileText(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Makes the file at path appear holding these bytes at once, for a
// process that waits for it to exist and then reads it (a forked client
// told what to type): the bytes go to a file beside it, which is renamed
// to path. Written in place, the file exists, empty, before its bytes are
// in it, and a reader that looks in between reads nothing. Whether it
// was written.
inline bool PublishFileText(const std::string& path, const std::string& bytes) {
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) return false;
  }
  return std::rename(part.c_str(), path.c_str()) == 0;
}

// Runs check in a child process as an ordinary user, so that file
// permissions apply even when the tests run as root: as uid and gid 65534
// ("nobody") when running as root, as the current user otherwise. Returns
// what check returns (true for a pass); false when the child could not run.
// The files check touches must be open to that user.
inline bool RunAsOrdinaryUser(const std::function<bool()>& check) {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Opens the folder (mode 0777) and the files in it (0666) to every user,
// so that a check run as an ordinary user meets only the files the test
// then closes to it. Whether the folder could be opened and read.
inline bool OpenToAll(const std::string& dir) {
  if (chmod(dir.c_str(), 0777) != 0) return false;
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') chmod((dir + "/" + e->d_name).c_str(), 0666);
  closedir(d);
  return true;
}

// Calls visit(rel, st) for every entry under dir, a folder before what it
// holds; rel is the entry's path below dir, starting with '/'. Links are
// followed when followLinks, else reported as links (lstat).
inline void ForEachUnder(const std::string& dir,
                         const std::function<void(const std::string&, const struct stat&)>& visit,
                         bool followLinks = false, const std::string& rel = "") {
  DIR* d = opendir((dir + rel).c_str());
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = rel + "/" + name;
    struct stat st {};
    const std::string full = dir + path;
    if ((followLinks ? stat(full.c_str(), &st) : lstat(full.c_str(), &st)) != 0) continue;
    visit(path, st);
    if (S_ISDIR(st.st_mode)) ForEachUnder(dir, visit, followLinks, path);
  }
  closedir(d);
}

// Every path under dir (recursively, links not followed) with its size, -1
// for a folder: what "nothing touched" and "nothing left" compare.
inline std::map<std::string, long> TreeListing(const std::string& dir) {
  std::map<std::string, long> out;
  ForEachUnder(dir, [&](const std::string& rel, const struct stat& st) {
    out[dir + rel] = S_ISDIR(st.st_mode) ? -1 : static_cast<long>(st.st_size);
  });
  return out;
}

}  // namespace kvrtest
