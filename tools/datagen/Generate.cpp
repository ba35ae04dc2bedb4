/*
 * Runs the whole generator in one call. GenerateFiles loads the sources and builds the model, then
 * runs every builder into one FileSet, pads three short lists, checks the invariants, and adds the
 * lexicon sums file last, so the sums cover the final padded bytes. WriteFiles writes each image
 * to a ".tmp" file and renames it over the target. WriteShippedSums reads the shipped dictionaries
 * already on disk and writes their sums through WriteFiles.
 */
#include "tools/datagen/Generate.h"

#include <cstdio>
#include <memory>

#include "engine/formats/CharDictFormat.h"
#include "engine/formats/LexiconSums.h"
#include "tools/datagen/Sources.h"

namespace datagen {

const char* const kGeneratedFiles[] = {"CiZuFlat.igb",    "pycizudic.idx", "py2_3ZiCi1stZuMu.idx",
                                       "pxcizudic.idx",   "chdicres.bin",  "pykeys.dic",
                                       "gbkflat.dic",     "ch2pypz1.bin",  "ch2pypz2.bin",
                                       "ch2key.bin",      "ch2py.bin",     "chndic2.bin",
                                       "sort.dic",        "py_1key.dic",   "bihuaku.bin",
                                       "gbk2b5.bin",      "b5gbk.bin",     "vmodewords.dic",
                                       lexsums::kFileName};
// The count is taken from the array's own size, so adding a name to kGeneratedFiles updates it.
const int kGeneratedFileCount =
    static_cast<int>(sizeof kGeneratedFiles / sizeof kGeneratedFiles[0]);

namespace {

// The engine refuses these lists below 100 bytes; a tiny list (a fixture)
// is grown with zero bytes after its end, which every reader stops at.
void PadToLoaderMinimum(FileSet& files) {
  for (const char* name : {"pykeys.dic", "gbkflat.dic", "chdicres.bin"}) {
    // operator[] inserts an empty image when a builder made none, so all three names exist after
    // this loop, each at least the minimum length.
    std::string& img = files[name];
    if (img.size() < chardict::kMinFileBytes) img.resize(chardict::kMinFileBytes, '\0');
  }
}

// The sums of the lexicon as generated: a set kvr recognises as written
// together, and in which it can tell a damaged file from the others.
void AddLexiconSums(FileSet& files) {
  lexsums::Sums sums;
  for (const std::string& name : lexsums::SetFiles()) {
    const auto it = files.find(name);
    // A set file that no builder produced is left out of the sums rather than failing the run.
    if (it == files.end()) continue;
    sums.push_back(lexsums::EntryOf(name, reinterpret_cast<const uint8_t*>(it->second.data()),
                                    it->second.size()));
  }
  files[lexsums::kFileName] = lexsums::Write(sums);
}

struct FileClose {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

// Only a load or model failure stops early. The builders all run even after one reports an error,
// so a single run collects every problem.
bool GenerateFiles(const Options& opt, const PhraseFloors& floors, FileSet& files, Report& report) {
  Inputs in;
  std::string error;
  if (!LoadInputs(opt, in, error)) {
    report.errors.push_back(error);
    return false;
  }
  Model model;
  if (!model.Build(in, error)) {
    report.errors.push_back(error);
    return false;
  }
  BuildPinyinCharFiles(model, files, report);
  BuildShapeCodeFiles(model, files, report);
  BuildPhraseFiles(model, floors, files, report);
  BuildBig5Files(in, files, report);
  BuildVModeFile(in, files, report);
  PadToLoaderMinimum(files);
  CheckInvariants(files, report);
  AddLexiconSums(files);
  return report.errors.empty();
}

bool WriteFiles(const std::string& outDir, const FileSet& files, std::string& error) {
  for (const auto& kv : files) {
    const std::string path = outDir + "/" + kv.first;
    const std::string tmp = path + ".tmp";
    {
      std::unique_ptr<FILE, FileClose> f(std::fopen(tmp.c_str(), "wb"));
      // fflush makes a write error that is still buffered show up here, before the file is renamed
      // into place.
      if (!f || std::fwrite(kv.second.data(), 1, kv.second.size(), f.get()) != kv.second.size() ||
          std::fflush(f.get()) != 0) {
        error = "cannot write " + tmp;
        // The partial temporary file is deleted. Images renamed earlier in the loop stay written.
        std::remove(tmp.c_str());
        return false;
      }
    }
    // The inner scope has already closed the file, so the rename moves complete bytes over the old
    // image.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
      error = "cannot rename " + tmp + " to " + path;
      std::remove(tmp.c_str());
      return false;
    }
  }
  return true;
}

bool WriteShippedSums(const std::string& dir, std::string& error) {
  lexsums::Sums sums;
  for (const std::string& name : lexsums::ShippedFiles()) {
    std::string bytes;
    if (!ReadWholeFile(dir + "/" + name, bytes)) {
      error = "cannot read " + dir + "/" + name;
      return false;
    }
    sums.push_back(
        lexsums::EntryOf(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
  // A one-entry FileSet sends the sums through the same temporary-file-and-rename path.
  return WriteFiles(dir, {{lexsums::kShippedFileName, lexsums::Write(sums, lexsums::kShipped)}},
                    error);
}

}  // namespace datagen
