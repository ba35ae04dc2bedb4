// PackageManifest.h: the list of what an installation package must hold,
// and the check of a package against it. The installer moves the files out
// of the package over a working installation; a file that is missing, cut
// short or changed would replace a good one with a broken one. So kvrsetup
// checks the whole package before it asks anything or changes a file.
//
// The manifest is the text file kManifestName in the package's folder,
// beside kvrsetup and Kivra_DistributionFiles/ (not in it: it is no file
// of the installation). It names every file of the package that kvrsetup
// reads or installs: the package's own files beside the distribution
// (kPackageOwnFiles: kvrsetup, its resource script and that script's
// header, the UI-text file, the agreements) and every file under
// Kivra_DistributionFiles/. The package is exactly its manifest: anything
// but a folder under Kivra_DistributionFiles/ that it does not name (a
// file, a pipe), and a symbolic link anywhere it looks, make the package a
// damaged one (the installer moves every file it finds there, and a link
// would install whatever it points at). Folders are walked, not named: an
// empty one installs nothing. Files beside the distribution that are not
// the package's own are none of its business.
//
// The package build writes it as it lays the package out
// (installer/MakePackage.cmake); ManifestOf writes the same text.
// ASCII, every line ended by one LF (no CR):
//
//   line        content
//   1           "kvr package manifest 2 files <N>": format 2, then N, the
//               number of file lines that follow
//   2 .. N+1    "<size> <sha256> <path>", one space between the fields:
//                 size    the file's length in bytes: decimal digits, no
//                         sign, no leading zero, below 2^63
//                 sha256  its SHA-256, 64 lower-case hexadecimal digits
//                 path    its place in the package's folder, the rest of
//                         the line: one of kPackageOwnFiles, or
//                         "Kivra_DistributionFiles/" and a path under it;
//                         '/' between components; no empty, "." or ".."
//                         component; no NUL
//               sorted by path (bytewise), each path once, every name of
//               kPackageOwnFiles among them
//   nothing after line N+1
//
// The count in the first line makes a manifest cut at a line end a broken
// one, not a shorter list. Format 1 (paths under Kivra_DistributionFiles/
// only) is refused: it does not vouch for the package's own files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/Sha256.h"

namespace installer {

constexpr const char kManifestName[] = "Kivra_DistributionFiles.manifest";
constexpr const char kDistFolder[] = "Kivra_DistributionFiles";
// The package's own files beside Kivra_DistributionFiles/: without its
// script kvrsetup has no window, without the agreements it asks the user
// to agree to nothing.
constexpr const char* kPackageOwnFiles[] = {"kvrsetup",     "kvrsetup.rc",  "resource.h",
                                            "morvelui.ini", "license1.txt", "license2.txt"};
// A manifest larger than this is no manifest: the package holds about a
// hundred files, each line under 400 bytes.
constexpr size_t kMaxManifestBytes = 1u << 20;

struct ManifestEntry {
  std::string path;  // relative to the package's folder
  uint64_t nBytes = 0;
  Sha256Digest sha256{};
};

// The entries of a manifest's text. On failure false, *badLine the 1-based
// line at fault and *error what is wrong with it; out is then unspecified.
[[nodiscard]] bool ParseManifest(std::string_view text, std::vector<ManifestEntry>* out,
                                 int* badLine, std::string* error);

// The manifest of the package in packageDir: its own files and every
// file under Kivra_DistributionFiles/. "" with *error when one of its own
// files is missing, when a file cannot be read, or when an entry is
// neither a file nor a folder (a link, a pipe) or its name cannot stand
// in a manifest: the check would refuse such a package.
std::string ManifestOf(const std::string& packageDir, std::string* error);

// What is wrong with a package, the first fault found.
enum class PackageFault {
  kNone,
  kNoManifest,   // the manifest cannot be read
  kBadManifest,  // it breaks the format (line, detail)
  kMissing,      // a file it names is not there
  kFolder,       // a folder where it names a file
  kNotFile,      // a file it names is no regular file (fileType: a pipe, a device)
  kLink,         // a symbolic link where a file or folder of the package is
  kUnlisted,     // an entry under Kivra_DistributionFiles/ it does not name
  kSize,         // a file's size differs (wantBytes, foundBytes)
  kChanged,      // a file's content differs
  kUnreadable,   // a file cannot be read (detail)
};

struct PackageCheck {
  PackageFault fault = PackageFault::kNone;
  // The manifest's path (kNoManifest, kBadManifest) or the entry's path
  // relative to the package's folder.
  std::string file;
  int line = 0;
  uint64_t wantBytes = 0, foundBytes = 0;
  std::string detail;  // English, for the log
  // kNotFile: the type found there (st_mode & S_IFMT), 0 when unknown.
  unsigned fileType = 0;
  // kMissing: every file the manifest names that is not there, in path
  // order (file is the first), relative to the package's folder. A package
  // that a run killed while it emptied it lacks dozens.
  std::vector<std::string> missing;
};

// The fault of file, named by the manifest, found to be of fileType
// (st_mode & S_IFMT), no regular file: kFolder for a folder, else
// kNotFile. The log's detail ends with `since` (" (since the check)").
PackageCheck NotRegularFault(const std::string& file, unsigned fileType, const char* since = "");

// Checks the package in progDir (kvrsetup's folder, ending in '/') against
// its manifest: every file named there is present, no link, with its size
// and its SHA-256, and Kivra_DistributionFiles/ holds nothing else (walked
// without following a link). Sizes and the walk come before any file is
// read, so a package missing a file is refused without reading the others;
// each step names the first entry at fault in path order, and a package
// missing files has them all named (PackageCheck::missing). When the check
// passes and checked is not null, *checked gets the manifest's entries:
// what the package was found to be, which the installation copies and
// checks again (StagedPackage.h).
// Every file is opened without following a link and without waiting
// (O_NONBLOCK: a pipe put in a file's place between the look and the open
// would block the open until someone writes to it) and is read only when
// the open descriptor is a regular file.
PackageCheck CheckPackage(const std::string& progDir,
                          std::vector<ManifestEntry>* checked = nullptr);

// Test seam: run with each file's path just before the check opens it to
// sum it, as a user changing the package between the check's look at the
// file and its read would. Null for none.
void SetBeforeSumForTest(std::function<void(const std::string& path)> hook);

}  // namespace installer
