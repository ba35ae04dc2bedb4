// The shape-code (Wubi 86) character files: the code list, the full code of
// every character, the codes that only one character completes, and the
// table's order of the word codes that are also a character's code.
#include <algorithm>
#include <set>
#include <tuple>

#include "engine/formats/CharDictFormat.h"
#include "tools/datagen/Builders.h"

namespace datagen {

namespace {

// The table's order under the four-key codes where one of its words weighs
// more than a character filed under the same code (但是 over 倡 under
// WJJG): the characters and the words of the code, heaviest first, each
// followed by kOrderSeparator. The engine lists the characters of a code
// before its phrases unless such an order says otherwise; the phrase and
// character indexes carry no weights to compare across them.
std::map<std::string, std::string> WordsOverCharsOrders(const Model& m) {
  struct Named {
    double weight;
    bool word;
    std::string gbk;
  };
  std::map<std::string, std::vector<Named>> byCode;
  for (const CharInfo& c : m.Chars())
    for (const auto& code : c.wubi)
      if (code.first.size() == chardict::kWordCodeKeys)
        byCode[code.first].push_back({code.second, false, c.gbk});
  for (const Phrase& p : m.Phrases()) {
    if (p.gbk.size() != 2 * p.cps.size() || p.cps.size() < 2) continue;
    for (const auto& code : p.wubi) {
      const auto it = byCode.find(code.first);
      if (it != byCode.end()) it->second.push_back({code.second, true, p.gbk});
    }
  }
  std::map<std::string, std::string> orders;
  for (auto& kv : byCode) {
    std::vector<Named>& named = kv.second;
    // Equal weights keep the characters first, as the engine has them.
    std::stable_sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
      return std::make_tuple(a.weight, !a.word) > std::make_tuple(b.weight, !b.word);
    });
    bool charSeen = false, wordBeforeChar = false;
    for (const Named& n : named) {
      if (!n.word) charSeen = true;
      if (n.word && !charSeen) wordBeforeChar = true;
    }
    if (!wordBeforeChar || !charSeen) continue;
    // Cut at the map's 255 bytes a value: the rest keeps the engine's order.
    std::string order;
    for (const Named& n : named) {
      if (order.size() + n.gbk.size() + 1 > chardict::kMaxMapBytes) break;
      order += n.gbk;
      order += chardict::kOrderSeparator;
    }
    orders[kv.first] = order;
  }
  return orders;
}

}  // namespace

void BuildShapeCodeFiles(const Model& m, FileSet& files, Report& report) {
  std::map<std::string, std::vector<std::pair<double, const CharInfo*>>> byCode;
  std::vector<chardict::CodeRecord> full;
  std::map<std::string, std::set<const CharInfo*>> byPrefix;
  for (const CharInfo& c : m.Chars()) {
    for (const auto& code : c.wubi) byCode[code.first].emplace_back(code.second, &c);
    if (c.fullWubi.empty()) continue;
    full.push_back({c.gbk, {c.fullWubi}});
    for (size_t n = 1; n < c.fullWubi.size(); ++n) byPrefix[c.fullWubi.substr(0, n)].insert(&c);
  }
  std::vector<chardict::ShapeCodeRecord> list;
  for (auto& kv : byCode) {
    std::stable_sort(kv.second.begin(), kv.second.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    chardict::ShapeCodeRecord r{kv.first, {}};
    for (const auto& p : kv.second) r.chars.push_back(p.second->gbk);
    list.push_back(std::move(r));
  }
  std::vector<std::pair<std::string, std::string>> completions;
  for (const auto& kv : byPrefix) {
    if (kv.second.size() == 1) completions.emplace_back(kv.first, (*kv.second.begin())->gbk);
  }
  // A word code has four keys, as a full code has at most: no prefix of a
  // full code is one.
  size_t orders = 0;
  for (auto& kv : WordsOverCharsOrders(m)) {
    if (byPrefix.count(kv.first)) {
      report.errors.push_back("chndic2.bin: " + kv.first + " both completes and orders");
      return;
    }
    completions.emplace_back(kv.first, std::move(kv.second));
    ++orders;
  }
  std::sort(completions.begin(), completions.end());
  if (full.size() > 0xFFFF || completions.size() > 0xFFFF) {
    report.errors.push_back("ch2key.bin/chndic2.bin: more than 65535 records");
    return;
  }
  files["chdicres.bin"] = chardict::WriteShapeCodeList(list);
  files["ch2key.bin"] = chardict::WriteCharCodes(full);
  files["chndic2.bin"] = chardict::WriteStringMap(completions);
  report.notes.push_back("shape code: " + std::to_string(list.size()) + " codes, " +
                         std::to_string(full.size()) + " full codes, " +
                         std::to_string(completions.size() - orders) + " completions, " +
                         std::to_string(orders) + " word codes ordered over characters");
}

}  // namespace datagen
