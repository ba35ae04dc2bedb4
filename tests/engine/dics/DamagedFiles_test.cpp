// Every file the engine reads, damaged one way at a time: the engine starts,
// says in one line which file it refused, types nothing the sound files
// would not give, learns only where that corrupts nothing and never writes
// over the damaged file (an order file or an association map is kept aside
// as <name>.damaged).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/CChnChars.h"
#include "engine/formats/LexiconSums.h"
#include "engine/formats/PhraseStoreFormat.h"
#include "tests/engine/ChoiceFixture.h"
#include "tests/engine/LexiconFixture.h"
#include "tests/support/FileText.h"

namespace {

using lexicontest::ReadFile;
using lexicontest::ToGbk;

enum class Damage { kEmpty, kTruncated, kRandom, kTooLarge, kDirectory, kUnreadable };

const char* Name(Damage d) {
  switch (d) {
    case Damage::kEmpty: return "empty";
    case Damage::kTruncated: return "truncated";
    case Damage::kRandom: return "random bytes";
    case Damage::kTooLarge: return "far too large";
    case Damage::kDirectory: return "a directory";
    case Damage::kUnreadable: return "unreadable";
  }
  return "";
}

// Damages path (an unreadable file is met through RunAsOrdinaryUser, which
// drops root's right to read every file).
void Apply(Damage d, const std::string& path) {
  const std::string good = ReadFile(path);
  auto write = [&path](const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  };
  switch (d) {
    case Damage::kEmpty: write(""); break;
    case Damage::kTruncated: {
      // Cut in the middle of what it holds: zero padding at the end may go
      // unmissed.
      const size_t held = good.find_last_not_of('\0') + 1;
      write(good.substr(0, held / 2));
      break;
    }
    case Damage::kRandom: {
      std::mt19937 rng(static_cast<unsigned>(good.size()));
      std::string bytes(good.size(), '\0');
      for (char& c : bytes) c = static_cast<char>(rng());
      write(bytes);
      break;
    }
    case Damage::kTooLarge:
      // Beyond every limit, and sparse: nothing of it may be read.
      ASSERT_EQ(truncate(path.c_str(), 192L << 20), 0);
      break;
    case Damage::kDirectory:
      unlink(path.c_str());
      mkdir(path.c_str(), 0755);
      break;
    case Damage::kUnreadable: chmod(path.c_str(), 0); break;
  }
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// What a file holds afterwards: its bytes, "<dir>" or "<missing>" (an
// unreadable file is made readable to be read).
std::string State(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "<missing>";
  if (S_ISDIR(st.st_mode)) return "<dir>";
  // A sparse file far too large: written, it would gain blocks.
  if (st.st_size > (1 << 20))
    return "<large " + std::to_string(st.st_size) + " " + std::to_string(st.st_blocks) + ">";
  chmod(path.c_str(), 0644);
  return ReadFile(path);
}

void RemoveAll(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string p = dir + "/" + name;
    chmod(p.c_str(), 0755);
    if (rmdir(p.c_str()) != 0) unlink(p.c_str());
  }
  closedir(d);
}

class DamagedFiles : public lexicontest::Lexicon {
 protected:
  // The fixture's files as first starts leave them (with flatAdjust.dic
  // and flatAuto.dic), and learned phrases.
  void Fresh(const std::string& from = lookuptest::FixtureDir("lexicon_dict"), bool learn = true) {
    dictionary.CloseDictionary();
    RemoveAll(m_dir.Path());
    ASSERT_TRUE(enginetest::CopyRegularFiles(from, m_dir.Path())) << from;
    cfgInputManager.fuzziPY = 0;
    StartWith(kPinYin, 2);
    StartWith(kPinYin, 0);
    if (!learn) return;
    // Learned phrases after the shipped ones, in both methods' indexes, and
    // in both association maps.
    ASSERT_EQ(Add("中国"), 1);
    ASSERT_EQ(Add("文华"), 1);
    ASSERT_EQ(Add("文华中"), 1);
    ASSERT_EQ(dictionary.m_arrNewCiQueue.GetSize(), 0);
    dictionary.CloseDictionary();
  }
  // Opens the directory and its files to every user, so that a start as an
  // ordinary user meets only the one file made unreadable.
  void OpenToAll() { ASSERT_TRUE(kvrtest::OpenToAll(m_dir.Path())); }
  void StartWith(int method, int order) {
    cfgInputManager.InputMthd = method;
    cfgInputManager.candidateOrderChoice = order;
    cfgInputManager.useCizu = 1;
    Restart();
  }
  std::map<std::string, std::vector<std::string>> Typed() {
    std::map<std::string, std::vector<std::string>> out;
    for (const char* keys : {"zhong", "guo", "ren", "min", "wen", "renmin", "zhongguo", "rm", "khk",
                             "lgyi", "wwww", "nav", "yygy", "khlg", "wwna"})
      out[keys] = Lookup(keys);
    return out;
  }
  using Typing = std::map<std::string, std::vector<std::string>>;
  // What the sound files give, in each method and order used below.
  std::map<std::pair<int, int>, Typing> SoundTyping() {
    std::map<std::pair<int, int>, Typing> sound;
    for (const auto& mo :
         {std::pair<int, int>{kPinYin, 0}, {kPinYin, 1}, {kPinYin, 2}, {kXingMa, 0}}) {
      StartWith(mo.first, mo.second);
      sound[mo] = Typed();
    }
    return sound;
  }
  // Whether typing now gives only what want gives, and something.
  void ExpectTypedFrom(const Typing& want) {
    bool some = false;
    for (const auto& [keys, got] : Typed()) {
      some = some || !got.empty();
      for (const std::string& c : got)
        EXPECT_TRUE(lookuptest::Contains(want.at(keys), c)) << keys << " gives " << c;
    }
    EXPECT_TRUE(some) << "typing gives nothing";
  }
  // Starts in method with file damaged (as it is on disk now): one line
  // names it as damaged, saying says; typing gives only what the sound
  // files gave; learning goes on where it can and the file stays as it is.
  void ExpectRefusedAndKept(const std::string& file, int method, const Typing& sound,
                            const std::string& says) {
    const std::string damaged = State(Path(file.c_str()));
    m_host.calls.clear();
    StartWith(method, 0);
    const std::vector<std::string> lines = LinesNaming(file);
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(m_host.Calls("diag "));
    EXPECT_NE(lines[0].find(file + " is damaged ("), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(says), std::string::npos) << lines[0];
    if (file != "CiZuFlat.igb") {
      EXPECT_TRUE(LinesNaming("CiZuFlat.igb").empty()) << "the store blamed";
    }
    ExpectTypedFrom(sound);
    Add("中国人", method);
    dictionary.CloseDictionary();
    EXPECT_EQ(State(Path(file.c_str())), damaged) << "written over";
  }
  // The diagnostic lines that name file.
  std::vector<std::string> LinesNaming(const std::string& file) const {
    std::vector<std::string> out;
    for (const std::string& c : m_host.Calls("diag "))
      if (c.find("/" + file) != std::string::npos) out.push_back(c);
    return out;
  }
};

TEST_F(DamagedFiles, EachIsRefusedInOneLineNeverTypedFromAndNeverWrittenOver) {
  Fresh();
  const auto sound = SoundTyping();
  const auto& pinyin = sound.at(std::make_pair(kPinYin, 0));
  ASSERT_FALSE(pinyin.at("zhong").empty());
  ASSERT_FALSE(pinyin.at("renmin").empty());
  const struct {
    const char* file;
    int method, order;  // in which the engine starts
    bool learned;       // written by learning: a damaged one is kept aside
  } files[] = {
      {"CiZuFlat.igb", kPinYin, 0, false},
      {"pycizudic.idx", kPinYin, 0, false},
      {"py2_3ZiCi1stZuMu.idx", kPinYin, 0, false},
      {"pxcizudic.idx", kXingMa, 0, false},
      // The other method's index is checked at the start too, not first
      // when a phrase learned in pinyin is filed into it.
      {"pxcizudic.idx", kPinYin, 0, false},
      {"pycizudic.idx", kXingMa, 0, false},
      {"gbkflat.dic", kPinYin, 1, false},
      {"pykeys.dic", kPinYin, 0, false},
      {"flatAuto.dic", kPinYin, 0, true},
      {"flatAdjust.dic", kPinYin, 2, true},
      {"depend1.map", kPinYin, 0, true},
      {"depend2.map", kPinYin, 0, true},
      {"ch2pypz1.bin", kPinYin, 0, false},
      {"ch2py.bin", kPinYin, 0, false},
      {"ch2key.bin", kXingMa, 0, false},
      {"chdicres.bin", kXingMa, 0, false},
      {"sort.dic", kPinYin, 0, false},
      {"bihuaku.bin", kPinYin, 0, false},
      {"gbk2b5.bin", kPinYin, 0, false},
      {"b5gbk.bin", kPinYin, 0, false},
      {"py_1key.dic", kPinYin, 0, false},
      {"vmodewords.dic", kPinYin, 0, false},
  };
  const Damage damages[] = {Damage::kEmpty,    Damage::kTruncated, Damage::kRandom,
                            Damage::kTooLarge, Damage::kDirectory, Damage::kUnreadable};
  for (const auto& f : files) {
    for (Damage d : damages) {
      SCOPED_TRACE(std::string(f.file) + ", " + Name(d));
      Fresh();
      const std::string path = Path(f.file);
      ASSERT_NE(State(path), "<missing>");
      Apply(d, path);
      const std::string damaged = State(path);
      // Started, typed from and learned with; the checks' failures are
      // gtest's in a child process too.
      auto startTypeAndLearn = [&] {
        StartWith(f.method, f.order);
        EXPECT_EQ(gbInitDone, 1);
        const std::vector<std::string> lines = LinesNaming(f.file);
        EXPECT_EQ(lines.size(), 1u) << "one line names the file";
        for (const std::string& l : lines) {
          const bool says = l.find("is damaged") != std::string::npos ||
                            l.find("far larger than") != std::string::npos ||
                            l.find("is missing") != std::string::npos ||
                            l.find("past the end") != std::string::npos;
          EXPECT_TRUE(says) << l;
          EXPECT_EQ(l.find('\n'), std::string::npos) << l;
        }
        // The file at fault is the one named: a learned file's damage is
        // never blamed on the lists it is checked against, nor a character
        // table's on the store whose characters it holds.
        if (f.learned) {
          EXPECT_TRUE(LinesNaming("pykeys.dic").empty());
          EXPECT_TRUE(LinesNaming("gbkflat.dic").empty());
        }
        const std::string name = f.file;
        if (name != "CiZuFlat.igb" && name.find(".idx") == std::string::npos) {
          EXPECT_TRUE(LinesNaming("CiZuFlat.igb").empty()) << "the store blamed";
        }
        // Typing gives nothing the sound files would not give.
        const auto& want = sound.at(std::make_pair(f.method, f.order));
        for (const auto& [keys, got] : Typed())
          for (const std::string& c : got)
            EXPECT_TRUE(lookuptest::Contains(want.at(keys), c)) << keys << " gives " << c;
        // Learning goes on where it can; it never writes the damaged file.
        Add("中国人", f.method);
        dictionary.CloseDictionary();
        return !HasFailure();
      };
      m_host.calls.clear();
      if (d == Damage::kUnreadable) {
        chmod(path.c_str(), 0644);
        OpenToAll();
        chmod(path.c_str(), 0);
        EXPECT_TRUE(kvrtest::RunAsOrdinaryUser(startTypeAndLearn));
      } else {
        startTypeAndLearn();
      }
      if (f.learned && d != Damage::kTooLarge && d != Damage::kDirectory &&
          d != Damage::kUnreadable) {
        EXPECT_EQ(State(path + ".damaged"), damaged) << "kept aside";
        EXPECT_NE(State(path), "<missing>") << "made again";
      } else {
        EXPECT_EQ(State(path), damaged) << "left as it was";
      }
    }
  }
}

// A phrase index that names phrases past the end of the store: either may
// be the damaged file, so neither is written and no phrase is added, which
// would land where the index's old phrases were.
TEST_F(DamagedFiles, AStoreCutAtAPhraseEndIsNotGrownUnderItsIndex) {
  Fresh();  // with 中国 and 文华 learned
  // Cut the store after its first phrase, where a zero byte ends it.
  std::string store = ReadFile(Path("CiZuFlat.igb"));
  std::string plain = store;
  phrasestore::ScrambleBlocks(reinterpret_cast<const uint8_t*>(store.data()),
                              reinterpret_cast<uint8_t*>(&plain[0]), store.size());
  const size_t cut = plain.find('\0', plain.find_first_not_of('\0')) + 1;
  ASSERT_LT(cut, plain.size());
  store.resize(cut);
  {
    FILE* f = fopen(Path("CiZuFlat.igb").c_str(), "wb");
    fwrite(store.data(), 1, store.size(), f);
    fclose(f);
  }
  const auto before = Files();
  m_host.calls.clear();
  Restart();
  const std::vector<std::string> lines = LinesNaming("pycizudic.idx");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("past the end of"), std::string::npos) << lines[0];
  EXPECT_EQ(Add("钟国"), 0);
  dictionary.CloseDictionary();
  EXPECT_EQ(Files(), before);
}

