// The shape-code phrase index and the Wubi 86 word codes: every shipped
// phrase is filed under its word code beside the full codes joined, the
// table's words first under a code by the table's weight, and a table word
// that no other source lists (or that is below the pinyin floors) is
// shipped for the shape code alone. Built from sources given in memory.
#include <gtest/gtest.h>

#include <map>

#include "tests/tools/GeneratedData.h"
#include "tools/datagen/Text.h"

namespace {

std::string Gbk(const char* utf8) { return datagen::ToGbk(datagen::DecodeUtf8(utf8)); }

// Characters with their Wubi 86 codes and readings; words of the Wubi 86
// table (中国, 跑车 and 跨国 share KHLG); pinyin and essay phrases, one of
// them (中车) a common phrase the table does not list under KHLG.
datagen::Inputs WubiSources() {
  datagen::Inputs in;
  in.pinyinSimp = {{"我", "wo", "900"},         {"们", "men", "800"},
                   {"中", "zhong", "900"},      {"国", "guo", "800"},
                   {"跑", "pao", "300"},        {"车", "che", "500"},
                   {"跨", "kua", "100"},        {"人", "ren", "600"},
                   {"民", "min", "400"},        {"有", "you", "700"},
                   {"我们", "wo men", "900"},   {"中国", "zhong guo", "40"},
                   {"中车", "zhong che", "50"}, {"中国人", "zhong guo ren", "30"}};
  in.essay = {{"中国", 90000}, {"中车", 95000}, {"我们", 80000}, {"人民", 300}};
  in.wubi = {{"我", "q", "100"},     {"我", "trnt", "90"},     {"们", "wu", "80"},
             {"们", "wun", "70"},    {"中", "k", "100"},       {"中", "khk", "90"},
             {"国", "l", "100"},     {"国", "lgyi", "90"},     {"跑", "khqn", "50"},
             {"车", "lg", "60"},     {"车", "lgnh", "50"},     {"跨", "khdn", "40"},
             {"人", "w", "100"},     {"人", "wwww", "90"},     {"民", "nav", "60"},
             {"有", "def", "70"},    {"中国", "khlg", "1220"}, {"跑车", "khlg", "12"},
             {"跨国", "khlg", "13"}, {"我们", "trwu", "831"},  {"人民", "wwna", "500"},
             {"有人", "deww", "20"}, {"z", "zzz", "1"}};
  return in;
}

struct Generated {
  datagen::FileSet files;
  datagen::Report report;
  std::string store;
};

const Generated& Build() {
  static const Generated g = [] {
    static const datagen::Inputs in = WubiSources();
    datagen::Model m;
    std::string error;
    Generated out;
    EXPECT_TRUE(m.Build(in, error)) << error;
    datagen::BuildPhraseFiles(m, datagen::kShippedPhraseFloors, out.files, out.report);
    EXPECT_TRUE(out.report.errors.empty()) << out.report.errors.front();
    out.store = gentest::Unscramble(out.files["CiZuFlat.igb"]);
    return out;
  }();
  return g;
}

std::vector<std::string> Under(const gentest::Decoded& d, const std::string& key) {
  std::vector<std::string> out;
  const auto it = d.find(key);
  if (it != d.end())
    for (const auto& p : it->second) out.push_back(p.first);
  return out;
}

}  // namespace

TEST(WubiWordCodes, TheTablesWordsComeFirstByWeightThenTheOthers) {
  const Generated& g = Build();
  const auto px = gentest::DecodeIndex(g.files.at("pxcizudic.idx"), 3, false, g.store);
  // 中车 is more frequent than any of them, but the table lists it under
  // no code: it follows the table's words.
  EXPECT_EQ(Under(px, "khlg"),
            (std::vector<std::string>{Gbk("中国"), Gbk("跨国"), Gbk("跑车"), Gbk("中车")}));
}

