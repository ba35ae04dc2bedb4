// InstallTexts.h: what the installer says to the user, in UTF-8. The
// framework draws GBK, so every text passes through Utf8ToGBK before it
// reaches a control or a message box (the wizard's install host does it).
#pragma once

namespace installer::texts {

constexpr const char kNextCaption[] = "下一步 Next";
constexpr const char kInstallCaption[] = "同意/安装 Agree/Install";
constexpr const char kOwnScriptsCaption[] =
    "我要自己修改初始化脚本. I will modify system script myself.";
// Formatted with the program's name.
// Either answer goes on to the wizard: No leaves the program running.
constexpr const char kKillQuestion[] =
    "%s 正在运行。安装前要结束它吗？选“否”则它继续运行，安装照样进行，"
    "新装的程序在它下次启动时生效。";
// kvr is ended as at the end of a session (SIGTERM): it saves first. Its
// clients live through its end and connect to the next kvr by themselves.
// No space around "kvr": the box breaks lines at spaces first, and a
// Chinese run is one word to it.
constexpr const char kReadyQuestion[] =
    "kvr会先保存学到的词、字序和设置，然后退出。正在用它输入的程序不必关闭："
    "它们照常运行，kvr再次启动后自动重新连上。现在结束kvr吗？";
constexpr const char kCannotMakeDir[] =
    "无法建目录。请检查所列目录是否合法（注意：子目录只能在已存在的目录下建）。";
// Formatted with the directory and its length.
constexpr const char kPathTooLong[] = "安装目录太长（最多255字节）：%s";
// Formatted with the distribution directory and the missing file.
constexpr const char kIncompleteDistribution[] =
    "安装文件不全：%s 中没有 %s。什么也没有改动，请用完整的安装包重新安装。";
// A damaged package, found against its manifest (the list of its files
// with their sizes and checksums). Formatted with the file's path, then
// its size and the size it should have.
constexpr const char kPackageFileSize[] =
    "安装文件已损坏：%s 有 %s 字节，应该有 %s 字节。什么也没有改动，请用完整的安装包重新安装。";
// Formatted with the file's path.
constexpr const char kPackageFileChanged[] =
    "安装文件已损坏：%s 的内容与安装包的文件清单不符。什么也没有改动，请用完整的安装包重新安装。";
// Formatted with the file's path and the system's reason.
constexpr const char kPackageFileUnreadable[] =
    "无法读取安装文件 %s（%s）。什么也没有改动，请检查安装包后重新安装。";
// Formatted with the manifest's path.
constexpr const char kNoManifest[] =
    "安装包不全：没有文件清单 %s。什么也没有改动，请用完整的安装包重新安装。";
// Formatted with the manifest's path and the line at fault.
constexpr const char kBadManifest[] =
    "安装包的文件清单 %s 已损坏（第 %s 行）。什么也没有改动，请用完整的安装包重新安装。";
// The learned and the manual character order are removed either way.
constexpr const char kKeepOldLexicon[] =
    "安装目录有老词库。您想仍使用它（不安装新词库）吗？无论选哪一项，"
    "学到的字序和手动调整的字序都将重新开始。";
// An installation for all users by a user who is not root.
constexpr const char kAllUsersNeedsRoot[] =
    "为所有用户安装需要 root 权限。请以 root 身份运行 kvrsetup；或者不选“为所有用户安装”，"
    "只为您自己安装（装入您的主目录下的 Kivra）。";
// The start-up edits that could not be made; the program is installed all
// the same. Formatted with the file, then the launch script to run.
constexpr const char kXimScriptMissing[] =
    "没有找到X输入法启动文件 %s（本系统没有它）。kvr 已经装好，但登录时不会自动启动："
    "请在每次登录后运行 %s，或者把它加入您的X启动文件（例如 ~/.xsessionrc）。";
constexpr const char kXimScriptFailed[] =
    "未能成功修改XIM初始化文件：%s。kvr 已经装好，但登录时不会自动启动："
    "请在每次登录后运行 %s，或者自己修改该文件。";
constexpr const char kStartupFileFailed[] =
    "未能成功修改初始化文件：%s。kvr 已经装好，但登录时不会自动启动：请在每次登录后运行 %s。";
constexpr const char kSucceeded[] = "祝贺您：安装顺利完成！请重新登录系统。";
// The program and its scripts are in place; only a start-up edit is missing.
constexpr const char kInstalledWithWarning[] =
    "kvr 已经安装好，可以使用了；只是登录时还不会自动启动（见上一条提示）。";
// Files that could not be installed stay in the package, so a complete
// package installs again.
constexpr const char kFailed[] =
    "安装失败！有文件没能装好（详见 kvrsetup 在终端上的输出）。请检查一下系统后，"
    "用完整的安装包重新安装。谢谢！";

}  // namespace installer::texts
