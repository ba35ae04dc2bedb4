// Signals.h: the kernel's signal policy. Nothing of the program runs inside
// the handler: it only writes a report with write(2), records a terminating
// signal, or re-raises a crash.
//
//   crash (SEGV, BUS, FPE, ILL, ABRT, SYS, TRAP): report, then re-raise with
//       the default action, so the process dies of the signal (never status 0)
//   terminate (HUP, INT, QUIT, TERM, USR1, USR2, PIPE, STKFLT, XCPU, XFSZ,
//       VTALRM, PROF, PWR): record; the loops then call the program's exit
//       callback, which may save, says the signal (not one of the orderly
//       stops below) and exits with status 0. A second signal while the callback
//       runs is only recorded again: nothing reads it any more.
//   ignore (ALRM, CHLD): a handler that does nothing (not SIG_IGN, so that
//       pclose and system still see their children end)
//   default (CONT, TSTP, TTIN, TTOU, URG, WINCH; KILL and STOP cannot be
//       caught)
#pragma once

namespace afc {

enum class SignalAction { Default, Ignore, Terminate, Crash };

SignalAction ActionForSignal(int sig);

// Whether sig is an ordinary request to stop (SIGHUP at the end of a
// session, SIGTERM from kill or a session manager, SIGINT and SIGQUIT from
// the keyboard of the terminal the program runs in: Ctrl+C, Ctrl+\): it
// ends the program as any terminating signal does, saving what the exit
// callback saves, but nothing reports it as abnormal.
bool IsOrderlyStop(int sig);

// Installs the handler for every signal from 1 to 31 whose action is not
// Default, and opens the signal pipe.
void InstallSignalHandlers();

// The read end of the signal pipe, or -1: a terminating signal writes a
// byte to it, so that a loop asleep in poll wakes for the signal even when
// it came just before the sleep began.
int SignalWakeFd();
// Empties the signal pipe (after the wake it was for).
void DrainSignalWakeFd();

// The terminating signal recorded since the last call (0 when none), which
// is then forgotten.
int TakePendingSignal();
// The terminating signal recorded and not yet taken (0 when none).
int PendingSignal();

// Records sig as if the handler had received it (tests only).
void RaisePendingSignalForTest(int sig);

}  // namespace afc
