// kvr ended by a signal in the instant after a key leaves every program
// typing. A client waits without a time limit for the answer to each
// request it sends: an xterm that prints the commit of "shi" 5 moves its
// cursor and says so (XIM_SET_IC_VALUES) just as kvr ends, and a kvr that
// ended without reading it left the xterm waiting inside Xlib for good,
// deaf to every key, also once a new kvr served. So each round types
// Ctrl+Space, shi, 5 and sends the signal 0 to 10 ms after the last key;
// every other round kvr is stopped at that instant and woken with the
// signal, which leaves the client's messages of that instant unread in its
// connection. The kvr must end with status 0, having answered the client until it let
// its connection go (its trace says so), and the client must type 我们
// through the next kvr. SIGTERM (a session's end, kvrsetup), SIGINT and
// SIGQUIT (Ctrl+C and Ctrl+\ in run.sh's terminal), SIGHUP (that terminal
// closed); a real xterm and a GTK entry (zenity through GTK's XIM module).
// KVR_ROUNDS=N runs N rounds of each signal (default 1).
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/TraceLines.h"
#include "tests/support/XTestKeys.h"

namespace {

using kvrtest::ClientKind;

// Whether the xterm's text has grown since `before` and ends with the word
// and its Return: cat has the line of the pick before too, only at that
// Return.
bool TypedOn(const std::string& text, const std::string& before, const std::string& word) {
  const std::string line = word + "\n";
  return text.size() >= before.size() + line.size() &&
         text.compare(text.size() - line.size(), line.size(), line) == 0;
}

int Rounds() {
  const char* s = std::getenv("KVR_ROUNDS");
  const int n = s ? std::atoi(s) : 0;
  return n > 0 ? n : 1;
}

struct Ending {
  const char* name;
  int sig;
};

// The client under test: an xterm running cat, or a GTK entry.
class Client {
 public:
  bool Start(ClientKind kind, const std::string& imName) {
    m_kind = kind;
    if (IsXterm()) {
      if (m_xterm.Start(kind, imName, "60x8+0+0")) return true;
      m_why = m_xterm.Diagnosis();
      return false;
    }
    if (m_gtk.Start(imName)) return true;
    m_why = m_gtk.Diagnosis();
    return false;
  }
  bool IsXterm() const { return m_kind == ClientKind::XtermUtf8; }
  Window Win() const { return IsXterm() ? m_xterm.Win() : m_gtk.Win(); }
  bool Running() { return !Process().Exited(); }
  std::string Text() const { return m_xterm.Text(); }
  std::string Log() {
    std::string log = kvrtest::ReadFileText(IsXterm() ? m_xterm.LogPath() : m_gtk.LogPath());
    if (Process().Exited()) log += "\nended with status " + std::to_string(Process().ExitStatus());
    return log;
  }
  const std::string& Why() const { return m_why; }

