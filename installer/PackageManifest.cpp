#include "installer/PackageManifest.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#include "base/RegularFile.h"

namespace installer {
namespace {

constexpr std::string_view kHeadPrefix = "kvr package manifest 2 files ";
constexpr size_t kSizeDigitsMax = 19;  // below 2^63
constexpr size_t kHexDigits = 64;

// A decimal without sign or leading zero, below 2^63.
bool ParseCount(std::string_view s, uint64_t* out) {
  if (s.empty() || s.size() > kSizeDigitsMax || (s.size() > 1 && s[0] == '0')) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v >> 63) return false;
  *out = v;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool ParseDigest(std::string_view s, Sha256Digest* out) {
  if (s.size() != kHexDigits) return false;
  for (size_t i = 0; i < out->size(); ++i) {
    const int hi = HexValue(s[2 * i]), lo = HexValue(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    (*out)[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

bool IsOwnFile(std::string_view path) {
  for (const char* own : kPackageOwnFiles)
    if (path == own) return true;
  return false;
}

// A path that stays inside the distribution folder.
bool SafePath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

bool ParseEntry(std::string_view line, ManifestEntry* e, std::string* error) {
  const size_t sp1 = line.find(' ');
  if (sp1 == std::string_view::npos || !ParseCount(line.substr(0, sp1), &e->nBytes)) {
    *error = "no file size at the start of the line";
    return false;
  }
  const size_t sp2 = sp1 + 1 + kHexDigits;
  if (line.size() <= sp2 || line[sp2] != ' ' ||
      !ParseDigest(line.substr(sp1 + 1, kHexDigits), &e->sha256)) {
    *error = "no SHA-256 of 64 lower-case hexadecimal digits after the size";
    return false;
  }
  const std::string_view path = line.substr(sp2 + 1);
  const std::string_view dist = kDistFolder;
  const bool inDist = path.size() > dist.size() + 1 && path.substr(0, dist.size()) == dist &&
                      path[dist.size()] == '/';
  if (!IsOwnFile(path) && (!inDist || !SafePath(path.substr(dist.size() + 1)))) {
    *error = std::string("the path is neither a file of the package's own nor one under ") +
             kDistFolder + "/";
    return false;
  }
  e->path.assign(path);
  return true;
}

// Whether the sorted entries name path.
bool Lists(const std::vector<ManifestEntry>& entries, const std::string& path) {
  const auto at =
      std::lower_bound(entries.begin(), entries.end(), path,
                       [](const ManifestEntry& e, const std::string& p) { return e.path < p; });
  return at != entries.end() && at->path == path;
}

// dir and rel joined by one '/'.
std::string Joined(const std::string& dir, const std::string& rel) {
  return !dir.empty() && dir.back() == '/' ? dir + rel : dir + "/" + rel;
}

// Visits every entry under root + "/" + rel, with its path relative to
// root and its lstat (a link is met, never followed), the names of a
// folder in byte order and a folder before what it holds. visit returns
// false to stop the walk, which then returns false with *error empty; a
// folder that cannot be listed or an entry that cannot be looked at stops
// it with *error set.
using Visit = std::function<bool(const std::string& rel, const struct stat& ls)>;
bool Walk(const std::string& root, const std::string& rel, const Visit& visit, std::string* error) {
  const std::string here = Joined(root, rel);
  // Opened as no link, should one have taken the folder's place since.
  const int fd = open(here.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!d) {
    *error = here + ": cannot list it: " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.push_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string sub = rel + "/" + name;
    struct stat ls {};
    if (lstat(Joined(root, sub).c_str(), &ls) != 0) {
      *error = Joined(root, sub) + ": " + std::strerror(errno);
      return false;
    }
    if (!visit(sub, ls)) return false;
    if (S_ISDIR(ls.st_mode) && !Walk(root, sub, visit, error)) return false;
  }
  return true;
}

// The hook SetBeforeSumForTest installs; empty in a real run.
std::function<void(const std::string&)>& BeforeSum() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

// The descriptor of the regular file at path, opened as every check
// opens a package's file (RegularFile.h): no link followed, no wait. -1
// with *error, and *notFile the type found when something else (a pipe, a
// device, a folder) is there, else 0; errno is ELOOP for a link.
int OpenRegularFile(const std::string& path, unsigned* notFile, std::string* error) {
  regularfile::Why why;
  const int fd = regularfile::Open(path.c_str(), regularfile::Links::kRefuse, &why);
  const bool other = fd < 0 && why.refusal == regularfile::Refusal::kNotRegular;
  *notFile = other ? (why.fileType != 0 ? why.fileType : S_IFMT) : 0;
  if (fd < 0) *error = other ? "not a regular file" : std::strerror(why.err);
  return fd;
}

// The size and the SHA-256 of the file; false with *error when it cannot
// be read whole (*notFile: the type of what is there, no regular file).
bool SumFile(const std::string& path, uint64_t* nBytes, Sha256Digest* sum, unsigned* notFile,
             std::string* error) {
  const int fd = OpenRegularFile(path, notFile, error);
  if (fd < 0) return false;
  Sha256 sha;
  uint64_t total = 0;
  static thread_local uint8_t buf[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    sha.Update(buf, static_cast<size_t>(n));
    total += static_cast<uint64_t>(n);
  }
  close(fd);
  *nBytes = total;
  *sum = sha.Final();
  return true;
}

PackageCheck Fault(PackageFault fault, std::string file, std::string detail) {
  PackageCheck c;
  c.fault = fault;
  c.file = std::move(file);
  c.detail = std::move(detail);
  return c;
}

}  // namespace

PackageCheck NotRegularFault(const std::string& file, unsigned fileType, const char* since) {
  const bool folder = fileType == S_IFDIR;
  PackageCheck c =
      Fault(folder ? PackageFault::kFolder : PackageFault::kNotFile, file,
            std::string(folder ? "" : "not a regular file: ") + regularfile::KindText(fileType) +
                (folder ? " where the manifest names a file" : "") + since);
  if (!folder) c.fileType = fileType;
  return c;
}

bool ParseManifest(std::string_view text, std::vector<ManifestEntry>* out, int* badLine,
                   std::string* error) {
  out->clear();
  *badLine = 1;
  if (text.size() > kMaxManifestBytes) {
    *error = "larger than a manifest can be";
    return false;
  }
  size_t at = 0;
  // The next line without its LF; false at the end or at a line without one.
  auto nextLine = [&](std::string_view* line) {
    const size_t lf = text.find('\n', at);
    if (lf == std::string_view::npos) return false;
    *line = text.substr(at, lf - at);
    at = lf + 1;
    return true;
  };
  std::string_view line;
  uint64_t count = 0;
  if (!nextLine(&line) || line.substr(0, kHeadPrefix.size()) != kHeadPrefix ||
      !ParseCount(line.substr(kHeadPrefix.size()), &count)) {
    *error = std::string("the first line is not \"") + std::string(kHeadPrefix) + "<count>\"";
    return false;
  }
  if (count == 0) {
    *error = "it names no file";
    return false;
  }
  // The loop ends at the text's end whatever the count says.
  for (uint64_t i = 0; i < count; ++i) {
    *badLine = static_cast<int>(std::min<uint64_t>(i + 2, INT32_MAX));
    ManifestEntry e;
    if (!nextLine(&line)) {
      *error = at < text.size() ? "the line has no end" : "the manifest ends before its last file";
      return false;
    }
    if (!ParseEntry(line, &e, error)) return false;
    if (!out->empty() && !(out->back().path < e.path)) {
      *error = "the path is not after the one before (sorted, each once)";
      return false;
    }
    out->push_back(std::move(e));
  }
  if (at != text.size()) {
    *badLine = static_cast<int>(std::min<uint64_t>(count + 2, INT32_MAX));
    *error = "something follows the last file";
    return false;
  }
  for (const char* own : kPackageOwnFiles) {
    if (std::none_of(out->begin(), out->end(),
                     [own](const ManifestEntry& e) { return e.path == own; })) {
      *badLine = 1;
      *error = std::string("it does not name the package's own file ") + own;
      return false;
    }
  }
  *badLine = 0;
  return true;
}

std::string ManifestOf(const std::string& packageDir, std::string* error) {
  std::vector<std::string> paths;
  for (const char* own : kPackageOwnFiles) {
    struct stat ls {};
    if (lstat(Joined(packageDir, own).c_str(), &ls) != 0 || !S_ISREG(ls.st_mode)) {
      *error = Joined(packageDir, own) + ": the package's own file is missing or no file";
      return "";
    }
    paths.push_back(own);
  }
  std::string bad;
  const bool walked = Walk(
      packageDir, kDistFolder,
      [&](const std::string& rel, const struct stat& ls) {
        if (S_ISDIR(ls.st_mode)) return true;
        if (S_ISREG(ls.st_mode) && rel.find('\n') == std::string::npos) {
          paths.push_back(rel);
          return true;
        }
        bad = Joined(packageDir, rel) + ": neither a file nor a folder a manifest can name";
        return false;
      },
      error);
  if (!walked) {
    if (!bad.empty()) *error = bad;
    return "";
  }
  std::sort(paths.begin(), paths.end());
  std::string lines;
  for (const std::string& p : paths) {
    uint64_t n = 0;
    Sha256Digest sum{};
    unsigned notFile = 0;
    if (!SumFile(Joined(packageDir, p), &n, &sum, &notFile, error)) {
      *error = Joined(packageDir, p) + ": " + *error;
      return "";
    }
    lines += std::to_string(n) + " " + HexOf(sum) + " " + p + "\n";
  }
  return std::string(kHeadPrefix) + std::to_string(paths.size()) + "\n" + lines;
}

PackageCheck CheckPackage(const std::string& progDir, std::vector<ManifestEntry>* checked) {
  const std::string manifestPath = progDir + kManifestName;
  std::string text, error;
  {
    unsigned notFile = 0;
    const int fd = OpenRegularFile(manifestPath, &notFile, &error);
    if (fd < 0 && errno == ELOOP)
      return Fault(PackageFault::kLink, kManifestName, "the manifest is a symbolic link");
    if (fd < 0 && notFile) return NotRegularFault(kManifestName, notFile);
    if (fd < 0) return Fault(PackageFault::kNoManifest, manifestPath, error);
    char buf[1 << 14];
    ssize_t n = 0;
    while ((n = read(fd, buf, sizeof buf)) > 0 && text.size() <= kMaxManifestBytes)
      text.append(buf, static_cast<size_t>(n));
    const int readErrno = errno;
    close(fd);
    if (n < 0) return Fault(PackageFault::kNoManifest, manifestPath, std::strerror(readErrno));
  }
  std::vector<ManifestEntry> entries;
  int line = 0;
  if (!ParseManifest(text, &entries, &line, &error)) {
    PackageCheck c = Fault(PackageFault::kBadManifest, manifestPath, error);
    c.line = line;
    return c;
  }
  // Sizes first: a file missing or cut short is named at once. lstat
  // meets a link in a file's place; one in a folder's place is the walk's.
  // Once a file is missing, the rest of the list is only looked through
  // for the others missing: all of them are named.
  PackageCheck missing;
  for (const ManifestEntry& e : entries) {
    struct stat st {};
    const bool there = lstat((progDir + e.path).c_str(), &st) == 0;
    if (!there) {
      if (missing.fault == PackageFault::kNone)
        missing = Fault(PackageFault::kMissing, e.path, "not in the package");
      missing.missing.push_back(e.path);
      continue;
    }
    if (missing.fault != PackageFault::kNone) continue;
    if (S_ISLNK(st.st_mode)) return Fault(PackageFault::kLink, e.path, "a symbolic link");
    if (!S_ISREG(st.st_mode)) return NotRegularFault(e.path, st.st_mode & S_IFMT);
    if (static_cast<uint64_t>(st.st_size) != e.nBytes) {
      PackageCheck c = Fault(PackageFault::kSize, e.path,
                             std::to_string(st.st_size) + " bytes where the manifest says " +
                                 std::to_string(e.nBytes));
      c.wantBytes = e.nBytes;
      c.foundBytes = static_cast<uint64_t>(st.st_size);
      return c;
    }
  }
  if (missing.fault != PackageFault::kNone) return missing;
  // Then what the distribution holds beside them: the installer would
  // move it all.
  struct stat root {};
  if (lstat((progDir + kDistFolder).c_str(), &root) == 0 && S_ISLNK(root.st_mode))
    return Fault(PackageFault::kLink, kDistFolder, "a symbolic link");
  PackageCheck found;
  const bool walked = Walk(
      progDir, kDistFolder,
      [&](const std::string& rel, const struct stat& ls) {
        const std::string& path = rel;
        if (S_ISLNK(ls.st_mode)) {
          found = Fault(PackageFault::kLink, path, "a symbolic link");
          return false;
        }
        if (S_ISDIR(ls.st_mode)) return true;
        if (S_ISREG(ls.st_mode) && Lists(entries, path)) return true;
        found = Fault(PackageFault::kUnlisted, path, "not named in the manifest");
        return false;
      },
      &error);
  if (found.fault != PackageFault::kNone) return found;
  if (!walked) return Fault(PackageFault::kUnreadable, kDistFolder, error);
  for (const ManifestEntry& e : entries) {
    uint64_t n = 0;
    Sha256Digest sum{};
    unsigned notFile = 0;
    if (BeforeSum()) BeforeSum()(progDir + e.path);
    if (!SumFile(progDir + e.path, &n, &sum, &notFile, &error))
      return notFile ? NotRegularFault(e.path, notFile)
                     : Fault(PackageFault::kUnreadable, e.path, error);
    if (n != e.nBytes || sum != e.sha256) {
      PackageCheck c =
          Fault(PackageFault::kChanged, e.path,
                "SHA-256 " + HexOf(sum) + " where the manifest says " + HexOf(e.sha256));
      c.wantBytes = e.nBytes;
      c.foundBytes = n;
      return c;
    }
  }
  if (checked) *checked = std::move(entries);
  return PackageCheck{};
}

void SetBeforeSumForTest(std::function<void(const std::string& path)> hook) {
  BeforeSum() = std::move(hook);
}

}  // namespace installer
