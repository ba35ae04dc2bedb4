// GBK/Big5 conversion on synthetic tables and on the shipped ones, and the
// punctuation and symbol mappings.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "engine/formats/Big5TableFormat.h"
#include "tests/engine/LookupFixture.h"

namespace {

// Binary mode keeps the table bytes from any newline translation; the temporary stream flushes and
// closes the file at the end of the statement, before the caller unloads and reloads.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The code of the target encoding that the synthetic tables give cell i:
// the target's grid walked row by row (leads from leadFirst, wrapping after
// leads rows), so that every cell holds a code of the target.
unsigned CodeOfCell(size_t i, unsigned leadFirst, unsigned leads) {
  // Rows wrap modulo leads, so a table with more cells than the target grid still holds only
  // target codes; for example i = kTrails + 2 gives row 1 and column 2, that is (leadFirst + 1) <<
  // 8 | (kTrailFirst + 2).
  const auto row = static_cast<unsigned>(i / big5table::kTrails) % leads;
  const auto col = static_cast<unsigned>(i % big5table::kTrails);
  return (leadFirst + row) << 8 | (big5table::kTrailFirst + col);
}
unsigned Big5Of(size_t i) {
  return CodeOfCell(i, big5table::kBig5LeadFirst, big5table::kBig5Leads);
}
unsigned GbkOf(size_t i) { return CodeOfCell(i, big5table::kGbkLeadFirst, big5table::kGbkLeads); }

// A table whose every cell holds the code of its index, except that cell 1
// has no counterpart.
std::string CountingTable(size_t nBytes, unsigned (*code)(size_t)) {
  // Each two-byte cell is written lead byte first; with an odd nBytes the last byte stays zero.
  std::string t(nBytes, '\0');
  for (size_t i = 0; i < nBytes / 2; ++i) {
    const unsigned v = code(i);
    t[2 * i] = static_cast<char>(v >> 8);
    t[2 * i + 1] = static_cast<char>(v & 0xFF);
  }
  // Only the lead byte of cell 1 is overwritten; the cases below expect that cell to convert to
  // the fallbacks 0xA1BC and 0xA1F5.
  t[2] = 0x20;
  return t;
}

class Big5 : public lookuptest::Engine {
 protected:
  void SetUp() override {
    Start(lookuptest::FixtureDir("tiny_dict"), lookuptest::PinYinSettings());
  }
  // The files must be written before the unloads, so that the next conversion reads them instead
  // of tables already held in memory.
  void UseSyntheticTables() {
    WriteFile(Path("gbk2b5.bin"), CountingTable(big5table::kGbk2Big5Bytes, Big5Of));
    WriteFile(Path("b5gbk.bin"), CountingTable(big5table::kBig52GbkBytes, GbkOf));
    (void)dictionary.UnloadGbk2Big5Dic();
    (void)dictionary.UnloadBig5GbkDic();
  }
};

// GBK cells run over leads 0x81..0xFE (126 rows) and trails 0x40..0xFE (191 columns), so 0x817F is
// cell 0x7F - 0x40 = 0x3F and 0xFEFE is cell 126 * 191 - 1; codes off that grid give 0xA1BC.
TEST_F(Big5, CellsOfTheGrid) {
  UseSyntheticTables();
  struct Case {
    unsigned gbk, big5;
  } const cases[] = {
      {0x8140, Big5Of(0)},              // cell 0
      {0x8141, 0xA1BC},                 // cell 1: no form
      {0x817F, Big5Of(0x3F)},           // 0x7F is a cell of its own
      {0xFEFE, Big5Of(126 * 191 - 1)},  // last cell
      {0x8130, 0xA1BC},
      {0x81FF, 0xA1BC},  // trail outside
      {0x8040, 0xA1BC},
      {0xFF40, 0xA1BC},  // lead outside
      {0x0041, 0xA1BC},  // ASCII
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gbk);
    EXPECT_EQ(dictionary.Gbk2Big5(c.gbk, 0, 0, 0, 0), c.big5);
  }
  // Big5 leads 0xA1..0xFA make 90 rows, so 0xFAFE is the last cell; 0xFB40 and trails 0x3F or 0xFF
  // fall off the grid and give 0xA1F5.
  EXPECT_EQ(dictionary.Big5ToGbk(0xA140), GbkOf(0));
  EXPECT_EQ(dictionary.Big5ToGbk(0xA141), 0xA1F5);
  EXPECT_EQ(dictionary.Big5ToGbk(0xFAFE), GbkOf(90 * 191 - 1));
  EXPECT_EQ(dictionary.Big5ToGbk(0xFB40), 0xA1F5);
  EXPECT_EQ(dictionary.Big5ToGbk(0xA13F), 0xA1F5);
  EXPECT_EQ(dictionary.Big5ToGbk(0xA1FF), 0xA1F5);
}

