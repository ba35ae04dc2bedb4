// kvr while the keyboard focus moves between clients, and while a client
// resets, unfocuses or destroys its input context in the middle of input:
// the keys half typed for one client never end up in another, and the
// panes follow. Two clients of one process (two connections, two windows)
// take turns; kvr runs from a copy of the distribution directory under an
// XIM name of its own and is stopped by its process id.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/TraceLines.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XimTestClient.h"

namespace {

using kvrtest::ChildProcess;
using kvrtest::Hex;
using kvrtest::ReportLine;
using kvrtest::Unhex;
using kvrtest::XimTestClient;

// One step of a run: keys typed into a client (a key script), or an action
// on its input context: "!reset" (XmbResetIC; what it returns is recorded),
// "!unfocus", "!focus", "!destroy", "!spot" (the spot moves to (60, 70) in
// the window), or "!take" (the X focus moves to the client's window, whose
// input context then takes the focus). Client i's window is at
// (10 + 300i, 10 + 200i), its spot at (12, 34) in it.
struct Step {
  int client;
  const char* what;
};

struct Outcome {
  bool ok = false;
  std::string error;
  std::vector<std::string> received;  // per client, UTF-8
  std::vector<std::string> resets;    // what each "!reset" returned
  std::vector<int> popups;            // shown override-redirect windows after each step
  std::vector<std::string> places;    // their root positions after each step, "x,y " each
};

// Serves both clients until done() holds; false after 50 s.
bool ServeBoth(XimTestClient (&clients)[2], const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    for (XimTestClient& c : clients) c.Serve(5);
  }
  return true;
}

// Whether trace has a focus-in line naming window.
bool FocusInOf(const std::string& trace, Window window) {
  char name[32];
  std::snprintf(name, sizeof name, " 0x%lx", static_cast<unsigned long>(window));
  for (size_t at = 0; (at = trace.find(" focus-in ", at)) != std::string::npos; ++at) {
    const size_t end = trace.find('\n', at);
    if (end != std::string::npos && trace.substr(at, end - at).find(name) != std::string::npos)
      return true;
  }
  return false;
}

// Runs the steps; after each, the clients are served until kvr is done
// with it: its trace says kvr is done with the step's last key (a word
// half typed keeps every key, so no Tab would come back), and kvr has
// answered a request sent after the keys or the action; kvr has taken the
// focus-in of a client that took the focus.
Outcome RunSteps(const kvrtest::KvrProcess& kvr, const std::vector<Step>& steps) {
  ChildProcess child;
  const std::string name = kvr.Name();
  const std::string trace = kvr.TracePath();
  const bool started = child.Start([&](int fd) {
    alarm(90);
    XimTestClient clients[2];
    for (int i = 0; i < 2; ++i) {
      kvrtest::XimClientOptions options{name, "zh_CN.UTF-8"};
      options.lookup = kvrtest::TextLookup::Utf8;
      const std::string error = clients[i].Open(options);
      if (!error.empty()) {
        ReportLine(fd, "error " + error);
        return 1;
      }
      XMoveWindow(clients[i].Dpy(), clients[i].Win(), 10 + 300 * i, 10 + 200 * i);
    }
    for (const Step& s : steps) {
      XimTestClient& c = clients[s.client];
      const std::string what = s.what;
      bool done = true;
      if (what == "!reset") {
        char* left = XmbResetIC(c.Ic());
        ReportLine(fd, "reset " + Hex(left ? left : ""));
        if (left) XFree(left);
      } else if (what == "!unfocus") {
        XUnsetICFocus(c.Ic());
        done = c.AskServer();
      } else if (what == "!focus") {
        XSetICFocus(c.Ic());
        done = c.AskServer();
      } else if (what == "!spot") {
        XPoint spot{60, 70};
        XVaNestedList pre = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
        XSetICValues(c.Ic(), XNPreeditAttributes, pre, nullptr);
        XFree(pre);
        done = c.AskServer();
      } else if (what == "!take") {
        const size_t from = kvrtest::TraceSize(kvr);
        kvrtest::FocusWindow(c.Dpy(), c.Win());
        // The trace's line comes as kvr starts on the focus-in; the
        // answer to a request behind it, once kvr is done with it.
        done =
            ServeBoth(clients, [&] { return FocusInOf(kvrtest::TraceFrom(kvr, from), c.Win()); }) &&
            c.AskServer();
      } else if (what == "!destroy") {
        c.DestroyIc();
      } else {
        std::vector<kvrtest::ScriptKey> keys;
        if (!kvrtest::ParseKeyScript(what, &keys)) return 2;
        const size_t from = kvrtest::TraceSize(kvr);
        std::vector<KeySym> syms;
        for (const kvrtest::ScriptKey& k : keys) {
          c.XTestKey(k.sym, k.state);
          syms.push_back(k.sym);
        }
        done = c.ServeUntilKeysDone(trace, from, syms);
      }
      if (!done) {
        ReportLine(fd, "error kvr was not done with " + what);
        return 3;
      }
      const std::vector<kvrtest::ShownPopup> shown = kvrtest::ShownPopups(c.Dpy());
      ReportLine(fd, "popups " + std::to_string(shown.size()));
      std::string places;
      for (const kvrtest::ShownPopup& p : shown)
        places += std::to_string(p.attr.x) + "," + std::to_string(p.attr.y) + " ";
      ReportLine(fd, "places " + places);
    }
    for (XimTestClient& c : clients) ReportLine(fd, "got " + Hex(c.Received()));
    return 0;
  });
  Outcome out;
  if (!started || child.Wait(90000) != 0) {
    out.error = "client failed: " + child.Output();
    return out;
  }
  for (const std::string& l : child.Lines("got ")) out.received.push_back(Unhex(l));
  for (const std::string& l : child.Lines("reset ")) out.resets.push_back(Unhex(l));
  for (const std::string& l : child.Lines("popups ")) out.popups.push_back(std::stoi(l));
  out.places = child.Lines("places ");
  out.ok = out.received.size() == 2;
  return out;
}

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> received;  // per client, UTF-8
  std::vector<std::string> resets;
  // Steps after which the popups shown must be as many as after step 0
  // (Ctrl+Space: the bar and nothing typed).
  std::vector<size_t> panesGone;
  // After step first, a popup (the keys pane) stands at second, "x,y".
  std::vector<std::pair<size_t, const char*>> paneAt = {};
};

