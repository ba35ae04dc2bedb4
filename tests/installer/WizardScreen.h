// WizardScreen.h: the real kvrsetup as the end-to-end tests meet it on the
// screen: its windows (the wizard, far taller than its message boxes), the
// keyboard focus, the pages, and a package laid out by the package script.
// Include after <gtest/gtest.h> (Xlib macros).
#pragma once

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FileText.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowsMayVanish.h"
#include "tests/support/XTestKeys.h"

namespace installertest {

// The wizard is far taller than a message box.
constexpr int kWizardMinHeight = 300;

// Polls ready every 50 ms for up to timeoutMs; whether it came true.
inline bool WaitUntil(const std::function<bool()>& ready, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return ready();
}

// The shown top-level window of kvrsetup that is (or is not) the wizard;
// windows in skip (another program's, shown before kvrsetup started) are
// none of it. 0 when there is none.
inline Window Popup(Display* dpy, bool wizard, const std::set<Window>& skip = {}) {
  for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(dpy))
    if (!skip.count(p.window) && (p.attr.height >= kWizardMinHeight) == wizard) return p.window;
  return 0;
}

// The shown override-redirect windows now: what a test passes to Popup as
// skip before it starts kvrsetup.
inline std::set<Window> ShownNow(Display* dpy) {
  std::set<Window> out;
  for (const kvrtest::ShownPopup& p : kvrtest::ShownPopups(dpy)) out.insert(p.window);
  return out;
}

// The top-level window that holds the keyboard focus, 0 for none.
inline Window FocusTop(Display* dpy) {
  const kvrtest::WindowsMayVanish vanishing(dpy);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  const Window root = DefaultRootWindow(dpy);
  while (focus && focus != PointerRoot && focus != root) {
    Window r = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, focus, &r, &parent, &kids, &n)) return 0;
    if (kids) XFree(kids);
    if (parent == root) return focus;
    focus = parent;
  }
  return 0;
}

// The message box of kvrsetup that holds the focus, once it does (60 s at
// most), none of skip; 0 when none came.
inline Window FocusedBox(Display* dpy, const std::set<Window>& skip = {}) {
  Window box = 0;
  WaitUntil(
      [&] {
        box = Popup(dpy, false, skip);
        return box && FocusTop(dpy) == box;
      },
      60000);
  return box && FocusTop(dpy) == box ? box : 0;
}

// Clicks the leftmost (Yes) or the rightmost (No) shown child of a box,
// with real pointer events; false when the box shows none.
inline bool ClickBoxButton(Display* dpy, Window box, bool leftmost) {
  std::vector<kvrtest::ScreenWin> kids;
  WaitUntil([&] { return !(kids = kvrtest::ViewableChildren(dpy, box)).empty(); }, 10000);
  if (kids.empty()) return false;
  const kvrtest::ScreenWin* pick = &kids[0];
  for (const kvrtest::ScreenWin& k : kids)
    if (leftmost ? k.x < pick->x : k.x > pick->x) pick = &k;
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(dpy, box, DefaultRootWindow(dpy), pick->x + pick->width / 2,
                        pick->y + pick->height / 2, &x, &y, &child);
  kvrtest::ClickRootAt(dpy, x, y);
  return true;
}

// The mapped children of a window: a page of the wizard.
inline std::set<Window> MappedChildren(Display* dpy, Window w) {
  std::set<Window> out;
  const kvrtest::WindowsMayVanish vanishing(dpy);
  Window r = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, w, &r, &parent, &kids, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable) out.insert(kids[i]);
  }
  if (kids) XFree(kids);
  return out;
}

// The wizard's template (dialog 113 of kvrsetup.rc) in dialog units, and
// the points of page 0's check box "for all users" and of Next in it.
constexpr int kWizardUnitsW = 316, kWizardUnitsH = 220;
constexpr double kAllUsersX = 10, kAllUsersY = 35, kNextX = 160, kNextY = 205;

