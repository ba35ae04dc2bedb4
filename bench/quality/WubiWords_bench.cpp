// Wubi 86 words typed the way Wubi 86 typists type them: by the word code
// and one Space, in shape-code input on the shipped dictionaries and the
// default settings. hit@1 is the share of words that Space commits exactly.
// Beside kvr, the same items over the order of fcitx5's Wubi table (wbx,
// dumped to text by libime's own `libime_tabledict -d`: the first word
// listed under the code) and over the order of the Wubi 86 table kvr's data
// is built from (its heaviest GBK entry under the code).
//
// Two samples, drawn by fixed rules and never tuned on:
//   table  every Nth word (50) of two to four characters of the Wubi 86
//          table (wubi86.dict.yaml: GBK words whose code is letters a-y, in
//          the file's order), typed by the table's code;
//   prose  the words of two to four characters of bench/quality/words.txt
//          (the common words of running text made for the pinyin benchmark,
//          see make_sets.py), typed by the table's code (its heaviest) or,
//          for a word the table lacks, by the word code the rule makes from
//          its characters' full codes (engine/formats/PhraseKeyRule.h).
//   passage a passage of ordinary modern Chinese (bench/quality/
//          wubi_passage.txt, written for this benchmark) cut into the units
//          a Wubi 86 typist types, each typed unit by unit: a word by its
//          code as above, a character by the shortest code that the table
//          lists it first under (its simple code), else by its full code.
//          Counted: the units that need a digit (or an F key) rather than
//          Space, and those the code does not give among the first nine.
// Where several words share a code only one comes first: the table's own
// order shows what a faithful copy of it reaches. For the table sample the
// rates are also given by use, each word counted with the table's weight
// (the share of typed words that come out first).
//
//   WubiWords_bench [--dist DIR] [--table FILE] [--peer FILE] [--words FILE]
//                   [--passage FILE] [--every N] [--limit N] [--results FILE]
//
// --dist: another distribution directory (default: KVR_DIST, else this
// build's); --table: the Wubi 86 table (default
// /usr/share/rime-data/wubi86.dict.yaml); --peer: the text dump of fcitx5's
// wbx (bench/run.sh makes it; left out, no peer row); --words: the prose
// words (default bench/quality/words.txt); --passage: the passage (default
// bench/quality/wubi_passage.txt); --limit: the first N items of each
// sample (a smoke run); --results: one line per item (sample, code, word,
// kvr's commit, kvr 1/0, peer 1/0, table 1/0; for the passage the places of
// the unit under its code, 1 first, 0 not among the first nine).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/quality/EngineTypist.h"
#include "engine/formats/PhraseKeyRule.h"
#include "framework/KeySyms.h"
#include "tests/engine/KeyFeed.h"
#include "tests/support/TestPaths.h"

namespace {

struct Item {
  std::string code, word;  // word in UTF-8
  double weight = 0;       // the table's weight of the word under the code
};

// A table as an order: code -> its entries (UTF-8), first first.
using Order = std::map<std::string, std::vector<std::string>>;

size_t Utf8Chars(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

bool IsGbk(const std::string& utf8) {
  const std::string g = quality::ToGbk(utf8);
  return !g.empty() && g.size() == 2 * Utf8Chars(utf8) && g.find('?') == std::string::npos;
}

bool IsCode(const std::string& code) {
  if (code.empty()) return false;
  for (char k : code)
    if (k < 'a' || k > 'y') return false;
  return true;
}

std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t end = line.find(sep, at);
    out.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return out;
    at = end + 1;
  }
}

struct RimeTable {
  std::vector<Item> words;                    // GBK words of 2-4 characters, in file order
  Order order;                                // GBK entries by weight under each code
  std::map<std::string, std::string> codeOf;  // word -> its heaviest code
  // character -> its codes (first seen first)
  std::map<std::string, std::vector<std::string>> charCodes;
};

// The code a typist types a character by: the shortest the table lists it
// first under, else its longest (the full code).
std::string CharCode(const RimeTable& t, const std::string& ch) {
  const auto it = t.charCodes.find(ch);
  if (it == t.charCodes.end()) return {};
  std::string simple, full;
  for (const std::string& code : it->second) {
    const auto o = t.order.find(code);
    const bool first = o != t.order.end() && !o->second.empty() && o->second.front() == ch;
    if (first && (simple.empty() || code.size() < simple.size())) simple = code;
    if (code.size() > full.size()) full = code;
  }
  return simple.empty() ? full : simple;
}