// A missing phrase index turns that method's phrases off; the method stays
// the one the profile names, and its characters are typed as before.
TEST_F(DamagedFiles, AMissingPinyinIndexKeepsPinyin) {
  Fresh();
  ASSERT_EQ(unlink(Path("pycizudic.idx").c_str()), 0);
  m_host.calls.clear();
  Restart();
  EXPECT_EQ(cfgInputManager.InputMthd, kPinYin);
  EXPECT_EQ(dictionary.m_nEngineMissing, kBothInstalled);
  const std::vector<std::string> lines = LinesNaming("pycizudic.idx");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("pinyin phrases are off"), std::string::npos) << lines[0];
  EXPECT_TRUE(lookuptest::Contains(Lookup("zhong"), "中"));
  EXPECT_TRUE(Lookup("renmin").empty() || !lookuptest::Contains(Lookup("renmin"), "人民"));
}

// An index of another lexicon: every entry names a phrase start of the
// store, but a phrase filed under another key (here each record's entries
// moved to the next key). Refused in one line, never typed from, never
// written over. A shape-code key must fit every entry; pinyin keys may
// misfit a few (the shipped ones of heteronyms), not most.
TEST_F(DamagedFiles, AnIndexOfAnotherLexiconIsRefused) {
  Fresh();
  const auto sound = SoundTyping();
  const struct {
    const char* file;
    int method;
    int entryBytes;
    const char* says;
  } indexes[] = {
      // 3 bytes an entry, or 4 after the weights' header
      {"pycizudic.idx", kPinYin, 0, " entries name phrases of other keys, the first at offset "},
      {"py2_3ZiCi1stZuMu.idx", kPinYin, 4,
       " entries name phrases of other keys, the first at offset "},
      {"pxcizudic.idx", kXingMa, 3, "a phrase of another key named at offset "}};
  for (const auto& x : indexes) {
    SCOPED_TRACE(x.file);
    Fresh();
    const std::string path = Path(x.file);
    const std::string img = ReadFile(path);
    const bool weighted = x.entryBytes == 0 && (static_cast<uint8_t>(img[0]) & 0x80);
    const int entryBytes = x.entryBytes != 0 ? x.entryBytes : weighted ? 4 : 3;
    std::vector<phrasestore::IndexRecord> records;
    std::string error;
    ASSERT_TRUE(phrasestore::ReadIndex(img, entryBytes, weighted, records, error)) << error;
    ASSERT_GT(records.size(), 2u);
    std::vector<phrasestore::IndexRecord> moved = records;
    for (size_t i = 0; i < records.size(); ++i)
      moved[i].entries = records[(i + 1) % records.size()].entries;
    WriteBytes(path, phrasestore::WriteIndex(moved, entryBytes, weighted));
    const std::string damaged = State(path);
    m_host.calls.clear();
    StartWith(x.method, 0);
    const std::vector<std::string> lines = LinesNaming(x.file);
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(m_host.Calls("diag "));
    EXPECT_NE(lines[0].find("is damaged ("), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(x.says), std::string::npos) << lines[0];
    ExpectTypedFrom(sound.at(std::make_pair(x.method, 0)));
    Add("中国人", x.method);
    dictionary.CloseDictionary();
    EXPECT_EQ(State(path), damaged) << "written over";
  }
}

