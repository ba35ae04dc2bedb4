/*
 * Builds, flushes, removes and fills program folders for the installation, walking folders through
 * descriptors opened with O_NOFOLLOW so that a link met on the way fails rather than being walked.
 * CopyFolderInto walks the old folder with CopyTree, which copies files through CopyFile and
 * recreates links and folders. RemoveTreeAt empties and removes a tree depth-first, and
 * RemoveLeftoverStaging uses it on staging folders that no run holds locked. MoveIntoPlace puts
 * the marker in first, then creates folders, moves files, removes what the new folder lacks and
 * moves the sums and the program last. Its failures are gathered, and the marker is removed only
 * when there are none.
 */
#include "installer/ProgramFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "base/AtomicFile.h"
#include "base/InstallFolder.h"
#include "base/RegularFile.h"
#include "installer/Fd.h"
#include "installer/FileWork.h"
#include "installer/InstallOps.h"

namespace installer {
namespace {

// O_DIRECTORY with O_NOFOLLOW makes an open of a link fail instead of reaching the folder it
// points at; O_CLOEXEC keeps the descriptor out of any child process.
constexpr int kDirOpen = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names in the folder fd (not "." and ".."); the descriptor stays open.
bool NamesIn(int fd, std::vector<std::string>* names) {
  // fdopendir takes the descriptor it is given and closedir closes it, so it gets a duplicate and
  // the caller's fd stays open.
  const int dup_fd = dup(fd);
  DIR* d = dup_fd >= 0 ? fdopendir(dup_fd) : nullptr;
  if (!d) {
    if (dup_fd >= 0) close(dup_fd);
    return false;
  }
  while (const dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names->push_back(e->d_name);
  }
  closedir(d);
  return true;
}

// Modes of a copy: no set-id bits (the copy may be root's), nothing
// writable by others.
mode_t CopyMode(mode_t mode) { return mode & 0777 & ~mode_t(022); }

// Always false, so a caller can return it directly. The errno value is passed in at the call,
// before the string work could change it.
bool Fail(std::string* error, const std::string& path, const char* what, int err) {
  *error = path + ": " + what + ": " + std::strerror(err);
  return false;
}

bool CopyFile(int fromDir, int toDir, const std::string& name, const std::string& toPath,
              std::string* error) {
  regularfile::Why why;
  // Links::kRefuse: a name that is now a link or no regular file is refused here and skipped
  // (true) rather than copied.
  const Fd src(regularfile::OpenAt(fromDir, name.c_str(), regularfile::Links::kRefuse, &why));
  // Changed under us (a link, a pipe now): it is no file of the folder now.
  if (src.Get() < 0 && (why.refusal == regularfile::Refusal::kNotRegular ||
                        why.refusal == regularfile::Refusal::kLink))
    return true;
  // fstat on the opened descriptor gives the mode of the very file being read, not of whatever the
  // name holds later.
  struct stat st {};
  if (src.Get() < 0 || fstat(src.Get(), &st) != 0)
    return Fail(error, toPath, "cannot read the installed file", errno);
  // O_EXCL with O_NOFOLLOW fails on any existing name, a link included, so nothing already in the
  // destination is written through. The file is 0600 while filling; its mode is set at the end.
  const Fd dst(
      openat(toDir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (dst.Get() < 0) return Fail(error, toPath, "cannot create the copy", errno);
  // A 64 KiB buffer, one per thread and reused across calls, kept off the stack.
  static thread_local char buf[1 << 16];
  for (;;) {
    const ssize_t n = read(src.Get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(error, toPath, "cannot read the installed file", errno);
    if (n == 0) break;
    if (const int err = WriteAll(dst.Get(), buf, static_cast<size_t>(n)))
      return Fail(error, toPath, "cannot write the copy", err);
  }
  // CopyMode example: 04755 gives 0755, and 0666 gives 0644. fsync makes the content durable
  // before the folder is swapped in.
  if (fchmod(dst.Get(), CopyMode(st.st_mode)) != 0 || fsync(dst.Get()) != 0)
    return Fail(error, toPath, "cannot finish the copy", errno);
  return true;
}

// top is true only for the root call, the one level where the cut-short marker is skipped.
bool CopyTree(int fromDir, int toDir, const std::string& toPath, bool top, std::string* error) {
  std::vector<std::string> names;
  if (!NamesIn(fromDir, &names))
    return Fail(error, toPath, "cannot list the installed folder", errno);
  for (const std::string& name : names) {
    if (top && name == installfolder::kCutShortMarker) continue;
    const std::string path = toPath + "/" + name;
    struct stat st {};
    if (fstatat(fromDir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry removed between the listing and the look is simply not copied.
      if (errno == ENOENT) continue;
      return Fail(error, path, "cannot look at the installed file", errno);
    }
    if (S_ISREG(st.st_mode)) {
      if (!CopyFile(fromDir, toDir, name, path, error)) return false;
    } else if (S_ISLNK(st.st_mode)) {
      char target[4096];
      // readlinkat writes no terminating NUL; reading one byte less than the buffer leaves room
      // for it.
      const ssize_t n = readlinkat(fromDir, name.c_str(), target, sizeof target - 1);
      if (n < 0) return Fail(error, path, "cannot read the link", errno);
      target[n] = '\0';
      if (symlinkat(target, toDir, name.c_str()) != 0)
        return Fail(error, path, "cannot make the link", errno);
    } else if (S_ISDIR(st.st_mode)) {
      // Writable by us while it fills; its own mode at the end.
      if (mkdirat(toDir, name.c_str(), 0700) != 0)
        return Fail(error, path, "cannot make the folder", errno);
      const Fd from(openat(fromDir, name.c_str(), kDirOpen));
      const Fd to(openat(toDir, name.c_str(), kDirOpen));
      if (from.Get() < 0) return Fail(error, path, "cannot open the installed folder", errno);
      if (to.Get() < 0) return Fail(error, path, "cannot open the folder", errno);
      if (!CopyTree(from.Get(), to.Get(), path, false, error)) return false;
      // Owner rwx is kept on every copied folder: a 0555 folder becomes 0755.
      if (fchmod(to.Get(), CopyMode(st.st_mode) | 0700) != 0)
        return Fail(error, path, "cannot set the folder's mode", errno);
    } else {
      // Pipes, sockets and devices are reported and skipped; the copy goes on.
      std::fprintf(stderr, "kvrsetup: %s: neither a file, a folder nor a link: not kept\n",
                   path.c_str());
    }
  }
  return true;
}

bool RemoveTreeIn(int dirFd, const std::string& name, int depth) {
  // Plain unlink first. On a folder it fails with EISDIR or EPERM, the two cases that lead to the
  // walk below.
  if (unlinkat(dirFd, name.c_str(), 0) == 0 || errno == ENOENT) return true;
  if (errno != EISDIR && errno != EPERM) return false;
  // A folder: what it holds first. Opened without following a link, so a
  // link put in its place meanwhile fails here instead of being walked.
  if (depth > 64) return false;
  const Fd fd(openat(dirFd, name.c_str(), kDirOpen));
  if (fd.Get() < 0) return false;
  // An earlier installation's folder may have lost its write permission.
  struct stat st {};
  // Restores owner rwx so the folder can be listed and emptied; a failing fchmod surfaces later as
  // a failed removal.
  if (fstat(fd.Get(), &st) == 0 && (st.st_mode & 0700) != 0700)
    fchmod(fd.Get(), (st.st_mode & 07777) | 0700);
  std::vector<std::string> names;
  if (!NamesIn(fd.Get(), &names)) return false;
  bool ok = true;
  // The call comes before `&& ok`, so each entry is still tried after an earlier one failed.
  for (const std::string& sub : names) ok = RemoveTreeIn(fd.Get(), sub, depth + 1) && ok;
  // A folder already gone counts as removed.
  return ok && (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

// Every entry under dir, its path relative to dir ("res/bar.bmp"), folders
// before what they hold; *dirs gets the folders.
void ListTree(const std::string& dir, const std::string& rel, std::vector<std::string>* files,
              std::vector<std::string>* dirs) {
  // A folder that cannot be opened or listed, or an entry that vanished, is left out without a
  // word; a link is listed among the files, since fstatat does not follow it.
  const Fd fd(open((rel.empty() ? dir : dir + "/" + rel).c_str(), kDirOpen));
  std::vector<std::string> names;
  if (fd.Get() < 0 || !NamesIn(fd.Get(), &names)) return;
  for (const std::string& name : names) {
    const std::string sub = rel.empty() ? name : rel + "/" + name;
    struct stat st {};
    if (fstatat(fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      dirs->push_back(sub);
      ListTree(dir, sub, files, dirs);
    } else {
      files->push_back(sub);
    }
  }
}

// A file that cannot be read makes the two count as different.
bool SameContent(const std::string& a, const std::string& b) {
  std::string ca, cb;
  return ReadWholeFile(a, &ca) && ReadWholeFile(b, &cb) && ca == cb;
}

// The marker, made in its place (not through a temporary: a kill must
// leave the marker or nothing) and flushed with its folder. One left by an
// earlier run is kept.
bool PutMarker(IFileOps& files, const std::string& marker, const std::string& dir,
               std::string* error) {
  static const char kText[] =
      "kvrsetup is moving files into this folder. If this file stays, the installation was cut "
      "short: run kvrsetup again.\n";
  // EEXIST means an earlier run's marker, kept as it is; only the folder is flushed then.
  const int fd = files.Create(marker.c_str());
  if (fd < 0 && errno != EEXIST) return Fail(error, marker, "cannot make the marker", errno);
  if (fd >= 0) {
    const bool written =
        files.Write(fd, kText, sizeof kText - 1) == static_cast<ssize_t>(sizeof kText - 1) &&
        files.Fchmod(fd, kDataMode) == 0 && files.Fsync(fd) == 0;
    // Close may overwrite errno, so the error of a failed write, fchmod or fsync is saved first
    // and reported in preference.
    const int err = errno;
    if (files.Close(fd) != 0 || !written)
      return Fail(error, marker, "cannot write the marker", written ? errno : err);
  }
  if (files.SyncDir(dir.c_str()) != 0) return Fail(error, dir, "cannot flush the folder", errno);
  return true;
}

}  // namespace

bool RemoveTreeAt(int dirFd, const std::string& name) { return RemoveTreeIn(dirFd, name, 0); }

int RemoveLeftoverStaging(const std::string& parentDir) {
  const Fd parent(open(parentDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::vector<std::string> names;
  // A parent that cannot be opened or listed removes nothing and returns 0.
  if (parent.Get() < 0 || !NamesIn(parent.Get(), &names)) return 0;
  int removed = 0;
  for (const std::string& name : names) {
    if (!installfolder::IsStagingName(name)) continue;
    // Opened as no link: a link of that name (to a folder someone wants
    // emptied) fails here and stays.
    const Fd fd(openat(parent.Get(), name.c_str(), kDirOpen));
    struct stat st {};
    if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
      continue;
    // A run in progress holds its own folder locked.
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (RemoveTreeAt(parent.Get(), name))
      ++removed;
    else
      std::fprintf(stderr, "kvrsetup: %s/%s: cannot remove what an earlier run left: %s\n",
                   parentDir.c_str(), name.c_str(), std::strerror(errno));
  }
  return removed;
}

bool CopyFolderInto(const std::string& from, const std::string& to, std::string* error) {
  // The source's own path may be a link and is followed; the destination must be a folder itself.
  const Fd src(open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const Fd dst(open(to.c_str(), kDirOpen));
  if (src.Get() < 0) return Fail(error, from, "cannot open the installed folder", errno);
  if (dst.Get() < 0) return Fail(error, to, "cannot open the folder", errno);
  return CopyTree(src.Get(), dst.Get(), to, true, error);
}

bool SyncFolder(const std::string& dir, std::string* error) {
  const Fd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() < 0 || fsync(fd.Get()) != 0)
    return Fail(error, dir, "cannot flush the folder", errno);
  return true;
}

// ListTree puts parents before children; the top folder is flushed last.
bool SyncFolders(const std::string& dir, std::string* error) {
  std::vector<std::string> files, dirs;
  ListTree(dir, "", &files, &dirs);
  for (const std::string& sub : dirs)
    if (!SyncFolder(dir + "/" + sub, error)) return false;
  return SyncFolder(dir, error);
}

bool MoveIntoPlace(IInstallOps& ops, const std::string& newDir, const std::string& installDir,
                   std::vector<std::string>* errors) {
  // Errors appended before this call don't count: the result depends only on what this call adds.
  const size_t before = errors->size();
  std::string error;
  const auto failed = [&](const std::string& e) {
    std::fprintf(stderr, "kvrsetup: %s\n", e.c_str());
    errors->push_back(e);
  };
  const std::string marker = installDir + "/" + installfolder::kCutShortMarker;
  if (!PutMarker(ops.FileOps(), marker, installDir, &error)) {
    failed(error);
    return false;  // nothing moved: the folder is the old one, whole
  }
  std::vector<std::string> files, dirs;
  ListTree(newDir, "", &files, &dirs);
  // The marker is in wanted so that the cleanup of old entries leaves it alone.
  const std::set<std::string> wanted = [&] {
    std::set<std::string> all(files.begin(), files.end());
    all.insert(dirs.begin(), dirs.end());
    all.insert(installfolder::kCutShortMarker);
    return all;
  }();
  // The old sums must not describe a lexicon on its way in.
  const std::string sums = installDir + "/" + kLexiconSumsName;
  // Example: when newDir brings a ciku.sums identical to the old one, the old file stays
  // throughout. Otherwise installDir has no sums until the last step moves the new ones in.
  if (PathExists(sums) &&
      !(wanted.count(kLexiconSumsName) && SameContent(newDir + "/" + kLexiconSumsName, sums))) {
    if (ops.Unlink(sums.c_str()) != 0 && errno != ENOENT)
      failed(sums + ": cannot remove it: " + std::strerror(errno));
  }
  for (const std::string& rel : dirs) {
    const std::string to = installDir + "/" + rel;
    struct stat want {
    }, there{};
    lstat((newDir + "/" + rel).c_str(), &want);
    // A non-folder where the new tree has a folder is unlinked before the folder is made, and the
    // folder then gets newDir's mode.
    if (lstat(to.c_str(), &there) == 0 && !S_ISDIR(there.st_mode) && ops.Unlink(to.c_str()) != 0)
      failed(to + ": cannot remove it: " + std::strerror(errno));
    if (!EnsureDirectory(ops, to, nullptr, &error) ||
        !SetModeNoFollow(ops, to, want.st_mode & 07777, &error))
      failed(error);
  }
  const auto move = [&](const std::string& rel) {
    const std::string from = newDir + "/" + rel, to = installDir + "/" + rel;
    struct stat there {};
    // rename cannot put a file over a folder, so a folder in the way is removed whole first.
    if (lstat(to.c_str(), &there) == 0 && S_ISDIR(there.st_mode)) {
      const size_t slash = to.rfind('/');
      const Fd parent(open(to.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (parent.Get() < 0 || !RemoveTreeAt(parent.Get(), to.substr(slash + 1)))
        failed(to + ": cannot remove the folder in the way");
    }
    if (ops.Rename(from.c_str(), to.c_str()) != 0)
      failed(from + ": cannot move it to " + to + ": " + std::strerror(errno));
  };
  // The sums and the program are held back for the end.
  for (const std::string& rel : files)
    if (rel != kLexiconSumsName && rel != kProgramName) move(rel);
  // What the new folder lacks goes: the derived dictionaries, a part of a
  // lexicon that was replaced. Deepest first.
  std::vector<std::string> oldFiles, oldDirs;
  // Listed after the moves, so every old entry not in wanted is something the new folder lacks.
  ListTree(installDir, "", &oldFiles, &oldDirs);
  for (const std::string& rel : oldFiles) {
    if (wanted.count(rel) || rel == kLexiconSumsName || rel == kProgramName) continue;
    if (ops.Unlink((installDir + "/" + rel).c_str()) != 0 && errno != ENOENT)
      failed(installDir + "/" + rel + ": cannot remove it: " + std::strerror(errno));
  }
  // Reversed, the parent-first listing removes the deepest folders first.
  for (auto it = oldDirs.rbegin(); it != oldDirs.rend(); ++it) {
    if (wanted.count(*it)) continue;
    const Fd top(open(installDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (top.Get() < 0 || !RemoveTreeAt(top.Get(), *it))
      failed(installDir + "/" + *it + ": cannot remove it");
  }
  // Each of the two last files is moved in when the new folder has it and removed otherwise, with
  // the program last.
  for (const char* last : {kLexiconSumsName, kProgramName}) {
    if (wanted.count(last)) {
      move(last);
    } else if (ops.Unlink((installDir + "/" + last).c_str()) != 0 && errno != ENOENT) {
      failed(installDir + "/" + last + ": cannot remove it: " + std::strerror(errno));
    }
  }
  // Flushed even after failures, so what did move reaches the disk.
  if (!SyncFolders(installDir, &error)) failed(error);
  // Any failure leaves the marker in place.
  if (errors->size() != before) return false;
  // Whole: the marker goes, and its going reaches the disk.
  if (ops.Unlink(marker.c_str()) != 0 || !SyncFolder(installDir, &error)) {
    failed(marker + ": cannot remove it: " + std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace installer
