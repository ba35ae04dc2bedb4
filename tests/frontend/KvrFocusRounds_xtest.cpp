// Words typed into four xterms in turn, the focus moving to the next
// xterm in the same breath as the word's last key (a script's speed, no
// person's): the focus is moved by the typist's own request, right behind
// the word's keys, and the next word's keys follow at once. Each xterm
// runs "cat > file", each word is one line. Then the focus goes to a
// fifth xterm, which takes no part in the rounds.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/XTestKeys.h"

namespace {

using kvrtest::CatXterm;
using kvrtest::ClientKind;
using kvrtest::Pace;
using kvrtest::ScriptKey;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using kvrtest::KeysOf;

constexpr int kClients = 4;
constexpr int kRounds = 20;
// The files rest once they stay the same for this long (more than the
// second a message waits for its context's focus).
constexpr int kQuietSteps = 10;
constexpr int kQuietStepMs = 300;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

class FocusRounds : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_kvr.Start(kvrtest::UniqueImName("KvrFocusRounds"))) << m_kvr.Log();
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
    ASSERT_TRUE(kvrtest::HasXTest(m_dpy));
    // The fifth xterm takes the focus last.
    std::vector<std::string> geometries;
    for (int i = 0; i < kClients; ++i) geometries.push_back(kvrtest::XtermGridGeometry(i, 2));
    geometries.push_back("20x4+700+500");
    const std::string error =
        kvrtest::StartXtermsInChinese(m_dpy, m_kvr.Name(), geometries, &m_xterms);
    ASSERT_EQ(error, "") << "kvr: " << m_kvr.Log();
  }
  void TearDown() override {
    if (m_dpy) XCloseDisplay(m_dpy);
  }
  template <class Done>
  bool WaitFor(Done done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) Sleep(50);
    return done();
  }
  // Presses and releases the keys, then moves the focus to `next`, all in
  // one stream of requests, not waiting for the X server.
  void KeysThenFocus(const std::vector<ScriptKey>& keys, Window next) {
    for (const ScriptKey& k : keys) {
      kvrtest::XTestKey(m_dpy, k.sym, k.state, true);
      kvrtest::XTestKey(m_dpy, k.sym, k.state, false);
    }
    XSetInputFocus(m_dpy, next, RevertToParent, CurrentTime);
    XFlush(m_dpy);
  }

  kvrtest::KvrProcess m_kvr;
  Display* m_dpy = nullptr;
  // kClients xterms to type into, then the one the focus goes to last.
  std::vector<std::unique_ptr<CatXterm>> m_xterms;
};

// What kvr sends a window that has lost the focus waits for its focus a
// second at most: all of it arrives while the focus is elsewhere, and
// nothing more comes when a window gets the focus back. (Typed at this
// speed, many words still lose letters: the client side's race, see the
// README; the count is printed.)
TEST_F(FocusRounds, NothingWaitsForTheFocusToComeBack) {
  const std::vector<ScriptKey> word = KeysOf("women<space><Return>");
  XSetInputFocus(m_dpy, m_xterms[0]->Win(), RevertToParent, CurrentTime);
  for (int r = 0; r < kRounds; ++r) {
    for (int i = 0; i < kClients; ++i) {
      const bool last = r == kRounds - 1 && i == kClients - 1;
      KeysThenFocus(word, last ? m_xterms[kClients]->Win() : m_xterms[(i + 1) % kClients]->Win());
    }
  }
  XSync(m_dpy, False);
  // Until the files rest: kvr has sent all it will without the focus. A
  // word that came after its own Return stays in the terminal's line, not
  // in the file, until the next Return: the check below finds it there.
  std::vector<std::string> texts(kClients);
  for (int unchanged = 0; unchanged < kQuietSteps;) {
    Sleep(kQuietStepMs);
    bool same = true;
    for (int i = 0; i < kClients; ++i) {
      const std::string now = m_xterms[i]->Text();
      same = same && now == texts[i];
      texts[i] = now;
    }
    unchanged = same ? unchanged + 1 : 0;
  }
  int right = 0;
  std::string report;
  for (int i = 0; i < kClients; ++i) {
    const std::vector<std::string> lines = LinesOf(texts[i]);
    for (size_t l = 1; l < lines.size(); ++l) right += lines[l] == "我们";
    report += "\nxterm " + std::to_string(i) + ": " + kvrtest::Escaped(texts[i]);
  }
  std::printf("words whole: %d of %d\n", right, kRounds * kClients);
  // A key of the fifth xterm drops what a word that lost its Space left
  // half typed in kvr.
  ASSERT_TRUE(kvrtest::TypeKeys(m_dpy, KeysOf("<Escape>"), Pace::Strokes));
  // Each window in turn gets the focus back, and a Return: it ends the
  // last line, and nothing that waited comes before it.
  for (int i = 0; i < kClients; ++i) {
    CatXterm& x = *m_xterms[i];
    // Typed once the client has handled its focus-in and kvr's answer to
    // it, as a person's Return is.
    ASSERT_TRUE(m_kvr.Focus(m_dpy, x.Win())) << "xterm " << i << "\nkvr: " << m_kvr.Log();
    ASSERT_TRUE(kvrtest::TypeKeys(m_dpy, KeysOf("<Return>"), Pace::Strokes));
    EXPECT_TRUE(WaitFor([&] { return x.Text().size() > texts[i].size(); }, 30));
    EXPECT_EQ(kvrtest::Escaped(x.Text()), kvrtest::Escaped(texts[i] + "\n"))
        << "xterm " << i << report << "\nkvr: " << m_kvr.Log();
  }
}

}  // namespace
