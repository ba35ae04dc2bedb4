// gtest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include "tests/support/KvrClients.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <iconv.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowsMayVanish.h"
#include "tests/support/XTestKeys.h"
#include "tests/support/XimTestClient.h"

namespace kvrtest {

namespace {

constexpr int kGapMs = 30;  // between key strokes
// How long a client may take to show its window: zenity took more than
// 20 s at a load average of 45 on 8 cores.
constexpr int kClientStartMs = 60000;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

const char* LocaleOf(ClientKind kind) {
  switch (kind) {
    case ClientKind::XlibGbk: return "zh_CN.GBK";
    case ClientKind::XlibUtf8: return "zh_CN.UTF-8";
    case ClientKind::XlibGb2312: return "zh_CN";
    case ClientKind::XtermUtf8: return "zh_CN.UTF-8";
    case ClientKind::XtermGbk: return "zh_CN.GBK";
    case ClientKind::XtermBig5: return "zh_TW.Big5";
    case ClientKind::XtermBig5Hkscs: return "zh_HK.BIG5-HKSCS";
    case ClientKind::TkEntry: return "zh_CN.UTF-8";
    case ClientKind::GtkEntry: return "zh_CN.UTF-8";
  }
  return "C";
}

// Whether a process that process pid started runs the program name (its
// command as /proc gives it): a child, or a child's (an xterm in a locale
// it does not know runs luit, which runs the command).
bool DescendantRuns(pid_t pid, const std::string& name) {
  const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
  std::istringstream children(ReadFileText(task + "/children"));
  for (long child = 0; children >> child;) {
    if (ReadFileText("/proc/" + std::to_string(child) + "/comm") == name + "\n" ||
        DescendantRuns(static_cast<pid_t>(child), name))
      return true;
  }
  return false;
}

// Opens our Xlib client of the given kind in this (child) process.
std::string OpenXlib(XimTestClient* client, ClientKind kind, const std::string& imName) {
  XimClientOptions options{imName, LocaleOf(kind)};
  options.lookup = kind == ClientKind::XlibUtf8 ? TextLookup::Utf8 : TextLookup::Mb;
  return client->Open(options);
}

// What a child client reported, once it has ended.
Typed XlibOutcome(ChildProcess& child, int timeoutMs) {
  Typed t;
  const int status = child.Wait(timeoutMs);
  const std::vector<std::string> got = child.Lines("got ");
  t.ok = status == 0 && got.size() == 1;
  if (t.ok) t.bytes = Unhex(got[0]);
  t.diagnosis = "client status " + std::to_string(status) + ": " + child.Output();
  return t;
}

// Our Xlib client in a child process; it types into itself.
Typed TypeIntoXlib(ClientKind kind, const std::string& imName, const std::vector<ScriptKey>& keys,
                   Pace pace, size_t tabsBack) {
  ChildProcess child;
  const bool started = child.Start([&](int fd) {
    alarm(60);
    XimTestClient client;
    const std::string error = OpenXlib(&client, kind, imName);
    if (!error.empty()) {
      ReportLine(fd, "error " + error);
      return 1;
    }
    // A Tab after the keys comes back after all kvr makes of them, however
    // slow kvr is: the client reads until it has it, not until a quiet
    // spell, which a loaded machine can give in the middle of a word.
    std::vector<ScriptKey> typed = keys;
    typed.push_back({XK_Tab, 0});
    if (pace == Pace::Burst) {
      // Nothing is read until every key has been made.
      FocusWindow(client.Dpy(), client.Win());
      if (!XTestBurst(client.Dpy(), typed)) {
        ReportLine(fd, "error no key");
        return 1;
      }
    } else {
      for (const ScriptKey& key : typed) {
        if (key.sym == kPauseSym) {
          client.Serve(kScriptPauseMs);
          continue;
        }
        if (!client.XTestKey(key.sym, key.state, 0, kGapMs)) {
          ReportLine(fd, "error no key");
          return 1;
        }
      }
    }
    // The script's own Tabs that come back come before it.
    client.ServeUntilBack('\t', 50000, tabsBack + 1);
    ReportLine(fd, "got " + Hex(client.Received()));
    return 0;
  });
  if (!started) {
    Typed t;
    t.diagnosis = "fork failed";
    return t;
  }
  return XlibOutcome(child, 60000);
}

// Gives win the focus (waiting settleMs after), types keys and then the
// ending, the keys after which the program writes the line and ends (a
// Return, and for a terminal the end of input). The program's ending, not
// the first line end in out, tells that all that was typed is there: a
// script's own Return ends a line of its own, and cat writes each line as
// it reads it. Closes dpy and returns what the program wrote to out (up to
// waitMs), without its last line end.
Typed TypeLine(Display* dpy, Window win, int settleMs, std::vector<ScriptKey> keys, Pace pace,
               const std::vector<ScriptKey>& ending, ChildProcess& program, const std::string& out,
               int waitMs, const std::string& failure, const std::string& log) {
  Typed t;
  FocusWindow(dpy, win);
  Sleep(settleMs);
  keys.insert(keys.end(), ending.begin(), ending.end());
  const bool typed = TypeKeys(dpy, keys, pace);
  XCloseDisplay(dpy);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (typed && !program.Exited() && std::chrono::steady_clock::now() < deadline) Sleep(10);
  const bool ended = typed && program.Exited();
  std::string text = ReadFileText(out);
  program.Kill();
  if (!ended || text.empty() || text.back() != '\n') {
    t.diagnosis = failure + (ended ? "" : " (it did not end)") + ": '" + Escaped(text) + "' " +
                  ReadFileText(log);
    return t;
  }
  text.pop_back();
  t.ok = true;
  t.bytes = text;
  return t;
}

Typed TypeIntoXterm(ClientKind kind, const std::string& imName, std::vector<ScriptKey> keys,
                    Pace pace) {
  Typed t;
  CatXterm xterm;
  if (!xterm.Start(kind, imName, "60x8+0+0")) {
    t.diagnosis = xterm.Diagnosis();
    return t;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    t.diagnosis = "cannot open the display";
    return t;
  }
  Sleep(200);
  // Return ends the line, Ctrl+D then ends cat and with it the xterm.
  t = TypeLine(dpy, xterm.Win(), 0, keys, pace, {{XK_Return, 0}, {XK_d, ControlMask}},
               xterm.Process(), xterm.Output(), 5000, "no line from cat", xterm.LogPath());
  // xterm carries on without an input method when it cannot open one (and
  // ASCII still arrives): its warning fails the case.
  if (xterm.SaysNoInputMethod()) {
    t.ok = false;
    t.diagnosis = "xterm has no input method: " + xterm.Log();
  }
  return t;
}

Typed TypeIntoTk(const std::string& imName, std::vector<ScriptKey> keys, Pace pace) {
  Typed t;
  ScratchDir dir;
  const std::string script = dir.File("entry.tcl"), log = dir.File("log");
  // The entry takes the focus itself; Return prints its text, hex-encoded.
  WriteFileText(script,
                "fconfigure stdout -encoding binary\n"
                "entry .e -width 30\n"
                "pack .e\n"
                "bind .e <Return> {\n"
                "  binary scan [encoding convertto utf-8 [.e get]] H* hex\n"
                "  puts \"got $hex\"; flush stdout\n"
                "}\n"
                "update\n"
                "focus -force .e\n"
                "update\n"
                "puts \"ready [tk useinputmethods]\"; flush stdout\n");
  ChildProcess wish;
  const std::string locale = LocaleOf(ClientKind::TkEntry);
  if (!wish.Exec({"wish", script},
                 {{"LC_ALL", locale}, {"LANG", locale}, {"XMODIFIERS", "@im=" + imName}}, log)) {
    t.diagnosis = "cannot start wish";
    return t;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kClientStartMs);
  while (ReadFileText(log).find("ready") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline && !wish.Exited()) {
    Sleep(20);
  }
  if (ReadFileText(log).find("ready 1") == std::string::npos) {
    t.diagnosis = "wish did not start with an input method: " + ReadFileText(log);
    return t;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    t.diagnosis = "cannot open the display";
    return t;
  }
  keys.push_back({XK_Return, 0});
  const bool typed = TypeKeys(dpy, keys, pace);
  XCloseDisplay(dpy);
  std::string text;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  size_t at;
  while ((at = (text = ReadFileText(log)).find("got ")) == std::string::npos &&
         std::chrono::steady_clock::now() < end) {
    Sleep(20);
  }
  wish.Kill();
  if (!typed || at == std::string::npos) {
    t.diagnosis = "the entry printed nothing: " + text;
    return t;
  }
  const size_t eol = text.find('\n', at);
  t.ok = true;
  t.bytes = Unhex(text.substr(at + 4, eol == std::string::npos ? std::string::npos : eol - at - 4));
  return t;
}

// The mapped top-level window named title, or None. Other clients' windows
// may go while we look at them: errors about them are ignored.
Window FindTopLevel(Display* dpy, const std::string& title) {
  const WindowsMayVanish vanishing(dpy);
  Window found = None;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) n = 0;
  for (unsigned i = 0; i < n && found == None; ++i) {
    char* name = nullptr;
    XWindowAttributes wa;
    if (XFetchName(dpy, children[i], &name) && name && title == name &&
        XGetWindowAttributes(dpy, children[i], &wa) && wa.map_state == IsViewable) {
      found = children[i];
    }
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

// zenity --entry through GTK 3's XIM module; Return presses its OK button
// and zenity prints the entry.
Typed TypeIntoGtk(const std::string& imName, std::vector<ScriptKey> keys, Pace pace) {
  Typed t;
  GtkEntryDialog entry;
  Display* dpy = entry.StartAndOpenDisplay(imName);
  if (!dpy) {
    t.diagnosis = entry.Diagnosis();
    return t;
  }
  // No window manager gives the dialog the focus: the test does, and GTK
  // opens its input context when the entry gets it.
  Sleep(300);
  return TypeLine(dpy, entry.Win(), 300, keys, pace, {{XK_Return, 0}}, entry.Process(),
                  entry.Output(), 10000, "zenity printed no entry", entry.LogPath());
}

}  // namespace

std::vector<ScriptKey> KeysOf(const std::string& script) {
  std::vector<ScriptKey> keys;
  EXPECT_TRUE(ParseKeyScript(script, &keys)) << script;
  return keys;
}

bool TypeKeys(Display* dpy, const std::vector<ScriptKey>& keys, Pace pace) {
  if (pace == Pace::Burst) return XTestBurst(dpy, keys);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].sym == kPauseSym) {
      Sleep(kScriptPauseMs);
      continue;
    }
    if (!XTestKey(dpy, keys[i].sym, keys[i].state, true)) return false;
    XTestKey(dpy, keys[i].sym, keys[i].state, false);
    Sleep(kGapMs);
  }
  return true;
}

