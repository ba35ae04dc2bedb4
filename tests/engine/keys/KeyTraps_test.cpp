// Key sequences that once left keys standing which Space could not end
// (the random-key test found most of them): each now ends as the
// candidate pane says, and the next word types as usual. And Returns of
// the shape code, which dropped the keys typed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/PaneGlobals.h"
#include "tests/engine/RandomKeys.h"
#include "tests/engine/TypingFixture.h"

namespace {

using V = std::vector<std::string>;

class KeyTraps : public typingtest::Typing {
 protected:
  void Begin(const typInputSettings& s) {
    Start(lookuptest::FixtureDir("keys_dict"), s);
    FreshForOneClient();
  }
  // Plays words of letters, the named keys Space and Return, and RAlt, the
  // right Alt clicked alone; the results of the Returns and right Alts
  // (1: used, no line break reached the client) go to m_returns.
  void Play(const std::string& script) {
    std::istringstream in(script);
    std::string word;
    while (in >> word) {
      if (word == "Space")
        Press(keysym::kSpace);
      else if (word == "Return")
        m_returns.push_back(Press(keysym::kReturn));
      else if (word == "RAlt")
        m_returns.push_back(RightAltClick());
      else
        Type(word.c_str());
    }
  }
  std::vector<int> m_returns;
  V Texts() {
    V out;
    for (const std::string& c : Commits()) out.push_back(c.substr(c.find(' ', 7) + 1));
    return out;
  }
  // The candidate pane as shown last, as UTF-8.
  std::string Pane() {
    const std::string prefix = "choicepane ";
    const std::string last = Last(prefix);
    if (last.compare(0, prefix.size(), prefix) != 0) return last;
    return last.substr(prefix.size(), last.rfind(" hl=") - prefix.size());
  }
  static typInputSettings ShapeCode() {
    typInputSettings s = lookuptest::XingMaSettings();
    return s;
  }
};

TEST_F(KeyTraps, SpaceEndsWhatThePaneShows) {
  struct Case {
    const char* name;
    bool shapeCode;
    const char* script;  // typed before the last Space
    const char* pane;    // the candidate pane before it
    V sent;              // everything sent by the end
  } const cases[] = {
      // A word built from tax, whose rest ie matches nothing: Space took
      // 台安县 and then nothing more, and every later key joined the rest.
      {"taxie Return Space", false, "taxie Return Space", "< >台安县ie", {"台安县ie"}},
      {"taxie Return Space beijing",
       false,
       "taxie Return Space beijing",
       "< >台安县iebeijing",
       {"台安县iebeijing"}},
      {"taxiao Return Space", false, "taxiao Return Space", "< >台安县iao", {"台安县iao"}},
      // Keys none of whose beginnings match: Space started a word with
      // nothing to choose.
      {"qqq", false, "qqq", "< >qqq", {"qqq"}},
      {"qq", false, "qq", "< >qq", {"qq"}},
      // Return on them: a word whose first segment holds no keys.
      {"qqq Return", false, "qqq Return", "< >qqq", {"qqq"}},
      // Shape code: two equal candidates (Space did nothing), rows of a
      // longer code (Space beeped), a code that matches nothing.
      {"vbn", true, "vbn", "< >它 F2 她", {"它"}},
      {"vb", true, "vb", " VBN 她,它 ", {"她"}},
      {"zzzz", true, "zzzz", "< >zzzz", {"zzzz"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const randomkeys::Method m = randomkeys::Methods()[c.shapeCode ? 4 : 0];
    Begin(m.settings);
    Play(c.script);
    EXPECT_EQ(Pane(), c.pane);
    EXPECT_EQ(Press(keysym::kSpace), 1);
    EXPECT_EQ(Texts(), c.sent);
    EXPECT_EQ(Keys(), "");
    EXPECT_EQ(dictionary.m_nZuCiMode, 0);
    m_host.calls.clear();
    Play(std::string(m.woMenKeys) + " Space");
    EXPECT_EQ(Texts(), V{"我们"});
  }
}

// Return in the shape code never drops the keys typed: the keys of one
// code (four keys at most) go to the client as typed, with no line break;
// longer keys start building a word of their codes, and Return while it is
// built sends the characters chosen and keeps the rest typed. The right
// Alt clicked alone is Return. The common path's reset dropped them all
// and sent a bare line break.
TEST_F(KeyTraps, ReturnInTheShapeCodeNeverDropsTheKeys) {
  struct Case {
    const char* script;
    V sent;
    const char* keys;    // typed after it (the segment being filled)
    const char* unused;  // the keys of the word not in that segment
  } const cases[] = {
      {"q Return", {"q"}, "", ""},
      {"tr Return", {"tr"}, "", ""},
      {"khk Return", {"khk"}, "", ""},
      {"trwu Return", {"trwu"}, "", ""},
      {"qimy Return", {"qimy"}, "", ""},
      {"wlb Return", {"wlb"}, "", ""},
      {"qim RAlt", {"qim"}, "", ""},
      // The w typed after TRNT stays for the next character: Return gives it.
      {"trntw Space Return", {"我", "w"}, "", ""},
      // Two codes: a word of 锁 and 屏 is built; a Return with nothing
      // chosen keeps it whole.
      {"qimynuak Return", {}, "qimy", "nuak"},
      {"qimynuak RAlt", {}, "qimy", "nuak"},
      {"qimynuak Return Return", {}, "qimy", "nuak"},
      {"qimynuak Return Space Space", {"锁屏"}, "", ""},
      {"qimynuak RAlt Space Space", {"锁屏"}, "", ""},
      {"qimynuak Return Space Return", {"锁"}, "nuak", ""},
      {"qimynuak Return Space Return Return", {"锁", "nuak"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Begin(randomkeys::Methods()[4].settings);
    m_returns.clear();
    Play(c.script);
    EXPECT_EQ(Texts(), c.sent);
    for (int r : m_returns) EXPECT_EQ(r, 1) << "a line break reached the client";
    EXPECT_EQ(Keys(), c.keys);
    CString unused;
    dictionary.GetZuCiUnusedKeys(unused);
    EXPECT_EQ(std::string(unused.GetString()), c.unused);
    EXPECT_EQ(dictionary.m_nZuCiMode != 0, !std::string(c.unused).empty());
  }
}

// A word built over keys that meet a phrase of the lexicon by their first
// code only: 中国 (KHKLGYI) begins with khk, the code of 中, and then
// leaves the keys khk wunj. The phrase lay closer by its distance and was
// the one row shown: its pick took wunj along. The code typed comes first,
// and the phrase, picked, takes the keys it shares.
TEST_F(KeyTraps, APhraseSharingTheFirstCodeTakesOnlyThatCode) {
  struct Case {
    const char* script;
    const char* pane;    // the candidate pane after it
    const char* chosen;  // the characters of the word chosen so far
    const char* held;    // the keys not chosen yet
  } const cases[] = {
      {"trntkhkwunj Return Space", " KHK 中 KHKLGYI 中国", "我", "khkwunj"},
      {"trntkhkwunj Return Space Space", " WUN 们", "我中", "wunj"},
      {"trntkhkwunj Return Space 2", " WUN 们", "我中国", "wunj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Begin(randomkeys::Methods()[4].settings);
    Play(c.script);
    EXPECT_EQ(Pane(), c.pane);
    EXPECT_EQ(Texts(), V{});
    CString chosen, unused;
    dictionary.GetZuCiMatchedZis(chosen);
    dictionary.GetZuCiUnusedKeys(unused);
    EXPECT_EQ(lookuptest::ToUtf8(chosen), c.chosen);
    EXPECT_EQ(Keys() + std::string(unused.GetString()), c.held);
  }
  Play("Space Space");
  EXPECT_EQ(Texts(), V{"我中国们是"});
}

// A word built of its characters' codes is learned and then typed by its
// Wubi 86 word code, the first two keys of each of its two characters.
TEST_F(KeyTraps, AWordBuiltInTheShapeCodeIsTypedByItsWordCode) {
  Begin(randomkeys::Methods()[4].settings);
  Play("qinu");
  EXPECT_EQ(Pane().find("锁屏"), std::string::npos) << Pane();
  Press(keysym::kEscape);
  Play("qimynuak Return Space Space qinu");
  EXPECT_EQ(Pane(), "锁屏") << "learned, the one word of its code";
  Press(keysym::kSpace);
  EXPECT_EQ(Texts(), (V{"锁屏", "锁屏"}));
}

// The 'I' and 'U' keys while a word is built whose segment holds no keys
// (BackSpace over it): they are letters of the word, not the i-mode (which
// took the next keys past the open word) or the number mode (whose reset
// dropped the characters chosen).
TEST_F(KeyTraps, ModeKeysInsideAWordAreLetters) {
  for (const char* key : {"i", "u"}) {
    SCOPED_TRACE(key);
    Begin(randomkeys::Methods()[0].settings);
    Play("taxie Return Space");
    CString matched;
    dictionary.GetZuCiMatchedZis(matched);
    ASSERT_EQ(lookuptest::ToUtf8(matched), "台安县");
    Press(keysym::kBackSpace);
    Press(keysym::kBackSpace);
    ASSERT_EQ(Keys(), "");
    ASSERT_NE(dictionary.m_nZuCiMode, 0);
    EXPECT_EQ(Press(static_cast<unsigned long>(key[0] - 'a' + 'A')), 1);
    EXPECT_EQ(dictionary.m_bIMode, 0);
    EXPECT_EQ(dictionary.m_bChnNum, 0);
    EXPECT_EQ(Keys(), key);
    Play("women");
    EXPECT_EQ(Pane(), std::string("< >台安县") + key + "women");
    Press(keysym::kSpace);
    EXPECT_EQ(Texts(), V{std::string("台安县") + key + "women"});
  }
}

// ShuangPin's i-mode hot key over the number mode: the digits typed in
// the i-mode were numerals.
TEST_F(KeyTraps, TheIModeEndsTheNumberMode) {
  Begin(randomkeys::Methods()[3].settings);
  ASSERT_TRUE(cfgInputManager.ShuangPin);
  auto rightAlt = [this](unsigned long key) {
    Press(keysym::kAltR, typingtest::kRightAlt, "");
    return Press(key, typingtest::kRightAlt);
  };
  EXPECT_EQ(rightAlt('U'), 1);
  EXPECT_EQ(Press('7'), 1);
  EXPECT_EQ(Texts(), V{"七"});
  EXPECT_EQ(rightAlt('['), 1);
  ASSERT_EQ(dictionary.m_bIMode, 1);
  EXPECT_EQ(Press('7'), 0);  // the client's
  EXPECT_EQ(Texts(), V{"七"});
  EXPECT_EQ(dictionary.m_bChnNum, 0);
}

}  // namespace
