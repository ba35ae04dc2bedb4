// AtomicFile.h: replacing a file so that a failed or interrupted save never
// leaves it half written. Every file the programs rewrite (ini files, the
// lexicon, the character orders) goes through it:
//   1. the new content goes to a temporary file beside the target, which is
//      flushed and fsynced;
//   2. the temporary is renamed over the target, then the directory is
//      fsynced so that the new directory entry survives a crash;
//   3. on every failure path the temporary is removed again.
// Whatever fails, the target holds either its old content or the new one,
// whole. A crash between 1 and 2 may leave a stray "<target>.tmp.<pid>.<n>"
// beside it; the target itself is never touched before the rename.
// RemoveStaleTempFiles clears such strays at the next start.
//
// The file operations go through IFileOps, so that a test can make any one
// of them fail (or end the process at that point) and check the target.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The operations a save performs. Each returns what the system call it
// stands for returns (-1 with errno set on failure).
class IFileOps {
 public:
  virtual ~IFileOps() = default;
  // Creates path exclusively (O_CREAT | O_EXCL) for writing, mode 0666 less
  // the umask; returns the descriptor.
  virtual int Create(const char* path) = 0;
  virtual ssize_t Write(int fd, const void* data, size_t nBytes) = 0;
  virtual int Fchmod(int fd, mode_t mode) = 0;
  virtual int Fsync(int fd) = 0;
  virtual int Close(int fd) = 0;
  virtual int Rename(const char* from, const char* to) = 0;
  // Opens the directory, fsyncs it and closes it.
  virtual int SyncDir(const char* dir) = 0;
  // Only used to clean up; its failure is not a failure of the save.
  virtual int Remove(const char* path) = 0;
};

// Permissions of a new file: readable by all, written by its owner only
// (the umask alone would let a umask of 0 make data files world-writable),
// unless its folder is shared for writing (AtomicFile::SetNewFileMode).
constexpr mode_t kNewFileMode = 0644;
// For files that hold what the user typed or learned.
constexpr mode_t kPrivateFileMode = 0600;

// The real operations of this system. Lives for the whole run.
IFileOps& SystemFileOps();

// One replacement of one file. Open, any number of Writes, then Commit; an
// object destroyed without a successful Commit removes its temporary file and
// leaves the target as it was. Not copyable.
class AtomicFile {
 public:
  // ops is borrowed and must outlive this object.
  explicit AtomicFile(std::string target, IFileOps& ops = SystemFileOps());
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file. Refuses a target that exists but may not be
  // written (a profile the user made read-only stays read-only), a target
  // that is a directory and one in a folder another process holds
  // (base/FolderClaim.h; ErrorNumber EBUSY). A target reached through a symbolic link is
  // replaced where the link points, so the link stays.
  [[nodiscard]] bool Open();
  // Appends bytes to the temporary file.
  [[nodiscard]] bool Write(const void* data, size_t nBytes);
  // Flushes, fsyncs and closes the temporary, gives it the old file's
  // permissions (and, for root, its owner), renames it over the target and fsyncs the directory. A
  // failed directory sync is reported as a failure although the new content
  // is then already in place.
  [[nodiscard]] bool Commit();
  // Leaves out both fsyncs of Commit, for files derived from others that
  // are made again at every start (nothing is lost when a crash drops
  // one): the temporary file and the rename stay, so the target is still
  // never seen half written. Call before Commit.
  void SkipSync() { m_sync = false; }
  // The permissions a file that did not exist yet gets (less the umask):
  // kNewFileMode unless set before Commit. A file that holds what the user
  // typed is made kPrivateFileMode. In a folder shared for writing (its
  // group or everybody may write it, not sticky) a new file also gets the
  // folder's write bits for those who may read it, so that the others who
  // save there may replace it too; never more than the folder allows. An
  // existing file keeps its own.
  void SetNewFileMode(mode_t mode) { m_newMode = mode; }
  // The target's own name is replaced, whatever stands there: a symbolic
  // link at it is replaced by the new file, never followed, and its
  // target is left alone. For files the program alone makes (derived
  // files beside it), where a link can only be someone's trap. Call
  // before Open.
  void ReplaceLinkItself() { m_followLink = false; }