// wubi86.dict.yaml: the body after the "..." line, text TAB code TAB weight.
bool ReadRimeTable(const std::string& path, RimeTable& t) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  bool body = false;
  std::map<std::string, std::vector<std::pair<double, std::string>>> weighted;
  std::map<std::string, double> best;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!body) {
      body = line == "...";
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = Split(line, '\t');
    if (f.size() < 2 || !IsCode(f[1]) || !IsGbk(f[0])) continue;
    const double w = f.size() > 2 ? std::strtod(f[2].c_str(), nullptr) : 0;
    weighted[f[1]].emplace_back(w, f[0]);
    const size_t n = Utf8Chars(f[0]);
    if (n == 1) t.charCodes[f[0]].push_back(f[1]);
    if (n >= 2 && n <= 4) t.words.push_back({f[1], f[0], w});
    if (n >= 2 && (best.count(f[0]) == 0 || w > best[f[0]])) {
      best[f[0]] = w;
      t.codeOf[f[0]] = f[1];
    }
  }
  for (auto& kv : weighted) {
    std::stable_sort(kv.second.begin(), kv.second.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& e : kv.second) t.order[kv.first].push_back(e.second);
  }
  return !t.words.empty();
}

// libime_tabledict -d output: a header, then "[Data]" and "code word"
// lines in the table's order.
bool ReadPeerTable(const std::string& path, Order& order) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  bool data = false;
  while (std::getline(in, line)) {
    if (!data) {
      data = line == "[Data]";
      continue;
    }
    const size_t sp = line.find(' ');
    if (sp == std::string::npos) continue;
    order[line.substr(0, sp)].push_back(line.substr(sp + 1));
  }
  return !order.empty();
}

// The place of the item under its code in an order, 1 first; 0 when it is
// not among the first nine (no digit reaches it).
int PlaceIn(const Order& order, const Item& item) {
  const auto it = order.find(item.code);
  if (it == order.end()) return 0;
  for (size_t i = 0; i < it->second.size() && i < 9; ++i)
    if (it->second[i] == item.word) return static_cast<int>(i) + 1;
  return 0;
}

bool FirstIs(const Order& order, const Item& item) {
  const auto it = order.find(item.code);
  return it != order.end() && !it->second.empty() && it->second.front() == item.word;
}

// The engine's full code of each character of a GBK word, joined into the
// word code; empty when a character has none.
std::string RuleCode(const std::string& gbk) {
  std::vector<std::string> full;
  for (size_t i = 0; i + 1 < gbk.size(); i += 2) {
    const auto ch = static_cast<unsigned short>(static_cast<uint8_t>(gbk[i]) |
                                                static_cast<uint8_t>(gbk[i + 1]) << 8);
    CStringArray codes;
    if (!dictionary.MapChnToKeysLookup(ch, codes, kXingMa, 0)) return {};
    full.emplace_back(codes[0].GetString());
  }
  return phrasekey::WordCode(full);
}

typInputSettings Settings() {
  // A profile without [Config] in shape-code input; the shipped order
  // (usage is not learned, so that no item helps another).
  typInputSettings s = enginetest::PinYinSettings();
  s.InputMthd = kXingMa;
  s.ShowTip = s.ShowTipOnStatusbar = 1;
  s.useZiCiForecast = 1;
  s.FullSize = s.UseChnPunctMark = 1;
  s.candidateOrderChoice = 1;
  return s;
}

// The code, then one Space when keys are left: what was committed.
std::string Type(quality::EngineTypist& typist, const Item& item) {
  typist.Begin();
  keyfeed::Type(item.code.c_str());
  if (!dictionary.m_strKeySeq.IsEmpty()) keyfeed::Press(keysym::kSpace);
  return quality::ToUtf8(typist.End());
}

