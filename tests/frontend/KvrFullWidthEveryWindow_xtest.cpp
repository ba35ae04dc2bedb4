// Full width and Chinese punctuation are kvr's settings, one for all its
// clients: with Chinese input switched on in one xterm, a Space, a digit
// and a comma typed as the very first keys of another window arrive in
// their full-width (or Chinese) forms, and as typed with full width off.
// The other window is a new xterm, our Xlib client or a GTK entry started
// afterwards, or an xterm that was open (and never typed into) before
// Chinese input went on. A client hands kvr its keys only once told to: at
// its first letter, or since kvr tells every context while Chinese input
// is on; before, the first Spaces of a new xterm reached it as ASCII.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <memory>
#include <ostream>
#include <string>

#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/TraceLines.h"
#include "tests/support/XTestKeys.h"

namespace {

using kvrtest::CatXterm;
using kvrtest::ClientKind;

// What the first keys of the other window are.
constexpr const char kFirstKeys[] = "<space>1,";

enum class Other {
  kNewXterm,     // started once Chinese input is on
  kXtermBefore,  // open, never typed into, before Chinese input went on
  kNewXlib,
  kNewGtk,
};

struct Case {
  const char* name;
  Other other;
  bool halfWidth;        // full width switched off (right Alt+B) in the first window
  const char* expected;  // UTF-8
};

const Case kCases[] = {
    {"NewXterm", Other::kNewXterm, false, "\u3000\uff11\uff0c"},
    {"NewXtermHalfWidth", Other::kNewXterm, true, " 1\uff0c"},
    {"XtermOpenBefore", Other::kXtermBefore, false, "\u3000\uff11\uff0c"},
    {"XtermOpenBeforeHalfWidth", Other::kXtermBefore, true, " 1\uff0c"},
    {"NewXlibClient", Other::kNewXlib, false, "\u3000\uff11\uff0c"},
    {"NewXlibClientHalfWidth", Other::kNewXlib, true, " 1\uff0c"},
    {"NewGtkEntry", Other::kNewGtk, false, "\u3000\uff11\uff0c"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FullWidthEveryWindow : public testing::TestWithParam<Case> {};

// Waits until kvr has kept (taken for itself) a press of `sym` read after
// byte `from` of its trace.
bool KeptPress(const kvrtest::KvrProcess& kvr, Display* dpy, size_t from, KeySym sym) {
  const std::string part = " type 2 code " + std::to_string(XKeysymToKeycode(dpy, sym)) + " kept";
  return kvrtest::TraceShows(
      kvr, from, [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

TEST_P(FullWidthEveryWindow, FromTheFirstKey) {
  const Case& c = GetParam();
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  Display* dpy = display.get();
  ASSERT_NE(dpy, nullptr);
  ASSERT_TRUE(kvrtest::HasXTest(dpy));
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrFullWidth"))) << kvr.Log();

  CatXterm before;
  if (c.other == Other::kXtermBefore) {
    ASSERT_TRUE(before.Start(ClientKind::XtermUtf8, kvr.Name(), "40x4+0+300"))
        << before.Diagnosis();
  }
  // Chinese input on in the first xterm: its first letter starts the
  // forwarding of its keys, then Ctrl+Space, which kvr keeps.
  CatXterm first;
  ASSERT_TRUE(first.Start(ClientKind::XtermUtf8, kvr.Name(), "40x4+0+0")) << first.Diagnosis();
  ASSERT_TRUE(kvr.Focus(dpy, first.Win())) << kvr.Log();
  size_t from = kvrtest::TraceSize(kvr);
  ASSERT_TRUE(
      kvrtest::TypeKeys(dpy, kvrtest::KeysOf("a<Return><C-space>"), kvrtest::Pace::Strokes));
  ASSERT_TRUE(KeptPress(kvr, dpy, from, XK_space)) << kvrtest::TraceFrom(kvr, from);
  ASSERT_TRUE(kvrtest::PollUntil([&] { return first.Text() == "a\n"; }, 30000)) << first.Log();
  if (c.halfWidth) {
    from = kvrtest::TraceSize(kvr);
    ASSERT_TRUE(kvrtest::TypeKeys(dpy, kvrtest::KeysOf("<R-b>"), kvrtest::Pace::Strokes));
    ASSERT_TRUE(KeptPress(kvr, dpy, from, XK_b)) << kvrtest::TraceFrom(kvr, from);
  }

  std::string got;
  switch (c.other) {
    case Other::kNewXterm:
    case Other::kXtermBefore: {
      CatXterm fresh;
      CatXterm* other = &before;
      if (c.other == Other::kNewXterm) {
        ASSERT_TRUE(fresh.Start(ClientKind::XtermUtf8, kvr.Name(), "40x4+0+300"))
            << fresh.Diagnosis();
        other = &fresh;
      }
      ASSERT_TRUE(kvr.Focus(dpy, other->Win())) << kvr.Log();
      ASSERT_TRUE(kvrtest::TypeKeys(dpy, kvrtest::KeysOf(std::string(kFirstKeys) + "<Return>"),
                                    kvrtest::Pace::Strokes));
      EXPECT_TRUE(
          kvrtest::PollUntil([&] { return other->Text().find('\n') != std::string::npos; }, 30000))
          << other->Log();
      got = other->Text();
      if (!got.empty() && got.back() == '\n') got.pop_back();
      break;
    }
    case Other::kNewXlib:
    case Other::kNewGtk: {
      const kvrtest::Typed t = kvrtest::TypeInto(
          c.other == Other::kNewXlib ? ClientKind::XlibUtf8 : ClientKind::GtkEntry, kvr.Name(),
          kFirstKeys);
      ASSERT_TRUE(t.ok) << t.diagnosis;
      got = t.bytes;
      break;
    }
  }
  EXPECT_EQ(got, c.expected) << kvrtest::Escaped(got) << "\n" << kvrtest::TraceFrom(kvr, from);
}

INSTANTIATE_TEST_SUITE_P(Windows, FullWidthEveryWindow, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
