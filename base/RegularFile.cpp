/*
 * Opens a path only after fstat on the opened descriptor shows a regular file, and reads such a
 * file whole under a size limit. OpenAt is the checked open that Open, OpenStream and ReadAll
 * build on; Refuse fills the caller's Why and errno together, and Text and KindText put a refusal
 * into words.
 */
#include "base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace regularfile {
namespace {

int Refuse(Why* why, Refusal refusal, int err) {
  // fileType stays 0 here: only OpenAt's not-regular case records one.
  if (why) *why = Why{refusal, err, 0};
  errno = err;
  return -1;
}

Refusal RefusalOfErrno(int err, Links links) {
  // ENOTDIR means a component on the way is no folder, so the file counts as missing rather than
  // as an error.
  if (err == ENOENT || err == ENOTDIR) return Refusal::kMissing;
  // O_NOFOLLOW meets a link at the last component with ELOOP.
  if (err == ELOOP && links == Links::kRefuse) return Refusal::kLink;
  return Refusal::kError;
}

}  // namespace

std::string Why::Text() const {
  switch (refusal) {
    case Refusal::kNone: return "";
    case Refusal::kMissing: return "no such file";
    case Refusal::kLink: return "a symbolic link";
    case Refusal::kNotRegular: return "not a regular file (a folder, a pipe or a device)";
    case Refusal::kError: return std::strerror(err);
  }
  return "";
}

const char* KindText(unsigned fileType) {
  switch (fileType) {
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a pipe";
    case S_IFCHR:
    case S_IFBLK: return "a device";
    case S_IFSOCK: return "a socket";
    default: return "not a regular file";
  }
}

int OpenAt(int dirFd, const char* path, Links links, Why* why) {
  if (!path || !*path) return Refuse(why, Refusal::kMissing, ENOENT);
  const int flags =
      O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (links == Links::kRefuse ? O_NOFOLLOW : 0);
  int fd;
  do {
    fd = openat(dirFd, path, flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int err = errno;
    return Refuse(why, RefusalOfErrno(err, links), err);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    return Refuse(why, Refusal::kError, err);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    // errno becomes EINVAL while why->err stays 0; the type found goes in fileType for KindText.
    if (why) *why = Why{Refusal::kNotRegular, 0, static_cast<unsigned>(st.st_mode & S_IFMT)};
    errno = EINVAL;
    return -1;
  }
  // O_NONBLOCK means nothing to a regular file's reads on most file
  // systems, but a network one may take it to fail a read that would wait.
  const int fl = fcntl(fd, F_GETFL);
  if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    const int err = errno;
    close(fd);
    return Refuse(why, Refusal::kError, err);
  }
  // Success resets *why too, so a Why reused across calls carries no old refusal.
  if (why) *why = Why{};
  return fd;
}

int Open(const char* path, Links links, Why* why) { return OpenAt(AT_FDCWD, path, links, why); }

FILE* OpenStream(const char* path, Links links, Why* why) {
  const int fd = Open(path, links, why);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "r");
  if (!f) {
    const int err = errno;
    close(fd);
    // Refuse sets errno from the saved err, which close may have changed; f is null here, so null
    // is returned.
    Refuse(why, Refusal::kError, err);
  }
  return f;
}

bool ReadAll(const char* path, Links links, size_t maxBytes, std::string* out, Why* why) {
  out->clear();
  const int fd = Open(path, links, why);
  if (fd < 0) return false;
  // A file already over the limit is refused from its size, unread.
  struct stat st {};
  // A failed fstat refuses nothing, since the loop's running limit still holds. With maxBytes at 1
  // MiB, a 2 MiB file stops here unread.
  if (fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) {
    close(fd);
    Refuse(why, Refusal::kError, EFBIG);
    return false;
  }
  char block[16384];
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      close(fd);
      out->clear();
      Refuse(why, Refusal::kError, err);
      return false;
    }
    if (n == 0) break;
    // Checked before the append, so out never passes maxBytes even when the file grows after the
    // fstat; each failure leaves out empty.
    if (out->size() + static_cast<size_t>(n) > maxBytes) {
      close(fd);
      out->clear();
      Refuse(why, Refusal::kError, EFBIG);
      return false;
    }
    out->append(block, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

}  // namespace regularfile
