// Two users' kvr on two displays from one writable program folder, each
// learning a phrase. The first to start saves into the folder; the second
// learns for its session only and says so once on stderr. Before, each
// saved the lexicon it had loaded: the store of one beside an index of
// the other (a damaged index at the next start), or the first one's
// phrase lost to the second one's save. Then: the next start finds no
// damage and knows the first one's phrase, and a kill -9 of the kvr that
// holds the folder lets the next kvr save into it. Running kvr as other
// users needs root: elsewhere the test skips.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XvfbServer.h"

namespace {

using kvrtest::ClientKind;

constexpr uid_t kFirstUser = 65534;   // nobody
constexpr uid_t kSecondUser = 65533;  // a user of no name: two sessions
const char kGuestLine[] = "another kvr saves into ";

// The number of times text occurs in log.
int Count(const std::string& log, const std::string& text) {
  int n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

// One user's kvr from the shared folder, on one display, stopped by its
// process id.
class UserKvr {
 public:
  UserKvr(const std::string& folder, const std::string& logPath, uid_t uid,
          const std::string& display)
      : m_folder(folder),
        m_log(logPath),
        m_uid(uid),
        m_display(display),
        m_name(kvrtest::UniqueImName("Shared")) {}

  // Runs kvr and waits until it serves; false with the log when it does not.
  bool Start() {
    const std::string prog = m_folder + "/kvr", log = m_log, display = m_display, name = m_name;
    const uid_t uid = m_uid;
    std::remove(log.c_str());
    if (!m_child.Start([=](int) {
          const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
          if (out >= 0) dup2(out, 1), dup2(out, 2);
          if (setgid(uid) != 0 || setuid(uid) != 0) return 126;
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
      up = kvrtest::ImServerReady(dpy, m_name);
      if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(dpy);
    return up;
  }
  // Types script into a new client on this kvr's display; what it received.
  std::string Type(const std::string& script) {
    const std::string before = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", m_display.c_str(), 1);
    const kvrtest::Typed typed = kvrtest::TypeInto(ClientKind::XlibUtf8, m_name, script);
    setenv("DISPLAY", before.c_str(), 1);
    EXPECT_TRUE(typed.ok) << typed.diagnosis << "\n" << Log();
    return typed.bytes;
  }
  // SIGTERM, the end of a session: kvr saves what it may and ends cleanly.
  void Stop(const std::string& what) {
    m_child.Kill(SIGTERM);
    kvrtest::ExpectCleanEnd(what, m_child.Wait(30000), m_log);
  }
  void KillHard() { m_child.Kill(9); }
  std::string Log() const { return kvrtest::ReadFileText(m_log); }

 private:
  std::string m_folder, m_log;
  uid_t m_uid;
  std::string m_display, m_name;
  kvrtest::ChildProcess m_child;
};

TEST(KvrSharedFolder, TheFirstKvrSavesTheSecondLearnsForItsSessionAndAKillFreesTheFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run kvr as two users";
  kvrtest::ScratchDir scratch;
  const std::string folder = scratch.File("Kivra");
  const std::string copy =
      "cp -a '" + kvrtest::DistDir() + "' '" + folder + "' && chmod -R a+rwX '" + folder + "'";
  ASSERT_EQ(std::system(copy.c_str()), 0);
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  ASSERT_NE(kvrtest::SharedXvfb(), nullptr);
  const std::string display1 = kvrtest::SharedXvfb()->DisplayName();
  kvrtest::XvfbServer second;
  ASSERT_TRUE(second.Start(1280, 1024, kvrtest::KvrFontArgs())) << second.Error();
  const std::string display2 = second.DisplayName();

  // The first user's kvr, then the second user's, each on a display.
  UserKvr first(folder, scratch.File("first.log"), kFirstUser, display1);
  ASSERT_TRUE(first.Start()) << first.Log();
  UserKvr guest(folder, scratch.File("guest.log"), kSecondUser, display2);
  ASSERT_TRUE(guest.Start()) << guest.Log();
  EXPECT_EQ(Count(first.Log(), kGuestLine), 0) << first.Log();

  // Each learns a phrase built of two characters.
  EXPECT_EQ(first.Type("<C-space>wokuai<Return><space><space><C-space>"), "我快");
  EXPECT_EQ(guest.Type("<C-space>nikuai<Return><space><space><C-space>"), "你快");
  // The sessions end, the first one first: the guest's end saves nothing
  // over what the first saved.
  first.Stop("the first kvr");
  guest.Stop("the second kvr");
  const std::string guestLog = guest.Log();
  EXPECT_EQ(Count(guestLog, kGuestLine + folder), 1) << guestLog;
  EXPECT_NE(guestLog.find("stays in memory for this session"), std::string::npos) << guestLog;
  EXPECT_EQ(Count(guestLog, "CiZuFlat.igb"), 0) << "said again, file by file\n" << guestLog;

  // The next start: no damage, the first one's phrase known.
  UserKvr next(folder, scratch.File("next.log"), kSecondUser, display1);
  ASSERT_TRUE(next.Start()) << next.Log();
  EXPECT_EQ(Count(next.Log(), "damaged"), 0) << next.Log();
  EXPECT_EQ(Count(next.Log(), kGuestLine), 0) << next.Log();
  EXPECT_EQ(next.Type("<C-space>wokuai<space><C-space>"), "我快") << next.Log();
  EXPECT_NE(next.Type("<C-space>nikuai<space><C-space>"), "你快") << "the guest's phrase saved";

  // Killed with -9, it lets go of the folder: the kvr after it saves.
  next.KillHard();
  UserKvr after(folder, scratch.File("after.log"), kFirstUser, display2);
  ASSERT_TRUE(after.Start()) << after.Log();
  EXPECT_EQ(Count(after.Log(), kGuestLine), 0) << after.Log();
  EXPECT_EQ(after.Type("<C-space>nikuai<Return><space><space><C-space>"), "你快");
  after.Stop("the kvr after the kill");
  UserKvr last(folder, scratch.File("last.log"), kSecondUser, display1);
  ASSERT_TRUE(last.Start()) << last.Log();
  EXPECT_EQ(Count(last.Log(), "damaged"), 0) << last.Log();
  EXPECT_EQ(last.Type("<C-space>nikuai<space><C-space>"), "你快") << last.Log();
  EXPECT_EQ(last.Type("<C-space>wokuai<space><C-space>"), "我快") << last.Log();
  last.Stop("the last kvr");
}

}  // namespace
