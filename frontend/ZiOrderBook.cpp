/*
 * Holds a character order file and its syllable list as byte vectors, finds where a syllable's
 * characters lie in the order file, and reads, rewrites and saves them. RunOf walks the syllable
 * list on every call, and ReadRun, WriteRun and RunSyllable all go through it, so its bounds check
 * is what keeps their indexing inside m_order. Save writes back only the order bytes; the syllable
 * list is never changed.
 */
#include "frontend/ZiOrderBook.h"

#include <cstring>

#include "base/ByteOrder.h"
#include "engine/formats/CharDictFormat.h"
#include "engine/internal/DicBuffers.h"
#include "engine/lexicon/LexiconFiles.h"
#include "engine/lookup/FuzzyPinyin.h"

namespace {

constexpr uint32_t kCharBytes = 2;
constexpr size_t kRunBlockBytes = 4;  // count high, count low, start LE16

}  // namespace

CString ZiOrderBook::FuzzySuffix(bool fuzzy, bool zhz, bool chc, bool shs, bool lr) {
  CString suffix;
  // Off, or on with no pair chosen, gives the empty suffix; otherwise one digit per pair, so zh-z
  // and l-r on give "1001".
  if (!fuzzy || !(zhz || chc || shs || lr)) return suffix;
  for (bool on : {zhz, chc, shs, lr}) suffix += on ? '1' : '0';
  return suffix;
}

bool ZiOrderBook::Load(const std::string& orderPath, const std::string& syllablesPath,
                       std::string& error) {
  m_path = orderPath;
  // Both members are cleared before reading, so a failed load leaves the book empty and Loaded
  // false.
  m_order.clear();
  m_syllables.clear();
  auto read = [&error](const std::string& path, std::vector<uint8_t>& bytes) {
    if (!chndic::ReadWholeFile(path.c_str(), bytes)) {
      error = "Cannot read " + path;
      return false;
    }
    if (bytes.size() < chardict::kMinFileBytes) {
      error = path + " is too short";
      return false;
    }
    return true;
  };
  std::vector<uint8_t> order, syllables;
  // The files go into locals and reach the members only when both reads pass; the order file is
  // read first, so its error is the one reported when both fail.
  if (!read(orderPath, order) || !read(syllablesPath, syllables)) return false;
  m_order = std::move(order);
  m_syllables = std::move(syllables);
  return true;
}

bool ZiOrderBook::RunOf(const char* syllable, uint32_t& start, uint32_t& count) const {
  if (!syllable || !syllable[0]) return false;
  const size_t want = std::strlen(syllable);
  const uint8_t* p = m_syllables.data();
  const size_t n = m_syllables.size();
  size_t pos = 0;
  while (pos < n && p[pos] != 0) {
    const size_t key = pos;
    while (pos < n && p[pos] != 0 && p[pos] < chardict::kCountMark) ++pos;
    // A record without a syllable or cut short ends the list.
    if (pos == key || pos + kRunBlockBytes > n) return false;
    // The first byte at or above kCountMark ends the letters and begins the count; its top bit is
    // masked off, so bytes 0x81 0x05 give a count of 261.
    const uint32_t c = (static_cast<uint32_t>(p[pos] & 0x7F) << 8) | p[pos + 1];
    const uint32_t s = little_endian::Load16(p + pos + 2);
    // Only an exact match counts: the letters must be as long as the wanted syllable, so "zh" does
    // not match a record "zhi".
    if (pos - key == want && std::memcmp(p + key, syllable, want) == 0) {
      const uint32_t nChars = static_cast<uint32_t>(m_order.size() / kCharBytes);
      // Written as c > nChars - s so that s + c cannot overflow; with 100 characters, start 95 and
      // count 10 fail because 10 > 5.
      if (s > nChars || c > nChars - s) return false;
      start = s;
      count = c;
      return true;
    }
    pos += kRunBlockBytes;
  }
  return false;
}

std::string ZiOrderBook::RunSyllable(const char* syllable) const {
  const std::string own(syllable);
  uint32_t start = 0, count = 0;
  // A syllable is redirected only when its run is exactly one character equal to pszJumper; no
  // run, or any other run, keeps the syllable itself.
  if (!RunOf(syllable, start, count) || count != 1 ||
      std::memcmp(&m_order[start * kCharBytes], pszJumper, kCharBytes) != 0) {
    return own;
  }
  std::string common = own;
  // RunOf succeeded, so the syllable is non-empty and common[0] exists; "zhi" becomes "zi" here
  // and "lan" becomes "ran" below.
  if (common.size() > 1 && common[1] == 'h' &&
      (common[0] == 'z' || common[0] == 'c' || common[0] == 's')) {
    common.erase(1, 1);
  } else if (common[0] == 'l') {
    common[0] = 'r';
  } else {
    return own;
  }
  return RunOf(common.c_str(), start, count) ? common : own;
}

bool ZiOrderBook::ReadRun(const char* syllable, CWordArray& chars) const {
  chars.RemoveAll();
  uint32_t start = 0, count = 0;
  if (!RunOf(syllable, start, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // RunOf has already checked that start + count characters lie inside m_order, so these reads
    // stay in bounds.
    chars.Add(little_endian::Load16(&m_order[(start + i) * kCharBytes]));
  }
  return true;
}

bool ZiOrderBook::WriteRun(const char* syllable, const CWordArray& chars) {
  uint32_t start = 0, count = 0;
  // The length check keeps the write inside this run, so neighbouring runs are never touched.
  if (!RunOf(syllable, start, count) || static_cast<uint32_t>(chars.GetSize()) != count)
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    little_endian::Store16(&m_order[(start + i) * kCharBytes], chars[static_cast<int>(i)]);
  }
  return true;
}

bool ZiOrderBook::Save(IFileOps& ops, std::string& error) const {
  const std::string_view bytes(reinterpret_cast<const char*>(m_order.data()), m_order.size());
  SaveError failed;
  if (lexfile::Replace(m_path, bytes, failed, ops)) return true;
  error = failed.text;
  return false;
}
