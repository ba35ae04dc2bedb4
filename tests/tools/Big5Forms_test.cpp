// Which traditional form the GBK to Big5 table gives a character that
// OpenCC maps to several, among them the character itself: built from the
// small tables in tests/tools/fixtures/big5_forms.
#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"
#include "tests/tools/GeneratedData.h"
#include "tools/datagen/Builders.h"
#include "tools/datagen/Sources.h"

namespace {

TEST(Big5Forms, FirstListedFormWithABig5Code) {
  const std::string dir = kvrtest::SourceDir() + "/tests/tools/fixtures/big5_forms/";
  datagen::Inputs in;
  ASSERT_TRUE(datagen::ReadOpenccText(dir + "STCharacters.txt", in.stChars));
  ASSERT_TRUE(datagen::ReadOpenccText(dir + "TWVariants.txt", in.twVariants));
  datagen::FileSet files;
  datagen::Report report;
  datagen::BuildBig5Files(in, files, report);
  const std::string& table = files["gbk2b5.bin"];
  ASSERT_EQ(table.size(), static_cast<size_t>(big5table::kGbk2Big5Bytes));

  struct Case {
    uint16_t gbk, big5;
    const char* what;
  } const cases[] = {
      {0xD3DA, 0xA9F3, "于 listed second after 於"},
      {0xC8B7, 0xBD54, "确: a first form without Big5 code passed over for 確"},
      {0xD6BB, 0xA575, "只 listed first keeps itself"},
      {0xCCA8, 0xA578, "台: no other listed form has a Big5 code"},
      {0xC0EF, 0xB8CC, "里 -> 裏 in its Taiwan form 裡"},
      {0xBAF3, 0xA65A, "后 stays for the text drawing to settle from its neighbours"},
      {0xD7C5, 0xB5DB, "着, not listed and without a Big5 code, -> its Taiwan form 著"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(gentest::Gbk2Big5(table, c.gbk), c.big5);
  }
}

}  // namespace
