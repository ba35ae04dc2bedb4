// NoteBox.h: kvr's notes to the user that wait for nobody (the engine's
// IEngineHost::ShowNote: a lexicon save that failed). A note is a message
// box with OK (controls/CMsgBox.h) shown beside what the user is doing: it
// runs no loop of its own and never takes the keyboard focus, so the keys
// the user types on go to the application as before and kvr serves them;
// a click on OK closes it. One note at a time; a note that comes while
// another is shown waits for it to be closed. While a dialog or menu of
// kvr runs its loop (which gives other windows no clicks), a new note
// waits for it.
#pragma once

#include <string>

// Queues text (GBK, shown as it stands) to be shown by NoteBoxIdle.
void ShowNoteBox(const char* text);
// From the idle work: destroys a note that was closed, shows the next one
// when nothing else of kvr is up.
void NoteBoxIdle();
// Whether NoteBoxIdle has work: a note closed and not yet destroyed, or one
// waiting to be shown.
bool NoteBoxPending();
// The shown note's window, 0 for none.
unsigned long NoteBoxWindow();
// Destroys the shown note and forgets the waiting ones (at exit).
void CloseNoteBoxes();