// A dictionary that is missing never changes the input method in silence:
// the method changes only when neither its phrase index nor its character
// list is there, and one line says so; else the loader of the missing file
// says what typing loses.
TEST_F(DamagedFiles, MissingDictionariesAreSaidAndChangeTheMethodOnlyWhenNothingOfItIsLeft) {
  Fresh();
  const auto sound = SoundTyping();
  const struct {
    std::vector<const char*> gone;
    int method, order;  // the profile's
    int used;           // the method used after the start
    int missing;        // m_nEngineMissing
    const char* says;   // in the one line that names the files
  } cases[] = {
      {{"gbkflat.dic"},
       kPinYin,
       1,
       kPinYin,
       kBothInstalled,
       "is missing; pinyin types phrases only"},
      {{"pycizudic.idx"},
       kPinYin,
       0,
       kPinYin,
       kBothInstalled,
       "is missing; pinyin phrases are off"},
      {{"pycizudic.idx", "gbkflat.dic"},
       kPinYin,
       0,
       kXingMa,
       kPinYinMissing,
       "pinyin is not installed"},
      {{"pycizudic.idx", "gbkflat.dic"},
       kXingMa,
       0,
       kXingMa,
       kPinYinMissing,
       "the shape code is the only method"},
      {{"pxcizudic.idx", "chdicres.bin"},
       kXingMa,
       0,
       kPinYin,
       kXingMaMissing,
       "the shape code is not installed"},
      {{"pxcizudic.idx", "chdicres.bin"},
       kPinYin,
       0,
       kPinYin,
       kXingMaMissing,
       "pinyin is the only method"},
      {{"bihuaku.bin"},
       kPinYin,
       0,
       kPinYin,
       kBothInstalled,
       "is missing; stroke keys no longer narrow the pinyin candidates"},
      {{"gbk2b5.bin"},
       kPinYin,
       0,
       kPinYin,
       kBothInstalled,
       "is missing; traditional (Big5) output is off"},
      {{"b5gbk.bin"},
       kPinYin,
       0,
       kPinYin,
       kBothInstalled,
       "is missing; the engine's conversion of Big5 codes to GBK is off"},
      {{"vmodewords.dic"},
       kPinYin,
       0,
       kPinYin,
       kBothInstalled,
       "is missing; the V mode's words (units, symbols) are off"},
      {{"py_1key.dic"},
       kPinYin,
       0,
       kPinYin,
       kBothInstalled,
       "is missing; one-key pinyin lists are off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.gone) + " missing, profile method " +
                 std::to_string(c.method));
    Fresh();
    for (const char* file : c.gone) ASSERT_EQ(unlink(Path(file).c_str()), 0) << file;
    m_host.calls.clear();
    StartWith(c.method, c.order);
    EXPECT_EQ(cfgInputManager.InputMthd, c.used);
    EXPECT_EQ(dictionary.m_nEngineMissing, c.missing);
    const std::vector<std::string> lines = LinesNaming(c.gone[0]);
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(m_host.Calls("diag "));
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    for (const char* file : c.gone) EXPECT_EQ(LinesNaming(file), lines) << file;
    ExpectTypedFrom(sound.at(std::make_pair(c.used, c.method == c.used ? c.order : 0)));
  }
}

