// PsListing.h: reading the lines of a "ps" listing, in which FindAppPid
// looks for a program by command name ("ps -A"); the matching rule is a
// pure function of one line, so it is tested on canned output. Beside it,
// the running-copy check, which compares the programs the processes run.
// The listings themselves are read from /proc (ProcListing) in the layout
// ps prints them, which spares a start-up the ps runs (a fork and exec each,
// ~40 ms, against ~1 ms for /proc).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace afc {

// True when ch separates words in a ps line: CR, LF, TAB or a blank.
bool IsPsSeparator(char ch);

// The process id at the start of a ps line (leading blanks skipped), or 0
// when the line does not start with a number.
int PsLinePid(const char* line);

// FindAppPid's rule: name occurs in line, its first occurrence starts at a
// column c with 11 <= c <= 99, the byte before it is a separator, the byte
// after it a separator or the end of the line. Returns the line's pid when
// all hold and the pid is above 0, else 0.
int PsLineNamesApp(const char* line, const char* name);

// The running-copy check of CWinApp::IsFirstInstance. Which of two copies
// is the older one is decided by when each started, not by its pid: pids
// wrap, and a copy started later may get a lower one. A process's start is
// its start time in clock ticks since boot (field 22 of /proc/PID/stat);
// two started in the same tick are ordered by pid, so that of any two
// copies exactly one gives way.
struct ProcStart {
  int pid = 0;
  unsigned long long start = 0;
};

// The start time of a /proc/PID/stat line: field 22, counted after the
// last ')' (the command name in parentheses before it may hold blanks and
// parentheses of its own). False when the line holds no such field.
bool StatStartTime(const std::string& statLine, unsigned long long* start);

// Whether a started before b (the earlier start time; in the same tick,
// the lower pid).
bool StartedBefore(const ProcStart& a, const ProcStart& b);

// The pid of the first started of copies that started before own; 0 when
// none did (own itself, listed or not, does not count).
int OldestBefore(const std::vector<ProcStart>& copies, const ProcStart& own);

// The processes of uid in procRoot (normally "/proc") that run the program
// file exePath, by the link PID/exe (a file deleted or replaced since the
// process started reads "<path> (deleted)" and still counts), with their
// starts; a process whose start cannot be read has ended and is left out.
// A program in a folder kvrsetup swapped out (base/InstallFolder.h) counts
// as the one in the folder it was.
// Command lines are not looked at: a wrapper such as "timeout 60
// <dir>kvr", a debugger or an editor that names the program's path runs
// another program. None when exePath is empty.
std::vector<ProcStart> CopiesOf(const char* procRoot, unsigned uid, const std::string& exePath);

// The pid of the first started copy of exePath (CopiesOf) that started
// before the process ownPid; 0 when there is none. A process whose own
// start cannot be read counts as the last started.
int OlderCopyOf(const char* procRoot, unsigned uid, const std::string& exePath, int ownPid);

// Calls onLine for each line of the stream, read in pieces of at most
// pieceSize - 1 bytes (a longer line arrives as several pieces, as fgets
// delivers it). Stops early when onLine returns true; returns whether it did.
bool ForEachPsLine(FILE* stream, int pieceSize, const std::function<bool(const char*)>& onLine);

// The lines "ps" would print, read from procRoot (normally "/proc") in
// ascending pid order, with the columns the rules above look at where ps
// puts them:
//   kAll ("ps -A"):  "%5d ?        00:00:00 COMM\n", every process, COMM as
//                    in /proc/PID/comm (the first 15 bytes of the name);
//   kMine ("ps -x"): "%5d ?        S      0:00 ARGS\n", the processes whose
//                    /proc/PID belongs to uid, ARGS the command line with
//                    blanks between the arguments, or "[COMM]" when it is
//                    empty (kernel threads);
//   kMineByName:     the kAll lines of the processes kMine lists ("ps -A"
//                    cut to the user's own).
// The other columns are placeholders: no rule reads them. A process that
// ends while the listing is read is left out.
enum class PsColumns { kAll, kMine, kMineByName };
std::string ProcListing(PsColumns columns, const char* procRoot, unsigned uid);

// Calls onLine for each line of a listing held in memory (as ForEachPsLine).
bool ForEachListingLine(const std::string& listing, int pieceSize,
                        const std::function<bool(const char*)>& onLine);

}  // namespace afc