bool CatXterm::Start(ClientKind kind, const std::string& imName, const std::string& geometry,
                     const std::vector<std::string>& options) {
  const std::string wid = m_dir.File("wid"), locale = LocaleOf(kind);
  std::vector<std::string> argv = {"xterm", "-geometry", geometry};
  argv.insert(argv.end(), options.begin(), options.end());
  // WINDOWID names the VT100 window; it exists (and the input context with
  // it) before the shell runs.
  argv.insert(argv.end(), {"-e", "sh", "-c",
                           "echo $WINDOWID > '" + wid + ".tmp' && mv '" + wid + ".tmp' '" + wid +
                               "' && exec cat > '" + Output() + "'"});
  if (!m_xterm.Exec(argv, {{"LC_ALL", locale}, {"LANG", locale}, {"XMODIFIERS", "@im=" + imName}},
                    LogPath())) {
    m_diagnosis = "cannot start xterm";
    return false;
  }
  std::string id;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kClientStartMs);
  while ((id = ReadFileText(wid)).empty() && std::chrono::steady_clock::now() < deadline &&
         !m_xterm.Exited())
    Sleep(20);
  if (id.empty()) {
    m_diagnosis = "xterm did not start: " + Log();
    return false;
  }
  m_win = static_cast<Window>(std::stoul(id));
  // The shell has yet to become cat: a key typed into a new xterm before
  // the program in it ran was lost now and then on a loaded machine (the
  // focus on the xterm, the key delivered to it), as a person's would be.
  // A person types once the program runs (its prompt shows); so do the
  // tests.
  while (!DescendantRuns(m_xterm.Pid(), "cat") && std::chrono::steady_clock::now() < deadline &&
         !m_xterm.Exited())
    Sleep(20);
  if (!DescendantRuns(m_xterm.Pid(), "cat")) {
    m_diagnosis = "cat did not start in the xterm: " + Log();
    return false;
  }
  return true;
}

