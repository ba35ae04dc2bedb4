// kvrsetup beside the user's kvr running from an earlier installation in
// HOME, when ending it goes wrong or the user lets it run on:
//  - a kvr that hangs does not end on SIGTERM: the wizard kills it after
//    its wait, says so in a box (what it learned since its last save is
//    lost, a program that stopped taking keys must be restarted) and goes
//    on to its pages;
//  - a kvr left running while the installation replaces its lexicon (No to
//    ending it, No to keeping the old lexicon) never writes its old
//    lexicon over the new one, nor its learned character order into the
//    new installation (which removed it: the order starts anew): not at
//    its next save, nor at its end. It says each once on stderr.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/installer/WizardScreen.h"
#include "tests/installer/WizardShots.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ClientWindows.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ScreenDialogs.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TraceLines.h"
#include "tests/support/XTestKeys.h"

namespace {

using installertest::FocusTop;
using installertest::Popup;
using installertest::WaitUntil;

// Answers the box that holds the focus (none of skip) with key, or with a
// click on its last button (No) when key is 0, then waits for it to go;
// the box, 0 when none came. A shot of it is saved under shot, when named.
Window AnswerBox(Display* dpy, std::set<Window>& skip, KeySym key, const std::string& shot = "") {
  const Window box = installertest::FocusedBox(dpy, skip);
  if (!box) return 0;
  if (!shot.empty()) {
    EXPECT_EQ(installertest::SaveWindowShot(dpy, box, shot), "");
  }
  const bool answered =
      key ? kvrtest::XTestTap(dpy, key) : installertest::ClickBoxButton(dpy, box, false);
  EXPECT_TRUE(answered);
  XSync(dpy, False);
  EXPECT_TRUE(WaitUntil([&] { return Popup(dpy, false, skip) != box; }, 20000));
  skip.insert(box);
  return box;
}

// An earlier installation in a scratch HOME, made from the package, and its
// kvr running under a name of its own.
class KvrBesideReinstall : public ::testing::Test {
 protected:
  void SetUp() override {
    m_display.reset(XOpenDisplay(nullptr));
    ASSERT_NE(Dpy(), nullptr);
    ASSERT_TRUE(kvrtest::HasXTest(Dpy()));
    m_pkg = m_scratch.File("package");
    m_home = m_scratch.File("home");
    m_kivra = m_home + "/Kivra";
    ASSERT_EQ(mkdir(m_home.c_str(), 0755), 0);
    ASSERT_TRUE(installertest::LayOutPackage(m_pkg));
    ASSERT_EQ(
        std::system(("cp -r '" + m_pkg + "/Kivra_DistributionFiles' '" + m_kivra + "'").c_str()),
        0);
    m_fontPath = std::make_unique<installertest::FontPathKept>(Dpy());
    ASSERT_TRUE(installertest::AddFontDir(Dpy(), m_kivra + "/fonts"));
    m_name = kvrtest::UniqueImName("Beside");
    m_trace = m_scratch.File("trace");
    ASSERT_TRUE(m_kvr.Exec(
        {m_kivra + "/kvr"},
        {{"XMODIFIERS", "@im=" + m_name}, {"HOME", m_home}, {"KVR_XIM_TRACE", m_trace}}, KvrLog()));
    ASSERT_TRUE(
        WaitUntil([&] { return kvrtest::ImServerReady(Dpy(), m_name) || m_kvr.Exited(); }, 60000));
    ASSERT_TRUE(kvrtest::ImServerReady(Dpy(), m_name)) << kvrtest::ReadFileText(KvrLog());
  }
  Display* Dpy() const { return m_display.get(); }
  std::string KvrLog() const { return m_scratch.File("kvr.log"); }
  std::string SetupLog() const { return m_scratch.File("kvrsetup.log"); }
  bool StartSetup() { return m_setup.Exec({m_pkg + "/kvrsetup"}, {{"HOME", m_home}}, SetupLog()); }

