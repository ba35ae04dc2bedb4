// PackageManifest.h: the list of what an installation package must hold,
// and the check of a package against it. The installer moves the files out
// of the package over a working installation; a file that is missing, cut
// short or changed would replace a good one with a broken one. So kvrsetup
// checks the whole package before it asks anything or changes a file.
//
// The manifest is the text file kManifestName in the package's folder,
// beside kvrsetup and Kivra_DistributionFiles/ (not in it: it is no file
// of the installation). The package build writes it as it lays the package
// out (installer/MakePackage.cmake); ManifestOf writes the same text.
// ASCII, every line ended by one LF (no CR):
//
//   line        content
//   1           "kvr package manifest 1 files <N>": format 1, then N, the
//               number of file lines that follow
//   2 .. N+1    "<size> <sha256> <path>", one space between the fields:
//                 size    the file's length in bytes: decimal digits, no
//                         sign, no leading zero, below 2^63
//                 sha256  its SHA-256, 64 lower-case hexadecimal digits
//                 path    its place under Kivra_DistributionFiles/, the rest
//                         of the line: '/' between components; no empty,
//                         "." or ".." component; no NUL
//               sorted by path (bytewise), each path once
//   nothing after line N+1
//
// The count in the first line makes a manifest cut at a line end a broken
// one, not a shorter list. Files the manifest does not name are not
// checked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "installer/Sha256.h"

namespace installer {

constexpr const char kManifestName[] = "Kivra_DistributionFiles.manifest";
// A manifest larger than this is no manifest: the package holds about a
// hundred files, each line under 400 bytes.
constexpr size_t kMaxManifestBytes = 1u << 20;

struct ManifestEntry {
  std::string path;  // relative to Kivra_DistributionFiles/
  uint64_t nBytes = 0;
  Sha256Digest sha256{};
};

// The entries of a manifest's text. On failure false, *badLine the 1-based
// line at fault and *error what is wrong with it; out is then unspecified.
[[nodiscard]] bool ParseManifest(std::string_view text, std::vector<ManifestEntry>* out,
                                 int* badLine, std::string* error);

// The manifest of every regular file under distDir (symbolic links as the
// files they name; directories only through their files). "" with *error
// when a file cannot be read or its name cannot stand in a manifest.
std::string ManifestOf(const std::string& distDir, std::string* error);

// What is wrong with a package, the first fault found.
enum class PackageFault {
  kNone,
  kNoManifest,   // the manifest cannot be read
  kBadManifest,  // it breaks the format (line, detail)
  kMissing,      // a file it names is not there (or not a file)
  kSize,         // a file's size differs (wantBytes, foundBytes)
  kChanged,      // a file's content differs
  kUnreadable,   // a file cannot be read (detail)
};

struct PackageCheck {
  PackageFault fault = PackageFault::kNone;
  // The manifest's path (kNoManifest, kBadManifest) or the file's path
  // relative to Kivra_DistributionFiles/.
  std::string file;
  int line = 0;
  uint64_t wantBytes = 0, foundBytes = 0;
  std::string detail;  // English, for the log
};

// Checks the package in progDir (kvrsetup's folder, ending in '/') against
// its manifest: every file named there is present with its size and its
// SHA-256. Sizes are checked for all files before any is read, so a
// package missing a file is refused without reading the others.
PackageCheck CheckPackage(const std::string& progDir);

}  // namespace installer