// The unit's place in kvr's list after its code (1: what Space commits, as
// the code alone commits a sole candidate), proven by committing it with
// Space or its digit; 0 when neither gives it.
int KvrPlace(quality::EngineTypist& typist, const Item& item) {
  typist.Begin();
  keyfeed::Type(item.code.c_str());
  if (dictionary.m_strKeySeq.IsEmpty()) return quality::ToUtf8(typist.End()) == item.word ? 1 : 0;
  int place = 0;
  for (int i = 0; i < dictionary.m_arrChoices.GetSize() && i < 9 && place == 0; ++i) {
    CString text;
    FatFmt2NmlChar(dictionary.m_arrChoices[i], text);
    if (quality::ToUtf8(std::string(text.GetString())) == item.word) place = i + 1;
  }
  if (place == 0) {
    typist.End();
    return 0;
  }
  keyfeed::Press(place == 1 ? keysym::kSpace : static_cast<unsigned long>('0' + place));
  return quality::ToUtf8(typist.End()) == item.word ? place : 0;
}

// Units of a passage: Space, a digit, or out of reach.
struct Places {
  int space = 0, digit = 0, none = 0;
  void Add(int place) { (place == 1 ? space : place == 0 ? none : digit) += 1; }
};

void PrintPlaces(const char* who, const Places& p, int units) {
  std::printf("  %-34s %5d of %5d need a digit, %d out of reach\n", who, p.digit, units, p.none);
}

// Hits of one order over a sample: by word, and by use (each word
// counted with its table weight).
struct Hits {
  int words = 0;
  double use = 0;
  void Add(bool hit, const Item& item) {
    words += hit ? 1 : 0;
    use += hit ? item.weight : 0;
  }
};

