// The first word typed into a client started while Chinese input is on
// (switched on in another window: the input mode is kvr's, shared by all
// its clients), on a loaded machine: the client has not heard from kvr
// before its first key, which starts the forwarding of its keys, and the
// keys typed right behind it must reach kvr too, never the application.
// A GTK 3 entry (zenity through GTK's XIM input module, whose own event
// queue runs ahead of Xlib's), xterm and Chromium (GTK's XIM module too,
// and a browser's own round trips before its first key reaches it), each
// new for every round, at a typist's pace and as a burst.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TraceLines.h"
#include "tests/support/WindowsMayVanish.h"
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

// Chinese input, switched on in an xterm of its own, which then goes.
void SwitchOnChineseInAnotherWindow(const kvrtest::KvrProcess& kvr) {
  CatXterm other;
  ASSERT_TRUE(other.Start(ClientKind::XtermUtf8, kvr.Name(), "30x4+600+600")) << other.Diagnosis();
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
  ASSERT_NO_FATAL_FAILURE(SwitchOnChineseInAnotherWindow(kvr));
  const CpuLoad load;
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    const kvrtest::Typed t = kvrtest::TypeInto(c.kind, kvr.Name(), "zhong<space>", c.pace);
    ASSERT_TRUE(t.ok) << t.diagnosis;
    EXPECT_EQ(t.bytes, "中") << "round " << round << ": " << kvrtest::Escaped(t.bytes)
                             << "\nkvr: " << kvr.Log();
  }
}

// Chinese input switched on by a client of its own, then type(c) run in a
// new client whose keys come from a queue of its own (a browser reads X on
// a connection of its own and hands its keys to GTK's input method);
// answers what the client received before a Tab typed after the keys
// came back.
std::string TypedThroughOwnQueue(const kvrtest::KvrProcess& kvr,
                                 const std::function<void(XimTestClient&)>& type) {
  ChildProcess switcher;
  EXPECT_TRUE(switcher.Start([&](int fd) {
    alarm(60);
    XimTestClient other;
    if (!kvrtest::OpenInChineseInput(other, kvr.Name(), fd)) return 1;
    ReportLine(fd, "chinese");
    return 0;
  }));
  EXPECT_EQ(switcher.Wait(60000), 0) << switcher.Output();
  ChildProcess typist;
  EXPECT_TRUE(typist.Start([&](int fd) {
    alarm(60);
    XimTestClient c;
    const std::string error = c.Open({kvr.Name(), "zh_CN.UTF-8"});
    if (!error.empty()) {
      ReportLine(fd, "error " + error);
      return 1;
    }
    // Typed into once kvr has taken the focus-in the focus brings.
    const size_t from = kvrtest::TraceSize(kvr);
    kvrtest::FocusWindow(c.Dpy(), c.Win());
    c.Serve(30000,
            [&] { return kvrtest::TraceFrom(kvr, from).find(" focus-in ") != std::string::npos; });
    if (!c.AskServer()) return 3;
    type(c);
    // A Tab after the word (Chinese input with nothing typed hands it
    // back) comes back after all kvr made of the keys.
    kvrtest::XTestKey(c.Dpy(), XK_Tab, 0, true);
    kvrtest::XTestKey(c.Dpy(), XK_Tab, 0, false);
    XSync(c.Dpy(), False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
    while (std::chrono::steady_clock::now() < deadline &&
           (c.Received().empty() || c.Received().back() != '\t')) {
      c.HandleQueuedInOwnQueue();
      usleep(5 * 1000);
    }
    std::string got = c.Received();
    if (got.empty() || got.back() != '\t') return 4;
    got.pop_back();
    ReportLine(fd, "got " + kvrtest::Hex(got));
    return 0;
  }));
  EXPECT_EQ(typist.Wait(60000), 0) << typist.Output();
  const std::vector<std::string> got = typist.Lines("got ");
  EXPECT_EQ(got.size(), 1u) << typist.Output();
  return got.empty() ? "" : kvrtest::Unhex(got[0]);
}

void Tap(Display* dpy, KeySym sym) {
  kvrtest::XTestKey(dpy, sym, 0, true);
  kvrtest::XTestKey(dpy, sym, 0, false);
}

// The keys right behind the first one reach the client's filter before
// anything kvr sends back: taken off its queue together with kvr's answer
// to the first letter, they go through the filter ahead of an event Xlib
// puts back for that answer. Typed: "z", then, once kvr has answered it,
// "hong" and Space; the word is 中, whole.
TEST(FirstWordOwnQueue, ArrivesWholeWhenTheClientsKeysComeFromAQueueOfItsOwn) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrFirstWordQueue"))) << kvr.Log();
  const std::string got = TypedThroughOwnQueue(kvr, [](XimTestClient& c) {
    Tap(c.Dpy(), XK_z);
    XSync(c.Dpy(), False);
    c.HandleQueuedInOwnQueue();
    // kvr's answer to the first letter arrives meanwhile, unread.
    usleep(500 * 1000);
    for (KeySym sym : {XK_h, XK_o, XK_n, XK_g, XK_space}) Tap(c.Dpy(), sym);
    XSync(c.Dpy(), False);
  });
  EXPECT_EQ(got, "中") << kvrtest::Escaped(got) << "\nkvr: " << kvr.Log();
}