// A learned order of the right form whose syllables hold other characters
// (two swapped between the first and the last syllable) would offer
// characters under the wrong reading: kept aside and made again, for the
// plain lists and for the fuzzy ones, which are made in memory to check
// against. (A learned order as kvr writes it now ends with its checksum,
// which names such a change first: here the order is an older kvr's.)
TEST_F(DamagedFiles, AnOrderThatIsNoPermutationOfItsSyllablesIsKeptAside) {
  const struct {
    const char* file;
    int order, width;
    bool fuzzy;
  } cases[] = {{"flatAuto.dic", 0, 3, false},
               {"flatAdjust.dic", 2, 2, false},
               {"flatAuto.dic", 0, 3, true},
               {"flatAdjust.dic", 2, 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.fuzzy ? ", fuzzy" : ""));
    Fresh();
    cfgInputManager.fuzziPY = c.fuzzy ? 1 : 0;
    cfgInputManager.zhz_fuzzy = 1;
    cfgInputManager.chc_fuzzy = cfgInputManager.shs_fuzzy = cfgInputManager.lr_fuzzy = 0;
    CString ext;
    dictionary.GetPyDicExt(ext);
    const std::string path = Path(c.file) + ext.GetString();
    StartWith(kPinYin, c.order);  // makes the order file
    dictionary.CloseDictionary();
    const std::string sound = State(path);
    ASSERT_NE(sound, "<missing>");
    m_host.calls.clear();
    StartWith(kPinYin, c.order);  // a sound one passes
    EXPECT_TRUE(m_host.Calls("diag ").empty()) << testing::PrintToString(m_host.Calls("diag "));
    dictionary.CloseDictionary();
    ASSERT_EQ(State(path), sound);
    std::string swapped = sound;
    if (c.width == 3) swapped.resize(swapped.size() - 8);  // no checksum
    const auto w = static_cast<size_t>(c.width);
    size_t chars = swapped.size() / w;
    while (chars > 0 && swapped[(chars - 1) * w] == 0) --chars;
    ASSERT_GT(chars, 2u);
    ASSERT_NE(swapped.substr(0, 2), swapped.substr((chars - 1) * w, 2));
    for (size_t b = 0; b < w; ++b) std::swap(swapped[b], swapped[(chars - 1) * w + b]);
    WriteBytes(path, swapped);
    m_host.calls.clear();
    StartWith(kPinYin, c.order);
    const std::vector<std::string> lines = LinesNaming(c.file + std::string(ext.GetString()));
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(m_host.Calls("diag "));
    EXPECT_NE(lines[0].find("is damaged (a syllable's characters changed"), std::string::npos)
        << lines[0];
    EXPECT_TRUE(LinesNaming("pykeys.dic").empty());
    dictionary.CloseDictionary();
    EXPECT_EQ(State(path + ".damaged"), swapped) << "kept aside";
    EXPECT_EQ(State(path), sound) << "made again";
  }
  cfgInputManager.fuzziPY = 0;
}

