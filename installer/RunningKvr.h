// RunningKvr.h: which running kvr the wizard may offer to end. Only the
// user's own processes (a root installer must not end another user's input
// method) and only a kvr whose program lies in a directory the wizard
// replaces: a kvr the user runs from elsewhere (a build tree) is none of
// the installation's business.
#pragma once

#include <string>
#include <vector>

namespace installer {

// The pid of the first of the user's own processes named name whose
// executable (/proc/PID/exe under procRoot) lies inside one of dirs; 0 when
// there is none. A program that was replaced or removed while it runs
// still counts ("<path> (deleted)").
int FindOwnKvrIn(const char* name, const std::vector<std::string>& dirs,
                 const char* procRoot = "/proc");

// Waits up to timeoutMs for the process pid to have ended (gone from
// procRoot, or a zombie: its files, its X connection among them, are closed
// by then); whether it did.
bool WaitUntilEnded(int pid, int timeoutMs, const char* procRoot = "/proc");

// Whether the executable path lies inside dir (dir itself excluded).
bool ExeInside(const std::string& exe, const std::string& dir);

}  // namespace installer
