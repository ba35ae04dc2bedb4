// An application stays open while kvr is ended and started again ten
// times, by SIGTERM and SIGKILL in turn: while kvr is down its keys are its
// own ("hello world" arrives as typed), and each new kvr types 我们 for
// "women" Space into it. A real xterm and a GTK entry (zenity through GTK's
// XIM module).
//
// xterm asks for one more connection at each start of kvr than at the one
// before (Xlib runs every instantiate callback xterm registered, one per
// end of the server it has seen) and keeps only the last; the server's end
// reaches only one of them. The forgotten ones outlived kvr and sent the
// first trigger key typed while kvr was down to a window that was gone: at
// the third end xterm ended on that BadWindow. Each round also checks that
// kvr serves the program through one connection, and says the ones it
// refused in one line at most.
//
// Each end comes at an instant when neither side waits for the other: the
// client has been answered all it asked, and has answered every key kvr
// handed back. A kill -9 in the instant of an exchange is what no server
// can make harmless: a client that waits for kvr's answer waits for ever,
// and one that answers kvr after its windows went gets an X error, on
// which a GTK program ends (zenity did so, under load, when kvr was killed
// between handing back a Shift and zenity's answer).
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/TraceLines.h"
#include "tests/support/XTestKeys.h"
#include "xim/XimProto.h"

