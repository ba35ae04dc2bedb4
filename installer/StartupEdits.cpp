// The launch scripts and the X start-up edits: ~/.bash_profile for one
// user, /usr/bin/rfinput on Red Flag Linux and the xinput script elsewhere
// for all users. System files are backed up once by copying and rewritten
// through a temporary file, keeping their mode: a failed write leaves the
// original in place.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/SysUtil.h"
#include "framework/internal/PlatformRoot.h"
#include "installer/FileWork.h"
#include "installer/InstallOps.h"
#include "installer/InstallTexts.h"
#include "installer/Installation.h"
#include "installer/XimScriptEdit.h"

namespace installer {
namespace {

constexpr const char gszChangeXModifierCmd[] = "export XMODIFIERS=@im=Kivra\n";
constexpr const char gszChangeGtkIM_ModuleCmd[] = "export GTK_IM_MODULE=xim\n";
constexpr const char gszPath_xinput[] = "/etc/X11/xinit/xinitrc.d/xinput";
constexpr const char kRfinputPath[] = "/usr/bin/rfinput";

constexpr const char kBlockBegin[] = "# >>> Kivra input method (written by kvrsetup) >>>\n";
constexpr const char kBlockEnd[] = "# <<< Kivra input method <<<\n";

// The lines that start kvr: it draws Chinese only from its own X fonts, so
// their directory joins the display's font path first. Without a display
// (a text console, ssh) nothing is started and nothing is printed: bash
// reads ~/.bash_profile at every login.
std::string LaunchLines(const std::string& binDir, bool withXModifiers,
                        const std::string& alsoRun = "") {
  std::string lines;
  if (withXModifiers) lines += gszChangeXModifierCmd;
  lines += gszChangeGtkIM_ModuleCmd;
  lines += "if [ -n \"$DISPLAY\" ]; then\n";
  lines += "  xset +fp " + ShellQuote(binDir + "/Kivra/fonts") + " 2>/dev/null\n";
  lines += "  " + ShellQuote(binDir + "/Kivra/kvr") + " &\n";
  lines += alsoRun;
  lines += "fi\n";
  return lines;
}

// kvrterm's terminal: GNOME's when there is one, else the system's choice
// (x-terminal-emulator on Debian), else xterm.
constexpr const char kTerminalLines[] =
    "  if command -v gnome-terminal >/dev/null 2>&1; then gnome-terminal\n"
    "  elif command -v x-terminal-emulator >/dev/null 2>&1; then x-terminal-emulator\n"
    "  else xterm\n"
    "  fi\n";

std::string Formatted(const char* format, const std::string& a, const std::string& b = "") {
  char buf[1024];
  std::snprintf(buf, sizeof buf, format, a.c_str(), b.c_str());
  return buf;
}

}  // namespace

std::string ShellInitBlock(const std::string& binDir, bool withXModifiers) {
  return std::string(kBlockBegin) + LaunchLines(binDir, withXModifiers) + kBlockEnd;
}

std::string WithShellInitBlock(const std::string& text, bool existed, const std::string& block) {
  const size_t begin = text.find(kBlockBegin);
  if (begin != std::string::npos && (begin == 0 || text[begin - 1] == '\n')) {
    const size_t end = text.find(kBlockEnd, begin);
    if (end != std::string::npos)
      return text.substr(0, begin) + block + text.substr(end + sizeof kBlockEnd - 1);
  }
  std::string out = text;
  if (!existed) out += kNewShellInitHead;
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out + block;
}

std::string CInstallation::LaunchScript(bool withTerminal) const {
  return "#!/bin/sh\n" + LaunchLines(m_choice.binDir, m_choice.sysType != kSysRedFlag,
                                     withTerminal ? kTerminalLines : "");
}

int CInstallation::WriteScript(const std::string& path, bool withTerminal) {
  std::string error;
  // A link at the script's place (to the installed program, say) is
  // replaced, never written through: root would overwrite what it points to.
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && m_ops.Unlink(path.c_str()) != 0) {
    Failed(path + ": cannot remove the link in the way: " + std::strerror(errno));
    return 0;
  }
  if (!WriteFileReplacing(m_ops, path, LaunchScript(withTerminal), kProgramMode, &error) ||
      !SetModeNoFollow(m_ops, path, kProgramMode, &error)) {
    Failed(error);
    return 0;
  }
  return 1;
}

