#include "installer/InstallOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

#include "base/AtomicFile.h"

namespace installer {
namespace {

// RENAME_EXCHANGE of <linux/fs.h>, whose other names clash with the C
// library's.
constexpr unsigned kRenameExchange = 1u << 1;

class PosixInstallOps : public IInstallOps {
 public:
  int Rename(const char* from, const char* to) override { return rename(from, to); }
  int Unlink(const char* path) override { return unlink(path); }
  int Exchange(const char* a, const char* b) override {
    // Through the system call: the C library's wrapper is younger than
    // some of the systems kvr runs on.
    return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, a, AT_FDCWD, b, kRenameExchange));
  }
  int Mkdir(const char* path, mode_t mode) override { return mkdir(path, mode); }
  int Chmod(const char* path, mode_t mode) override { return chmod(path, mode); }
  int Lchown(const char* path, uid_t owner, gid_t group) override {
    return lchown(path, owner, group);
  }
  IFileOps& FileOps() override { return SystemFileOps(); }
};

}  // namespace

IInstallOps& SystemInstallOps() {
  static PosixInstallOps ops;
  return ops;
}

}  // namespace installer