std::string CatXterm::Output() const { return m_dir.File("out"); }
std::string CatXterm::LogPath() const { return m_dir.File("log"); }
std::string CatXterm::Text() const { return ReadFileText(Output()); }
std::string CatXterm::Log() const { return ReadFileText(LogPath()); }
bool CatXterm::SaysNoInputMethod() const { return Log().find("input method") != std::string::npos; }

bool GtkEntryDialog::Start(const std::string& imName) {
  static int serial = 0;
  const std::string title =
      "kvrtest-gtk-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  const std::string locale = LocaleOf(ClientKind::GtkEntry);
  if (!m_zenity.Exec(
          {"sh", "-c", "exec zenity --entry --title='" + title + "' > '" + Output() + "'"},
          {{"LC_ALL", locale},
           {"LANG", locale},
           {"GTK_IM_MODULE", "xim"},
           {"XMODIFIERS", "@im=" + imName},
           {"GDK_BACKEND", "x11"},
           {"NO_AT_BRIDGE", "1"}},
          LogPath())) {
    m_diagnosis = "cannot start zenity";
    return false;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    m_diagnosis = "cannot open the display";
    return false;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kClientStartMs);
  while ((m_win = FindTopLevel(dpy, title)) == None &&
         std::chrono::steady_clock::now() < deadline && !m_zenity.Exited()) {
    Sleep(50);
  }
  XCloseDisplay(dpy);
  if (m_win == None) {
    m_diagnosis = "zenity did not show its window: " + ReadFileText(LogPath());
    return false;
  }
  return true;
}

