// A client that stops answering (stopped with SIGSTOP in the middle of a
// word) while other clients go on typing through the same kvr. Five xterms
// run "cat > file"; the first has "wo" typed, its keys pane up, and is
// stopped; two others then take whole words in turn, one line a word, as
// fast as the keys can be made (or stroke by stroke). kvr's one input is
// shared: the first key of another client ends the stopped client's keys,
// and that key and every key after it are its own client's. Every word
// must reach its client, in order; the stopped client, let go on, finds
// kvr serving it as before.
#include <gtest/gtest.h>
// Xlib after gtest.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/ShownPopups.h"
#include "tests/support/XTestKeys.h"

namespace {

using kvrtest::CatXterm;
using kvrtest::ClientKind;
using kvrtest::Pace;
using kvrtest::ScriptKey;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using kvrtest::KeysOf;

struct Word {
  const char* keys;
  const char* text;  // what kvr commits for them (UTF-8)
};
// The words of the two typing clients: no letter of one client's words
// ends the other's, and each client's words alternate, so a word lost or
// out of place shows in its file.
const std::vector<Word> kWordsOfFirst = {{"nihao", "你好"}, {"zhongguo", "中国"}};
const std::vector<Word> kWordsOfSecond = {{"women", "我们"}, {"beijing", "北京"}};

constexpr int kClients = 5;

// The lines a client's file holds once n words are typed after the line
// "a" every client starts with.
std::string Lines(const std::vector<Word>& words, int n) {
  std::string text = "a\n";
  for (int i = 0; i < n; ++i) text += std::string(words[i % words.size()].text) + "\n";
  return text;
}

class StoppedClient : public testing::TestWithParam<Pace> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_kvr.Start(kvrtest::UniqueImName("KvrStopped"))) << m_kvr.Log();
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
    ASSERT_TRUE(kvrtest::HasXTest(m_dpy));
    std::vector<std::string> geometries;
    for (int i = 0; i < kClients; ++i) geometries.push_back(kvrtest::XtermGridGeometry(i, 3));
    const std::string error =
        kvrtest::StartXtermsInChinese(m_dpy, m_kvr.Name(), geometries, &m_xterms);
    ASSERT_EQ(error, "") << "kvr: " << m_kvr.Log();
  }
  void TearDown() override {
    // A stopped xterm must go on before it can end.
    for (auto& x : m_xterms)
      if (x->Pid() > 0) kill(x->Pid(), SIGCONT);
    if (m_dpy) XCloseDisplay(m_dpy);
  }

  // Types into x once its client has the focus and kvr has answered its
  // focus-in, as a person moves from window to window (keys typed in the
  // very instant the focus moves may pass the client's Xlib as typed).
  void Type(CatXterm& x, const std::string& script, Pace pace) {
    ASSERT_TRUE(m_kvr.Focus(m_dpy, x.Win())) << "no focus-in\nkvr: " << m_kvr.Log();
    ASSERT_TRUE(kvrtest::TypeKeys(m_dpy, KeysOf(script), pace)) << script;
  }
  // Waits until x's file holds `want` (or more), 60 s at most; whether it
  // holds exactly `want`.
  bool WaitForText(CatXterm& x, const std::string& want) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (x.Text().size() < want.size() && std::chrono::steady_clock::now() < deadline) Sleep(50);
    return x.Text() == want;
  }
  // Waits until kvr shows more than `bar` windows (the panes are up).
  bool WaitForPanes(size_t bar) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (kvrtest::ShownPopups(m_dpy).size() <= bar) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      Sleep(20);
    }
    return true;
  }

  void TypeWhileOneIsStopped(int words, bool eachWordArrives);

  kvrtest::KvrProcess m_kvr;
  Display* m_dpy = nullptr;
  std::vector<std::unique_ptr<CatXterm>> m_xterms;
};

std::string PaceName(const testing::TestParamInfo<Pace>& info) {
  return info.param == Pace::Burst ? "Burst" : "Strokes";
}

// Where a client's file first parts from what it should hold.
std::string FirstDifference(const std::string& want, const std::string& got) {
  size_t line = 1, at = 0;
  for (size_t i = 0; i < want.size() && i < got.size() && want[i] == got[i]; ++i) {
    if (want[i] == '\n') {
      ++line;
      at = i + 1;
    }
  }
  const size_t end = got.find('\n', at);
  return "line " + std::to_string(line) + " is \"" +
         got.substr(at, end == std::string::npos ? std::string::npos : end - at) + "\" (" +
         std::to_string(got.size()) + " of " + std::to_string(want.size()) + " bytes)";
}

