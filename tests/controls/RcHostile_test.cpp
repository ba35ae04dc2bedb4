// Broken and hostile scripts: each must compile to a result without a crash,
// an overrun or a hang (the tests run under ASan and UBSan), and the broken
// places must be reported with their file and line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/controls/RcTestUtil.h"
#include "tests/support/TestPaths.h"

namespace {

// Returns s written n times one after another; n of 0 or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Defines M0..M(n-1), each a quoted value naming the next macro twice, then uses M0 as a bitmap
// name, so full substitution of M0 would hold 2^n words. For n = 2 the text is "#define M0 "M1
// M1"", "#define M1 "M2 M2"", "M0 BITMAP "x.bmp"", each on its own line.
std::string MacroChain(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += "#define M" + std::to_string(i) + " \"M" + std::to_string(i + 1) + " M" +
         std::to_string(i + 1) + "\"\n";
  return s + "M0 BITMAP \"x.bmp\"\n";
}

// Each case must compile with result 1; when report is not empty, some report must contain it.
// After each case the same compiler object compiles a good script, which shows that block state
// left by the broken text (an unclosed dialog or popup, an open #if, an unclosed comment) does not
// reach the next compile.
TEST(RcHostile, BrokenScriptsAreReportedAndSkipped) {
  struct Case {
    std::string name, text, report;  // report: a text some report must hold; "" none needed
  } const cases[] = {
      {"#define of an empty name", "#define \"\" x\nA BITMAP \"a\"\n", "empty name"},
      {"more than 64 terms", "A BITMAP " + Repeat("x ", 80) + "\n", "more than 64 terms"},
      {"long #if word", "#if " + std::string(300, '7') + "\nA BITMAP \"a\"\n#endif\n", ""},
      {"long #if macro value", "#define L \"" + std::string(400, '1') + "\"\n#if L\nx\n#endif\n",
       ""},
      {"control without position", "D DIALOG 0,0,1,1\nBEGIN\nCONTROL \"a\",1\nEND\n",
       "t.rc:3: CONTROL without its four position numbers"},
      {"push button with two numbers", "D DIALOG 0,0,1,1\nBEGIN\nPUSHBUTTON \"x\",1\nEND\n",
       "PUSHBUTTON without"},
      {"group box whose id would be before term 0",
       "D DIALOG 0,0,1,1\nBEGIN\nGROUPBOX 1,2,3\nEND\n", "GROUPBOX without"},
      {"list box without numbers", "D DIALOG 0,0,1,1\nBEGIN\nLISTBOX x\nEND\n", "LISTBOX without"},
      {"short icon and texts", "D DIALOG 0,0,1,1\nBEGIN\nICON\nLTEXT\nEDITTEXT\nCOMBOBOX\nEND\n",
       ""},
      {"bitmap style with too few numbers",
       "D DIALOG 0,0,1,1\nBEGIN\nLTEXT \"1\",2,SS_BITMAP\nEND\n", ""},
      {"macro growth", MacroChain(40), "grows past"},
      {"unterminated comment", "A BITMAP \"a\"\n/* open\n", "Unexpected End-Of-File!"},
      {"NUL and high bytes", std::string("A") + '\0' + "B BITMAP \"x\"\n\xff\xfe\x80\n\"\xc4\"\n",
       ""},
      {"very long line", std::string(100000, 'A') + "\n", ""},
      {"deep #if nesting", Repeat("#if 1\n", 1000) + Repeat("#if 0\n", 1000) + "x\n", ""},
      {"deep popups",
       "M MENU X\nBEGIN\n" + Repeat("POPUP \"p\"\nBEGIN\n", 200) + "MENUITEM \"a\", 1\n" +
           Repeat("END\n", 201),
       "menu nested too deep"},
      {"stray blocks", "END\nBEGIN\nEND\nMENUITEM \"a\", 1\nBUTTON 5\n}\n{\n", ""},
      {"parentheses", ")\n(((\nA ( )\nB (x\n#pragma x(\n", "IDERR_S0YNTAX"},
      {"quotes only", "\"\"\"\"\"\n'\n\"\n", ""},
      {"escapes at the end", "A BITMAP \"a\\\n\\t\\t\\t\n\\\n", ""},
      {"#include without a name", "#include\n#include \"\"\n", "#include without a file name"},
      {"#include of a directory", "#include \".\"\nA BITMAP \"a\"\n", ""},
      {"script ends inside blocks", "D DIALOG 0,0,1,1\nBEGIN\nLTEXT \"a\",1,1,1,1,1\n", ""},
      {"menu ends unclosed", "M MENU X\nBEGIN\nPOPUP \"a\"\nBEGIN\n", ""},
      {"huge numbers",
       "D DIALOG 0,0,99999999999999999999999,-99999999999999999999\nBEGIN\n"
       "LTEXT \"a\",99999999999999999999,1,1,1,1\nEND\n",
       ""},
      {"accelerator without terms", "A ACCELERATORS\nBEGIN\n\"\"\n,\nEND\n", ""},
      {"comment close without open", "A */ B\n", "Comment error 1!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvrtest::ScratchDir dir;
    CRcCmplr rc;
    // Compile is expected to return 1 even for text that is mostly faults; the faults go to the
    // reports.
    EXPECT_EQ(rctest::Compile(rc, dir, c.text), 1);
    if (!c.report.empty()) {
      EXPECT_TRUE(rctest::Reported(rc, c.report)) << rctest::Joined(rctest::Reports(rc));
    }
    // The compiler is whole afterwards: a good script compiles as usual.
    rctest::Compile(rc, dir, "A BITMAP \"a.bmp\"\n");
    EXPECT_EQ(rc.m_mapBmps.GetCount(), 1);
    // m_bMenu and m_nDlgState at 0 show no menu or dialog block is still open, as "menu ends
    // unclosed" or "script ends inside blocks" would leave one.
    EXPECT_EQ(rc.m_bMenu, 0);
    EXPECT_EQ(rc.m_nDlgState, 0);
  }
}

// f0.h to f39.h each include the next, so the chain is deeper than the limit; the test expects one
// report of the limit and reading to go on with the files already open.
TEST(RcHostile, IncludeDepthIsLimited) {
  kvrtest::ScratchDir dir;
  for (int i = 0; i < 40; ++i)
    rctest::WriteFile(
        dir.File("f" + std::to_string(i) + ".h"),
        "#include \"f" + std::to_string(i + 1) + ".h\"\nL" + std::to_string(i) + "\n");
  CRcCmplr rc;
  rctest::Compile(rc, dir, "#include \"f0.h\"\nend\n");
  EXPECT_TRUE(rctest::Reported(rc, "nested deeper than 16 files"));
  // A second compiler lists the script's logical lines with its reports kept off stderr.
  CRcCmplr lines;
  lines.EchoReports(false);
  const std::vector<std::string> got = rctest::ScriptLines(lines, dir.File("t.rc"));
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), "L14");  // t.rc and f0..f14 are open: 16 files
  // After the refused include the reader unwinds through f13..f0 back to t.rc, whose last line is
  // "end".
  EXPECT_EQ(got.back(), "end");
}