// The word's Return after the word, as Chromium under load gets it: the
// commit arrives while the space's release still waits in the client's
// queue, and Xlib takes that release for the commit's event; the event
// itself then reaches the filter as if typed and goes to kvr, and Return
// is typed a moment later. The event must come back after the Return has
// gone through the filter: come back first, Xlib took the Return for it
// and the Return reached the application before the word.
TEST(FirstWordOwnQueue, TheReturnTypedAfterTheWordComesAfterIt) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrReturnQueue"))) << kvr.Log();
  const std::string got = TypedThroughOwnQueue(kvr, [](XimTestClient& c) {
    for (KeySym sym : {XK_z, XK_h, XK_o, XK_n, XK_g}) Tap(c.Dpy(), sym);
    kvrtest::XTestKey(c.Dpy(), XK_space, 0, true);
    XSync(c.Dpy(), False);
    c.HandleQueuedInOwnQueue();
    // The commit arrives meanwhile, unread.
    usleep(300 * 1000);
    kvrtest::XTestKey(c.Dpy(), XK_space, 0, false);
    XSync(c.Dpy(), False);
    c.HandleQueuedInOwnQueue();  // the commit, then the release taken for its event
    c.HandleQueuedInOwnQueue();  // the event, forwarded to kvr
    usleep(20 * 1000);
    Tap(c.Dpy(), XK_Return);
    XSync(c.Dpy(), False);
  });
  EXPECT_EQ(got, "中\r") << kvrtest::Escaped(got) << "\nkvr: " << kvr.Log();
}

