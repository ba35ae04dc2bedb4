#include "base/AtomicFile.h"

#include "base/FolderClaim.h"
#include "base/RegularFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace {

class PosixFileOps : public IFileOps {
 public:
  int Create(const char* path) override {
    // A new file only: O_EXCL fails on anything already there, a link
    // (even one to nothing) or a pipe put in its place.
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  ssize_t Write(int fd, const void* data, size_t nBytes) override {
    return write(fd, data, nBytes);
  }
  int Fchmod(int fd, mode_t mode) override { return fchmod(fd, mode); }
  int Fsync(int fd) override { return fsync(fd); }
  int Close(int fd) override { return close(fd); }
  int Rename(const char* from, const char* to) override { return rename(from, to); }
  int SyncDir(const char* dir) override {
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc = fsync(fd);
    // Some file systems cannot sync a directory at all; the rename is then
    // as durable as they make it, and refusing the save would help nobody.
    if (rc != 0 && (errno == EINVAL || errno == ENOTSUP)) rc = 0;
    int saved = errno;
    close(fd);
    errno = saved;
    return rc;
  }
  int Remove(const char* path) override { return unlink(path); }
};

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The write bits a new file in dir takes from dir, given the file's mode
// and group. A folder its group or everybody may write, and that is not
// sticky, is shared by users who take turns saving there (two users' kvr
// from one program folder): each may replace any file in it already, so
// a file one of them made gets the folder's write bits for those who may
// read it; without them the next one's save is refused ("may not be
// written") though the folder lets him replace the file. The group's bit
// only where the file's group is the folder's: another group of the
// maker's may not write the folder. A sticky folder lets nobody replace
// another's file and gives nothing.
mode_t FolderWriteBits(const std::string& dir, mode_t mode, gid_t gid) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_ISVTX)) return 0;
  mode_t bits = 0;
  if ((st.st_mode & S_IWGRP) && (mode & S_IRGRP) && st.st_gid == gid) bits |= S_IWGRP;
  if ((st.st_mode & S_IWOTH) && (mode & S_IROTH)) bits |= S_IWOTH;
  return bits;
}

// The file a save replaces: a symbolic link is followed to its target so
// that the link survives; a dangling link is replaced itself.
std::string ResolveTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string out(real);
  free(real);
  return out;
}

}  // namespace

IFileOps& SystemFileOps() {
  static PosixFileOps ops;
  return ops;
}

AtomicFile::AtomicFile(std::string target, IFileOps& ops)
    : m_target(std::move(target)), m_ops(ops) {}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Fail(const char* what, const std::string& file, int err) {
  m_failed = true;
  m_errno = err;
  m_error = file + ": " + what;
  if (err) m_error += std::string(": ") + strerror(err);
  Abandon();
  return false;
}

void AtomicFile::Abandon() {
  if (m_fd >= 0) {
    m_ops.Close(m_fd);
    m_fd = -1;
  }
  if (m_tempExists) {
    m_ops.Remove(m_temp.c_str());
    m_tempExists = false;
  }
}

bool AtomicFile::Open() {
  if (m_fd >= 0 || m_failed) return Fail("opened twice", m_target, 0);
  m_real = m_followLink ? ResolveTarget(m_target) : m_target;
  if (SavesRefusedFor(m_target))
    return Fail("not saved: another program holds its folder; kept in memory", m_target, EBUSY);
  struct stat st;
  // A link replaced itself is looked at as the link: what it points to
  // lends the new file neither its permissions nor its owner.
  const int found = m_followLink ? stat(m_real.c_str(), &st) : lstat(m_real.c_str(), &st);
  if (found == 0 && S_ISLNK(st.st_mode)) {
    // Replaced as a file that was not there.
  } else if (found == 0) {
    // A save never writes through what is no file (a pipe would hold it
    // until read, a device would take the bytes) nor replaces it.
    if (!S_ISREG(st.st_mode)) {
      m_notAFile = static_cast<unsigned>(st.st_mode & S_IFMT);
      return Fail((std::string("is ") + regularfile::KindText(st.st_mode & S_IFMT) +
                   ", not a file; left as it is")
                      .c_str(),
                  m_target, 0);
    }
    if (access(m_real.c_str(), W_OK) != 0)
      return Fail("may not be written; left unchanged", m_target, errno);
    m_haveMode = true;
    m_mode = st.st_mode & 07777;
    m_uid = st.st_uid;
    m_gid = st.st_gid;
  } else if (errno != ENOENT) {
    return Fail("cannot be examined", m_target, errno);
  }
  // pid and a counter keep two saves of one file (even from two processes)
  // apart; O_EXCL makes sure an old stray file is never written into.
  static unsigned s_counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    m_temp = m_real + ".tmp." + std::to_string(getpid()) + "." + std::to_string(s_counter++);
    m_fd = m_ops.Create(m_temp.c_str());
    if (m_fd >= 0) {
      m_tempExists = true;
      return true;
    }
    if (errno != EEXIST) break;
  }
  return Fail("cannot create the temporary file", m_temp, errno);
}

