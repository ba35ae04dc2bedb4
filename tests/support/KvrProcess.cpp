// gtest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include "tests/support/KvrProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/FileText.h"
#include "tests/support/XTestKeys.h"

namespace kvrtest {

std::string UniqueImName(const std::string& prefix) {
  static int counter = 0;
  return prefix + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

bool ImServerReady(Display* dpy, const std::string& name) {
  const Atom sel = XInternAtom(dpy, ("@server=" + name).c_str(), False);
  return XGetSelectionOwner(dpy, sel) != None;
}

std::string SanitizerReport(const std::string& log) {
  // What AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
  // write first in a report.
  static const char* const kMarks[] = {"==ERROR: ",
                                       "Sanitizer:DEADLYSIGNAL",
                                       ": runtime error: ",
                                       "SUMMARY: AddressSanitizer",
                                       "SUMMARY: LeakSanitizer",
                                       "SUMMARY: UndefinedBehaviorSanitizer"};
  size_t at = std::string::npos;
  for (const char* mark : kMarks) at = std::min(at, log.find(mark));
  if (at == std::string::npos) return "";
  const size_t line = log.rfind('\n', at);
  return log.substr(line == std::string::npos ? 0 : line + 1);
}

std::string WithoutSuppressionsNote(const std::string& log) {
  const std::string rule(53, '-');
  const size_t at = log.find(rule + "\nSuppressions used:\n");
  if (at == std::string::npos || (at > 0 && log[at - 1] != '\n')) return log;
  const size_t close = log.find("\n" + rule + "\n", at + rule.size());
  if (close == std::string::npos) return log;
  size_t end = close + rule.size() + 2;
  if (end < log.size() && log[end] == '\n') ++end;
  return log.substr(0, at) + log.substr(end);
}

namespace {

std::string CurrentCase() {
  const testing::UnitTest* unit = testing::UnitTest::GetInstance();
  if (const testing::TestInfo* t = unit->current_test_info())
    return std::string(t->test_suite_name()) + "." + t->name();
  if (const testing::TestSuite* s = unit->current_test_suite())
    return std::string(s->name()) + " (set-up or tear-down of the suite)";
  return "(outside any case)";
}

std::string StatusText(int raw) {
  if (raw < 0) return "unknown status";
  if (WIFEXITED(raw)) return "exit status " + std::to_string(WEXITSTATUS(raw));
  if (WIFSIGNALED(raw)) {
    const char* name = strsignal(WTERMSIG(raw));
    return "signal " + std::to_string(WTERMSIG(raw)) + " (" + (name ? name : "?") + ")";
  }
  return "wait status " + std::to_string(raw);
}

// Fails the running case: what happened to a program, with its log, kept
// in <build>/test-logs/<case>-<tag>.log (a scratch folder goes with its
// object).
void FailWithLog(const std::string& who, const std::string& what, const std::string& log,
                 const std::string& tag) {
  std::string kept = BinaryDir() + "/test-logs";
  std::string base = CurrentCase();
  for (char& c : base)
    if (c == '/' || c == ' ' || c == '(' || c == ')') c = '_';
  std::error_code ec;
  std::filesystem::create_directories(kept, ec);
  kept += "/" + base + "-" + tag + ".log";
  WriteFileText(kept, log);
  std::string shown = SanitizerReport(log);
  if (shown.empty()) shown = log;
  constexpr size_t kShown = 6000;
  if (shown.size() > kShown) shown = "...\n" + shown.substr(shown.size() - kShown);
  ADD_FAILURE() << who << " " << what << "; noticed in " << CurrentCase() << ". Its log (kept in "
                << kept << "):\n"
                << shown;
}

// The kvr processes alive in this test program, checked at the end of
// every case. Never destroyed: a static KvrProcess may end after it.
std::set<const KvrProcess*>& Watched() {
  static auto* all = new std::set<const KvrProcess*>;
  return *all;
}

class KvrWatch : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override {
    const std::set<const KvrProcess*> all = Watched();
    for (const KvrProcess* kvr : all) kvr->CheckAtCaseEnd();
  }
};

// The listener joins when the first kvr is made (the default printer stays
// first, so it reports the failures the check adds).
void WatchCaseEnds() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  testing::UnitTest::GetInstance()->listeners().Append(new KvrWatch);
}

}  // namespace

bool ExpectCleanEnd(const std::string& what, int status, const std::string& logPath, int expected) {
  const std::string log = logPath.empty() ? "" : ReadFileText(logPath);
  std::string fault;
  if (status == -1)
    fault = "never ran (status -1)";
  else if (status != expected)
    fault = "ended with status " + std::to_string(status) +
            (status >= 100 ? " (signal " + std::to_string(status - 100) + ", or that exit status)"
                           : "") +
            ", not " + std::to_string(expected);
  if (!SanitizerReport(log).empty())
    fault += std::string(fault.empty() ? "" : " and ") + "wrote a sanitizer report";
  if (fault.empty()) return true;
  std::string tag = what;
  for (char& c : tag)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  FailWithLog(what, fault, log, tag);
  return false;
}

