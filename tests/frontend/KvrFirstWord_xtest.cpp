// The first word typed into a client started while Chinese input is on
// (switched on in another window: the input mode is kvr's, shared by all
// its clients), on a loaded machine: the client has not heard from kvr
// before its first key, which starts the forwarding of its keys, and the
// keys typed right behind it must reach kvr too, never the application.
// A GTK 3 entry (zenity through GTK's XIM input module, whose own event
// queue runs ahead of Xlib's) and xterm, each new for every round, at a
// typist's pace and as a burst.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XimTestClient.h"

namespace {

using kvrtest::CatXterm;
using kvrtest::ChildProcess;
using kvrtest::ClientKind;
using kvrtest::Pace;
using kvrtest::ReportLine;
using kvrtest::XimTestClient;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Busy processes, two for each processor of the machine, each ending
// by itself after a minute at most; killed with the object.
class CpuLoad {
 public:
  CpuLoad() {
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < 2 * (cpus > 0 ? cpus : 1); ++i) {
      m_spinners.push_back(std::make_unique<ChildProcess>());
      m_spinners.back()->Start([](int) {
        alarm(60);
        for (volatile unsigned long n = 0;; n = n + 1) {}
        return 0;
      });
    }
  }

 private:
  std::vector<std::unique_ptr<ChildProcess>> m_spinners;
};

struct Case {
  const char* name;
  ClientKind kind;
  Pace pace;
};

const Case kCases[] = {
    {"GtkEntryStrokes", ClientKind::GtkEntry, Pace::Strokes},
    {"GtkEntryBurst", ClientKind::GtkEntry, Pace::Burst},
    {"XtermStrokes", ClientKind::XtermUtf8, Pace::Strokes},
    {"XtermBurst", ClientKind::XtermUtf8, Pace::Burst},
};

class FirstWord : public testing::TestWithParam<Case> {};

TEST_P(FirstWord, ArrivesWholeInANewClient) {
  const Case& c = GetParam();
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrFirstWord"))) << kvr.Log();
  // Chinese input, switched on in another window.
  {
    CatXterm other;
    ASSERT_TRUE(other.Start(ClientKind::XtermUtf8, kvr.Name(), "30x4+600+600"))
        << other.Diagnosis();
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    Sleep(300);
    kvrtest::FocusWindow(dpy, other.Win());
    std::vector<kvrtest::ScriptKey> keys;
    ASSERT_TRUE(kvrtest::ParseKeyScript("a<Return><C-space>", &keys));
    ASSERT_TRUE(kvrtest::TypeKeys(dpy, keys, Pace::Strokes));
    XSync(dpy, False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (other.Text() != "a\n" && std::chrono::steady_clock::now() < deadline) Sleep(50);
    ASSERT_EQ(other.Text(), "a\n") << other.Log();
    Sleep(300);
    XCloseDisplay(dpy);
  }
  const CpuLoad load;
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    const kvrtest::Typed t = kvrtest::TypeInto(c.kind, kvr.Name(), "zhong<space>", c.pace);
    ASSERT_TRUE(t.ok) << t.diagnosis;
    EXPECT_EQ(t.bytes, "中") << "round " << round << ": " << kvrtest::Escaped(t.bytes)
                             << "\nkvr: " << kvr.Log();
  }
}

// The keys right behind the first one reach the client's filter before
// anything kvr sends back: taken off its queue together with kvr's answer
// to the first letter, they go through the filter ahead of an event Xlib
// puts back for that answer. Typed: "z", then, once kvr has answered it,
// "hong" and Space; the word is 中, whole.
TEST(FirstWordOwnQueue, ArrivesWholeWhenTheClientsKeysComeFromAQueueOfItsOwn) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrFirstWordQueue"))) << kvr.Log();
  ChildProcess switcher;
  ASSERT_TRUE(switcher.Start([&](int fd) {
    alarm(60);
    XimTestClient other;
    if (!kvrtest::OpenInChineseInput(other, kvr.Name(), fd)) return 1;
    ReportLine(fd, "chinese");
    return 0;
  }));
  ASSERT_EQ(switcher.Wait(60000), 0) << switcher.Output();
  ChildProcess typist;
  ASSERT_TRUE(typist.Start([&](int fd) {
    alarm(60);
    XimTestClient c;
    const std::string error = c.Open({kvr.Name(), "zh_CN.UTF-8"});
    if (!error.empty()) {
      ReportLine(fd, "error " + error);
      return 1;
    }
    kvrtest::FocusWindow(c.Dpy(), c.Win());
    c.ServeUntilQuiet(300);
    auto tap = [&](KeySym sym) {
      kvrtest::XTestKey(c.Dpy(), sym, 0, true);
      kvrtest::XTestKey(c.Dpy(), sym, 0, false);
    };
    tap(XK_z);
    XSync(c.Dpy(), False);
    c.HandleQueuedInOwnQueue();
    // kvr's answer to the first letter arrives meanwhile, unread.
    usleep(500 * 1000);
    for (KeySym sym : {XK_h, XK_o, XK_n, XK_g, XK_space}) tap(sym);
    XSync(c.Dpy(), False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    size_t seen = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      c.HandleQueuedInOwnQueue();
      if (c.Received().size() != seen) {
        seen = c.Received().size();
        continue;
      }
      if (!c.Received().empty()) {
        c.ServeUntilQuiet(500);
        break;
      }
      usleep(20 * 1000);
    }
    ReportLine(fd, "got " + kvrtest::Hex(c.Received()));
    return 0;
  }));
  ASSERT_EQ(typist.Wait(60000), 0) << typist.Output();
  const std::vector<std::string> got = typist.Lines("got ");
  ASSERT_EQ(got.size(), 1u) << typist.Output();
  EXPECT_EQ(kvrtest::Unhex(got[0]), "中")
      << kvrtest::Escaped(kvrtest::Unhex(got[0])) << "\nkvr: " << kvr.Log();
}

INSTANTIATE_TEST_SUITE_P(Kvr, FirstWord, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
