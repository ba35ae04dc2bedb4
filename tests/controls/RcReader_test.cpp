/*
 * Checks the reading layer of CRcCmplr below the statement compiler: FileLines gives one file's
 * logical lines, ScriptLines follows #include, and the lines are compared joined with '|'. The
 * reader trims lines, drops blank lines and comments, keeps or drops lines by
 * #if/#ifdef/#else/#endif with its own predefined macros, reads resource.h only once, refuses
 * pipes, devices, folders and (when asked) symbolic links, and joins continued lines inside open
 * dialog, menu, string table and accelerator blocks. The later tests call MacroSubstitution,
 * AddMacroDefine and GetMacroDef directly to fix the order and word rules of macro replacement.
 * Each case makes its own ScratchDir and compiler with echo off.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/controls/RcTestUtil.h"

namespace {

using rctest::Joined;

// Among the cases: a block comment within one line leaves both spaces around it ("a  b"), text on
// both sides of a comment over several lines gives separate lines, a nested conditional inside a
// dropped part is skipped whole, "defined(IDOK)" counts as false while the AFX_RESOURCE_DLL test
// counts as true, and #else or #endif with nothing open pass through as ordinary lines.
TEST(RcReader, LogicalLinesOfOneFile) {
  struct Case {
    const char* name;
    const char* text;
    const char* lines;  // '|' between lines
  } const cases[] = {
      {"trims and skips blank lines", "  a  \r\n\n\t\nb\n", "a|b"},
      {"line comment", "a // c\n// only\nb", "a|b"},
      {"// inside a string", "\"x//y\" z\n", "\"x//y\" z"},
      {"// after a closed string", "\"x\" y // z\n", "\"x\" y"},
      {"block comment on one line joins both sides", "a /* c */ b\n", "a  b"},
      {"comment-only text is dropped", "/* c */\nx", "x"},
      {"block comment over lines", "a /* c\nd\ne */ f\ng", "a|f|g"},
      {"comment ending a line", "/* x\n*/\nb", "b"},
      {"TAB escape", "\"a\\tb\"\n", "\"a\tb\""},
      {"false #if with #else", "#if 0\na\n#else\nb\n#endif\nc", "b|c"},
      {"true #if with #else", "#if 1\na\n#else\nb\n#endif\nc", "a|c"},
      {"nested conditional in a dropped part is skipped whole",
       "#if 0\n#ifdef X\na\n#else\nb\n#endif\nc\n#else\nd\n#endif\ne", "d|e"},
      {"nested conditional in a kept part", "#if 1\n#if 0\na\n#endif\nb\n#endif\nc", "b|c"},
      {"nested in a dropped else-part", "#if 1\na\n#else\n#if 1\nb\n#else\nc\n#endif\nd\n#endif\ne",
       "a|e"},
      {"#ifndef of an undefined name", "#ifndef NEVER_DEFINED\na\n#endif\nb", "a|b"},
      {"#ifdef of an undefined name", "#ifdef NEVER_DEFINED\na\n#endif\nb", "b"},
      {"#ifdef of a predefined name", "#ifdef IDOK\na\n#endif", "a"},
      {"#if of a macro whose value is 1", "#if IDOK\na\n#endif", "a"},
      {"AFX_RESOURCE_DLL test is true", "#if !defined(AFX_RESOURCE_DLL) || x\na\n#endif", "a"},
      {"a call of defined is false", "#if defined(IDOK)\na\n#endif\nb", "b"},
      {"#else and #endif with nothing open are lines", "#else\n#endif x\ny", "#else|#endif x|y"},
      {"directive inside a comment is not seen", "/* #if 0 */ a\nb", "a|b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvrtest::ScratchDir dir;
    rctest::WriteFile(dir.File("t.rc"), c.text);
    CRcCmplr rc;
    rc.EchoReports(false);
    EXPECT_EQ(Joined(rctest::FileLines(rc, dir.File("t.rc"))), c.lines);
  }
}

TEST(RcReader, UnclosedCommentEndsTheFileWithAReport) {
  kvrtest::ScratchDir dir;
  rctest::WriteFile(dir.File("t.rc"), "x\ny /* never\nclosed\n");
  CRcCmplr rc;
  rc.EchoReports(false);
  EXPECT_EQ(Joined(rctest::FileLines(rc, dir.File("t.rc"))), "x");
  ASSERT_EQ(rctest::Reports(rc).size(), 1u);
  EXPECT_EQ(rctest::Reports(rc)[0], dir.File("t.rc") + ":3: Unexpected End-Of-File!");
}

