/*
 * Compiles resource scripts with CRcCmplr, saves the tables as eight blob files under res/ and
 * checks what lands on disk: the exact bytes, a reload into a second compiler, links in res/,
 * damaged or cut files and a failure injected at each file operation. Bytes, L and S build the
 * expected encodings by hand, and Dump turns a compiler's tables into a sorted map so that two
 * compilers can be compared. Each test works in its own ScratchDir. A save reports its problems
 * and still returns 1, while a load that meets a missing or damaged file returns 0.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "tests/controls/RcTestUtil.h"

namespace {

// The eight files a save writes in res/. Tests read, restore or count them by this list, and a
// res/ holding exactly eight entries means nothing else was left there.
const char* const kBlobs[] = {"mnublob.brc",  "tbarblob.brc",  "bmpblob.brc", "iconblob.brc",
                              "cursblob.brc", "accelblob.brc", "strblob.brc", "dlgblob.brc"};

// Each value is taken as one byte, so 0xff gives the byte 0xff.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

// Little-endian 32-bit field, and a string field.
std::string L(int32_t v) {
  // Low byte first: L(258) gives the bytes 2, 1, 0, 0.
  return Bytes({v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, (v >> 24) & 0xff});
}
// The length as a 32-bit field, then the bytes with no terminator; S("") is four zero bytes.
std::string S(const std::string& text) { return L(static_cast<int32_t>(text.size())) + text; }

// Compiles text in dir (which gets a res/ directory) and writes the blobs.
void CompileAndSave(CRcCmplr& rc, const kvrtest::ScratchDir& dir, const std::string& text) {
  // The result is not checked, so an existing res/ is fine; one test compiles and saves twice in
  // the same directory.
  mkdir(dir.File("res").c_str(), 0777);
  // Compile and SaveGuiRes both return 1 on success.
  ASSERT_EQ(rctest::Compile(rc, dir, text), 1);
  ASSERT_EQ(rc.SaveGuiRes(), 1);
}

TEST(RcBlobs, GoldenBytes) {
  kvrtest::ScratchDir dir;
  CRcCmplr rc;
  CompileAndSave(rc, dir,
                 "#define IDR_M 4\n"
                 "IDR_M MENU X\nBEGIN\n POPUP \"P\"\n BEGIN\n  MENUITEM \"a\", 5\n"
                 "  MENUITEM \"b\", 6\n  MENUITEM SEPARATOR\n END\nEND\n"
                 "IDB_X BITMAP \"x.bmp\"\n"
                 "D DIALOG 0,0,10,20\nCAPTION \"C\"\nBEGIN\n"
                 "  CONTROL \"t\",7,\"Button\",BS_AUTORADIOBUTTON | WS_GROUP,1,2,3,4\nEND\n"
                 "A ACCELERATORS\nBEGIN\n \"C\", 9, VIRTKEY, CONTROL\nEND\n");
  // Each file opens with a two-byte little-endian entry count: {1, 0} for one entry, and {0, 0}
  // for an empty table.
  const std::string cell0 = L(0) + Bytes({0, 0});
  // The menu's key is "4", the value its name was defined to. Each cell ends with its child count:
  // 1 under the root, 3 under the popup (a, b and the separator) and 0 for the items.
  const std::string menu = Bytes({1, 0}) + S("4") +
                           /* root */ cell0 + L(4) + S("") + L(1) +
                           /* popup */ cell0 + L(-1) + S("P") + L(3) +
                           /* items */ L(1) + Bytes({0, 0}) + L(5) + S("a") + L(0) + L(1) +
                           Bytes({0, 0}) + L(6) + S("b") + L(0) +
                           /* separator */ L(2) + Bytes({0, 0}) + L(-1) + S("") + L(0);
  // The control's id 7 and its 1, 2, 3, 4 appear as 32-bit fields, and its text closes the record.
  // The WS_GROUP of the script leaves no byte of its own.
  const std::string dlg = Bytes({1, 0}) + S("D") + L(0) + L(10) + L(20) + L(16) + S("C") + S("") +
                          L(1) + Bytes({5, 0, 0}) + L(7) + L(0) + L(0) + L(0) + L(0) + L(1) + L(2) +
                          L(3) + L(4) + S("t");
  // Key "A" with one entry, the key character 'C' first and the command 9 last.
  const std::string accel =
      Bytes({1, 0}) + S("A") + S("") + L(1) + Bytes({'C', 0, 0, 0, 0, 1, 0, 0}) + L(9);
  // The tables the script leaves empty still get a file, holding only the zero count.
  const std::map<std::string, std::string> want = {
      {"mnublob.brc", menu},
      {"tbarblob.brc", Bytes({0, 0})},
      {"bmpblob.brc", Bytes({1, 0}) + S("IDB_X") + S("x.bmp")},
      {"iconblob.brc", Bytes({0, 0})},
      {"cursblob.brc", Bytes({0, 0})},
      {"accelblob.brc", accel},
      {"strblob.brc", Bytes({0, 0})},
      {"dlgblob.brc", dlg},
  };
  for (const auto& [name, bytes] : want) {
    SCOPED_TRACE(name);
    // The whole file is compared, so one byte more or less fails.
    EXPECT_EQ(rctest::ReadFile(dir.File("res/" + name)), bytes);
  }
}

