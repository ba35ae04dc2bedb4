#include "installer/StagedPackage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/RegularFile.h"
#include "installer/Fd.h"
#include "installer/FileWork.h"
#include "installer/ProgramFolder.h"
#include "installer/Sha256.h"

namespace installer {
namespace {

// The components of a manifest path ("res/bar.bmp": "res", "bar.bmp");
// the manifest's parser has refused empty, "." and ".." ones.
std::vector<std::string> Components(const std::string& rel) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t slash; (slash = rel.find('/', start)) != std::string::npos; start = slash + 1)
    out.push_back(rel.substr(start, slash - start));
  out.push_back(rel.substr(start));
  return out;
}

// The folder that holds the last component of parts, opened from base
// without following a link (a link on the way fails with ELOOP or
// ENOTDIR); -1 with errno set when it cannot be.
int OpenParent(int base, const std::vector<std::string>& parts) {
  int fd = dup(base);
  for (size_t i = 0; fd >= 0 && i + 1 < parts.size(); ++i) {
    const int next = openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int err = errno;
    // A link there fails as no folder (ENOTDIR): said as the link it is.
    struct stat st {};
    if (next < 0 && err == ENOTDIR &&
        fstatat(fd, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      err = ELOOP;
    close(fd);
    fd = next;
    errno = err;
  }
  return fd;
}

PackageCheck Fault(PackageFault fault, const std::string& file, const std::string& detail) {
  PackageCheck c;
  c.fault = fault;
  c.file = file;
  c.detail = detail;
  return c;
}

// The package's file for a failed open of it.
PackageCheck OpenFault(const std::string& file, int err) {
  if (err == ELOOP) return Fault(PackageFault::kLink, file, "a symbolic link (since the check)");
  if (err == ENOENT || err == ENOTDIR)
    return Fault(PackageFault::kMissing, file, "not in the package (since the check)");
  return Fault(PackageFault::kUnreadable, file, std::strerror(err));
}

}  // namespace

CStagedPackage::~CStagedPackage() { Discard(); }

void CStagedPackage::Discard() {
  // The folder is the installer's own (0700, made by mkdtemp): nobody else
  // can have put a link in it, and none is followed anyway.
  if (!m_dir.empty()) {
    const size_t slash = m_dir.rfind('/');
    const int parent =
        open(slash == 0 ? "/" : m_dir.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0 || !RemoveTreeAt(parent, m_dir.substr(slash + 1)))
      std::fprintf(stderr, "kvrsetup: %s: cannot remove the staging folder\n", m_dir.c_str());
    if (parent >= 0) close(parent);
  }
  m_dir.clear();
  if (m_lockFd >= 0) close(m_lockFd);
  m_lockFd = -1;
  if (m_distFd >= 0) close(m_distFd);
  m_distFd = -1;
}

bool CStagedPackage::Stage(const std::string& progDir, const std::vector<ManifestEntry>& entries,
                           const std::string& parentDir, PackageCheck* fault, std::string* error) {
  Discard();
  *fault = PackageCheck{};
  const std::string dist = std::string(kDistFolder) + "/";
  const std::string distPath = progDir + kDistFolder;
  m_distFd = open(distPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (m_distFd < 0) {
    *fault = OpenFault(kDistFolder, errno);
    Discard();
    return false;
  }
  std::string dir = parentDir + "/.kvrsetup-staging.XXXXXX";
  if (!mkdtemp(dir.data())) {
    *error = dir + ": cannot make the staging folder: " + std::strerror(errno);
    Discard();
    return false;
  }
  m_dir = dir;
  // Held while the folder is in use: another run's clean-up of leftover
  // staging folders passes over it (ProgramFolder.h).
  m_lockFd = open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (m_lockFd < 0 || flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
    *error = m_dir + ": cannot lock the staging folder: " + std::strerror(errno);
    Discard();
    return false;
  }
  for (const ManifestEntry& e : entries) {
    if (e.path.compare(0, dist.size(), dist) != 0) continue;  // the package's own files
    const std::string rel = e.path.substr(dist.size());
    const std::vector<std::string> parts = Components(rel);
    // The folders of the copy, private like the staging folder.
    std::string made = m_dir;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      made += "/" + parts[i];
      if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = made + ": cannot make the folder: " + std::strerror(errno);
        Discard();
        return false;
      }
    }
    const Fd parent(OpenParent(m_distFd, parts));
    // Read only as a regular file, opened without waiting: a pipe put in
    // a file's place must not hang the open.
    regularfile::Why why;
    const Fd src(parent.Get() < 0 ? -1
                                  : regularfile::OpenAt(parent.Get(), parts.back().c_str(),
                                                        regularfile::Links::kRefuse, &why));
    if (src.Get() < 0) {
      *fault = why.refusal != regularfile::Refusal::kNotRegular
                   ? OpenFault(e.path, errno)
                   : NotRegularFault(e.path, why.fileType, " (since the check)");
      Discard();
      return false;
    }
    struct stat st {};
    if (fstat(src.Get(), &st) != 0) {
      *fault = OpenFault(e.path, errno);
      Discard();
      return false;
    }
    const std::string to = m_dir + "/" + rel;
    Fd dst(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (dst.Get() < 0) {
      *error = to + ": cannot create the copy: " + std::strerror(errno);
      Discard();
      return false;
    }
    // The copy is checked as it is written: what is summed is what lands
    // in the private folder. Reading stops past the manifest's size.
    Sha256 sha;
    uint64_t total = 0;
    static thread_local uint8_t buf[1 << 16];
    std::string failed;
    while (total <= e.nBytes) {
      const ssize_t n = read(src.Get(), buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *fault = Fault(PackageFault::kUnreadable, e.path, std::strerror(errno));
        Discard();
        return false;
      }
      if (n == 0) break;
      if (const int err = WriteAll(dst.Get(), buf, static_cast<size_t>(n))) {
        *error = to + ": cannot write the copy: " + std::strerror(err);
        Discard();
        return false;
      }
      sha.Update(buf, static_cast<size_t>(n));
      total += static_cast<uint64_t>(n);
    }
    if (total != e.nBytes) {
      *fault = Fault(PackageFault::kSize, e.path,
                     std::to_string(total) + " bytes where the manifest says " +
                         std::to_string(e.nBytes) + " (since the check)");
      fault->wantBytes = e.nBytes;
      fault->foundBytes = total;
      Discard();
      return false;
    }
    if (const Sha256Digest sum = sha.Final(); sum != e.sha256) {
      *fault = Fault(PackageFault::kChanged, e.path,
                     "SHA-256 " + HexOf(sum) + " where the manifest says " + HexOf(e.sha256) +
                         " (since the check)");
      fault->wantBytes = fault->foundBytes = total;
      Discard();
      return false;
    }
    // On disk before it replaces an installed file: a crash after the
    // rename must not leave an empty program.
    if (fchmod(dst.Get(), InstalledMode(st.st_mode)) != 0 || fsync(dst.Get()) != 0 ||
        !dst.Close()) {
      *error = to + ": cannot finish the copy: " + std::strerror(errno);
      Discard();
      return false;
    }
  }
  return true;
}

bool CStagedPackage::RemoveFromPackage(const std::string& rel, std::string* error) {
  const std::vector<std::string> parts = Components(rel);
  const Fd parent(m_distFd < 0 ? -1 : OpenParent(m_distFd, parts));
  if (parent.Get() < 0 || unlinkat(parent.Get(), parts.back().c_str(), 0) != 0) {
    *error = std::string(kDistFolder) + "/" + rel +
             ": installed, but cannot remove it from the package: " +
             std::strerror(m_distFd < 0 ? EBADF : errno);
    return false;
  }
  return true;
}

}  // namespace installer
