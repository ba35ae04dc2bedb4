/*
 * Turns the engine's committed text into the bytes a client of a given locale can decode.
 * CommitCharsetOfLocale picks the form from the locale name the client gave. GbkToGbkSegments and
 * GbkToBig5Segments walk the text through gbk::ForEachRun: single-byte runs are copied as they
 * are, and each double-byte run is wrapped in COMPOUND_TEXT extended segments. When the walk fails
 * or a character cannot be converted, the output is emptied, so a partial result is never
 * returned. Big5ToGbk converts through iconv, and IsGb2312Text checks the GB2312 byte rows.
 */
#include "frontend/CommitText.h"

#include <iconv.h>

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/GbkBytes.h"

// A modifier after '@' is dropped first, then the code set after the first '.' is compared
// case-insensitively; "zh_CN.gb2312@im" becomes codeset "gb2312" and gives kGb2312Only.
CommitCharset CommitCharsetOfLocale(const char* lang) {
  if (!lang || !*lang) return CommitCharset::kWide;
  std::string name(lang);
  const size_t at = name.find('@');
  if (at != std::string::npos) name.erase(at);
  const size_t dot = name.find('.');
  // Xlib names the locale of its locale database, not the C library's: a
  // GB2312 client ("zh_CN") says "zh_CN.gb2312", a UTF-8 one ("zh_CN.UTF-8")
  // says only "zh_CN". A name without a code set is no GB2312 client.
  if (dot == std::string::npos) return CommitCharset::kWide;
  const char* codeset = name.c_str() + dot + 1;
  if (strcasecmp(codeset, "GB2312") == 0 || strcasecmp(codeset, "eucCN") == 0 ||
      strcasecmp(codeset, "euc-cn") == 0) {
    return CommitCharset::kGb2312Only;
  }
  if (strcasecmp(codeset, "GBK") == 0 || strcasecmp(codeset, "CP936") == 0) {
    return CommitCharset::kGbkSegment;
  }
  if (strcasecmp(codeset, "Big5") == 0) return CommitCharset::kBig5Segment;
  if (strcasecmp(codeset, "Big5-HKSCS") == 0 || strcasecmp(codeset, "Big5HKSCS") == 0) {
    return CommitCharset::kBig5HkscsSegment;
  }
  return CommitCharset::kWide;
}

namespace {

// An extended segment: ESC % / 2 (two bytes a character), the length of
// what follows as two bytes with the high bit set (high 7 bits first), the
// encoding name, STX, the text.
constexpr char kGbkSegmentName[] = "GBK-0";
constexpr char kBig5SegmentName[] = "big5-0";
constexpr char kBig5HkscsSegmentName[] = "big5hkscs-0";
constexpr size_t kSegmentMax = 16383;  // the most two 7-bit length bytes count
// Room for the text of one segment, a whole number of characters.
constexpr size_t kSegmentTextMax = (kSegmentMax - (sizeof kGbkSegmentName - 1) - 1) & ~size_t{1};
// Room for the text is 16383 minus the name and STX, rounded down to an even count so that no
// character's two bytes are split between segments: 16383 - 6 - 1 = 16376 for "big5-0".
constexpr size_t kBig5SegmentTextMax =
    (kSegmentMax - (sizeof kBig5SegmentName - 1) - 1) & ~size_t{1};
// 16383 - 11 - 1 = 16371, rounded down to 16370.
constexpr size_t kBig5HkscsSegmentTextMax =
    (kSegmentMax - (sizeof kBig5HkscsSegmentName - 1) - 1) & ~size_t{1};
constexpr unsigned short kNoBig5 = 0xA1BC;  // the Big5 box the tables give for "none"
constexpr unsigned short kGbkBox = 0xA1F5;  // □, whose own Big5 code is that box

// The counted length covers the name, STX and text, but not the escape or the two length bytes.
// For example, 8 bytes of GBK-0 text count 5 + 1 + 8 = 14, written as 0x80 then 0x8E.
void AppendSegment(const char* name, const char* text, size_t n, std::string& out) {
  const size_t count = strlen(name) + 1 + n;
  out += "\x1b%/2";
  out += static_cast<char>(0x80 | ((count >> 7) & 0x7F));
  out += static_cast<char>(0x80 | (count & 0x7F));
  out += name;
  out += '\x02';
  out.append(text, n);
}

void AppendGbkSegment(const char* text, size_t n, std::string& out) {
  AppendSegment(kGbkSegmentName, text, n, out);
}

unsigned short CodeAt(const char* p) {
  return static_cast<unsigned short>(static_cast<unsigned char>(p[0]) << 8 |
                                     static_cast<unsigned char>(p[1]));
}

}  // namespace

