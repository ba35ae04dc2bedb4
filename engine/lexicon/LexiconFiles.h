// LexiconFiles.h: how the engine replaces the files of the user's lexicon
// (the phrase store, the phrase and initials indexes, the association maps,
// the learned character order) and keeps two kvr processes that share one
// program directory from saving at the same time.
//
// Each file goes through AtomicFile (base/AtomicFile.h): written to a
// temporary file beside it, fsynced, renamed over it, directory fsynced.
// A file keeps its permissions. A file the user made read-only is still
// saved, as the lexicon always was, and is read-only again afterwards.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/AtomicFile.h"

namespace lexfile {

// One replacement: Open and Write stage the new content beside the target;
// Commit puts it in place. Destroyed without a Commit, it leaves the target
// as it was (and its mode as it was).
class LexiconFile {
 public:
  LexiconFile(std::string path, IFileOps& ops);
  ~LexiconFile();
  LexiconFile(const LexiconFile&) = delete;
  LexiconFile& operator=(const LexiconFile&) = delete;

  [[nodiscard]] bool Open();
  [[nodiscard]] bool Write(std::string_view bytes);
  [[nodiscard]] bool Commit();
  const std::string& Error() const { return m_file.Error(); }
  // AtomicFile::ErrorNumber.
  int ErrorNumber() const { return m_file.ErrorNumber(); }
  // AtomicFile::FoundNotAFile: a pipe, a folder or a device that Open
  // found in the file's place and left as it is.
  unsigned FoundNotAFile() const { return m_file.FoundNotAFile(); }
  const std::string& Path() const { return m_path; }

 private:
  void RestoreMode(const std::string& file);

  std::string m_path;
  AtomicFile m_file;
  bool m_loosened = false;  // the target was made writable for the save
  mode_t m_mode = 0;        // its mode before
};

// Replaces path with bytes in one LexiconFile; false with the reason in
// error on failure.
[[nodiscard]] bool Replace(const std::string& path, std::string_view bytes, SaveError& error,
                           IFileOps& ops);

// Whether this process saves nothing into the folder of file: another
// process holds it for its life (base/FolderClaim.h), or this user may not
// write it. Files there may then be rewritten by another process at any
// time.
bool FolderShutFor(const std::string& file);

// An exclusive lock on a directory (flock on the directory itself, so no
// lock file is left behind), held from construction to destruction. Waits
// a little for another process's save to end, then gives up. Holds one
// descriptor of the directory while it lives, none after. Held at once,
// without a lock of its own, in the folder this process claimed for its
// life (base/FolderClaim.h).
class DirLock {
 public:
  explicit DirLock(const std::string& dir);
  ~DirLock();
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;
  bool Held() const { return m_held; }
  // Why it is not held: the errno of opening the directory, or EWOULDBLOCK
  // when another process kept its lock; 0 when held.
  int ErrorNumber() const { return m_errno; }

 private:
  int m_fd = -1;
  int m_errno = 0;
  bool m_held = false;
};

}  // namespace lexfile
