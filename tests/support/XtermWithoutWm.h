// XtermWithoutWm.h: a case's own small screen without a window manager
// (the keyboard focus follows the pointer there), a kvr of the case's own
// and an xterm running cat on it, with the typing and waiting the cases
// need: keys at a pace, keys one at a time each once kvr has read the one
// before, and the xterm's text waited for.
//
// Include after <gtest/gtest.h> (Xlib macros).
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/TraceLines.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XvfbServer.h"

namespace kvrtest {

class XtermWithoutWm : public testing::Test {
 protected:
  static constexpr int kScreenW = 640, kScreenH = 480;

  // The screen, kvr under a name made from imPrefix, and a UTF-8 xterm at
  // geometry (xterm's -geometry).
  void StartAll(const std::string& imPrefix, const std::string& geometry) {
    ASSERT_TRUE(m_screen.Start(kScreenW, kScreenH)) << m_screen.Error();
    ASSERT_TRUE(m_kvr.Start(UniqueImName(imPrefix))) << m_kvr.Log();
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
    ASSERT_TRUE(HasXTest(m_dpy));
    ASSERT_TRUE(m_xterm.Start(ClientKind::XtermUtf8, m_kvr.Name(), geometry))
        << m_xterm.Diagnosis();
  }
  void TearDown() override {
    if (m_dpy) XCloseDisplay(m_dpy);
    m_dpy = nullptr;
    m_xterm.Process().Kill();
    m_kvr.Stop();
    m_screen.Stop();
  }

  static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void Type(const std::string& script, Pace pace = Pace::Strokes) {
    ASSERT_TRUE(TypeKeys(m_dpy, KeysOf(script), pace)) << script;
    XSync(m_dpy, False);
  }
  // Types each key once kvr has read the press of the one before; false,
  // with the key in *lost, when one never reached kvr.
  bool TypeOneByOne(const std::string& script, std::string* lost) {
    for (const ScriptKey& k : KeysOf(script)) {
      const size_t from = TraceSize(m_kvr);
      if (!XTestTap(m_dpy, k.sym, k.state)) return false;
      XSync(m_dpy, False);
      if (!TraceShows(m_kvr, from, [](const std::string& t) { return ForwardedPresses(t) > 0; })) {
        *lost = XKeysymToString(k.sym) ? XKeysymToString(k.sym) : "?";
        return false;
      }
    }
    return true;
  }
  // Waits up to 60 s for the xterm's text to be as long as want; whether
  // it is want.
  bool WaitForText(const std::string& want) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m_xterm.Text().size() < want.size() && std::chrono::steady_clock::now() < deadline)
      Sleep(50);
    return m_xterm.Text() == want;
  }

  ScreenOfItsOwn m_screen;
  KvrProcess m_kvr;
  Display* m_dpy = nullptr;
  CatXterm m_xterm;
};

}  // namespace kvrtest