INSTANTIATE_TEST_SUITE_P(Kvr, FirstWord, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// Chromium, started anew for each word on kvr through GTK's XIM module,
// shows a page whose textarea takes the focus by itself and copies what it
// holds into the page's title, percent-encoded, which Chromium puts into
// its window's title: the test reads the text there, with no other way
// into the browser.
class ChromiumPage {
 public:
  ~ChromiumPage() { Stop(); }

  // Starts the browser and waits until its window shows the page; false,
  // with Diagnosis(), when it does not come up.
  bool Start(const std::string& imName) {
    static int serial = 0;
    m_mark = "kvrtest-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    const std::string page = m_dir.File("page.html");
    kvrtest::WriteFileText(
        page, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + m_mark +
                  " []</title></head><body><textarea autofocus rows=\"4\" cols=\"30\" "
                  "oninput=\"document.title='" +
                  m_mark + " ['+encodeURIComponent(this.value)+']'\"></textarea></body></html>\n");
    if (!m_browser.Exec({"chromium", "--no-sandbox", "--user-data-dir=" + m_dir.File("profile"),
                         "--no-first-run", "--no-default-browser-check", "--disable-gpu",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--password-store=basic", "--ozone-platform=x11",
                         "--window-position=0,0", "--window-size=600,400", "file://" + page},
                        {{"LC_ALL", "zh_CN.UTF-8"},
                         {"LANG", "zh_CN.UTF-8"},
                         {"GTK_IM_MODULE", "xim"},
                         {"XMODIFIERS", "@im=" + imName},
                         {"NO_AT_BRIDGE", "1"}},
                        LogPath())) {
      m_diagnosis = "cannot start chromium";
      return false;
    }
    m_dpy = XOpenDisplay(nullptr);
    if (!m_dpy) {
      m_diagnosis = "cannot open the display";
      return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string text;
    while (!FindWindow(&text) && std::chrono::steady_clock::now() < deadline &&
           !m_browser.Exited()) {
      Sleep(100);
    }
    if (m_win == None) {
      m_diagnosis = "chromium did not show the page: " + kvrtest::ReadFileText(LogPath());
      return false;
    }
    return true;
  }

  Display* Dpy() const { return m_dpy; }
  Window Win() const { return m_win; }

  // What the textarea holds once it ends with a line end, or after a
  // while when it never does (a letter that went past kvr may leave the
  // word after it).
  std::string TextOnceLineEnds() {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!(FindWindow(&text) && !text.empty() && text.back() == '\n') &&
           std::chrono::steady_clock::now() < deadline) {
      Sleep(50);
    }
    return text;
  }

  const std::string& Diagnosis() const { return m_diagnosis; }

 private:
  std::string LogPath() const { return m_dir.File("log"); }

  // The browser's top-level window, found by the page's title, and the
  // textarea's text it shows.
  bool FindWindow(std::string* text) {
    kvrtest::WindowsMayVanish mayVanish(m_dpy);
    const Atom netName = XInternAtom(m_dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(m_dpy, "UTF8_STRING", False);
    const std::string prefix = m_mark + " [";
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (!XQueryTree(m_dpy, DefaultRootWindow(m_dpy), &root, &parent, &children, &count))
      return false;
    for (unsigned i = 0; i < count && !found; ++i) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(m_dpy, children[i], netName, 0, 4096, False, utf8, &type, &format,
                             &items, &after, &data) == Success &&
          data && format == 8) {
        const std::string title(reinterpret_cast<char*>(data), items);
        const size_t end = title.find(']', prefix.size());
        XWindowAttributes wa;
        if (title.compare(0, prefix.size(), prefix) == 0 && end != std::string::npos &&
            XGetWindowAttributes(m_dpy, children[i], &wa) && wa.map_state == IsViewable) {
          m_win = children[i];
          *text = PercentDecoded(title.substr(prefix.size(), end - prefix.size()));
          found = true;
        }
      }
      if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
  }

  static std::string PercentDecoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '%' && i + 2 < s.size()) {
        out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
      } else {
        out += s[i];
      }
    }
    return out;
  }

  void Stop() {
    if (m_browser.Running()) {
      m_browser.Kill(SIGTERM);
      m_browser.Wait(10000);
    }
    if (m_dpy) XCloseDisplay(m_dpy);
    m_dpy = nullptr;
  }

  kvrtest::ScratchDir m_dir;
  ChildProcess m_browser;
  std::string m_mark;
  Display* m_dpy = nullptr;
  Window m_win = None;
  std::string m_diagnosis;
};

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t at = 0;
  while (at <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', at), dirs.size());
    if (end > at && access((dirs.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0)
      return true;
    at = end + 1;
  }
  return false;
}

class FirstWordInChromium : public testing::TestWithParam<Pace> {};

// Under load the browser's filter used to take the word's Return (or the
// space's release) for the commit's event, and forward that event to kvr
// as if typed: the Return reached the page before the word ("\n中").
TEST_P(FirstWordInChromium, ArrivesWholeInANewBrowser) {
  if (!OnPath("chromium"))
    GTEST_SKIP() << "chromium is not installed: the browser's case is left out";
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrFirstWordChromium"))) << kvr.Log();
  ASSERT_NO_FATAL_FAILURE(SwitchOnChineseInAnotherWindow(kvr));
  const CpuLoad load;
  std::vector<kvrtest::ScriptKey> keys;
  ASSERT_TRUE(kvrtest::ParseKeyScript("zhong<space><Return>", &keys));
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    ChromiumPage browser;
    ASSERT_TRUE(browser.Start(kvr.Name())) << browser.Diagnosis();
    // No window manager gives the browser the focus: the test does, and
    // the textarea has it within the page. The keys come a moment later,
    // as after a click (as for the GTK entry above).
    kvrtest::FocusWindow(browser.Dpy(), browser.Win());
    Sleep(300);
    ASSERT_TRUE(kvrtest::TypeKeys(browser.Dpy(), keys, GetParam()));
    XSync(browser.Dpy(), False);
    const std::string text = browser.TextOnceLineEnds();
    EXPECT_EQ(text, "中\n") << "round " << round << ": " << kvrtest::Escaped(text)
                            << "\nkvr: " << kvr.Log() << "\nkvr's trace:\n"
                            << kvrtest::ReadFileText(kvr.TracePath());
  }
}

INSTANTIATE_TEST_SUITE_P(Kvr, FirstWordInChromium, testing::Values(Pace::Strokes, Pace::Burst),
                         [](const testing::TestParamInfo<Pace>& info) {
                           return std::string(info.param == Pace::Strokes ? "Strokes" : "Burst");
                         });

}  // namespace