TEST_F(Big5, AWrongSizedTableIsRefusedOnce) {
  // The table is two bytes short of the size the format requires.
  WriteFile(Path("gbk2b5.bin"), CountingTable(big5table::kGbk2Big5Bytes - 2, Big5Of));
  (void)dictionary.UnloadGbk2Big5Dic();
  // Clearing the record first means only the diagnostics from the two conversions below are
  // counted.
  m_host.calls.clear();
  EXPECT_EQ(dictionary.Gbk2Big5(0x8140, 0, 0, 0, 0), 0xA1BC);
  EXPECT_EQ(dictionary.Gbk2Big5(0x8140, 0, 0, 0, 0), 0xA1BC);
  EXPECT_EQ(m_host.Calls("diag ").size(), 1u);  // not retried on every character
  // The refused table leaves the pointer null, so the unload below followed by a conversion is
  // what triggers another read.
  EXPECT_EQ(dictionary.m_pGbk2Big5, nullptr);
  // Mended and unloaded, it is read again.
  WriteFile(Path("gbk2b5.bin"), CountingTable(big5table::kGbk2Big5Bytes, Big5Of));
  (void)dictionary.UnloadGbk2Big5Dic();
  EXPECT_EQ(dictionary.Gbk2Big5(0x8140, 0, 0, 0, 0), Big5Of(0));
}

TEST_F(Big5, TraditionalFormFilterDropsCharactersWithoutOne) {
  UseSyntheticTables();
  lookuptest::FatList list;
  typCharFatFmt a = typCharFatFmt::Char(0x81, 0x40), b = typCharFatFmt::Char(0x81, 0x41);
  list.Add(a);
  list.Add(b);
  // 0x8141 is cell 1, which has no traditional form, so only b is dropped and the count of
  // removals is returned.
  EXPECT_EQ(dictionary.FantiRemoveChar(list, ""), 1);
  ASSERT_EQ(list.GetSize(), 1);
  EXPECT_EQ(list[0].data[1], 0x40);
  list.RemoveAll();
  list.Add(b);
  // A list holding only b is left as it is and reports no removal.
  EXPECT_EQ(dictionary.FantiRemoveChar(list, ""), 0);
  EXPECT_EQ(list.GetSize(), 1);
}

class RealBig5 : public lookuptest::Engine {
 protected:
  // These tests read the tables from the distribution directory instead of writing synthetic ones.
  void SetUp() override { Start(kvrtest::DistDir(), lookuptest::PinYinSettings()); }
};

TEST_F(RealBig5, ShippedTables) {
  EXPECT_EQ(dictionary.Gbk2Big5(0xB9FA, 0, 0, 0, 0), 0xB0EA);  // 国 -> 國
  EXPECT_EQ(dictionary.Gbk2Big5(0xBAF3, 0, 0, 0, 0), 0xA65A);  // 后 stays 后
  EXPECT_EQ(dictionary.Gbk2Big5(0xD6D0, 0, 0, 0, 0), 0xA4A4);  // 中
  EXPECT_EQ(dictionary.Big5ToGbk(0xA4A4), 0xD6D0);
  // The free function gives the same result as the member call.
  EXPECT_EQ(DictionaryGbk2Big5(0xB9FA), 0xB0EA);
}

