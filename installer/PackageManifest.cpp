#include "installer/PackageManifest.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace installer {
namespace {

constexpr std::string_view kHeadPrefix = "kvr package manifest 1 files ";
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
  if (!SafePath(path)) {
    *error = "the path is empty or leaves the distribution folder";
    return false;
  }
  e->path.assign(path);
  return true;
}

// Every regular file under dir + rel, with the path relative to dir.
bool ListFiles(const std::string& dir, const std::string& rel, std::vector<std::string>* out,
               std::string* error) {
  const std::string here = rel.empty() ? dir : dir + "/" + rel;
  DIR* d = opendir(here.c_str());
  if (!d) {
    *error = here + ": cannot list it: " + std::strerror(errno);
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.push_back(e->d_name);
  }
  closedir(d);
  for (const std::string& name : names) {
    const std::string sub = rel.empty() ? name : rel + "/" + name;
    struct stat ls {
    }, st{};
    if (lstat((dir + "/" + sub).c_str(), &ls) != 0 || stat((dir + "/" + sub).c_str(), &st) != 0) {
      *error = dir + "/" + sub + ": " + std::strerror(errno);
      return false;
    }
    if (S_ISDIR(ls.st_mode)) {
      if (!ListFiles(dir, sub, out, error)) return false;
    } else if (S_ISREG(st.st_mode) && sub.find('\n') == std::string::npos) {
      out->push_back(sub);
    } else {
      *error = dir + "/" + sub + ": neither a file nor a folder a manifest can name";
      return false;
    }
  }
  return true;
}

// The size and the SHA-256 of the file; false with *error when it cannot
// be read whole.
bool SumFile(const std::string& path, uint64_t* nBytes, Sha256Digest* sum, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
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
  *badLine = 0;
  return true;
}

std::string ManifestOf(const std::string& distDir, std::string* error) {
  std::vector<std::string> paths;
  if (!ListFiles(distDir, "", &paths, error)) return "";
  std::sort(paths.begin(), paths.end());
  std::string lines;
  for (const std::string& p : paths) {
    uint64_t n = 0;
    Sha256Digest sum{};
    if (!SumFile(distDir + "/" + p, &n, &sum, error)) {
      *error = distDir + "/" + p + ": " + *error;
      return "";
    }
    lines += std::to_string(n) + " " + HexOf(sum) + " " + p + "\n";
  }
  return std::string(kHeadPrefix) + std::to_string(paths.size()) + "\n" + lines;
}

PackageCheck CheckPackage(const std::string& progDir) {
  const std::string manifestPath = progDir + kManifestName;
  const std::string dist = progDir + "Kivra_DistributionFiles/";
  std::string text;
  {
    const int fd = open(manifestPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fault(PackageFault::kNoManifest, manifestPath, std::strerror(errno));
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
  std::string error;
  if (!ParseManifest(text, &entries, &line, &error)) {
    PackageCheck c = Fault(PackageFault::kBadManifest, manifestPath, error);
    c.line = line;
    return c;
  }
  // Sizes first: a file missing or cut short is named at once.
  for (const ManifestEntry& e : entries) {
    struct stat st {};
    if (stat((dist + e.path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      return Fault(PackageFault::kMissing, e.path, "not in the package");
    if (static_cast<uint64_t>(st.st_size) != e.nBytes) {
      PackageCheck c = Fault(PackageFault::kSize, e.path,
                             std::to_string(st.st_size) + " bytes where the manifest says " +
                                 std::to_string(e.nBytes));
      c.wantBytes = e.nBytes;
      c.foundBytes = static_cast<uint64_t>(st.st_size);
      return c;
    }
  }
  for (const ManifestEntry& e : entries) {
    uint64_t n = 0;
    Sha256Digest sum{};
    if (!SumFile(dist + e.path, &n, &sum, &error))
      return Fault(PackageFault::kUnreadable, e.path, error);
    if (n != e.nBytes || sum != e.sha256) {
      PackageCheck c =
          Fault(PackageFault::kChanged, e.path,
                "SHA-256 " + HexOf(sum) + " where the manifest says " + HexOf(e.sha256));
      c.wantBytes = e.nBytes;
      c.foundBytes = n;
      return c;
    }
  }
  return PackageCheck{};
}

}  // namespace installer