Display* GtkEntryDialog::StartAndOpenDisplay(const std::string& imName) {
  if (!Start(imName)) return nullptr;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) m_diagnosis = "cannot open the display";
  return dpy;
}

std::string GtkEntryDialog::Output() const { return m_dir.File("out"); }
std::string GtkEntryDialog::LogPath() const { return m_dir.File("log"); }

const char* ClientName(ClientKind kind) {
  switch (kind) {
    case ClientKind::XlibGbk: return "XlibGbk";
    case ClientKind::XlibUtf8: return "XlibUtf8";
    case ClientKind::XlibGb2312: return "XlibGb2312";
    case ClientKind::XtermUtf8: return "XtermUtf8";
    case ClientKind::XtermGbk: return "XtermGbk";
    case ClientKind::XtermBig5: return "XtermBig5";
    case ClientKind::XtermBig5Hkscs: return "XtermBig5Hkscs";
    case ClientKind::TkEntry: return "TkEntry";
    case ClientKind::GtkEntry: return "GtkEntry";
  }
  return "?";
}

const char* ClientCharset(ClientKind kind) {
  switch (kind) {
    case ClientKind::XlibGbk:
    case ClientKind::XtermGbk: return "GBK";
    case ClientKind::XlibGb2312: return "GB2312";
    case ClientKind::XtermBig5: return "BIG5";
    case ClientKind::XtermBig5Hkscs: return "BIG5-HKSCS";
    default: return "UTF-8";
  }
}

Typed TypeInto(ClientKind kind, const std::string& imName, const std::string& script, Pace pace,
               size_t tabsBack) {
  std::vector<ScriptKey> keys;
  if (!ParseKeyScript(script, &keys)) {
    Typed t;
    t.diagnosis = "bad key script " + script;
    return t;
  }
  switch (kind) {
    case ClientKind::XlibGbk:
    case ClientKind::XlibUtf8:
    case ClientKind::XlibGb2312: return TypeIntoXlib(kind, imName, keys, pace, tabsBack);
    case ClientKind::XtermUtf8:
    case ClientKind::XtermGbk:
    case ClientKind::XtermBig5:
    case ClientKind::XtermBig5Hkscs: return TypeIntoXterm(kind, imName, keys, pace);
    case ClientKind::TkEntry: return TypeIntoTk(imName, keys, pace);
    case ClientKind::GtkEntry: return TypeIntoGtk(imName, keys, pace);
  }
  return {};
}