TEST(WubiWordCodes, EveryPhraseIsFiledUnderItsWordCodeAndItsJoinedFullCodes) {
  const Generated& g = Build();
  const auto px = gentest::DecodeIndex(g.files.at("pxcizudic.idx"), 3, false, g.store);
  struct Case {
    const char* key;
    const char* phrase;
  } const cases[] = {
      {"trwu", "我们"},   {"trntwun", "我们"},        // the table's code; the joined codes stay
      {"khlg", "中车"},   {"khklgnh", "中车"},        // the rule's code of a phrase it lacks
      {"klww", "中国人"}, {"khklgyiwwww", "中国人"},  // three: 1 + 1 + 2 keys
      {"deww", "有人"},   {"wwna", "人民"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(gentest::HasPhrase(px, c.key, Gbk(c.phrase)));
  }
}

TEST(WubiWordCodes, TableWordsOutsideThePinyinFloorsAreShippedForTheShapeCodeAlone) {
  const Generated& g = Build();
  const auto px = gentest::DecodeIndex(g.files.at("pxcizudic.idx"), 3, false, g.store);
  const auto py = gentest::DecodeIndex(g.files.at("pycizudic.idx"), 4, true, g.store);
  struct Case {
    const char* phrase;
    const char* pinyinKey;
    bool pinyin;
  } const cases[] = {
      {"跑车", "paoche", false},  // only the Wubi 86 table lists it
      {"有人", "youren", false},  // the table, and the essay below its floor
      {"人民", "renmin", false},
      {"中国", "zhongguo", true},  // a pinyin dictionary lists it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    EXPECT_NE(g.store.find(Gbk(c.phrase) + '\0'), std::string::npos);
    EXPECT_EQ(gentest::HasPhrase(py, c.pinyinKey, Gbk(c.phrase)), c.pinyin);
  }
  EXPECT_TRUE(gentest::HasPhrase(px, "khqnlgnh", Gbk("跑车")));
  EXPECT_NE(g.report.notes.back().find("4 Wubi 86 table words in the shape code only"),
            std::string::npos)
      << g.report.notes.back();
}

namespace {

// chndic2.bin as key -> value.
std::map<std::string, std::string> DecodeStringMap(const std::string& img) {
  std::map<std::string, std::string> out;
  if (img.size() < 2) return out;
  const size_t n = static_cast<uint8_t>(img[0]) | (static_cast<uint8_t>(img[1]) << 8);
  size_t at = 2;
  for (size_t i = 0; i < n && at < img.size(); ++i) {
    const size_t kl = static_cast<uint8_t>(img[at]);
    const std::string key = img.substr(at + 1, kl);
    at += 1 + kl;
    const size_t vl = static_cast<uint8_t>(img[at]);
    out[key] = img.substr(at + 1, vl);
    at += 1 + vl;
  }
  EXPECT_EQ(at, img.size()) << "the map's pairs fill the file";
  return out;
}

// Word codes that are also a character's full code: under WJJG the table
// weighs the word 但是 over the character 倡, under PUET the character 衫
// over the word 实用; NTTF holds two words and no character.
datagen::Inputs WordOverCharSources(const char* danshiWeight) {
  datagen::Inputs in;
  in.pinyinSimp = {{"但", "dan", "90"},       {"是", "shi", "100"},      {"倡", "chang", "20"},
                   {"实", "shi", "60"},       {"用", "yong", "80"},      {"衫", "shan", "30"},
                   {"发", "fa", "70"},        {"行", "xing", "70"},      {"改", "gai", "50"},
                   {"造", "zao", "40"},       {"但是", "dan shi", "80"}, {"实用", "shi yong", "60"},
                   {"发行", "fa xing", "50"}, {"改造", "gai zao", "50"}};
  in.essay = {{"但是", 9000}, {"实用", 3000}};
  in.wubi = {
      {"但", "wjgg", "90000000"}, {"是", "jghu", "300000000"},    {"是", "j", "300000000"},
      {"倡", "wjjg", "7240000"},  {"但是", "wjjg", danshiWeight}, {"实", "pudu", "80000000"},
      {"用", "etnh", "90000000"}, {"衫", "puet", "500000000"},    {"实用", "puet", "4000000"},
      {"发", "ntcy", "90000000"}, {"行", "tfhh", "90000000"},     {"改", "nty", "50000000"},
      {"造", "tfkp", "40000000"}, {"发行", "nttf", "60500000"},   {"改造", "nttf", "70400000"}};
  return in;
}

datagen::FileSet BuildAll(const datagen::Inputs& in) {
  datagen::Model m;
  std::string error;
  EXPECT_TRUE(m.Build(in, error)) << error;
  datagen::FileSet files;
  datagen::Report report;
  datagen::BuildPinyinCharFiles(m, files, report);
  datagen::BuildShapeCodeFiles(m, files, report);
  datagen::BuildPhraseFiles(m, datagen::kShippedPhraseFloors, files, report);
  for (const std::string& e : report.errors) ADD_FAILURE() << e;
  return files;
}

}  // namespace

// The engine lists a code's characters before its phrases; where the table
// weighs a word over a character of the same code, the map of chndic2.bin
// carries the table's order of that code, characters and words alike.
TEST(WubiWordCodes, AWordHeavierThanACharacterOfItsCodeGetsTheTablesOrder) {
  const auto map = DecodeStringMap(BuildAll(WordOverCharSources("323000000")).at("chndic2.bin"));
  const auto wjjg = map.find("wjjg");
  ASSERT_NE(wjjg, map.end());
  EXPECT_EQ(wjjg->second, Gbk("但是") + " " + Gbk("倡") + " ");
  EXPECT_EQ(map.count("puet"), 0u) << "the character weighs more: the engine's order stands";
  EXPECT_EQ(map.count("nttf"), 0u) << "no character: the phrase index's order stands";
  // The completions of shorter codes stay, one character each.
  const auto wjg = map.find("wjg");
  ASSERT_NE(wjg, map.end());
  EXPECT_EQ(wjg->second, Gbk("但"));
  for (const auto& kv : map) {
    if (kv.first == "wjjg") continue;
    EXPECT_EQ(kv.second.size(), 2u) << kv.first;
  }
}

// The order lives in chndic2.bin alone: every other file, the pinyin files
// above all, is the same whichever of the two weighs more.
TEST(WubiWordCodes, TheOrderChangesNoOtherFile) {
  const datagen::FileSet heavier = BuildAll(WordOverCharSources("323000000"));
  const datagen::FileSet lighter = BuildAll(WordOverCharSources("1000"));
  ASSERT_EQ(heavier.size(), lighter.size());
  for (const auto& kv : heavier) {
    SCOPED_TRACE(kv.first);
    if (kv.first == "chndic2.bin") {
      EXPECT_NE(kv.second, lighter.at(kv.first));
      EXPECT_EQ(DecodeStringMap(lighter.at(kv.first)).count("wjjg"), 0u);
    } else {
      EXPECT_EQ(kv.second, lighter.at(kv.first));
    }
  }
}
