#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "engine/lexicon/DependMaps.h"
#include "tests/engine/ChoiceFixture.h"
#include "tests/engine/LexiconFixture.h"
#include "tests/support/FileText.h"

namespace {

using lexicontest::CharValue;
using lexicontest::Lexicon;
using lexicontest::ToGbk;

TEST(DependMaps, RoundTripIsByteExactAndCountsNeverLie) {
  const std::vector<dependmap::Record> records = {
      {0xD0D6, {0xFAB9, 0x80000123u}}, {0xCBC8, {}}, {0xB5C3, {1, 2, 3}}};
  for (bool wide : {false, true}) {
    const std::string img = dependmap::Write(records, wide);
    std::vector<dependmap::Record> back;
    std::string error;
    ASSERT_TRUE(dependmap::Read(reinterpret_cast<const uint8_t*>(img.data()), img.size(), wide,
                                back, error));
    EXPECT_EQ(back, records);
    EXPECT_EQ(dependmap::Write(back, wide), img);
  }
  // A list longer than a 16-bit count is cut to what the count says.
  const std::vector<dependmap::Record> huge = {{7, std::vector<uint32_t>(70000, 5)}};
  const std::string img = dependmap::Write(huge, false);
  EXPECT_EQ(img.size(), 4u + 2 + 2 + 4u * kMaxDependValues);
  std::vector<dependmap::Record> back;
  std::string error;
  ASSERT_TRUE(dependmap::Read(reinterpret_cast<const uint8_t*>(img.data()), img.size(), false, back,
                              error));
  EXPECT_EQ(back[0].second.size(), static_cast<size_t>(kMaxDependValues));
}

TEST(DependMaps, ADamagedMapKeepsTheRecordsBeforeTheDamage) {
  const std::string whole = dependmap::Write({{1, {10, 11}}, {2, {20}}, {3, {30, 31, 32}}}, false);
  struct Case {
    const char* what;
    std::string img;
    size_t kept;
  } const cases[] = {
      {"cut in the last record", whole.substr(0, whole.size() - 3), 2},
      {"cut after the count", whole.substr(0, 4), 0},
      {"too short for the count", whole.substr(0, 3), 0},
      {"count past the end", std::string("\xFF\xFF\xFF\x7F", 4) + whole.substr(4), 3},
      {"empty", std::string(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<dependmap::Record> out;
    std::string error;
    EXPECT_FALSE(dependmap::Read(reinterpret_cast<const uint8_t*>(c.img.data()), c.img.size(),
                                 false, out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(out.size(), c.kept);
  }
}

// What learning puts in a map and nothing else passes: characters of GBK
// and references to phrase starts of the store.
TEST(DependMaps, CheckAcceptsOnlyCharactersAndPhraseStarts) {
  // Two phrases, at offsets 1 and 6, after the store's leading zero byte.
  const std::string store("\0\xD6\xD0\xB9\xFA\0\xC8\xCB\xC3\xF1\0", 11);
  const auto* s = reinterpret_cast<const uint8_t*>(store.data());
  const uint32_t zhong = 0xD0D6, ref1 = 0x80000001u, ref6 = 0x80000006u;
  struct Case {
    const char* what;
    std::vector<dependmap::Record> records;
    bool wide;
    bool sound;
  } const cases[] = {
      {"characters and phrase starts", {{zhong, {0xFAB9, ref1, ref6}}}, false, true},
      {"phrase keys", {{ref6, {zhong}}}, true, true},
      {"no records", {}, false, true},
      {"a key of one byte", {{0x41, {zhong}}}, false, false},
      {"a key with a trail byte below 0x40", {{0x30D6, {zhong}}}, false, false},
      {"a character key in depend2.map", {{zhong, {zhong}}}, true, false},
      {"a value past 16 bits", {{zhong, {0x1D0D6}}}, false, false},
      {"a reference inside a phrase", {{zhong, {0x80000003u}}}, false, false},
      {"a reference to the leading zero", {{zhong, {0x80000000u}}}, false, false},
      {"a reference past the store", {{zhong, {0x80000040u}}}, false, false},
      {"a reference key inside a phrase", {{0x80000002u, {zhong}}}, true, false},
      {"a reference with bits above the offset", {{zhong, {0x80800001u}}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dependmap::Check(c.records, c.wide, s, store.size()).empty(), c.sound);
  }
  // Without a store only the form of a reference is checked.
  EXPECT_EQ(dependmap::Check({{zhong, {0x80000003u}}}, false, nullptr, 0), "");
  EXPECT_NE(dependmap::Check({{zhong, {0x80800001u}}}, false, nullptr, 0), "");
  // Bytes after the last record are no map the engine writes.
  const std::string img = dependmap::Write({{zhong, {ref1}}}, false) + "x";
  std::vector<dependmap::Record> out;
  std::string error;
  EXPECT_FALSE(
      dependmap::Read(reinterpret_cast<const uint8_t*>(img.data()), img.size(), false, out, error));
  EXPECT_EQ(error, "1 bytes after the last record");
}

TEST_F(Lexicon, LearnedPhrasesMoveTheirNextCharacterForward) {
  ASSERT_EQ(Add("中国"), 1);
  ASSERT_EQ(Add("中文"), 1);
  dictionary.m_lastCommit = choicetest::CharOf("中");
  dictionary.m_strKeySeq = "";
  lookuptest::FatList list;
  for (const char* c : {"人", "国", "民", "文", "华"}) {
    typCharFatFmt f = choicetest::CharOf(c);
    list.Add(f);
  }
  dictionary.m_nExactHits = 4;  // 华 is past the exact hits
  EXPECT_EQ(dictionary.BasicLianXianAdjustOrder(list), 2);
  EXPECT_EQ(lookuptest::Texts(list), (std::vector<std::string>{"国", "文", "人", "民", "华"}));
  EXPECT_EQ(list[0].lianXianMark, 1);
  EXPECT_EQ(list[1].lianXianMark, 1);
  EXPECT_EQ(list[2].lianXianMark, 0);
  // The next lookup after committing a moved candidate moves nothing.
  dictionary.m_lastCommit = list[0];
  EXPECT_EQ(dictionary.BasicLianXianAdjustOrder(list), 0);
  dictionary.m_lastCommit = choicetest::CharOf("中");
  dictionary.m_nExactHits = 1;
  EXPECT_EQ(dictionary.BasicLianXianAdjustOrder(list), 0) << "a single exact hit";
}

TEST_F(Lexicon, ThreeCharacterPhrasesLinkTheirStoredParts) {
  ASSERT_EQ(Add("中国"), 1);
  ASSERT_EQ(Add("国人"), 1);
  ASSERT_EQ(Add("中国人"), 1);
  const uint32_t ab = static_cast<uint32_t>(OffsetOf("中国")) | 0x80000000u;
  const uint32_t bc = static_cast<uint32_t>(OffsetOf("国人")) | 0x80000000u;
  CDWordArray list;
  ASSERT_TRUE(dictionary.m_mapDepend2.Lookup(ab, list));
  ASSERT_EQ(list.GetSize(), 1);
  EXPECT_EQ(list[0], CharValue("人"));
  ASSERT_TRUE(dictionary.m_mapDepend1.Lookup(CharValue("中"), list));
  EXPECT_EQ(list[list.GetSize() - 1], bc);
  // After the phrase 中国, 人 comes forward.
  dictionary.m_lastCommit = typCharFatFmt::PhraseAt(ab & 0x7FFFFF);
  dictionary.m_strKeySeq = "";
  lookuptest::FatList next;
  for (const char* c : {"民", "人"}) {
    typCharFatFmt f = choicetest::CharOf(c);
    next.Add(f);
  }
  dictionary.m_nExactHits = 2;
  EXPECT_EQ(dictionary.BasicLianXianAdjustOrder(next), 1);
  EXPECT_EQ(lookuptest::Texts(next), (std::vector<std::string>{"人", "民"}));
}

TEST_F(Lexicon, MapsAreSavedWithTheLexiconAndLoadAgain) {
  ASSERT_EQ(Add("中国"), 1);
  ASSERT_EQ(Add("中文"), 1);
  const std::string one = lexicontest::ReadFile(Path("depend1.map"));
  const std::string two = lexicontest::ReadFile(Path("depend2.map"));
  ASSERT_NE(one, "<missing>");
  Restart();
  CDWordArray list;
  ASSERT_TRUE(dictionary.m_mapDepend1.Lookup(CharValue("中"), list));
  EXPECT_EQ(list.GetSize(), 2);
  EXPECT_EQ(dictionary.SaveCharDependencyFiles(), 1);
  EXPECT_EQ(lexicontest::ReadFile(Path("depend1.map")), one) << "byte-exact";
  EXPECT_EQ(lexicontest::ReadFile(Path("depend2.map")), two);
  // A truncated depend1.map is kept aside whole, nothing of it is used, and
  // depend2.map is read all the same.
  {
    std::ofstream out(Path("depend1.map"), std::ios::binary | std::ios::trunc);
    out << one.substr(0, one.size() - 1);
  }
  m_host.calls.clear();
  Restart();
  EXPECT_EQ(dictionary.m_mapDepend1.GetCount(), 0);
  EXPECT_EQ(lexicontest::ReadFile(Path("depend1.map.damaged")), one.substr(0, one.size() - 1));
  EXPECT_EQ(lexicontest::ReadFile(Path("depend1.map")), "<missing>");
  EXPECT_EQ(m_host.Calls("diag ").size(), 1u);
}

TEST_F(Lexicon, AMissingDepend1LeavesDepend2ReadAndKept) {
  ASSERT_EQ(Add("中国"), 1);
  ASSERT_EQ(Add("中国人"), 1);
  const uint32_t ab = static_cast<uint32_t>(OffsetOf("中国")) | 0x80000000u;
  const std::string two = lexicontest::ReadFile(Path("depend2.map"));
  ASSERT_EQ(unlink(Path("depend1.map").c_str()), 0);
  Restart();
  CDWordArray list;
  EXPECT_TRUE(dictionary.m_mapDepend2.Lookup(ab, list));
  ASSERT_EQ(Add("中文"), 1);  // saves the maps again
  EXPECT_NE(lexicontest::ReadFile(Path("depend2.map")).find(two.substr(4)), std::string::npos)
      << "depend2.map keeps what it held";
}

// A map that is there but cannot be read (a bad sector, a mode that allows
// no reading) holds associations memory lacks: saves leave it as it is and
// still write everything else.
TEST_F(Lexicon, AMapThatCannotBeReadIsLeftAsItIs) {
  ASSERT_EQ(Add("中国"), 1);
  ASSERT_EQ(Add("中国人"), 1);
  // The engine runs as an ordinary user below: the files must be open to it.
  ASSERT_TRUE(kvrtest::OpenToAll(m_dir.Path()));
  const struct {
    const char* map;
    const char* phrase;  // a new phrase: its add saves
  } cases[] = {{"depend1.map", "中文"}, {"depend2.map", "文中"}};
  for (const auto& [map, phrase] : cases) {
    SCOPED_TRACE(map);
    const std::string path = Path(map);
    const std::string old = lexicontest::ReadFile(path);
    ASSERT_NE(old, "<missing>");
    ASSERT_EQ(chmod(path.c_str(), 0222), 0);
    EXPECT_TRUE(kvrtest::RunAsOrdinaryUser([this, phrase = phrase] {
      Restart();
      // The save writes the store, the indexes and the map that could be
      // read.
      return Add(phrase) == 1 && dictionary.m_tmCiKuChanged == 0 && !m_host.Calls("diag ").empty();
    }));
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    EXPECT_EQ(lexicontest::ReadFile(path), old) << "written over";
    Restart();
  }
}

// A map far larger than learning ever makes one (100 MB, sparse here) is
// refused from its size: nothing of it is read, one line names it, and the
// next save leaves it as it is while the other map is read and saved.
TEST_F(Lexicon, AMapFarTooLargeIsRefusedAndLeftAsItIs) {
  ASSERT_EQ(Add("中国"), 1);
  ASSERT_EQ(Add("中国人"), 1);
  const uint32_t ab = static_cast<uint32_t>(OffsetOf("中国")) | 0x80000000u;
  const std::string path = Path("depend1.map");
  ASSERT_EQ(truncate(path.c_str(), 100 << 20), 0);
  m_host.calls.clear();
  Restart();
  CDWordArray list;
  EXPECT_FALSE(dictionary.m_mapDepend1.Lookup(CharValue("中"), list));
  EXPECT_TRUE(dictionary.m_mapDepend2.Lookup(ab, list));
  std::vector<std::string> said;  // what was said of the maps
  for (const std::string& line : m_host.Calls("diag "))
    if (line.find("depend") != std::string::npos) said.push_back(line);
  ASSERT_EQ(said.size(), 1u) << testing::PrintToString(m_host.Calls("diag "));
  EXPECT_EQ(said[0], "diag " + path +
                         " is damaged (104857600 bytes, far larger than an association map: at "
                         "most 33554432); its associations are off and the file is left as it is");
  ASSERT_EQ(Add("中文"), 1);  // saves the lexicon and the maps
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 100 << 20);
  EXPECT_LT(st.st_blocks, 64) << "written over";
}

}  // namespace