bool AtomicFile::Write(const void* data, size_t nBytes) {
  if (m_fd < 0) return Fail("written before it was opened", m_target, 0);
  const char* p = static_cast<const char*>(data);
  while (nBytes > 0) {
    ssize_t n = m_ops.Write(m_fd, p, nBytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail("cannot write the temporary file", m_temp, n < 0 ? errno : EIO);
    p += n;
    nBytes -= static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFile::Commit() {
  if (m_fd < 0) return Fail("committed before it was opened", m_target, 0);
  if (m_haveMode) {
    // Only root can give a file away; a root process saving a user's file
    // must not leave it owned by root. Best effort: the owner is no part of
    // the content. The mode follows, as a change of owner may clear it.
    if (geteuid() == 0) {
      const int rc = fchown(m_fd, m_uid, m_gid);
      (void)rc;
    }
    if (m_ops.Fchmod(m_fd, m_mode) != 0)
      return Fail("cannot give the temporary file the old permissions", m_temp, errno);
  } else {
    // The temporary was made 0666 less the umask; what the umask took stays
    // taken, and nothing beyond the new file's mode is added.
    struct stat st;
    const bool known = fstat(m_fd, &st) == 0;
    const mode_t made = known ? (st.st_mode & 0777) & m_newMode : 0600;
    const mode_t shared = known ? FolderWriteBits(DirOf(m_real), made, st.st_gid) : 0;
    if (m_ops.Fchmod(m_fd, made | shared) != 0)
      return Fail("cannot set the permissions of the temporary file", m_temp, errno);
  }
  if (m_sync && m_ops.Fsync(m_fd) != 0)
    return Fail("cannot flush the temporary file", m_temp, errno);
  int fd = m_fd;
  m_fd = -1;
  // A close can report a delayed write error (NFS); trust nothing after it.
  if (m_ops.Close(fd) != 0) return Fail("cannot close the temporary file", m_temp, errno);
  if (m_ops.Rename(m_temp.c_str(), m_real.c_str()) != 0)
    return Fail("cannot rename the temporary file over it", m_target, errno);
  m_tempExists = false;
  const std::string dir = DirOf(m_real);
  if (m_sync && m_ops.SyncDir(dir.c_str()) != 0) {
    // The new content is in place; only its survival of a crash is in doubt.
    m_failed = true;
    m_errno = errno;
    m_error =
        dir + ": cannot sync the directory after replacing " + m_target + ": " + strerror(errno);
    return false;
  }
  m_error.clear();
  m_errno = 0;
  return true;
}

namespace {

// What SaveFailureLine has told: the file systems found full, the files
// whose other failures were told.
struct ToldFailures {
  std::set<dev_t> full;
  std::set<std::string> failed;
};

ToldFailures& Told() {
  static ToldFailures told;
  return told;
}

// SetSaveRoomFor's; constant-initialized, so a setter run at static
// initialization finds it ready.
uint64_t (*g_roomFor)(const std::string& dir) = nullptr;

}  // namespace

std::string SaveFailureLine(const std::string& path, const SaveError& error) {
  // The folder found shut at the claim was told of at the start.
  if (FolderShutAtClaim(path)) return "";
  if (error.err == ENOSPC || error.err == EDQUOT) {
    // Every file of the folder fails alike until space is freed, the
    // files on the disk's other folders too (res/ beside the lexicon).
    const std::string dir = DirOf(path);
    struct stat st;
    if (stat(dir.c_str(), &st) == 0 && !Told().full.insert(st.st_dev).second) return "";
    const uint64_t bytes = error.roomBytes ? error.roomBytes : g_roomFor ? g_roomFor(dir) : 0;
    const std::string room = bytes ? "a save needs about " + RoomText(bytes) + " free there; " : "";
    return "the disk of " + dir + " is full: " + room +
           "what kvr learns is kept in memory and saved once there is room again; "
           "what is unsaved when kvr ends is lost";
  }
  return Told().failed.insert(path).second ? error.text : "";
}

void ForgetToldSaveFailures() { Told() = ToldFailures(); }

void SetSaveRoomFor(uint64_t (*roomFor)(const std::string& dir)) { g_roomFor = roomFor; }

std::string RoomText(uint64_t bytes) {
  if (bytes < 1000000) return std::to_string((bytes + 999) / 1000) + " KB";
  const uint64_t tenths = (bytes + 99999) / 100000;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

bool WriteFileAtomic(const std::string& path, std::string_view content, SaveError* error,
                     IFileOps& ops, bool sync, mode_t newMode) {
  AtomicFile file(path, ops);
  if (!sync) file.SkipSync();
  file.SetNewFileMode(newMode);
  bool ok = file.Open() && file.Write(content.data(), content.size()) && file.Commit();
  if (!ok && error) *error = {file.Error(), file.ErrorNumber()};
  return ok;
}

namespace {

// The pid of a temporary file's name "<name>.tmp.<pid>.<n>", 0 when the
// name is not one.
long TempFilePid(const char* name) {
  const char* tmp = nullptr;
  for (const char* p = std::strstr(name, ".tmp."); p; p = std::strstr(p + 1, ".tmp.")) tmp = p;
  if (!tmp || tmp == name) return 0;
  const char* digits = tmp + 5;
  char* end = nullptr;
  if (*digits < '1' || *digits > '9') return 0;
  const long pid = std::strtol(digits, &end, 10);
  if (*end != '.' || end[1] < '0' || end[1] > '9') return 0;
  if (std::strspn(end + 1, "0123456789") != std::strlen(end + 1)) return 0;
  return pid > 0 && pid <= INT_MAX ? pid : 0;
}

}  // namespace

int RemoveStaleTempFiles(const char* dir) {
  if (!dir || !*dir) return 0;
  DIR* d = opendir(dir);
  if (!d) return 0;
  std::string base(dir);
  if (base.back() != '/') base += '/';
  int removed = 0;
  while (dirent* e = readdir(d)) {
    const long pid = TempFilePid(e->d_name);
    if (!pid || pid == getpid()) continue;
    const std::string path = base + e->d_name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    // Only a process that no longer exists has given its save up.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    if (unlink(path.c_str()) == 0) ++removed;
  }
  closedir(d);
  return removed;
}
