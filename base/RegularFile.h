// RegularFile.h: opening a file to read it only when it is a regular file.
// Every file the programs read from a folder that someone else may write
// (kvrsetup's package, which may be another user's; kvr's own folder: its
// resource scripts, its ini files) is opened here.
//
// A plain open of a pipe put where a file was expected waits until someone
// opens it for writing, and a device such as /dev/zero reads for ever:
// either holds the program before it shows anything, and a terminating
// signal, recorded by the handler and acted on by the event loop, never
// reaches that loop. So the open never waits (O_NONBLOCK), the descriptor
// itself is judged (fstat on what was opened: no window between a look at
// the name and the open), and only a regular file is handed back, switched
// back to blocking reads. A folder, a pipe, a device or a socket is refused
// before a byte of it is read. Links are followed or refused, as the caller
// says: a package holds none, so kvrsetup refuses them.
//
// The caller owns the descriptor or the stream it gets, and closes it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace regularfile {

// Whether a symbolic link at the path's last component is followed.
enum class Links { kFollow, kRefuse };

enum class Refusal {
  kNone,
  kMissing,     // no such file (ENOENT, ENOTDIR on the way)
  kLink,        // a symbolic link, with Links::kRefuse
  kNotRegular,  // a folder, a pipe, a device or a socket
  kError,       // another failure of the open or the read (err)
};

// Why a file was not opened or not read.
struct Why {
  Refusal refusal = Refusal::kNone;
  int err = 0;  // the errno of a failed call (0 for kNotRegular)
  // kNotRegular: the file type found (st_mode & S_IFMT), S_IFDIR for a
  // folder.
  unsigned fileType = 0;
  // In English, for a log line after the path: "no such file", "a symbolic
  // link", "not a regular file (a folder, a pipe or a device)", or the
  // system's words.
  std::string Text() const;
};

// A file type (st_mode & S_IFMT) as a user names what was found: "a
// folder", "a pipe", "a device", "a socket" or "not a regular file".
const char* KindText(unsigned fileType);

// A descriptor (O_RDONLY, close-on-exec, blocking) of the regular file at
// path, relative to the folder dirFd (AT_FDCWD: the working folder; an
// absolute path ignores it). -1 when path names anything else or cannot be
// opened, with *why (may be null) saying which; errno is left as the
// failing call set it (ELOOP for a refused link).
[[nodiscard]] int OpenAt(int dirFd, const char* path, Links links, Why* why);
[[nodiscard]] int Open(const char* path, Links links, Why* why);

// The same file as a stream for reading ("r"); null as above.
[[nodiscard]] FILE* OpenStream(const char* path, Links links, Why* why);

// Reads the regular file at path whole into *out: false with *why when it
// is no regular file, cannot be read, or holds more than maxBytes (then
// kError with EFBIG: a file over the limit is refused from its size before
// a byte is read, and nothing past the limit is read of one growing under
// the reader).
[[nodiscard]] bool ReadAll(const char* path, Links links, size_t maxBytes, std::string* out,
                           Why* why);

}  // namespace regularfile