bool GbkToGbkSegments(const char* gbk, std::string& out) {
  out.clear();
  if (!gbk) return false;
  const bool whole = gbk::ForEachRun(gbk, [&out](const char* run, size_t n, bool doubleByte) {
    if (!doubleByte) {
      out.append(run, n);
      return true;
    }
    // A run longer than one segment's room is cut into several segments; each piece is an even
    // number of bytes.
    for (size_t at = 0; at < n; at += kSegmentTextMax)
      AppendGbkSegment(run + at, std::min(kSegmentTextMax, n - at), out);
    return true;
  });
  if (!whole) out.clear();
  return whole;
}

bool GbkToBig5Segments(const char* gbk, Big5OfGbk big5Of, std::string& out, std::string* missing,
                       bool hkscs) {
  out.clear();
  if (missing) missing->clear();
  if (!gbk || !big5Of) return false;
  bool ok = true;
  const bool whole = gbk::ForEachRun(gbk, [&](const char* run, size_t n, bool doubleByte) {
    if (!doubleByte) {
      out.append(run, n);
      return true;
    }
    std::string big5;
    for (size_t i = 0; i < n; i += 2) {
      // Context comes only from the same run: at a run's edges the missing neighbours are 0, so a
      // run's first character has before1 and before2 both 0.
      const unsigned short code = CodeAt(run + i);
      const unsigned short before1 = i >= 2 ? CodeAt(run + i - 2) : 0;
      const unsigned short before2 = i >= 4 ? CodeAt(run + i - 4) : 0;
      const unsigned short after1 = i + 2 < n ? CodeAt(run + i + 2) : 0;
      const unsigned short after2 = i + 4 < n ? CodeAt(run + i + 4) : 0;
      const unsigned short b = big5Of(code, before2, before1, after1, after2);
      // The "none" code counts as a failure only when the source is not the GBK box itself, since
      // that box maps to the same code. The first unmapped character ends the walk, and its two
      // GBK bytes go to missing.
      if (b == kNoBig5 && code != kGbkBox) {
        if (missing) missing->assign(run + i, 2);
        ok = false;
        return false;
      }
      big5 += static_cast<char>(b >> 8);
      big5 += static_cast<char>(b & 0xFF);
    }
    const char* name = hkscs ? kBig5HkscsSegmentName : kBig5SegmentName;
    const size_t most = hkscs ? kBig5HkscsSegmentTextMax : kBig5SegmentTextMax;
    for (size_t at = 0; at < big5.size(); at += most)
      AppendSegment(name, big5.data() + at, std::min(most, big5.size() - at), out);
    return true;
  });
  if (!whole || !ok) out.clear();
  return whole && ok;
}

bool Big5ToGbk(const char* big5, std::string& gbk) {
  gbk.clear();
  if (!big5) return false;
  iconv_t cd = iconv_open("GBK", "BIG5");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  size_t inLeft = std::strlen(big5);
  // The output buffer is twice the input plus 4; if iconv runs out of room it leaves input unread,
  // and the conversion then fails.
  std::string out(inLeft * 2 + 4, '\0');
  char* in = const_cast<char*>(big5);
  char* o = &out[0];
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  // An invalid or unconvertible sequence, an incomplete tail, or unread input fails the whole
  // conversion, and gbk stays empty.
  if (r == static_cast<size_t>(-1) || inLeft != 0) return false;
  out.resize(out.size() - outLeft);
  gbk = out;
  return true;
}

bool CommitGbk(const char* text, bool big5, std::string& gbk) {
  gbk.clear();
  if (!text) return false;
  if (big5) return Big5ToGbk(text, gbk);
  gbk = text;
  return true;
}

bool IsGb2312Text(const char* gbk) {
  return gbk::ForEachRun(gbk, [](const char* run, size_t n, bool doubleByte) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(run);
    // A double-byte character is GB2312 only with a lead byte in A1–F7 and a trail byte in A1–FE;
    // single-byte runs always pass.
    for (size_t i = 0; doubleByte && i < n; i += 2) {
      if (p[i] < 0xA1 || p[i] > 0xF7 || p[i + 1] < 0xA1 || p[i + 1] > 0xFE) return false;
    }
    return true;
  });
}