KvrProcess::KvrProcess() {
  WatchCaseEnds();
  Watched().insert(this);
}

KvrProcess::KvrProcess(const std::string& parent) : m_dir(parent) {
  WatchCaseEnds();
  Watched().insert(this);
}

KvrProcess::~KvrProcess() {
  Stop();
  Watched().erase(this);
}

bool KvrProcess::Prepare() {
  if (m_prepared) return true;
  std::error_code ec;
  std::filesystem::copy(DistDir(), Dir(),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::copy_symlinks |
                            std::filesystem::copy_options::overwrite_existing,
                        ec);
  if (ec) {
    m_error = "copying " + DistDir() + ": " + ec.message();
    return false;
  }
  m_prepared = true;
  return true;
}

bool KvrProcess::Start(const std::string& imName, int timeoutMs,
                       const std::vector<std::pair<std::string, std::string>>& env) {
  Stop();
  m_error.clear();
  if (!Prepare()) return false;
  m_name = imName;
  m_startedIn = CurrentCase();
  m_status = -1;
  const std::string prog = File("kvr");
  const std::string log = File("kvr.log");
  m_logSeen = ReadFileText(log).size();
  // The leak check of a sanitized kvr needs the suppressions of Xlib's
  // tables that the test programs build in, however ctest was started.
  const std::string lsan = "suppressions=" + SourceDir() + "/tests/support/lsan.supp";
  const pid_t parent = getpid();
  m_pid = fork();
  if (m_pid < 0) {
    m_error = "fork failed";
    return false;
  }
  if (m_pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    setenv("XMODIFIERS", ("@im=" + imName).c_str(), 1);
    setenv("LSAN_OPTIONS", lsan.c_str(), 0);
    setenv("KVR_XIM_TRACE", TracePath().c_str(), 1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in >= 0) dup2(in, 0);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    execl(prog.c_str(), prog.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // kvr's display: DISPLAY, or the one env gives it.
  std::string display;
  for (const auto& [name, value] : env)
    if (name == "DISPLAY") display = value;
  Display* dpy = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  if (!dpy) {
    m_error = "cannot open the display";
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool up = false;
  while (!up) {
    up = ImServerReady(dpy, imName);
    if (up) break;
    if (Reaped()) {
      m_error = "kvr ended with " + StatusText(m_status);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      m_error = "kvr did not serve within the time allowed";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XCloseDisplay(dpy);
  return up;
}

bool KvrProcess::Reaped() const {
  if (m_pid <= 0) return true;
  int status = 0;
  const pid_t r = waitpid(m_pid, &status, WNOHANG);
  if (r == m_pid) {
    m_status = status;
  } else if (!(r < 0 && errno == ECHILD)) {
    return false;
  }
  m_pid = -1;
  return true;
}

bool KvrProcess::Running() const {
  if (m_pid <= 0) return false;
  if (!Reaped()) return true;
  Fail("ended unasked with " + StatusText(m_status));
  CheckLog();
  return false;
}

void KvrProcess::CheckAtCaseEnd() const {
  (void)Running();
  CheckLog();
}

namespace {

// Every thread's stack of a running process, by gdb where it is installed:
// what a kvr that does not end was doing.
std::string StacksOf(pid_t pid) {
  const std::string cmd = "gdb -batch -nx -p " + std::to_string(pid) +
                          " -ex 'thread apply all bt' 2>&1 | grep -E '^(#|Thread)'";
  FILE* out = popen(cmd.c_str(), "r");
  if (!out) return "(no gdb)";
  std::string text;
  char buf[512];
  while (std::fgets(buf, sizeof buf, out)) text += buf;
  pclose(out);
  return text.empty() ? "(gdb gave nothing)" : text;
}

}  // namespace

int KvrProcess::Stop() {
  if (m_pid <= 0) return -1;
  if (Reaped()) {
    Fail("ended unasked with " + StatusText(m_status));
    CheckLog();
    return m_status;
  }
  kill(m_pid, SIGTERM);
  int status = -1;
  bool ended = false;
  for (int i = 0; i < 2000 && !ended; ++i) {
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    ended = r == m_pid || (r < 0 && errno == ECHILD);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    const std::string stacks = StacksOf(m_pid);
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &status, 0);
    Fail("did not end within 20 s of TERM (killed); where it was:\n" + stacks);
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Fail("ended with " + StatusText(status) + " at TERM; the end of a session exits 0");
  }
  m_pid = -1;
  m_status = status;
  CheckLog();
  return status;
}

void KvrProcess::Kill() {
  if (m_pid <= 0) return;
  if (Reaped()) {
    Fail("ended unasked with " + StatusText(m_status));
  } else {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &m_status, 0);
    m_pid = -1;
  }
  CheckLog();
}

int KvrProcess::WaitExit(int timeoutMs) {
  if (m_pid <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!Reaped()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
      m_pid = -1;
      CheckLog();
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  CheckLog();
  return m_status;
}

void KvrProcess::CheckLog() const {
  const std::string log = ReadFileText(m_dir.File("kvr.log"));
  if (log.size() <= m_logSeen) return;
  const std::string report = SanitizerReport(log.substr(m_logSeen));
  m_logSeen = log.size();
  if (!report.empty()) Fail("wrote a sanitizer report");
}

void KvrProcess::Fail(const std::string& what) const {
  FailWithLog("kvr \"" + m_name + "\" (started in " + m_startedIn + ")", what, Log(), "kvr");
}

namespace {

// Whether text (from the trace) has a focus-in line that names one of
// windows.
// The last focus-in line of a trace, with its end of line; empty if none.
std::string LastFocusInLine(const std::string& text) {
  const size_t at = text.rfind(" focus-in ");
  if (at == std::string::npos) return "";
  const size_t end = text.find('\n', at);
  if (end == std::string::npos) return "";
  return text.substr(at, end - at + 1);
}

bool HasFocusInOf(const std::string& text, const std::vector<Window>& windows) {
  size_t at = 0;
  while ((at = text.find(" focus-in ", at)) != std::string::npos) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;
    const std::string line = text.substr(at, end - at) + " ";
    for (Window w : windows) {
      char name[32];
      std::snprintf(name, sizeof name, " 0x%lx ", static_cast<unsigned long>(w));
      if (line.find(name) != std::string::npos) return true;
    }
    at = end;
  }
  return false;
}

// The windows of win's top-level window (it and every window inside):
// an input context's window may be any of them (xterm's is another than the
// terminal's window, which takes the keys).
std::vector<Window> WindowsOfTopLevel(Display* dpy, Window win) {
  Window top = win;
  for (int depth = 0; depth < 32; ++depth) {
    Window root = None, parent = None, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, top, &root, &parent, &children, &n)) break;
    if (children) XFree(children);
    if (parent == root || parent == None) break;
    top = parent;
  }
  std::vector<Window> all{top};
  for (size_t i = 0; i < all.size() && all.size() < 4096; ++i) {
    Window root = None, parent = None, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, all[i], &root, &parent, &children, &n)) continue;
    for (unsigned c = 0; c < n; ++c) all.push_back(children[c]);
    if (children) XFree(children);
  }
  return all;
}