// kvr holds one input for all its clients: the first key another client
// sends ends the stopped client's "wo", and from that key on the typing is
// the other client's. Every word of both typing clients arrives, in order;
// the stopped client, once it goes on, gets what it types next. With
// eachWordArrives, the focus moves on once the word typed has reached its
// client's file, as a person moves from window to window; otherwise at
// once.
void StoppedClient::TypeWhileOneIsStopped(int words, bool eachWordArrives) {
  const Pace pace = GetParam();
  CatXterm& stopped = *m_xterms[0];
  CatXterm* typing[2] = {m_xterms[1].get(), m_xterms[3].get()};
  const std::vector<Word>* wordsOf[2] = {&kWordsOfFirst, &kWordsOfSecond};
  const size_t bar = kvrtest::ShownPopups(m_dpy).size();
  Type(stopped, "wo", Pace::Strokes);
  ASSERT_TRUE(WaitForPanes(bar)) << "no panes for wo\nkvr: " << m_kvr.Log();
  ASSERT_EQ(kill(stopped.Pid(), SIGSTOP), 0);
  for (int i = 0; i < words; ++i) {
    for (int c = 0; c < 2; ++c) {
      const std::vector<Word>& own = *wordsOf[c];
      Type(*typing[c], std::string(own[i % own.size()].keys) + "<space><Return>", pace);
      if (!eachWordArrives) continue;
      ASSERT_TRUE(WaitForText(*typing[c], Lines(own, i + 1)))
          << "client " << c << ": " << FirstDifference(Lines(own, i + 1), typing[c]->Text())
          << "\nkvr: " << m_kvr.Log();
    }
  }
  // What a client was sent after its focus went out reaches it once it
  // has the focus again.
  for (int c = 0; c < 2; ++c) {
    const std::string want = Lines(*wordsOf[c], words);
    kvrtest::FocusWindow(m_dpy, typing[c]->Win());
    EXPECT_TRUE(WaitForText(*typing[c], want))
        << "client " << c << ": " << FirstDifference(want, typing[c]->Text())
        << "\nkvr: " << m_kvr.Log();
  }
  // The stopped client goes on: its "wo" ended with the other client's
  // key, and kvr serves it as before.
  ASSERT_EQ(kill(stopped.Pid(), SIGCONT), 0);
  Type(stopped, "nihao<space><Return>", Pace::Strokes);
  EXPECT_TRUE(WaitForText(stopped, "a\n你好\n")) << stopped.Text() << "\nkvr: " << m_kvr.Log();
  Type(*typing[0], "women<space><Return>", Pace::Strokes);
  const std::string want = Lines(kWordsOfFirst, words) + "我们\n";
  EXPECT_TRUE(WaitForText(*typing[0], want))
      << FirstDifference(want, typing[0]->Text()) << "\nkvr: " << m_kvr.Log();
  EXPECT_TRUE(m_kvr.Running());
}

TEST_P(StoppedClient, OtherClientsLoseNoWord) {
  // Stroke by stroke a word takes about a third of a second.
  TypeWhileOneIsStopped(GetParam() == Pace::Burst ? 150 : 40, true);
}

// The same with the focus moving to the other client at once, while the
// client left may still be handling what kvr sends it for its last word.
// Known to fail, with or without a stopped client (never while the focus
// stays with one client): kvr takes the keys more slowly than XTEST makes
// them, and may send a word's commit or its Return after the X server has
// queued the client's focus-out but before the client has handled it and
// said so. The client takes that message outside its input context; its
// Xlib answers only when the focus comes back and then passes the next key
// press past kvr as if it were the one sent back: the word's first letter
// arrives as typed. What kvr sends after the client's focus-out has
// arrived waits for the focus-in a second at most, and the two clients'
// keys are taken in the order the focus moved.
TEST_P(StoppedClient, DISABLED_OtherClientsLoseNoWordWhenTheFocusMovesAtOnce) {
  TypeWhileOneIsStopped(GetParam() == Pace::Burst ? 150 : 60, false);
}

// A word half typed into one window, then the focus moved at once and a
// word typed into another: each client forwards its own keys, so the first
// window's last keys may reach kvr after the second window's first ones.
// The second window's keys wait for the first window's focus-out, then end
// its half-typed word (as another window's keys do) and build their own
// word whole: the second window gets its word every time, the first
// nothing.
TEST_P(StoppedClient, AWordTypedAtOnceInTheNextWindowIsThatWindows) {
  CatXterm& first = *m_xterms[1];
  CatXterm& second = *m_xterms[3];
  constexpr int kRounds = 25;
  std::string want = "a\n";
  for (int i = 0; i < kRounds; ++i) {
    Type(first, "nihao", GetParam());
    Type(second, "women<space><Return>", GetParam());
    want += "我们\n";
    ASSERT_TRUE(WaitForText(second, want))
        << "round " << i << ": " << FirstDifference(want, second.Text())
        << "\nkvr: " << m_kvr.Log();
  }
  EXPECT_EQ(first.Text(), "a\n");
  EXPECT_TRUE(m_kvr.Running());
}

INSTANTIATE_TEST_SUITE_P(Pace, StoppedClient, testing::Values(Pace::Burst, Pace::Strokes),
                         PaceName);

}  // namespace
