// Fd.h: a file descriptor closed when it goes, for the installer's work on
// folders by descriptor (openat, unlinkat) that never follows a link.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace installer {

class Fd {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return m_fd; }
  // Closes it now: whether the close succeeded (a delayed write error).
  bool Close() {
    const int fd = m_fd;
    m_fd = -1;
    return fd < 0 || close(fd) == 0;
  }

 private:
  int m_fd;
};

// Writes all nBytes of data to fd (again after EINTR or a short write); 0,
// or the errno of the failure (EIO for a write that wrote nothing).
inline int WriteAll(int fd, const void* data, size_t nBytes) {
  const char* at = static_cast<const char*>(data);
  while (nBytes > 0) {
    const ssize_t w = write(fd, at, nBytes);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : EIO;
    at += w;
    nBytes -= static_cast<size_t>(w);
  }
  return 0;
}

}  // namespace installer