// One bit flipped in a learned file, as a bad disk or a stray write does:
// the engine names that file at the next start, in one line, and never
// writes over it. The learned order ends with its checksum, which catches
// what no content check can (a usage weight is any byte): a damaged order
// is kept aside as flatAuto.dic.damaged and starts again from gbkflat.dic,
// and its line gives the damaged byte's offset where it can be known. An
// order without the checksum (an older kvr's) is judged by its content,
// and its line too points at the damaged byte. A lexicon file is refused
// and left as it is, an association map kept aside, and ciku.sums, which
// only vouches for the others, is written again by the next save. (Before,
// a flipped weight bit passed unnamed and the next save wrote over it; the
// order's offset was that of its syllable, counted in 2-byte characters.)
TEST_F(DamagedFiles, EachFlippedBitOfALearnedFileIsNamedAndNeverWrittenOver) {
  Fresh();
  // A pick, so that the order holds a weight of its own.
  StartWith(kPinYin, 0);
  typCharFatFmt pick = choicetest::CharOf(Lookup("zhong").back().c_str(), "zhong");
  ASSERT_EQ(dictionary.AdjustZiUsageWeight(pick), 1);
  dictionary.CloseDictionary();
  const std::string order = Path("flatAuto.dic");
  const std::string saved = State(order);
  // The list, then the mark "kvrS" and the CRC-32 of the list.
  ASSERT_GT(saved.size(), 9u);
  ASSERT_EQ(saved.substr(saved.size() - 8, 4), "kvrS");
  const size_t list = saved.size() - 8;  // 3 bytes a character and the end byte
  ASSERT_EQ(list % 3, 1u);
  const size_t mid = (list / 3 / 2) * 3;  // a character halfway through
  enum Kept { kAside, kLeft, kRewritten };
  const struct {
    const char* name;
    const char* file;
    bool older;  // the order as an older kvr wrote it, without the checksum
    size_t at;   // SIZE_MAX: halfway through the file
    uint8_t bit;
    std::string says;  // in the one line that names the file
    Kept kept;
  } flips[] = {
      {"the low bit of a usage weight", "flatAuto.dic", false, mid + 2, 0x01,
       "is damaged (its bytes do not match the checksum at its end", kAside},
      {"a high bit of a usage weight", "flatAuto.dic", false, mid + 2, 0x80,
       "is damaged (its bytes do not match the checksum at its end", kAside},
      {"a character's lead byte", "flatAuto.dic", false, mid, 0x01,
       "is damaged (its bytes do not match the checksum at its end", kAside},
      {"the end byte", "flatAuto.dic", false, list - 1, 0x04,
       "is damaged (its bytes do not match the checksum at its end", kAside},
      {"the checksum's mark", "flatAuto.dic", false, list + 2, 0x10,
       "is damaged (its checksum mark is damaged at offset " + std::to_string(list + 2) + ")",
       kAside},
      {"the checksum", "flatAuto.dic", false, list + 5, 0x01,
       "is damaged (its bytes do not match the checksum at its end", kAside},
      {"an older order: a lead byte made no GBK", "flatAuto.dic", true, mid, 0x80,
       "is damaged (no GBK character at offset " + std::to_string(mid) + ")", kAside},
      {"an older order: a trail byte made another character", "flatAuto.dic", true, mid + 1, 0x80,
       "is damaged (a syllable's characters changed at offset " + std::to_string(mid + 1) + ")",
       kAside},
      {"an older order: a character of another syllable", "flatAuto.dic", true, mid, 0x01,
       "is damaged (a syllable's characters changed at offset " + std::to_string(mid) + ")",
       kAside},
      {"an older order: the end byte", "flatAuto.dic", true, list - 1, 0x01,
       "is damaged (bytes after the characters at offset " + std::to_string(list - 1) + ")",
       kAside},
      {"the store", "CiZuFlat.igb", false, SIZE_MAX, 0x01, "is damaged", kLeft},
      {"the pinyin index", "pycizudic.idx", false, SIZE_MAX, 0x01, "is damaged", kLeft},
      {"the shape-code index", "pxcizudic.idx", false, SIZE_MAX, 0x01, "is damaged", kLeft},
      {"the initials index", "py2_3ZiCi1stZuMu.idx", false, SIZE_MAX, 0x01, "is damaged", kLeft},
      {"a map of characters", "depend1.map", false, SIZE_MAX, 0x01, "is damaged", kAside},
      {"a map of phrases", "depend2.map", false, SIZE_MAX, 0x01, "is damaged", kAside},
      {"the lexicon's sums", "ciku.sums", false, SIZE_MAX, 0x01,
       "is damaged (its own sum does not match); the lexicon's files are "
       "judged by their content only, and the next save writes it again",
       kRewritten},
  };
  for (const auto& f : flips) {
    SCOPED_TRACE(f.name);
    Fresh();
    StartWith(kPinYin, 0);
    ASSERT_EQ(dictionary.AdjustZiUsageWeight(pick), 1);
    dictionary.CloseDictionary();
    const std::string path = Path(f.file);
    std::string bytes = State(path);
    ASSERT_NE(bytes, "<missing>");
    if (f.older) bytes.resize(bytes.size() - 8);
    const size_t at = f.at == SIZE_MAX ? bytes.size() / 2 : f.at;
    ASSERT_LT(at, bytes.size());
    bytes[at] = static_cast<char>(bytes[at] ^ f.bit);
    WriteBytes(path, bytes);
    m_host.calls.clear();
    StartWith(kPinYin, 0);
    const std::vector<std::string> lines = LinesNaming(f.file);
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(m_host.Calls("diag "));
    EXPECT_NE(lines[0].find(path + " " + f.says), std::string::npos) << lines[0];
    // Learning goes on, and is saved where it may be.
    dictionary.AdjustZiUsageWeight(pick);
    Add("中国人");
    dictionary.CloseDictionary();
    switch (f.kept) {
      case kAside:
        EXPECT_EQ(State(path + ".damaged"), bytes) << "kept aside";
        EXPECT_NE(State(path), bytes) << "written over";
        if (std::string(f.file) == "flatAuto.dic") {
          EXPECT_NE(State(path), "<missing>") << "made again";
        }
        break;
      case kLeft: EXPECT_EQ(State(path), bytes) << "written over"; break;
      case kRewritten: {
        lexsums::Sums sums;
        std::string fault;
        EXPECT_TRUE(lexsums::Parse(State(path), sums, fault)) << fault;
        break;
      }
    }
    // What it was made again with, or what was left sound, passes the
    // next start unnamed.
    m_host.calls.clear();
    StartWith(kPinYin, 0);
    EXPECT_TRUE(LinesNaming("flatAuto.dic").empty())
        << testing::PrintToString(m_host.Calls("diag "));
    dictionary.CloseDictionary();
  }
}

