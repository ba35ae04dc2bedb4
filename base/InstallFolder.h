// InstallFolder.h: the names kvrsetup leaves beside and inside a program
// folder, which kvr and kvrsetup both read.
//
// kvrsetup builds the new program folder inside a staging folder of its own
// beside the program folder (kStagingPrefix and six characters that mkdtemp
// chose: ".kvrsetup-staging.Ab3xYz") and swaps the two folders in one step,
// so the old folder lives on under the staging folder until kvrsetup
// removes it. A kvr started from the old folder still runs from there: its
// program is "<bin>/.kvrsetup-staging.Ab3xYz/Kivra/kvr" now, and the same
// program as "<bin>/Kivra/kvr" for the question whether a copy of it runs.
//
// Where the file system cannot swap two folders, kvrsetup moves the files
// one by one; it first puts the marker kCutShortMarker into the program
// folder and removes it after the last move. A folder that carries it was
// left mixed by an installation that was cut short (killed, a power cut),
// and kvr says so instead of running on a mix of two installations.
#pragma once

#include <cstddef>
#include <string>

namespace installfolder {

constexpr const char kStagingPrefix[] = ".kvrsetup-staging.";
// mkdtemp's "XXXXXX": letters and digits.
constexpr size_t kStagingSuffixChars = 6;
constexpr const char kCutShortMarker[] = ".kvrsetup-incomplete";

// Whether name is a staging folder's name: kStagingPrefix and exactly
// kStagingSuffixChars ASCII letters or digits.
bool IsStagingName(const std::string& name);

// path with a staging folder's component and the component after it
// ("<dir>/.kvrsetup-staging.Ab3xYz/Kivra/kvr") read as the folder that was
// swapped out ("<dir>/Kivra/kvr"); path itself when it lies in no staging
// folder.
std::string SwappedOutAsInstalled(const std::string& path);

// The line kvr writes to stderr when progDir (ending in '/') carries the
// marker: "kvr: the installation in <progDir> was cut short; run kvrsetup
// again\n". "" when it does not.
std::string CutShortLine(const std::string& progDir);

}  // namespace installfolder