  // What went wrong, naming the file and the operation; empty after success.
  const std::string& Error() const { return m_error; }
  // The errno of the failed operation (ENOSPC for a full disk); 0 after
  // success and for a refusal that no system call made (a directory).
  int ErrorNumber() const { return m_errno; }
  // The file that is actually replaced (the target with links resolved).
  const std::string& RealTarget() const { return m_real; }
  // What Open found in the target's place when it refused it as no file:
  // its type (st_mode & S_IFMT: a pipe, a folder, a device), followed
  // through links; 0 when Open met a file, nothing, or failed otherwise.
  unsigned FoundNotAFile() const { return m_notAFile; }

 private:
  bool Fail(const char* what, const std::string& file, int err);
  void Abandon();

  std::string m_target;
  std::string m_real;
  std::string m_temp;
  IFileOps& m_ops;  // borrowed
  int m_fd = -1;
  bool m_tempExists = false;
  bool m_failed = false;
  bool m_haveMode = false;
  bool m_sync = true;
  bool m_followLink = true;
  mode_t m_mode = 0;
  mode_t m_newMode = kNewFileMode;
  int m_errno = 0;
  unsigned m_notAFile = 0;
  uid_t m_uid = 0;
  gid_t m_gid = 0;
  std::string m_error;
};

// Why a save failed: the message naming the file and the operation
// (AtomicFile::Error) and that operation's errno (AtomicFile::ErrorNumber).
struct SaveError {
  std::string text;
  int err = 0;
  // The free space the save needs, for its second copies beside the files
  // it replaces (0: not known); told with a full disk.
  uint64_t roomBytes = 0;
};

// An amount of free space as the user is told it, rounded up: "4.6 MB",
// "120 KB" (1 MB = 1000 KB = 1,000,000 bytes).
std::string RoomText(uint64_t bytes);

// The line a failed save of path is told in, without the program's name,
// or "" when it goes untold. What cannot be saved stays in memory and the
// idle work tries again every few seconds for as long as the program runs,
// so each failure is told once:
//  - a save into the folder the program found shut at its claim (another
//    process holds it, or this user may not write it; base/FolderClaim.h)
//    is never told here: the program said so once, at its start;
//  - a full disk (ENOSPC, EDQUOT) is told once for each file system, in
//    one plain line that says how much room a save needs (roomBytes, when
//    known) and what is kept and for how long;
//  - any other failure is told once for each file, as its error says.
// Once the saves that failed have all got through, the trouble is over:
// the caller says so with ForgetToldSaveFailures, and the next failure is
// told again (a disk that fills a second time in one run).
[[nodiscard]] std::string SaveFailureLine(const std::string& path, const SaveError& error);
// Set once by the program: the free space its saves into dir (ending in
// '/') need, 0 when unknown. A full disk's line names it when the error
// does not, whichever file met the disk first.
void SetSaveRoomFor(uint64_t (*roomFor)(const std::string& dir));
void ForgetToldSaveFailures();

// Replaces path with content in one AtomicFile. On failure returns false and,
// when error is not null, stores the reason there. sync false: a derived
// file (AtomicFile::SkipSync). newMode: AtomicFile::SetNewFileMode.
[[nodiscard]] bool WriteFileAtomic(const std::string& path, std::string_view content,
                                   SaveError* error = nullptr, IFileOps& ops = SystemFileOps(),
                                   bool sync = true, mode_t newMode = kNewFileMode);

// Removes from dir the temporary files that saves of ended processes left
// behind: regular files of this user named "<name>.tmp.<pid>.<n>" whose pid
// no longer runs. A running process's temporary (its save in progress), a
// link, a directory and any other name are left alone. Returns how many
// were removed.
int RemoveStaleTempFiles(const char* dir);
