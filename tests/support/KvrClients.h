// KvrClients.h: the clients the end-to-end tests type into through a
// running kvr, each started as a process of its own and stopped by its
// process id: our Xlib client (XimTestClient) in a locale, xterm running
// "cat > file" (real keys through XTEST), a Tk entry in wish and a GTK 3
// entry (zenity --entry through GTK's XIM input module). Each returns the
// bytes the client received, exactly: the Xlib client's lookup results,
// the file cat wrote, the entry's text.
//
// Keys are a script (tests/support/XTestKeys.h), typed through XTEST at a
// pace: stroke by stroke, about 30 ms apart, as a quick typist's (each key
// is released at once, the first too: the trigger's release reaches the
// client before it has heard from the input method), or in a burst, every
// key made back to back before the client reads any, as events arrive
// from a typing tool or queue up on a loaded machine.
// Include after <gtest/gtest.h>.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XTestKeys.h"

namespace kvrtest {

enum class ClientKind {
  XlibGbk,
  XlibUtf8,
  XlibGb2312,
  XtermUtf8,
  XtermGbk,
  TkEntry,
  GtkEntry,
  XtermBig5,       // LANG=zh_TW.Big5
  XtermBig5Hkscs,  // LANG=zh_HK.BIG5-HKSCS
};

// "XlibGbk", ... for test names and messages.
const char* ClientName(ClientKind kind);
// The charset the client's bytes are in (for iconv).
const char* ClientCharset(ClientKind kind);

struct Typed {
  bool ok = false;        // the client ran and reported
  std::string bytes;      // what it received
  std::string diagnosis;  // why not ok
};

enum class Pace { Strokes, Burst };

// The keys of a script; a key name it does not know fails the running
// test (the keys read up to it are returned).
std::vector<ScriptKey> KeysOf(const std::string& script);

// Real keys, pressed and released, to whatever window has the focus, at
// the pace asked; false when a key cannot be made.
bool TypeKeys(Display* dpy, const std::vector<ScriptKey>& keys, Pace pace);

// Types script into a new client of the given kind that selects imName.
// xterm's warning that it has no input method fails the typing; but where
// the name is not served Xlib falls back to its own input method without a
// word, and ASCII still arrives: an xterm case proves that it went through
// kvr with a key only kvr consumes (Ctrl+Space, which xterm alone writes as
// a NUL byte) or a commit only kvr makes (Chinese text).
// For xterm, Tk and GTK a Return follows the script (it ends the line that
// cat writes, or prints the entry), for xterm then Ctrl+D (cat ends once it
// has written all lines: the bytes are read then, not at the first line
// end, which may be a Return of the script's own), for our client's bursts
// a Tab (it comes back last); none is part of the bytes. tabsBack: how
// many Tabs of the script itself our client gets (a Tab kvr hands back);
// its wait is for one more. Waiting for the first, a script's own Tab
// ended the wait under load before the last Tab came, and that Tab was
// then taken off as the script's.
Typed TypeInto(ClientKind kind, const std::string& imName, const std::string& script,
               Pace pace = Pace::Strokes, size_t tabsBack = 0);

// Several of our Xlib clients, each in a process of its own, connected and
// serving all the while: the keys of each script are made in one burst
// into its client (the focus moving to it), the next burst once that
// client has received what kvr gives. One at a time, because kvr's engine
// holds one input and Ctrl+Space switches one input mode: keys of two
// clients typed at the same moment interleave in it. A Tab follows each
// script: it comes back after all kvr makes of the keys before it, so a
// client knows it is done however slow kvr is; it is not part of the
// bytes. What each client received, in the order of scripts.
struct ClientScript {
  ClientKind kind;  // an Xlib kind
  std::string script;
};
std::vector<Typed> BurstIntoEachInTurn(const std::string& imName,
                                       const std::vector<ClientScript>& scripts);

// An xterm running "cat > file" in the locale of an xterm kind, on kvr
// (imName), left running for the test to type into and to stop or go on
// by its process id; killed with the object.
class CatXterm {
 public:
  // Starts it at geometry (xterm's -geometry), with further xterm options
  // (a font: "-fa", "WenQuanYi Micro Hei Mono"), and waits until its window
  // exists (its input context with it) and cat runs in it; false, with
  // Diagnosis(), when it does not come up.
  bool Start(ClientKind kind, const std::string& imName, const std::string& geometry,
             const std::vector<std::string>& options = {});
  // The VT100 window, which takes the keys.
  Window Win() const { return m_win; }
  pid_t Pid() const { return m_xterm.Pid(); }
  ChildProcess& Process() { return m_xterm; }
  // The file cat writes, and what it has written so far.
  std::string Output() const;
  std::string Text() const;
  // What xterm wrote on its output; it warns there when it has no input
  // method.
  std::string Log() const;
  std::string LogPath() const;
  bool SaysNoInputMethod() const;
  const std::string& Diagnosis() const { return m_diagnosis; }

