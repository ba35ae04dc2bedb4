// kvr as a user meets it, end to end: kvr runs from a copy of the
// distribution directory under an XIM name of its own; real clients select
// it through XMODIFIERS (our Xlib client in three locales, xterm running
// "cat > file" in UTF-8 and GBK, a Tk entry, a GTK 3 entry), get keys
// through XTEST, stroke by stroke or in bursts that reach the client
// before it reads any, and the test compares the bytes they received with
// the table. One kvr serves every case of a profile; kvr is stopped by its
// process id.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"

namespace {

using kvrtest::ClientKind;

// Ctrl+Space (its Control_L press starts the client's forwarding, the
// space reaches the bar) switches to Chinese input and shows the bar; the
// Chinese cases end with it, so that the next case finds English input.

struct Case {
  const char* name;
  ClientKind client;
  const char* keys;      // key script (tests/support/XTestKeys.h)
  const char* expect;    // what the client receives, written in UTF-8
  const char* profile;   // [Config] lines the profile starts with; "" default
  const char* waitsFor;  // null: runs
  bool ownKvr = false;   // a kvr of its own (the case changes the lexicon)
  kvrtest::Pace pace = kvrtest::Pace::Strokes;
};

constexpr kvrtest::Pace kBurst = kvrtest::Pace::Burst;

const Case kCases[] = {
    // English input (kvr starts in it): every key comes back, in order.
    {"EnglishXlibGbk", ClientKind::XlibGbk, "abc", "abc", "", nullptr},
    {"EnglishXlibUtf8", ClientKind::XlibUtf8, "abc", "abc", "", nullptr},
    {"EnglishXlibGb2312", ClientKind::XlibGb2312, "abc", "abc", "", nullptr},
    // xterm does without an input method when it finds none: a Chinese word
    // after the letters proves that kvr served it.
    {"EnglishXtermUtf8", ClientKind::XtermUtf8, "abc<C-space>ni<space><C-space>", "abc你", "",
     nullptr},
    {"EnglishXtermGbk", ClientKind::XtermGbk, "abc<C-space>ni<space><C-space>", "abc你", "",
     nullptr},
    {"EnglishTkEntry", ClientKind::TkEntry, "abc", "abc", "", nullptr},
    {"EnglishShiftAndPunctuation", ClientKind::XlibUtf8, "aB,c.D!", "aB,c.D!", "", nullptr},
    // Keys kvr does not use come back to the client.
    {"UnusedKeysComeBackXlib", ClientKind::XlibGbk, "a<Tab>b<BackSpace>c", "a\tb\bc", "", nullptr},
    {"UnusedKeysComeBackXterm", ClientKind::XtermUtf8, "a<Tab>b<C-space>ni<space><C-space>",
     "a\tb你", "", nullptr},
    // Full pinyin: the first candidate with Space, another by its digit.
    {"PinyinXlibGbk", ClientKind::XlibGbk, "<C-space>zhongguo<space><C-space>", "中国", "",
     nullptr},
    {"PinyinXlibUtf8", ClientKind::XlibUtf8, "<C-space>zhongguo<space><C-space>", "中国", "",
     nullptr},
    {"PinyinXlibGb2312", ClientKind::XlibGb2312, "<C-space>zhongguo<space><C-space>", "中国", "",
     nullptr},
    {"PinyinXtermUtf8", ClientKind::XtermUtf8, "<C-space>zhongguo<space><C-space>", "中国", "",
     nullptr},
    {"PinyinXtermGbk", ClientKind::XtermGbk, "<C-space>zhongguo<space><C-space>", "中国", "",
     nullptr},
    {"PinyinTkEntry", ClientKind::TkEntry, "<C-space>zhongguo<space><C-space>", "中国", "",
     nullptr},
    {"PinyinWordsInARow", ClientKind::XtermGbk, "<C-space>women<space>beijing<space><C-space>",
     "我们北京", "", nullptr},
    {"PinyinDigitSelects", ClientKind::XlibGbk, "<C-space>beijing1<C-space>", "北京", "", nullptr},
    // Runs of words whose first candidate is a near row: its pick takes
    // every key the row was measured against, the de it skipped too, and
    // leaves none to be read as another word: the second Space, on no
    // keys, types a full-width space.
    {"PinyinNearRowTakesItsKeysXterm", ClientKind::XtermUtf8,
     "<C-space>zhouweidehuanjing<space><space><C-space>", "周围环境　", "", nullptr},
    {"PinyinNearRowTakesItsKeysXtermBurst", ClientKind::XtermUtf8,
     "<C-space>zhouweidehuanjing<space><space><C-space>", "周围环境　", "", nullptr, false, kBurst},
    {"PinyinNearRowOfAnotherWordXterm", ClientKind::XtermUtf8,
     "<C-space>zhongguodejingji<space><space><space><C-space>", "中国革命及　", "", nullptr},
    {"PinyinNearRowOfAnotherWordXtermBurst", ClientKind::XtermUtf8,
     "<C-space>zhongguodejingji<space><space><space><C-space>", "中国革命及　", "", nullptr, false,
     kBurst},
    {"PinyinNearRowLeavesNoLettersXterm", ClientKind::XtermUtf8,
     "<C-space>jiatingdeshenghuo<space><space><C-space>", "家庭生活　", "", nullptr},
    {"PinyinNearRowLeavesNoLettersXtermBurst", ClientKind::XtermUtf8,
     "<C-space>jiatingdeshenghuo<space><space><C-space>", "家庭生活　", "", nullptr, false, kBurst},
    // Traditional output (Ctrl+J): the traditional characters arrive.
    {"TraditionalUtf8", ClientKind::XlibUtf8, "<C-space><C-j>zhongguo<space><C-j><C-space>", "中國",
     "", nullptr},
    {"TraditionalGbk", ClientKind::XtermGbk, "<C-space><C-j>zhongguo<space><C-j><C-space>", "中國",
     "", nullptr},
    // A Big5 xterm gets simplified output in its traditional form, whole.
    {"SimplifiedIntoABig5Xterm", ClientKind::XtermBig5,
     "<C-space>zhongguo<space>women<space><C-space>", "中國我們", "", nullptr},
    // 叁 (the fourth candidate of san) has no Big5 code: its pick is
    // refused and the keys stay, so that 1 then picks 三; a word started
    // with it (sanshi, 叁 with 0) keeps its keys as well, and Space takes
    // the first candidate, 散是. A kvr of its own: nothing learned before
    // reorders the candidates.
    {"ACharacterWithoutBig5StaysUnpickedInABig5Xterm", ClientKind::XtermBig5,
     "<C-space>san41sanshi0<space><C-space>", "三散是", "", nullptr, true},
    {"ACharacterWithoutBig5StaysUnpickedInABig5HkscsXterm", ClientKind::XtermBig5Hkscs,
     "<C-space>san41<C-space>", "三", "", nullptr},
    // A Hong Kong (Big5-HKSCS) xterm connects and gets the same, in the
    // segments its Xlib reads.
    {"SimplifiedIntoABig5HkscsXterm", ClientKind::XtermBig5Hkscs,
     "<C-space>zhongguo<space>women<space><C-space>", "中國我們", "", nullptr},
    // Shift with a key while keys are typed: the keys' first candidate goes
    // first, then the key's character (full width and Chinese punctuation
    // by default).
    {"ShiftLetterAfterKeys", ClientKind::XlibUtf8, "<C-space>zhong<S-b>ei<space><C-space>",
     "中Ｂ诶", "", nullptr},
    {"ShiftDigitAfterKeys", ClientKind::XlibGbk, "<C-space>women<S-3><C-space>", "我们＃", "",
     nullptr},
    {"ShiftPunctuationAfterKeys", ClientKind::XtermUtf8, "<C-space>shi<S-period><C-space>", "是》",
     "", nullptr},
    // Shape code: Return gives the keys of one code as typed, and only
    // the keys (the line ends on a Return with nothing typed); what follows
    // types.
    {"ShapeCodeTypesAfterReturn", ClientKind::XlibGbk,
     "<C-space>lgyi<Return>a<space><Return>khk<Return>khk<space><C-space>", "lgyi工\rkhk中",
     "InputMthd=0\n", nullptr},
    {"ShapeCodeReturnGivesTheKeysXterm", ClientKind::XtermUtf8,
     "<C-space>qimy<Return>tr<Return><Return><C-space>", "qimytr\n", "InputMthd=0\n", nullptr},
    {"ShapeCodeReturnGivesTheKeysXtermBurst", ClientKind::XtermUtf8,
     "<C-space>qimy<Return>tr<Return><Return><C-space>", "qimytr\n", "InputMthd=0\n", nullptr,
     false, kBurst},
    // A word the lexicon lacks, built as Wubi typists build one: the full
    // codes of 锁 and 屏, Return, a Space for each; then its word code
    // (the first two keys of each character) types it. Its own kvr: the
    // lexicon changes.
    {"ShapeCodeBuiltWordByItsWordCodeXterm", ClientKind::XtermUtf8,
     "<C-space>qimynuak<Return><space><space>qinu<space><C-space>", "锁屏锁屏", "InputMthd=0\n",
     nullptr, true},
    // A word built with Return over codes whose keys end in a key of the
    // next code: the pick of the last whole code (我们 of trwuk) takes its
    // keys only, and the k that follows stays typed (the switch to English
    // gives it) until a Space picks its own character. The word went out
    // without it, and the third Space typed a full-width space.
    {"ShapeCodeWordKeepsTheKeyAfterItsLastCodeXterm", ClientKind::XtermUtf8,
     "<C-space>ggwhtrwuk<Return><space><space><space><C-space>", "一个我们中", "InputMthd=0\n",
     nullptr, true},
    {"ShapeCodeWordKeepsTheKeyAfterItsLastCodeXtermBurst", ClientKind::XtermUtf8,
     "<C-space>ggwhtrwuk<Return><space><space><space><C-space>", "一个我们中", "InputMthd=0\n",
     nullptr, true, kBurst},
    {"ShapeCodeWordKeyAfterItsLastCodeStaysTypedXterm", ClientKind::XtermUtf8,
     "<C-space>ggwhtrwuk<Return><space><space><C-space>", "一个我们k", "InputMthd=0\n", nullptr,
     true},
    // A word whose keys meet a phrase of the lexicon by one code only: 垮掉
    // (FDFNRHJH) begins with fdfn, the code of 垮, and then leaves the keys
    // fdfn tnfi k. It was the one row shown, and its Space took tnfik with
    // it (抬眼占为垮掉). The code typed comes first; each Space takes one
    // code's keys.
    {"ShapeCodeWordMeetingAPhraseByOneCodeXterm", ClientKind::XtermUtf8,
     "<C-space>rchvhkylfdfntnfik<Return><space><space><space><space><space><C-space>",
     "抬眼占为垮乞求中", "InputMthd=0\n", nullptr, true},
    {"ShapeCodeWordMeetingAPhraseByOneCodeXtermBurst", ClientKind::XtermUtf8,
     "<C-space>rchvhkylfdfntnfik<Return><space><space><space><space><space><C-space>",
     "抬眼占为垮乞求中", "InputMthd=0\n", nullptr, true, kBurst},
    // Codes that meet a phrase by a code and a key or two of the next: 波特
    // IHCYTRFF over ihcy trwu was the one row, and its Space took the tr of
    // trwu (一个波特们). Each code gives its own.
    {"ShapeCodeWordMeetingAPhraseByACodeAndAKeyXterm", ClientKind::XtermUtf8,
     "<C-space>ggwhihcytrwu<Return><space><space><space><C-space>", "一个波我们", "InputMthd=0\n",
     nullptr, true},
    {"ShapeCodeWordMeetingAPhraseByACodeAndAKeyXtermBurst", ClientKind::XtermUtf8,
     "<C-space>ggwhihcytrwu<Return><space><space><space><C-space>", "一个波我们", "InputMthd=0\n",
     nullptr, true, kBurst},
    // A word built of a code and a word code (波 ihcy, 肉松 mwsw) and
    // learned is filed under its full codes; met again after another code,
    // it takes its own keys and no key twice (一个波肉松检).
    {"ShapeCodeLearnedWordTakesItsOwnKeysXterm", ClientKind::XtermUtf8,
     "<C-space>ihcymwsw<Return><space><space>ggwhihcymwsw<Return><space><space><C-space>",
     "波肉松一个波肉松", "InputMthd=0\n", nullptr, true},
    // Words built under the shipped settings, which leave out rare
    // characters: a code whose characters the setting hides gives in a
    // word what it gives typed alone (颦 of hidf, not 频 of hid, whose pick
    // misread the keys after it: 荔频城网我), and a phrase whose second
    // character's three-key full code begins the next code never takes the
    // part (广东 YYGTAII over yygt aiit tgoy gave 广东攵主; 四千 LHNGTFK
    // over lhng tfkf yneg gave 四千教育司一). Each Space takes one code.
    {"ShapeCodeWordsReadCodeByCodeXterm", ClientKind::XtermUtf8,
     "<C-space>alllhidfdmgq<Return><space><space><space>ggwhyygtaiittgoy<Return><space><space>"
     "<space><space>lhngtfkfyneg<Return><space><space><space><C-space>",
     "荔颦而死一个广莎每平米四告望", "InputMthd=0\n", nullptr, true},
    {"ShapeCodeWordsReadCodeByCodeXtermBurst", ClientKind::XtermUtf8,
     "<C-space>alllhidfdmgq<Return><space><space><space>ggwhyygtaiittgoy<Return><space><space>"
     "<space><space>lhngtfkfyneg<Return><space><space><space><C-space>",
     "荔颦而死一个广莎每平米四告望", "InputMthd=0\n", nullptr, true, kBurst},
    {"ShapeCodeWordsReadCodeByCodeGtk", ClientKind::GtkEntry,
     "<C-space>ggwhxpghynkd<Return><space><space><space>exjgeynikogy<Return><space><space>"
     "<space>fpgukhxejfdjnjqr<Return><space><space><space><space><C-space>",
     "一个绽启脂脉噗壹嘴蠕惕", "InputMthd=0\n", nullptr, true},
    {"ShapeCodeWordsReadCodeByCodeGtkBurst", ClientKind::GtkEntry,
     "<C-space>ggwhxpghynkd<Return><space><space><space>exjgeynikogy<Return><space><space>"
     "<space>fpgukhxejfdjnjqr<Return><space><space><space><space><C-space>",
     "一个绽启脂脉噗壹嘴蠕惕", "InputMthd=0\n", nullptr, true, kBurst},
    // The right Alt alone while a word is built is Page Up: the part
    // being chosen ends sooner (trw of trwuk, 秩), and the keys after it
    // are the next part's; nothing is sent or lost.
    {"ShapeCodeRightAltInAWordIsPageUpXterm", ClientKind::XtermUtf8,
     "<C-space>ggwhtrwuk<Return><space><Alt_R><space><space><C-space>", "一个秩部", "InputMthd=0\n",
     nullptr},
    // A fifth key equal to the four of 言's code is the next character's:
    // it picked 言 by its reading and was gone.
    {"ShapeCodeFifthEqualKeyStaysTypedXterm", ClientKind::XtermUtf8,
     "<C-space>yyyyy<space><space><C-space>", "言主", "InputMthd=0\n", nullptr},
    {"ShapeCodeFifthEqualKeyStaysTypedXlibBurst", ClientKind::XlibUtf8,
     "<C-space>yyyyy<space><space><C-space>", "言主", "InputMthd=0\n", nullptr, false, kBurst},
    // The right Alt pressed alone on the keys of one code: on one or two
    // keys it does nothing and the keys stay typed, so the Space after it
    // takes their first candidate; on three or four it is Return, which
    // gives the letters as typed (the Space then types a full-width
    // space). It never types the wildcard '?', which is the left Alt's.
    {"ShapeCodeRightAltAloneOnOneKeyXterm", ClientKind::XtermUtf8,
     "<C-space>q<Alt_R><space><C-space>", "我", "InputMthd=0\n", nullptr},
    {"ShapeCodeRightAltAloneOnTwoKeysXterm", ClientKind::XtermUtf8,
     "<C-space>qi<Alt_R><space><C-space>", "乐", "InputMthd=0\n", nullptr},
    {"ShapeCodeRightAltAloneOnThreeKeysXterm", ClientKind::XtermUtf8,
     "<C-space>qim<Alt_R><space><C-space>", "qim　", "InputMthd=0\n", nullptr},
    {"ShapeCodeRightAltAloneOnFourKeysXterm", ClientKind::XtermUtf8,
     "<C-space>nttf<Alt_R><space><C-space>", "nttf　", "InputMthd=0\n", nullptr},
    {"ShapeCodeRightAltAloneOnFourKeysXtermBurst", ClientKind::XtermUtf8,
     "<C-space>trwu<Alt_R><space><C-space>", "trwu　", "InputMthd=0\n", nullptr, false, kBurst},
    // A Wubi page shows eight candidates (nttf has more): F9 and 9, past
    // the last one shown, pick that one, as a key past the list's end
    // does. They picked the ninth, which no pane shows.
    {"ShapeCodeF9PicksTheLastShownXterm", ClientKind::XtermUtf8, "<C-space>nttf<F9><C-space>",
     "改选", "InputMthd=0\n", nullptr},
    {"ShapeCodeNinePicksTheLastShownXterm", ClientKind::XtermUtf8, "<C-space>nttf9<C-space>",
     "改选", "InputMthd=0\n", nullptr},
    // A code whose last keys repeat stays typed until Space (蠡 XEJJ, rare,
    // shown as its code's row); the key typed again picks a shorter code's
    // character by its reading only over keys that are no code (cmgg: 观
    // of CM, read guan, at its fourth key). xejj sent 级 of XE at once, and
    // xejjgggg Return left 级 and the letters gggg; now Return builds a word
    // of the two codes (its own kvr: the word is learned).
    {"ShapeCodeRepeatedKeysOfACodeStayTypedXterm", ClientKind::XtermUtf8,
     "<C-space>xejj<space>cmgg<C-space>", "蠡观", "InputMthd=0\n", nullptr},
    {"ShapeCodeRepeatedKeysOfACodeStayTypedXtermBurst", ClientKind::XtermUtf8,
     "<C-space>xejj<space>cmgg<C-space>", "蠡观", "InputMthd=0\n", nullptr, false, kBurst},
    {"ShapeCodeRepeatedKeysTypedOnXterm", ClientKind::XtermUtf8,
     "<C-space>xejjgggg<Return><space><space><C-space>", "蠡王", "InputMthd=0\n", nullptr, true},
    {"ShapeCodeRepeatedKeysTypedOnXtermBurst", ClientKind::XtermUtf8,
     "<C-space>xejjgggg<Return><space><space><C-space>", "蠡王", "InputMthd=0\n", nullptr, true,
     kBurst},
    // A forecast after a commit (on by default): right Alt+P, or F10,
    // enters it.
    {"ForecastByRightAltP", ClientKind::XlibUtf8, "<C-space>santian<space><R-p><C-space>",
     "三天三夜", "", nullptr},
    {"ForecastByF10", ClientKind::XtermUtf8, "<C-space>santian<space><F10><C-space>", "三天三夜",
     "", nullptr},
    // Chinese punctuation after a word.
    {"ChinesePunctuation", ClientKind::XlibUtf8, "<C-space>zhongguo<space>,<C-space>", "中国，", "",
     nullptr},
    // Fuzzy pinyin: z for zh.
    {"FuzzyPinyin", ClientKind::XlibUtf8, "<C-space>zongguo<space><C-space>", "中国",
     "fuzziPY=1\nzhz_fuzzy=1\n", nullptr},
    // The shape code (Wubi 86): khk is 中.
    {"ShapeCode", ClientKind::XlibGbk, "<C-space>khk<space><C-space>", "中", "InputMthd=0\n",
     nullptr},
    // Words by their Wubi 86 word codes, as Wubi 86 typists type them:
    // two keys of each of two characters (我们 TRWU, 中国 KHLG).
    {"ShapeCodeWordCodesXterm", ClientKind::XtermUtf8, "<C-space>trwu<space>khlg<space><C-space>",
     "我们中国", "InputMthd=0\n", nullptr},
    // Wubi 86 codes use letters only: Tab goes back without keys; while
    // keys are typed it stays with kvr, as every key the engine leaves
    // during a composition does.
    {"ShapeCodeHandsBackTab", ClientKind::XlibGbk, "<C-space><Tab>khk<Tab><space><C-space>", "\t中",
     "InputMthd=0\n", nullptr},
    // The left Alt and Space give the keys typed as English.
    {"ShapeCodeLeftAltSpaceGivesTheKeys", ClientKind::XlibGbk, "<C-space>wq<A-space><C-space>",
     "wq", "InputMthd=0\n", nullptr},
    // ShuangPin, Microsoft scheme: vs zhong, go guo.
    {"ShuangPin", ClientKind::XlibUtf8, "<C-space>vsgo<space><C-space>", "中国",
     "ShuangPin=1\nShuangPinScheme=0\n", nullptr},
    // Shift+Space gives the typed letters as English.
    {"ShiftSpaceGivesTheLetters", ClientKind::XtermUtf8, "<C-space>nihao<S-space><C-space>",
     "nihao ", "", nullptr},
    // Full width (on by default): a digit and a Shift letter with nothing
    // typed arrive in their full-width forms.
    {"FullWidthDigit", ClientKind::XlibUtf8, "<C-space>1<C-space>", "１", "", nullptr},
    {"FullWidthLetter", ClientKind::XtermGbk, "<C-space><S-a><C-space>", "Ａ", "", nullptr},
    // V-mode (v then a key of the keyword file): a symbol by its name, a
    // unit word by its pinyin.
    {"VModeSymbol", ClientKind::XlibUtf8, "<C-space>vxighao<space><C-space>", "★", "", nullptr},
    {"VModeUnitWord", ClientKind::XtermGbk, "<C-space>vyue<space><C-space>", "月", "", nullptr},
    // Re-choosing (right Alt + '-'): a BackSpace erases the commit, the next
    // candidate follows; xterm's terminal erases the character itself. The
    // re-chosen 种 is learned, so the second case gets a kvr of its own.
    {"ReChooseXlib", ClientKind::XlibGbk, "<C-space>zhong<space><R-minus><C-space>", "中\b种", "",
     nullptr},
    {"ReChooseXterm", ClientKind::XtermUtf8, "<C-space>zhong<space><R-minus><C-space>", "种", "",
     nullptr, true},
    // Right Alt+I re-chooses as '-' does, and with Shift it goes back the
    // way it came, as the guide says: no candidates shown in between.
    {"ReChooseBackWithShiftXlib", ClientKind::XlibGbk, "<C-space>zhong<space><R-i><R-S-i><C-space>",
     "中\b种\b中", "", nullptr, true},
    // A phrase the lexicon lacks: Space on "wokuai" starts phrase building
    // and commits nothing (Escape then drops the word); Return does the
    // same, Space picks 我 and 快 and the phrase is committed and learned,
    // so that "wokuai" Space then finds it. Its own kvr, since the lexicon
    // changes.
    {"UnknownPhraseIsNotCommitted", ClientKind::XlibGbk, "<C-space>wokuai<space><Escape><C-space>",
     "", "", nullptr, true},
    {"PhraseBuiltIsFoundAsAPhrase", ClientKind::XlibGbk,
     "<C-space>wokuai<Return><space><space>wokuai<space><C-space>", "我快我快", "", nullptr, true},
    // lue and nue are the syllables lüe and nüe, also in phrase building.
    {"PinyinLueNue", ClientKind::XtermUtf8,
     "<C-space>lue<space>nue<space>nueceng<Return>11<C-space>", "略虐虐曾", "", nullptr, true},
    // A word built over a character of several readings comes back under
    // the reading typed: 誰 is filed under shui by itself.
    {"PhraseBuiltComesBackUnderTheReadingTyped", ClientKind::XtermUtf8,
     "<C-space>zenshei<Return>22zenshei<space><C-space>", "怎誰怎誰", "", nullptr, true},
    // In Chinese input, a key with nothing typed goes back.
    {"ChineseHandsBackTab", ClientKind::XlibGbk, "<C-space><Tab><C-space>", "\t", "", nullptr},
    // Escape and BackSpace: they edit the typed keys; with nothing typed
    // they go back to the client.
    {"EscapeWithNothingTypedComesBack", ClientKind::XlibGbk, "<C-space><Escape><C-space>", "\x1b",
     "", nullptr},
    {"EscapeDropsTheTypedKeys", ClientKind::XlibGbk,
     "<C-space>zhong<Escape>beijing<space><C-space>", "北京", "", nullptr},
    {"SecondEscapeComesBack", ClientKind::XtermUtf8, "<C-space>zhong<Escape><Escape><C-space>",
     "\x1b", "", nullptr},
    {"BackSpaceWithNothingTypedComesBack", ClientKind::XlibGbk, "<C-space><BackSpace><C-space>",
     "\b", "", nullptr},
    {"BackSpaceEditsTheTypedKeys", ClientKind::XlibGbk,
     "<C-space>zhongx<BackSpace>guo<space><C-space>", "中国", "", nullptr},
    {"BackSpacePastTheTypedKeysComesBack", ClientKind::XlibGbk,
     "<C-space>ni<BackSpace><BackSpace><BackSpace><C-space>", "\b", "", nullptr},
    // The bar's hot keys.
    {"F12TogglesTheInputMode", ClientKind::XlibUtf8,
     "<C-space><F12>abc<F12>beijing<space><C-space>", "abc北京", "", nullptr},
    {"RightAltBTogglesFullWidth", ClientKind::XlibUtf8, "<C-space><R-b>1<R-b>1<C-space>", "1１", "",
     nullptr},
    {"RightAltCommaTogglesChinesePunctuation", ClientKind::XlibUtf8,
     "<C-space>\\<R-comma>\\<R-comma>\\<C-space>", "、＼、", "", nullptr},
    {"RightAltRRepeatsTheLastWord", ClientKind::XlibUtf8, "<C-space>beijing<space><R-r><C-space>",
     "北京北京", "", nullptr},
    // A lone Ctrl press as the mode key: English, then Chinese again.
    {"LoneCtrlTogglesTheInputMode", ClientKind::XlibUtf8,
     "<C-space><Control_L>abc<Control_L>beijing<space><C-space>", "abc北京",
     "ChnEnglshSwitchKey=1\n", nullptr},
    // The i-mode (keys go to the client as typed) lasts until it is left:
    // entered by Shift+Space after letters, or by a Shift letter.
    {"IModeAfterShiftSpaceLasts", ClientKind::XlibUtf8, "<C-space>nihao<S-space>ma<C-space>",
     "nihao ma", "", nullptr},
    // It lasts through a pause: two seconds into one, the idle work's
    // reset of a stray wildcard took the empty key string for one and
    // ended it, so the letters after the pause were typed as pinyin and
    // the Escape meant to end it reached the client.
    {"IModeLastsThroughAPauseXterm", ClientKind::XtermUtf8,
     "<C-space>nihao<S-space>abc<pause><Escape>de<space><C-space>", "nihao abc的", "", nullptr,
     true},
    {"IModeLastsThroughAPauseXtermBurst", ClientKind::XtermUtf8,
     "<C-space>nihao<S-space>abc<pause><Escape>de<space><C-space>", "nihao abc的", "", nullptr,
     true, kBurst},
    {"IModeLastsThroughAPauseXlib", ClientKind::XlibGbk,
     "<C-space>nihao<S-space>abc<pause><Escape>de<space><C-space>", "nihao abc的", "", nullptr,
     true},
    {"IModeLettersAfterAPauseXterm", ClientKind::XtermUtf8,
     "<C-space>nihao<S-space>ab<pause>cd<Escape><C-space>", "nihao abcd", "", nullptr, true},
    {"ShiftLetterStartsTheIMode", ClientKind::XlibUtf8, "<C-space><S-a>bc<C-space>", "bc",
     "ChnEnglshSwitchByShiftAlpha=1\n", nullptr},
    // While a word is built the status tip names the page keys: PageUp
    // narrows the word window, down to its last syllable, PageDown widens
    // it. Each case learns its word, so it has a kvr of its own.
    {"PageUpNarrowsTheWordWindowXterm", ClientKind::XtermUtf8,
     "<C-space>shijie<Return><Prior><Prior><space><space><C-space>", "是接", "", nullptr, true},
    {"PageUpNarrowsTheWordWindowXtermBurst", ClientKind::XtermUtf8,
     "<C-space>shijie<Return><Prior><Prior><space><space><C-space>", "是接", "", nullptr, true,
     kBurst},
    {"PageUpNarrowsTheWordWindowXlib", ClientKind::XlibGbk,
     "<C-space>shijie<Return><Prior><Prior><space><space><C-space>", "是接", "", nullptr, true},
    {"PageDownWidensTheWordWindowXterm", ClientKind::XtermUtf8,
     "<C-space>shijie<Return><Prior><Next><space><C-space>", "世界", "", nullptr, true},
    // A GTK 3 application through GTK's XIM input module.
    {"PinyinGtkEntry", ClientKind::GtkEntry, "<C-space>nihao<space><C-space>", "你好", "", nullptr},
    // Bursts: every key is made before the client reads the first, so the
    // client forwards them back to back and its long messages pile up in
    // the properties kvr reads. Each key counts once, in order.
    {"BurstShortXlibUtf8", ClientKind::XlibUtf8, "<C-space>nihao<space><C-space>", "你好", "",
     nullptr, false, kBurst},
    {"BurstShortXlibGbk", ClientKind::XlibGbk, "<C-space>zhongguo<space><C-space>", "中国", "",
     nullptr, false, kBurst},
    {"BurstShortXtermUtf8", ClientKind::XtermUtf8, "<C-space>nihao<space><C-space>", "你好", "",
     nullptr, false, kBurst},
    {"BurstShortXtermGbk", ClientKind::XtermGbk, "<C-space>zhongguo<space><C-space>", "中国", "",
     nullptr, false, kBurst},
    {"BurstLongXlibUtf8", ClientKind::XlibUtf8,
     "<C-space>women<space>beijing<space>zhongguo<space>nihao<space>women<space><C-space>",
     "我们北京中国你好我们", "", nullptr, false, kBurst},
    {"BurstLongXtermGbk", ClientKind::XtermGbk,
     "<C-space>women<space>beijing<space>zhongguo<space>nihao<space>women<space><C-space>",
     "我们北京中国你好我们", "", nullptr, false, kBurst},
    // English input inside Chinese (F12): every letter goes to kvr and back.
    {"BurstEnglishRoundTripXlib", ClientKind::XlibGbk,
     "<C-space><F12>thequickbrownfoxjumpsoverthelazydog<F12><C-space>",
     "thequickbrownfoxjumpsoverthelazydog", "", nullptr, false, kBurst},
    {"BurstEnglishRoundTripXterm", ClientKind::XtermUtf8,
     "<C-space><F12>thequickbrownfoxjumpsoverthelazydog<F12><C-space>",
     "thequickbrownfoxjumpsoverthelazydog", "", nullptr, false, kBurst},
    // Switched off and on again inside one burst.
    {"SwitchOffAndOnStrokes", ClientKind::XlibUtf8,
     "<C-space>nihao<space><C-space><C-space>women<space><C-space>", "你好我们", "", nullptr},
    {"SwitchOffAndOnBurst", ClientKind::XlibUtf8,
     "<C-space>nihao<space><C-space><C-space>women<space><C-space>", "你好我们", "", nullptr, false,
     kBurst},
    {"BurstGtkEntry", ClientKind::GtkEntry, "<C-space>women<space>beijing<space><C-space>",
     "我们北京", "", nullptr, false, kBurst},
    // A switch to English keeps what was typed: the characters chosen, then
    // the keys not chosen yet as the letters typed. "echo" Space picks 额
    // and builds a word on "cho".
    {"SwitchOffKeepsAHalfBuiltWord", ClientKind::XtermUtf8, "<C-space>echo<space><C-space>",
     "额cho", "", nullptr},
    {"SwitchOffKeepsAHalfBuiltWordBurst", ClientKind::XtermUtf8, "<C-space>echo<space><C-space>",
     "额cho", "", nullptr, false, kBurst},
    {"F12KeepsTheKeys", ClientKind::XtermUtf8, "<C-space>women<F12><F12><C-space>", "women", "",
     nullptr},
    {"F12KeepsTheKeysBurst", ClientKind::XtermGbk, "<C-space>women<F12>x<F12><C-space>", "womenx",
     "", nullptr, false, kBurst},
    {"F12KeepsAHalfBuiltWordGtk", ClientKind::GtkEntry, "<C-space>echo<space><F12><F12><C-space>",
     "额cho", "", nullptr},
    {"LoneCtrlKeepsTheKeys", ClientKind::XtermUtf8,
     "<C-space>echo<space><Control_L>x<Control_L><C-space>", "额chox", "ChnEnglshSwitchKey=1\n",
     nullptr},
    {"LoneCtrlKeepsTheKeysBurst", ClientKind::XlibUtf8,
     "<C-space>women<Control_L><Control_L><C-space>", "women", "ChnEnglshSwitchKey=1\n", nullptr,
     false, kBurst},
    {"RightAltOKeepsTheKeys", ClientKind::XtermGbk, "<C-space>women<R-o><R-o><C-space>", "women",
     "", nullptr},
    // The right Alt types no wildcard: right Alt+E gives the keys as typed
    // and the key after it follows on its own (xterm's terminal writes
    // Return as a line end).
    {"RightAltEGivesTheKeys", ClientKind::XtermUtf8, "<C-space>hello<R-e><Return><C-space>",
     "hello\n", "", nullptr},
    {"RightAltEGivesTheKeysBurst", ClientKind::XtermUtf8, "<C-space>hello<R-e><Return><C-space>",
     "hello\n", "", nullptr, false, kBurst},
    {"RightAltEGivesTheKeysXlib", ClientKind::XlibGbk, "<C-space>hello<R-e><Return><C-space>",
     "hello\r", "", nullptr, false, kBurst},
    // While a word is built, right Alt+E gives the characters chosen, then
    // the keys not chosen yet ("2" picks 我 for wo).
    {"RightAltEKeepsAHalfBuiltWord", ClientKind::XtermUtf8,
     "<C-space>womenshizhongguoren2<R-e><C-space>", "我menshizhongguoren", "", nullptr},
    {"RightAltEKeepsAHalfBuiltWordBurst", ClientKind::XtermUtf8,
     "<C-space>womenshizhongguoren2<R-e><C-space>", "我menshizhongguoren", "", nullptr, false,
     kBurst},
    // The keys a pick does not cover stay typed (the r of yihuir after 一会),
    // and the switch to English gives them.
    {"KeyAfterThePickStaysXterm", ClientKind::XtermUtf8, "<C-space>yihuir<space><C-space>", "一会r",
     "", nullptr},
    {"KeyAfterThePickStaysGtk", ClientKind::GtkEntry, "<C-space>yihuir<space><C-space>", "一会r",
     "", nullptr},
    {"KeyAfterAShortPickStays", ClientKind::XtermUtf8, "<C-space>nar<space><C-space>", "那r", "",
     nullptr},
    // Return with one or two pinyin keys ends the client's line; the keys
    // stay typed.
    {"ReturnWithOnePinyinKeyXterm", ClientKind::XtermUtf8, "<C-space>a<Return><space><C-space>",
     "\n啊", "", nullptr},
    {"ReturnWithTwoPinyinKeysXlib", ClientKind::XlibGbk, "<C-space>zh<Return><C-space>", "\rzh", "",
     nullptr},
};

class Typing : public testing::TestWithParam<Case> {
 protected:
  static void TearDownTestSuite() { s_servers.clear(); }
  // A case that failed may leave kvr in another state (Chinese input, a
  // half-typed key sequence): the next case of its profile gets a new kvr.
  void TearDown() override {
    if (HasFailure() || GetParam().ownKvr) s_servers.erase(ServerKey(GetParam()));
  }

