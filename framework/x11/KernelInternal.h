// KernelInternal.h: pieces the kernel's files share, and the entry points
// the tests drive the loops through. Not for use outside the framework.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/XTypes.h"
#include "framework/internal/TimerTable.h"

namespace afc {

class LocalPosts;

// The timer table, null before AfcKnrlInit and after AfcKnrlExit.
TimerTable* KernelTimers();
void CreateKernelTimers();
void DestroyKernelTimers();

// What every loop does at the start of a turn: runs the exit callback of a
// terminating signal, deletes bare window objects of destroyed windows.
void LoopHousekeeping();

// Idle step of every loop: the application's idle work, then, unless an
// event is already in Xlib's queue or a message posted to the program's own
// window waits, a sleep until the display's connection, one of Xlib's
// internal connections or the signal pipe has input, a timer the loop acts
// on is due or the idle work asked to run again (IdleWaitMs), then the
// timer pump.
void IdleWait();

// The loops' one way to the next event: a message posted to an own window
// whose turn has come, else the next event from Xlib's queue (reading the
// connection when the queue is empty). False when there is none.
bool TakeEvent(XEvent* ev);

// Posts a window message to a window of the program's own (one in the
// window map) without the round trip through the X server: it is queued
// behind the X events already read in and comes out of TakeEvent like a
// message that came back from the server. Other windows get it through the
// server. Returns what PostWinEvent would.
int PostToOwnWindow(unsigned long window, int id, uint32_t a, uint32_t b);

// The queue of such messages, and the event of its first.
LocalPosts& OwnPosts();
void TakeOwnPost(XEvent* ev);

// Which timers the running loop acts on: every one in the main loop; while a
// modal loop runs, only those of its own windows (a dialog drops the others'
// messages, a menu ignores them), and the caret while it blinks. The idle
// sleep wakes only for these; the others fire at the ticks it wakes for.
TimerTable::Interest CurrentTimerInterest();

// Narrows the timers of interest to the windows that wants accepts, for the
// life of the object (a modal loop's run); the interest before comes back
// after.
class TimerInterestScope {
 public:
  explicit TimerInterestScope(std::function<bool(unsigned long)> wants);
  ~TimerInterestScope();
  TimerInterestScope(const TimerInterestScope&) = delete;
  TimerInterestScope& operator=(const TimerInterestScope&) = delete;

 private:
  std::function<bool(unsigned long)> m_before;
};

// Limits every idle sleep to usec microseconds (negative: no limit) and
// returns the limit before. For test applications that pace their script by
// counting idle turns.
long SetIdleWaitLimitForTest(long usec);

// The loops' treatment of selection events. A SelectionRequest for
// CLIPBOARD is answered while the main window owns CLIPBOARD and the
// program holds text (the event then goes on); a SelectionClear for
// CLIPBOARD empties the program's text and is consumed (returns true).
// Selection events for other selections (the XIM server's own) go on
// untouched to the filters.
bool HandleSelectionEvent(XEvent* event);

// True when Xlib's filters took the event. Window messages never go to the
// filters (their ids could equal the XIM transport's atoms).
bool FilteredAway(XEvent* event);

// A pointer event the server sent to a window under a grab the program
// had already given up (the release read, the ungrab not yet arrived) is
// handed to the program's window under the pointer, as the server would
// have sent it without the grab. Returns false when no window of the
// program is there: the event then belongs to nobody and is dropped.
bool RouteAroundEndedGrab(XEvent* event);

// The grab state forgets a destroyed window.
void ForgetPointerGrab(unsigned long window);

// One turn of CWinApp::Run with a pending event or, without one, one idle
// step. Returns 1 when an event was dispatched.
int MainLoopTurn();

// The CLIPBOARD atom, interned by AfcKnrlInit.
unsigned long ClipboardAtom();

// The window's rectangle in root coordinates (its position and size, each
// ancestor's position added up to the root; borders not counted). False when
// the attributes of the window or an ancestor cannot be read.
bool RootRectOf(unsigned long window, int* x, int* y, int* w, int* h);

}  // namespace afc
