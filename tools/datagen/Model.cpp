/*
 * Loads every source into Inputs and turns them into the Model: one CharInfo per GBK Han
 * character, filled with frequency, readings, tones, shape codes, strokes and rank, followed by
 * the candidate phrases. Build fills the traditional-to-simplified tables first, because
 * CollectFrequencies and CollectPhrases pass text through ToSimplified. The Collect steps then run
 * in a fixed order, and later steps read what earlier ones wrote: tones are ordered by the
 * readings, ranks come from the frequencies, and phrases are admitted only when Find knows each of
 * their characters. m_in points into the caller's Inputs, which must stay alive while Build runs.
 */
#include "tools/datagen/Model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <unordered_map>

#include "tools/datagen/Text.h"

namespace datagen {
namespace {

// A source file: its name, where it goes, and whether it may be bz2.
bool LoadOne(const std::string& dir, const std::string& name, bool strict, std::string& error,
             const std::function<bool(const std::string&)>& read) {
  const std::string path = dir + "/" + name;
  // When a read fails outside strict mode, this still returns true and leaves the target empty, so
  // fixtures can omit sources.
  if (read(path)) return true;
  if (strict) {
    error = "cannot read source " + path;
    return false;
  }
  return true;
}

// A reading the generator takes: a parsed syllable that is not one of the
// interjections' own.
bool ParseReading(const std::string& text, Syllable& out) {
  return ParseSyllable(text, out) && !IsInterjectionSyllable(out.text);
}

// An empty weight counts as 0. strtod stops at the first character that is not part of a number,
// so "30%" gives 30 and text with no leading number gives 0.
double ParseWeight(const std::string& w) { return w.empty() ? 0 : std::strtod(w.c_str(), nullptr); }

// A Wubi 86 code: the letters a to y (the table's z codes are its
// wildcard's).
bool IsShapeCode(const std::string& code) {
  return !code.empty() &&
         std::all_of(code.begin(), code.end(), [](char k) { return k >= 'a' && k <= 'y'; });
}

// Every reading token of a Unihan value: "0121.040:cháng 1456.020:zhǎng" or
// "10028.100:zhōng,zhòng" or "zhōng zhòng".
std::vector<Syllable> UnihanSyllables(const std::string& value) {
  std::vector<Syllable> out;
  for (std::string token : Split(value, " ")) {
    const size_t colon = token.find(':');
    // Drops the reference number before the colon, e.g. "0121.040:cháng" becomes "cháng".
    // Comma-separated alternatives are then parsed one by one.
    if (colon != std::string::npos) token = token.substr(colon + 1);
    for (const std::string& s : Split(token, ",")) {
      Syllable syl;
      if (ParseReading(s, syl)) out.push_back(syl);
    }
  }
  return out;
}

void AddToned(std::vector<TonedReading>& list, const Syllable& s) {
  // A syllable with no tone is stored as tone 5. Tones are appended in the order first seen for
  // each syllable, so earlier sources set the preference, and repeats are ignored.
  const int tone = s.tone == 0 ? 5 : s.tone;
  for (TonedReading& r : list) {
    if (r.syllable == s.text) {
      if (std::find(r.tones.begin(), r.tones.end(), tone) == r.tones.end()) r.tones.push_back(tone);
      return;
    }
  }
  list.push_back(TonedReading{s.text, {tone}});
}

}  // namespace

bool IsInterjectionSyllable(const std::string& syllable) {
  static const char* const kInterjections[] = {"m", "n", "ng", "hm", "hng", "eh"};
  for (const char* s : kInterjections)
    if (syllable == s) return true;
  return false;
}

bool LoadInputs(const Options& opt, Inputs& in, std::string& error) {
  const std::string& r = opt.rimeDir;
  auto rime = [&](const char* name, std::vector<RimeEntry>& to) {
    return LoadOne(r, name, opt.strict, error,
                   [&to](const std::string& p) { return ReadRimeDict(p, to); });
  };
  // The || chain stops at the first failing source, so error holds that source's message.
  if (!rime("pinyin_simp.dict.yaml", in.pinyinSimp) || !rime("luna_pinyin.dict.yaml", in.luna) ||
      !rime("terra_pinyin.dict.yaml", in.terra) || !rime("wubi86.dict.yaml", in.wubi) ||
      !rime("stroke.dict.yaml", in.stroke))
    return false;
  if (!LoadOne(r, "essay.txt", opt.strict, error,
               [&in](const std::string& p) { return ReadEssay(p, in.essay); }))
    return false;
  if (!LoadOne(r, "symbols.yaml", opt.strict, error,
               [&in](const std::string& p) { return ReadSymbolGroups(p, in.symbols); }))
    return false;
  for (const char* name : {"Unihan_Readings.txt", "Unihan_Variants.txt"}) {
    std::string text;
    const std::string base = opt.unihanDir + "/" + name;
    // Tries the plain file, then the ".bz2" copy. Outside strict mode, when both are missing, text
    // stays empty and parsing it adds nothing.
    if (!ReadWholeFile(base, text) && !ReadWholeFile(base + ".bz2", text) && opt.strict) {
      error = "cannot read source " + base + "(.bz2)";
      return false;
    }
    // Both Unihan files merge into the one in.unihan map.
    ParseUnihan(text, in.unihan);
  }
  {
    std::string text;
    const std::string path = opt.unihanDir + "/UnicodeData.txt";
    if (!ReadWholeFile(path, text) && opt.strict) {
      error = "cannot read source " + path;
      return false;
    }
    ParseCanonicalSingletons(text, in.canonical);
  }
  auto cc = [&](const char* name, OpenccDict& to) {
    return LoadOne(opt.openccDir, name, opt.strict, error,
                   [&to](const std::string& p) { return ReadOpenccText(p, to); });
  };
  return cc("TSCharacters.txt", in.tsChars) && cc("TSPhrases.txt", in.tsPhrases) &&
         cc("STCharacters.txt", in.stChars) && cc("TWVariants.txt", in.twVariants);
}

const CharInfo* Model::Find(char32_t cp) const {
  // Code points past the BMP index, and those that are not GBK Han characters, give null.
  if (cp >= m_index.size() || m_index[cp] < 0) return nullptr;
  return &m_chars[static_cast<size_t>(m_index[cp])];
}

CharInfo* Model::FindMutable(char32_t cp) {
  // Reuses the const lookup and casts away the const. This is allowed because the call is made on
  // a non-const Model.
  return const_cast<CharInfo*>(static_cast<const Model*>(this)->Find(cp));
}

std::u32string Model::ToSimplified(const std::u32string& s) const {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    bool matched = false;
    // Greedy longest match over phrase keys of two or more characters. For example, with
    // m_maxPhraseKey 4 and 3 characters left, lengths 3 and then 2 are tried before the
    // single-character table. An unmapped character passes through unchanged.
    for (size_t len = std::min(m_maxPhraseKey, s.size() - i); len >= 2; --len) {
      const auto it = m_tsPhrases.find(s.substr(i, len));
      if (it != m_tsPhrases.end()) {
        out += it->second;
        i += len;
        matched = true;
        break;
      }
    }
    if (matched) continue;
    const auto it = m_tsChars.find(s[i]);
    out.push_back(it == m_tsChars.end() ? s[i] : it->second);
    ++i;
  }
  return out;
}