using Dumped = std::map<std::string, std::string>;

// One entry as the bytes write puts on a FILE.
template <class W>
void DumpEntry(Dumped& out, const std::string& table, const CString& key, W write) {
  char* data = nullptr;
  size_t n = 0;
  // open_memstream gathers all that write puts on f in a growing buffer; data and n are valid only
  // after the fclose below, and the buffer is released with free.
  FILE* f = open_memstream(&data, &n);
  write(f);
  fclose(f);
  // "table:key" keeps equal keys of different tables apart, and the std::map orders the dump by
  // table and then key.
  out[table + ":" + static_cast<const char*>(key)] = std::string(data, n);
  free(data);
}

// For tables of records: V is value-initialised and then filled by GetNextMapRec, which moves pos
// on and sets it to 0 after the last record.
template <class V, class W>
void DumpTable(Dumped& out, const char* table, AMap<CString, CString&, V, V&>& map, W write) {
  long pos = map.GetStartPosition();
  while (pos != 0) {
    CString k;
    V v{};
    map.GetNextMapRec(pos, k, v);
    DumpEntry(out, table, k, [&](FILE* f) { write(f, v); });
  }
}

// For string tables, where the value itself is the dump.
void DumpTable(Dumped& out, const char* table, AMapStringToString& map) {
  long pos = map.GetStartPosition();
  while (pos != 0) {
    CString k, v;
    map.GetNextMapRec(pos, k, v);
    DumpEntry(out, table, k, [&](FILE* f) { fputs(v, f); });
  }
}

// Every entry of every table in a canonical form (sorted by table and key),
// to compare two compilers' tables.
Dumped Dump(CRcCmplr& rc) {
  Dumped out;
  // With kEveryTable this yields 11 entries: two bitmaps, an icon, a cursor, two strings, two
  // dialogs, a menu, a toolbar and an accelerator table.
  DumpTable(out, "bmp", rc.m_mapBmps);
  DumpTable(out, "icon", rc.m_mapIcons);
  DumpTable(out, "curs", rc.m_mapCursors);
  DumpTable(out, "str", rc.m_mapStrings);
  // Each record is dumped through its own DiskIO with 0, and a menu through its root cell, so the
  // comparison covers every field that DiskIO writes.
  DumpTable(out, "dlg", rc.m_mapDlgs, [](FILE* f, typDlg& d) { d.DiskIO(0, f); });
  DumpTable(out, "menu", rc.m_mapMenus, [](FILE* f, typMnuCell*& r) { r->DiskIO(0, f); });
  DumpTable(out, "tbar", rc.m_mapToolbars, [](FILE* f, typToolbar& t) { t.DiskIO(0, f); });
  DumpTable(out, "accel", rc.m_mapAccels, [](FILE* f, typAccelerator& a) { a.DiskIO(0, f); });
  return out;
}

