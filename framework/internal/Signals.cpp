/*
 * Installs one handler, KnlExceptionHandler, for each signal from 1 to 31 whose ActionForSignal is
 * not Default. For a crash the handler reports on stderr and re-raises. For a terminating signal
 * it stores the number in g_pending and writes a byte to a non-blocking pipe. A loop polls
 * SignalWakeFd, calls DrainSignalWakeFd, then TakePendingSignal, which returns the stored number
 * and clears it.
 */
#include "framework/internal/Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "base/ProgramLines.h"
#include "framework/AfcKernel.h"

namespace afc {
namespace {

// Set by the handler, read by TakePendingSignal and PendingSignal; a second terminating signal
// before a take overwrites the first.
volatile sig_atomic_t g_pending = 0;
int g_wakePipe[2] = {-1, -1};  // the signal pipe: read end, write end

// Writes "<program>: <before><sig><after>" to stderr, in the form of the
// program's other lines, with async-signal-safe calls only.
void WriteReport(const char* before, int sig, const char* after) {
  char digits[12];
  int n = 0;
  unsigned v = static_cast<unsigned>(sig);
  // Digits come out lowest first and are copied back from the end, so sig 15 stores '5','1' and
  // prints "15"; do-while makes 0 print "0".
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v && n < 11);
  char buf[128];
  size_t len = 0;
  // Clamps each piece to the 128-byte buffer, so a long program name cuts the line short instead
  // of writing past it.
  auto put = [&](const char* s, size_t k) {
    if (len + k > sizeof buf) k = sizeof buf - len;
    std::memcpy(buf + len, s, k);
    len += k;
  };
  const char* program = programlines::Program();
  put(program, std::strlen(program));
  put(": ", 2);
  put(before, std::strlen(before));
  while (n > 0) put(&digits[--n], 1);
  put(after, std::strlen(after));
  ssize_t ignored = write(STDERR_FILENO, buf, len);
  (void)ignored;
}

}  // namespace

SignalAction ActionForSignal(int sig) {
  switch (sig) {
    case SIGSEGV:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
    case SIGABRT:
    case SIGSYS:
    case SIGTRAP: return SignalAction::Crash;
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGTERM:
    case SIGUSR1:
    case SIGUSR2:
    case SIGPIPE:
    case SIGXCPU:
    case SIGXFSZ:
    case SIGVTALRM:
    case SIGPROF:
    case SIGPWR:
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
      return SignalAction::Terminate;
    case SIGALRM:
    case SIGCHLD: return SignalAction::Ignore;
    default: return SignalAction::Default;
  }
}

bool IsOrderlyStop(int sig) {
  return sig == SIGHUP || sig == SIGINT || sig == SIGQUIT || sig == SIGTERM;
}

void InstallSignalHandlers() {
  // Non-blocking, so the handler's write never stalls on a full pipe and the drain loop stops when
  // it is empty; on failure both ends stay -1 and the handler skips the write.
  if (g_wakePipe[0] < 0 && pipe2(g_wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    g_wakePipe[0] = g_wakePipe[1] = -1;
  }
  for (int sig = 1; sig < 32; ++sig) {
    if (ActionForSignal(sig) == SignalAction::Default) continue;
    struct sigaction sa {};
    sa.sa_handler = &KnlExceptionHandler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
  }
}

int SignalWakeFd() { return g_wakePipe[0]; }

void DrainSignalWakeFd() {
  if (g_wakePipe[0] < 0) return;
  char buf[64];
  // Ends when read returns 0 or -1 (EAGAIN once empty).
  while (read(g_wakePipe[0], buf, sizeof buf) > 0) {}
}

int TakePendingSignal() {
  const int sig = g_pending;
  g_pending = 0;
  return sig;
}

int PendingSignal() { return g_pending; }

void RaisePendingSignalForTest(int sig) { g_pending = sig; }

}  // namespace afc

void KnlExceptionHandler(int sig) {
  using afc::SignalAction;
  const SignalAction action = afc::ActionForSignal(sig);
  if (action == SignalAction::Ignore || action == SignalAction::Default) return;
  // A terminating signal is said by the exit callback, outside the handler.
  if (action == SignalAction::Crash) {
    afc::WriteReport("crashed (signal ", sig, ")\n");
    // The signal stays blocked while its handler runs, so the raised one is delivered on return
    // with the default action instead of re-entering here.
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  // Stored before the pipe byte, so a loop woken by the byte already finds the signal.
  afc::g_pending = sig;
  if (afc::g_wakePipe[1] >= 0) {
    const char byte = 1;
    ssize_t ignored = write(afc::g_wakePipe[1], &byte, 1);
    (void)ignored;
  }
}