// A header of random bytes reports on nearly every line; stderr gets one
// line for it, readable, that names it (the reports keep every fault).
TEST(RcHostile, ADamagedHeaderIsSaidInOneLine) {
  kvrtest::ScratchDir dir;
  // The shipped header serves only for its length, which sets both the size of the random file and
  // the generator seed, so every run writes the same bytes.
  const std::string shipped = rctest::ReadFile(kvrtest::DistDir() + "/resource.h");
  ASSERT_GT(shipped.size(), 1000u);
  std::mt19937 rng(static_cast<unsigned>(shipped.size()));
  std::string random(shipped.size(), '\0');
  for (char& c : random) c = static_cast<char>(rng());
  rctest::WriteFile(dir.File("resource.h"), random);
  CRcCmplr rc;
  rctest::WriteFile(dir.File("t.rc"), "#include \"resource.h\"\nA BITMAP \"a.bmp\"\n");
  testing::internal::CaptureStderr();
  // Reports are echoed to stderr here, with the capture catching all of it.
  rc.LoadGuiResFromRC(dir.File("t.rc").c_str());  // reports echoed, as at kvr's start
  const std::string said = testing::internal::GetCapturedStderr();
  // Counts the reports that name the damaged header; more than one is needed for the summary line
  // to have faults it leaves out.
  int reported = 0;
  for (const std::string& r : rctest::Reports(rc))
    reported += r.find("resource.h:") != std::string::npos;
  EXPECT_GT(reported, 1);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(said.rfind("kvr: resource script: " + dir.File("resource.h") + ":", 0), 0u) << said;
  // Where the line does not say "a line it cannot read (", the expected position of "ERR_" is
  // npos, so no report code may show in it; where it does say so, the check holds whatever
  // follows.
  EXPECT_EQ(said.find("ERR_"), said.find("a line it cannot read (") == std::string::npos
                                   ? std::string::npos
                                   : said.find("ERR_"))
      << said;
  // The one line shows the first fault of the file and counts the rest: with 50 reports it must
  // say "49 more faults of" followed by the header's path.
  EXPECT_NE(said.find(std::to_string(reported - 1) + " more faults of " + dir.File("resource.h") +
                      " not listed"),
            std::string::npos)
      << said;
}

