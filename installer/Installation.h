// Installation.h: what leaving the wizard's last page does. CInstallation
// copies the distribution into a private staging folder and checks the
// copies against the manifest the package was checked against
// (StagedPackage.h), builds the new install directory beside the old one
// (a copy of what the old one keeps, the copies renamed into it), swaps it
// in whole (ProgramFolder.h: a cut-short run leaves the old folder or the
// new one, never a mix) and removes what it installed from the package
// (which is emptied as if its files were moved), edits
// the X start-up files (unless the user does that himself), writes the
// launch scripts kvr, kivra and kvrterm into the bin directory and reports
// the outcome. The wizard (CMainDlg) builds one from its choices; tests
// build one over a scratch tree.
//
// Paths: the bin directory is named as the installed system sees it
// ("/usr/bin" for all users, $HOME for one user) and that is what the
// scripts say; for all users it lies under afc::PlatformRoot() on disk, so
// tests stage a system of their own. The per-user files follow HOME.
//
// Nothing is changed when the distribution lacks kvr, its dictionaries or
// its lexicon (a second run from an emptied distribution must not delete
// the installed dictionaries), when a file of it is missing, of another
// size or changed against the package's manifest (PackageManifest.h),
// when the install path is too long, or when a user other than root
// installs for all users; nor when a file of the package changed between
// that check and the copy (the copy is what is checked, and installed).
// Every installed file is a new file of the installer's user: an
// installation for all users is root's (programs 0755, data 0644,
// folders 0755, a folder of it another user owns taken back), a one-user
// installation that user's, whoever owns the package's files and however
// they are linked. The lexicon (the phrase store and the indexes
// and maps that point into it) is installed or kept as one set. Every
// failed move, removal or write of the program's files or scripts makes
// the outcome a failure; a start-up file that could not be edited (or that the system
// does not have) is a warning: the program is installed and usable, and
// the user is told how to start it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "installer/PackageManifest.h"

namespace installer {

class IInstallOps;
class CStagedPackage;

// What the installation asks of the wizard around it.
class IInstallHost {
 public:
  virtual ~IInstallHost() = default;
  // Moves the progress bar (0 to 100) and redraws it.
  virtual void SetProgress(int percent) = 0;
  // Hides Next, Back, Cancel and the title while the files move.
  virtual void HideWizardButtons() = 0;
  // A Yes/No box with a UTF-8 text: 6 Yes, 7 No, 2 Escape.
  virtual int AskYesNo(const std::string& text) = 0;
  // An OK box with a UTF-8 text.
  virtual void ShowMessage(const std::string& text) = 0;
  // Seconds of a monotonic clock, and a pause: the installation lasts at
  // least kMinInstallSeconds.
  virtual uint32_t NowSec() = 0;
  virtual void SleepSec(unsigned seconds) = 0;
  // Whether the user asked kvrsetup to end (a terminating signal, which the
  // wizard's loop acts on once the installation returns). Asked between the
  // steps that only build in the staging folder: a stop there changes
  // nothing. Once the folders move the installation goes to its end.
  virtual bool StopAsked() { return false; }
};

// The installation takes at least this long, so the user sees it happen.
constexpr uint32_t kMinInstallSeconds = 5;
// gszInstallPathName holds this many bytes with its NUL.
constexpr size_t kInstallPathBytes = 256;

// The refusal of a package (UTF-8; progDir is kvrsetup's directory, ending
// in '/') that lacks one of the files kvr cannot run without, or that its
// manifest does not vouch for (a file missing, of another size or changed,
// the manifest missing or broken); it names the file. "" for a whole
// package. kvrsetup asks this before anything else, and the installation
// again before it changes anything. When the package passes and checked
// is not null, *checked gets its manifest's entries.
std::string IncompleteDistribution(const std::string& progDir,
                                   std::vector<ManifestEntry>* checked = nullptr);

// The wizard's choices.
struct InstallChoice {
  std::string progDir;  // kvrsetup's directory, ending in '/'
  std::string binDir;   // "/usr/bin" or $HOME, as the system names it
  bool allUsers = true;
  bool editStartup = true;  // check box 191 off
  int sysType = 0;          // gSysType; 2 is Red Flag Linux
  bool root = true;         // run by root: only root installs for all users
  // A kvr of an installation runs on (the user did not end it): the old
  // lexicon's question says what No means to it.
  bool kvrRunsOn = false;
};

class CInstallation {
 public:
  // host and ops are borrowed and outlive the object.
  CInstallation(InstallChoice choice, IInstallHost& host, IInstallOps& ops);
  ~CInstallation();
  CInstallation(const CInstallation&) = delete;
  CInstallation& operator=(const CInstallation&) = delete;

  // The whole installation; 1 when it ran (the outcome was shown), 0 when
  // it was refused, the install directory could not be made, or the host
  // asked to stop before anything moved into place (said on stderr; the
  // staging folder is removed, nothing is changed).
  int InstallApp();
  // Removes the derived dictionaries and moves the files into place; 1
  // when every move succeeded. During InstallApp the files come from the
  // staging folder and go into the new folder built there; otherwise from
  // the distribution directory into the install directory.
  int InstallFiles();
  // Moves one file (found without regard to case, installed under its own
  // name); 1 when moved or absent.
  int InstallAFile(const char* name);
  // Moves every entry of a subdirectory (extension null) or every
  // top-level entry with the extension; 1 when all moved.
  int CopyFiles(const char* subdir, const char* extension);
  // The launch scripts; 1 when written.
  int CreateBinKvrScript(const std::string& path);
  int CreateBinKvrXTerm(const std::string& path);
  // The X start-up edits; 1 when done.
  int ModifyUserHomeShellInitFile();
  int ModifyRedflagSys();
  int ModifyXimScript();