void PrintRow(const char* who, const Hits& h, int items, double use) {
  std::printf("  %-34s %5d of %5d  %5.1f%%", who, h.words, items,
              items ? 100.0 * h.words / items : 0.0);
  if (use > 0) std::printf("   by use %5.1f%%", 100.0 * h.use / use);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const char* env = std::getenv("KVR_DIST");
  std::string dist = env ? env : kvrtest::DistDir();
  std::string tablePath = "/usr/share/rime-data/wubi86.dict.yaml";
  std::string wordsPath = kvrtest::SourceDir() + "/bench/quality/words.txt";
  std::string passagePath = kvrtest::SourceDir() + "/bench/quality/wubi_passage.txt";
  std::string peerPath, resultsPath;
  size_t every = 50, limit = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (v && a == "--dist")
      dist = v, ++i;
    else if (v && a == "--table")
      tablePath = v, ++i;
    else if (v && a == "--peer")
      peerPath = v, ++i;
    else if (v && a == "--words")
      wordsPath = v, ++i;
    else if (v && a == "--passage")
      passagePath = v, ++i;
    else if (v && a == "--results")
      resultsPath = v, ++i;
    else if (v && a == "--every")
      every = std::strtoul(v, nullptr, 10), ++i;
    else if (v && a == "--limit")
      limit = std::strtoul(v, nullptr, 10), ++i;
    else {
      std::fprintf(stderr, "WubiWords_bench: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (every == 0) every = 1;
  RimeTable table;
  if (!ReadRimeTable(tablePath, table)) {
    std::fprintf(stderr, "WubiWords_bench: no words in the Wubi 86 table %s\n", tablePath.c_str());
    return 1;
  }
  Order peer;
  if (!peerPath.empty() && !ReadPeerTable(peerPath, peer)) {
    std::fprintf(stderr, "WubiWords_bench: no entries in the peer table %s\n", peerPath.c_str());
    return 1;
  }
  std::ofstream results;
  if (!resultsPath.empty()) {
    results.open(resultsPath);
    if (!results) {
      std::fprintf(stderr, "WubiWords_bench: cannot write %s\n", resultsPath.c_str());
      return 1;
    }
  }
  quality::EngineTypist typist(dist, Settings());
  if (!typist.Fresh()) {
    std::fprintf(stderr, "WubiWords_bench: cannot copy the data of %s\n", dist.c_str());
    return 1;
  }

  std::map<std::string, std::vector<Item>> samples;
  for (size_t i = 0; i < table.words.size(); i += every) samples["table"].push_back(table.words[i]);
  {
    std::ifstream in(wordsPath);
    std::string line;
    while (std::getline(in, line)) {
      const size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      const std::string word = line.substr(tab + 1);
      const size_t n = Utf8Chars(word);
      if (n < 2 || n > 4 || !IsGbk(word)) continue;
      const auto listed = table.codeOf.find(word);
      const std::string code =
          listed != table.codeOf.end() ? listed->second : RuleCode(quality::ToGbk(word));
      if (!code.empty()) samples["prose"].push_back({code, word});
    }
    if (samples["prose"].empty()) {
      std::fprintf(stderr, "WubiWords_bench: no words in %s\n", wordsPath.c_str());
      return 1;
    }
  }

  std::printf("Wubi 86 word codes on %s\n", dist.c_str());
  std::printf(
      "hit@1: the word is what the code and one Space commit (kvr), or the first\n"
      "entry under the code (the tables' orders)\n");
  for (const char* name : {"table", "prose"}) {
    std::vector<Item>& items = samples[name];
    if (limit > 0 && items.size() > limit) items.resize(limit);
    Hits kvrHits, peerHits, tableHits;
    double use = 0;
    for (const Item& item : items) {
      const std::string got = Type(typist, item);
      const bool kvr = got == item.word, byPeer = FirstIs(peer, item),
                 byTable = FirstIs(table.order, item);
      kvrHits.Add(kvr, item);
      peerHits.Add(byPeer, item);
      tableHits.Add(byTable, item);
      use += item.weight;
      if (results.is_open())
        results << name << '\t' << item.code << '\t' << item.word << '\t' << got << '\t' << kvr
                << '\t' << byPeer << '\t' << byTable << '\n';
    }
    std::printf(
        "%s: %s\n", name,
        std::string(name) == "table"
            ? ("every " + std::to_string(every) + "th word of 2-4 characters of " + tablePath)
                  .c_str()
            : ("the words of 2-4 characters of " + wordsPath).c_str());
    const int n = static_cast<int>(items.size());
    PrintRow("kvr", kvrHits, n, use);
    if (!peer.empty()) PrintRow("fcitx5 wbx (its table's order)", peerHits, n, use);
    PrintRow("the Wubi 86 table's order", tableHits, n, use);
  }

  // The passage, unit by unit.
  std::vector<Item> units;
  {
    std::ifstream in(passagePath);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      for (const std::string& unit : Split(line, ' ')) {
        // Han characters only (U+4E00 to U+9FFF lead with E4 to E9):
        // punctuation is typed by its own key.
        const auto lead = unit.empty() ? 0 : static_cast<unsigned char>(unit[0]);
        if (lead < 0xE4 || lead > 0xE9 || !IsGbk(unit)) continue;
        std::string code;
        if (Utf8Chars(unit) == 1) {
          code = CharCode(table, unit);
        } else {
          const auto listed = table.codeOf.find(unit);
          code = listed != table.codeOf.end() ? listed->second : RuleCode(quality::ToGbk(unit));
        }
        if (code.empty()) {
          std::fprintf(stderr, "WubiWords_bench: no code for %s\n", unit.c_str());
          continue;
        }
        units.push_back({code, unit});
      }
    }
    if (units.empty()) {
      std::fprintf(stderr, "WubiWords_bench: no units in %s\n", passagePath.c_str());
      return 1;
    }
  }
  if (limit > 0 && units.size() > limit) units.resize(limit);
  Places kvrPlaces, peerPlaces, tablePlaces;
  size_t chars = 0;
  for (const Item& unit : units) {
    const int kvr = KvrPlace(typist, unit), byPeer = PlaceIn(peer, unit),
              byTable = PlaceIn(table.order, unit);
    kvrPlaces.Add(kvr);
    peerPlaces.Add(byPeer);
    tablePlaces.Add(byTable);
    chars += Utf8Chars(unit.word);
    if (results.is_open())
      results << "passage\t" << unit.code << '\t' << unit.word << '\t' << kvr << '\t' << byPeer
              << '\t' << byTable << '\n';
  }
  std::printf("passage: %zu units, %zu characters of %s, typed unit by unit\n", units.size(), chars,
              passagePath.c_str());
  const int n = static_cast<int>(units.size());
  PrintPlaces("kvr", kvrPlaces, n);
  if (!peer.empty()) PrintPlaces("fcitx5 wbx (its table's order)", peerPlaces, n);
  PrintPlaces("the Wubi 86 table's order", tablePlaces, n);
  std::printf("(%d engine starts)\n", typist.Starts());
  return 0;
}