  static std::string ServerKey(const Case& c) { return c.ownKvr ? c.name : c.profile; }

  // The kvr for a case's profile, started on first use.
  static kvrtest::KvrProcess* Server(const Case& c, std::string* why) {
    const std::string profile = c.profile;
    auto& slot = s_servers[ServerKey(c)];
    if (slot && slot->Running()) return slot.get();
    slot = std::make_unique<kvrtest::KvrProcess>();
    if (!slot->Prepare()) {
      *why = slot->Log();
      return nullptr;
    }
    if (!profile.empty()) kvrtest::WriteFileText(slot->File("kvr.ini"), "[Config]\n" + profile);
    if (!slot->Start(kvrtest::UniqueImName("KvrE2E"))) {
      *why = slot->Log();
      return nullptr;
    }
    return slot.get();
  }

  static std::map<std::string, std::unique_ptr<kvrtest::KvrProcess>> s_servers;
};
std::map<std::string, std::unique_ptr<kvrtest::KvrProcess>> Typing::s_servers;

TEST_P(Typing, ClientReceivesTheText) {
  const Case& c = GetParam();
  if (c.waitsFor) GTEST_SKIP() << c.waitsFor;
  std::string why;
  kvrtest::KvrProcess* kvr = Server(c, &why);
  ASSERT_NE(kvr, nullptr) << why;
  const std::string want = kvrtest::Recode(c.expect, kvrtest::ClientCharset(c.client));
  const kvrtest::Typed got = kvrtest::TypeInto(c.client, kvr->Name(), c.keys, c.pace,
                                               std::count(want.begin(), want.end(), '\t'));
  ASSERT_TRUE(got.ok) << got.diagnosis << "\nkvr: " << kvr->Log();
  ASSERT_FALSE(want.empty() && *c.expect) << "the expectation does not convert";
  EXPECT_EQ(kvrtest::Escaped(got.bytes), kvrtest::Escaped(want))
      << kvrtest::ClientName(c.client) << "\nkvr: " << kvr->Log();
}

// Failures name the case, not the bytes of the record.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Kvr, Typing, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// The end of a session (TERM) saves the settings from the running program.
TEST(KvrSession, TermSavesTheSettings) {
  kvrtest::KvrProcess kvr;
  ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrSession"))) << kvr.Log();
  const kvrtest::Typed got = kvrtest::TypeInto(ClientKind::XlibGbk, kvr.Name(), "ab");
  ASSERT_TRUE(got.ok) << got.diagnosis;
  EXPECT_EQ(got.bytes, "ab");
  std::remove(kvr.File("kvr.ini").c_str());
  const int status = kvr.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string profile = kvrtest::ReadFileText(kvr.File("kvr.ini"));
  EXPECT_NE(profile.find("InputMode=1"), std::string::npos) << profile;
  EXPECT_NE(profile.find("[Mainframe]"), std::string::npos) << profile;
}

// A word built in one session is in the lexicon of the next: a pinyin
// phrase typed by its reading, and a word built in Wubi (the codes of its
// characters, Return, a pick each) typed by its word code.
TEST(KvrSession, ALearnedWordOutlivesKvr) {
  const struct {
    const char* name;
    const char* profile;
    ClientKind client;
    const char* teach;
    const char* recall;
    const char* word;
  } cases[] = {
      {"pinyin", "", ClientKind::XlibUtf8, "<C-space>wokuai<Return><space><space><C-space>",
       "<C-space>wokuai<space><C-space>", "我快"},
      {"wubi", "InputMthd=0\n", ClientKind::XtermUtf8,
       "<C-space>qimynuak<Return><space><space><C-space>", "<C-space>qinu<space><C-space>", "锁屏"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvrtest::KvrProcess kvr;
    ASSERT_TRUE(kvr.Prepare()) << kvr.Log();
    if (*c.profile)
      kvrtest::WriteFileText(kvr.File("kvr.ini"), std::string("[Config]\n") + c.profile);
    ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrLearn"))) << kvr.Log();
    kvrtest::Typed got = kvrtest::TypeInto(c.client, kvr.Name(), c.teach);
    ASSERT_TRUE(got.ok) << got.diagnosis;
    EXPECT_EQ(got.bytes, c.word);
    const int status = kvr.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrLearn"))) << kvr.Log();
    got = kvrtest::TypeInto(c.client, kvr.Name(), c.recall);
    ASSERT_TRUE(got.ok) << got.diagnosis;
    EXPECT_EQ(got.bytes, c.word) << kvr.Log();
  }
}

}  // namespace
