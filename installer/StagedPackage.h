// StagedPackage.h: the package's distribution copied into a private folder
// of the installer and checked there, before anything is installed. The
// package's folder may be another user's, and he may change a file of it
// at any time: between the check and the install, or after. So what goes
// into place is a copy the installer made, read once from the package,
// whose bytes are the ones checked against the manifest; and every
// installed file is a new file of the installer's user (root's for an
// installation for all users), never a moved or hard-linked inode of the
// package's, whatever its owner.
//
// The staging folder lies beside the install directory (in the bin
// directory), so the copies go into place by rename, one step each.
#pragma once

#include <string>
#include <vector>

#include "installer/PackageManifest.h"

namespace installer {

class CStagedPackage {
 public:
  CStagedPackage() = default;
  // Removes the staging folder with what is left in it.
  ~CStagedPackage();
  CStagedPackage(const CStagedPackage&) = delete;
  CStagedPackage& operator=(const CStagedPackage&) = delete;

  // Copies every file that entries (the manifest the package was checked
  // against) names under Kivra_DistributionFiles/ from the package in
  // progDir (ending in '/') into a new folder made in parentDir, mode 0700.
  // Nothing else of the package is copied: a file added since the check is
  // not. The package is read without following a link anywhere under its
  // distribution folder. Each copy is checked against its entry as it is
  // written; it gets kProgramMode when the package's file has an execute
  // bit, else kDataMode.
  // True when every copy matches. Else false, the staging folder gone, and
  // either *fault says what is wrong with the package (as CheckPackage
  // says it: the first entry at fault) or, with *fault kNone, *error says
  // what failed here (the folder cannot be made, the disk is full).
  [[nodiscard]] bool Stage(const std::string& progDir, const std::vector<ManifestEntry>& entries,
                           const std::string& parentDir, PackageCheck* fault, std::string* error);

  // The staging folder (no final '/'); empty until Stage succeeded. The
  // installation builds the new program folder in it, and the old one
  // ends in it after the swap: the destructor removes all of it.
  const std::string& Dir() const { return m_dir; }

  // Removes from the package's distribution folder the file at rel (a path
  // under it, "res/bar.bmp"): the one a copy came from. The folders on the
  // way are opened without following a link, from the folder Stage read.
  // False with *error when it cannot be removed.
  bool RemoveFromPackage(const std::string& rel, std::string* error);

 private:
  void Discard();

  std::string m_dir;
  int m_distFd = -1;  // the package's distribution folder, as Stage opened it
  int m_lockFd = -1;  // the staging folder, locked while this object has it
};

}  // namespace installer