 private:
  ScratchDir m_dir;
  ChildProcess m_xterm;
  Window m_win = None;
  std::string m_diagnosis;
};

// zenity --entry (a GTK 3 entry, through GTK's XIM input module) on kvr
// (imName), left running for the test to type into and to stop by its
// process id; Return presses its OK button, and zenity then prints the
// entry to Output() and ends. Killed with the object.
class GtkEntryDialog {
 public:
  // Starts it and waits until its window shows; false, with Diagnosis(),
  // when it does not. No window manager gives it the focus: the test does.
  bool Start(const std::string& imName);
  // Start, then a connection to the display for the test's keys (the
  // caller closes it); nullptr, with Diagnosis(), when either fails.
  Display* StartAndOpenDisplay(const std::string& imName);
  Window Win() const { return m_win; }
  ChildProcess& Process() { return m_zenity; }
  // The file zenity prints the entry to, and what it wrote on stderr.
  std::string Output() const;
  std::string LogPath() const;
  const std::string& Diagnosis() const { return m_diagnosis; }

 private:
  ScratchDir m_dir;
  ChildProcess m_zenity;
  Window m_win = None;
  std::string m_diagnosis;
};

// The geometry of the i-th 36x6 xterm of a grid `columns` wide, 300 by
// 200 pixels apart.
std::string XtermGridGeometry(int i, int columns);
// UTF-8 xterms on kvr (imName), one at each geometry, with Chinese input
// on: a line of English typed into each ("a", Return: its first letter
// starts the forwarding of its keys to kvr), then Ctrl+Space in the last.
// "" on success, else what failed.
std::string StartXtermsInChinese(Display* dpy, const std::string& imName,
                                 const std::vector<std::string>& geometries,
                                 std::vector<std::unique_ptr<CatXterm>>* xterms);

// text (in from, UTF-8 unless said) in the given charset; "" when it does
// not convert.
std::string Recode(const std::string& text, const char* charset, const char* from = "UTF-8");
// Bytes as escaped text, for failure messages.
std::string Escaped(const std::string& bytes);

class XimTestClient;
// Opens client on kvr (imName) in a UTF-8 locale and presses Ctrl+Space
// twice, serving serveMs after each: the first press only starts kvr's
// forwarding of keys, the second switches to Chinese input and shows the
// bar. When the client cannot open, reports "error <step>" on reportFd and
// answers false.
bool OpenInChineseInput(XimTestClient& client, const std::string& imName, int reportFd,
                        int serveMs = 300);
// The same with the client's options (their locale a UTF-8 one).
struct XimClientOptions;
bool OpenInChineseInput(XimTestClient& client, const XimClientOptions& options, int reportFd,
                        int serveMs = 300);

// Opens client on kvr (imName) in a UTF-8 locale, its texts looked up as
// UTF-8. When it cannot open, reports "error <step>" on reportFd and
// answers false.
bool OpenWithUtf8Lookup(XimTestClient& client, const std::string& imName, int reportFd);

// Serves client for ever, reporting each text it receives as "got <hex of
// its bytes>" on reportFd.
[[noreturn]] void ServeReportingTexts(XimTestClient& client, int reportFd);

}  // namespace kvrtest
