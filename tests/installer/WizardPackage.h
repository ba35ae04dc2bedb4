// WizardPackage.h: the package kvrsetup's wizard runs from (its resource
// script, the agreements, a stand-in distribution) and a scratch system
// root and HOME, made once for a test binary; the test application is
// opened on the display with the script's resources, as kvrsetup opens.
// Include it after tests/controls/DialogTestApp.h (it brings Xlib after
// gtest).
#pragma once

#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "controls/EdtScrollBarBind.h"
#include "framework/internal/PlatformRoot.h"
#include "installer/PackageManifest.h"
#include "tests/support/FileText.h"
#include "tests/support/TestPaths.h"

namespace installertest {

// A stand-in distribution in pkg/Kivra_DistributionFiles (each file holds
// its name): the files the installer requires, stand-ins for those of the
// package's own files that pkg lacks, and the manifest beside.
inline bool WriteStandInDistribution(const std::string& pkg) {
  const std::string dist = pkg + "/Kivra_DistributionFiles";
  mkdir(dist.c_str(), 0755);
  for (const char* name : {"kvr", "gbkflat.dic", "pykeys.dic", "CiZuFlat.igb", "pycizudic.idx",
                           "pxcizudic.idx", "py2_3ZiCi1stZuMu.idx"})
    std::ofstream(dist + "/" + name) << name;
  for (const char* own : installer::kPackageOwnFiles) {
    struct stat st {};
    if (stat((pkg + "/" + own).c_str(), &st) != 0) std::ofstream(pkg + "/" + own) << own;
  }
  std::string error;
  const std::string manifest = installer::ManifestOf(pkg, &error);
  if (manifest.empty()) return false;
  std::ofstream(pkg + "/" + installer::kManifestName, std::ios::binary) << manifest;
  return true;
}

class WizardPackageEnv : public ::testing::Environment {
 public:
  void SetUp() override {
    AfcKnrlInit();
    std::setlocale(LC_CTYPE, "C");
    CreateUIFonts(0, nullptr, nullptr);
    BindEditorScrollBars();  // as kvrsetup does: the agreement's bars are windows
    TheApp().user = XOpenDisplay(nullptr);
    TheApp().m_bImeUI = 0;
    m_pkg = std::make_unique<kvrtest::ScratchDir>();
    const std::string dir = m_pkg->Path();
    for (const char* sub : {"/home", "/sys", "/Kivra_DistributionFiles"})
      mkdir((dir + sub).c_str(), 0755);
    for (const char* name :
         {"kvrsetup.rc", "resource.h", "morvelui.ini", "license1.txt", "license2.txt"})
      std::ofstream(dir + "/" + name, std::ios::binary)
          << kvrtest::ReadFileText(kvrtest::DistDir() + "/" + name);
    WriteStandInDistribution(dir);
    setenv("HOME", (dir + "/home").c_str(), 1);
    afc::SetPlatformRootForTest(dir + "/sys");
    auto rc = std::make_unique<CRcCmplr>();
    rc->EchoReports(false);
    TheApp().rc = rc.get();
    TheApp().m_strProgDir = (dir + "/").c_str();
    rc->LoadGuiResFromRC((dir + "/kvrsetup.rc").c_str());
    TheApp().SetResourceCompiler(std::move(rc));
  }
  void TearDown() override {
    if (TheApp().user) XCloseDisplay(TheApp().user);
    TheApp().user = nullptr;
    m_pkg.reset();
  }
  // The package's folder.
  static std::string Dir() { return m_pkg->Path(); }

 private:
  static inline std::unique_ptr<kvrtest::ScratchDir> m_pkg;
};

}  // namespace installertest
