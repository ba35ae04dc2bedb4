// The installation's sequence and its file moves. The start-up edits and
// the launch scripts are in StartupEdits.cpp.
#include "installer/Installation.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "base/CString.h"
#include "base/RegularFile.h"
#include "framework/ImageLoad.h"
#include "framework/SysUtil.h"
#include "framework/internal/PlatformRoot.h"
#include "installer/FileWork.h"
#include "installer/InstallOps.h"
#include "installer/InstallTexts.h"
#include "installer/PackageManifest.h"
#include "installer/ProgramFolder.h"
#include "installer/StagedPackage.h"

namespace installer {
namespace {

// The files without which kvr cannot run: a distribution that lacks one has
// been emptied by an earlier run (or is broken), and installing from it
// would only delete what is installed. The lexicon comes whole with every
// package: without it, answering No to keeping the old one would leave no
// lexicon at all, or part of the old one beside part of the new.
constexpr const char* kRequiredFiles[] = {
    "kvr",           "gbkflat.dic",   "pykeys.dic",          "CiZuFlat.igb",
    "pycizudic.idx", "pxcizudic.idx", "py2_3ZiCi1stZuMu.idx"};

// Dictionaries the engine derives at run time, with their fuzzy-pinyin
// variants: a reinstallation removes them so the engine rebuilds them from
// the new files (and the learned and manual character orders start anew).
constexpr const char* kDerivedDictionaries[] = {"pykeys.dic", "gbkflat.dic", "flatAuto.dic",
                                                "flatAdjust.dic"};

// The lexicon, installed or kept as one set, never mixed: the phrase store
// and every file that points into it by byte offset. The indexes name its
// phrases; the association maps hold phrase references too. An index or a
// map of one store beside another store names the wrong phrases (or none:
// the engine refuses it). The engine saves these files together and lists
// each one's size and checksum in ciku.sums, which comes last: it must
// describe the files beside it, never a set on its way in.
constexpr const char* kLexiconSet[] = {"CiZuFlat.igb",  "pycizudic.idx", "py2_3ZiCi1stZuMu.idx",
                                       "pxcizudic.idx", "depend1.map",   "depend2.map",
                                       kLexiconSumsName};

bool IsLexiconFile(const char* name) {
  for (const char* part : kLexiconSet)
    if (strcasecmp(name, part) == 0) return true;
  return false;
}

// One step of the moves: files in order, then the progress it reaches (0:
// the bar stays).
struct MoveStep {
  std::vector<const char*> files;
  int progress;
};

const std::vector<MoveStep>& DataSteps() {
  static const std::vector<MoveStep> steps = {
      {{"sort.dic"}, 20},
      {{"readme2.igb", "readme3.igb", "morvelui.ini", "tips.txt", "cikuguide.txt"}, 25},
      {{"ChnBmp.bin"}, 30},
      {{"keymap.bmp", "keymapPY.bmp", "keymapPYStd.bmp", "keymapSP.bmp", "keymapSPStd.bmp",
        "keymapSP1.bmp", "keymapSPStd1.bmp", "keymapSP2.bmp", "keymapSPStd2.bmp"},
       35},
  };
  return steps;
}

// The per-character files and the guides; the shape-code dictionaries
// (ch2key.bin, chdicres.bin) and the phrase map chndic2.bin are the
// engine's too.
const std::vector<const char*>& CharacterFiles() {
  static const std::vector<const char*> files = {
      "ch2py.bin",        "ch2pypz1.bin",       "ch2pypz2.bin",       "bihuaku.bin",
      "vmodewords.dic",   "gbk2b5.bin",         "b5gbk.bin",          "fccdic.bin",
      "ch2key.bin",       "chdicres.bin",       "chndic2.bin",        "kivraguide.htm",
      "KVRGUIDE.HTM",     "KVREditGuide.htm",   "belquinguide.htm",   "input_samples.htm",
      "input_assist.htm", "fast_steps.htm",     "pinyin_pinxing.htm", "xingmaguide.htm",
      "xingmajiyi.htm",   "kuai_jian.htm",      "Kvr_pane.bmp",       "kvr_prompt.bmp",
      "welcome_kvr.jpg",  "Welcome_belquin.jpg"};
  return files;
}

template <class... Strings>
std::string Formatted(const char* format, const Strings&... args) {
  char buf[2048];
  std::snprintf(buf, sizeof buf, format, std::string(args).c_str()...);
  return buf;
}

// The box of a package that lacks several files: they are named in the
// folder that holds them all (the distribution's, or the package's), the
// first few of them and how many more.
std::string MissingFilesRefusal(const std::vector<std::string>& missing,
                                const std::string& progDir) {
  const std::string prefix = std::string(kDistFolder) + "/";
  const bool allInDist = std::all_of(missing.begin(), missing.end(), [&](const std::string& p) {
    return p.compare(0, prefix.size(), prefix) == 0;
  });
  const std::string folder =
      allInDist ? progDir + kDistFolder : progDir.substr(0, progDir.size() - 1);
  std::string names;
  const size_t named = std::min(missing.size(), static_cast<size_t>(texts::kMissingNamed));
  for (size_t i = 0; i < named; ++i) {
    if (i) names += ", ";
    names += allInDist ? missing[i].substr(prefix.size()) : missing[i];
  }
  const std::string count = std::to_string(missing.size());
  if (named == missing.size()) return Formatted(texts::kPackageFilesMissing, folder, count, names);
  return Formatted(texts::kPackageFilesMissingMore, folder, count, names,
                   std::to_string(missing.size() - named));
}

// The box that refuses a package its manifest does not vouch for.
std::string PackageRefusal(const PackageCheck& check, const std::string& progDir) {
  const std::string file = progDir + check.file;
  switch (check.fault) {
    case PackageFault::kNone: return "";
    case PackageFault::kNoManifest: return Formatted(texts::kNoManifest, check.file);
    case PackageFault::kBadManifest:
      return Formatted(texts::kBadManifest, check.file, std::to_string(check.line));
    case PackageFault::kMissing: {
      if (check.missing.size() > 1) return MissingFilesRefusal(check.missing, progDir);
      // Named in the folder that lacks it: the distribution's, or the
      // package's own beside it.
      const size_t slash = file.rfind('/');
      const std::string prefix = std::string(kDistFolder) + "/";
      if (check.file.compare(0, prefix.size(), prefix) == 0)
        return Formatted(texts::kIncompleteDistribution, progDir + kDistFolder,
                         check.file.substr(prefix.size()));
      return Formatted(texts::kIncompleteDistribution, file.substr(0, slash),
                       file.substr(slash + 1));
    }
    case PackageFault::kFolder: return Formatted(texts::kPackageFolder, file);
    case PackageFault::kNotFile: {
      for (const texts::NotAFileText& t : texts::kNotAFileTexts)
        if (t.type == check.fileType) return Formatted(t.text, file);
      return Formatted(texts::kPackageNotAFile, file);
    }
    case PackageFault::kLink: return Formatted(texts::kPackageLink, file);
    case PackageFault::kUnlisted: return Formatted(texts::kPackageFileUnlisted, file);
    case PackageFault::kSize:
      return Formatted(texts::kPackageFileSize, file, std::to_string(check.foundBytes),
                       std::to_string(check.wantBytes));
    case PackageFault::kChanged: return Formatted(texts::kPackageFileChanged, file);
    case PackageFault::kUnreadable:
      return Formatted(texts::kPackageFileUnreadable, file, check.detail);
  }
  return "";
}

// The distribution's entry for name, found without regard to case; empty
// when there is none.
std::string EntryFor(const std::string& dir, const char* name) {
  return std::string(GetMatchingRealFileNameForCaseInSensitiveName(dir.c_str(), name));
}

// name ends in "." + extension (without case) and has at least one
// character before the dot.
bool HasExtension(const char* name, const char* extension) {
  const size_t n = std::strlen(name), e = std::strlen(extension);
  return n > e + 1 && name[n - e - 1] == '.' && strcasecmp(name + n - e, extension) == 0;
}

// Whether the exchange of the two folders failed as a refusal of the
// exchange itself, which moves nothing: the kernel lacks the call
// (ENOSYS), the file system lacks the flag (EINVAL, EOPNOTSUPP), or the
// old folder lies where a rename cannot reach it in one step (EXDEV: an
// overlay root whose lower layer holds it, as in containers and live
// systems). Then the file-by-file way under the marker is taken. Any other
// failure (no room, an I/O error, no permission) would fail the slow way
// too, half done: the installation fails with the old folder whole.
bool ExchangeRefused(int err) {
  return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// The English detail of a package's fault, for the terminal beside the box;
// every missing file on a line of its own.
void PrintFaultDetail(const PackageCheck& check) {
  if (check.missing.size() > 1) {
    for (const std::string& path : check.missing)
      std::fprintf(stderr, "kvrsetup: %s: %s\n", path.c_str(), check.detail.c_str());
    return;
  }
  std::fprintf(stderr, "kvrsetup: %s: %s%s\n", check.file.c_str(), check.detail.c_str(),
               check.line ? (" (line " + std::to_string(check.line) + ")").c_str() : "");
}

}  // namespace

std::string IncompleteDistribution(const std::string& progDir,
                                   std::vector<ManifestEntry>* checked) {
  const std::string dist = progDir + kDistFolder;
  // The manifest first: a package that an installation emptied, or that a
  // run killed while emptying it left half full, is told as such, with the
  // files it lacks.
  const PackageCheck check = CheckPackage(progDir, checked);
  if (check.fault != PackageFault::kNone) {
    PrintFaultDetail(check);
    return PackageRefusal(check, progDir);
  }
  // Then the files kvr cannot run without, which a manifest could leave
  // out.
  for (const char* name : kRequiredFiles) {
    if (EntryFor(dist, name).empty()) {
      if (checked) checked->clear();
      return Formatted(texts::kIncompleteDistribution, dist, std::string(name));
    }
  }
  return "";
}

CInstallation::CInstallation(InstallChoice choice, IInstallHost& host, IInstallOps& ops)
    : m_choice(std::move(choice)), m_host(host), m_ops(ops) {}

CInstallation::~CInstallation() = default;

std::string CInstallation::SourceDir() const { return m_staged ? m_staged->Dir() : DistDir(); }

std::string CInstallation::DistDir() const { return m_choice.progDir + "Kivra_DistributionFiles"; }

std::string CInstallation::BinDirOnDisk() const {
  return m_choice.allUsers ? afc::UnderPlatformRoot(m_choice.binDir.c_str()) : m_choice.binDir;
}

std::string CInstallation::InstallDir() const { return BinDirOnDisk() + "/Kivra"; }

void CInstallation::Failed(const std::string& error) {
  std::fprintf(stderr, "kvrsetup: %s\n", error.c_str());
  m_errors.push_back(error);
}

bool CInstallation::Refuse(const std::string& text) {
  // As the refusal at start: the box, and the same words on the terminal.
  std::fprintf(stderr, "kvrsetup: %s\n", text.c_str());
  ShowOutcome(text, false);
  return true;
}

void CInstallation::ShowOutcome(const std::string& text, bool installed) {
  m_outcome = installed ? Outcome::kInstalled : Outcome::kNotInstalled;
  m_host.ShowMessage(text);
}

bool CInstallation::Refused() {
  if (m_choice.allUsers && !m_choice.root) return Refuse(texts::kAllUsersNeedsRoot);
  // What a run that was cut short left goes first, whatever this run finds.
  RemoveLeftoverStaging(BinDirOnDisk());
  if (InstallPathName().size() >= kInstallPathBytes)
    return Refuse(Formatted(texts::kPathTooLong, InstallPathName()));
  if (const std::string refusal = IncompleteDistribution(m_choice.progDir, &m_checked);
      !refusal.empty())
    return Refuse(refusal);
  return false;
}

bool CInstallation::StageFiles() {
  if (m_afterCheck) m_afterCheck();
  m_staged = std::make_unique<CStagedPackage>();
  PackageCheck fault;
  std::string error;
  if (m_staged->Stage(m_choice.progDir, m_checked, BinDirOnDisk(), &fault, &error)) return true;
  m_staged.reset();
  if (fault.fault != PackageFault::kNone) {
    // Changed since the check: refused as it would have been at start.
    PrintFaultDetail(fault);
    Refuse(PackageRefusal(fault, m_choice.progDir));
    return false;
  }
  Failed(error);
  ShowOutcome(texts::kFailed, false);
  return false;
}

void CInstallation::EmptyPackage() {
  if (!m_staged) return;
  // What could not be removed stays in the package; the installation is
  // whole all the same (a package on a read-only medium installs too).
  for (const std::string& rel : m_fromPackage) {
    std::string error;
    if (!m_staged->RemoveFromPackage(rel, &error))
      std::fprintf(stderr, "kvrsetup: %s\n", error.c_str());
  }
  m_fromPackage.clear();
}

bool CInstallation::EnsureInstallDir(const std::string& path, bool* made, std::string* error) {
  if (!EnsureDirectory(m_ops, path, made, error)) return false;
  // An installation for all users is root's: a folder of it that another
  // user owns (an earlier installation moved the package's files with
  // their owner) would let him replace the programs every user runs.
  struct stat st {};
  if (m_choice.allUsers && geteuid() == 0 && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
      (st.st_uid != 0 || st.st_gid != 0) && m_ops.Lchown(path.c_str(), 0, 0) != 0) {
    *error = path + ": cannot give it to root: " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string CInstallation::TargetDir() const { return m_newDir.empty() ? InstallDir() : m_newDir; }

bool CInstallation::StartNewFolder() {
  const std::string old = InstallDir();
  struct stat ls {
  }, st{};
  m_oldExists = lstat(old.c_str(), &ls) == 0;
  if (!m_oldExists && errno != ENOENT) {
    Failed(old + ": " + std::strerror(errno));
    ShowOutcome(texts::kCannotMakeDir, false);
    return false;
  }
  // A link there (to a folder elsewhere) stays a link: the files go into
  // the folder it names, one by one.
  if (m_oldExists && (stat(old.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
    Failed(old + ": is not a directory");
    ShowOutcome(texts::kCannotMakeDir, false);
    return false;
  }
  m_oldIsLink = m_oldExists && S_ISLNK(ls.st_mode);
  m_newMode = m_oldExists ? (st.st_mode & 0777 & ~mode_t(022)) : kDirMode;
  // Built private, given its mode when it is whole.
  const std::string dir = m_staged->Dir() + "/Kivra";
  std::string error;
  if (m_ops.Mkdir(dir.c_str(), 0700) != 0) {
    Failed(dir + ": cannot make the folder: " + std::strerror(errno));
    ShowOutcome(texts::kFailed, false);
    return false;
  }
  // What the installation keeps of the old folder (the profile, the
  // lexicon, what the user put there) is copied first; the steps then
  // remove and replace in the copy what they did in place.
  if (m_oldExists && !CopyFolderInto(old, dir, &error)) {
    Failed(error);
    ShowOutcome(texts::kFailed, false);
    return false;
  }
  m_newDir = dir;
  if (!m_oldExists && !EnsureInstallDir(m_newDir + "/doc", nullptr, &error)) Failed(error);
  if (!EnsureInstallDir(m_newDir + "/res", nullptr, &error)) {
    Failed(error);
    ShowOutcome(texts::kCannotMakeDir, false);
    return false;
  }
  return true;
}

bool CInstallation::PutNewFolderInPlace() {
  const std::string old = InstallDir(), built = m_newDir;
  m_newDir.clear();
  std::string error;
  if (!SetModeNoFollow(m_ops, built, m_newMode, &error) || !SyncFolders(built, &error) ||
      !SyncFolder(m_staged->Dir(), &error)) {
    Failed(error);
    return false;
  }
  if (!m_oldExists || !m_oldIsLink) {
    // One step: the program folder is the old one until it is the new one.
    const int swapped = m_oldExists ? m_ops.Exchange(built.c_str(), old.c_str())
                                    : m_ops.Rename(built.c_str(), old.c_str());
    if (swapped == 0) {
      if (!SyncFolder(BinDirOnDisk(), &error)) Failed(error);
      return true;
    }
    if (!m_oldExists || !ExchangeRefused(errno)) {
      Failed(built + ": cannot put it in place of " + old + ": " + std::strerror(errno));
      return false;
    }
  }
  // A file system that cannot swap two folders, or a link at the program
  // folder's place: file by file, under the marker.
  if (!EnsureInstallDir(old, nullptr, &error)) {
    Failed(error);
    return false;
  }
  return MoveIntoPlace(m_ops, built, old, &m_errors);
}

bool CInstallation::Stopped() {
  if (!m_host.StopAsked()) return false;
  std::fprintf(stderr, "kvrsetup: asked to end before anything was installed; nothing changed\n");
  m_newDir.clear();
  m_fromPackage.clear();
  m_staged.reset();
  return true;
}

int CInstallation::InstallApp() {
  m_installed = false;
  if (Refused() || Stopped()) return 0;
  if (!StageFiles() || Stopped()) return 0;
  if (!StartNewFolder()) {
    m_newDir.clear();
    m_staged.reset();
    return 0;
  }
  if (Stopped()) return 0;
  m_errors.clear();  // a doc directory that could not be made is no failure
  m_startupWarned = false;
  m_host.HideWizardButtons();
  const uint32_t start = m_host.NowSec();
  // A new folder that is not whole (a move failed) never takes the old
  // one's place: the installation stays as it was, and so does the package.
  // Up to the swap everything happened in the staging folder: a stop asked
  // for by then leaves the system as it was.
  const int built = InstallFiles();
  if (Stopped()) return 0;
  int ok = built && PutNewFolderInPlace();
  m_newDir.clear();
  if (ok)
    EmptyPackage();
  else
    m_fromPackage.clear();
  // The old folder went into the staging folder, and goes with it.
  m_staged.reset();
  // A start-up file that could not be edited leaves the program usable: the
  // user was told how to start it (EditStartupFiles), and the outcome says
  // that it is installed.
  if (ok && m_choice.editStartup) EditStartupFiles();
  // The scripts are written whatever the outcome: the files that did move
  // are started by them.
  const std::string bin = BinDirOnDisk();
  if (!CreateBinKvrScript(bin + "/kvr")) ok = 0;
  if (!CreateBinKvrScript(bin + "/kivra")) ok = 0;
  if (!CreateBinKvrXTerm(bin + "/kvrterm")) ok = 0;
  while (m_host.NowSec() - start < kMinInstallSeconds) m_host.SleepSec(1);
  Progress(100);
  const bool installed = ok && m_errors.empty();
  m_installed = installed;
  ShowOutcome(!installed        ? texts::kFailed
              : m_startupWarned ? texts::kInstalledWithWarning
                                : texts::kSucceeded,
              installed);
  return 1;
}

// Whether the installed lexicon may hold what its user learned: its pinyin
// index is in the weighted form learning works in, and it is not the very
// lexicon this package installs (a reinstallation of the same package finds
// its own shipped files, which learned nothing). A part the installation
// lacks is no sign of learning (not every lexicon has every index); a part
// it has that the package does not ship, or ships otherwise, is.
bool CInstallation::LexiconLearned() const {
  if (!PathExists(TargetDir() + "/CiZuFlat.igb")) return false;
  const int fd = regularfile::Open((TargetDir() + "/pycizudic.idx").c_str(),
                                   regularfile::Links::kFollow, nullptr);
  if (fd < 0) return false;
  unsigned char first = 0;
  const ssize_t n = read(fd, &first, 1);
  close(fd);
  if (n != 1 || !(first & 0x80)) return false;
  for (const char* name : kLexiconSet) {
    std::string shipped, installed;
    if (!ReadWholeFile(TargetDir() + "/" + name, &installed)) continue;
    const std::string entry = EntryFor(SourceDir(), name);
    if (entry.empty() || !ReadWholeFile(SourceDir() + "/" + entry, &shipped)) return true;
    if (installed != shipped) return true;
  }
  return false;
}

void CInstallation::AskAboutOldLexicon() {
  m_keepLexicon = false;
  if (!LexiconLearned()) return;
  // Only an explicit No gives up what the user's lexicon learned.
  m_keepLexicon = m_host.AskYesNo(m_choice.kvrRunsOn ? texts::kKeepOldLexiconKvrRuns
                                                     : texts::kKeepOldLexicon) != 7;
}

void CInstallation::RemoveDerivedDictionaries() {
  for (const char* name : kDerivedDictionaries) {
    // The file itself and its sixteen variants: the engine names a variant
    // by four digits, one a fuzzy pair; "0000" is not written by it but may
    // be left from elsewhere.
    for (int bits = -1; bits < 16; ++bits) {
      std::string path = TargetDir() + "/" + name;
      if (bits >= 0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%d%d%d%d", (bits >> 3) & 1, (bits >> 2) & 1,
                      (bits >> 1) & 1, bits & 1);
        path += digits;
      }
      if (m_ops.Unlink(path.c_str()) != 0 && errno != ENOENT)
        Failed(path + ": cannot remove it: " + std::strerror(errno));
    }
  }
}

int CInstallation::InstallFiles() {
  const size_t errorsBefore = m_errors.size();
  Progress(10);
  AskAboutOldLexicon();
  // dics.sums lists the sums of the shipped dictionaries: the old one goes
  // before any of them moves and the new one comes after all, so that an
  // installation cut short leaves none (kvr then judges them by content)
  // rather than sums of one package beside files of another.
  RemoveIfThere(TargetDir() + "/" + kShippedSumsName);
  RemoveDerivedDictionaries();
  for (const char* name : {"pykeys.dic", "gbkflat.dic", "py_1key.dic", "Jux.rc", "resource.h"})
    InstallAFile(name);
  CopyFiles("res", nullptr);
  // The Chinese X fonts kvr draws with, and the notices of the data.
  for (const char* dir : {"fonts", "licenses"}) {
    if (!IsDirectory(SourceDir() + "/" + dir)) continue;
    std::string error;
    if (EnsureInstallDir(TargetDir() + "/" + dir, nullptr, &error))
      CopyFiles(dir, nullptr);
    else
      Failed(error);
  }
  Progress(15);
  for (const MoveStep& step : DataSteps()) {
    for (const char* name : step.files) InstallAFile(name);
    Progress(step.progress);
  }
  if (m_keepLexicon)
    DropShippedLexicon();
  else
    InstallLexicon();
  Progress(45);
  for (const char* name : CharacterFiles()) InstallAFile(name);
  InstallAFile(kShippedSumsName);
  Progress(50);
  InstallAFile("KivramonteDemo.exe");
  Progress(55);
  Progress(65);
  Progress(70);
  for (const char* name : {"FAQ4DisplayHanzi.igb", "readme2hb.igb", "kvr"}) InstallAFile(name);
  for (const char* extension : {"htm", "jpg", "igb", "txt"}) CopyFiles(nullptr, extension);
  Progress(80);
  return m_errors.size() == errorsBefore ? 1 : 0;
}

void CInstallation::RemoveIfThere(const std::string& path) {
  if (m_ops.Unlink(path.c_str()) != 0 && errno != ENOENT)
    Failed(path + ": cannot remove it: " + std::strerror(errno));
}

void CInstallation::DropShippedLexicon() {
  // The package is emptied whatever is installed: the lexicon it ships,
  // which the user chose not to install over the learned one, goes too.
  for (const char* name : kLexiconSet) {
    const std::string entry = EntryFor(SourceDir(), name);
    if (!entry.empty()) m_fromPackage.push_back(entry);
  }
}

void CInstallation::InstallLexicon() {
  // The store first, then what points into it; a part of the old set that
  // the package does not ship goes, or it would point into the new store.
  // The old sums go before any file moves: cut short between two moves,
  // the installation would otherwise list the old files' sums beside new
  // files of the same size, and kvr would call them damaged.
  RemoveIfThere(TargetDir() + "/" + kLexiconSumsName);
  for (const char* name : kLexiconSet) {
    if (EntryFor(SourceDir(), name).empty())
      RemoveIfThere(TargetDir() + "/" + name);
    else
      InstallAFile(name);
  }
}

int CInstallation::InstallAFile(const char* name) {
  const std::string entry = EntryFor(SourceDir(), name);
  if (entry.empty()) return 1;  // not shipped: nothing to install
  std::string error;
  if (!MoveFileOver(m_ops, SourceDir() + "/" + entry, TargetDir() + "/" + entry, &error)) {
    Failed(error);
    return 0;
  }
  m_fromPackage.push_back(entry);
  return 1;
}

int CInstallation::CopyFiles(const char* subdir, const char* extension) {
  const std::string part = subdir ? std::string("/") + subdir : std::string();
  const std::string from = SourceDir() + part;
  DIR* dir = opendir(from.c_str());
  if (!dir) return 1;
  std::vector<std::string> names;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    if (extension && !HasExtension(e->d_name, extension)) continue;
    // The sweep by extension would take the store of a lexicon the user
    // keeps (CiZuFlat.igb) after all.
    if (!subdir && m_keepLexicon && IsLexiconFile(e->d_name)) continue;
    names.push_back(e->d_name);
  }
  closedir(dir);
  int ok = 1;
  for (const std::string& name : names) {
    // Directories at the top level are not files of the installation.
    if (!subdir && IsDirectory(from + "/" + name)) continue;
    std::string error;
    if (!MoveFileOver(m_ops, from + "/" + name, TargetDir() + part + "/" + name, &error)) {
      Failed(error);
      ok = 0;
    } else {
      m_fromPackage.push_back(subdir ? std::string(subdir) + "/" + name : name);
    }
  }
  return ok;
}

}  // namespace installer