bool Model::Build(const Inputs& in, std::string& error) {
  m_in = &in;
  for (const auto& kv : in.tsPhrases) {
    if (kv.second.empty()) continue;
    const std::u32string key = DecodeUtf8(kv.first);
    // Only the first listed simplification is used. m_maxPhraseKey caps the lengths that
    // ToSimplified tries.
    m_tsPhrases[key] = DecodeUtf8(kv.second[0]);
    m_maxPhraseKey = std::max(m_maxPhraseKey, key.size());
  }
  for (const auto& kv : in.tsChars) {
    const std::u32string key = DecodeUtf8(kv.first),
                         to = kv.second.empty() ? U"" : DecodeUtf8(kv.second[0]);
    // Only one-to-one character mappings fit the char32_t table, so other mappings are skipped.
    if (key.size() == 1 && to.size() == 1) m_tsChars[key[0]] = to[0];
  }
  CollectChars();
  if (m_chars.empty()) {
    error = "no GBK Han characters found (iconv GBK missing?)";
    return false;
  }
  CollectFrequencies();
  CollectReadings();
  BorrowCanonicalReadings();
  CollectTones();
  CollectShapeAndStrokes();
  AssignRanks();
  CollectPhrases();
  return true;
}

void Model::CollectChars() {
  // The index spans the whole BMP (65,536 slots), so Find is a direct array lookup.
  m_index.assign(0x10000, -1);  // every GBK character is in the BMP
  // Walks every two-byte GBK code: lead bytes 0x81 to 0xFE, trail bytes 0x40 to 0xFE, skipping
  // 0x7F.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const auto code = static_cast<uint16_t>(lead << 8 | trail);
      const char32_t cp = FromGbk(code);
      if (!IsHan(cp)) continue;
      CharInfo c;
      c.cp = cp;
      c.gbk = std::string{static_cast<char>(lead), static_cast<char>(trail)};
      if (cp >= m_index.size()) continue;
      m_index[cp] = static_cast<int32_t>(m_chars.size());
      m_chars.push_back(std::move(c));
    }
  }
}