namespace {

using kvrtest::ClientKind;

constexpr int kRestarts = 10;

// The last lines of text, where the last messages of a trace show.
std::string Tail(const std::string& text, int lines = 20) {
  size_t at = text.size();
  while (lines-- > 0 && at > 0) {
    const size_t nl = text.rfind('\n', at - 1);
    at = nl == std::string::npos ? 0 : nl;
  }
  return text.substr(at);
}

// How many lines of text hold `part`.
int LinesWith(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

// Whether kvr has answered every request it read that the client waits
// for (a program blocked on a reply that a killed kvr never sends waits for
// ever: Xlib has no time limit there).
bool AllAnswered(const std::string& trace) {
  static const std::map<int, int> kReplyOf = {{1, 2},   {3, 4},   {30, 31}, {32, 33}, {35, 36},
                                              {38, 39}, {40, 41}, {44, 45}, {50, 51}, {52, 53},
                                              {54, 55}, {56, 57}, {64, 65}};
  std::map<int, int> owed;  // by reply opcode
  kvrtest::ForEachLine(trace, [&](const std::string& line) {
    char way = 0;
    unsigned conn = 0;
    int major = 0;
    long long ms = 0;
    if (std::sscanf(line.c_str(), "%lld %c c%u %d/", &ms, &way, &conn, &major) != 4) return;
    if (way == '<' && kReplyOf.count(major)) ++owed[kReplyOf.at(major)];
    if (way == '>' && owed[major] > 0) --owed[major];
    // A refused XIM_OPEN is answered with XIM_ERROR.
    if (way == '>' && major == XIM_ERROR && owed[XIM_OPEN_REPLY] > 0) --owed[XIM_OPEN_REPLY];
  });
  for (const auto& [reply, n] : owed)
    if (n > 0) return false;
  return true;
}

// Whether the client has answered every message kvr sent that asks for
// its sync reply: each key kvr sent back (XIM_FORWARD_EVENT) and each
// commit whose flag has bit 0 (XimSYNCHRONUS). kvr sends the next such
// message to a client only after its reply, so the counts match when none
// is owed. The client answers a key sent back once it has read it from its
// queue, which on a loaded machine may be a while after kvr sent it: a
// kvr killed meanwhile has taken its window along, and the client's answer
// is an X error (BadWindow, X_SendEvent), which ends a GTK program.
bool ClientAnsweredAll(const std::string& trace) {
  int asked = 0, answered = 0;
  kvrtest::ForEachLine(trace, [&](const std::string& line) {
    char way = 0;
    unsigned conn = 0, minor = 0, ic = 0, flag = 0;
    int major = 0;
    long long ms = 0;
    const int n = std::sscanf(line.c_str(), "%lld %c c%u %d/%u ic %u flag %u", &ms, &way, &conn,
                              &major, &minor, &ic, &flag);
    if (n < 4) return;
    if (way == '>' && major == XIM_FORWARD_EVENT) ++asked;
    if (way == '>' && major == XIM_COMMIT && n == 7 && (flag & 1)) ++asked;
    if (way == '<' && major == XIM_SYNC_REPLY) ++answered;
  });
  return answered >= asked;
}

// The connections a kvr has opened (XIM_OPEN answered) and that are not
// closed or disconnected, by its trace from `from`.
int OpenConnections(const std::string& trace) {
  return LinesWith(trace, " 31/0 ") - LinesWith(trace, " 33/0 ");
}

// The client under test: an xterm running cat, or a GTK entry.
class Client {
 public:
  bool Start(ClientKind kind, const std::string& imName) {
    m_kind = kind;
    if (kind == ClientKind::XtermUtf8) {
      if (m_xterm.Start(kind, imName, "60x8+0+0")) return true;
      m_why = m_xterm.Diagnosis();
      return false;
    }
    if (m_gtk.Start(imName)) return true;
    m_why = m_gtk.Diagnosis();
    return false;
  }
  Window Win() const { return IsXterm() ? m_xterm.Win() : m_gtk.Win(); }
  bool IsXterm() const { return m_kind == ClientKind::XtermUtf8; }
  bool Running() { return IsXterm() ? !m_xterm.Process().Exited() : !m_gtk.Process().Exited(); }
  // What the client wrote on its output, and how it ended if it has.
  std::string Log() {
    kvrtest::ChildProcess& p = IsXterm() ? m_xterm.Process() : m_gtk.Process();
    std::string log = kvrtest::ReadFileText(IsXterm() ? m_xterm.LogPath() : m_gtk.LogPath());
    if (p.Exited()) log += "\nended with status " + std::to_string(p.ExitStatus());
    if (!IsXterm()) log += "\nprinted: \"" + kvrtest::ReadFileText(m_gtk.Output()) + "\"";
    return log;
  }
  // What xterm's cat has written.
  std::string Text() const { return m_xterm.Text(); }
  // Return prints the GTK entry and ends zenity; what it printed.
  std::string Finish(Display* dpy) {
    if (!kvrtest::TypeKeys(dpy, kvrtest::KeysOf("<Return>"), kvrtest::Pace::Strokes)) return "";
    kvrtest::PollUntil([&] { return m_gtk.Process().Exited(); }, 20000);
    return kvrtest::ReadFileText(m_gtk.Output());
  }
  const std::string& Why() const { return m_why; }

 private:
  ClientKind m_kind = ClientKind::XtermUtf8;
  kvrtest::CatXterm m_xterm;
  kvrtest::GtkEntryDialog m_gtk;
  std::string m_why;
};

class KvrRestarts : public testing::TestWithParam<ClientKind> {};

TEST_P(KvrRestarts, AnOpenClientOutlivesTenRestartsAndTypesThroughEachKvr) {
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  Display* dpy = display.get();
  ASSERT_NE(dpy, nullptr);
  ASSERT_TRUE(kvrtest::HasXTest(dpy));
  kvrtest::KvrProcess kvr;
  const std::string name = kvrtest::UniqueImName("KvrRestarts");
  ASSERT_TRUE(kvr.Start(name)) << kvr.Log();
  Client client;
  size_t from = 0;
  ASSERT_TRUE(client.Start(GetParam(), name)) << client.Why();
  kvrtest::FocusWindow(dpy, client.Win());

  std::string want;  // what the client holds so far
  for (int round = 0;; ++round) {
    SCOPED_TRACE("kvr number " + std::to_string(round + 1));
    // The client has opened its input method on this kvr (its last question
    // then, which a probe that closes at once does not ask); GTK makes its
    // input context at the next key.
    ASSERT_TRUE(kvrtest::PollUntil(
        [&] { return kvrtest::TraceFrom(kvr, from).find(" 45/0 ") != std::string::npos; }, 30000))
        << "the client did not connect\n"
        << kvrtest::TraceFrom(kvr, from) << client.Log();
    // Chinese through this kvr: the bar shows at Ctrl+Space and goes at the
    // second, once kvr has taken every key before it.
    const std::string words = client.IsXterm() ? "<C-space>women<space><C-space><Return>"
                                               : "<C-space>women<space><C-space>";
    ASSERT_TRUE(kvrtest::TypeKeys(dpy, kvrtest::KeysOf(words), kvrtest::Pace::Strokes));
    want += client.IsXterm() ? "我们\n" : "我们";
    if (client.IsXterm()) {
      EXPECT_TRUE(kvrtest::PollUntil([&] { return client.Text() == want; }, 20000))
          << "\"" << client.Text() << "\"\n"
          << kvrtest::TraceFrom(kvr, from);
    } else {
      EXPECT_TRUE(kvrtest::PollUntil(
          [&] {
            return kvrtest::TraceFrom(kvr, from).find(" 63/0 ") != std::string::npos &&
                   kvrtest::ShownPopups(dpy).empty();
          },
          20000))
          << "no commit\n"
          << kvrtest::TraceFrom(kvr, from);
    }
    if (HasFatalFailure() || HasFailure()) break;
    // Before kvr ends, the client has asked and been answered all that
    // the typing gives (its cursor's new place above all): a Shift typed
    // last reaches kvr behind what the client sent before it. kvr has made
    // all it makes of the Shift's release (read, it may still wait behind
    // the client's answer to the press kvr handed back), and the client
    // has answered each key kvr handed back: a kill -9 then finds neither
    // waiting for the other. xterm reports its cursor as it prints what cat
    // echoes, apart from the keys: at the start of the next line, where the
    // Return left it.
    const std::string shiftDone =
        " type 3 code " + std::to_string(XKeysymToKeycode(dpy, XK_Shift_L)) + " ";
    ASSERT_TRUE(kvrtest::TypeKeys(dpy, kvrtest::KeysOf("<Shift_L>"), kvrtest::Pace::Strokes));
    EXPECT_TRUE(kvrtest::PollUntil(
        [&] {
          const std::string t = kvrtest::TraceFrom(kvr, from);
          const size_t lastCommit = t.rfind(" 63/0 ");
          const bool shiftRead = t.find(shiftDone + "back", lastCommit) != std::string::npos ||
                                 t.find(shiftDone + "kept", lastCommit) != std::string::npos;
          const size_t atLineStart = t.rfind(" spot 2,");
          const bool xtermAtLineStart = !client.IsXterm() || (atLineStart != std::string::npos &&
                                                              atLineStart > t.rfind(" 63/0 "));
          return shiftRead && xtermAtLineStart && AllAnswered(t) && ClientAnsweredAll(t);
        },
        20000))
        << Tail(kvrtest::TraceFrom(kvr, from));
    EXPECT_EQ(OpenConnections(kvrtest::TraceFrom(kvr, from)), 1) << kvrtest::TraceFrom(kvr, from);
    if (round == kRestarts) break;

    // kvr ends; the client's keys are its own until the next starts.
    if (round % 2 == 0) {
      kvr.Stop();
    } else {
      kvr.Kill();
    }
    ASSERT_TRUE(kvrtest::PollUntil([&] { return !kvrtest::ImServerReady(dpy, name); }, 20000));
    ASSERT_TRUE(kvrtest::TypeKeys(
        dpy, kvrtest::KeysOf(client.IsXterm() ? "hello world<Return>" : "hello world"),
        kvrtest::Pace::Strokes));
    want += client.IsXterm() ? "hello world\n" : "hello world";
    if (client.IsXterm()) {
      EXPECT_TRUE(
          kvrtest::PollUntil([&] { return client.Text() == want || !client.Running(); }, 20000))
          << "\"" << client.Text() << "\"\nthe trace of the kvr that ended:\n"
          << Tail(kvrtest::TraceFrom(kvr, from));
    }
    ASSERT_TRUE(client.Running()) << "the client ended while kvr was down: " << client.Log()
                                  << "\nthe trace of the kvr that ended:\n"
                                  << Tail(kvrtest::TraceFrom(kvr, from));
    from = kvrtest::TraceSize(kvr);
    ASSERT_TRUE(kvr.Start(name)) << kvr.Log();
  }
  ASSERT_TRUE(client.Running()) << client.Log();
  // The connections each kvr refused are said once for the program, not
  // one line each (xterm's k - 1 at the k-th start: 45 lines over ten).
  const std::string log = kvr.Log();
  int refusals = 0;
  for (size_t at = log.find(" refused: "); at != std::string::npos;
       at = log.find(" refused: ", at + 1))
    ++refusals;
  EXPECT_LE(refusals, kRestarts) << log;
  if (!client.IsXterm()) {
    EXPECT_EQ(client.Finish(dpy), want + "\n") << client.Log();
  } else {
    EXPECT_EQ(client.Text(), want);
  }
}

INSTANTIATE_TEST_SUITE_P(Clients, KvrRestarts,
                         testing::Values(ClientKind::XtermUtf8, ClientKind::GtkEntry),
                         [](const testing::TestParamInfo<ClientKind>& info) {
                           return std::string(kvrtest::ClientName(info.param));
                         });

}  // namespace
