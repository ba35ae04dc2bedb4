// What stands in the place of a file of kvr's folder may be no file at
// all: a pipe (whose open would wait for a writer for good), a folder, a
// link to a pipe. kvr never waits on one: it names it in one line, in the
// form of every line it writes, and serves without it. A terminating
// signal ends kvr at any moment of its start. One in the place of a file
// of the lexicon costs a phrase learned beside it only where no save can
// keep it, and then a line says so.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/KvrClients.h"
#include "tests/support/KvrProcess.h"
#include "tests/support/TestPaths.h"

namespace {

using kvrtest::ChildProcess;
using kvrtest::ReadFileText;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

// Every line begins "kvr: ", none is empty, the log ends with a line end.
void ExpectOneForm(const std::string& log) {
  if (!log.empty()) {
    EXPECT_EQ(log.back(), '\n') << log;
  }
  for (const std::string& line : Lines(log)) {
    EXPECT_EQ(line.rfind("kvr: ", 0), 0u) << "a line in another form: [" << line << "]\n" << log;
    EXPECT_GT(line.size(), 5u) << log;
    EXPECT_EQ(line.find("\"\""), std::string::npos) << "an empty name: " << line;
  }
}

enum class Kind { kPipe, kFolder, kLinkToPipe };

// Puts what kind names in the place of path (removing what was there).
bool Replace(const std::string& path, Kind kind) {
  unlink(path.c_str());
  switch (kind) {
    case Kind::kPipe: return mkfifo(path.c_str(), 0644) == 0;
    case Kind::kFolder: return mkdir(path.c_str(), 0755) == 0;
    case Kind::kLinkToPipe: {
      const std::string pipe = path + ".pipe";
      return mkfifo(pipe.c_str(), 0644) == 0 && symlink(pipe.c_str(), path.c_str()) == 0;
    }
  }
  return false;
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kPipe: return "a pipe";
    case Kind::kFolder: return "a folder";
    case Kind::kLinkToPipe: return "a link to a pipe";
  }
  return "";
}

// Each file kvr reads from its folder, at the start or at its first use:
// the dictionaries, the lexicon and what kvr learns, the settings and the
// texts, the resource script and a picture of the bar.
const char* const kFiles[] = {
    "flatAuto.dic", "CiZuFlat.igb", "pycizudic.idx", "pxcizudic.idx", "py2_3ZiCi1stZuMu.idx",
    "depend1.map",  "depend2.map",  "ciku.sums",     "gbkflat.dic",   "py_1key.dic",
    "pykeys.dic",   "chndic2.bin",  "sort.dic",      "ch2key.bin",    "ch2py.bin",
    "ch2pypz1.bin", "ch2pypz2.bin", "chdicres.bin",  "bihuaku.bin",   "vmodewords.dic",
    "b5gbk.bin",    "gbk2b5.bin",   "fccdic.bin",    "tips.txt",      "morvelui.ini",
    "readme2.igb",  "kvr.ini",      "Jux.rc",        "resource.h",    "res/bar.bmp",
};

TEST(KvrOddFiles, EachNamedInOneLineAndKvrServesAndEndsBySigterm) {
  for (const char* file : kFiles) {
    for (Kind kind : {Kind::kPipe, Kind::kFolder, Kind::kLinkToPipe}) {
      SCOPED_TRACE(std::string(file) + " replaced by " + KindName(kind));
      kvrtest::KvrProcess kvr;
      ASSERT_TRUE(kvr.Prepare()) << kvr.Log();
      const std::string path = kvr.File(file);
      ASSERT_TRUE(Replace(path, kind));
      ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrOdd"), 30000)) << kvr.Log();
      const int status = kvr.Stop();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      const std::string log = kvrtest::WithoutSuppressionsNote(kvr.Log());
      ExpectOneForm(log);
      // One line, naming it once, in the form of a damaged file's line.
      int naming = 0;
      for (size_t at = log.find(path); at != std::string::npos; at = log.find(path, at + 1))
        ++naming;
      EXPECT_EQ(naming, 1) << log;
      EXPECT_NE(log.find(path + " is damaged (it is " +
                         (kind == Kind::kFolder ? "a folder)" : "a pipe)")),
                std::string::npos)
          << log;
      // Left as it was: nothing was written through it or over it.
      struct stat st {};
      ASSERT_EQ(lstat(path.c_str(), &st), 0);
      EXPECT_EQ(S_ISFIFO(st.st_mode), kind == Kind::kPipe);
      EXPECT_EQ(S_ISDIR(st.st_mode), kind == Kind::kFolder);
      EXPECT_EQ(S_ISLNK(st.st_mode), kind == Kind::kLinkToPipe);
    }
  }
}