void Model::CollectFrequencies() {
  for (const EssayEntry& e : m_in->essay) {
    // Texts are converted to simplified before summing, so the traditional and simplified
    // spellings of one word add into one entry. The character frequencies below are the
    // single-character entries of this same map.
    m_wordFreq[EncodeUtf8(ToSimplified(DecodeUtf8(e.text)))] += static_cast<double>(e.freq);
  }
  for (CharInfo& c : m_chars) {
    const auto it = m_wordFreq.find(EncodeUtf8(c.cp));
    if (it != m_wordFreq.end()) c.freq = it->second;
  }
}

void Model::CollectReadings() {
  // Per character: reading -> weight (pinyin_simp) and reading -> share in
  // percent, or -1 when not given (luna_pinyin).
  std::map<char32_t, std::vector<std::pair<std::string, double>>> simp, luna;
  // A reading listed twice by one source keeps its highest weight. For luna, a weight without '%'
  // becomes -1, meaning the share is unknown.
  auto collect = [](const std::vector<RimeEntry>& src, auto& to, bool percent) {
    for (const RimeEntry& e : src) {
      const std::u32string t = DecodeUtf8(e.text);
      Syllable s;
      if (t.size() != 1 || !ParseReading(e.code, s)) continue;
      double w = ParseWeight(e.weight);
      if (percent && e.weight.find('%') == std::string::npos) w = -1;
      auto& list = to[t[0]];
      auto it =
          std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == s.text; });
      if (it == list.end()) {
        list.emplace_back(s.text, w);
      } else if (w > it->second) {
        it->second = w;
      }
    }
  };
  collect(m_in->pinyinSimp, simp, false);
  collect(m_in->luna, luna, true);
  for (CharInfo& c : m_chars) {
    std::vector<std::pair<std::string, double>> r;
    const auto s = simp.find(c.cp);
    const auto l = luna.find(c.cp);
    if (s != simp.end()) {
      double total = 0;
      for (const auto& p : s->second) total += p.second;
      for (const auto& p : s->second)
        r.emplace_back(p.first, total > 0 ? p.second / total : 1.0 / s->second.size());
    }
    if (l != luna.end()) {
      double known = 0;
      int unknown = 0;
      for (const auto& p : l->second) {
        if (p.second >= 0)
          known += p.second / 100;
        else
          ++unknown;
      }
      // Readings without a share split what the known percentages leave, but never less than 0.05
      // in total. Known 80% with two unknown readings gives (1 - 0.8) / 2 = 0.1 each.
      const double rest = unknown > 0 ? std::max(0.05, 1 - known) / unknown : 0;
      // Readings that pinyin_simp lacks count for little beside its own.
      const double scale = r.empty() ? 1.0 : 0.01;
      for (const auto& p : l->second) {
        if (std::any_of(r.begin(), r.end(), [&](const auto& q) { return q.first == p.first; }))
          continue;
        // With the 0.01 scale, a luna-only reading at 50% counts 0.005 beside pinyin_simp's
        // shares. Readings that pinyin_simp already gave are not added again.
        r.emplace_back(p.first, scale * (p.second >= 0 ? p.second / 100 : rest));
      }
    }
    if (r.empty()) {
      // Unihan is used only when neither dictionary gave a reading. The fields are tried in order,
      // the first that yields any reading is used, and the weights fall by position: 1, 1/2, 1/3.
      const auto u = m_in->unihan.find(c.cp);
      if (u != m_in->unihan.end()) {
        for (const std::string* v : {&u->second.mandarin, &u->second.xhc1983, &u->second.tghz2013,
                                     &u->second.hanyuPinyin}) {
          if (!r.empty()) break;
          for (const Syllable& syl : UnihanSyllables(*v)) {
            if (std::none_of(r.begin(), r.end(),
                             [&](const auto& q) { return q.first == syl.text; }))
              r.emplace_back(syl.text, 1.0 / (r.size() + 1));
          }
        }
      }
    }
    // The stable sort keeps source order among equal shares, so every run produces the same order.
    std::stable_sort(r.begin(), r.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    c.readings = std::move(r);
  }
}

