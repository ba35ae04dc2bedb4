/*
 * Reads dictionary files and checks their byte layouts: phrase stores, phrase indexes, character
 * lists, shape-code lists, pinyin syllable tables, the one-key pinyin text, Big5/GBK tables and
 * character orderings. ReadFile opens only regular files, caps their size and, for a shipped
 * dictionary, judges the bytes against the dics.sums file beside it. On failure it leaves its
 * output empty. Each check returns "" when the bytes are sound, or else a phrase that usually ends
 * with an offset. CheckIndex also reports through IndexFault whether the index itself, or the
 * store it names, is to blame. PyKeysRunsEnd and PyKeysSyllables first run CheckPyKeys, so their
 * unguarded walks only see well-formed records.
 */
#include "engine/dics/DicChecks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/RegularFile.h"
#include "engine/formats/Big5TableFormat.h"
#include "engine/formats/CharDictFormat.h"
#include "engine/formats/LexiconSums.h"
#include "engine/formats/PhraseStoreFormat.h"

namespace dicchecks {

namespace {

constexpr uint8_t kHighBit = 0x80;
constexpr size_t kPyKeyRecord = 4;  // count high, count low, start (LE16)

// For example, At("a cut entry", 12) gives "a cut entry at offset 12". With an empty what it gives
// only the " at offset N" tail, which the pinyin check appends to kRunPastList.
std::string At(const std::string& what, size_t offset) {
  return what + " at offset " + std::to_string(offset);
}

// A zero byte ends a list, and a byte with the high bit set begins an entry or record, so either
// one ends a key.
bool IsKeyByte(uint8_t b) { return b != 0 && b < kHighBit; }

// The offset of the first byte of data[from..n) that is not zero; n when
// there is none.
size_t FirstNonZero(const uint8_t* data, size_t from, size_t n) {
  while (from < n && data[from] == 0) ++from;
  return from;
}

// Characters of a list before its zero padding: entries of width bytes.
size_t CharsBeforePadding(const uint8_t* list, size_t n, int width) {
  const auto w = static_cast<size_t>(width);
  // Only whole entries count, so a trailing part entry is ignored. Entries at the end whose first
  // byte is zero are then dropped: n=9, width 3, list "X Y 0.." gives 2.
  size_t chars = n / w;
  while (chars > 0 && list[(chars - 1) * w] == 0) --chars;
  return chars;
}

// Whether key letter c may stand for character ch by rule.
bool LetterFits(const KeyRule& rule, uint8_t c, const uint8_t* ch) {
  // The character is read little-endian, so lead 0xB0 and trail 0xA1 give 0xA1B0. A zero mask
  // means the rule knows no letters for it, and any letter passes. Otherwise letter 'c' must have
  // bit 2 set.
  const uint32_t letters = rule.firstLetters(static_cast<uint16_t>(ch[0] | ch[1] << 8));
  return letters == 0 || (c >= 'a' && c <= 'z' && (letters & (1u << (c - 'a'))));
}

// Whether a phrase (its bytes up to the store's end) may be filed under key
// by rule: the key starts with a letter of its first character, and an
// initials key has one letter of each of its characters. A stored phrase
// is whole GBK characters ended by a zero byte.
bool KeyFits(const KeyRule& rule, const uint8_t* key, size_t keyLen, const uint8_t* phrase,
             size_t maxBytes) {
  if (!LetterFits(rule, key[0], phrase)) return false;
  if (!rule.initials) return true;
  size_t chars = 0;
  // Steps through the phrase two bytes at a time up to its zero byte. Each character must fit the
  // key letter at the same position, so a phrase longer than the key fails inside the loop.
  for (size_t i = 0; i + 1 < maxBytes && phrase[i] != 0; i += 2, ++chars)
    if (chars >= keyLen || !LetterFits(rule, key[chars], phrase + i)) return false;
  // A phrase shorter than the key fails here: key "zgr" against a two-character phrase gives chars
  // 2 against keyLen 3.
  return chars == keyLen;
}

// "0xHHLL": a GBK character as it is written, lead byte first.
std::string CodeText(uint8_t lead, uint8_t trail) {
  // Room for "0x", four hex digits and the terminating zero.
  char text[8];
  snprintf(text, sizeof text, "0x%02X%02X", lead, trail);
  return text;
}

uint16_t CharAt(const uint8_t* list, size_t i, int width) {
  const uint8_t* p = list + i * static_cast<size_t>(width);
  // Big-endian, unlike the little-endian codes LetterFits and CheckStore build. Each caller only
  // compares CharAt values with each other, so the order just has to match within one check.
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// dics.sums is a few hundred bytes; anything far larger is no sums file.
constexpr size_t kMaxShippedSumsBytes = 64u << 10;

// The entries of the dics.sums in dir; false with why when it is missing
// (why empty) or cannot be used.
bool ReadShippedSums(const std::string& dir, lexsums::Sums& sums, std::string& why) {
  std::vector<uint8_t> text;
  switch (ReadFile((dir + lexsums::kShippedFileName).c_str(), kMaxShippedSumsBytes, text, why)) {
    case Read::kRead: break;
    // A missing sums file is no fault: why is cleared so that callers see "".
    case Read::kMissing: why.clear(); return false;
    case Read::kUnreadable:
    case Read::kTooLarge:
    case Read::kDamaged: return false;
  }
  return lexsums::Parse(std::string(text.begin(), text.end()), sums, why, lexsums::kShipped);
}

// What dics.sums beside path says of bytes, in words that follow
// "<file> is damaged ("; "" when path is no shipped dictionary, its bytes
// are listed, or there is no sound dics.sums to judge them by.
std::string ShippedSumFault(const char* path, const std::vector<uint8_t>& bytes) {
  const std::string name = lexsums::NameOf(path);
  const auto& shipped = lexsums::ShippedFiles();
  if (std::find(shipped.begin(), shipped.end(), name) == shipped.end()) return "";
  // Strips the name's bytes from the end of path and keeps the separator: "/d/x.dic" with name
  // "x.dic" gives "/d/", so dir plus kShippedFileName names the sums file beside it.
  const std::string dir(path, strlen(path) - name.size());
  lexsums::Sums sums;
  std::string why;
  if (!ReadShippedSums(dir, sums, why)) return "";
  const lexsums::Entry e = lexsums::EntryOf(name, bytes.data(), bytes.size());
  // Unlisted files and bytes matching their listing raise nothing. The other two verdicts become
  // the text that callers put after "is damaged (".
  switch (lexsums::Judge(sums, e)) {
    case lexsums::Verdict::kUnlisted:
    case lexsums::Verdict::kAsWritten: return "";
    case lexsums::Verdict::kDamaged:
      return "its " + std::to_string(bytes.size()) + " bytes are not those " +
             lexsums::kShippedFileName + " lists for it";
    case lexsums::Verdict::kOtherSize:
      return std::to_string(bytes.size()) + " bytes where " + lexsums::kShippedFileName +
             " lists " + lexsums::ListedSizes(sums, name);
  }
  return "";
}

}  // namespace

Read ReadFile(const char* path, size_t maxBytes, std::vector<uint8_t>& out, std::string& why) {
  out.clear();
  why.clear();
  // Never a plain open: a pipe put in a file's place would hold the caller
  // there until someone wrote it, a device would read for ever.
  regularfile::Why refusal;
  // Links are followed, but regularfile::Open refuses anything that is not a regular file and
  // reports why in refusal.
  const int fd = regularfile::Open(path, regularfile::Links::kFollow, &refusal);
  if (fd < 0) {
    // A missing file is reported with why left empty; callers tell it apart by the result.
    if (refusal.refusal == regularfile::Refusal::kMissing) return Read::kMissing;
    why = refusal.refusal == regularfile::Refusal::kNotRegular
              ? std::string("it is ") + regularfile::KindText(refusal.fileType)
              : "it cannot be read: " + refusal.Text();
    return Read::kUnreadable;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    why = std::string("it cannot be read: ") + strerror(errno);
    close(fd);
    return Read::kUnreadable;
  }
  // Compared as uint64_t, so a file size past size_t on narrow builds still trips the limit.
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    char text[96];
    snprintf(text, sizeof text, "%lld bytes, far more than any sound one",
             static_cast<long long>(st.st_size));
    why = text;
    close(fd);
    return Read::kTooLarge;
  }
  // One byte more than the limit shows a file that grew past it meanwhile.
  out.resize(static_cast<size_t>(st.st_size) + 1);
  size_t have = 0;
  Read result = Read::kRead;
  // Reads until the buffer is full, the file ends or an error occurs, retrying on EINTR. A full
  // buffer still within maxBytes grows to min(maxBytes+1, have*2). With size 10 and limit 100, the
  // buffer goes 11, 22, 44, 88, 101; reading 101 bytes ends the loop and reports kTooLarge.
  while (have < out.size()) {
    const ssize_t got = read(fd, out.data() + have, out.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = std::string("it cannot be read: ") + strerror(errno);
      result = Read::kUnreadable;
    }
    // Zero means end of file; a negative value has already set kUnreadable.
    if (got <= 0) break;
    have += static_cast<size_t>(got);
    if (have == out.size() && have <= maxBytes) out.resize(std::min(maxBytes + 1, have * 2));
  }
  close(fd);
  // Keeps only what was read, so a file that shrank after fstat yields its shorter contents.
  out.resize(have);
  if (result == Read::kRead && have > maxBytes) {
    why = "it grew far past any sound size";
    result = Read::kTooLarge;
  }
  // An empty file is named as such by its loader, which says it plainer
  // than a size the sums list.
  if (result == Read::kRead && have > 0) {
    why = ShippedSumFault(path, out);
    if (!why.empty()) result = Read::kDamaged;
  }
  // Every failure returns an empty vector, so callers never see part of a file.
  if (result != Read::kRead) out.clear();
  return result;
}

std::string ShippedSumsFault(const std::string& dir) {
  lexsums::Sums sums;
  std::string why;
  // Gives "" both when dics.sums parses and when it is missing, since the missing case clears why.
  return ReadShippedSums(dir, sums, why) ? "" : why;
}

bool IsGbkChar(uint8_t c0, uint8_t c1) {
  // The GBK double-byte ranges: lead byte 0x81–0xFE, trail byte 0x40–0xFE except 0x7F.
  return c0 >= 0x81 && c0 <= 0xFE && c1 >= 0x40 && c1 <= 0xFE && c1 != 0x7F;
}

std::string CheckStore(const uint8_t* store, size_t n, const KnownChar* known) {
  if (n == 0) return "";
  if (n > phrasestore::kOffsetLimit) return "more bytes than phrase offsets reach";
  // Every phrase ends in a zero byte, so the store's last byte must be zero.
  if (store[n - 1] != 0) return "its last phrase is cut off";
  // What known said of each character: 0 not asked yet, 1 held, 2 not.
  std::vector<uint8_t> said(known ? 0x10000 : 0, 0);
  for (size_t i = 0; i < n;) {
    // Zero bytes end phrases; a run of them is skipped one byte at a time.
    if (store[i] == 0) {
      ++i;
      continue;
    }
    if (i + 1 >= n || !IsGbkChar(store[i], store[i + 1]))
      return At("no GBK phrase", i + 1 < n && IsGbkChar(store[i], 0x40) ? i + 1 : i);
    if (known) {
      uint8_t& s = said[static_cast<size_t>(store[i] | store[i + 1] << 8)];
      if (s == 0) s = (*known)(static_cast<uint16_t>(store[i] | store[i + 1] << 8)) ? 1 : 2;
      if (s == 2)
        return At("a character no character table holds (" + CodeText(store[i], store[i + 1]) + ")",
                  i);
    }
    i += 2;
  }
  return "";
}

std::string CheckIndex(const uint8_t* img, size_t len, size_t header, int entryLen,
                       const uint8_t* store, size_t storeLen, IndexFault& kind,
                       const KeyRule* rule) {
  // Faults default to the index's own. Only a phrase past the store or a misfit phrase blames the
  // store, and only success gives kNone.
  kind = IndexFault::kOwn;
  const auto w = static_cast<size_t>(entryLen);
  if (len < header + 1) return "shorter than its end byte";
  // With a header, its first byte must carry the weighted-header flag.
  if (header > 0 && !(img[0] & phrasestore::kWeightedHeader)) return "no header byte";
  size_t pos = header;
  size_t prevKey = 0, prevLen = 0;
  size_t fitChecks = 0, misfits = 0, firstMisfit = 0;
  std::vector<uint32_t> named;  // the phrases of one key
  bool first = true;
  // Each record is key bytes, then entries of entryLen bytes that each start with a high-bit byte.
  // A zero byte in a key's place ends the index.
  while (pos < len && img[pos] != 0) {
    const size_t key = pos;
    while (pos < len && IsKeyByte(img[pos])) ++pos;
    const size_t keyLen = pos - key;
    if (keyLen == 0) return At("an entry where a key starts", key);
    if (keyLen > phrasestore::kMaxKeyBytes) return At("an over-long key", key);
    if (rule && rule->lettersOnly) {
      for (size_t i = key; i < pos; ++i)
        if (img[i] < 'a' || img[i] > 'z')
          return At("a key byte kvr never writes ('" + std::string(1, static_cast<char>(img[i])) +
                        "' in \"" + std::string(reinterpret_cast<const char*>(img + key), keyLen) +
                        "\")",
                    i);
    }
    if (!first) {
      const int cmp = memcmp(img + prevKey, img + key, std::min(prevLen, keyLen));
      // Keys must strictly increase: "ab" before "abc" passes, "abc" before "ab" fails, and a
      // repeated "ab" fails because prevLen >= keyLen.
      if (cmp > 0 || (cmp == 0 && prevLen >= keyLen)) return At("a key out of order", key);
    }
    first = false;
    prevKey = key;
    prevLen = keyLen;
    size_t entries = 0;
    named.clear();
    while (pos < len && (img[pos] & kHighBit)) {
      if (pos + w > len) return At("a cut entry", pos);
      // Only entries wider than the reference have a weight byte to check.
      if (w > phrasestore::kRefBytes && img[pos + phrasestore::kRefBytes] > phrasestore::kMaxWeight)
        return At("a weight past " + std::to_string(phrasestore::kMaxWeight),
                  pos + phrasestore::kRefBytes);
      const uint32_t offset = phrasestore::RefOffset(img + pos);
      named.push_back(offset);
      if (offset >= storeLen) {
        kind = IndexFault::kPastStore;
        return At("a phrase past the end of the store named", pos);
      }
      // A phrase start is a nonzero byte at offset 0 or right after a zero byte; anything else
      // points inside a phrase.
      if (store[offset] == 0 || (offset > 0 && store[offset - 1] != 0)) {
        kind = IndexFault::kMisfit;
        return At("no phrase start named", pos);
      }
      if (rule) {
        ++fitChecks;
        if (!KeyFits(*rule, img + key, keyLen, store + offset, storeLen - offset)) {
          // With misfitShare zero, one misfit is fatal. Otherwise misfits are counted, the first
          // one's position is kept, and the share is judged after the whole index.
          if (rule->misfitShare == 0) {
            kind = IndexFault::kMisfit;
            return At("a phrase of another key named", pos);
          }
          if (misfits++ == 0) firstMisfit = pos;
        }
      }
      pos += w;
      ++entries;
    }
    if (entries == 0) return At("a key without entries", key);
    if (entries > 1) {
      // Sorting this key's offsets puts duplicates side by side for adjacent_find.
      std::sort(named.begin(), named.end());
      if (std::adjacent_find(named.begin(), named.end()) != named.end())
        return At("a key naming one phrase twice", key);
    }
  }
  // The walk reached the end of the image without meeting a zero byte.
  if (pos >= len) return "no end byte";
  // Nothing follows the end byte in a file the lexicon or the generator
  // wrote: zeros there are an index overwritten or padded, whose records
  // are gone.
  if (pos + 1 < len) {
    // Any nonzero byte after the end byte is blamed at its own offset. All zeros are reported as
    // padding, or as an index with no records when the end byte came straight after the header.
    const size_t stray = FirstNonZero(img, pos, len);
    if (stray < len) return At("bytes after the end byte", stray);
    if (pos == header) return "no records, only zero bytes (" + std::to_string(len - pos) + ")";
    return At(std::to_string(len - pos - 1) + " zero bytes after the end byte", pos + 1);
  }
  // Integer division sets the allowance: with misfitShare 10 and 95 checks, 9 misfits pass and 10
  // fail.
  if (rule && rule->misfitShare != 0 && misfits > fitChecks / rule->misfitShare) {
    kind = IndexFault::kMisfit;
    return At(std::to_string(misfits) + " of " + std::to_string(fitChecks) +
                  " entries name phrases of other keys, the first",
              firstMisfit);
  }
  kind = IndexFault::kNone;
  return "";
}

std::string CheckCharList(const uint8_t* list, size_t n, int width) {
  const auto w = static_cast<size_t>(width);
  const size_t chars = CharsBeforePadding(list, n, width);
  // Width 3 lists may carry one extra byte: n=10 passes, n=11 fails.
  if (n % w != 0 && !(w == 3 && n % w == 1)) return "not a whole number of characters";
  if (chars == 0) return "no characters";
  for (size_t i = 0; i < chars; ++i) {
    const uint8_t* c = list + i * w;
    if (!IsGbkChar(c[0], c[1]))
      return At("no GBK character", IsGbkChar(c[0], 0x40) ? i * w + 1 : i * w);
  }
  // Dropped padding entries must be wholly zero; a nonzero byte inside one is blamed here.
  const size_t stray = FirstNonZero(list, chars * w, n);
  if (stray < n) return At("bytes after the characters", stray);
  return "";
}

std::string CheckShapeCodeList(const uint8_t* list, size_t n) {
  size_t pos = 0, prevKey = 0, prevLen = 0;
  bool first = true;
  // Each code is key letters followed by GBK characters whose lead byte has the high bit set, and
  // a zero byte ends the list.
  while (pos < n && list[pos] != 0) {
    const size_t key = pos;
    while (pos < n && IsKeyByte(list[pos])) ++pos;
    const size_t keyLen = pos - key;
    if (keyLen == 0) return At("a character where a code starts", key);
    if (!first) {
      const int cmp = memcmp(list + prevKey, list + key, std::min(prevLen, keyLen));
      if (cmp > 0 || (cmp == 0 && prevLen >= keyLen)) return At("a code out of order", key);
    }
    first = false;
    prevKey = key;
    prevLen = keyLen;
    size_t chars = 0;
    for (; pos < n && (list[pos] & kHighBit); pos += 2, ++chars)
      if (pos + 1 >= n || !IsGbkChar(list[pos], list[pos + 1])) return At("no GBK character", pos);
    if (chars == 0) return At("a code without characters", key);
  }
  if (pos >= n) return "no end byte";
  // Still first means the list began with its end byte.
  if (first) return "no codes";
  if (FirstNonZero(list, pos, n) < n)
    return At("bytes after the end byte", FirstNonZero(list, pos, n));
  return "";
}

std::string CheckPyKeys(const uint8_t* keys, size_t n, uint32_t nChars) {
  size_t pos = 0;
  size_t prevKey = 0, prevLen = 0;
  bool first = true;
  while (pos < n && keys[pos] != 0) {
    const size_t key = pos;
    while (pos < n && IsKeyByte(keys[pos])) ++pos;
    const size_t keyLen = pos - key;
    // Each syllable needs its letters followed by a whole four-byte record, whose first byte
    // carries the high-bit marker.
    if (keyLen == 0 || pos + kPyKeyRecord > n || !(keys[pos] & kHighBit))
      return At("a broken record", key);
    if (!first) {
      const int cmp = memcmp(keys + prevKey, keys + key, std::min(prevLen, keyLen));
      if (cmp > 0 || (cmp == 0 && prevLen >= keyLen)) return At("a syllable out of order", key);
    }
    first = false;
    prevKey = key;
    prevLen = keyLen;
    // Count is 15 bits big-endian with the marker masked, and start is little-endian: bytes 81 02
    // 10 00 give count 258 and start 16.
    const uint32_t count = static_cast<uint32_t>((keys[pos] & 0x7F) << 8 | keys[pos + 1]);
    const uint32_t start = static_cast<uint32_t>(keys[pos + 2] | keys[pos + 3] << 8);
    // The run [start, start+count) must lie inside nChars. Writing the test as count > nChars -
    // start cannot overflow, even with nChars at UINT32_MAX.
    if (start > nChars || count > nChars - start) {
      return std::string(kRunPastList) + At("", key);
    }
    pos += kPyKeyRecord;
  }
  if (pos >= n) return "no end byte";
  if (first) return "no syllables";
  if (FirstNonZero(keys, pos, n) < n)
    return At("bytes after the end byte", FirstNonZero(keys, pos, n));
  return "";
}

std::string CheckOneKeyPy(const uint8_t* text, size_t n) {
  if (n == 0) return "no lists";
  // The trailing newline also keeps the line scan below from running past n.
  if (text[n - 1] != '\n') return "its last line is cut off";
  int listLines = 0;  // lines of characters still allowed after a letter
  bool sawZ = false;  // the last list: a file without it is cut short
  for (size_t pos = 0; pos < n;) {
    const size_t begin = pos;
    while (text[pos] != '\n') ++pos;
    size_t end = pos++;
    // The length checked includes the newline.
    if (end - begin + 1 > chardict::kOneKeyLineBytes) return At("a line too long", begin);
    while (end > begin && (text[end - 1] == '\r' || text[end - 1] == '\t')) --end;
    const size_t len = end - begin;
    if (len > 0 && text[begin] == ';') continue;
    // A line holding a single letter from b to z opens a list and allows two lines of characters
    // after it; 'a' is not accepted.
    if (len == 1 && text[begin] >= 'b' && text[begin] <= 'z') {
      sawZ = sawZ || text[begin] == 'z';
      listLines = 2;
      continue;
    }
    // A character line needs allowance left and an even length of GBK pairs. An empty line passes
    // the loop and uses up one allowance.
    bool chars = listLines > 0 && len % 2 == 0;
    for (size_t i = begin; chars && i < end; i += 2) chars = IsGbkChar(text[i], text[i + 1]);
    if (!chars) return At("a line neither a letter nor its characters", begin);
    --listLines;
  }
  // z is the last list, so a file that never reaches it is taken as cut short.
  if (!sawZ) return "no list of z";
  return "";
}

std::string CheckBig5Table(const uint8_t* table, size_t n, bool toBig5) {
  // Pairs are read big-endian. Pairs whose first byte lacks the high bit are skipped, and an odd
  // trailing byte is never read.
  for (size_t i = 0; i + 1 < n; i += 2) {
    const uint16_t code = static_cast<uint16_t>(table[i] << 8 | table[i + 1]);
    if (table[i] < kHighBit) continue;
    // toBig5 means the table holds Big5 codes, judged by Big5Cell; otherwise it holds GBK codes,
    // judged by GbkCell.
    const int cell = toBig5 ? big5table::Big5Cell(code) : big5table::GbkCell(code);
    if (cell < 0) return At(toBig5 ? "no Big5 code" : "no GBK code", i);
  }
  return "";
}

uint32_t PyKeysRunsEnd(const uint8_t* keys, size_t n) {
  // With nChars at UINT32_MAX the range test cannot fail, so only the structure is checked. That
  // check bounds the unguarded walk below.
  if (!CheckPyKeys(keys, n, UINT32_MAX).empty()) return 0;
  uint32_t end = 0;
  for (size_t pos = 0; keys[pos] != 0;) {
    while (IsKeyByte(keys[pos])) ++pos;
    const uint32_t count = static_cast<uint32_t>((keys[pos] & 0x7F) << 8 | keys[pos + 1]);
    const uint32_t start = static_cast<uint32_t>(keys[pos + 2] | keys[pos + 3] << 8);
    // Runs must tile from zero in syllable order: counts 3 and 5 with starts 0 and 3 give 8. A gap
    // or overlap gives 0, which is also the result for a malformed table.
    if (start != end) return 0;
    end += count;
    pos += kPyKeyRecord;
  }
  return end;
}

std::vector<std::string> PyKeysSyllables(const uint8_t* keys, size_t n) {
  std::vector<std::string> out;
  if (!CheckPyKeys(keys, n, UINT32_MAX).empty()) return out;
  size_t pos = 0;
  while (keys[pos] != 0) {
    const size_t key = pos;
    while (IsKeyByte(keys[pos])) ++pos;
    out.emplace_back(reinterpret_cast<const char*>(keys + key), pos - key);
    pos += kPyKeyRecord;
  }
  return out;
}

std::string CheckOrderIsPermutation(const uint8_t* order, size_t orderLen, int width,
                                    const uint8_t* base, size_t baseLen, const uint8_t* keys,
                                    size_t keysLen) {
  // The order list may use a wider entry than the 2-byte base list, so each is counted with its
  // own width.
  const size_t chars = CharsBeforePadding(order, orderLen, width);
  const size_t baseChars = CharsBeforePadding(base, baseLen, 2);
  if (chars != baseChars) {
    char text[96];
    snprintf(text, sizeof text, "%zu characters where the list it orders has %zu", chars,
             baseChars);
    return text;
  }
  std::vector<uint16_t> a, b;
  for (size_t pos = 0; pos < keysLen && keys[pos] != 0;) {
    while (pos < keysLen && IsKeyByte(keys[pos])) ++pos;
    // A truncated record ends the walk, since CheckPyKeys reports it on its own.
    if (pos + kPyKeyRecord > keysLen) break;
    const uint32_t count = static_cast<uint32_t>((keys[pos] & 0x7F) << 8 | keys[pos + 1]);
    const uint32_t start = static_cast<uint32_t>(keys[pos + 2] | keys[pos + 3] << 8);
    pos += kPyKeyRecord;
    if (start > chars || count > chars - start) continue;  // pykeys.dic's own fault
    a.clear();
    b.clear();
    // Sorting both runs compares them as multisets, so reordering characters within a syllable
    // passes and a swap between syllables fails.
    for (uint32_t i = start; i < start + count; ++i) {
      a.push_back(CharAt(order, i, width));
      b.push_back(CharAt(base, i, 2));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a == b) continue;
    // The first character of the run that its syllable lacks, and the
    // byte in which it differs from the character the run lost.
    std::vector<uint16_t> extra, lost;
    // extra holds characters the order run has beyond the base run; lost holds the reverse.
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(extra));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(lost));
    // If no extra character is found in the run, the offset falls back to the run's start.
    size_t at = static_cast<size_t>(start) * static_cast<size_t>(width);
    for (uint32_t i = start; i < start + count; ++i) {
      const uint16_t c = CharAt(order, i, width);
      if (!std::binary_search(extra.begin(), extra.end(), c)) continue;
      at = static_cast<size_t>(i) * static_cast<size_t>(width);
      // A lead byte the lost character shares points at its trail byte.
      if (!lost.empty() && (lost[0] >> 8) == (c >> 8)) ++at;
      break;
    }
    // Only the first run that differs is reported.
    return At("a syllable's characters changed", at);
  }
  return "";
}

}  // namespace dicchecks
