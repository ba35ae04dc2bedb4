// Keys that end or change a composition, typed on the shipped
// dictionaries: what the user typed is committed or stays typed, never
// dropped; the candidate layout follows the list being shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PaneGlobals.h"
#include "tests/engine/TypingFixture.h"

namespace {

using typingtest::kLeftAlt;
using typingtest::kNone;
using typingtest::kRightAlt;
using typingtest::kShift;
using V = std::vector<std::string>;

class EndingKeys : public typingtest::Typing {
 protected:
  void Begin(typInputSettings s) {
    Start(kvrtest::DistDir(), s);
    FreshForOneClient();
  }
  // The committed texts without the call prefix.
  V Texts() {
    V out;
    for (const std::string& c : Commits()) out.push_back(c.substr(c.find(' ', 7) + 1));
    return out;
  }
  // The first candidate shown: of the list, or of the rows shown instead.
  std::string First() {
    const auto& list =
        dictionary.m_arrChoices.GetSize() ? dictionary.m_arrChoices : dictionary.m_arrSegChoices;
    return list.GetSize() ? lookuptest::Text(list[0]) : "";
  }
  // One step of a key script: keys typed as letters, or one key with
  // modifiers and text.
  struct Key {
    const char* letters;
    unsigned long key;
    int mods;
    const char* text;
  };
  static Key T(const char* letters) { return {letters, 0, kNone, nullptr}; }
  static Key K(unsigned long key, int mods = kNone, const char* text = nullptr) {
    return {nullptr, key, mods, text};
  }
  void Play(const std::vector<Key>& script) {
    for (const Key& k : script) {
      if (k.letters)
        Type(k.letters);
      else
        Press(k.key, k.mods, k.text);
    }
  }
};

// Shift or the left Alt with a key while pinyin keys are typed commits the keys' first
// candidate, then the key's own character; a capital letter on no keys
// and Return while a word is being built keep every key.
TEST_F(EndingKeys, ShiftKeysDuringPinyinCommitTheTypedKeysFirst) {
  typInputSettings s = lookuptest::PinYinSettings();
  s.UseChnPunctMark = 1;
  s.FullSize = 0;
  struct Case {
    const char* name;
    std::vector<Key> script;
    V want;
    const char* keysLeft;
  } const cases[] = {
      {"zhong Shift+B ei Space",
       {T("zhong"), K(keysym::kShiftL, kShift, ""), K('B', kShift, "B"), T("ei"),
        K(keysym::kSpace)},
       {"中", "B", "诶"},
       ""},
      {"ma Shift+3",
       {T("ma"), K(keysym::kShiftL, kShift, ""), K('#', kShift, "#")},
       {"吗", "#"},
       ""},
      {"shi Shift+.",
       {T("shi"), K(keysym::kShiftR, kShift, ""), K('>', kShift, ">")},
       {"是", "》"},
       ""},
      // Without the Shift key's own press (a client that sends only the
      // shifted key).
      {"ma #", {T("ma"), K('#', kShift, "#")}, {"吗", "#"}, ""},
      // The left Alt with a key types the key as it is: the keys typed
      // before go out first.
      {"ma LeftAlt+a",
       {T("ma"), K(keysym::kAltL, kLeftAlt, ""), K('a', kLeftAlt, "a")},
       {"吗", "a"},
       ""},
      // A word being built: the characters picked so far, then the keys not
      // used yet as typed when nothing is found for them.
      {"Beijing Space Return",
       {K(keysym::kShiftL, kShift, ""), K('B', kShift, "B"), T("eijing"), K(keysym::kSpace),
        K(keysym::kReturn)},
       {"B", "诶"},
       "jing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(s);
    Play(c.script);
    EXPECT_EQ(Texts(), c.want);
    EXPECT_EQ(Keys(), c.keysLeft);
  }
}

// Return in shape-code input on the keys of one code gives them as typed,
// every time, and the keys typed after it still type; with nothing typed
// it goes to the client. It reset and went to the client on any keys,
// dropping them; taken for phrase building, it kept "lgyi" as a word's
// first segment and swallowed all that followed.
TEST_F(EndingKeys, ShapeCodeTypesOnAfterReturn) {
  struct Case {
    const char* name;
    std::vector<Key> script;
    const char* code;  // the code its Space ends: that code's first candidate
  } const cases[] = {
      {"lgyi Return a Space Return",
       {T("lgyi"), K(keysym::kReturn), T("a"), K(keysym::kSpace), K(keysym::kReturn)},
       "a"},
      {"lgyi Return wqvb Return wqvb Space",
       {T("lgyi"), K(keysym::kReturn), T("wqvb"), K(keysym::kReturn), T("wqvb"), K(keysym::kSpace)},
       "wqvb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(lookuptest::XingMaSettings());
    Type(c.code);
    const std::string first = First();
    ASSERT_FALSE(first.empty());
    Fresh();
    V want;
    for (const Key& k : c.script) {
      if (k.letters) {
        Type(k.letters);
        continue;
      }
      const std::string typed = Keys();
      const int used = Press(k.key, k.mods, k.text);
      if (k.key == keysym::kSpace) want.push_back(first);
      if (k.key != keysym::kReturn) continue;
      if (typed.empty()) {
        EXPECT_EQ(used, 0) << "Return on no keys goes to the client";
      } else {
        EXPECT_EQ(used, 1) << "the keys, not a line break";
        want.push_back(typed);
      }
    }
    EXPECT_EQ(Texts(), want);
    EXPECT_EQ(Keys(), "");
    EXPECT_EQ(dictionary.m_nZuCiMode, 0);
  }
}

// A Wubi word built with Return keeps every key: a pick takes the keys of
// its code, and the keys after that code are the next character's. Over a
// segment of more keys than one code (the last one, which holds all keys
// not chosen yet) the pick is the row of its first code; the word went out
// with it and the keys after that code were lost (一个我们 of ggwhtrwuk).
TEST_F(EndingKeys, ShapeCodeWordKeepsTheKeysAfterEachCode) {
  struct Case {
    const char* name;
    std::vector<Key> script;
    V sent;
    const char* chosen;  // the characters of the word still built
    const char* held;    // its keys not chosen yet, or the keys typed
  } const cases[] = {
      {"ggwhtrwuk Return Space Space",
       {T("ggwhtrwuk"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace)},
       {},
       "一个我们",
       "k"},
      {"ggwhtrwuk Return Space Space Space",
       {T("ggwhtrwuk"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace),
        K(keysym::kSpace)},
       {"一个我们中"},
       "",
       ""},
      {"trwutrwuq Return Space Space",
       {T("trwutrwuq"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace)},
       {},
       "我们我们",
       "q"},
      // Return while the word is built sends what was chosen; the key after
      // the last code stays typed, and the next Return gives it as typed.
      {"trwutrwuq Return Space Space Return Return",
       {T("trwutrwuq"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace),
        K(keysym::kReturn), K(keysym::kReturn)},
       {"我们我们", "q"},
       "",
       ""},
      {"yyukfjtkr Return Space Space",
       {T("yyukfjtkr"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace)},
       {},
       "访问进程",
       "r"},
      {"qimynuakq Return Space Space",
       {T("qimynuakq"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace)},
       {},
       "锁屏",
       "q"},
      {"ggggggggg Return Space Space",
       {T("ggggggggg"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace)},
       {},
       "王王",
       "g"},
      // Keys that meet a phrase of the lexicon by their first code only:
      // 垮掉 FDFNRHJH over fdfn tnfi k (垮 乞求 中). The phrase, closer
      // by its distance, was the one row shown; Space took it and every
      // key after fdfn with it. The row of the code typed goes first, and
      // a pick of the phrase takes the keys it shares and no others.
      {"rchvhkylfdfntnfik Return Space x5",
       {T("rchvhkylfdfntnfik"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace),
        K(keysym::kSpace), K(keysym::kSpace), K(keysym::kSpace)},
       {"抬眼占为垮乞求中"},
       "",
       ""},
      {"rchvhkylfdfntnfik Return Space Space 3",
       {T("rchvhkylfdfntnfik"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace),
        K('3', kNone, "3")},
       {},
       "抬眼占为垮掉",
       "tnfik"},
      {"rchvhkylfdfntnfik Return Space Space 3 Space Space",
       {T("rchvhkylfdfntnfik"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace),
        K('3', kNone, "3"), K(keysym::kSpace), K(keysym::kSpace)},
       {"抬眼占为垮掉乞求中"},
       "",
       ""},
      // 刨冰机 QNJHUIYSMN over qnje jtpv iitj mu shares three keys only;
      // the ranking left the row of qnje (饱暖) out, and 刨冰机 took the
      // fourteen keys.
      {"skaqqnjejtpviitjmu Return Space x5",
       {T("skaqqnjejtpviitjmu"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace),
        K(keysym::kSpace), K(keysym::kSpace), K(keysym::kSpace)},
       {"可敬饱暖临安水利赠"},
       "",
       ""},
      {"muhklhjhdewhyk Return Space x4",
       {T("muhklhjhdewhyk"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace),
        K(keysym::kSpace), K(keysym::kSpace)},
       {"赚点甲虫有个训"},
       "",
       ""},
      {"uspfgakkqrmpvnlkqie Return Space x5",
       {T("uspfgakkqrmpvnlkqie"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace),
        K(keysym::kSpace), K(keysym::kSpace), K(keysym::kSpace)},
       {"遵守武器遙刀架销"},
       "",
       ""},
      {"hhthrwxcimetghqmt Return Space x5",
       {T("hhthrwxcimetghqmt"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace),
        K(keysym::kSpace), K(keysym::kSpace), K(keysym::kSpace)},
       {"卡片撥没用正负和"},
       "",
       ""},
      // Codes that meet a phrase of the lexicon by a code and a key or two
      // of the next: 波特 IHCYTRFF over ihcy trwu shares the tr of trwu, and
      // was the one row; Space took it, and the wu left gave 们
      // (一个波特们). The code typed comes first, each code gives its own.
      {"ggwhihcytrwu Return Space x3",
       {T("ggwhihcytrwu"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace),
        K(keysym::kSpace)},
       {"一个波我们"},
       "",
       ""},
      {"ymmbhidfdmgq Return Space x3",
       {T("ymmbhidfdmgq"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace),
        K(keysym::kSpace)},
       {"高邮颦而死"},
       "",
       ""},
      {"tanteeeeaeaiiqcw Return Space x4",
       {T("tanteeeeaeaiiqcw"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace),
        K(keysym::kSpace), K(keysym::kSpace)},
       {"长发月散落逃难"},
       "",
       ""},
      // A phrase learned from a character's code and a word code (颦 hidf,
      // 而死 dmgq) is filed under its full codes HIDFDMJJGQXB: met again
      // after another code, it takes the keys it was built of, and no key
      // is used twice (高邮颦而死列, 一个波肉松检).
      {"hidfdmgq built, then ymmbhidfdmgq",
       {T("hidfdmgq"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace), T("ymmbhidfdmgq"),
        K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace)},
       {"颦而死", "高邮颦而死"},
       "",
       ""},
      {"ihcymwsw built, then ggwhihcymwsw",
       {T("ihcymwsw"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace), T("ggwhihcymwsw"),
        K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace)},
       {"波肉松", "一个波肉松"},
       "",
       ""},
      {"ihcymwsw built, then ihcymwsw Space",
       {T("ihcymwsw"), K(keysym::kReturn), K(keysym::kSpace), K(keysym::kSpace), T("ihcymwsw"),
        K(keysym::kSpace)},
       {"波肉松", "波肉松"},
       "",
       ""},
      // The same keys outside a word: Space sends the code typed, and the
      // keys after it stay typed.
      {"fdfntnfik Space", {T("fdfntnfik"), K(keysym::kSpace)}, {"垮"}, "", "tnfik"},
      {"fdfntnfik 3", {T("fdfntnfik"), K('3', kNone, "3")}, {"垮掉"}, "", "tnfik"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(lookuptest::XingMaSettings());
    Play(c.script);
    EXPECT_EQ(Texts(), c.sent);
    CString chosen, unused;
    dictionary.GetZuCiMatchedZis(chosen);
    dictionary.GetZuCiUnusedKeys(unused);
    EXPECT_EQ(lookuptest::ToUtf8(chosen), c.chosen);
    EXPECT_EQ(Keys() + std::string(unused.GetString()), c.held);
  }
}

// The right Alt clicked alone on the keys of one Wubi code: on one or two
// keys the click is the client's and the keys stay typed; on three or four
// it is Return, which gives them as typed. It types no wildcard: '?' is
// the left Alt's.
TEST_F(EndingKeys, ShapeCodeRightAltAloneByKeyCount) {
  struct Case {
    const char* keys;
    int used;
    V sent;
    const char* left;
  } const cases[] = {
      {"q", 0, {}, "q"},         {"qi", 0, {}, "qi"},       {"qim", 1, {"qim"}, ""},
      {"qimy", 1, {"qimy"}, ""}, {"trwu", 1, {"trwu"}, ""}, {"nttf", 1, {"nttf"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Begin(lookuptest::XingMaSettings());
    Type(c.keys);
    EXPECT_EQ(RightAltClick(), c.used);
    EXPECT_EQ(Texts(), c.sent);
    EXPECT_EQ(Keys(), c.left);
    EXPECT_EQ(dictionary.m_nZuCiMode, 0);
  }
}

// A fifth key equal to the four of a code is the next character's first
// key: it stays typed, and the Space sends the code's first candidate. On
// y, j and s (言 yyyy, read yan) the fifth key picked the code's
// character by its reading and was gone. Within one code's four keys the
// doubled key still picks so where the keys with it are no code: cm + g
// + g sends 观 (CM, read guan) at once.
TEST_F(EndingKeys, ShapeCodeFifthEqualKeyStaysTyped) {
  Begin(lookuptest::XingMaSettings());
  Type("cmgg");
  EXPECT_EQ(Texts(), V{"观"});
  EXPECT_EQ(Keys(), "");
  struct Case {
    const char* keys;
    V sent;  // after Space, Space
  } const cases[] = {
      {"yyyyy", {"言", "主"}}, {"jjjjj", {"日", "是"}}, {"sssss", {"木", "要"}},
      {"ggggg", {"王", "一"}}, {"kkkkk", {"口", "中"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Begin(lookuptest::XingMaSettings());
    Type(c.keys);
    EXPECT_TRUE(Commits().empty());
    EXPECT_EQ(Keys(), c.keys);
    Play({K(keysym::kSpace), K(keysym::kSpace)});
    EXPECT_EQ(Texts(), c.sent);
    EXPECT_EQ(Keys(), "");
  }
}

// The right Alt pressed alone while a Wubi word is built is Page Up: the
// part being chosen ends earlier, its keys after the new end join the
// keys not chosen yet, and nothing is sent or lost.
TEST_F(EndingKeys, ShapeCodeRightAltInAWordIsPageUp) {
  struct Case {
    const char* name;
    bool rightAlt;
  } const cases[] = {{"right Alt", true}, {"Page Up", false}};
  std::string shown[2];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(lookuptest::XingMaSettings());
    Play({T("ggwhtrwuk"), K(keysym::kReturn), K(keysym::kSpace)});
    if (c.rightAlt)
      EXPECT_EQ(RightAltClick(), 1);
    else
      Play({K(keysym::kPrior)});
    EXPECT_TRUE(Commits().empty());
    CString chosen, unused;
    dictionary.GetZuCiMatchedZis(chosen);
    dictionary.GetZuCiUnusedKeys(unused);
    EXPECT_EQ(lookuptest::ToUtf8(chosen), "一个");
    EXPECT_LT(Keys().size(), std::string("trwuk").size());
    EXPECT_EQ(Keys() + std::string(unused.GetString()), "trwuk");
    shown[c.rightAlt ? 0 : 1] = Keys() + "|" + std::string(unused.GetString());
  }
  EXPECT_EQ(shown[0], shown[1]);
}

// Right Alt+E gives what was typed as English; while a word is built, the
// characters chosen for it first, then every key not chosen yet, as a
// switch to English input gives them (it sent the segment's keys alone).
TEST_F(EndingKeys, RightAltEKeepsTheCharactersChosen) {
  const Key rightAltE[] = {K(keysym::kAltR, kRightAlt, ""), K('E', kRightAlt, "e")};
  struct Case {
    const char* name;
    std::vector<Key> script;
    const char* want;
  } const cases[] = {
      {"womenshizhongguoren 2", {T("womenshizhongguoren"), K('2')}, "我menshizhongguoren"},
      {"echo Space", {T("echo"), K(keysym::kSpace)}, "额cho"},
      {"wokuai Return", {T("wokuai"), K(keysym::kReturn)}, "wokuai"},  // nothing chosen yet
      {"hello", {T("hello")}, "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(lookuptest::PinYinSettings());
    Play(c.script);
    ASSERT_TRUE(Commits().empty());
    Play({rightAltE[0], rightAltE[1]});
    EXPECT_EQ(Texts(), V{c.want});
    EXPECT_EQ(Keys(), "");
    EXPECT_EQ(dictionary.m_nZuCiMode, 0);
  }
}

// A pick that covers part of the keys leaves the rest typed: the
// characters chosen, then the keys left for the next segment, however many
// keys the pick covered (the r of yihuir went with the word, after five
// keys of nine or more).
TEST_F(EndingKeys, APickLeavesTheKeysItDidNotCover) {
  struct Case {
    const char* keys;
    const char* chosen;  // the keys pane's characters; "" for a commit
    const char* left;
    const char* sent;
  } const cases[] =
      {
          {"yihuir", "一会", "r", nullptr}, {"xianr", "先", "r", nullptr},
          {"nar", "那", "r", nullptr},      {"wanr", "玩", "r", nullptr},
          {"yihui", "", "", "一会"},  // every key covered: the word goes
      };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Begin(lookuptest::PinYinSettings());
    Type(c.keys);
    EXPECT_EQ(Press(keysym::kSpace), 1);
    EXPECT_EQ(Texts(), c.sent ? V{c.sent} : V{});
    CString chosen;
    dictionary.GetZuCiMatchedZis(chosen);
    EXPECT_EQ(lookuptest::ToUtf8(chosen), c.chosen);
    EXPECT_EQ(Keys(), c.left);
  }
}

// Return with one or two pinyin keys is the client's and the keys stay
// typed; with more it starts a word.
TEST_F(EndingKeys, ReturnWithOneOrTwoPinyinKeysIsTheClients) {
  struct Case {
    const char* keys;
    int used;
    int zuCi;
  } const cases[] = {{"a", 0, 0}, {"zh", 0, 0}, {"zho", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Begin(lookuptest::PinYinSettings());
    Type(c.keys);
    EXPECT_EQ(Press(keysym::kReturn), c.used);
    EXPECT_EQ(dictionary.m_nZuCiMode != 0, c.zuCi != 0);
    EXPECT_EQ(c.zuCi ? std::string(dictionary.m_strZuCiKeys) : Keys(), c.keys);
    EXPECT_TRUE(Texts().empty());
  }
}

// The multi-row layout shows the following pages of the list on screen
// now: a list of one page has no extra rows, so '/' is not a row switch,
// the tip is the list's own and Space takes its first candidate.
TEST_F(EndingKeys, MultiRowLayoutFollowsTheListShown) {
  typInputSettings s = lookuptest::PinYinSettings();
  s.PYSingleCharShowMultiRow = 1;
  Begin(s);
  Type("zhong");
  ASSERT_GT(extraMultiCandidatePanes, 0) << "zhong fills several pages";
  EXPECT_EQ(Press('/'), 1) << "the row switch";
  EXPECT_NE(currentPaneInMultiPanes, 0);
  Type("guo");
  EXPECT_EQ(extraMultiCandidatePanes, 0);
  EXPECT_EQ(arrStrInputPane2[2].GetSize(), 0);
  EXPECT_EQ(currentPaneInMultiPanes, 0);
  EXPECT_EQ(Press(keysym::kSpace), 1);
  EXPECT_EQ(Texts(), V{"中国"});
}

// ZR double pinyin types the final ing with ';': "x;" is xing, looked up
// as MS double pinyin (where ';' is ing as well) looks it up, not x with a
// stroke filter. '/' is the fifth stroke key there instead.
TEST_F(EndingKeys, ZrSemicolonIsTheFinalIng) {
  auto firstOf = [this](int scheme, const char* keys) {
    typInputSettings s = lookuptest::PinYinSettings();
    s.ShuangPin = 1;
    s.ShuangPinScheme = scheme;
    Begin(s);
    dictionary.InitBiHuaKeys();
    Type(keys);
    const std::string first = First();
    Fresh();
    return first;
  };
  const std::string ms = firstOf(0, "x;");
  ASSERT_FALSE(ms.empty());
  EXPECT_EQ(firstOf(2, "x;"), ms);
  EXPECT_STREQ(gszBiHuaMa, "-=[]/");
  EXPECT_EQ(dictionary.IsBiHuaCode(';', ';', 0), 0);
  EXPECT_EQ(dictionary.Translate2NormalBiHua(5), '/');
  EXPECT_NE(firstOf(1, "x;"), ms) << "C_Star has no final on ';': a stroke key there";
  EXPECT_STREQ(gszBiHuaMa, "-=[];");
}

}  // namespace