// A compatibility ideograph without readings of its own reads as the
// unified ideograph it stands for.
void Model::BorrowCanonicalReadings() {
  for (CharInfo& c : m_chars) {
    // This runs after CollectReadings and before CollectTones, which orders tones by these
    // borrowed readings. Nothing is borrowed when the unified form is not itself in the model.
    if (!c.readings.empty()) continue;
    const auto it = m_in->canonical.find(c.cp);
    if (it == m_in->canonical.end()) continue;
    if (const CharInfo* u = Find(it->second)) c.readings = u->readings;
  }
}

void Model::CollectTones() {
  std::map<char32_t, std::vector<TonedReading>> toned;
  // terra_pinyin is read first, so its tone order leads. Unihan tones are appended after it,
  // including those of characters outside GBK, which can serve as the fallbacks below.
  for (const RimeEntry& e : m_in->terra) {
    const std::u32string t = DecodeUtf8(e.text);
    Syllable s;
    if (t.size() == 1 && ParseReading(e.code, s)) AddToned(toned[t[0]], s);
  }
  for (const auto& kv : m_in->unihan) {
    for (const std::string* v :
         {&kv.second.mandarin, &kv.second.tghz2013, &kv.second.xhc1983, &kv.second.hanyuPinyin}) {
      for (const Syllable& s : UnihanSyllables(*v)) AddToned(toned[kv.first], s);
    }
  }
  for (CharInfo& c : m_chars) {
    auto it = toned.find(c.cp);
    if (it == toned.end()) {
      // Else the readings of the unified form or of the traditional form.
      std::vector<char32_t> trad;
      const auto canon = m_in->canonical.find(c.cp);
      if (canon != m_in->canonical.end()) trad.push_back(canon->second);
      const auto u = m_in->unihan.find(c.cp);
      if (u != m_in->unihan.end()) trad = u->second.traditional;
      const auto st = m_in->stChars.find(EncodeUtf8(c.cp));
      if (st != m_in->stChars.end()) {
        for (const std::string& t : st->second) {
          const std::u32string d = DecodeUtf8(t);
          if (d.size() == 1) trad.push_back(d[0]);
        }
      }
      // The first related form that has tones is used. A character with no toned related form gets
      // no toned readings.
      for (char32_t t : trad) {
        it = toned.find(t);
        if (it != toned.end()) break;
      }
      if (it == toned.end()) continue;
    }
    std::vector<TonedReading> list = it->second;
    // Most used readings first, as the untoned readings are ordered.
    auto order = [&c](const TonedReading& r) {
      for (size_t i = 0; i < c.readings.size(); ++i) {
        if (c.readings[i].first == r.syllable) return i;
      }
      return c.readings.size();
    };
    std::stable_sort(list.begin(), list.end(), [&](const TonedReading& a, const TonedReading& b) {
      return order(a) < order(b);
    });
    c.toned = std::move(list);
  }
}

