// DicChecks.h: whether a dictionary file the engine is about to use holds
// what its format says, before any of it is used. A file that fails is
// refused whole: the engine says so in one line and never writes over it.
// Free of the engine object, so that tests reach the checks directly.
//
// Every check returns "" for a sound file, else the first fault found in
// words that finish "<file> is damaged (...)".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dicchecks {

// Far beyond any sound file of each kind: read no further than this.
constexpr size_t kMaxIndexBytes = 64u << 20;  // a phrase index
constexpr size_t kMaxListBytes = 1u << 20;    // a character list or pykeys.dic
constexpr size_t kMaxCharDicBytes = 32u << 20;

// What reading a file found.
enum class Read { kRead, kMissing, kUnreadable, kTooLarge, kDamaged };

// Reads the whole regular file path into out when it holds at most
// maxBytes. kUnreadable and kTooLarge come with the reason in why, words
// that follow "<file> is damaged (": "it is a pipe" (a folder, a device:
// refused unopened, as a pipe would hold the open for good), "it cannot be
// read: <the system's words>", the size; nothing past maxBytes is read.
// A shipped dictionary (lexsums::ShippedFiles) is held to its entry in
// the dics.sums beside it: other bytes are kDamaged, with why in the same
// words, and out empty. Without a sound dics.sums it is judged by its
// content only (ShippedSumsFault says why, once at the start).
Read ReadFile(const char* path, size_t maxBytes, std::vector<uint8_t>& out, std::string& why);

// Why the dics.sums in dir (a path ending in '/') cannot be used, in words
// that follow "dics.sums is damaged ("; "" when it is sound or missing (a
// folder of dictionaries made by hand, a test fixture, has none).
std::string ShippedSumsFault(const std::string& dir);

// Whether c0 c1 is a GBK double-byte character (lead 0x81..0xFE, trail
// 0x40..0xFE without 0x7F).
bool IsGbkChar(uint8_t c0, uint8_t c1);

// Whether the character tables hold ch (lead byte low).
using KnownChar = std::function<bool(uint16_t ch)>;

// The unscrambled phrase store: phrases of whole GBK characters, each ended
// by a zero byte (zero bytes may follow one another), the last byte zero.
// With known, every character must be one it holds: a phrase is only ever
// made of characters the engine types (a bit flipped in a lead byte gives
// a user-defined or unassigned code that no table holds). known is asked
// once for each distinct character.
std::string CheckStore(const uint8_t* store, size_t n, const KnownChar* known = nullptr);

// What an index's keys say of the phrases filed under them. Every key
// begins with the first letter of one of the codes (shape codes or pinyin
// readings) of its phrase's first character, and a key of the initials
// index has one letter for each character of its phrase.
struct KeyRule {
  // The letters the codes of character ch (lead byte low) begin with: bit
  // (letter - 'a') for each; 0 when its codes are unknown, which lets any
  // key pass. Called once for each entry.
  std::function<uint32_t(uint16_t ch)> firstLetters;
  bool initials = false;
  // 0: every entry must fit its key. n: more than one entry in n that does
  // not is a fault; fewer are let pass. Shipped pinyin keys come from each
  // phrase's own reading in the source dictionary, and a few of those
  // (heteronyms such as 会稽 guiji) are readings the character tables lack;
  // an index of another lexicon misfits nearly everywhere.
  unsigned misfitShare = 0;
  // Every byte of every key is a lower-case letter: the pinyin readings and
  // the shape codes kvr files phrases under are letters only, so any other
  // key byte ('}', '!', a capital) is a flipped bit.
  bool lettersOnly = false;
};

// What kind of fault CheckIndex found: one of the index's own (its form,
// its keys), or one that lies between it and the store, where either file
// may be the damaged one.
enum class IndexFault {
  kNone,
  kOwn,        // the index's form, its key bytes, a phrase named twice
  kPastStore,  // an entry past the store's end: the store may be cut short
  kMisfit,     // an entry at no phrase start, or of a phrase its key cannot name
};

// A phrase index image img[0..len) as the generator and the lexicon write
// it: header bytes, then records sorted in strcmp order, each a key of
// 1..99 bytes 0x01..0x7F and entries of entryLen bytes (the weight of a
// 4-byte entry at most phrasestore::kMaxWeight), then the zero end byte,
// the file's last byte. Every entry must name the start of a phrase of the
// store (store[0..storeLen), unscrambled, its last byte zero; null when
// there is none) that rule, when given, lets its key name, and no key names
// one phrase twice. kind says which kind of fault was found.
std::string CheckIndex(const uint8_t* img, size_t len, size_t header, int entryLen,
                       const uint8_t* store, size_t storeLen, IndexFault& kind,
                       const KeyRule* rule = nullptr);

// A pinyin character list of width 2 (gbkflat.dic, flatAdjust.dic) or 3
// (flatAuto.dic: a weight byte after each character): a whole number of
// entries, each a GBK character, or zero padding at the end.
std::string CheckCharList(const uint8_t* list, size_t n, int width);

// The start of CheckPyKeys's fault when a run passes the list (the list may
// be the file cut short).
constexpr const char* kRunPastList = "a run past the list";

// Where the runs of a pykeys.dic image that CheckPyKeys finds sound (its
// runs unbounded) end, when they follow one another from the list's start
// as the generator writes them: each begins where the one before ended.
// 0 when they do not (or the image is damaged): then a run past the list
// is pykeys.dic's own fault; runs that follow one another and end past it
// say that the list is cut short.
uint32_t PyKeysRunsEnd(const uint8_t* keys, size_t n);

// chdicres.bin: records sorted by shape code, each an ASCII code and its
// GBK characters; then the zero end byte.
std::string CheckShapeCodeList(const uint8_t* list, size_t n);

// pykeys.dic: records sorted by syllable, each an ASCII syllable, a count
// (high byte marked 0x80) and a start, the run inside a list of nChars
// characters; then the zero end byte.
std::string CheckPyKeys(const uint8_t* keys, size_t n, uint32_t nChars);

// py_1key.dic: text lines, each a ';' comment, a letter 'b'..'z' alone, or
// one of the two lines after a letter: whole GBK characters (or nothing),
// at most kOneKeyLineBytes with the line end; the last line ended, and the
// list of z there (a file cut at a line end lacks it).
std::string CheckOneKeyPy(const uint8_t* text, size_t n);

// A Big5 conversion table (gbk2b5.bin to Big5, b5gbk.bin to GBK): each
// 2-byte cell, high byte first, is "none" (first byte below 0x80) or a
// code of the target encoding.
std::string CheckBig5Table(const uint8_t* table, size_t n, bool toBig5);

// The syllables of a pykeys.dic image that CheckPyKeys finds sound (its
// runs unbounded); empty for a damaged one.
std::vector<std::string> PyKeysSyllables(const uint8_t* keys, size_t n);

// An order file (width 2 or 3) against the list it reorders (width 2): for
// every syllable run of pykeys.dic, the order's run holds the same
// characters as the base's, in any order. Lists of different lengths fail.
std::string CheckOrderIsPermutation(const uint8_t* order, size_t orderLen, int width,
                                    const uint8_t* base, size_t baseLen, const uint8_t* keys,
                                    size_t keysLen);

}  // namespace dicchecks
