// InstallFixture.h: the installation on a scratch tree, as the installer's
// tests stage it: a package (kvrsetup's directory with
// Kivra_DistributionFiles/ and its manifest), a system root for the
// all-users paths and a home directory. The clock is the recording host's,
// so the five-second wait costs nothing; the file operations are logged
// and can fail.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "framework/SysUtil.h"
#include "framework/internal/PlatformRoot.h"
#include "installer/FileWork.h"
#include "installer/InstallTexts.h"
#include "installer/Installation.h"
#include "installer/PackageManifest.h"
#include "tests/installer/InstallFakes.h"
#include "tests/support/FileText.h"
#include "tests/support/TestPaths.h"

namespace installertest {

using installer::CInstallation;
using installer::InstallChoice;

inline void Write(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << text;
  chmod(path.c_str(), mode);
}

inline void MakeDirs(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  ASSERT_FALSE(error) << path << ": " << error.message();
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Every entry under dir: "relative/path mode" (directories end in '/'),
// and files also their content.
inline std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> out;
  kvrtest::ForEachUnder(dir, [&](const std::string& path, const struct stat& st) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode & 07777));
    if (S_ISDIR(st.st_mode)) {
      out[path + "/"] = mode;
    } else if (S_ISLNK(st.st_mode)) {
      out[path] = "link";
    } else if (!S_ISREG(st.st_mode)) {
      out[path] = "neither a file nor a folder";
    } else {
      out[path] = std::string(mode) + " " + kvrtest::ReadFileText(dir + path);
    }
  });
  return out;
}

// The first staging folder left in dir, "" when there is none.
inline std::string StagingLeft(const std::string& dir) {
  std::string found;
  kvrtest::ForEachUnder(dir, [&](const std::string& path, const struct stat&) {
    if (found.empty() && path.find("/.kvrsetup-staging.") != std::string::npos) found = path;
  });
  return found;
}

// The distribution a package ships, as name -> content ('x' mode 0755).
inline const std::map<std::string, std::string>& DistributionFiles() {
  static const std::map<std::string, std::string> files = {
      {"kvr", "x:the program"},
      {"pykeys.dic", "new pykeys"},
      {"gbkflat.dic", "new gbkflat"},
      {"py_1key.dic", "py_1key"},
      {"Jux.rc", "script"},
      {"resource.h", "ids"},
      {"res/bar.bmp", "bar"},
      {"res/keymap.bmp", "keymap"},
      {"fonts/fonts.dir", "1\nwqy.ttf -x-\n"},
      {"fonts/wqy.ttf", "glyphs"},
      {"licenses/rime.copyright", "notice"},
      {"sort.dic", "sort"},
      {"morvelui.ini", "[UI_STR]\n"},
      {"tips.txt", "tips"},
      {"KEYMAP.BMP", "upper-case keymap"},
      {"CiZuFlat.igb", "new store"},
      {"pycizudic.idx", "\x80new py index"},
      {"py2_3ZiCi1stZuMu.idx", "new py2"},
      {"pxcizudic.idx", "new px index"},
      {"ciku.sums", "new sums"},
      {"ch2key.bin", "ch2key"},
      {"chdicres.bin", "chdicres"},
      {"chndic2.bin", "chndic2"},
      {"ch2py.bin", "ch2py"},
      {"kivraguide.htm", "guide"},
      {"extra.htm", "more guide"},
      {"photo.JPG", "photo"},
      {"notes.igb", "notes"},
      {".hidden.txt", "hidden"},
  };
  return files;
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = m_dir.Path();
    m_oldRoot = afc::SetPlatformRootForTest(m_root + "/sys");
    const char* home = std::getenv("HOME");
    m_oldHome = home ? home : "";
    Restage();
  }
  // The scratch home, system and package as SetUp makes them, for a test
  // that installs again (what is there stays; what is missing is made).
  // HOME and the platform root are the scratch ones; TearDown restores
  // those the test started with.
  void Restage() {
    afc::SetPlatformRootForTest(m_root + "/sys");
    m_home = m_root + "/home dir's";  // a blank and a quote to quote
    MakeDirs(m_home);
    setenv("HOME", m_home.c_str(), 1);
    MakeDirs(m_root + "/sys/usr/bin");
    MakeDirs(m_root + "/sys/etc/X11/xinit/xinitrc.d");
    Stage();
  }
  // (Re)fills the distribution directory of the package and the package's
  // own files beside it, and writes its manifest.
  void Stage() {
    MakeDirs(Package());
    for (const char* own : installer::kPackageOwnFiles)
      Write(Package() + "/" + own, std::string("own ") + own,
            std::string(own) == "kvrsetup" ? 0755 : 0644);
    MakeDirs(Dist() + "/res");
    MakeDirs(Dist() + "/fonts");
    MakeDirs(Dist() + "/licenses");
    for (const auto& [name, content] : DistributionFiles()) {
      const bool program = content.compare(0, 2, "x:") == 0;
      Write(Dist() + "/" + name, program ? content.substr(2) : content, program ? 0755 : 0644);
    }
    Seal();
  }
  // The manifest of the distribution as it is now, as the package build
  // writes it.
  void Seal() {
    std::string error;
    const std::string manifest = installer::ManifestOf(Package(), &error);
    ASSERT_FALSE(manifest.empty()) << error;
    Write(Package() + "/" + installer::kManifestName, manifest);
  }
  void TearDown() override {
    afc::SetPlatformRootForTest(m_oldRoot);
    setenv("HOME", m_oldHome.c_str(), 1);
  }

  std::string Package() const { return m_root + "/pkg"; }
  std::string Dist() const { return Package() + "/Kivra_DistributionFiles"; }
  // Moves the distribution's file or folder name beside the package as
  // <name>.copy and leaves a link to it in its place: the same bytes,
  // reached through a link.
  void LinkToACopy(const std::string& name) const {
    ASSERT_EQ(rename((Dist() + "/" + name).c_str(), (Package() + "/" + name + ".copy").c_str()), 0);
    ASSERT_EQ(symlink(("../" + name + ".copy").c_str(), (Dist() + "/" + name).c_str()), 0);
  }
  std::string Installed() const { return m_home + "/Kivra"; }
  std::string SysInstalled() const { return m_root + "/sys/usr/bin/Kivra"; }

  InstallChoice OneUser() const {
    InstallChoice c;
    c.progDir = Package() + "/";
    c.binDir = m_home;
    c.allUsers = false;
    c.sysType = kSysDebian;
    return c;
  }
  InstallChoice AllUsers(int sysType = kSysDebian) const {
    InstallChoice c;
    c.progDir = Package() + "/";
    c.binDir = "/usr/bin";
    c.allUsers = true;
    c.sysType = sysType;
    return c;
  }

  int Run(const InstallChoice& choice) {
    CInstallation install(choice, m_host, m_ops);
    const int r = install.InstallApp();
    m_errors = install.Errors();
    return r;
  }
  bool Succeeded() const {
    return !m_host.messages.empty() && m_host.messages.back() == installer::texts::kSucceeded;
  }

  kvrtest::ScratchDir m_dir;
  std::string m_root, m_home, m_oldRoot, m_oldHome;
  installertest::RecordingInstallHost m_host;
  installertest::LoggingInstallOps m_ops;
  std::vector<std::string> m_errors;
};

}  // namespace installertest