// Walks the wizard's three pages with Return (the installation follows);
// log: kvrsetup's, said when a page stays. atPage, when given, looks at
// each page before it is left. The wizard has the focus (60 s at most);
// only root starts on "for all users", whose check box goes off first.
// With byClick another window has the focus (a window manager gave it to
// its own) and the user gives it to the wizard with a click on page 0: root
// on "for all users" (it goes off), another user on Next.
inline void InstallThroughTheWizard(Display* dpy, Window wizard, const std::string& log,
                                    const std::function<void(int page)>& atPage = nullptr,
                                    bool byClick = false) {
  int first = 0;
  if (byClick) {
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy, wizard, &a));
    const kvrtest::ScreenDialog d({wizard, a.x, a.y, a.width, a.height}, kWizardUnitsW,
                                  kWizardUnitsH);
    if (geteuid() != 0) {
      if (atPage) atPage(0);
      first = 1;
    }
    const std::set<Window> shown = MappedChildren(dpy, wizard);
    kvrtest::ClickRootAt(dpy, d.RootX(first ? kNextX : kAllUsersX),
                         d.RootY(first ? kNextY : kAllUsersY));
    if (first) {
      ASSERT_TRUE(WaitUntil([&] { return MappedChildren(dpy, wizard) != shown; }, 20000))
          << kvrtest::ReadFileText(log);
    }
  }
  ASSERT_TRUE(WaitUntil([&] { return FocusTop(dpy) == wizard; }, 60000));
  if (geteuid() == 0 && !byClick) {
    ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_space));
  }
  for (int page = first; page < 3; ++page) {
    SCOPED_TRACE(page);
    const std::set<Window> shown = MappedChildren(dpy, wizard);
    if (atPage) atPage(page);
    ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Return));
    XSync(dpy, False);
    ASSERT_TRUE(WaitUntil([&] { return MappedChildren(dpy, wizard) != shown; }, 20000))
        << kvrtest::ReadFileText(log);
  }
}

// Appends dir to the display's font path, as the launch scripts do;
// whether the path holds it then.
inline bool AddFontDir(Display* dpy, const std::string& dir) {
  int n = 0;
  char** path = XGetFontPath(dpy, &n);
  std::vector<char*> dirs(path, path + n);
  dirs.push_back(const_cast<char*>(dir.c_str()));
  XSetFontPath(dpy, dirs.data(), static_cast<int>(dirs.size()));
  XFreeFontPath(path);
  XSync(dpy, False);
  int m = 0;
  char** now = XGetFontPath(dpy, &m);
  bool found = false;
  for (int i = 0; i < m; ++i) found = found || std::string(now[i]).find(dir) == 0;
  XFreeFontPath(now);
  return found;
}

// The display's font path as it was, put back when the object goes: a
// font directory a case added lies in its scratch folder, and the server
// refuses any later path that names a directory gone.
class FontPathKept {
 public:
  explicit FontPathKept(Display* dpy) : m_dpy(dpy) {
    int n = 0;
    char** path = XGetFontPath(dpy, &n);
    m_dirs.assign(path, path + n);
    XFreeFontPath(path);
  }
  ~FontPathKept() {
    std::vector<char*> dirs;
    for (std::string& d : m_dirs) dirs.push_back(d.data());
    XSetFontPath(m_dpy, dirs.data(), static_cast<int>(dirs.size()));
    XSync(m_dpy, False);
  }
  FontPathKept(const FontPathKept&) = delete;
  FontPathKept& operator=(const FontPathKept&) = delete;

 private:
  Display* m_dpy;  // borrowed: the display outlives this object
  std::vector<std::string> m_dirs;
};

// Lays out the installation package at dir with the package script, from
// the built distribution; whether the script succeeded.
inline bool LayOutPackage(const std::string& dir) {
  const std::string layout = "cmake -DDIST=" + kvrtest::DistDir() + " -DOUT=" + dir + " -P " +
                             kvrtest::SourceDir() + "/installer/MakePackage.cmake >/dev/null";
  return std::system(layout.c_str()) == 0;
}

}  // namespace installertest
