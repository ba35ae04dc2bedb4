// CMdiApp.h: kvr's application class. The framework's main drives the one
// global object (theApp, defined with the program's main): InitApplication
// names the resource script "Jux" and hands the framework its resource
// compiler; InitInstance brings up the settings, the main bar with its
// status and tool-tip windows, the engine with its dictionaries and the XIM
// server; the idle work resets stale wildcard input and saves a lexicon
// left unsaved too long; HandleEvent gives the XIM glue the events no
// window owns. The object owns the frame.
//
// The program normally ends by a signal (the session ends): the exit
// callback saves the settings, the lexicon and the learned order from the
// main loop before the process exits; a lost X connection saves them
// without touching the display.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/CWinApp.h"

class CMainFrame;

class CMdiApp : public CWinApp {
 public:
  CMdiApp();
  int InitInstance() override;
  int DoThingsWhenIdle(long) override;
  uint32_t IdleWorkDueMs() override;
  int ExitInstance() override;
  ~CMdiApp() override;
  int InitApplication() override;
  int HandleEvent(int result) override;

  int DoOnIdle();

  // ---- Command handlers (frontend/BarCommands.cpp).
  void OnAppAbout();
  void OnOptionChnpunctuation();  // UseChnPunctMark on or off
  void OnOptionChnfullsize();     // FullSize on or off
  void OnChgUi();                 // English UI
  void OnChgUi1();                // simplified Chinese UI
  void OnChgUi2();                // traditional Chinese UI
  void OnViewCiReselect();        // re-select the last committed item

  CMainFrame* frame = nullptr;  // owned; null until InitInstance creates it

 private:
  // Destroys the panes, the tool tip, the status windows and the bar, and
  // closes the dictionaries when they were loaded.
  void ReleaseWindowsAndDictionary();
  // Whether a terminating signal (SIGTERM at a logout, Ctrl+C) came while
  // kvr starts: then what the start made is let go, unsaved, and the start
  // ends with status 0.
  bool StopAskedAtStart();

  int m_nGuidesWatched = 0;  // browsers of guides the idle work watches
};

// The idle work at the given time, in whole seconds (the clock of the
// engine's back copy of the typed keys and of its lexicon changes).
void DoIdleWork(uint32_t nowSec);

// Milliseconds from the given time (whole seconds and the milliseconds into
// that second) until DoIdleWork has something to do: the reset of a
// wildcard input left alone, a save; 0 when it has now, 0xffffffff when
// nothing waits.
uint32_t IdleWorkDueMs(uint32_t nowSec, uint32_t msIntoSecond);

// The questions about a rival (the first formatted with its name); keys of
// [UI_STR].
extern const char kMsgRivalRunning[];
extern const char kMsgCloseAllApps[];
// Offers to close a rival input method of the user's own; 1 when it killed
// one. ask shows a Yes/No question and returns 6 for Yes; findPid gives a
// process id or 0; kill returns 0 when the process was ended.
int Ask4ClosingChnInputAppsIfThereAreAny();
int AskToCloseRivals(const std::function<int(const char* name)>& findPid,
                     int (*ask)(const char* text), int (*kill)(int pid));

// Makes the profile ready to read before the settings are loaded. A missing
// or empty one is created: a header line and, when the UI-text file's
// [Config] UseBmpFont begins with '0', that setting. One that cannot be read
// whole (CheckIniFile: control bytes, a line of no ini form) is kept aside as <profile>.damaged and
// created afresh. A sound one, or one that cannot be read at all, is left as it is. Each change is
// said in one line on stderr.
void StartProfile(const char* profile, const char* uiIni);

int CanUseNonBmpFont();

// What the end of the session saves: the settings (withDisplay: also the
// bar's position) and, when loaded, the lexicon and the learned order.
void SaveAtSessionEnd(bool withDisplay);