// Mutated scripts: byte insertions of the script's own delimiters, cuts and
// doubled ranges of a script that uses every statement. Whatever the
// compiler makes of them must be written to the blob files and read back.
TEST(RcHostile, MutatedScriptsCompileAndRoundTrip) {
  // A script that uses each kind of statement the compiler reads, plus #include, #define,
  // #if/#else, both comment forms and a line continued inside a dialog, so mutations can break any
  // of them.
  const std::string base =
      "#include \"resource.h\"\n"
      "#define IDC_X 1001\n"
      "#if 1\n"
      "B1 BITMAP DISCARDABLE \"b1.bmp\" // comment\n"
      "#else\n"
      "B2 BITMAP \"b2.bmp\"\n"
      "#endif\n"
      "/* block\n comment */\n"
      "M MENU DISCARDABLE\nBEGIN\n POPUP \"&P\"\n BEGIN\n  MENUITEM \"&a\\tCtrl+A\", 5\n"
      "  MENUITEM SEPARATOR\n END\nEND\n"
      "STRINGTABLE\nBEGIN\n 1 \"one\"\nEND\n"
      "T TOOLBAR 16, 15\nBEGIN\n BUTTON 1\nEND\n"
      "A ACCELERATORS\nBEGIN\n \"X\", 3, VIRTKEY, ALT\nEND\n"
      "1 VERSIONINFO\nBEGIN\n BLOCK \"x\"\n BEGIN\n END\nEND\n"
      "D DIALOG DISCARDABLE 0, 0, 100, 50\nSTYLE DS_MODALFRAME | WS_CAPTION\nCAPTION \"c\"\n"
      "FONT 9, \"f\"\nBEGIN\n"
      "  CONTROL \"a\",IDC_X,\"Button\",BS_AUTOCHECKBOX | WS_TABSTOP,\n   1,2,3,4\n"
      "  GROUPBOX \"g\",2,1,2,3,4\n  LISTBOX 3,1,2,3,4,WS_VSCROLL\n"
      "  CONTROL 131,4,\"Static\",SS_BITMAP,1,2,3,4\n  EDITTEXT 5,1,2,3,4,ES_AUTOHSCROLL\n"
      "END\n";
  // Text spliced into the script: single delimiters, comment marks, conditionals, block words, an
  // include of the script itself, a high byte, a self-referring #define and an #undef of a name
  // the script uses.
  const char* const inserts[] = {"\"",
                                 "'",
                                 "(",
                                 ")",
                                 ",",
                                 "/*",
                                 "*/",
                                 "//",
                                 "\n",
                                 "#if 0\n",
                                 "#ifdef IDC_X\n",
                                 "#else\n",
                                 "#endif\n",
                                 "BEGIN\n",
                                 "END\n",
                                 "\\t",
                                 "POPUP \"x\"\n",
                                 "#include \"t.rc\"\n",
                                 "\xff",
                                 " ",
                                 "#define IDC_X IDC_X\n",
                                 "#undef IDC_X\n",
                                 "DIALOG ",
                                 "MENU "};
  kvrtest::ScratchDir dir;
  mkdir(dir.File("res").c_str(), 0777);
  // A small resource.h so the script's #include is read in every round; its #ifdef holds for R
  // defined just above.
  rctest::WriteFile(dir.File("resource.h"), "#define R 1\n#ifdef R\n#define S 2\n#endif\n");
  // A fixed seed makes all 400 rounds the same on every run, so a failing round can be found again
  // from its printed text.
  std::mt19937 rng(20261210);
  for (int round = 0; round < 400; ++round) {
    std::string text = base;
    // Between one and six edits per round, each on the text left by the one before.
    const int nEdits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < nEdits; ++e) {
      // at ranges over 0..size, so an insertion can also go at the very end.
      const size_t at = rng() % (text.size() + 1);
      // Cases 0 and 1 both insert, so an insertion is twice as likely as a cut or a copy.
      switch (rng() % 4) {
        case 0:
        case 1: text.insert(at, inserts[rng() % (sizeof inserts / sizeof inserts[0])]); break;
        // std::string::erase clamps the count, so a cut near the end removes only what is left.
        case 2: text.erase(at, rng() % 40); break;
        // Copies up to 80 bytes from a random place back into the text; substr clamps the length
        // at the end of the string.
        case 3: text.insert(at, text.substr(rng() % text.size(), rng() % 80)); break;
      }
    }
    // A failure prints the round and its full mutated script.
    SCOPED_TRACE(testing::Message() << "round " << round << ":\n" << text);
    CRcCmplr rc;
    ASSERT_EQ(rctest::Compile(rc, dir, text), 1);
    // Three rounds in four stop after the compile; every fourth one also saves and reads back.
    if (round % 4 != 0) continue;  // the blob files are synced to disk: slow
    // The reader is pointed at the writer's program directory so it loads the blob files just
    // written.
    ASSERT_EQ(rc.SaveGuiRes(), 1);
    CRcCmplr back;
    back.EchoReports(false);
    back.SetProgramDir(rc.GetProgramDir());
    // The read-back must succeed, and the dialog and menu counts must survive the trip.
    ASSERT_EQ(back.LoadGuiResFromBinary(), 1) << rctest::Joined(rctest::Reports(back));
    EXPECT_EQ(back.m_mapDlgs.GetCount(), rc.m_mapDlgs.GetCount());
    EXPECT_EQ(back.m_mapMenus.GetCount(), rc.m_mapMenus.GetCount());
  }
}

}  // namespace
