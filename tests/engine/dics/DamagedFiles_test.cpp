// Every file the engine reads, damaged one way at a time: the engine starts,
// says in one line which file it refused, types nothing the sound files
// would not give, learns only where that corrupts nothing and never writes
// over the damaged file (an order file is kept aside as <name>.damaged).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/CChnChars.h"
#include "tests/engine/LexiconFixture.h"

namespace {

using lexicontest::ReadFile;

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

// Damages path; false when the damage cannot be made here (a process that
// reads every file whatever its mode cannot meet an unreadable one).
bool Apply(Damage d, const std::string& path) {
  const std::string good = ReadFile(path);
  auto write = [&path](const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  };
  switch (d) {
    case Damage::kEmpty: write(""); break;
    case Damage::kTruncated: write(good.substr(0, good.size() / 2)); break;
    case Damage::kRandom: {
      std::mt19937 rng(static_cast<unsigned>(good.size()));
      std::string bytes(good.size(), '\0');
      for (char& c : bytes) c = static_cast<char>(rng());
      write(bytes);
      break;
    }
    case Damage::kTooLarge:
      // Beyond every limit, and sparse: nothing of it may be read.
      if (truncate(path.c_str(), 192L << 20) != 0) return false;
      break;
    case Damage::kDirectory:
      unlink(path.c_str());
      mkdir(path.c_str(), 0755);
      break;
    case Damage::kUnreadable:
      if (geteuid() == 0) return false;
      chmod(path.c_str(), 0);
      break;
  }
  return true;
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
  // The fixture's files as a first start leaves them (with flatAuto.dic).
  void Fresh() {
    dictionary.CloseDictionary();
    RemoveAll(m_dir.Path());
    ASSERT_TRUE(enginetest::CopyRegularFiles(lookuptest::FixtureDir("lexicon_dict"), m_dir.Path()));
    Restart();
    // Learned phrases after the shipped ones, in both methods' indexes.
    ASSERT_EQ(Add("中国"), 1);
    ASSERT_EQ(Add("文华"), 1);
    ASSERT_EQ(dictionary.AddNewCiArrayToCiKu(), 1);
    dictionary.CloseDictionary();
  }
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
  // What the sound files give, in each method and order used below.
  std::map<std::pair<int, int>, std::map<std::string, std::vector<std::string>>> sound;
  for (const auto& mo : {std::pair<int, int>{kPinYin, 0}, {kPinYin, 1}, {kXingMa, 0}}) {
    StartWith(mo.first, mo.second);
    sound[mo] = Typed();
  }
  const auto& pinyin = sound[std::make_pair(kPinYin, 0)];
  ASSERT_FALSE(pinyin.at("zhong").empty());
  ASSERT_FALSE(pinyin.at("renmin").empty());
  const struct {
    const char* file;
    int method, order;  // in which the file is used
    bool orderFile;     // a damaged one is kept aside and made again
  } files[] = {
      {"CiZuFlat.igb", kPinYin, 0, false},
      {"pycizudic.idx", kPinYin, 0, false},
      {"py2_3ZiCi1stZuMu.idx", kPinYin, 0, false},
      {"pxcizudic.idx", kXingMa, 0, false},
      {"gbkflat.dic", kPinYin, 1, false},
      {"pykeys.dic", kPinYin, 0, false},
      {"flatAuto.dic", kPinYin, 0, true},
      {"ch2pypz1.bin", kPinYin, 0, false},
      {"ch2py.bin", kPinYin, 0, false},
      {"ch2key.bin", kXingMa, 0, false},
      {"chdicres.bin", kXingMa, 0, false},
      {"sort.dic", kPinYin, 0, false},
  };
  const Damage damages[] = {Damage::kEmpty,    Damage::kTruncated, Damage::kRandom,
                            Damage::kTooLarge, Damage::kDirectory, Damage::kUnreadable};
  for (const auto& f : files) {
    for (Damage d : damages) {
      SCOPED_TRACE(std::string(f.file) + ", " + Name(d));
      Fresh();
      const std::string path = Path(f.file);
      if (!Apply(d, path)) continue;
      const std::string damaged = State(path);
      if (d == Damage::kUnreadable) chmod(path.c_str(), 0);
      m_host.calls.clear();
      StartWith(f.method, f.order);
      EXPECT_EQ(gbInitDone, 1);
      const std::vector<std::string> lines = LinesNaming(f.file);
      EXPECT_EQ(lines.size(), 1u) << "one line names the file";
      for (const std::string& l : lines) {
        const bool says = l.find("is damaged") != std::string::npos ||
                          l.find("cannot be used") != std::string::npos ||
                          l.find("is empty") != std::string::npos ||
                          l.find("is missing") != std::string::npos ||
                          l.find("past the end") != std::string::npos;
        EXPECT_TRUE(says) << l;
        EXPECT_EQ(l.find('\n'), std::string::npos) << l;
      }
      // Typing gives nothing the sound files would not give.
      const auto& want = sound[std::make_pair(f.method, f.order)];
      for (const auto& [keys, got] : Typed())
        for (const std::string& c : got)
          EXPECT_TRUE(lookuptest::Contains(want.at(keys), c)) << keys << " gives " << c;
      // Learning goes on where it can; it never writes the damaged file.
      Add("中国人", f.method);
      dictionary.CloseDictionary();
      if (f.orderFile && d != Damage::kTooLarge && d != Damage::kDirectory &&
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

}  // namespace
