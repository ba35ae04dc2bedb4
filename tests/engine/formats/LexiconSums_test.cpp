#include "engine/formats/LexiconSums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// CRC-32 one bit at a time, as the polynomial defines it.
uint32_t BitwiseCrc(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

// zlib's crc32 is the bitwise CRC-32 every ciku.sums was written with: its
// check value, lengths across zlib's eight-byte steps, every start
// alignment, and continued in pieces.
TEST(LexiconSums, Crc32IsTheBitwiseOne) {
  std::string text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>(i * 37 + 11));
  EXPECT_EQ(lexsums::Crc32(Bytes(std::string("123456789")), 9), 0xCBF43926u);
  for (size_t from = 0; from < 9; ++from) {
    for (size_t n = 0; from + n <= text.size(); n += 7) {
      const uint32_t want = BitwiseCrc(Bytes(text) + from, n);
      EXPECT_EQ(lexsums::Crc32(Bytes(text) + from, n), want) << from << " " << n;
      const size_t half = n / 2;
      EXPECT_EQ(lexsums::Crc32(Bytes(text) + from + half, n - half,
                               lexsums::Crc32(Bytes(text) + from, half)),
                want);
    }
  }
}

// A sums file as an earlier kvr wrote it, byte for byte: it still reads,
// and it still vouches for the file it lists.
TEST(LexiconSums, ASumsFileWrittenBeforeKeepsItsMeaning) {
  const std::string text =
      "kvr lexicon sums 1\nCiZuFlat.igb 9 cbf43926\npxcizudic.idx 0 00000000\nend 592b3c8e\n";
  lexsums::Sums sums;
  std::string fault;
  ASSERT_TRUE(lexsums::Parse(text, sums, fault)) << fault;
  const std::string store = "123456789";
  EXPECT_EQ(lexsums::Judge(sums, lexsums::EntryOf("CiZuFlat.igb", Bytes(store), store.size())),
            lexsums::Verdict::kAsWritten);
  EXPECT_EQ(lexsums::Write(sums), text);
}

TEST(LexiconSums, WrittenSumsReadBackAndJudge) {
  const std::string store = "a store", other = "another store";
  lexsums::Sums sums = {lexsums::EntryOf("CiZuFlat.igb", Bytes(store), store.size()),
                        lexsums::EntryOf("CiZuFlat.igb", Bytes(other), other.size()),
                        lexsums::EntryOf("depend1.map", Bytes(store), 0)};
  lexsums::Sums back;
  std::string fault;
  ASSERT_TRUE(lexsums::Parse(lexsums::Write(sums), back, fault)) << fault;
  ASSERT_EQ(back.size(), 3u);
  std::string flipped = store;
  flipped[2] ^= 0x10;
  struct Case {
    std::string name, bytes;
    lexsums::Verdict want;
  } const cases[] = {
      {"CiZuFlat.igb", store, lexsums::Verdict::kAsWritten},
      {"CiZuFlat.igb", other, lexsums::Verdict::kAsWritten},
      {"CiZuFlat.igb", flipped, lexsums::Verdict::kDamaged},
      {"CiZuFlat.igb", store + "!", lexsums::Verdict::kOtherSize},
      {"pxcizudic.idx", store, lexsums::Verdict::kUnlisted},
      {"depend1.map", "", lexsums::Verdict::kAsWritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.bytes);
    EXPECT_EQ(lexsums::Judge(back, lexsums::EntryOf(c.name, Bytes(c.bytes), c.bytes.size())),
              c.want);
  }
  lexsums::Replace(back, lexsums::EntryOf("CiZuFlat.igb", Bytes(store), store.size()));
  EXPECT_EQ(lexsums::ListedSizes(back, "CiZuFlat.igb"), "7 bytes");
}

// A sums file that is not one is refused whole: cut, changed, of another
// form or naming files outside the set.
TEST(LexiconSums, SumsFilesOfNoFormAreRefused) {
  const std::string good =
      lexsums::Write({lexsums::EntryOf("pycizudic.idx", Bytes(std::string("x")), 1)});
  std::string flipped = good;
  flipped[25] ^= 0x01;
  const std::string cases[] = {
      "",
      good.substr(0, good.size() - 1),
      flipped,
      lexsums::Write({lexsums::EntryOf("kvr.ini", Bytes(good), 0)}),
      lexsums::Write({lexsums::EntryOf("depend2.map", Bytes(good), 0),
                      lexsums::EntryOf("depend2.map", Bytes(good), 1),
                      lexsums::EntryOf("depend2.map", Bytes(good), 2)}),
      "kvr lexicon sums 1\nCiZuFlat.igb 12\nend 00000000\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    lexsums::Sums out;
    std::string fault;
    EXPECT_FALSE(lexsums::Parse(text, out, fault));
    EXPECT_FALSE(fault.empty());
  }
}

// dics.sums has the form of ciku.sums under its own header: each kind reads
// its own, lists only its own files, and a shipped dictionary has one state.
TEST(LexiconSums, EachKindReadsOnlyItsOwnSumsFiles) {
  const std::string table = "a table";
  const lexsums::Sums shipped = {lexsums::EntryOf("ch2key.bin", Bytes(table), table.size())};
  const std::string text = lexsums::Write(shipped, lexsums::kShipped);
  EXPECT_EQ(text.rfind("kvr dictionary sums 1\nch2key.bin 7 ", 0), 0u) << text;
  lexsums::Sums back;
  std::string fault;
  ASSERT_TRUE(lexsums::Parse(text, back, fault, lexsums::kShipped)) << fault;
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].crc, shipped[0].crc);
  const struct {
    std::string text;
    const lexsums::Kind* kind;
  } refused[] = {
      {text, &lexsums::kLexicon},
      {lexsums::Write({lexsums::EntryOf("CiZuFlat.igb", Bytes(table), 1)}), &lexsums::kShipped},
      {lexsums::Write({lexsums::EntryOf("CiZuFlat.igb", Bytes(table), 1)}, lexsums::kShipped),
       &lexsums::kShipped},
      {lexsums::Write({shipped[0], shipped[0]}, lexsums::kShipped), &lexsums::kShipped},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.text);
    EXPECT_FALSE(lexsums::Parse(r.text, back, fault, *r.kind));
    EXPECT_FALSE(fault.empty());
  }
  // No file of the lexicon, which kvr rewrites, is among those never
  // rewritten.
  for (const std::string& f : lexsums::SetFiles()) {
    const auto& s = lexsums::ShippedFiles();
    EXPECT_EQ(std::find(s.begin(), s.end(), f), s.end()) << f;
  }
}

}  // namespace