// Puts at least one entry in every table: a popup inside a popup, a JPEG beside a bitmap, a string
// with bytes outside ASCII, and a dialog with caption and font but no controls.
const char kEveryTable[] =
    "M MENU X\nBEGIN\n POPUP \"P\"\n BEGIN\n  POPUP \"Q\"\n  BEGIN\n   MENUITEM \"a\", 5\n"
    "  END\n END\n MENUITEM \"t\", 8\nEND\n"
    "B1 BITMAP \"b1.bmp\"\nB2 BITMAP \"b2.jpg\"\nI ICON \"i.ico\"\nC CURSOR \"c.cur\"\n"
    "STRINGTABLE\nBEGIN\n 1 \"one\"\n 2 \"\xc4\xe3\"\nEND\n"
    "T TOOLBAR 16, 15\nBEGIN\n BUTTON 1\n BUTTON 2\nEND\n"
    "A ACCELERATORS\nBEGIN\n \"X\", 3, ALT\n \"Y\", 4\nEND\n"
    "D1 DIALOG 0,0,10,20\nBEGIN\n LTEXT \"x\",1,1,2,3,4\n"
    " CONTROL \"r\",2,\"Button\",BS_AUTORADIOBUTTON | WS_GROUP,1,2,3,4\nEND\n"
    "D2 DIALOG 0,0,30,40\nCAPTION \"c\"\nFONT 9, \"f\"\nBEGIN\nEND\n";

TEST(RcBlobs, RoundTripGivesTheSameTables) {
  kvrtest::ScratchDir dir;
  CRcCmplr rc;
  CompileAndSave(rc, dir, kEveryTable);
  // A second compiler, pointed at the first one's program directory, reads the saved files back.
  CRcCmplr back;
  back.EchoReports(false);
  back.SetProgramDir(rc.GetProgramDir());
  ASSERT_EQ(back.LoadGuiResFromBinary(), 1);
  EXPECT_EQ(Dump(back), Dump(rc));
  // Guards against both dumps being empty and so equal by accident.
  EXPECT_EQ(Dump(rc).size(), 11u);
  // The group flag is not stored.
  for (const typCtrl& c : rctest::Controls(back, "D1")) EXPECT_EQ(c.m_group, 0);
}

TEST(RcBlobs, RewriteLeavesNoTemporaryFiles) {
  kvrtest::ScratchDir dir;
  CRcCmplr rc;
  mkdir(dir.File("res").c_str(), 0777);
  // A blob from an earlier save, which must be replaced whole.
  rctest::WriteFile(dir.File("res/bmpblob.brc"), "old content");
  CompileAndSave(rc, dir, "B BITMAP \"b.bmp\"\n");
  EXPECT_EQ(rctest::ReadFile(dir.File("res/bmpblob.brc")), Bytes({1, 0}) + S("B") + S("b.bmp"));
  std::vector<std::string> names;
  DIR* d = opendir(dir.File("res").c_str());
  ASSERT_NE(d, nullptr);
  // Names starting with '.' are skipped, among them "." and "..".
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  // Only the eight blobs remain: nothing from the writing of the replacements is left behind.
  EXPECT_EQ(names.size(), 8u);
}