  // "<progDir>Kivra_DistributionFiles".
  std::string DistDir() const;
  // The bin directory and the install directory as they are on disk.
  std::string BinDirOnDisk() const;
  std::string InstallDir() const;
  // The install path as the scripts name it ("<binDir>/Kivra").
  std::string InstallPathName() const { return m_choice.binDir + "/Kivra"; }
  // Whether the user kept the old lexicon (after InstallFiles).
  bool KeptOldLexicon() const { return m_keepLexicon; }
  // What failed, one line a failure.
  const std::vector<std::string>& Errors() const { return m_errors; }
  // Whether the start-up edits were left undone (after InstallApp).
  bool StartupWarned() const { return m_startupWarned; }
  // Whether the program is installed and usable (after InstallApp): false
  // when the installation was refused, could not start or failed. kvrsetup
  // exits with status 1 when it is false.
  bool Installed() const { return m_installed; }
  // What the box the installation shows last says, once it shows it (a
  // refusal, a failure, the outcome): kvrsetup's status when a signal ends
  // it there.
  enum class Outcome { kNone, kNotInstalled, kInstalled };
  Outcome ShownOutcome() const { return m_outcome; }

  // Test seam: run between the installation's check of the package and
  // its copy of the files, as a user changing the package would.
  void SetAfterPackageCheckForTest(std::function<void()> hook) { m_afterCheck = std::move(hook); }

 private:
  bool Refused();
  // The host asked to stop: said on stderr; what was built is dropped.
  bool Stopped();
  // Shows the refusal and writes it to stderr; true.
  bool Refuse(const std::string& text);
  // Shows a box that ends the installation (UTF-8 text).
  void ShowOutcome(const std::string& text, bool installed);
  // Copies and checks the distribution; false (told) when refused or failed.
  bool StageFiles();
  // The folder the files are installed from: the staging folder.
  std::string SourceDir() const;
  // Removes from the package what was installed from it.
  void EmptyPackage();
  // Makes or takes a folder of the installation (EnsureDirectory) and, for
  // all users, gives root a folder another user owns.
  bool EnsureInstallDir(const std::string& path, bool* made, std::string* error);
  // The folder the steps install into: the new program folder while it is
  // built, else the install directory.
  std::string TargetDir() const;
  // Makes the new program folder in the staging folder with what the old
  // one keeps; false (told) when it cannot.
  bool StartNewFolder();
  // Flushes the new folder and puts it in the old one's place (ProgramFolder.h);
  // false (in Errors) when the old one stays.
  bool PutNewFolderInPlace();
  void AskAboutOldLexicon();
  void RemoveDerivedDictionaries();
  // Removes the package's lexicon when the user kept the installed one.
  void DropShippedLexicon();
  // Installs the package's lexicon set whole in place of the installed one.
  void InstallLexicon();
  void RemoveIfThere(const std::string& path);
  int EditStartupFiles();
  int TryStartupEdits();
  void WarnStartup(const char* format, const std::string& file);
  bool LexiconLearned() const;
  std::string LaunchScript(bool withTerminal) const;
  int WriteScript(const std::string& path, bool withTerminal);
  void Progress(int percent) { m_host.SetProgress(percent); }
  void Failed(const std::string& error);

  InstallChoice m_choice;
  IInstallHost& m_host;  // borrowed
  IInstallOps& m_ops;    // borrowed
  bool m_keepLexicon = false;
  bool m_startupWarned = false;
  bool m_installed = false;
  Outcome m_outcome = Outcome::kNone;
  std::vector<std::string> m_errors;
  std::vector<ManifestEntry> m_checked;      // the manifest the package passed
  std::unique_ptr<CStagedPackage> m_staged;  // while the files go into place
  // Paths under the distribution folder of the package's files that were
  // installed (or left out for a kept lexicon): removed from the package.
  std::vector<std::string> m_fromPackage;
  std::function<void()> m_afterCheck;
  std::string m_newDir;      // the new program folder while it is built
  bool m_oldExists = false;  // an installation (or a folder) was there
  bool m_oldIsLink = false;  // the install directory is a link to a folder
  mode_t m_newMode = 0;      // the new folder's mode once whole
};

// The block of launch lines in ~/.bash_profile, from its begin marker to
// its end marker (each line ending in '\n'); exposed for tests.
std::string ShellInitBlock(const std::string& binDir, bool withXModifiers);
// The head of a ~/.bash_profile the installation makes because there was
// none. bash reads ~/.profile at login only while there is no
// ~/.bash_profile: the new file must not take away what ~/.profile sets
// up, so it sources it. Its comment tells the user that the file is the
// installation's, to delete with it.
constexpr const char kNewShellInitHead[] =
    "# Made by kvrsetup, as there was no ~/.bash_profile: delete this file when you\n"
    "# remove Kivra, unless you have added lines of your own.\n"
    "if [ -f \"$HOME/.profile\" ]; then . \"$HOME/.profile\"; fi\n";
// text with the block put in: an earlier block (begin to end marker) is
// replaced where it stands, else the block is appended; a new file
// (existed false) starts with kNewShellInitHead.
std::string WithShellInitBlock(const std::string& text, bool existed, const std::string& block);

}  // namespace installer