// The keys pane stands 12 left of and 4 below the spot.
constexpr const char* kKeysAtSpot0 = "10,48";
constexpr const char* kKeysAtSpot1 = "310,248";

// Client 0 half types "zhong" (中) and something happens to it; what it
// typed must not reach client 1, whose "beijing" is 北京, nor be finished
// in client 0 after its input was reset. Every case ends in English input.
const Case kCases[] = {
    {"FocusMovesToAnotherClient",
     {{0, "<C-space>"}, {0, "zhong"}, {1, "!take"}, {1, "bei"}, {1, "jing<space><C-space>"}},
     {"", "北京"},
     {},
     {2},
     {{1, kKeysAtSpot0}, {3, kKeysAtSpot1}}},
    {"ClientUnsetsFocusAndAnotherTypes",
     {{0, "<C-space>"}, {0, "zhong"}, {0, "!unfocus"}, {1, "beijing<space><C-space>"}},
     {"", "北京"},
     {},
     {}},
    {"ClientDestroysItsContext",
     {{0, "<C-space>"}, {0, "zhong"}, {0, "!destroy"}, {1, "beijing<space><C-space>"}},
     {"", "北京"},
     {},
     {2}},
    {"ClientResetsItsContext",
     {{0, "<C-space>"}, {0, "zhong"}, {0, "!reset"}, {0, "beijing<space><C-space>"}},
     {"北京", ""},
     {""},
     {2}},
    // The same context losing and regaining the focus keeps its keys; its
    // panes go meanwhile.
    {"SameContextRegainsTheFocus",
     {{0, "<C-space>"}, {0, "zhong"}, {0, "!unfocus"}, {0, "!focus"}, {0, "guo<space><C-space>"}},
     {"中国", ""},
     {},
     {2},
     {{1, kKeysAtSpot0}, {3, kKeysAtSpot0}}},
    // A context told the focus again, without having lost it, keeps what
    // its last word left: the word can still be re-chosen (BackSpaces
    // erase it, the next candidate follows).
    {"FocusInAgainKeepsTheReChoice",
     {{0, "<C-space>"}, {0, "nihao<space>"}, {0, "!focus"}, {0, "<R-minus><C-space>"}},
     {"你好\b\b妳好", ""},
     {},
     {}},
    // The spot of a client without the focus leaves the panes where they
    // are; the focused client's moves them.
    {"SpotOfAClientWithoutTheFocus",
     {{0, "<C-space>"}, {0, "zhong"}, {1, "!spot"}, {0, "!spot"}, {0, "<Escape><C-space>"}},
     {"", ""},
     {},
     {},
     {{2, kKeysAtSpot0}, {3, "58,84"}}},
    // The i-mode (keys go to the client as typed) is the typing of the
    // context it was entered in: another context taking the focus for a
    // while, as when the pointer crosses it, leaves it on, so Escape still
    // ends it instead of reaching the client.
    {"IModeOutlivesAnotherContextsFocus",
     {{0, "<C-space>"},
      {0, "nihao<S-space>abc"},
      {1, "!focus"},
      {1, "!unfocus"},
      {0, "!focus"},
      {0, "<Escape>"},
      {0, "de<space><C-space>"}},
     {"nihao abc的", ""},
     {},
     {}},
    // A key of another context ends it: that context types Chinese.
    {"AnotherContextsKeyEndsTheIMode",
     {{0, "<C-space>"}, {0, "nihao<S-space>abc"}, {1, "!take"}, {1, "de<space><C-space>"}},
     {"nihao abc", "的"},
     {},
     {}},
    // A switch to English input sends the half-built word as typed to the
    // client that typed it (额 chosen, "cho" not yet) and takes its panes
    // away: F12, or right Alt+O.
    {"F12SendsTheHalfBuiltWord",
     {{0, "<C-space>"}, {0, "echo<space>"}, {0, "<F12>"}, {0, "<F12><C-space>"}},
     {"额cho", ""},
     {},
     {2}},
    {"RightAltOSendsTheHalfBuiltWord",
     {{0, "<C-space>"}, {0, "echo<space>"}, {0, "<R-o>"}, {0, "<R-o><C-space>"}},
     {"额cho", ""},
     {},
     {2}},
    // A reset of the other client's context leaves this one's keys alone.
    {"OtherClientResets",
     {{0, "<C-space>"}, {0, "zhong"}, {1, "!reset"}, {0, "guo<space><C-space>"}},
     {"中国", ""},
     {""},
     {}},
};

