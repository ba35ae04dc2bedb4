// kvr serving two clients whose keys are on their way at the same time: a
// burst typed into one client and the focus moved to the other at once,
// while kvr still works through the first client's keys; or both clients
// sending their keys at the same moment. kvr holds one input for all its
// clients: what it commits goes to the client whose keys composed it, every
// key it does not use goes back to the client it came from, and keys half
// typed for one client end, with their panes, when another client's key
// comes (they are never committed to the other). Each client is our Xlib
// client in a process of its own (a connection each); kvr runs from a copy
// of the distribution directory under an XIM name of its own, one kvr a
// case, and is stopped by its process id.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XimTestClient.h"

namespace {

using kvrtest::ChildProcess;
using kvrtest::Hex;
using kvrtest::ReportLine;
using kvrtest::ScriptKey;
using kvrtest::Unhex;
using kvrtest::XimTestClient;

volatile sig_atomic_t g_go = 0;
volatile sig_atomic_t g_stop = 0;
void OnGo(int) { g_go = 1; }
void OnStop(int) { g_stop = 1; }

using kvrtest::KeysOf;

// One of our clients in a process of its own. It reports its window, then
// serves until it is told to stop (SIGUSR1); on SIGUSR2 it sends the keys of
// `own` to its window itself, as synthetic events, all at once (or, with
// realKeys, types them through XTEST stroke by stroke, each passed on
// before the next, and reports "typed" once kvr's trace at tracePath says
// kvr is done with them), or, with no keys of its own,
// gives its input context the focus, forty times over about a tenth of a
// second. It reports "tab" each time a Tab comes back (a Tab comes back
// after all kvr makes of the keys before it) and, at the end, what it
// received.
class Client {
 public:
  Client(const std::string& imName, int index, const std::string& own = "", bool realKeys = false,
         const std::string& tracePath = "") {
    const std::vector<ScriptKey> keys = KeysOf(own);
    m_started = m_child.Start([=](int fd) {
      alarm(120);
      signal(SIGUSR1, OnStop);
      signal(SIGUSR2, OnGo);
      XimTestClient client;
      kvrtest::XimClientOptions options{imName, "zh_CN.UTF-8"};
      options.lookup = kvrtest::TextLookup::Utf8;
      const std::string error = client.Open(options);
      if (!error.empty()) {
        ReportLine(fd, "error " + error);
        return 1;
      }
      XMoveWindow(client.Dpy(), client.Win(), 10 + 400 * index, 10);
      XSync(client.Dpy(), False);
      ReportLine(fd, "window " + std::to_string(client.Win()));
      size_t tabs = 0;
      std::vector<KeySym> syms;
      for (const ScriptKey& k : keys) syms.push_back(k.sym);
      client.Serve(110000, [&] {
        if (g_go) {
          g_go = 0;
          // Without keys of its own: its input context takes the focus,
          // again and again for a while (as when the pointer crosses it).
          for (int i = 0; keys.empty() && i < 40; ++i) {
            XSetICFocus(client.Ic());
            XFlush(client.Dpy());
            client.Serve(3);
          }
          const size_t from = kvrtest::ReadFileText(tracePath).size();
          for (const ScriptKey& k : keys) {
            if (realKeys) {
              client.XTestKey(k.sym, k.state);
            } else {
              client.SendKey(KeyPress, k.sym, k.state);
              client.SendKey(KeyRelease, k.sym, k.state);
            }
          }
          XFlush(client.Dpy());
          // A word half typed keeps even a Tab: kvr's trace says when it
          // is done with the keys.
          if (realKeys && client.ServeUntilKeysDone(tracePath, from, syms)) ReportLine(fd, "typed");
        }
        const std::string& got = client.Received();
        size_t n = 0;
        for (char c : got) n += c == '\t';
        for (; tabs < n; ++tabs) ReportLine(fd, "tab");
        return g_stop != 0;
      });
      std::string got;
      for (char c : client.Received())
        if (c != '\t') got += c;
      ReportLine(fd, "got " + Hex(got));
      return 0;
    });
    m_window = None;
    if (m_started && m_child.WaitFor("window ", 20000) && !m_child.Lines("window ").empty())
      m_window = static_cast<Window>(std::stoul(m_child.Lines("window ")[0]));
  }

