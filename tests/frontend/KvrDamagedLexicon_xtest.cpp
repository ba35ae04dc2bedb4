// kvr on the shipped dictionary with a lexicon file damaged as a disk
// damages one: a bit flipped in the phrase store (in 几 of 几百块, which
// then read as a user-defined code and was committed as one), a phrase
// index overwritten with zeros (read as empty, phrases off in silence, and
// written over by the next save). Each is named in one line of kvr's log
// at the start, no byte of it reaches a client, and kvr leaves the file as
// it is. kvr runs from a copy of the distribution directory and is stopped
// by its process id.
#include <gtest/gtest.h>

#include <string>

#include "engine/formats/PhraseStoreFormat.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"

namespace {

using kvrtest::ClientKind;

// Whether GBK text holds a code of the user-defined areas (AAA1..AFFE,
// F8A1..FEFE, A140..A7A0), which no character of kvr's tables has.
bool HasUserDefinedCode(const std::string& gbk) {
  for (size_t i = 0; i < gbk.size(); ++i) {
    const auto lead = static_cast<uint8_t>(gbk[i]);
    if (lead < 0x81 || i + 1 >= gbk.size()) continue;
    const auto trail = static_cast<uint8_t>(gbk[++i]);
    if ((lead >= 0xAA && lead <= 0xAF && trail >= 0xA1) || (lead >= 0xF8 && trail >= 0xA1) ||
        (lead >= 0xA1 && lead <= 0xA7 && trail < 0xA1))
      return true;
  }
  return false;
}

// Bit 4 of the lead byte of 几 (BCB8) in the stored phrase 几百块: AC B8,
// a user-defined code. The store is scrambled by XOR, so the bit flipped
// on disk is the bit flipped in the phrase.
std::string FlipInJiBaiKuai(const std::string& scrambled) {
  std::string plain = scrambled;
  phrasestore::ScrambleBlocks(reinterpret_cast<const uint8_t*>(scrambled.data()),
                              reinterpret_cast<uint8_t*>(&plain[0]), plain.size());
  // 几百块
  const size_t at = plain.find(std::string("\0\xBC\xB8\xB0\xD9\xBF\xE9\0", 8));
  if (at == std::string::npos) return scrambled;
  std::string out = scrambled;
  out[at + 1] = static_cast<char>(out[at + 1] ^ 0x10);
  return out;
}

std::string Zeros(const std::string& s) { return std::string(s.size(), '\0'); }

TEST(KvrDamagedLexicon, NamedAtTheStartNeverTypedNeverWrittenOver) {
  const struct {
    const char* file;
    std::string (*damage)(const std::string&);
    const char* keys;  // typed in Chinese input, then Space
    const char* gone;  // GBK bytes the damage would have sent, or ""
  } cases[] = {
      {"CiZuFlat.igb", FlipInJiBaiKuai, "jibaikuai", "\xAC\xB8"},
      {"pycizudic.idx", Zeros, "zhongguo", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    kvrtest::KvrProcess kvr;
    ASSERT_TRUE(kvr.Prepare()) << kvr.Log();
    const std::string path = kvr.File(c.file);
    const std::string good = kvrtest::ReadFileText(path);
    const std::string damaged = c.damage(good);
    ASSERT_NE(damaged, good) << "nothing to damage";
    kvrtest::WriteFileText(path, damaged);
    ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrDamaged"))) << kvr.Log();
    const std::string log = kvr.Log();
    const std::string named = "/" + std::string(c.file) + " is damaged (";
    const size_t first = log.find(named);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(named, first + 1), std::string::npos) << "one line: " << log;
    const kvrtest::Typed t = kvrtest::TypeInto(
        ClientKind::XlibGbk, kvr.Name(), std::string("<C-space>") + c.keys + "<space><C-space>");
    ASSERT_TRUE(t.ok) << t.diagnosis;
    EXPECT_FALSE(t.bytes.empty());
    EXPECT_FALSE(HasUserDefinedCode(t.bytes)) << t.bytes;
    if (*c.gone) {
      EXPECT_EQ(t.bytes.find(c.gone), std::string::npos) << t.bytes;
    }
    kvr.Stop();
    EXPECT_EQ(kvrtest::ReadFileText(path), damaged) << "written over";
  }
}

}  // namespace