// An order an older kvr wrote, without the checksum, is read as it always
// was, with not a line said, and gets its checksum at its next save.
TEST_F(DamagedFiles, AnOrderWithoutTheChecksumIsReadAsBeforeAndGetsItAtItsNextSave) {
  Fresh();
  const std::string path = Path("flatAuto.dic");
  const std::string saved = State(path);
  ASSERT_EQ(saved.substr(saved.size() - 8, 4), "kvrS");
  const std::string older = saved.substr(0, saved.size() - 8);
  WriteBytes(path, older);
  m_host.calls.clear();
  StartWith(kPinYin, 0);
  EXPECT_TRUE(m_host.Calls("diag ").empty()) << testing::PrintToString(m_host.Calls("diag "));
  EXPECT_EQ(dictionary.m_nPyFlatLen, older.size());
  EXPECT_EQ(State(path), older) << "written at the start";
  typCharFatFmt pick = choicetest::CharOf(Lookup("zhong").back().c_str(), "zhong");
  ASSERT_EQ(dictionary.AdjustZiUsageWeight(pick), 1);
  dictionary.CloseDictionary();
  const std::string now = State(path);
  ASSERT_EQ(now.size(), saved.size());
  EXPECT_EQ(now.substr(older.size(), 4), "kvrS");
  EXPECT_NE(now.substr(0, older.size()), older) << "the pick was not saved";
}

// Each lexicon file altered as the lexicon and the generator never write
// it: its records read as an index's or a store's and most of it looks
// sound, so only a check of what is written finds it. An index of zeros
// read as empty, and the next save wrote the learned phrase over the
// user's lexicon; a store character flipped into a user-defined code was
// committed as that code.
TEST_F(DamagedFiles, LexiconFilesNotAsTheLexiconWritesThemAreRefused) {
  Fresh();
  const auto sound = SoundTyping();
  using Records = std::vector<phrasestore::IndexRecord>;
  using Edit = void (*)(Records&);
  // Edits of an index's records: rewritten through the generator's writer.
  const Edit heavy = [](Records& r) { r[0].entries[0].weight = 0x40; };
  const Edit swapped = [](Records& r) { std::swap(r[0], r[1]); };
  const Edit twice = [](Records& r) { r[0].entries.push_back(r[0].entries[0]); };
  // An initials key whose second letter no reading of its character
  // starts with (no character of the fixture reads q), sorted in place.
  const Edit misfit = [](Records& r) {
    r[0].key[1] = 'q';
    std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  };
  const struct {
    const char* file;
    int method;
    const char* bytes;  // "zeros", "padded": the whole image; else by edit
    Edit edit;
    const char* says;
  } indexes[] = {
      {"pycizudic.idx", kPinYin, "zeros", nullptr, "no records, only zero bytes ("},
      {"pxcizudic.idx", kXingMa, "zeros", nullptr, "no records, only zero bytes ("},
      {"py2_3ZiCi1stZuMu.idx", kPinYin, "zeros", nullptr, "no records, only zero bytes ("},
      {"pycizudic.idx", kPinYin, "padded", nullptr, "3 zero bytes after the end byte at offset "},
      {"pxcizudic.idx", kXingMa, "padded", nullptr, "3 zero bytes after the end byte at offset "},
      {"pycizudic.idx", kPinYin, "", heavy, "a weight past 31 at offset "},
      {"py2_3ZiCi1stZuMu.idx", kPinYin, "", heavy, "a weight past 31 at offset "},
      {"pycizudic.idx", kPinYin, "", swapped, "a key out of order at offset "},
      {"pxcizudic.idx", kXingMa, "", swapped, "a key out of order at offset "},
      {"pycizudic.idx", kPinYin, "", twice, "a key naming one phrase twice at offset "},
      {"pxcizudic.idx", kXingMa, "", twice, "a key naming one phrase twice at offset "},
      {"py2_3ZiCi1stZuMu.idx", kPinYin, "", misfit, "name phrases of other keys, the first at"},
  };
  for (const auto& x : indexes) {
    SCOPED_TRACE(std::string(x.file) + ", " + x.says);
    Fresh();
    const std::string path = Path(x.file);
    const std::string img = ReadFile(path);
    const std::string how = x.bytes;
    if (how == "zeros") {
      WriteBytes(path, std::string(img.size(), '\0'));
    } else if (how == "padded") {
      WriteBytes(path, img + std::string(3, '\0'));
    } else {
      const bool weighted = std::string(x.file) == "pycizudic.idx" && (img[0] & 0x80);
      const int entryBytes = std::string(x.file) == "pxcizudic.idx" ? 3 : 4;
      Records records;
      std::string error;
      ASSERT_TRUE(phrasestore::ReadIndex(img, entryBytes, weighted, records, error)) << error;
      ASSERT_GT(records.size(), 2u);
      x.edit(records);
      WriteBytes(path, phrasestore::WriteIndex(records, entryBytes, weighted));
    }
    ExpectRefusedAndKept(x.file, x.method, sound.at(std::make_pair(x.method, 0)), x.says);
  }
  // The store: the first character of a learned phrase made a GBK code
  // that no character table holds and no ideograph has. Bytes on disk are scrambled with
  // a key that XORs, so the damage is made on the plain bytes.
  const struct {
    const char* name;
    uint8_t lead, trail;
    const char* says;
  } stores[] = {
      {"a user-defined code", 0xAC, 0xB8, "a character no character table holds (0xACB8)"},
      {"a symbol", 0xA1, 0xA1, "a character no character table holds (0xA1A1)"},
  };
  for (const auto& c : stores) {
    SCOPED_TRACE(c.name);
    Fresh();
    const std::string path = Path("CiZuFlat.igb");
    std::string plain = ReadFile(path);
    phrasestore::ScrambleBlocks(reinterpret_cast<const uint8_t*>(plain.data()),
                                reinterpret_cast<uint8_t*>(&plain[0]), plain.size());
    const size_t at = plain.find(std::string(ToGbk("中国").GetString()) + '\0');
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(static_cast<uint8_t>(plain[at]), 0xD6);  // 中 D6D0
    plain[at] = static_cast<char>(c.lead);
    plain[at + 1] = static_cast<char>(c.trail);
    phrasestore::ScrambleBlocks(reinterpret_cast<const uint8_t*>(plain.data()),
                                reinterpret_cast<uint8_t*>(&plain[0]), plain.size());
    WriteBytes(path, plain);
    ExpectRefusedAndKept("CiZuFlat.igb", kPinYin, sound.at(std::make_pair(kPinYin, 0)),
                         "(" + std::string(c.says) + " at offset " + std::to_string(at) + ")");
  }
}