std::vector<Typed> BurstIntoEachInTurn(const std::string& imName,
                                       const std::vector<ClientScript>& scripts) {
  std::vector<Typed> out(scripts.size());
  std::vector<std::vector<ScriptKey>> keys(scripts.size());
  for (size_t i = 0; i < scripts.size(); ++i) {
    if (!ParseKeyScript(scripts[i].script, &keys[i])) {
      out[i].diagnosis = "bad key script " + scripts[i].script;
      return out;
    }
  }
  // A Tab after each script comes back after everything kvr makes of the
  // keys before it: the client knows it has all when the Tab arrives, as
  // slow as kvr may be. It reports then and stays connected and serving
  // until the end.
  for (auto& k : keys) k.push_back({XK_Tab, 0});
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (const ClientScript& cs : scripts) {
    children.push_back(std::make_unique<ChildProcess>());
    const int index = static_cast<int>(children.size() - 1);
    const bool started = children.back()->Start([&](int fd) {
      alarm(300);
      XimTestClient client;
      const std::string error = OpenXlib(&client, cs.kind, imName);
      if (!error.empty()) {
        ReportLine(fd, "error " + error);
        return 1;
      }
      XMoveWindow(client.Dpy(), client.Win(), 10 + 220 * index, 10);
      XSync(client.Dpy(), False);
      ReportLine(fd, "window " + std::to_string(client.Win()));
      client.Serve(90000,
                   [&] { return !client.Received().empty() && client.Received().back() == '\t'; });
      std::string got = client.Received();
      if (!got.empty() && got.back() == '\t') got.pop_back();
      ReportLine(fd, "got " + Hex(got));
      client.Serve(90000);
      return 0;
    });
    if (!started) {
      out[0].diagnosis = "fork failed";
      return out;
    }
  }
  std::vector<Window> windows;
  for (auto& child : children) {
    if (!child->WaitFor("window ", kClientStartMs) || child->Lines("window ").empty()) {
      out[windows.size()].diagnosis = "client did not start: " + child->Output();
      return out;
    }
    windows.push_back(static_cast<Window>(std::stoul(child->Lines("window ")[0])));
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    out[0].diagnosis = "cannot open the display";
    return out;
  }
  for (size_t i = 0; i < windows.size(); ++i) {
    XSetInputFocus(dpy, windows[i], RevertToParent, CurrentTime);
    if (!XTestBurst(dpy, keys[i])) {
      out[i].diagnosis = "no key for " + scripts[i].script;
      continue;
    }
    ChildProcess& child = *children[i];
    const bool reported = child.WaitFor("got ", 100000);
    const std::vector<std::string> got = child.Lines("got ");
    out[i].ok = reported && got.size() == 1;
    if (out[i].ok) out[i].bytes = Unhex(got[0]);
    out[i].diagnosis = "client output: " + child.Output();
  }
  XCloseDisplay(dpy);
  return out;
}

std::string Recode(const std::string& text, const char* charset, const char* from) {
  iconv_t cd = iconv_open(charset, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* o = out.data();
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return "";
  out.resize(out.size() - outLeft);
  return out;
}

std::string Escaped(const std::string& bytes) {
  std::string out;
  char buf[8];
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

bool OpenInChineseInput(XimTestClient& client, const std::string& imName, int reportFd,
                        int serveMs) {
  return OpenInChineseInput(client, XimClientOptions{imName, "zh_CN.UTF-8"}, reportFd, serveMs);
}

bool OpenInChineseInput(XimTestClient& client, const XimClientOptions& options, int reportFd,
                        int serveMs) {
  const std::string error = client.Open(options);
  if (!error.empty()) {
    ReportLine(reportFd, "error " + error);
    return false;
  }
  for (int i = 0; i < 2; ++i) {
    client.TapKey(XK_space, ControlMask);
    client.Serve(serveMs);
  }
  return true;
}

bool OpenWithUtf8Lookup(XimTestClient& client, const std::string& imName, int reportFd) {
  XimClientOptions options{imName, "zh_CN.UTF-8"};
  options.lookup = TextLookup::Utf8;
  const std::string error = client.Open(options);
  if (!error.empty()) ReportLine(reportFd, "error " + error);
  return error.empty();
}

void ServeReportingTexts(XimTestClient& client, int reportFd) {
  size_t reported = 0;
  for (;;) {
    client.Serve(50);
    if (client.Received().size() > reported) {
      ReportLine(reportFd, "got " + Hex(client.Received().substr(reported)));
      reported = client.Received().size();
    }
  }
}

std::string XtermGridGeometry(int i, int columns) {
  return "36x6+" + std::to_string(10 + 300 * (i % columns)) + "+" +
         std::to_string(10 + 200 * (i / columns));
}

std::string StartXtermsInChinese(Display* dpy, const std::string& imName,
                                 const std::vector<std::string>& geometries,
                                 std::vector<std::unique_ptr<CatXterm>>* xterms) {
  for (const std::string& geometry : geometries) {
    xterms->push_back(std::make_unique<CatXterm>());
    if (!xterms->back()->Start(ClientKind::XtermUtf8, imName, geometry))
      return xterms->back()->Diagnosis();
  }
  Sleep(300);
  for (auto& x : *xterms) {
    FocusWindow(dpy, x->Win());
    if (!TypeKeys(dpy, KeysOf("a<Return>"), Pace::Strokes)) return "cannot type into an xterm";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (x->Text().size() < 2 && std::chrono::steady_clock::now() < deadline) Sleep(50);
    if (x->Text() != "a\n" || x->SaysNoInputMethod())
      return "an xterm got \"" + Escaped(x->Text()) + "\" for a line of English: " + x->Log();
  }
  if (!TypeKeys(dpy, KeysOf("<C-space>"), Pace::Strokes)) return "cannot switch Chinese on";
  Sleep(300);
  return "";
}

}  // namespace kvrtest