int CInstallation::CreateBinKvrScript(const std::string& path) { return WriteScript(path, false); }

int CInstallation::CreateBinKvrXTerm(const std::string& path) { return WriteScript(path, true); }

int CInstallation::ModifyUserHomeShellInitFile() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    Failed("HOME is not set: ~/.bash_profile was not changed");
    return 0;
  }
  const std::string path = std::string(home) + "/.bash_profile";
  std::string text;
  const bool existed = PathExists(path);
  if (existed && !ReadWholeFile(path, &text)) {
    Failed(path + ": cannot read it");
    return 0;
  }
  const std::string block = ShellInitBlock(m_choice.binDir, m_choice.sysType != kSysRedFlag);
  const std::string edited = WithShellInitBlock(text, existed, block);
  if (existed && edited == text) return 1;
  std::string error;
  if (!WriteFileReplacing(m_ops, path, edited, 0644, &error)) {
    Failed(error);
    return 0;
  }
  return 1;
}

int CInstallation::ModifyRedflagSys() {
  const std::string path = afc::UnderPlatformRoot(kRfinputPath);
  std::string error;
  if (!BackupOnce(m_ops, path, &error)) {
    Failed(error);
    return 0;
  }
  return CreateBinKvrScript(path);
}

int CInstallation::ModifyXimScript() {
  const std::string path = afc::UnderPlatformRoot(gszPath_xinput);
  std::string script, edited;
  if (!ReadWholeFile(path, &script)) {
    Failed(path + ": cannot read it");
    return 0;
  }
  if (!EditXimScript(script, &edited)) {
    Failed(path + ": no Chinese section or program entry to change");
    return 0;
  }
  std::string error;
  if (!BackupOnce(m_ops, path, &error)) {
    Failed(error);
    return 0;
  }
  if (edited != script && !WriteFileReplacing(m_ops, path, edited, 0644, &error)) {
    Failed(error);
    return 0;
  }
  return 1;
}

void CInstallation::WarnStartup(const char* format, const std::string& file) {
  m_startupWarned = true;
  m_host.ShowMessage(Formatted(format, file, m_choice.binDir + "/kvr"));
}

int CInstallation::EditStartupFiles() {
  // What went wrong is printed (Failed) but is no failure of the
  // installation: the user is warned and told what to do instead.
  const size_t errorsBefore = m_errors.size();
  const int done = TryStartupEdits();
  m_errors.resize(errorsBefore);
  return done;
}

int CInstallation::TryStartupEdits() {
  if (!m_choice.allUsers) {
    if (ModifyUserHomeShellInitFile()) return 1;
    const char* home = std::getenv("HOME");
    WarnStartup(texts::kStartupFileFailed, std::string(home ? home : "~") + "/.bash_profile");
    return 0;
  }
  if (m_choice.sysType == kSysRedFlag) {
    if (ModifyRedflagSys()) return 1;
    WarnStartup(texts::kStartupFileFailed, kRfinputPath);
    return 0;
  }
  if (!PathExists(afc::UnderPlatformRoot(gszPath_xinput))) {
    // Debian and most systems since start input methods otherwise: there is
    // nothing to edit, and nothing failed.
    WarnStartup(texts::kXimScriptMissing, gszPath_xinput);
    return 0;
  }
  if (ModifyXimScript()) return 1;
  WarnStartup(texts::kXimScriptFailed, gszPath_xinput);
  return 0;
}

}  // namespace installer
