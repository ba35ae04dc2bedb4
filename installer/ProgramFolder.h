// ProgramFolder.h: the program folder replaced whole. An installation that
// is cut short at any instant (killed, a power cut) leaves the folder old
// and whole or new and whole, never a mix of the two.
//
// The installation builds the complete new folder inside its staging
// folder, beside the program folder on the same file system: a copy of
// what the old folder holds (the user's profile, the learned lexicon, what
// the user put there), then the package's files moved over it by the usual
// steps. Everything is flushed, then renameat2(RENAME_EXCHANGE) swaps the
// two folders in one step (a plain rename when there was no program folder
// yet), and the old folder, now inside the staging folder, goes with it.
//
// A file system that cannot swap two folders (EINVAL, ENOSYS, EOPNOTSUPP),
// or an old folder a rename cannot reach in one step (EXDEV: in an
// overlay's lower layer, on the root of a container or a live system),
// gets the new folder's files moved into the old one, one rename each,
// under the marker installfolder::kCutShortMarker: put in (and flushed)
// before the first move, removed after the last. kvr started from a folder that carries it
// says so and does not run; the next installation makes the folder whole.
//
// A staging folder an installation that was cut short left behind is
// removed by the next installation (RemoveLeftoverStaging).
#pragma once

#include <string>
#include <vector>

namespace installer {

class IInstallOps;

// The lexicon's list of its files' sums: it must describe the files beside
// it, so it is the last of the lexicon to arrive and the first to go.
constexpr const char kLexiconSumsName[] = "ciku.sums";
// The sums of the shipped dictionaries, which come with each package.
constexpr const char kShippedSumsName[] = "dics.sums";
// The program, the last file to arrive.
constexpr const char kProgramName[] = "kvr";

// Removes from parentDir every staging folder (installfolder::
// IsStagingName) that earlier runs of this user left: a folder (never a
// link, never followed), owned by the effective user, that no running
// installation holds (each holds a lock on its own, CStagedPackage). A
// file or a link of that name and another user's folder stay. What cannot
// be removed is said on stderr. The number removed.
int RemoveLeftoverStaging(const std::string& parentDir);

// Removes name, in the folder dirFd, with everything under it; a link is
// removed as a link, never followed. True when it is gone.
bool RemoveTreeAt(int dirFd, const std::string& name);

// Copies the old program folder from into the empty folder to: folders,
// files and links, each a new one of this user (modes less group and other
// write, no set-id bits), every file flushed. The cut-short marker is not
// copied; neither is anything but a file, a folder or a link (a pipe, a
// socket), which is said on stderr. False with *error when a copy fails.
[[nodiscard]] bool CopyFolderInto(const std::string& from, const std::string& to,
                                  std::string* error);

// fsync on dir and every folder under it (the files are flushed as they
// are written). False with *error naming the folder.
[[nodiscard]] bool SyncFolders(const std::string& dir, std::string* error);

// fsync on one folder. False with *error.
[[nodiscard]] bool SyncFolder(const std::string& dir, std::string* error);

// The slow way: makes installDir hold what newDir holds by moving newDir's
// files over installDir's one by one and removing what newDir lacks, under
// the cut-short marker (see above). The lexicon's sums go first when they
// change (a set half moved must not carry the old sums) and come back
// last; the program kvr is the last file. Every failure is appended to
// *errors; the marker stays unless all went well.
bool MoveIntoPlace(IInstallOps& ops, const std::string& newDir, const std::string& installDir,
                   std::vector<std::string>* errors);

}  // namespace installer