// The second #include differs only in case and is refused with a report, so the header name is
// compared without case; the angle-bracket name is joined to the script's folder brackets and all,
// and its failure is reported while "end" is still read.
TEST(RcReader, IncludesResourceHeaderOnce) {
  kvrtest::ScratchDir dir;
  rctest::WriteFile(dir.File("resource.h"), "#define A 1\nhdr\n");
  rctest::WriteFile(dir.File("t.rc"),
                    "#include \"resource.h\"\nmid\n#include \"RESOURCE.H\"\n"
                    "#include <missing.h>\nend\n");
  CRcCmplr rc;
  rc.EchoReports(false);
  EXPECT_EQ(Joined(rctest::ScriptLines(rc, dir.File("t.rc"))), "#define A 1|hdr|mid|end");
  EXPECT_TRUE(rctest::Reported(rc, "t.rc:3: Extra reading of resource.h ignored."));
  EXPECT_TRUE(rctest::Reported(rc, "t.rc:4: cannot open include file " + dir.File("<missing.h>")));
}

// A pipe without a writer or a device that reads for ever, in the place
// of the script or of a file it includes (resource.h), is refused unread
// and at once, with a line that says so; the compile goes on without it. A
// reader that waited would hang this test. kvrsetup's compiler also
// refuses a link there: its package holds regular files only.
TEST(RcReader, APipeOrADeviceIsReadNeitherAsTheScriptNorAsAnInclude) {
  // The two fifos stand for a script and a header with no writer; zero.h links to a device that
  // never ends. Each open must be refused by its type before any read, or the test would block.
  kvrtest::ScratchDir dir;
  ASSERT_EQ(mkfifo(dir.File("pipe.rc").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(dir.File("resource.h").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.File("zero.h").c_str()), 0);
  rctest::WriteFile(dir.File("t.rc"), "#include \"resource.h\"\n#include \"zero.h\"\nend\n");
  CRcCmplr rc;
  rc.EchoReports(false);
  EXPECT_EQ(rc.LoadGuiResFromRC(dir.File("pipe.rc").c_str()), 0);
  EXPECT_TRUE(rctest::Reported(rc, dir.File("pipe.rc") + " is damaged (it is a pipe)"));
  // A folder given as the script is refused the same way, with its own wording.
  EXPECT_EQ(rc.LoadGuiResFromRC(dir.Path().c_str()), 0) << "a folder";
  EXPECT_TRUE(rctest::Reported(rc, dir.Path() + " is damaged (it is a folder)"));
  // Both includes are refused and reported against their lines, so only "end" is read from t.rc.
  EXPECT_EQ(Joined(rctest::ScriptLines(rc, dir.File("t.rc"))), "end");
  EXPECT_TRUE(rctest::Reported(
      rc, "t.rc:1: include file " + dir.File("resource.h") + " is damaged (it is a pipe)"));
  EXPECT_TRUE(rctest::Reported(
      rc, "t.rc:2: include file " + dir.File("zero.h") + " is damaged (it is a device)"));
  CRcCmplr setup;
  setup.EchoReports(false);
  // With links refused, zero.h is reported as a symbolic link before its target is looked at, and
  // a link to a good script is refused as the script too.
  setup.SetLinks(regularfile::Links::kRefuse);
  EXPECT_EQ(Joined(rctest::ScriptLines(setup, dir.File("t.rc"))), "end");
  EXPECT_TRUE(rctest::Reported(
      setup, "t.rc:2: include file " + dir.File("zero.h") + " is damaged (it is a symbolic link)"));
  ASSERT_EQ(symlink(dir.File("t.rc").c_str(), dir.File("link.rc").c_str()), 0);
  EXPECT_EQ(setup.LoadGuiResFromRC(dir.File("link.rc").c_str()), 0);
  EXPECT_TRUE(rctest::Reported(setup, dir.File("link.rc") + " is damaged (it is a symbolic link)"));
}

TEST(RcReader, IncludePathEndingInResourceHeaderIsNotCounted) {
  kvrtest::ScratchDir dir;
  rctest::WriteFile(dir.File("resource.h"), "hdr\n");
  rctest::WriteFile(dir.File("t.rc"),
                    "#include \"resource.h\"\n#include \"" + dir.File("resource.h") + "\"\nx\n");
  CRcCmplr rc;
  rc.EchoReports(false);
  // Only the bare name counts as the resource header.
  const std::vector<std::string> lines = rctest::ScriptLines(rc, dir.File("t.rc"));
  EXPECT_FALSE(rctest::Reported(rc, "Extra reading"));
  EXPECT_EQ(lines.back(), "x");
}

// b.rc includes a.rc, which is already open, and then itself; both are refused with the full path
// in the report, and reading goes on with the next line of b.rc and then of a.rc.
TEST(RcReader, SelfIncludeEnds) {
  kvrtest::ScratchDir dir;
  rctest::WriteFile(dir.File("a.rc"), "before\n#include \"b.rc\"\nafter\n");
  rctest::WriteFile(dir.File("b.rc"), "in b\n#include \"a.rc\"\n#include \"b.rc\"\nb end\n");
  CRcCmplr rc;
  rc.EchoReports(false);
  EXPECT_EQ(Joined(rctest::ScriptLines(rc, dir.File("a.rc"))), "before|in b|b end|after");
  EXPECT_TRUE(rctest::Reported(rc, "b.rc:2: " + dir.File("a.rc") + " includes itself"));
  EXPECT_TRUE(rctest::Reported(rc, "b.rc:3: " + dir.File("b.rc") + " includes itself"));
}

TEST(RcReader, ConditionalsBelongToTheirFile) {
  kvrtest::ScratchDir dir;
  // The header leaves a conditional open; it ends with the header and does
  // not drop the including file's lines.
  rctest::WriteFile(dir.File("h.h"), "#if 0\nhidden\n");
  rctest::WriteFile(dir.File("t.rc"), "#include \"h.h\"\nshown\n");
  CRcCmplr rc;
  rc.EchoReports(false);
  EXPECT_EQ(Joined(rctest::ScriptLines(rc, dir.File("t.rc"))), "shown");
}

// The block flags are set by hand after BeginRead, with the values each case gives, so
// SrcReadLineWithInclude joins lines as it would inside that kind of block. Joined pieces are put
// together with one space; at most four physical lines become one logical line, END always stays
// alone, and a first word ending in ':' splits off as its own line even outside blocks.
TEST(RcReader, JoinsContinuationLinesOfOpenBlocks) {
  struct Case {
    const char* name;
    int dlgState, menu, accel, strtab;
    const char* text;
    const char* lines;
  } const cases[] = {
      {"control over four lines", 2, 0, 0, 0,
       "CONTROL \"a\",1,\n\"Button\",\nBS_X,\n1,2,3,4\nLTEXT x",
       "CONTROL \"a\",1, \"Button\", BS_X, 1,2,3,4|LTEXT x"},
      {"a fifth line is not joined", 2, 0, 0, 0, "LTEXT a,\nb,\nc,\nd,\ne", "LTEXT a, b, c, d,|e"},
      {"END is never joined", 2, 0, 0, 0, "END\nfoo\nLTEXT x\nEND", "END|foo|LTEXT x|END"},
      {"no joining outside blocks", 0, 0, 0, 0, "LTEXT a,\nb", "LTEXT a,|b"},
      {"menu item over two lines", 0, 1, 0, 0, "MENUITEM \"a\",\n57601\nPOPUP \"b\"",
       "MENUITEM \"a\", 57601|POPUP \"b\""},
      {"string table key and text", 0, 0, 0, 1, "IDS_A\n\"text\"\nIDS_B \"x\"",
       "IDS_A \"text\"|IDS_B \"x\""},
      {"accelerator lines", 0, 0, 1, 0, "\"A\", 1,\nVIRTKEY\nVK_F1, 2",
       "\"A\", 1, VIRTKEY|VK_F1, 2"},
      {"a first word ending with ':' is a line of its own", 0, 0, 0, 0, "label: rest of it\nx",
       "label:| rest of it|x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvrtest::ScratchDir dir;
    rctest::WriteFile(dir.File("t.rc"), c.text);
    CRcCmplr rc;
    rc.EchoReports(false);
    ASSERT_TRUE(rc.BeginRead(dir.File("t.rc").c_str()));
    rc.m_nDlgState = c.dlgState;
    rc.m_bMenu = c.menu;
    rc.m_bAccelerator = c.accel;
    rc.m_bStringTable = c.strtab;
    std::vector<std::string> lines;
    CString line;
    while (rc.SrcReadLineWithInclude(line)) lines.push_back(static_cast<const char*>(line));
    rc.EndRead();
    EXPECT_EQ(Joined(lines), c.lines);
  }
}

// GetMacroIncludeFileName returns 1 only for a name in double quotes, after trimming spaces. An
// angle-bracket name comes back unchanged with 0; a quoted name with a space gives its first word
// ("\"a") with 0, as do a lone quote and empty text.
TEST(RcReader, IncludeFileName) {
  struct Case {
    const char* text;
    int result;
    const char* name;
  } const cases[] = {
      {" \"resource.h\" ", 1, "resource.h"},
      {"<afxres.h>", 0, "<afxres.h>"},
      {"\"a b.h\"", 0, "\"a"},
      {"\"", 0, "\""},
      {"", 0, ""},
  };
  CRcCmplr rc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CString text(c.text), name;
    EXPECT_EQ(rc.GetMacroIncludeFileName(text, name), c.result);
    EXPECT_STREQ(name, c.name);
  }
}

// ---- Macros

std::string Substituted(CRcCmplr& rc, const char* text) {
  // Works on a copy and returns std::string so EXPECT_EQ compares text rather than CString
  // pointers.
  CString t(text);
  rc.MacroSubstitution(t);
  return static_cast<const char*>(t);
}

// A macro name is replaced only as a whole word: letters, digits, '_' and '$' next to it stop the
// match, while '|' and spaces do not. IDC_STATIC, IDOK and ID_APP_ABOUT come from the predefined
// macros BeginRead enters.
TEST(RcMacros, ReplacesWholeWordsOnly) {
  kvrtest::ScratchDir dir;
  rctest::WriteFile(dir.File("t.rc"), "x\n");
  CRcCmplr rc;
  rc.EchoReports(false);
  ASSERT_TRUE(rc.BeginRead(dir.File("t.rc").c_str()));  // enters the predefined macros
  rc.AddMacroDefine("IDC_A", "1001");
  struct Case {
    const char* text;
    const char* want;
  } const cases[] = {
      {"IDC_A", "1001"},
      {"IDC_AB", "IDC_AB"},
      {"XIDC_A", "XIDC_A"},
      {"IDC_A|2", "1001|2"},
      {"IDC_A IDC_A", "1001 1001"},
      {"$IDC_A", "$IDC_A"},
      {"IDC_STATIC", "-1"},
      {"IDOK", "1"},
      {"ID_APP_ABOUT", "57664"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Substituted(rc, c.text), c.want);
  }
  rc.EndRead();
}

TEST(RcMacros, DefinitionRules) {
  CRcCmplr rc;
  rc.EchoReports(false);
  CString v;
  // A value naming an earlier macro stores that macro's value, one level.
  rc.AddMacroDefine("B", "7");
  rc.AddMacroDefine("C", "B");
  ASSERT_TRUE(rc.GetMacroDef("C", v, 0));
  EXPECT_STREQ(v, "7");
  // A definition equal to its own name defines nothing.
  rc.AddMacroDefine("SELF", "SELF");
  EXPECT_FALSE(rc.GetMacroDef("SELF", v, 0));
  // A redefinition keeps the table position, so the substitution order:
  // A is replaced before B and B then sees A's value.
  rc.AddMacroDefine("A", "q");
  rc.AddMacroDefine("D", "1");
  rc.AddMacroDefine("A", "D+");
  EXPECT_TRUE(rctest::Reported(rc, "Macro redefinition(A)!"));
  // Trace: the pass for A turns "A" into "D+", then the later pass for D turns it into "1+".
  EXPECT_EQ(Substituted(rc, "A"), "1+");  // D, defined after A, sees A's value
  rc.AddMacroDefine("E", "B+");
  // E's pass gives "B+", and B's pass, earlier in the table, has already run, so B stays.
  EXPECT_EQ(Substituted(rc, "E"), "B+");  // B came before E
  // Lookups with and without case.
  EXPECT_FALSE(rc.GetMacroDef("b", v, 0));
  // With the last argument 1 the lookup ignores case, so "b" finds B.
  EXPECT_TRUE(rc.GetMacroDef("b", v, 1));
  rc.RemoveMacroDefine("B");
  EXPECT_FALSE(rc.GetMacroDef("B", v, 0));
}

// An empty name is refused with a report and enters nothing, so substituting "abc" still ends and
// leaves it as it was.
TEST(RcMacros, EmptyNameIsRefusedAndSubstitutionEnds) {
  CRcCmplr rc;
  rc.EchoReports(false);
  rc.AddMacroDefine("", "x");
  EXPECT_EQ(Substituted(rc, "abc"), "abc");
  EXPECT_TRUE(rctest::Reported(rc, "empty name"));
}

// M0 through M29 each name the next macro twice, so full substitution of M0 would hold 2^30 words.
// The result must stay within kMaxMacroText, and a "grows past" report must say the limit was
// reached.
TEST(RcMacros, GrowthIsCapped) {
  CRcCmplr rc;
  rc.EchoReports(false);
  // Each definition doubles the text of the one before it.
  rc.AddMacroDefine("M0", "M1 M1");
  for (int i = 1; i < 30; ++i)
    rc.AddMacroDefine(("M" + std::to_string(i)).c_str(),
                      ("M" + std::to_string(i + 1) + " M" + std::to_string(i + 1)).c_str());
  const std::string out = Substituted(rc, "M0");
  EXPECT_LE(out.size(), static_cast<size_t>(CRcCmplr::kMaxMacroText));
  EXPECT_TRUE(rctest::Reported(rc, "grows past"));
}

}  // namespace
