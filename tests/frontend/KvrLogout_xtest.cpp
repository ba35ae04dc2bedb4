// The usual end of kvr: the X server goes away when the user logs out. kvr
// runs on an Xvfb of its own, which the test then stops: kvr saves its
// settings and its lexicon without the display and exits with status 1.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/XvfbServer.h"

namespace {

using kvrtest::ClientKind;

// DISPLAY names another server while an object lives (the clients that
// TypeInto starts take it from the environment).
class DisplayFor {
 public:
  explicit DisplayFor(const std::string& name) {
    const char* was = std::getenv("DISPLAY");
    m_had = was != nullptr;
    if (was) m_was = was;
    setenv("DISPLAY", name.c_str(), 1);
  }
  ~DisplayFor() {
    if (m_had) {
      setenv("DISPLAY", m_was.c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  DisplayFor(const DisplayFor&) = delete;
  DisplayFor& operator=(const DisplayFor&) = delete;

 private:
  bool m_had = false;
  std::string m_was;
};

TEST(KvrLogout, TheLostDisplaySavesTheProfileAndTheLexiconAndExitsOne) {
  // The fonts the shared server of the tests has.
  const std::string fonts = kvrtest::DistDir() + "/fonts," + "/usr/share/fonts/X11/misc,built-ins";
  kvrtest::XvfbServer own;
  ASSERT_TRUE(own.Start(1024, 768, {"-fp", fonts})) << own.Error();
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Prepare()) << kvr.Log();
  const std::string shippedProfile = kvrtest::ReadFileText(kvr.File("kvr.ini"));
  ASSERT_TRUE(
      kvr.Start(kvrtest::UniqueImName("KvrLogout"), 60000, {{"DISPLAY", own.DisplayName()}}))
      << kvr.Log();
  {
    const DisplayFor onOwn(own.DisplayName());
    // Chinese input on, and a phrase built from two characters: it waits
    // for the lexicon until the next key or the end of the session.
    const kvrtest::Typed got = kvrtest::TypeInto(ClientKind::XlibUtf8, kvr.Name(),
                                                 "<C-space>wokuai<Return><space><space>");
    ASSERT_TRUE(got.ok) << got.diagnosis << kvr.Log();
    ASSERT_EQ(got.bytes, "我快");
  }
  // What the session end writes must come from it.
  ASSERT_EQ(std::remove(kvr.File("kvr.ini").c_str()), 0);
  own.Stop();
  const int status = kvr.WaitExit(30000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status << "\n"
                                                             << kvr.Log();
  const std::string profile = kvrtest::ReadFileText(kvr.File("kvr.ini"));
  EXPECT_NE(profile.find("[Config]"), std::string::npos) << profile;
  // Chinese input was on when the display went.
  EXPECT_NE(profile.find("InputMode=0"), std::string::npos) << profile;

  // The next session, on the tests' own server, knows the phrase.
  if (shippedProfile.empty()) {
    std::remove(kvr.File("kvr.ini").c_str());
  } else {
    kvrtest::WriteFileText(kvr.File("kvr.ini"), shippedProfile);
  }
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrLogout"))) << kvr.Log();
  const kvrtest::Typed got =
      kvrtest::TypeInto(ClientKind::XlibUtf8, kvr.Name(), "<C-space>wokuai<space><C-space>");
  ASSERT_TRUE(got.ok) << got.diagnosis;
  EXPECT_EQ(got.bytes, "我快") << kvr.Log();
}

}  // namespace
