// SmallDisk.h: a small file system of a test's own (a tmpfs, mounted by
// root only), and filling it up, for saves that meet a full disk.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace kvrtest {

// A tmpfs of the given size on a folder of its own, gone with the object.
class SmallDisk {
 public:
  explicit SmallDisk(uintmax_t bytes) {
    char tmpl[] = "/tmp/kvrdisk.XXXXXX";
    if (!mkdtemp(tmpl)) {
      m_error = std::string("mkdtemp: ") + std::strerror(errno);
      return;
    }
    m_path = tmpl;
    const std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      m_error = "cannot mount a tmpfs on " + m_path + ": " + std::strerror(errno);
      return;
    }
    m_mounted = true;
  }
  ~SmallDisk() {
    if (m_mounted) umount2(m_path.c_str(), MNT_DETACH);
    if (!m_path.empty()) rmdir(m_path.c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return m_mounted; }
  const std::string& Path() const { return m_path; }
  const std::string& Error() const { return m_error; }

 private:
  std::string m_path;
  std::string m_error;
  bool m_mounted = false;
};

// Writes zeros to path until the file system is full, as dd does.
inline bool FillUp(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return false;
  std::vector<char> zeros(64 * 1024, 0);
  size_t chunk = zeros.size();
  while (chunk > 0) {
    const ssize_t n = write(fd, zeros.data(), chunk);
    if (n < 0 && errno == ENOSPC) {
      chunk /= 2;
    } else if (n < 0) {
      break;
    }
  }
  const bool full = errno == ENOSPC;
  close(fd);
  return full;
}

// The bytes the regular files under dir take, in 4 KiB blocks.
inline uintmax_t TreeBytes(const std::string& dir) {
  uintmax_t total = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) total += (e.file_size() + 4095) / 4096 * 4096;
  return total;
}

}  // namespace kvrtest
