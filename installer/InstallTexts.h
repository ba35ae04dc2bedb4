// InstallTexts.h: what the installer says to the user, in UTF-8. The
// framework draws GBK, so every text passes through Utf8ToGBK before it
// reaches a control or a message box (the wizard's install host does it).
//
// Every box says it as the wizard's pages say everything: in Chinese, then
// on a line of its own in English, each a whole text (the user may read
// only one of them). Arguments are positional, so both halves name the
// same file.
#pragma once

#include <sys/stat.h>

namespace installer::texts {

constexpr const char kNextCaption[] = "下一步 Next";
constexpr const char kInstallCaption[] = "同意/安装 Agree/Install";
constexpr const char kOwnScriptsCaption[] =
    "我要自己修改初始化脚本. I will modify system script myself.";
// Formatted with the program's name.
// Either answer goes on to the wizard: No leaves the program running.
constexpr const char kKillQuestion[] =
    "%1$s正在运行。安装前要结束它吗？选“否”则它继续运行，安装照样进行，"
    "新装的程序在它下次启动时生效。\n"
    "%1$s is running. End it before installing? With No it keeps running and the installation "
    "goes on; the new program is used from the next time it starts.";
// kvr is ended as at the end of a session (SIGTERM): it saves first. Its
// clients live through its end and connect to the next kvr by themselves.
// No space around "kvr" in Chinese (here and below): the box breaks lines
// at spaces first, and a Chinese run is one word to it.
constexpr const char kReadyQuestion[] =
    "kvr会先保存学到的词、字序和设置，然后退出。正在用它输入的程序不必关闭："
    "它们照常运行，kvr再次启动后自动重新连上。现在结束kvr吗？\n"
    "kvr first saves the words, the character order and the settings it learned, then ends. "
    "Programs typing through it need not be closed: they run on, and connect to kvr again when "
    "it next starts. End kvr now?";
// kvr did not end within the given seconds after SIGTERM (it hangs, or was
// stopped), so SIGKILL ended it: nothing of it was saved. A client that
// was waiting for its answer when it hung waits for ever. Formatted with
// the seconds.
constexpr const char kKvrKilled[] =
    "kvr在%1$d秒内没有保存并退出，只好强行结束了它：它上次保存以后学到的词和字序都丢失了。"
    "哪个程序因此不再接受键盘输入，请重新启动那个程序。安装照样进行。\n"
    "kvr did not save and end within %1$d seconds, so it was killed: what it learned since its "
    "last save is lost. A program that no longer takes keys must be restarted. The installation "
    "goes on.";
constexpr const char kCannotMakeDir[] =
    "无法建目录。请检查所列目录是否合法（注意：子目录只能在已存在的目录下建）。\n"
    "Cannot make the install folder. Please check that the folder shown is valid (a folder can "
    "only be made inside one that exists).";
// Refused before anything is changed. Formatted with the directory.
constexpr const char kPathTooLong[] =
    "安装目录 %1$s 太长（最多 255 字节），无法安装。什么也没有改动。\n"
    "The install folder %1$s is too long (255 bytes at most) to install into. Nothing was "
    "changed.";
// The refusals of a package, said as the wizard's pages say everything:
// in Chinese, then in English, each a whole sentence with the file named
// (the user may read only one of them). Positional arguments, so both
// sentences name the same file.
// Formatted with the folder and the missing file.
constexpr const char kIncompleteDistribution[] =
    "安装文件不全：%1$s 中没有 %2$s。什么也没有改动，请用完整的安装包重新安装。\n"
    "The package is incomplete: %1$s has no %2$s. Nothing was changed; please install again "
    "from a whole package.";
// Several files missing: the package was used up (an installation takes
// the installed files out of the package; one killed while it did leaves
// about half of them) or is broken, and only a new one installs.
// Formatted with the folder, the number of files missing and the first of
// them (at most kMissingNamed, ", " between them: the box fits a 640x480
// screen); the second text also with how many more are missing.
constexpr const char kPackageFilesMissing[] =
    "安装包不全：%1$s 中缺少 %2$s 个文件：%3$s。它已经用过或已损坏，不能再安装。"
    "什么也没有改动，请重新生成或复制一个完整的安装包。\n"
    "The package is incomplete: %1$s lacks %2$s files: %3$s. It was used up or is broken. "
    "Nothing was changed; build or copy a whole new package.";
constexpr const char kPackageFilesMissingMore[] =
    "安装包不全：%1$s 中缺少 %2$s 个文件：%3$s 和另外 %4$s 个。它已经用过或已损坏，不能再安装。"
    "什么也没有改动，请重新生成或复制一个完整的安装包。\n"
    "The package is incomplete: %1$s lacks %2$s files: %3$s and %4$s more. It was used up or is "
    "broken. Nothing was changed; build or copy a whole new package.";
constexpr int kMissingNamed = 3;
// A damaged package, found against its manifest (the list of its files
// with their sizes and checksums). Formatted with the file's path, then
// its size and the size it should have.
constexpr const char kPackageFileSize[] =
    "安装文件已损坏：%1$s 有 %2$s 字节，应该有 %3$s "
    "字节。什么也没有改动，请用完整的安装包重新安装。\n"
    "The package is damaged: %1$s has %2$s bytes where it should have %3$s. Nothing was "
    "changed; please install again from a whole package.";
// Formatted with the file's path.
constexpr const char kPackageFileChanged[] =
    "安装文件已损坏：%1$s "
    "的内容与安装包的文件清单不符。什么也没有改动，请用完整的安装包重新安装。\n"
    "The package is damaged: %1$s differs from the package's list of files. Nothing was "
    "changed; please install again from a whole package.";
// A file (or anything but a folder) that the manifest does not name, in
// the distribution folder. Formatted with its path.
constexpr const char kPackageFileUnlisted[] =
    "安装文件已损坏：%1$s 不在安装包的文件清单里。什么也没有改动，请用完整的安装包重新安装。\n"
    "The package is damaged: %1$s is not in the package's list of files. Nothing was "
    "changed; please install again from a whole package.";
// A symbolic link in the package. Formatted with its path.
constexpr const char kPackageLink[] =
    "安装文件已损坏：%1$s "
    "是符号链接，安装包里不能有链接。什么也没有改动，请用完整的安装包重新安装。\n"
    "The package is damaged: %1$s is a symbolic link, and a package holds none. Nothing was "
    "changed; please install again from a whole package.";
// A pipe, a device or a socket where the manifest names a file: the
// installer reads none of them (a pipe would keep it waiting for ever).
// Each says what is there. Formatted with its path.
constexpr const char kPackagePipe[] =
    "安装文件已损坏：%1$s 不是普通文件，而是管道，安装包里只能有普通文件。什么也没有改动，"
    "请用完整的安装包重新安装。\n"
    "The package is damaged: %1$s is not a regular file but a pipe, and a package holds only "
    "regular files. Nothing was changed; please install again from a whole package.";
constexpr const char kPackageDevice[] =
    "安装文件已损坏：%1$s 不是普通文件，而是设备，安装包里只能有普通文件。什么也没有改动，"
    "请用完整的安装包重新安装。\n"
    "The package is damaged: %1$s is not a regular file but a device, and a package holds only "
    "regular files. Nothing was changed; please install again from a whole package.";
constexpr const char kPackageSocket[] =
    "安装文件已损坏：%1$s 不是普通文件，而是套接字，安装包里只能有普通文件。什么也没有改动，"
    "请用完整的安装包重新安装。\n"
    "The package is damaged: %1$s is not a regular file but a socket, and a package holds only "
    "regular files. Nothing was changed; please install again from a whole package.";
// Anything else that is no regular file.
constexpr const char kPackageNotAFile[] =
    "安装文件已损坏：%1$s 不是普通文件，安装包里只能有普通文件。什么也没有改动，"
    "请用完整的安装包重新安装。\n"
    "The package is damaged: %1$s is not a regular file, and a package holds only regular "
    "files. Nothing was changed; please install again from a whole package.";
// The box for a file's type (st_mode & S_IFMT); kPackageNotAFile for a
// type not listed.
struct NotAFileText {
  unsigned type;
  const char* text;
};
constexpr NotAFileText kNotAFileTexts[] = {{S_IFIFO, kPackagePipe},
                                           {S_IFCHR, kPackageDevice},
                                           {S_IFBLK, kPackageDevice},
                                           {S_IFSOCK, kPackageSocket}};
// A folder where the manifest names a file. Formatted with its path.
constexpr const char kPackageFolder[] =
    "安装文件已损坏：%1$s 是文件夹，而安装包的文件清单里它是文件。什么也没有改动，"
    "请用完整的安装包重新安装。\n"
    "The package is damaged: %1$s is a folder where the package's list of files names a file. "
    "Nothing was changed; please install again from a whole package.";
// Formatted with the file's path and the system's reason.
constexpr const char kPackageFileUnreadable[] =
    "无法读取安装文件 %1$s（%2$s）。什么也没有改动，请检查安装包后重新安装。\n"
    "Cannot read the package's file %1$s (%2$s). Nothing was changed; please check the "
    "package and install again.";
// Formatted with the manifest's path.
constexpr const char kNoManifest[] =
    "安装包不全：没有文件清单 %1$s。什么也没有改动，请用完整的安装包重新安装。\n"
    "The package is incomplete: its list of files %1$s is missing. Nothing was changed; "
    "please install again from a whole package.";
// Formatted with the manifest's path and the line at fault.
constexpr const char kBadManifest[] =
    "安装包的文件清单 %1$s 已损坏（第 %2$s 行）。什么也没有改动，请用完整的安装包重新安装。\n"
    "The package's list of files %1$s is damaged (line %2$s). Nothing was changed; please "
    "install again from a whole package.";
// The learned and the manual character order are removed either way.
constexpr const char kKeepOldLexicon[] =
    "安装目录有老词库。您想仍使用它（不安装新词库）吗？无论选哪一项，"
    "学到的字序和手动调整的字序都将重新开始。\n"
    "The install folder holds an old lexicon. Keep using it (and not install the new one)? "
    "Whichever you answer, the learned and the manually set character orders start anew.";
// The same question while a kvr of the installation runs on (the user did
// not end it): with No it finds its lexicon replaced at its next save,
// writes nothing over the new one, and what it learns until it ends stays
// in memory only. Its character orders are saved as ever: they start anew
// only if it is ended first.
constexpr const char kKeepOldLexiconKvrRuns[] =
    "安装目录有老词库。您想仍使用它（不安装新词库）吗？kvr还在运行：选“否”则装入新词库，"
    "kvr在退出前仍用老词库输入，但不再保存学到的词（不会覆盖新词库），重新启动kvr"
    "后用新词库。\n"
    "The install folder holds an old lexicon. Keep using it (and not install the new one)? kvr "
    "is still running: with No the new lexicon is installed, and kvr types with the old one "
    "until it ends but saves no more words it learns (it never writes over the new lexicon); "
    "kvr started again uses the new one.";
// An installation for all users by a user who is not root.
constexpr const char kAllUsersNeedsRoot[] =
    "为所有用户安装需要 root 权限。请以 root 身份运行 kvrsetup；或者不选“为所有用户安装”，"
    "只为您自己安装（装入您的主目录下的 Kivra）。\n"
    "Installing for all users needs root. Please run kvrsetup as root, or untick \"for all "
    "users\" to install for yourself only (into Kivra in your home folder).";
// The start-up edits that could not be made; the program is installed all
// the same. Formatted with the file, then the launch script to run.
constexpr const char kXimScriptMissing[] =
    "没有找到X输入法启动文件 %1$s（本系统没有它）。kvr 已经装好，但登录时不会自动启动："
    "请在每次登录后运行 %2$s，或者把它加入X启动文件（例如 ~/.xsessionrc）。\n"
    "There is no X input method start-up file %1$s on this system. kvr is installed but does "
    "not start at login: run %2$s after each login, or add it to an X start-up file "
    "(~/.xsessionrc, say).";
constexpr const char kXimScriptFailed[] =
    "未能成功修改XIM初始化文件：%1$s。kvr 已经装好，但登录时不会自动启动："
    "请在每次登录后运行 %2$s，或者自己修改该文件。\n"
    "The XIM start-up file %1$s could not be changed. kvr is installed but will not start by "
    "itself at login: run %2$s after each login, or change that file yourself.";
constexpr const char kStartupFileFailed[] =
    "未能成功修改初始化文件：%1$s。kvr 已经装好，但登录时不会自动启动：请在每次登录后运行 "
    "%2$s。\n"
    "The start-up file %1$s could not be changed. kvr is installed but will not start by itself "
    "at login: run %2$s after each login.";
constexpr const char kSucceeded[] =
    "祝贺您：安装顺利完成！请重新登录系统。\n"
    "The installation is complete. Please log in again.";
// The program and its scripts are in place; only a start-up edit is missing.
constexpr const char kInstalledWithWarning[] =
    "kvr 已经安装好，可以使用了；只是登录时还不会自动启动（见上一条提示）。\n"
    "kvr is installed and ready to use; only it does not start by itself at login yet (see the "
    "note before).";
// Files that could not be installed stay in the package, so a complete
// package installs again.
constexpr const char kFailed[] =
    "安装失败！有文件没能装好（详见 kvrsetup 在终端上的输出）。请检查一下系统后，"
    "用完整的安装包重新安装。谢谢！\n"
    "The installation failed: some files could not be installed (kvrsetup's output in the "
    "terminal says which). Please check the system, then install again from a whole package. "
    "Thank you!";

}  // namespace installer::texts
