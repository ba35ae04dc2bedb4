// SetupDisplay.h: the display an end-to-end test of kvrsetup runs on, with
// XTest, and openbox managing it when the case asks for a window manager.
// Include after <gtest/gtest.h> (Xlib macros).
#pragma once

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/ClientWindows.h"
#include "tests/support/FileText.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XTestKeys.h"

namespace installertest {

class SetupDisplay {
 public:
  // Opens the display DISPLAY names and, with windowManager, starts openbox
  // on it (its config and log in scratch, which must outlive this). Fails
  // the test when the display or its XTest is missing or openbox does not
  // manage the screen; skips it where openbox is not installed, so the
  // caller returns when the test IsSkipped().
  void Open(bool windowManager, const kvrtest::ScratchDir& scratch) {
    m_display.reset(XOpenDisplay(nullptr));
    ASSERT_NE(m_display.get(), nullptr);
    ASSERT_TRUE(kvrtest::HasXTest(m_display.get()));
    if (!windowManager) return;
    if (std::system("command -v openbox >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "openbox is not installed";
    std::string why;
    ASSERT_TRUE(kvrtest::StartOpenbox(m_display.get(), m_wm, scratch.File("config"),
                                      scratch.File("openbox.log"), &why))
        << why << ": " << kvrtest::ReadFileText(scratch.File("openbox.log"));
  }
  Display* Get() const { return m_display.get(); }

 private:
  // Closed after openbox has ended (members end in reverse order).
  std::unique_ptr<Display, int (*)(Display*)> m_display{nullptr, XCloseDisplay};
  kvrtest::ChildProcess m_wm;
};

}  // namespace installertest