// Each file of the lexicon's set in turn is no file, from before the
// start or made so while kvr runs: a phrase is built through a real client
// (wokuai Return Space Space: 我快), kvr ends by SIGTERM and starts again
// with the file still as it was. Either wokuai types the phrase again, or
// a line said it would not be kept; which one is what each file gives:
// without the store or the pinyin index pinyin types no learned phrase,
// without any other file the rest of the lexicon keeps it. Each session
// names the file in one line, and kvr serves with it in place. Before,
// any of them while kvr ran (and ciku.sums always) held every file of the
// lexicon back, in silence but for "left as it is".
TEST(KvrOddFiles, APhraseBuiltBesideAnOddLexiconFileIsTypedAgainOrSaidLost) {
  const struct {
    const char* file;
    bool typedAgain;
  } files[] = {{"CiZuFlat.igb", false},  {"pxcizudic.idx", true},
               {"pycizudic.idx", false}, {"py2_3ZiCi1stZuMu.idx", true},
               {"depend1.map", true},    {"depend2.map", true},
               {"ciku.sums", true}};
  // What a line says of a lesson it will not keep: in the words of a save,
  // or of a start that found the file unusable.
  const char* const notKept[] = {"kept for this session only", "no phrase is learned",
                                 "phrases are off"};
  const std::string phrase = "\xe6\x88\x91\xe5\xbf\xab";  // 我快
  int n = 0;
  for (const auto& f : files) {
    for (Kind kind : {Kind::kPipe, Kind::kFolder, Kind::kLinkToPipe}) {
      for (const bool running : {false, true}) {
        SCOPED_TRACE(std::string(f.file) + " replaced by " + KindName(kind) +
                     (running ? " while kvr runs" : " before the start"));
        kvrtest::KvrProcess kvr;
        ASSERT_TRUE(kvr.Prepare()) << kvr.Log();
        const std::string path = kvr.File(f.file);
        if (!running) {
          ASSERT_TRUE(Replace(path, kind));
        }
        ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrOddLearn" + std::to_string(++n)), 30000))
            << kvr.Log();
        if (running) {
          ASSERT_TRUE(Replace(path, kind));
        }
        const kvrtest::Typed built = kvrtest::TypeInto(kvrtest::ClientKind::XlibUtf8, kvr.Name(),
                                                       "<C-space>wokuai<Return><space><space>"
                                                       "<C-space>");
        ASSERT_TRUE(built.ok) << built.diagnosis;
        EXPECT_EQ(kvrtest::Escaped(built.bytes), kvrtest::Escaped(phrase));
        int status = kvr.Stop();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::string firstRaw = kvr.Log();
        ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrOddAgain" + std::to_string(n)), 30000))
            << kvr.Log();
        const kvrtest::Typed again = kvrtest::TypeInto(kvrtest::ClientKind::XlibUtf8, kvr.Name(),
                                                       "<C-space>wokuai<space><C-space>");
        ASSERT_TRUE(again.ok) << again.diagnosis;
        status = kvr.Stop();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::string raw = kvr.Log();
        const std::string first = kvrtest::WithoutSuppressionsNote(firstRaw);
        const std::string second = kvrtest::WithoutSuppressionsNote(raw.substr(firstRaw.size()));
        const std::string log = first + second;
        ExpectOneForm(log);
        const bool typed = again.bytes == phrase;
        bool told = false;
        for (const std::string& line : Lines(log))
          for (const char* words : notKept)
            told = told ||
                   (line.find(path) != std::string::npos && line.find(words) != std::string::npos);
        EXPECT_TRUE(typed || told) << "lost in silence\n" << log;
        EXPECT_EQ(typed, f.typedAgain) << kvrtest::Escaped(again.bytes) << "\n" << log;
        // Found while kvr ran, a loss is said in that session, not only at
        // the next start.
        if (running && !f.typedAgain) {
          EXPECT_NE(first.find(path + " is " +
                               KindName(kind == Kind::kFolder ? Kind::kFolder : Kind::kPipe) +
                               ", not a file; left as it is"),
                    std::string::npos)
              << first;
          EXPECT_NE(first.find("kept for this session only"), std::string::npos) << first;
        }
        // One line naming it in each session.
        for (const std::string& session : {first, second}) {
          int naming = 0;
          for (const std::string& line : Lines(session))
            naming += line.find(path) != std::string::npos ? 1 : 0;
          EXPECT_EQ(naming, 1) << session;
        }
        struct stat st {};
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_EQ(S_ISFIFO(st.st_mode), kind == Kind::kPipe);
        EXPECT_EQ(S_ISDIR(st.st_mode), kind == Kind::kFolder);
        EXPECT_EQ(S_ISLNK(st.st_mode), kind == Kind::kLinkToPipe);
      }
    }
  }
}