 private:
  kvrtest::ChildProcess& Process() { return IsXterm() ? m_xterm.Process() : m_gtk.Process(); }
  ClientKind m_kind = ClientKind::XtermUtf8;
  kvrtest::CatXterm m_xterm;
  kvrtest::GtkEntryDialog m_gtk;
  std::string m_why;
};

class KvrEndsAfterAKey : public testing::TestWithParam<ClientKind> {};

TEST_P(KvrEndsAfterAKey, TheClientTypesThroughTheNextKvr) {
  const Ending endings[] = {
      {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGQUIT", SIGQUIT}, {"SIGHUP", SIGHUP}};
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  Display* dpy = display.get();
  ASSERT_NE(dpy, nullptr);
  ASSERT_TRUE(kvrtest::HasXTest(dpy));
  const std::string name = kvrtest::UniqueImName("EndsAfterAKey");
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(name)) << kvr.Log();
  Client client;
  ASSERT_TRUE(client.Start(GetParam(), name)) << client.Why();
  kvrtest::FocusWindow(dpy, client.Win());
  const std::string word = "\xe6\x88\x91\xe4\xbb\xac";  // 我们
  const int rounds = Rounds();
  size_t from = 0;
  int round = 0;
  for (const Ending& e : endings) {
    for (int r = 0; r < rounds; ++r, ++round) {
      SCOPED_TRACE(std::string(e.name) + " round " + std::to_string(r + 1));
      // This kvr serves the client (its last question when it opens).
      ASSERT_TRUE(kvrtest::PollUntil(
          [&] { return kvrtest::TraceFrom(kvr, from).find(" 45/0 ") != std::string::npos; }, 30000))
          << "the client did not connect\n"
          << kvrtest::TraceFrom(kvr, from) << client.Log();
      // It types through this kvr.
      const std::string before = client.Text();
      const size_t commitsFrom = kvrtest::TraceSize(kvr);
      ASSERT_TRUE(kvrtest::TypeKeys(
          dpy,
          kvrtest::KeysOf(client.IsXterm() ? "<C-space>women<space><C-space><Return>"
                                           : "<C-space>women<space><C-space>"),
          kvrtest::Pace::Strokes));
      if (client.IsXterm()) {
        ASSERT_TRUE(kvrtest::PollUntil([&] { return TypedOn(client.Text(), before, word); }, 20000))
            << "\"" << client.Text() << "\"\n"
            << kvrtest::TraceFrom(kvr, from) << client.Log();
      } else {
        ASSERT_TRUE(kvrtest::PollUntil(
            [&] {
              return kvrtest::TraceFrom(kvr, commitsFrom).find(" 63/0 ") != std::string::npos;
            },
            20000))
            << "no commit\n"
            << kvrtest::TraceFrom(kvr, from) << client.Log();
      }
      // A pick that commits (the xterm prints it and reports its cursor),
      // and the signal 0 to 10 ms after its key.
      ASSERT_TRUE(kvrtest::TypeKeys(dpy, kvrtest::KeysOf("<C-space>shi5"), kvrtest::Pace::Strokes));
      std::this_thread::sleep_for(std::chrono::milliseconds(round * 3 % 11));
      if (round % 2 == 1) {
        // Every other round kvr is stopped first, as the load that made the
        // instant common stalls it, or Ctrl+Z: what the client sends then
        // waits in kvr's connection when the signal comes, and kvrsetup
        // wakes a stopped kvr with SIGCONT after its SIGTERM.
        ASSERT_EQ(kill(kvr.Pid(), SIGSTOP), 0);
        ASSERT_EQ(kill(kvr.Pid(), e.sig), 0);
        ASSERT_EQ(kill(kvr.Pid(), SIGCONT), 0);
      } else {
        ASSERT_EQ(kill(kvr.Pid(), e.sig), 0);
      }
      const int status = kvr.WaitExit(30000);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                                 << kvr.Log();
      const std::string ended = kvrtest::TraceFrom(kvr, from);
      EXPECT_NE(ended.find(" end let go connections 0"), std::string::npos)
          << "the client did not let its connection go\n"
          << ended;
      ASSERT_TRUE(client.Running()) << client.Log();
      from = kvrtest::TraceSize(kvr);
      ASSERT_TRUE(kvr.Start(name)) << kvr.Log();
    }
  }
  // The last kvr serves it too.
  ASSERT_TRUE(kvrtest::PollUntil(
      [&] { return kvrtest::TraceFrom(kvr, from).find(" 45/0 ") != std::string::npos; }, 30000))
      << "the client did not connect\n"
      << kvrtest::TraceFrom(kvr, from) << client.Log();
  const size_t commitsFrom = kvrtest::TraceSize(kvr);
  const std::string before = client.Text();
  ASSERT_TRUE(
      kvrtest::TypeKeys(dpy,
                        kvrtest::KeysOf(client.IsXterm() ? "<C-space>women<space><C-space><Return>"
                                                         : "<C-space>women<space><C-space>"),
                        kvrtest::Pace::Strokes));
  if (client.IsXterm()) {
    EXPECT_TRUE(kvrtest::PollUntil([&] { return TypedOn(client.Text(), before, word); }, 20000))
        << "\"" << client.Text() << "\"";
  } else {
    EXPECT_TRUE(kvrtest::PollUntil(
        [&] { return kvrtest::TraceFrom(kvr, commitsFrom).find(" 63/0 ") != std::string::npos; },
        20000));
  }
  kvr.Stop();
}

INSTANTIATE_TEST_SUITE_P(Clients, KvrEndsAfterAKey,
                         testing::Values(ClientKind::XtermUtf8, ClientKind::GtkEntry),
                         [](const testing::TestParamInfo<ClientKind>& info) {
                           return std::string(kvrtest::ClientName(info.param));
                         });

}  // namespace
