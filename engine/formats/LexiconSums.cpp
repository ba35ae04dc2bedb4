/*
 * Builds, reads and judges the text sums files. Write puts out a Kind's header, one line per
 * Entry, and an end line whose CRC-32 covers every byte before it. Parse checks that end line
 * before it reads any entry, then tests each line against the Kind's file set and its limit of
 * states per file. EntryOf measures a file's bytes with the same Crc32 that guards the text, Judge
 * weighs such an Entry against the parsed list, and Replace drops a name's earlier states before
 * adding the new one.
 */
#include "engine/formats/LexiconSums.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace lexsums {

namespace {

// Parse looks for it only right after a newline, so only a line that starts with it can end the
// file.
constexpr const char* kEnd = "end ";
// Always eight lowercase digits with leading zeros (0xabc gives "00000abc"), the one form
// ParseHex8 accepts, so Write's output parses back.
std::string Hex8(uint32_t v) {
  char text[16];
  snprintf(text, sizeof text, "%08x", v);
  return text;
}

// Exactly eight digits from 0-9 and a-f: uppercase, a sign or a space fails. On failure v may hold
// a partial value.
bool ParseHex8(const std::string& s, uint32_t& v) {
  if (s.size() != 8) return false;
  v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return false;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  return true;
}

// At most 12 digits keeps v below 10^12, so the multiply cannot overflow a uint64_t; an empty
// field fails.
bool ParseSize(const std::string& s, uint64_t& v) {
  if (s.empty() || s.size() > 12) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

const std::vector<std::string>& SetFiles() {
  static const std::vector<std::string> files = {"CiZuFlat.igb",  "pxcizudic.idx",
                                                 "pycizudic.idx", "py2_3ZiCi1stZuMu.idx",
                                                 "depend1.map",   "depend2.map"};
  return files;
}

const std::vector<std::string>& ShippedFiles() {
  static const std::vector<std::string> files = {
      "gbkflat.dic",  "pykeys.dic",     "chdicres.bin", "py_1key.dic", "bihuaku.bin",
      "ch2pypz1.bin", "ch2pypz2.bin",   "ch2key.bin",   "ch2py.bin",   "chndic2.bin",
      "sort.dic",     "vmodewords.dic", "gbk2b5.bin",   "b5gbk.bin",   "fccdic.bin"};
  return files;
}

const Kind kLexicon = {"kvr lexicon sums 1", "the lexicon", SetFiles, 2};
const Kind kShipped = {"kvr dictionary sums 1", "the shipped dictionaries", ShippedFiles, 1};

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the path up to and including its last '/' and puts kFileName there: "data/pycizudic.idx"
// gives "data/ciku.sums", and a path with no '/' gives the bare name.
std::string SumsPathBeside(const std::string& path) {
  return path.substr(0, path.size() - NameOf(path).size()) + kFileName;
}

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc) {
  // zlib takes its length as a uInt: long buffers go in pieces.
  constexpr size_t kPiece = 1u << 30;
  uLong c = crc;
  while (n > 0) {
    const size_t piece = std::min(n, kPiece);
    c = crc32(c, data, static_cast<uInt>(piece));
    data += piece;
    n -= piece;
  }
  return static_cast<uint32_t>(c);
}

Entry EntryOf(const std::string& name, const uint8_t* data, size_t n) {
  Entry e;
  e.name = name;
  e.size = n;
  e.crc = Crc32(data, n);
  return e;
}

std::string Write(const Sums& sums, const Kind& kind) {
  std::string text = std::string(kind.header) + "\n";
  for (const Entry& e : sums)
    text += e.name + " " + std::to_string(e.size) + " " + Hex8(e.crc) + "\n";
  // The own sum covers the header and every entry line with their newlines, the same bytes that
  // Parse sums as text[0..endAt+1).
  const uint32_t own = Crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return text + kEnd + Hex8(own) + "\n";
}

bool Parse(const std::string& text, Sums& out, std::string& fault, const Kind& kind) {
  out.clear();
  // rfind takes the last such line, and the checks below require it to be the file's last line.
  const size_t endAt = text.rfind(std::string("\n") + kEnd);
  uint32_t own = 0;
  // From endAt: the newline (1), "end " (4), eight digits (8) and '\n' (1) must end the text
  // exactly, so a 40-byte text needs endAt of 26; any byte after the end line fails.
  if (endAt == std::string::npos || text.size() < endAt + 1 + 4 + 8 + 1 || text.back() != '\n' ||
      !ParseHex8(text.substr(endAt + 1 + 4, 8), own) || endAt + 1 + 4 + 8 + 1 != text.size()) {
    fault = "no end line";
    return false;
  }
  if (Crc32(reinterpret_cast<const uint8_t*>(text.data()), endAt + 1) != own) {
    fault = "its own sum does not match";
    return false;
  }
  size_t pos = 0;
  bool first = true;
  // Every find succeeds because text[endAt] is '\n', and the loop stops once that newline is
  // consumed. A header with no entries parses to an empty list.
  while (pos <= endAt) {
    const size_t eol = text.find('\n', pos);
    const std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    if (first) {
      if (line != kind.header) {
        fault = "no header line";
        return false;
      }
      first = false;
      continue;
    }
    // The name is taken before the first space, the size between the two spaces, and the sum after
    // the second. A third space leaves the sum field failing ParseHex8.
    const size_t a = line.find(' '), b = line.find(' ', a == std::string::npos ? a : a + 1);
    Entry e;
    if (a == std::string::npos || b == std::string::npos) {
      fault = "a line of no form: " + line;
      return false;
    }
    e.name = line.substr(0, a);
    if (!ParseSize(line.substr(a + 1, b - a - 1), e.size) ||
        !ParseHex8(line.substr(b + 1), e.crc)) {
      fault = "a line of no form: " + line;
      return false;
    }
    const auto& set = kind.files();
    if (std::find(set.begin(), set.end(), e.name) == set.end()) {
      fault = std::string("a file outside ") + kind.setWords + ": " + e.name;
      return false;
    }
    // Counts earlier lines of the same name: with kLexicon a third state of one file fails, with
    // kShipped a second.
    const auto same =
        std::count_if(out.begin(), out.end(), [&e](const Entry& x) { return x.name == e.name; });
    if (static_cast<size_t>(same) >= kind.maxStates) {
      fault =
          (kind.maxStates == 1 ? "more than one state of " : "more than two states of ") + e.name;
      return false;
    }
    out.push_back(e);
  }
  return true;
}

// Any entry matching both size and sum wins, even when another entry of that name differs.
// kDamaged needs an entry of the same size with another sum.
Verdict Judge(const Sums& sums, const Entry& file) {
  bool listed = false, sameSize = false;
  for (const Entry& e : sums) {
    if (e.name != file.name) continue;
    listed = true;
    if (e.size != file.size) continue;
    sameSize = true;
    if (e.crc == file.crc) return Verdict::kAsWritten;
  }
  if (!listed) return Verdict::kUnlisted;
  return sameSize ? Verdict::kDamaged : Verdict::kOtherSize;
}

// Entries of 10 and 12 bytes give "10 or 12 bytes"; an unlisted name gives " bytes".
std::string ListedSizes(const Sums& sums, const std::string& name) {
  std::string out;
  for (const Entry& e : sums) {
    if (e.name != name) continue;
    if (!out.empty()) out += " or ";
    out += std::to_string(e.size);
  }
  return out + " bytes";
}

// Keeps the other entries in their order and puts e last.
void Replace(Sums& sums, const Entry& e) {
  sums.erase(
      std::remove_if(sums.begin(), sums.end(), [&e](const Entry& x) { return x.name == e.name; }),
      sums.end());
  sums.push_back(e);
}

}  // namespace lexsums