// The top-level windows on the display now.
unsigned TopLevels(Display* dpy) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n);
  if (children) XFree(children);
  return n;
}

// SIGTERM (and Ctrl+C's SIGINT) at moments of the start told by what kvr
// has done: at once, once its first window is made (the dictionaries are
// loaded after it), once it serves. kvr ends each time, with status 0 once
// its handlers are in place, and writes nothing but lines of its form.
TEST(KvrOddFiles, ASignalAtAnyMomentOfTheStartEndsKvr) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  kvrtest::KvrProcess dist;
  ASSERT_TRUE(dist.Prepare()) << dist.Log();
  enum class Moment { kAtOnce, kFirstWindow, kServing };
  const struct {
    Moment moment;
    int sig;
    const char* name;
  } cases[] = {{Moment::kAtOnce, SIGTERM, "SIGTERM at once"},
               {Moment::kFirstWindow, SIGTERM, "SIGTERM at its first window"},
               {Moment::kFirstWindow, SIGINT, "SIGINT at its first window"},
               {Moment::kServing, SIGTERM, "SIGTERM once it serves"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned before = TopLevels(dpy);
    const std::string name = kvrtest::UniqueImName("KvrStartSignal");
    // A log of its own: a sanitized kvr's note is taken off once a log.
    const std::string log = dist.File("start-signal-" + std::to_string(++n) + ".log");
    ChildProcess kvr;
    ASSERT_TRUE(kvr.Exec({dist.File("kvr")}, {{"XMODIFIERS", "@im=" + name}}, log));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto reached = [&] {
      switch (c.moment) {
        case Moment::kAtOnce: return true;
        case Moment::kFirstWindow: return TopLevels(dpy) > before;
        case Moment::kServing: return kvrtest::ImServerReady(dpy, name);
      }
      return true;
    };
    while (!reached() && !kvr.Exited() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(kvr.Running()) << ReadFileText(log);
    kill(kvr.Pid(), c.sig);
    const int status = kvr.Wait(20000);
    // Before its handlers are in place the signal's own action ends it.
    if (c.moment == Moment::kAtOnce && status == 100 + c.sig) continue;
    kvrtest::ExpectCleanEnd(c.name, status, log);
    const std::string said = kvrtest::WithoutSuppressionsNote(ReadFileText(log));
    ExpectOneForm(said);
    EXPECT_EQ(said.find("ended by signal"), std::string::npos) << said;
    EXPECT_FALSE(kvrtest::ImServerReady(dpy, name));
  }
  XCloseDisplay(dpy);
}

// A link to a pipe put in the place of a file of the lexicon while kvr
// runs, the pipe in a folder of its own, then a phrase built (wokuai
// Return Space Space: 我快): what kvr says of the file names kvr's own
// file, the link, as the user knows it, never the pipe it points to; the
// link is left as it was. Before, a save's line named where the link
// pointed.
TEST(KvrOddFiles, ALinkToAPipeInTheLexiconIsNamedAsKvrsOwnFile) {
  int n = 0;
  for (const char* file : {"depend1.map", "ciku.sums", "CiZuFlat.igb"}) {
    SCOPED_TRACE(file);
    kvrtest::KvrProcess kvr;
    ASSERT_TRUE(kvr.Start(kvrtest::UniqueImName("KvrOddLink" + std::to_string(++n)), 30000))
        << kvr.Log();
    const std::string path = kvr.File(file);
    kvrtest::ScratchDir elsewhere;
    const std::string pipe = elsewhere.File("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    unlink(path.c_str());  // depend1.map comes with the first save
    ASSERT_EQ(symlink(pipe.c_str(), path.c_str()), 0);
    const kvrtest::Typed built = kvrtest::TypeInto(kvrtest::ClientKind::XlibUtf8, kvr.Name(),
                                                   "<C-space>wokuai<Return><space><space>"
                                                   "<C-space>");
    ASSERT_TRUE(built.ok) << built.diagnosis;
    EXPECT_EQ(kvrtest::Escaped(built.bytes), kvrtest::Escaped("\xe6\x88\x91\xe5\xbf\xab"));
    // The save as the keys rest, or the one at the end, says it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (kvr.Log().find(path) == std::string::npos && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int status = kvr.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string log = kvrtest::WithoutSuppressionsNote(kvr.Log());
    ExpectOneForm(log);
    int naming = 0;
    for (const std::string& line : Lines(log)) {
      if (line.find(path) != std::string::npos) ++naming;
      EXPECT_EQ(line.find(pipe), std::string::npos) << "names the pipe: " << line;
    }
    EXPECT_GE(naming, 1) << "said nothing of " << path << "\n" << log;
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
}

}  // namespace