// What the lexicon writes passes the checks at the next start, with not a
// line said: phrases learned in both methods (two to six characters, each
// filed into the other method's index by its own save), a phrase's weight
// raised past the top (the entry moved to the front, the others walked
// down), the learned character order; on the fixture and on the shipped
// dictionary.
TEST_F(DamagedFiles, WhatTheLexiconWritesPassesItsChecksAtTheNextStart) {
  for (const std::string& from : {lookuptest::FixtureDir("lexicon_dict"), kvrtest::DistDir()}) {
    SCOPED_TRACE(from);
    Fresh(from, false);
    ASSERT_TRUE(m_host.Calls("diag ").empty()) << testing::PrintToString(m_host.Calls("diag "));
    EXPECT_NE(Add("中国"), 0);
    EXPECT_NE(Add("种国"), 0);
    EXPECT_NE(Add("钟国"), 0);
    EXPECT_NE(Add("文华中"), 0);
    EXPECT_NE(Add("中国人民", kXingMa), 0);
    EXPECT_NE(Add("人民文华中国", kPinYin), 0);
    EXPECT_NE(Add("文华人民", kXingMa), 0);
    const int offset = OffsetOf("钟国");
    ASSERT_GT(offset, 0);
    typCharFatFmt phrase = typCharFatFmt::PhraseAt(static_cast<uint32_t>(offset));
    phrase.SetKey("zhongguo");
    int raised = 0;
    for (int i = 0; i < 40; ++i) raised += dictionary.AdjustCiUsageWeight(phrase, 0);
    EXPECT_GT(raised, 0);
    typCharFatFmt ch = choicetest::CharOf("钟", "zhong");
    int moved = 0;
    for (int i = 0; i < 40; ++i) moved += dictionary.AdjustZiUsageWeight(ch);
    EXPECT_GT(moved, 0);
    dictionary.CloseDictionary();
    const auto saved = Files();
    for (const auto& mo : {std::pair<int, int>{kPinYin, 0}, {kPinYin, 2}, {kXingMa, 0}}) {
      SCOPED_TRACE("method " + std::to_string(mo.first) + ", order " + std::to_string(mo.second));
      m_host.calls.clear();
      StartWith(mo.first, mo.second);
      EXPECT_TRUE(m_host.Calls("diag ").empty()) << testing::PrintToString(m_host.Calls("diag "));
      if (mo.first == kPinYin) {
        EXPECT_TRUE(lookuptest::Contains(Lookup("zhongguo"), "钟国"));
        EXPECT_TRUE(lookuptest::Contains(Lookup("renminwenhuazhongguo"), "人民文华中国"));
        EXPECT_TRUE(lookuptest::Contains(Lookup("wenhuarenmin"), "文华人民"));
      }
      dictionary.CloseDictionary();
      EXPECT_EQ(Files(), saved);
    }
  }
}