class Focus : public testing::TestWithParam<Case> {
 protected:
  static void TearDownTestSuite() { s_kvr.reset(); }
  // A case that failed may leave kvr in Chinese input: the next gets a new kvr.
  void TearDown() override {
    if (HasFailure()) s_kvr.reset();
  }
  static kvrtest::KvrProcess* Server(std::string* why) {
    if (s_kvr && s_kvr->Running()) return s_kvr.get();
    s_kvr = std::make_unique<kvrtest::KvrProcess>();
    if (!s_kvr->Start(kvrtest::UniqueImName("KvrFocus"))) {
      *why = s_kvr->Log();
      return nullptr;
    }
    return s_kvr.get();
  }
  static std::unique_ptr<kvrtest::KvrProcess> s_kvr;
};
std::unique_ptr<kvrtest::KvrProcess> Focus::s_kvr;

std::string Show(const Outcome& o) {
  std::string s = o.error;
  for (size_t i = 0; i < o.received.size(); ++i)
    s += "\nclient " + std::to_string(i) + ": " + o.received[i];
  for (const std::string& r : o.resets) s += "\nreset: " + r;
  for (const std::string& r : o.places) s += "\nplaces: " + r;
  return s;
}

TEST_P(Focus, EachClientGetsOnlyItsOwnText) {
  const Case& c = GetParam();
  std::string why;
  kvrtest::KvrProcess* kvr = Server(&why);
  ASSERT_NE(kvr, nullptr) << why;
  const Outcome o = RunSteps(*kvr, c.steps);
  ASSERT_TRUE(o.ok) << Show(o) << "\nkvr: " << kvr->Log();
  EXPECT_EQ(o.received, c.received) << Show(o);
  EXPECT_EQ(o.resets, c.resets) << Show(o);
  ASSERT_EQ(o.popups.size(), c.steps.size());
  for (size_t step : c.panesGone)
    EXPECT_EQ(o.popups[step], o.popups[0]) << "panes still shown after step " << step << Show(o);
  for (const auto& [step, at] : c.paneAt) {
    ASSERT_LT(step, o.places.size());
    EXPECT_NE((" " + o.places[step]).find(std::string(" ") + at + " "), std::string::npos)
        << "no keys pane at " << at << " after step " << step << ": " << o.places[step];
  }
  // While keys are typed the panes are up.
  EXPECT_GT(o.popups[1], o.popups[0]);
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Kvr, Focus, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