// ---- Punctuation and symbols (memory order: lead byte low)

int Mem(const char* utf8) {
  // The two GBK bytes are packed with the first byte low; for example, bytes 0xB9 0xFA give
  // 0xFAB9.
  const CString g = lookuptest::ToGbk(utf8);
  return static_cast<uint8_t>(g[0]) | (static_cast<uint8_t>(g[1]) << 8);
}

TEST(Punctuation, BothColumnsOfTheTable) {
  struct Case {
    char key;
    const char *plain, *chinese;
  } const cases[] = {
      {'!', "！", "！"}, {'@', "＠", "·"},  {'$', "＄", "￥"}, {'^', "…", "…"},
      {'&', "＆", "§"},  {'(', "（", "（"}, {')', "）", "）"}, {'_', "＿", "—"},
      {':', "：", "："}, {';', "；", "；"}, {'<', "＜", "《"}, {'>', "＞", "》"},
      {',', "，", "，"}, {'.', "。", "。"}, {'?', "？", "？"}, {'\\', "＼", "、"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A second argument of 0 reads the plain column and 1 reads the Chinese one.
    EXPECT_EQ(dictionary.EngChar2GB_Punctuation(c.key, 0), Mem(c.plain));
    EXPECT_EQ(dictionary.EngChar2GB_Punctuation(c.key, 1), Mem(c.chinese));
    // Standardizing the plain form gives the Chinese one.
    if (std::string(c.plain) != c.chinese) {
      EXPECT_EQ(CChnChars::EngChar2GB_PunctuationStandardize(Mem(c.plain)), Mem(c.chinese));
    }
  }
  EXPECT_EQ(CChnChars::EngChar2GB_PunctuationStandardize(Mem("．")), Mem("。"));
  // A code that is already in its Chinese form standardizes to 0.
  EXPECT_EQ(CChnChars::EngChar2GB_PunctuationStandardize(Mem("！")), 0);
  EXPECT_EQ(dictionary.EngChar2GB_Punctuation('a', 1), 0);
  EXPECT_EQ(dictionary.EngChar2GB_Punctuation(0x100 | '!', 1), Mem("！"));  // low byte only
}

TEST(Punctuation, QuotesAlternateAndPeekingLeavesThem) {
  // With both flags set to 1, the next double and single quotes come out as opening marks.
  dictionary.m_bDoubleQuoteOpen = dictionary.m_bSingleQuoteOpen = 1;
  EXPECT_EQ(dictionary.PeekEngChar2GB('"', 0, 1), Mem("“"));
  // Peeking reads the flag without flipping it, whatever the second argument.
  EXPECT_EQ(dictionary.PeekEngChar2GB('"', 2, 1), Mem("“"));
  EXPECT_EQ(dictionary.EngChar2GB('"', 0, 1), Mem("“"));
  EXPECT_EQ(dictionary.EngChar2GB('"', 0, 1), Mem("”"));
  EXPECT_EQ(dictionary.PeekEngChar2GB('"', 0, 1), Mem("“"));
  // A third argument of 0 still takes the quote and flips the flag, leaving the double-quote flag
  // at 0 as checked below.
  EXPECT_EQ(dictionary.EngChar2GB('"', 2, 0), Mem("“"));
  EXPECT_EQ(dictionary.EngChar2GB('\'', 0, 1), Mem("‘"));
  EXPECT_EQ(dictionary.EngChar2GB('\'', 0, 1), Mem("’"));
  EXPECT_EQ(dictionary.m_bDoubleQuoteOpen, 0);
  EXPECT_EQ(dictionary.m_bSingleQuoteOpen, 1);
  // The dictionary is shared by all tests in this file, so the flag is put back for the tests that
  // follow.
  dictionary.m_bDoubleQuoteOpen = 1;
}

TEST(Punctuation, SymbolsAndTheCombinedMapping) {
  struct Case {
    char key;
    const char* want;
  } const cases[] = {
      {'~', "～"}, {'`', "｀"}, {'0', "０"}, {'9', "９"}, {'#', "＃"}, {'%', "％"}, {'^', "＾"},
      {'*', "★"},  {'-', "－"}, {'+', "＋"}, {'=', "＝"}, {'{', "｛"}, {'}', "｝"}, {'[', "［"},
      {']', "］"}, {'/', "／"}, {'|', "｜"}, {' ', "　"}, {'a', "ａ"}, {'Z', "Ｚ"}, {'\xA7', "§"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The cast keeps '\xA7' from reaching the call as a negative char.
    EXPECT_EQ(CChnChars::EngChar2GB_Symbol(static_cast<uint8_t>(c.key)), Mem(c.want));
  }
  // '!' has no symbol form; it is handled only as punctuation.
  EXPECT_EQ(CChnChars::EngChar2GB_Symbol('!'), 0);
  // With a second argument of 2, the punctuation mapping is tried before the symbol one; with 1,
  // only symbols are tried; with 0, a letter gets 0.
  EXPECT_EQ(dictionary.EngChar2GB('^', 2, 1), Mem("…"));  // punctuation first
  EXPECT_EQ(dictionary.EngChar2GB('^', 1, 1), Mem("＾"));
  EXPECT_EQ(dictionary.EngChar2GB('a', 2, 1), Mem("ａ"));
  EXPECT_EQ(dictionary.EngChar2GB('a', 0, 1), 0);
}

TEST(Punctuation, ExactlyTheThirtyChinesePunctuations) {
  const std::string all = "！＠·＄￥…＆§（）＿—：；″“”′‘’＜《＞》，．。？＼、";
  const CString gbk = lookuptest::ToGbk(all);
  // The 30 characters are two GBK bytes each, 60 in all, and the set check proves they are
  // distinct.
  ASSERT_EQ(gbk.GetLength(), 60);
  std::set<int> want;
  for (int i = 0; i < 60; i += 2)
    want.insert(static_cast<uint8_t>(gbk[i]) | (static_cast<uint8_t>(gbk[i + 1]) << 8));
  ASSERT_EQ(want.size(), 30u);
  // Every 16-bit value is scanned, so IsChnPunctuation must return 1 for exactly these 30 codes
  // and 0 for all others.
  for (int v = 0; v < 0x10000; ++v)
    ASSERT_EQ(CChnChars::IsChnPunctuation(static_cast<unsigned short>(v)), want.count(v) ? 1 : 0)
        << v;
}

TEST(Punctuation, NumeralsAndAlphanumerics) {
  for (const char* s : {"Ｏ", "零", "十", "一", "九", "拾", "玖", "０", "９"})
    EXPECT_EQ(CChnChars::IsChnNumeric(static_cast<unsigned short>(Mem(s))), 1) << s;
  for (const char* s : {"中", "ａ", "！"})
    EXPECT_EQ(CChnChars::IsChnNumeric(static_cast<unsigned short>(Mem(s))), 0) << s;
  // These codes are given as literals, not through Mem; each range is probed at its first and last
  // codes and one past the end, and ASCII '0' is rejected.
  struct Case {
    unsigned short code;
    int want;
  } const cases[] = {{0xA3B0, 1}, {0xA3B9, 1}, {0xA3BA, 0}, {0xA3C1, 1}, {0xA3DA, 1},
                     {0xA3DB, 0}, {0xA3E1, 1}, {0xA3FA, 1}, {0xA3FB, 0}, {0x0030, 0}};
  for (const Case& c : cases) EXPECT_EQ(CChnChars::IsChnAlphaNumeric(c.code), c.want) << c.code;
}

}  // namespace