// What the file at path holds from byte `from` on.
std::string ReadFrom(const std::string& path, size_t from) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  in.seekg(static_cast<std::streamoff>(from));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool FocusTraced(Display* dpy, Window win, const std::string& tracePath, int timeoutMs,
                 const std::function<bool()>& ended) {
  // The trace's length first, then the focus: a focus-in that a window
  // manager brings between the two is traced after that length (the client
  // hears of the focus only once the server moved it), never lost between
  // a focus read elsewhere and a length that already holds it.
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(tracePath, ec);
  const size_t from = ec ? 0 : static_cast<size_t>(size);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  std::vector<Window> windows = WindowsOfTopLevel(dpy, win);
  // The focus may be in the top level already: given by whoever started
  // the client (a test as the window showed, a window manager to a window
  // of its frame). The client says it has it only once it has handled the
  // focus-in, which a client busy starting up does long after (a new
  // xterm that printed 80 lines on a loaded machine: a second), and its
  // keys reach kvr only from then on (that xterm's first Ctrl+Space, typed
  // before, never came: no trigger, no forwarded key). So the wait is for
  // kvr's last focus-in to name the top level; moving the focus within the
  // top level brings no new one.
  const bool there = std::find(windows.begin(), windows.end(), focus) != windows.end();
  if (!there) FocusWindow(dpy, win);
  const auto saidIt = [&] {
    return there ? HasFocusInOf(LastFocusInLine(ReadFrom(tracePath, 0)), windows)
                 : HasFocusInOf(ReadFrom(tracePath, from), windows);
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!saidIt()) {
    if (std::chrono::steady_clock::now() >= deadline || (ended && ended())) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The window a focus-in names may be newer than the list: GTK's input
    // module names a child window of its own (zenity's entry: the third
    // window of the top level), which GDK makes a real X window only when
    // asked for its id, as the context is made; a client busy starting up
    // may do that after the list was read, and the wait then ran out.
    windows = WindowsOfTopLevel(dpy, win);
  }
  return true;
}

bool KvrProcess::Focus(Display* dpy, Window win, int timeoutMs) const {
  return FocusTraced(dpy, win, TracePath(), timeoutMs, [this] { return Reaped(); });
}

std::string KvrProcess::Log() const {
  std::string log = ReadFileText(m_dir.File("kvr.log"));
  if (!m_error.empty()) log += "[harness] " + m_error + "\n";
  return log;
}

}  // namespace kvrtest
