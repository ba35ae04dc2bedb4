#include "engine/formats/LexiconSums.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace lexsums {

namespace {

constexpr const char* kHeader = "kvr lexicon sums 1";
constexpr const char* kEnd = "end ";
constexpr size_t kMaxStates = 2;
constexpr uint32_t kPolynomial = 0xEDB88320u;  // reflected

// Eight tables: eight bytes a step.
constexpr size_t kSlices = 8;
using Tables = std::array<std::array<uint32_t, 256>, kSlices>;

Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? kPolynomial ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i)
    for (size_t k = 1; k < kSlices; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

std::string Hex8(uint32_t v) {
  char text[16];
  snprintf(text, sizeof text, "%08x", v);
  return text;
}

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

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SumsPathBeside(const std::string& path) {
  return path.substr(0, path.size() - NameOf(path).size()) + kFileName;
}

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc) {
  static const Tables t = MakeTables();
  uint32_t c = ~crc;
  size_t i = 0;
  for (; i + kSlices <= n; i += kSlices) {
    const uint8_t* p = data + i;
    c ^= static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    c = t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
        t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
  }
  for (; i < n; ++i) c = t[0][(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

Entry EntryOf(const std::string& name, const uint8_t* data, size_t n) {
  Entry e;
  e.name = name;
  e.size = n;
  e.crc = Crc32(data, n);
  return e;
}

std::string Write(const Sums& sums) {
  std::string text = std::string(kHeader) + "\n";
  for (const Entry& e : sums)
    text += e.name + " " + std::to_string(e.size) + " " + Hex8(e.crc) + "\n";
  const uint32_t own = Crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return text + kEnd + Hex8(own) + "\n";
}

bool Parse(const std::string& text, Sums& out, std::string& fault) {
  out.clear();
  const size_t endAt = text.rfind(std::string("\n") + kEnd);
  uint32_t own = 0;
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
  while (pos <= endAt) {
    const size_t eol = text.find('\n', pos);
    const std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    if (first) {
      if (line != kHeader) {
        fault = "no header line";
        return false;
      }
      first = false;
      continue;
    }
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
    const auto& set = SetFiles();
    if (std::find(set.begin(), set.end(), e.name) == set.end()) {
      fault = "a file outside the lexicon: " + e.name;
      return false;
    }
    const auto same =
        std::count_if(out.begin(), out.end(), [&e](const Entry& x) { return x.name == e.name; });
    if (static_cast<size_t>(same) >= kMaxStates) {
      fault = "more than two states of " + e.name;
      return false;
    }
    out.push_back(e);
  }
  return true;
}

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

std::string ListedSizes(const Sums& sums, const std::string& name) {
  std::string out;
  for (const Entry& e : sums) {
    if (e.name != name) continue;
    if (!out.empty()) out += " or ";
    out += std::to_string(e.size);
  }
  return out + " bytes";
}

void Replace(Sums& sums, const Entry& e) {
  sums.erase(
      std::remove_if(sums.begin(), sums.end(), [&e](const Entry& x) { return x.name == e.name; }),
      sums.end());
  sums.push_back(e);
}

}  // namespace lexsums
