// LexiconSums.h: the checksum file kept beside the lexicon (ciku.sums), which
// says, for each file of the lexicon, the size and CRC-32 of the bytes last
// written to it by the data generator or by a save. It makes the lexicon one
// set: the store, its indexes and its maps are the files as they were
// written together when each one's size and sum are listed here.
//
// The lexicon files carry no checksum of their own, and some damage cannot
// be told from their content (a flipped bit that turns a phrase's character
// into another, or files a phrase under a key of other syllables). The sum
// tells which file changed since it was written, so a damaged file is named
// and the others are not doubted.
//
// Text, one line each:
//   kvr lexicon sums 1
//   <file name> <size in bytes, decimal> <CRC-32, 8 hex digits>
//   ...
//   end <CRC-32 of every byte before this line, 8 hex digits>
// A file may be listed twice: a save lists the old and the new state of the
// files it is replacing until every one is in place, so that a save cut
// short at any point leaves each file in a listed state.
//
// A file listed with another size is not judged by its sum: it was put
// there whole by someone (a good copy, a file of another lexicon), and its
// content checks decide. One of a listed size whose sum differs is damage.
//
// dics.sums has the same form under the header "kvr dictionary sums 1" and
// lists the shipped dictionaries that kvr only reads, one state each. The
// build writes it beside them; kvr never does, and it is not kept across
// reinstalls (it belongs to the package's dictionaries, ciku.sums to the
// learned lexicon). There any size or sum but the listed one is damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lexsums {

constexpr const char* kFileName = "ciku.sums";

// The files of the set, in the order a save puts them in place.
const std::vector<std::string>& SetFiles();

constexpr const char* kShippedFileName = "dics.sums";

// The shipped dictionaries dics.sums lists: every one kvr reads and never
// writes.
const std::vector<std::string>& ShippedFiles();

// What tells one sums file from the other.
struct Kind {
  const char* header;
  const char* setWords;  // what its files are, for a fault ("the lexicon")
  const std::vector<std::string>& (*files)();
  size_t maxStates;  // of one file
};
extern const Kind kLexicon;  // ciku.sums
extern const Kind kShipped;  // dics.sums

// The name of the file at path (what follows its last '/').
std::string NameOf(const std::string& path);

// The path of ciku.sums beside the file at path.
std::string SumsPathBeside(const std::string& path);

// CRC-32 (the polynomial of zip and PNG) of n bytes, continuing from crc
// (0 to start).
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0);

struct Entry {
  std::string name;
  uint64_t size = 0;
  uint32_t crc = 0;
};

// Entries in file order; a name may come twice.
using Sums = std::vector<Entry>;

Entry EntryOf(const std::string& name, const uint8_t* data, size_t n);

// The text of a sums file.
std::string Write(const Sums& sums, const Kind& kind = kLexicon);

// Parses a sums file; false with the fault in words when it is not one
// (its end line missing or not matching its bytes, a line of no form, a
// name outside the set, more states of a file than kind allows).
bool Parse(const std::string& text, Sums& out, std::string& fault, const Kind& kind = kLexicon);

enum class Verdict {
  kUnlisted,   // no entry: only content checks can judge the file
  kAsWritten,  // size and sum of one of its entries
  kDamaged,    // the size of an entry but not its sum: changed in place
  kOtherSize,  // a size no entry has: replaced whole, or cut or grown
};

// What the sums say of a file whose bytes have the size and sum of e.
Verdict Judge(const Sums& sums, const Entry& e);

// The sizes listed for name, for a message ("681883 bytes").
std::string ListedSizes(const Sums& sums, const std::string& name);

// sums without the entries of name, then e appended.
void Replace(Sums& sums, const Entry& e);

}  // namespace lexsums
