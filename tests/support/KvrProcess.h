// KvrProcess.h: kvr as the end-to-end tests run it: from a copy of the
// distribution directory of its own (so its profile, lexicon and learned
// order are the test's), under an XIM name of its own, on the display in
// DISPLAY, stopped by its process id.
//
// Start() is done when the selection "@server=NAME" has an owner: the root
// window's XIM_SERVERS list may still name a server killed earlier, so it is
// no sign of readiness.
//
// kvr is watched as well as run: the case that is running fails, naming
// the case that started kvr, when kvr
//   - ends without being asked (a crash, an abort, an exit of its own),
//     noticed by Running(), at the end of every case and at Stop();
//   - ends with anything but status 0 when Stop() ends it (TERM is the end
//     of a session: kvr saves and exits 0; a leak report makes it fail);
//   - writes a sanitizer report (AddressSanitizer, LeakSanitizer,
//     UndefinedBehaviorSanitizer) to its log, looked for at the end of
//     every case and whenever kvr stops.
// The failure quotes the log, and the whole log is kept in
// <build>/test-logs/ (the scratch folder goes with the object). A test
// that expects kvr to end by itself waits for it with WaitExit() and judges
// the status itself. Include after <gtest/gtest.h> in tests.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestPaths.h"

namespace kvrtest {

// A name no other server of this test process uses: prefix, process id and
// a counter.
std::string UniqueImName(const std::string& prefix);

// Whether the selection "@server=NAME" has an owner.
bool ImServerReady(Display* dpy, const std::string& name);

// Whether a log holds a sanitizer report, and the report (from its first
// line), "" when none.
std::string SanitizerReport(const std::string& log);

// A program's log as its user reads it: without the note of the leak
// suppressions used that a sanitized build's LeakSanitizer adds at the end
// (a block between two lines of dashes). A report of a real fault stays.
std::string WithoutSuppressionsNote(const std::string& log);

// The end of a kvr or kvrsetup that a test runs by hand (under a wrapper,
// from an installed copy, a second copy expected to refuse) rather than
// through KvrProcess, judged as KvrProcess judges its own: the running case
// fails, naming `what` and the case, when status (as ChildProcess::Wait
// gives it: the exit status, 100 + the signal that ended the program, 109
// when Wait had to kill it, -1 when none ran) is not `expected`, or when the
// log at logPath holds a sanitizer report. The failure quotes the log and
// keeps it in <build>/test-logs/. Whether the end was clean.
bool ExpectCleanEnd(const std::string& what, int status, const std::string& logPath,
                    int expected = 0);

// Moves the keyboard focus to win (on dpy) and waits, timeoutMs at most,
// until the trace of a kvr (KVR_XIM_TRACE=tracePath) shows the focus-in of
// win's input context, as KvrProcess::Focus does for a kvr of its own;
// false at once when ended() says that kvr has ended.
bool FocusTraced(Display* dpy, Window win, const std::string& tracePath, int timeoutMs,
                 const std::function<bool()>& ended = nullptr);

class KvrProcess {
 public:
  KvrProcess();
  // Runs from a folder made inside parent (a small file system of the
  // test's own, say) rather than in the system's temporary one.
  explicit KvrProcess(const std::string& parent);
  ~KvrProcess();
  KvrProcess(const KvrProcess&) = delete;
  KvrProcess& operator=(const KvrProcess&) = delete;

  // Copies the distribution directory into Dir() (once). A test may change
  // files there (the profile) before Start.
  bool Prepare();
  // Prepares, then runs Dir()/kvr with XMODIFIERS=@im=NAME and waits up to
  // timeoutMs for the server's selection (on the display that env's
  // DISPLAY names, when it names one). False (with Log() telling why)
  // when kvr ends or does not serve in time. A kvr still running is
  // stopped first (and judged as by Stop()).
  [[nodiscard]] bool Start(const std::string& imName, int timeoutMs = 60000,
                           const std::vector<std::pair<std::string, std::string>>& env = {});
  // SIGTERM, as at the end of a session, then SIGKILL after 20 s; the raw
  // wait status, -1 when kvr was not running. The case fails unless kvr
  // ended with status 0 and wrote no sanitizer report.
  int Stop();
  // SIGKILL: kvr leaves its XIM_SERVERS entry behind. The case fails when
  // kvr had ended already or wrote a sanitizer report.
  void Kill();
  // Waits up to timeoutMs for kvr to end by itself (it lost its display,
  // say); its raw wait status, for the caller to judge, or -1 when it did
  // not end in time (it is killed then) or was not running. A sanitizer
  // report fails the case.
  int WaitExit(int timeoutMs);

  // Whether kvr still runs; a kvr found ended without being asked fails
  // the case (once).
  bool Running() const;
  pid_t Pid() const { return m_pid; }
  const std::string& Name() const { return m_name; }
  const std::string& Dir() const { return m_dir.Path(); }
  std::string File(const std::string& name) const { return m_dir.File(name); }
  // What kvr wrote on stdout and stderr.
  std::string Log() const;

  // Moves the keyboard focus to win (on dpy) and waits, timeoutMs at most,
  // until kvr has taken the focus-in of win's input context (its client or
  // focus window lies in win's top-level window) and sent what waited for it: what kvr's trace
  // (KVR_XIM_TRACE, which Start sets to TracePath()) says. Keys typed then
  // reach the client after it has handled its focus-in and kvr's answer,
  // as a person's keys do; keys typed in the very instant the focus moves
  // may reach it before, where Xlib may take one for a key kvr sent back.
  // When win's top level has the focus already (given as it showed), waits
  // until kvr's last focus-in is of that top level: a client just started
  // says it has the focus only once it has handled its focus-in, and a
  // key it reads before goes past kvr. False when no focus-in came (win
  // has no input context on this kvr).
  bool Focus(Display* dpy, Window win, int timeoutMs = 30000) const;
  // kvr's trace of the messages it read and sent.
  std::string TracePath() const { return File("xim-trace.log"); }

  // The checks made at the end of every case (tests/support installs the
  // listener that calls it): kvr ended unasked, or a new sanitizer report.
  void CheckAtCaseEnd() const;

 private:
  // Reaps kvr without waiting; true when it has ended (status recorded).
  bool Reaped() const;
  // Fails the running case: what happened to kvr, with its log.
  void Fail(const std::string& what) const;
  // Fails the case when the log holds a report not yet complained about.
  void CheckLog() const;

  ScratchDir m_dir;
  bool m_prepared = false;
  mutable pid_t m_pid = -1;
  mutable int m_status = -1;
  std::string m_name;
  std::string m_error;
  std::string m_startedIn;       // the case that started kvr
  mutable size_t m_logSeen = 0;  // log bytes already searched for reports
};

}  // namespace kvrtest