  bool Ready() const { return m_window != None; }
  Window Win() const { return m_window; }
  std::string Output() const { return m_child.Output(); }
  // Waits until the client has had `count` Tabs back.
  bool WaitForTabs(size_t count, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      m_child.Drain();
      if (m_child.Lines("tab").size() >= count) return true;
      if (m_child.Exited() || std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void Go() { m_child.Kill(SIGUSR2); }
  bool WaitTyped(int ms) { return m_child.WaitFor("typed", ms); }
  // Stops the client; what it received, Tabs left out.
  std::string Received() {
    m_child.Kill(SIGUSR1);
    m_child.Wait(20000);
    const std::vector<std::string> got = m_child.Lines("got ");
    return got.size() == 1 ? Unhex(got[0]) : "<no report: " + m_child.Output() + ">";
  }

 private:
  ChildProcess m_child;
  bool m_started = false;
  Window m_window = None;
};

class Concurrent : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_kvr.Start(kvrtest::UniqueImName("KvrConcurrent"))) << m_kvr.Log();
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
    m_baseline = kvrtest::ShownPopups(m_dpy).size();
  }
  void TearDown() override {
    if (m_dpy) XCloseDisplay(m_dpy);
  }

  // The focus moved to win, as a person moves it: kvr has taken the
  // focus-in of win's context (a key kvr sent back as the client lost the
  // focus, which Xlib read without it, is sent again then, ahead of the
  // keys; keys typed in the very instant the focus moves may meet Xlib's
  // mark of that key and pass kvr by). Then the keys of script typed into
  // win at once, without waiting for any client or kvr: they queue up
  // behind whatever is still on its way.
  void Burst(Window win, const std::string& script) {
    ASSERT_TRUE(m_kvr.Focus(m_dpy, win)) << "kvr took no focus-in of the client";
    ASSERT_TRUE(kvrtest::XTestBurst(m_dpy, KeysOf(script))) << script;
  }
  // A Tab into the client, and its coming back.
  void Finish(Client& c, size_t tabs) {
    Burst(c.Win(), "<Tab>");
    ASSERT_TRUE(c.WaitForTabs(tabs, 60000)) << c.Output() << "\nkvr: " << m_kvr.Log();
  }
  // Windows kvr shows besides the bar it showed at the start: its panes.
  size_t ShownPanes(size_t bar) { return kvrtest::ShownPopups(m_dpy).size() - bar; }
  // Waits until kvr shows more than `bar` windows (the panes are up).
  bool WaitForPanes(size_t bar) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (kvrtest::ShownPopups(m_dpy).size() <= bar) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  kvrtest::KvrProcess m_kvr;
  Display* m_dpy = nullptr;
  size_t m_baseline = 0;
};

// English input, both clients sending their keys at the same moment
// (synthetic events each client makes for itself; the first letter of each
// is its trigger, whose holding puts that client's keys behind the letter):
// each gets exactly its own keys back, in order.
TEST_F(Concurrent, EnglishKeysSentAtTheSameMomentGoBackToTheirOwn) {
  Client a(m_kvr.Name(), 0, "abcdefghijklabcdefghijkl<Tab>");
  Client b(m_kvr.Name(), 1, "mnopqrstuvwxmnopqrstuvwx<Tab>");
  ASSERT_TRUE(a.Ready() && b.Ready()) << a.Output() << b.Output();
  a.Go();
  b.Go();
  ASSERT_TRUE(a.WaitForTabs(1, 60000)) << a.Output() << "\nkvr: " << m_kvr.Log();
  ASSERT_TRUE(b.WaitForTabs(1, 60000)) << b.Output() << "\nkvr: " << m_kvr.Log();
  EXPECT_EQ(a.Received(), "abcdefghijklabcdefghijkl");
  EXPECT_EQ(b.Received(), "mnopqrstuvwxmnopqrstuvwx");
}