void Model::CollectShapeAndStrokes() {
  for (const RimeEntry& e : m_in->wubi) {
    const std::u32string t = DecodeUtf8(e.text);
    if (t.size() != 1) continue;
    CharInfo* c = FindMutable(t[0]);
    // Characters outside GBK and codes with a letter outside a to y are ignored. A code listed
    // twice keeps the larger weight.
    if (c == nullptr || !IsShapeCode(e.code)) continue;
    const double w = ParseWeight(e.weight);
    auto it = std::find_if(c->wubi.begin(), c->wubi.end(),
                           [&](const auto& p) { return p.first == e.code; });
    if (it == c->wubi.end()) {
      c->wubi.emplace_back(e.code, w);
    } else {
      it->second = std::max(it->second, w);
    }
  }
  for (CharInfo& c : m_chars) {
    double best = -1;
    for (const auto& p : c.wubi) {
      // Length wins before weight: codes "kh" (weight 5) and "khk" (weight 1) give "khk". Among
      // codes of equal length the heaviest wins, and on a tie the first seen.
      if (p.first.size() > c.fullWubi.size() ||
          (p.first.size() == c.fullWubi.size() && p.second > best)) {
        c.fullWubi = p.first;
        best = p.second;
      }
    }
  }
  for (const RimeEntry& e : m_in->stroke) {
    const std::u32string t = DecodeUtf8(e.text);
    if (t.size() != 1) continue;
    CharInfo* c = FindMutable(t[0]);
    if (c == nullptr || !c->strokes.empty()) continue;
    // The first stroke spelling made only of h, s, p, n and z letters wins. A spelling with any
    // other letter is skipped, so a later entry can still fill the field.
    if (std::all_of(e.code.begin(), e.code.end(),
                    [](char k) { return std::strchr("hspnz", k) != nullptr; }))
      c->strokes = e.code;
  }
}