// One bit flipped in one byte of a shipped dictionary, as a bad block or a
// bad copy leaves it: the start names that file, and no other, as damaged,
// in the one form of such lines, which says what typing loses. The byte is
// the first of the file's second half with its top bit set after one
// without (a GBK character's lead byte, a count's marked byte), and that
// bit is cleared; in the sums files, text, a digit's lowest bit is flipped
// (another digit). The lexicon's files are proven by ciku.sums, every
// other shipped dictionary by dics.sums, each of which ends with a sum of
// its own, whatever byte changed: a character code changed into another,
// or a Big5 cell into "none", is still of its file's form.
TEST_F(DamagedFiles, AFlippedByteInEachShippedDictionaryNamesThatFile) {
  struct Flip {
    const char* file;
    int method;
    double from;         // share of the size where the search for the byte starts
    bool digit = false;  // a digit's lowest bit, not a top bit
  } const flips[] = {
      {"CiZuFlat.igb", kPinYin, 0.5},    {"pycizudic.idx", kPinYin, 0.5},
      {"pxcizudic.idx", kXingMa, 0.5},   {"py2_3ZiCi1stZuMu.idx", kPinYin, 0.5},
      {"ciku.sums", kPinYin, 0.5, true}, {"gbkflat.dic", kPinYin, 0.5},
      {"pykeys.dic", kPinYin, 0.5},      {"chdicres.bin", kXingMa, 0.5},
      {"py_1key.dic", kPinYin, 0.5},     {"bihuaku.bin", kPinYin, 0.5},
      {"ch2pypz1.bin", kPinYin, 0.5},    {"ch2pypz2.bin", kPinYin, 0.5},
      {"ch2key.bin", kXingMa, 0.5},      {"ch2py.bin", kPinYin, 0.5},
      {"chndic2.bin", kXingMa, 0.5},     {"sort.dic", kPinYin, 0.5},
      {"vmodewords.dic", kPinYin, 0.5},  {"gbk2b5.bin", kPinYin, 0.5},
      {"b5gbk.bin", kPinYin, 0.5},       {"fccdic.bin", kPinYin, 0.5},
      {"dics.sums", kPinYin, 0.5, true},
  };
  // No shipped file is left out: every one the sums files list, and both
  // sums files.
  std::vector<std::string> shipped = lexsums::SetFiles();
  for (const std::string& f : lexsums::ShippedFiles()) shipped.push_back(f);
  for (const char* f : {"depend1.map", "depend2.map"})  // kvr's own, not shipped
    shipped.erase(std::find(shipped.begin(), shipped.end(), f));
  shipped.push_back(lexsums::kFileName);
  shipped.push_back(lexsums::kShippedFileName);
  for (const std::string& f : shipped)
    EXPECT_TRUE(std::any_of(std::begin(flips), std::end(flips),
                            [&f](const Flip& x) { return f == x.file; }))
        << f << " is not flipped";
  cfgInputManager.useZiCiForecast = 1;  // fccdic.bin is read

  for (const Flip& f : flips) {
    SCOPED_TRACE(f.file);
    Fresh(kvrtest::DistDir(), false);
    const std::string path = Path(f.file);
    std::string bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    size_t at = static_cast<size_t>(static_cast<double>(bytes.size()) * f.from);
    const uint8_t bit = f.digit ? 0x01 : 0x80;
    // A top bit after a byte without one: a character's lead byte, a
    // count's marked byte.
    auto fits = [&](size_t i) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (f.digit) return b >= '0' && b <= '9';
      return (b & 0x80) != 0 && !(static_cast<uint8_t>(bytes[i - 1]) & 0x80);
    };
    while (at < bytes.size() && !fits(at)) ++at;
    ASSERT_LT(at, bytes.size());
    bytes[at] = static_cast<char>(bytes[at] ^ bit);
    WriteBytes(path, bytes);
    m_host.calls.clear();
    StartWith(f.method, 0);
    std::vector<std::string> damaged;
    for (const std::string& c : m_host.Calls("diag "))
      if (c.find(" is damaged (") != std::string::npos) damaged.push_back(c);
    ASSERT_EQ(damaged.size(), 1u) << "byte " << at << ": "
                                  << testing::PrintToString(m_host.Calls("diag "));
    EXPECT_NE(damaged[0].find("/" + std::string(f.file) + " is damaged ("), std::string::npos)
        << damaged[0];
    EXPECT_NE(damaged[0].find("); "), std::string::npos) << "what typing loses: " << damaged[0];
    dictionary.CloseDictionary();
    EXPECT_TRUE(ReadFile(path) == bytes) << "written over";
  }
}

// A dics.sums that is missing (as in a folder of dictionaries made by hand)
// or of no use leaves every shipped dictionary to its content checks: the
// start types as it did with the sound sums, a damaged sums file is named
// once as such, a missing one not at all, and no dictionary is blamed.
TEST_F(DamagedFiles, AMissingOrDamagedShippedSumsFileLeavesTheDictionariesToTheirContent) {
  Fresh(kvrtest::DistDir(), false);
  const std::string path = Path(lexsums::kShippedFileName);
  const std::string good = ReadFile(path);
  ASSERT_FALSE(good.empty());
  StartWith(kPinYin, 0);
  const Typing sound = Typed();
  dictionary.CloseDictionary();
  std::string flipped = good;
  flipped[good.find(' ') + 1] ^= 0x01;  // in the first size, a digit
  const struct {
    const char* name;
    std::string bytes;  // "" for none
    const char* says;   // in the one line naming it; "" for no line
  } cases[] = {
      {"missing", "", ""},
      {"a byte flipped", flipped, "is damaged (its own sum does not match); "},
      {"ciku.sums in its place", ReadFile(Path(lexsums::kFileName)),
       "is damaged (no header line); "},
      {"cut short", good.substr(0, good.size() / 2), "is damaged (no end line); "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.bytes.empty())
      ASSERT_EQ(unlink(path.c_str()), 0);
    else
      WriteBytes(path, c.bytes);
    m_host.calls.clear();
    StartWith(kPinYin, 0);
    const std::vector<std::string> lines = LinesNaming(lexsums::kShippedFileName);
    if (*c.says) {
      ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(m_host.Calls("diag "));
      EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find("judged by their content only"), std::string::npos) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
    }
    EXPECT_EQ(m_host.Calls("diag ").size(), lines.size())
        << testing::PrintToString(m_host.Calls("diag "));
    EXPECT_EQ(Typed(), sound);
    dictionary.CloseDictionary();
    EXPECT_EQ(State(path), c.bytes.empty() ? "<missing>" : c.bytes) << "kvr never writes it";
    WriteBytes(path, good);
  }
  // With sound sums, a dictionary of another size is named as damaged
  // too: kvr never writes these, so any change is damage.
  const std::string table = ReadFile(Path("ch2key.bin"));
  WriteBytes(Path("ch2key.bin"), table + '\n');
  m_host.calls.clear();
  StartWith(kXingMa, 0);
  const std::vector<std::string> lines = LinesNaming("ch2key.bin");
  ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(m_host.Calls("diag "));
  EXPECT_NE(
      lines[0].find("ch2key.bin is damaged (" + std::to_string(table.size() + 1) +
                    " bytes where dics.sums lists " + std::to_string(table.size()) + " bytes); "),
      std::string::npos)
      << lines[0];
}

}  // namespace
