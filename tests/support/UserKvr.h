// UserKvr.h: kvr as another user runs it (root's tests only): from a
// program folder of the test's choosing, as a given user, on a given
// display, its standard output and error in a log of its own (outside the
// folder, which may be full or not writable), stopped by its process id.
// And the long bar's method cell, whose click switches the input method
// and files what was learned, with the box that says it could not be
// saved.
//
// Include after <gtest/gtest.h> (Xlib macros).
#pragma once

#include <X11/Xlib.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/BarClicks.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/Screenshot.h"

namespace kvrtest {

// The number of times text occurs in log.
inline int Count(const std::string& log, const std::string& text) {
  int n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

// A user as kvr names one: the user's name, the number when it has none.
inline std::string UserName(uid_t uid) {
  const passwd* pw = getpwuid(uid);
  return pw ? std::string(pw->pw_name) : std::to_string(uid);
}

// How kvr names the kvr that holds its folder, in its start line and its
// box: "process <pid>, user <user>".
inline std::string HolderText(pid_t pid, uid_t uid) {
  return "process " + std::to_string(pid) + ", user " + UserName(uid);
}

// One user's kvr from a folder, on one display, stopped by its process id.
// uid 0 runs it as root itself.
class UserKvr {
 public:
  UserKvr(const std::string& folder, const std::string& logPath, uid_t uid,
          const std::string& display)
      : m_folder(folder),
        m_log(logPath),
        m_uid(uid),
        m_display(display),
        m_name(UniqueImName("User")) {}

  // Runs kvr and waits until it serves; false with the log when it does not.
  bool Start() {
    const std::string prog = m_folder + "/kvr", log = m_log, display = m_display, name = m_name;
    const uid_t uid = m_uid;
    std::remove(log.c_str());
    if (!m_child.Start([=](int) {
          const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
          if (out >= 0) dup2(out, 1), dup2(out, 2);
          if (uid != 0 && (setgid(uid) != 0 || setuid(uid) != 0)) return 126;
          setenv("DISPLAY", display.c_str(), 1);
          setenv("XMODIFIERS", ("@im=" + name).c_str(), 1);
          setenv("HOME", "/nonexistent", 1);
          execl(prog.c_str(), prog.c_str(), static_cast<char*>(nullptr));
          return 127;
        }))
      return false;
    Display* dpy = XOpenDisplay(m_display.c_str());
    if (!dpy) return false;
    bool up = false;
    for (int i = 0; i < 1200 && !up && !m_child.Exited(); ++i) {
      up = ImServerReady(dpy, m_name);
      if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(dpy);
    return up;
  }
  // Types script into a new client on this kvr's display; what it received.
  std::string Type(const std::string& script) {
    const std::string before = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", m_display.c_str(), 1);
    const Typed typed = TypeInto(ClientKind::XlibUtf8, m_name, script);
    setenv("DISPLAY", before.c_str(), 1);
    EXPECT_TRUE(typed.ok) << typed.diagnosis << "\n" << Log();
    return typed.bytes;
  }
  // SIGTERM, the end of a session: kvr saves what it may and ends cleanly.
  void Stop(const std::string& what) {
    m_child.Kill(SIGTERM);
    ExpectCleanEnd(what, m_child.Wait(30000), m_log);
  }
  void KillHard() { m_child.Kill(9); }
  // The process kvr runs as (the child execs it).
  pid_t Pid() const { return m_child.Pid(); }
  std::string Log() const { return ReadFileText(m_log); }
  const std::string& DisplayName() const { return m_display; }

 private:
  std::string m_folder, m_log;
  uid_t m_uid;
  std::string m_display, m_name;
  ChildProcess m_child;
};

// The long bar (a profile with ShortBar=0 asks for it): the method cell
// lies at x 103 to 134.
constexpr int kLongBarW = 340, kLongBarH = 26, kMethodCellX = 118;

// The one shown long bar of dpy; None until it shows (up to 10 s).
inline Window LongBar(Display* dpy) {
  for (int i = 0; i < 200; ++i) {
    const std::vector<Window> bars = ShownWindowsOfSize(dpy, kLongBarW, kLongBarH);
    if (bars.size() == 1) return bars[0];
    SleepMs(50);
  }
  return None;
}

// The method cell as drawn: it shows which method is on.
inline std::vector<uint32_t> MethodCell(Display* dpy, Window bar) {
  const Pixels p = Grab(dpy, bar, 134, kLongBarH);
  std::vector<uint32_t> out;
  for (int y = 2; y < p.h - 2; ++y)
    for (int x = 104; x < p.w; ++x) out.push_back(p.At(x, y));
  return out;
}

// Waits up to 10 s until the method cell is drawn as want (equal) or as
// anything but want.
inline bool WaitMethodCell(Display* dpy, Window bar, const std::vector<uint32_t>& want,
                           bool equal) {
  for (int i = 0; i < 200; ++i) {
    if ((MethodCell(dpy, bar) == want) == equal) return true;
    SleepMs(50);
  }
  return false;
}

// A click on the bar's method cell, sent to the bar's window.
inline void ClickMethodCell(Display* dpy, Window bar) {
  ClickWindowAt(dpy, bar, kMethodCellX, 10);
  XSync(dpy, False);
}

// Clicks the box's one button (OK) with real pointer events and waits for
// the box to go; whether it went.
inline bool CloseBox(Display* dpy, const ScreenWin& box) {
  const std::vector<ScreenWin> buttons = ViewableChildren(dpy, box.w);
  if (buttons.size() != 1) return false;
  ClickRootAt(dpy, box.x + buttons[0].x + buttons[0].width / 2,
              box.y + buttons[0].y + buttons[0].height / 2);
  return WaitWinGone(dpy, box.w);
}

}  // namespace kvrtest