void Model::AssignRanks() {
  std::vector<size_t> order(m_chars.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The stable sort keeps GBK order among equal frequencies, including all the characters with no
  // essay frequency at the end.
  std::stable_sort(order.begin(), order.end(),
                   [this](size_t a, size_t b) { return m_chars[a].freq > m_chars[b].freq; });
  // Bands: the common characters rank below 1000, the less common below
  // 1500, the rest below 10000, so that the three exclusion levels of the
  // shape code (1000, 1500, 10000) keep common, less common and all.
  auto band = [](size_t i, size_t from, size_t to, uint32_t lo, uint32_t hi) {
    // Maps position i linearly from [from, to) onto lo..hi: in the common band, i = 3754 gives 1 +
    // 3754 * 998 / 3754 = 999. Integer division lets neighbours share a rank, and a span of at
    // least 1 avoids dividing by zero.
    const size_t span = to - from > 1 ? to - from - 1 : 1;
    return lo + static_cast<uint32_t>((i - from) * (hi - lo) / span);
  };
  const size_t n = order.size();
  for (size_t i = 0; i < n; ++i) {
    CharInfo& c = m_chars[order[i]];
    if (i < kCommonChars) {
      c.rank = band(i, 0, std::min(n, kCommonChars), 1, 999);
      // A character with no essay frequency is never common, even when it falls among the first
      // kCommonChars.
      c.common = c.freq > 0;
    } else if (i < kLessCommonChars) {
      c.rank = band(i, kCommonChars, std::min(n, kLessCommonChars), 1000, 1499);
    } else {
      c.rank = band(i, kLessCommonChars, n, 1500, 9999);
    }
  }
}

void Model::CollectPhrases() {
  std::unordered_map<std::string, Phrase> cand;
  // Only texts of two or more characters, all of them GBK Han characters in the model, are
  // admitted. The first source to name a text fills its text and cps.
  auto take = [&](const std::string& text) -> Phrase* {
    const std::u32string cps = DecodeUtf8(text);
    if (cps.size() < 2) return nullptr;
    for (char32_t c : cps) {
      if (Find(c) == nullptr) return nullptr;
    }
    Phrase& p = cand[text];
    if (p.text.empty()) {
      p.text = text;
      p.cps.assign(cps.begin(), cps.end());
    }
    return &p;
  };
  // A reading is kept only when every syllable parses and there is one syllable per character. One
  // interjection syllable drops the whole reading, and a repeated reading is stored once.
  auto addPinyin = [](Phrase& p, const std::string& code) {
    std::vector<std::string> syls;
    for (const std::string& s : Split(code, " ")) {
      Syllable syl;
      if (!ParseReading(s, syl)) return;
      syls.push_back(syl.text);
    }
    if (syls.size() != p.cps.size()) return;
    if (std::find(p.explicitPinyin.begin(), p.explicitPinyin.end(), syls) == p.explicitPinyin.end())
      p.explicitPinyin.push_back(syls);
  };
  for (const RimeEntry& e : m_in->pinyinSimp) {
    if (Phrase* p = take(e.text)) {
      addPinyin(*p, e.code);
      p->freq = std::max(p->freq, ParseWeight(e.weight));
      p->inDictionary = true;
    }
  }
  // luna text is simplified first. luna adds only readings and the dictionary flag; its weights
  // are not used.
  for (const RimeEntry& e : m_in->luna) {
    if (Phrase* p = take(EncodeUtf8(ToSimplified(DecodeUtf8(e.text))))) {
      addPinyin(*p, e.code);
      p->inDictionary = true;
    }
  }
  // Essay words become phrases here too. A word that no dictionary listed keeps inDictionary
  // false.
  for (const auto& kv : m_wordFreq) {
    if (kv.second <= 0) continue;
    if (Phrase* p = take(kv.first)) p->freq = std::max(p->freq, kv.second);
  }
  // The words of the Wubi 86 table with their word codes; a word no other
  // source lists becomes a phrase of its own.
  for (const RimeEntry& e : m_in->wubi) {
    if (!IsShapeCode(e.code)) continue;
    Phrase* p = take(e.text);
    if (p == nullptr) continue;
    const double w = ParseWeight(e.weight);
    auto it = std::find_if(p->wubi.begin(), p->wubi.end(),
                           [&](const auto& c) { return c.first == e.code; });
    if (it == p->wubi.end())
      p->wubi.emplace_back(e.code, w);
    else
      it->second = std::max(it->second, w);
  }
  m_phrases.reserve(cand.size());
  for (auto& kv : cand) {
    Phrase& p = kv.second;
    const auto it = m_wordFreq.find(p.text);
    // Frequency is raised to the essay count. Each Phrase is moved out of cand, which is not read
    // again.
    if (it != m_wordFreq.end()) p.freq = std::max(p.freq, it->second);
    std::u32string u(p.cps.begin(), p.cps.end());
    p.gbk = ToGbk(u);
    m_phrases.push_back(std::move(p));
  }
  // Most frequent first; equal frequencies in GBK order, so that every run
  // writes the same bytes.
  std::sort(m_phrases.begin(), m_phrases.end(), [](const Phrase& a, const Phrase& b) {
    return a.freq != b.freq ? a.freq > b.freq : a.gbk < b.gbk;
  });
}

}  // namespace datagen