  std::unique_ptr<Display, int (*)(Display*)> m_display{nullptr, XCloseDisplay};
  kvrtest::ScratchDir m_scratch;
  std::string m_pkg, m_home, m_kivra, m_name, m_trace;
  std::unique_ptr<installertest::FontPathKept> m_fontPath;
  kvrtest::ChildProcess m_kvr, m_setup;
};

// kvr hangs: Yes and Yes end it by SIGKILL once SIGTERM did nothing; the
// box that says so comes, and the wizard goes on after it. A stopped kvr
// would not do: kvrsetup wakes it with SIGCONT and it ends in order. So
// the hung kvr is a stand-in under kvr's name in kvr's folder that ignores
// SIGTERM, as a kvr stuck in a loop would (the ignored disposition lasts
// across exec).
TEST_F(KvrBesideReinstall, AKvrThatDoesNotEndIsKilledAndTheBoxSaysSo) {
  Display* dpy = Dpy();
  m_kvr.Kill(SIGTERM);
  ASSERT_EQ(m_kvr.Wait(30000), 0) << kvrtest::ReadFileText(KvrLog());
  ASSERT_EQ(std::system(("cp /bin/sleep '" + m_kivra + "/kvr'").c_str()), 0);
  kvrtest::ChildProcess hung;
  ASSERT_TRUE(hung.Exec({"/bin/bash", "-c", "trap '' TERM; exec \"$0\" 600", m_kivra + "/kvr"}));
  const std::string exe = "/proc/" + std::to_string(hung.Pid()) + "/exe";
  ASSERT_TRUE(WaitUntil(
      [&] {
        char path[4096];
        const ssize_t n = readlink(exe.c_str(), path, sizeof path - 1);
        return n > 0 && std::string(path, static_cast<size_t>(n)) == m_kivra + "/kvr";
      },
      10000));
  std::set<Window> skip = installertest::ShownNow(dpy);
  ASSERT_TRUE(StartSetup());
  ASSERT_NE(AnswerBox(dpy, skip, XK_Return), 0u) << kvrtest::ReadFileText(SetupLog());
  ASSERT_NE(AnswerBox(dpy, skip, XK_Return), 0u) << kvrtest::ReadFileText(SetupLog());
  // The wizard waits for kvr to save and end, in vain, then kills it.
  ASSERT_NE(AnswerBox(dpy, skip, XK_Return, "kvrsetup_killed_kvr"), 0u)
      << kvrtest::ReadFileText(SetupLog());
  ASSERT_TRUE(hung.Exited()) << "the box came before kvr was gone";
  EXPECT_EQ(hung.ExitStatus(), 100 + SIGKILL);
  EXPECT_NE(kvrtest::ReadFileText(SetupLog()).find("SIGKILL"), std::string::npos);
  Window wizard = 0;
  ASSERT_TRUE(WaitUntil([&] { return (wizard = Popup(dpy, true, skip)) != 0; }, 60000));
  ASSERT_TRUE(WaitUntil([&] { return FocusTop(dpy) == wizard; }, 60000));
  ASSERT_TRUE(kvrtest::XTestTap(dpy, XK_Escape));
  XSync(dpy, False);
  kvrtest::ExpectCleanEnd("kvrsetup", m_setup.Wait(30000), SetupLog());
}

// kvr learned a phrase and saved it; the user lets it run on and installs
// the new lexicon over the learned one. The phrase chosen again afterwards
// is a lesson kvr would save: it writes nothing, says so once, and its end
// writes nothing either. A pick after it, a lesson of the learned order,
// writes no order into the new installation (before, kvr wrote its old
// order there at the pick's save, some 30 s after the installation).
TEST_F(KvrBesideReinstall, ALexiconReplacedBesideARunningKvrSurvivesItsSavesAndItsEnd) {
  Display* dpy = Dpy();
  kvrtest::CatXterm xterm;
  ASSERT_TRUE(xterm.Start(kvrtest::ClientKind::XtermUtf8, m_name, "60x8+0+0")) << xterm.Diagnosis();
  ASSERT_TRUE(
      kvrtest::FocusTraced(dpy, xterm.Win(), m_trace, 20000, [&] { return m_kvr.Exited(); }));
  const std::string store = m_kivra + "/CiZuFlat.igb";
  const std::string order = m_kivra + "/flatAuto.dic";
  const std::string shippedStore = kvrtest::ReadFileText(store);
  // A phrase built (我快) and the word ended: kvr saves it once its keys
  // rest.
  auto typeLine = [&](const std::string& keys, const std::string& want) {
    kvrtest::FocusWindow(dpy, xterm.Win());
    EXPECT_TRUE(kvrtest::TypeKeys(dpy, kvrtest::KeysOf(keys), kvrtest::Pace::Strokes));
    EXPECT_TRUE(WaitUntil(
        [&] {
          const std::string t = xterm.Text();
          return t.size() >= want.size() &&
                 t.compare(t.size() - want.size(), want.size(), want) == 0;
        },
        20000))
        << kvrtest::Escaped(xterm.Text()) << " " << xterm.Log();
  };
  typeLine("<C-space>wokuai<Return><space><space><C-space><Return>", "我快\n");
  ASSERT_TRUE(WaitUntil([&] { return kvrtest::ReadFileText(store) != shippedStore; }, 60000))
      << "kvr did not save the phrase it learned";

  // kvrsetup: No (Escape) to ending kvr; the pages; No (a click) to
  // keeping the old lexicon; the outcome.
  std::set<Window> skip = installertest::ShownNow(dpy);
  ASSERT_TRUE(StartSetup());
  ASSERT_NE(AnswerBox(dpy, skip, XK_Escape), 0u) << kvrtest::ReadFileText(SetupLog());
  Window wizard = 0;
  ASSERT_TRUE(WaitUntil([&] { return (wizard = Popup(dpy, true, skip)) != 0; }, 60000));
  ASSERT_NO_FATAL_FAILURE(installertest::InstallThroughTheWizard(dpy, wizard, SetupLog()));
  ASSERT_NE(AnswerBox(dpy, skip, 0, "kvrsetup_keep_lexicon_kvr_runs"), 0u)
      << kvrtest::ReadFileText(SetupLog());
  ASSERT_NE(AnswerBox(dpy, skip, XK_Return), 0u) << kvrtest::ReadFileText(SetupLog());
  kvrtest::ExpectCleanEnd("kvrsetup", m_setup.Wait(30000), SetupLog());
  ASSERT_FALSE(m_kvr.Exited());
  const std::string newStore = kvrtest::ReadFileText(store);
  ASSERT_EQ(newStore, shippedStore) << "the new lexicon was not installed";
  // The learned order of the new installation: none until a kvr started
  // there makes it.
  auto orderNow = [&] {
    return access(order.c_str(), F_OK) == 0 ? kvrtest::ReadFileText(order) : "<missing>";
  };
  const std::string newOrder = orderNow();

  // Another phrase built: a lesson kvr saves once the keys rest, and
  // finds the lexicon replaced.
  const std::string said =
      "while kvr ran (a new installation?): kvr writes nothing over the lexicon";
  typeLine("<C-space>nikuai<Return><space><space><C-space><Return>", "我快\n你快\n");
  // Whichever comes first: the line, or the old lexicon written back.
  auto saidIt = [&] { return kvrtest::ReadFileText(KvrLog()).find(said) != std::string::npos; };
  WaitUntil([&] { return saidIt() || kvrtest::ReadFileText(store) != newStore; }, 60000);
  EXPECT_TRUE(saidIt()) << kvrtest::ReadFileText(KvrLog());
  EXPECT_EQ(kvrtest::ReadFileText(store), newStore) << "kvr wrote its old lexicon back";

  // A pick (the fifth candidate of shi): a lesson of the learned order,
  // saved once the keys rest; kvr finds its order gone and writes none.
  const std::string orderSaid = "flatAuto.dic was removed while kvr ran";
  const size_t had = xterm.Text().size();
  kvrtest::FocusWindow(dpy, xterm.Win());
  EXPECT_TRUE(kvrtest::TypeKeys(dpy, kvrtest::KeysOf("<C-space>shi5<C-space><Return>"),
                                kvrtest::Pace::Strokes));
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::string t = xterm.Text();
        return t.size() > had + 1 && t.back() == '\n';
      },
      20000))
      << kvrtest::Escaped(xterm.Text());
  auto orderSaidIt = [&] {
    return kvrtest::ReadFileText(KvrLog()).find(orderSaid) != std::string::npos;
  };
  WaitUntil([&] { return orderSaidIt() || orderNow() != newOrder; }, 60000);
  EXPECT_TRUE(orderSaidIt()) << kvrtest::ReadFileText(KvrLog());
  EXPECT_EQ(orderNow(), newOrder) << "kvr wrote its learned order into the new installation";
  m_kvr.Kill(SIGTERM);
  kvrtest::ExpectCleanEnd("kvr", m_kvr.Wait(20000), KvrLog());
  EXPECT_EQ(kvrtest::ReadFileText(store), newStore) << "kvr's end wrote its old lexicon back";
  EXPECT_EQ(orderNow(), newOrder) << "kvr's end wrote its learned order";
  const std::string log = kvrtest::ReadFileText(KvrLog());
  EXPECT_EQ(log.find(said), log.rfind(said)) << "said more than once: " << log;
  EXPECT_EQ(log.find(orderSaid), log.rfind(orderSaid)) << "said more than once: " << log;
}

}  // namespace
