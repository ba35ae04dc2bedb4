// The stroke table bihuaku.bin and the stroke keys. The table maps each
// full pinyin syllable to the stroke groups of its characters; it is read
// once at start-up and never changed. Parsing (with every length checked)
// is in engine/dics/StrokeTableParser.h.
#include "engine/CChnChars.h"

#include <vector>

#include "engine/EngineHost.h"
#include "engine/dics/DicChecks.h"
#include "engine/dics/StrokeTableParser.h"
#include "engine/internal/ChoiceHelpers.h"

namespace {

// Far beyond the shipped table (about 320 KB).
constexpr size_t kMaxStrokeTableBytes = 8u << 20;

// Reads and parses the stroke table: "" for a sound one, else what is
// wrong in words that follow its path ("is missing", "is damaged (...)").
std::string ReadStrokeTable(const CString& path, std::vector<bihua::Distribution>& table) {
  std::vector<uint8_t> bytes;
  std::string why;
  switch (dicchecks::ReadFile(path, kMaxStrokeTableBytes, bytes, why)) {
    case dicchecks::Read::kRead: break;
    case dicchecks::Read::kMissing: return "is missing";
    case dicchecks::Read::kUnreadable:
    case dicchecks::Read::kTooLarge:
    case dicchecks::Read::kDamaged: return "is damaged (" + why + ")";
  }
  if (bytes.empty()) return "is damaged (it is empty)";
  std::string err;
  if (!bihua::ParseTable(bytes.data(), bytes.size(), table, err)) {
    table.clear();
    return "is damaged (" + err + ")";
  }
  return "";
}

}  // namespace

typBiHuaDistribution::typBiHuaDistribution() : noStrokes(0), firstCollapse{}, secondCollapse{} {}

typBiHuaDistribution::typBiHuaDistribution(const typBiHuaDistribution& other)
    : typBiHuaDistribution() {
  *this = other;
}

typBiHuaDistribution& typBiHuaDistribution::operator=(const typBiHuaDistribution& other) {
  if (this == &other) return *this;
  noStrokes = other.noStrokes;
  for (int a = 0; a < bihua::kClasses; ++a) {
    firstCollapse[a] = other.firstCollapse[a];
    for (int b = 0; b < bihua::kClasses; ++b) {
      secondCollapse[a][b] = other.secondCollapse[a][b];
      for (int c = 0; c < bihua::kClasses; ++c) groups[a][b][c] = other.groups[a][b][c];
    }
  }
  return *this;
}

void CChnChars::InitBiHuaKeys() {
  gszBiHuaMa =
      choicehelp::SemicolonIsShuangPinFinal() ? bihua::kStrokeKeysSlash : bihua::kStrokeKeys;
}

void CChnChars::LoadBihaKuOrPingZheKuFromBin(int which) {
  if (which != 1) return;
  m_mapBiHua.RemoveAll();
  m_setPyKeysSyllables.clear();
  m_pyProperMemo.clear();
  const CString path = CString(EngineHost().DataDir()) + "bihuaku.bin";
  std::vector<bihua::Distribution> table;
  const std::string fault = ReadStrokeTable(path, table);
  if (!fault.empty()) {
    // Only the stroke filter needs the stroke groups. The syllables, which
    // split typed keys and phrase building, are those of pykeys.dic as
    // well: without them every key string would be split wrongly. A
    // damaged table is refused whole, as its groups cannot be trusted.
    EngineDiag("%s %s; stroke keys no longer narrow the pinyin candidates", path.GetString(),
               fault.c_str());
    std::vector<uint8_t> keys;
    std::string why;
    if (dicchecks::ReadFile(m_strPyKeysPath, dicchecks::kMaxListBytes, keys, why) ==
        dicchecks::Read::kRead) {
      for (std::string& s : dicchecks::PyKeysSyllables(keys.data(), keys.size()))
        m_setPyKeysSyllables.insert(std::move(s));
    }
    return;
  }
  for (const bihua::Distribution& d : table) {
    typBiHuaDistribution& rec = m_mapBiHua[d.syllable.c_str()];
    rec.noStrokes = d.noStrokes;
    for (int a = 0; a < bihua::kClasses; ++a) {
      rec.firstCollapse[a] = d.firstCollapse[a];
      for (int b = 0; b < bihua::kClasses; ++b) {
        rec.secondCollapse[a][b] = d.secondCollapse[a][b];
        for (int c = 0; c < bihua::kClasses; ++c) rec.groups[a][b][c] = d.groups[a][b][c].c_str();
      }
    }
  }
}
