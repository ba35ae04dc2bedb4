// FolderClaim.h: one process at a time saves into a program folder.
//
// The programs keep their data beside themselves, and two kvr processes
// sharing one program folder (two users' sessions on two displays) each
// rewrite the lexicon from what they loaded: the store written by one and
// an index written by the other, side by side, are a broken lexicon (an
// index naming phrases the store no longer holds where it says). So the
// first process to start claims the folder: an exclusive flock on the
// folder itself, held until the process ends and released by the kernel
// however it ends (kill -9 too), so no claim outlives its process and no
// lock file is left behind. A process that finds the folder claimed by
// another saves nothing into it: AtomicFile refuses every target there
// (EBUSY, said by nobody: the claimant said it once at its start), and
// what it learns stays in memory for its session, as in a folder it may
// not write.
//
// A process claims at most one folder, for its whole life; the claim is a
// fact of the process, read by AtomicFile::Open, SaveFailureLine and the
// engine's save lock. Left out: waiting for the folder to be free (the
// second process stays a guest for its session even after the first ends).
#pragma once

#include <string>

enum class FolderClaim {
  kClaimed,      // this process saves into the folder; no other will
  kTaken,        // another process holds the folder: nothing is saved there
  kNotWritable,  // this user may not write the folder anyway: no claim made
  kUnclaimed,    // the folder could not be opened or locked (a file system
                 // without locks): saves go on unguarded, as before
};

// Claims dir (a folder, with or without its trailing slash) for this
// process; see above. A second call returns what the first found and
// changes nothing.
[[nodiscard]] FolderClaim ClaimFolder(const std::string& dir);

// Whether saving path is refused: the folder path lies in (for a symbolic
// link, the link's folder or its target's) is the one this process found
// claimed by another. False in a process that claimed nothing.
bool SavesRefusedFor(const std::string& path);

// Whether path lies in the folder this process found, at its claim, that
// it saves nothing into: another process holds it, or this user may not
// write it. The program says so once, at its start; a save that fails
// there is no news. False in a process that claimed nothing.
bool FolderShutAtClaim(const std::string& path);

// The process that holds the folder this process found taken at its claim
// (kTaken), and the name of its user (the user's number when the name is
// unknown), so that the one refused can say who holds it; pid 0 when it
// cannot be told (the holder ended meanwhile, or /proc does not say).
struct FolderHolder {
  int pid = 0;
  std::string user;
};
FolderHolder FolderHolderAtClaim();

// The pid that holds a flock on the file of device (major, minor) and
// inode ino, in the kernel's list of locks (the text of /proc/locks:
// "1: FLOCK  ADVISORY  WRITE 2183 fe:00:1095386 0 EOF", the device in hex);
// 0 when no such lock is listed. Waiters ("1: -> FLOCK ...") hold nothing.
int FlockHolderIn(const std::string& locks, unsigned major, unsigned minor, unsigned long ino);

// Whether dir is the folder this process holds the claim of (the engine's
// save lock needs no lock of its own there: the claim keeps others out,
// and a second flock of this process on it would wait for itself).
bool FolderClaimedHere(const std::string& dir);