// "nihao" waits in one client when another client's Space comes: the keys
// end with their panes, nothing of them reaches either client, and the
// Space is the other client's own: with nothing typed for it, Chinese
// input makes it the full-width space (full-width spaces are on by
// default).
TEST_F(Concurrent, AnotherClientsKeyEndsTheCompositionVisibly) {
  Client a(m_kvr.Name(), 0, "nihao", true, m_kvr.TracePath()), b(m_kvr.Name(), 1);
  ASSERT_TRUE(a.Ready() && b.Ready()) << a.Output() << b.Output();
  // b has typed before, so its keys go to kvr.
  Burst(b.Win(), "x");
  Finish(b, 1);
  Burst(a.Win(), "<C-space>");
  Finish(a, 1);
  const size_t bar = kvrtest::ShownPopups(m_dpy).size();
  // nihao, stroke by stroke, and waiting.
  a.Go();
  ASSERT_TRUE(a.WaitTyped(60000)) << a.Output();
  ASSERT_TRUE(WaitForPanes(bar)) << "no panes for nihao\nkvr: " << m_kvr.Log();
  Burst(b.Win(), "<space>");
  Finish(b, 2);
  EXPECT_EQ(ShownPanes(bar), 0u) << "the panes of nihao are still shown";
  // a's focus back: nothing of nihao comes back either.
  Finish(a, 2);
  EXPECT_EQ(ShownPanes(bar), 0u) << "the panes of nihao came back";
  Burst(a.Win(), "<C-space>");
  Finish(a, 3);
  EXPECT_EQ(a.Received(), "");
  EXPECT_EQ(b.Received(), "x\u3000") << "kvr's trace:\n"
                                     << kvrtest::ReadFileText(m_kvr.TracePath());
}

// Another client's input context takes the focus while kvr still works
// through the keys typed into the first (which keeps the keyboard: a
// client that loses it drops, in Xlib, the keys it has not yet passed on):
// they were typed there, and the words they make go there, whole; their
// panes do not show at the other client.
TEST_F(Concurrent, KeysOnTheirWayWhenTheFocusMovesFinishTheirWords) {
  Client a(m_kvr.Name(), 0), b(m_kvr.Name(), 1);
  ASSERT_TRUE(a.Ready() && b.Ready()) << a.Output() << b.Output();
  Burst(b.Win(), "x");
  Finish(b, 1);
  // The Tab comes back once kvr has worked through the keys before it.
  Burst(a.Win(), "<C-space>zhongguo<space>women<space>beijing<space><C-space><Tab>");
  b.Go();
  ASSERT_TRUE(a.WaitForTabs(1, 60000)) << a.Output() << "\nkvr: " << m_kvr.Log();
  EXPECT_EQ(kvrtest::ShownPopups(m_dpy).size(), m_baseline) << "panes left shown";
  Finish(b, 2);
  EXPECT_EQ(a.Received(), "中国我们北京");
  EXPECT_EQ(b.Received(), "x");
}

// Both clients send words at the same moment. Which keys end which
// half-typed word depends on the order they reach kvr, but nothing
// crosses: a client receives only what its own keys make (the letters
// differ: "zhongguo" and "beijixie"), and no panes are left.
TEST_F(Concurrent, WordsTypedIntoTwoClientsAtOnceNeverCross) {
  Client a(m_kvr.Name(), 0, "zhongguo<space>zhongguo<space>zhongguo<space><Tab>");
  Client b(m_kvr.Name(), 1, "beijixie<space>beijixie<space>beijixie<space><Tab>");
  ASSERT_TRUE(a.Ready() && b.Ready()) << a.Output() << b.Output();
  // Both have typed before (their keys go to kvr); then Chinese input.
  Burst(b.Win(), "x");
  Finish(b, 1);
  Burst(a.Win(), "<C-space>");
  Finish(a, 1);
  a.Go();
  b.Go();
  ASSERT_TRUE(a.WaitForTabs(2, 60000)) << a.Output() << "\nkvr: " << m_kvr.Log();
  ASSERT_TRUE(b.WaitForTabs(2, 60000)) << b.Output() << "\nkvr: " << m_kvr.Log();
  // Escape ends whatever may be left half typed; the bar goes with English.
  Burst(b.Win(), "<Escape><C-space>");
  Finish(b, 3);
  EXPECT_EQ(kvrtest::ShownPopups(m_dpy).size(), m_baseline) << "panes left shown";
  const std::string inA = a.Received(), inB = b.Received();
  for (const char* theirs : {"北", "京", "b", "e", "i", "j", "x"})
    EXPECT_EQ(inA.find(theirs), std::string::npos) << theirs << " in the first client: " << inA;
  for (const char* theirs : {"中", "国", "z", "h", "o", "n", "g", "u"})
    EXPECT_EQ(inB.find(theirs), std::string::npos) << theirs << " in the second client: " << inB;
}

}  // namespace