// A blob's place holds a link to someone's file (a package's res/ planted
// with one, or an installation's): the save replaces the link and leaves
// the file it names as it was, run by root too.
TEST(RcBlobs, ALinkInABlobsPlaceIsReplacedNeverWrittenThrough) {
  kvrtest::ScratchDir dir;
  CRcCmplr rc;
  mkdir(dir.File("res").c_str(), 0777);
  // A file that the save must leave alone, given mode 0600 so that a change of mode would show as
  // well.
  rctest::WriteFile(dir.File("victim"), "export PATH=/bin\n");
  chmod(dir.File("victim").c_str(), 0600);
  for (const char* name : {"dlgblob.brc", "mnublob.brc"})
    ASSERT_EQ(symlink(dir.File("victim").c_str(), dir.File(std::string("res/") + name).c_str()), 0);
  // A dangling link too: following it would make a file where it points.
  ASSERT_EQ(symlink(dir.File("made-here").c_str(), dir.File("res/strblob.brc").c_str()), 0);
  CompileAndSave(rc, dir, "B BITMAP \"b.bmp\"\n");
  // Content and mode are unchanged, so nothing was written through the links.
  EXPECT_EQ(rctest::ReadFile(dir.File("victim")), "export PATH=/bin\n");
  struct stat st {};
  ASSERT_EQ(stat(dir.File("victim").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // lstat does not follow links: the dangling link's target must not exist.
  EXPECT_NE(lstat(dir.File("made-here").c_str(), &st), 0);
  for (const char* name : {"dlgblob.brc", "mnublob.brc", "strblob.brc"}) {
    SCOPED_TRACE(name);
    // lstat again, so that each place is checked as itself: a regular file now, no longer a link.
    ASSERT_EQ(lstat(dir.File(std::string("res/") + name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
  }
  EXPECT_EQ(rctest::ReadFile(dir.File("res/bmpblob.brc")), Bytes({1, 0}) + S("B") + S("b.bmp"));
}

// res/ itself a link to another folder: nothing is written there.
TEST(RcBlobs, AResFolderThatIsALinkGetsNothing) {
  kvrtest::ScratchDir dir;
  CRcCmplr rc;
  mkdir(dir.File("elsewhere").c_str(), 0777);
  // res is a link to a folder that exists, so a save that followed it would find a directory to
  // write in.
  ASSERT_EQ(symlink(dir.File("elsewhere").c_str(), dir.File("res").c_str()), 0);
  ASSERT_EQ(rctest::Compile(rc, dir, "B BITMAP \"b.bmp\"\n"), 1);
  // The save still returns 1; the refusal shows only as a report naming res/.
  EXPECT_EQ(rc.SaveGuiRes(), 1);
  DIR* d = opendir(dir.File("elsewhere").c_str());
  ASSERT_NE(d, nullptr);
  int entries = 0;
  while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
  closedir(d);
  EXPECT_EQ(entries, 0);
  EXPECT_TRUE(rctest::Reported(rc, "res/"));
}

TEST(RcBlobs, MissingResDirectoryWritesNothing) {
  kvrtest::ScratchDir dir;
  CRcCmplr rc;
  ASSERT_EQ(rctest::Compile(rc, dir, "B BITMAP \"b.bmp\"\n"), 1);
  // As before, the problem is reported rather than returned.
  EXPECT_EQ(rc.SaveGuiRes(), 1);
  struct stat st;
  EXPECT_NE(stat(dir.File("res").c_str(), &st), 0);
  // mnublob.brc is named because it is the first file the save tries.
  EXPECT_TRUE(rctest::Reported(rc, "mnublob.brc"));
  EXPECT_EQ(rctest::Reports(rc).size(), 1u);  // one report, then it stops
}

TEST(RcBlobs, ScriptThatCannotBeOpenedStillWritesEmptyTables) {
  kvrtest::ScratchDir dir;
  mkdir(dir.File("res").c_str(), 0777);
  CRcCmplr rc;
  rc.EchoReports(false);
  // The missing script makes the load return 0, but the save still writes all eight files, each
  // holding only a zero count.
  EXPECT_EQ(rc.LoadGuiResFromRC(dir.File("none.rc").c_str()), 0);
  EXPECT_EQ(rc.SaveGuiRes(), 1);
  for (const char* name : kBlobs)
    EXPECT_EQ(rctest::ReadFile(dir.File(std::string("res/") + name)), Bytes({0, 0}));
}

TEST(RcBlobs, MissingFileStopsTheReader) {
  kvrtest::ScratchDir dir;
  CRcCmplr rc;
  CompileAndSave(rc, dir, kEveryTable);
  ASSERT_EQ(remove(dir.File("res/iconblob.brc").c_str()), 0);
  CRcCmplr back;
  back.EchoReports(false);
  back.SetProgramDir(rc.GetProgramDir());
  // The reader stops at the first missing file and returns 0.
  EXPECT_EQ(back.LoadGuiResFromBinary(), 0);
  // Bitmaps are read before icons, so their two entries are in; dialogs come later and stay empty.
  EXPECT_EQ(back.m_mapBmps.GetCount(), 2);  // read before the missing file
  EXPECT_EQ(back.m_mapDlgs.GetCount(), 0);  // after it: unchanged
}

// Damaged files: each must be refused with a report, leave its table empty
// and never read past what the file holds.
TEST(RcBlobs, DamagedFilesAreRefused) {
  kvrtest::ScratchDir dir;
  CRcCmplr rc;
  CompileAndSave(rc, dir, kEveryTable);
  const std::string dlg = rctest::ReadFile(dir.File("res/dlgblob.brc"));
  const std::string mnu = rctest::ReadFile(dir.File("res/mnublob.brc"));
  const std::string acc = rctest::ReadFile(dir.File("res/accelblob.brc"));

  struct Case {
    std::string name, file, bytes;
  };
  // Each case replaces one file, loads with a fresh compiler and puts the good file back, so no
  // case sees another case's damage.
  std::vector<Case> cases;
  // Every truncation of the dialog, menu and accelerator files.
  for (size_t n = 0; n < dlg.size(); ++n)
    cases.push_back({"dlg cut at " + std::to_string(n), "dlgblob.brc", dlg.substr(0, n)});
  for (size_t n = 0; n < mnu.size(); ++n)
    cases.push_back({"menu cut at " + std::to_string(n), "mnublob.brc", mnu.substr(0, n)});
  for (size_t n = 0; n < acc.size(); ++n)
    cases.push_back({"accel cut at " + std::to_string(n), "accelblob.brc", acc.substr(0, n)});
  // A dialog header with empty caption and font strings, which leaves the control count as the
  // next field.
  const std::string dlgHead = Bytes({1, 0}) + S("D") + L(0) + L(1) + L(1) + L(16) + S("") + S("");
  // {0xff, 0xff} is -1 as a signed 16-bit count.
  cases.push_back({"negative entry count", "bmpblob.brc", Bytes({0xff, 0xff})});
  cases.push_back({"entry count beyond the file", "bmpblob.brc", Bytes({5, 0}) + S("a") + S("b")});
  cases.push_back({"huge string length", "bmpblob.brc", Bytes({1, 0}) + L(0x7fffffff) + "abc"});
  cases.push_back({"negative string length", "strblob.brc", Bytes({1, 0}) + L(-5) + "abc"});
  cases.push_back({"huge control count", "dlgblob.brc", dlgHead + L(0x10000000)});
  cases.push_back({"negative control count", "dlgblob.brc", dlgHead + L(-1)});
  cases.push_back(
      {"huge accelerator count", "accelblob.brc", Bytes({1, 0}) + S("A") + S("") + L(0x7fffffff)});
  cases.push_back({"huge button count", "tbarblob.brc",
                   Bytes({1, 0}) + S("T") + Bytes({0, 0}) + L(-1) + S("") + L(1 << 30)});
  // A menu nested deeper than any script makes: each level one child.
  std::string deep = Bytes({1, 0}) + S("M");
  // Each level is one cell with a child count of 1; the leaf added after the loop has 0.
  for (int i = 0; i < 5000; ++i) deep += L(0) + Bytes({0, 0}) + L(-1) + S("") + L(1);
  deep += L(1) + Bytes({0, 0}) + L(1) + S("") + L(0);
  cases.push_back({"menu nested 5000 deep", "mnublob.brc", deep});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string good = rctest::ReadFile(dir.File("res/" + c.file));
    rctest::WriteFile(dir.File("res/" + c.file), c.bytes);
    CRcCmplr back;
    back.EchoReports(false);
    back.SetProgramDir(rc.GetProgramDir());
    EXPECT_EQ(back.LoadGuiResFromBinary(), 0);
    // The report names the file, for example "dlgblob.brc: damaged".
    EXPECT_TRUE(rctest::Reported(back, c.file + ": damaged"));
    rctest::WriteFile(dir.File("res/" + c.file), good);
  }
}

}  // namespace

namespace {

// The system's file operations, but the n-th of them (counting from 1, all
// but the clean-up's Remove) fails with EIO.
class FailNth : public IFileOps {
 public:
  explicit FailNth(int n) : m_n(n) {}
  // Each operation except Remove counts toward m_n; on the n-th, Fail sets errno to EIO and that
  // operation returns -1 without reaching the system.
  int Create(const char* p) override { return Fail() ? -1 : Sys().Create(p); }
  ssize_t Write(int fd, const void* d, size_t n) override {
    return Fail() ? -1 : Sys().Write(fd, d, n);
  }
  int Fchmod(int fd, mode_t m) override { return Fail() ? -1 : Sys().Fchmod(fd, m); }
  int Fsync(int fd) override { return Fail() ? -1 : Sys().Fsync(fd); }
  // On its turn to fail, Close still closes the descriptor and then returns -1, so the failure
  // leaves no descriptor open.
  int Close(int fd) override { return Fail() ? (Sys().Close(fd), -1) : Sys().Close(fd); }
  int Rename(const char* a, const char* b) override { return Fail() ? -1 : Sys().Rename(a, b); }
  int SyncDir(const char* d) override { return Fail() ? -1 : Sys().SyncDir(d); }
  int Remove(const char* p) override { return Sys().Remove(p); }
  // Public, so that a test can see how many counted operations the save made.
  int m_calls = 0;

 private:
  static IFileOps& Sys() { return SystemFileOps(); }
  bool Fail() {
    if (++m_calls != m_n) return false;
    errno = EIO;
    return true;
  }
  int m_n;
};

std::vector<std::string> Entries(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  // A directory that cannot be opened gives an empty list.
  while (dirent* e = d ? readdir(d) : nullptr)
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  if (d) closedir(d);
  // Sorted, because readdir's order is not fixed and the lists are compared with ==.
  std::sort(names.begin(), names.end());
  return names;
}

// Fail each file operation of a save in turn: every blob file then holds its
// old or its new content, whole, and nothing else is left in res/.
TEST(RcBlobs, AFailureAtAnyStepLeavesEachFileOldOrNew) {
  kvrtest::ScratchDir dir;
  CRcCmplr rc;
  // Two saves in the same directory give the old contents and then the new ones, so each file has
  // two allowed states.
  CompileAndSave(rc, dir, kEveryTable);
  std::map<std::string, std::string> oldFiles, newFiles;
  for (const char* name : kBlobs)
    oldFiles[name] = rctest::ReadFile(dir.File(std::string("res/") + name));
  const std::string newScript = "B BITMAP \"new.bmp\"\nM MENU X\nBEGIN\nMENUITEM \"n\", 1\nEND\n";
  CompileAndSave(rc, dir, newScript);
  for (const char* name : kBlobs)
    newFiles[name] = rctest::ReadFile(dir.File(std::string("res/") + name));
  const std::vector<std::string> names = Entries(dir.File("res"));

  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    // The old files are put back through the system calls; only rc's save goes through ops.
    for (const auto& [name, bytes] : oldFiles) rctest::WriteFile(dir.File("res/" + name), bytes);
    const size_t nReports = rctest::Reports(rc).size();
    FailNth ops(n);
    // The save goes through ops from here; SystemFileOps is set again before the files are read.
    rc.SetFileOps(ops);
    EXPECT_EQ(rc.SaveGuiRes(), 1);
    rc.SetFileOps(SystemFileOps());
    for (const char* name : kBlobs) {
      const std::string got = rctest::ReadFile(dir.File(std::string("res/") + name));
      EXPECT_TRUE(got == oldFiles[name] || got == newFiles[name]) << name;
    }
    EXPECT_EQ(Entries(dir.File("res")), names);
    // Once n exceeds the number of operations a save makes, nothing failed, and the loop ends
    // having covered every step.
    if (ops.m_calls < n) break;  // the save got through without meeting the failure
    // A failure at any step leads to exactly one report.
    EXPECT_EQ(rctest::Reports(rc).size(), nReports + 1);  // the failure, once
  }
}

}  // namespace

namespace {

// The system's file operations, counted by kind.
class CountingOps : public IFileOps {
 public:
  int Create(const char* p) override { return Sys().Create(p); }
  ssize_t Write(int fd, const void* d, size_t n) override { return Sys().Write(fd, d, n); }
  int Fchmod(int fd, mode_t m) override { return Sys().Fchmod(fd, m); }
  // The comma operator counts the call and then returns the system's result. Fsync and SyncDir
  // share one counter, so 0 means neither a file nor the directory was synced.
  int Fsync(int fd) override { return ++m_syncs, Sys().Fsync(fd); }
  int Close(int fd) override { return Sys().Close(fd); }
  int Rename(const char* a, const char* b) override { return ++m_renames, Sys().Rename(a, b); }
  int SyncDir(const char* d) override { return ++m_syncs, Sys().SyncDir(d); }
  int Remove(const char* p) override { return Sys().Remove(p); }
  int m_syncs = 0;
  int m_renames = 0;

 private:
  static IFileOps& Sys() { return SystemFileOps(); }
};

// The blobs are made again at every start: each still replaces its file
// through a rename, but none is synced to disk.
TEST(RcBlobs, SaveRenamesEveryFileWithoutSyncing) {
  kvrtest::ScratchDir dir;
  CRcCmplr rc;
  CompileAndSave(rc, dir, kEveryTable);
  CountingOps ops;
  rc.SetFileOps(ops);
  EXPECT_EQ(rc.SaveGuiRes(), 1);
  rc.SetFileOps(SystemFileOps());
  // One rename per blob file.
  EXPECT_EQ(ops.m_renames, 8);
  EXPECT_EQ(ops.m_syncs, 0);
  // Still eight entries: the renames left no extra names in res/.
  EXPECT_EQ(Entries(dir.File("res")).size(), 8u);
}

}  // namespace
