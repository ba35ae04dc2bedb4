// XimGlue.h: the join between kvr's XIM server (xim/) and the rest of kvr.
//
// InitXIM opens the server on the main bar's window under the name from
// XMODIFIERS, with kvr's locales, its one input style, COMPOUND_TEXT and
// the trigger keys, and installs KVRProtoHandler. The handler keeps the
// input-context store, tracks the client window that has the focus and the
// reported spot location, sends every forwarded key to the main bar
// (message 9102, a direct call) and returns the keys the bar does not use,
// turns a trigger letter into message 9103 and, in English input, holds the
// client's keys back until the trigger letter's release so that they come
// back in order. The keys typed so far belong to one input context: when
// another sends keys, or when that context is reset or destroyed, they are
// dropped with their panes; when another only takes the focus they wait,
// hidden, for their context's keys still on the way and its focus.
// SendStrToClient commits text in the form the client's locale decodes
// (frontend/CommitText.h).
//
// Everything runs on the program's one thread inside Xlib's event filters.
#pragma once

#include <cstdint>

#include "base/AArray.h"
#include "base/Geometry.h"
#include "xim/XimServer.h"

struct typFwdEventView;

extern XIMS ims;                 // the running server; null before and on failure
extern unsigned long gwinFocus;  // the client window with the focus; 0 none
extern int thisIcReportLoc;      // the last spot location lay inside the focus window
// That spot is (0, 0), the focus window's top-left corner: the top of the
// first line of a client that never moved its spot, not a caret's baseline.
extern int thisIcSpotAtCorner;
// The height of that client's line as it told it: the larger of its line
// spacing and its font set's height; 0 when it told neither.
extern int thisIcLineHeight;
// That client draws over the spot (XIMPreeditPosition): its spot is its
// line's baseline, where its preedit text would start.
extern int thisIcSpotAtBaseline;
extern CPoint gptCaretPos;                         // where the panes go, root coordinates
extern uint32_t justTriggeredAndHereIstheDownKey;  // the held trigger letter; 0 idle
extern AArray<IMForwardEventStruct, IMForwardEventStruct&>
    arrRecordedKeydownsBeforeTriggerKeyRelease;
extern uint32_t filter_mask;  // KeyPressMask | KeyReleaseMask

// Opens the server; 1 when it runs, 0 when it cannot be opened.
int InitXIM(int argc, char** argv, unsigned long serverWindow);

int KVRProtoHandler(XIMS ims, IMProtocol* call_data);
// An orderly end (a terminating signal, kvrsetup's SIGTERM), around the
// last saves. AnswerClientsBeforeEnd answers every request and key the
// clients have sent, as a serving kvr does, and lets every key kvr holds
// go on. EndXimService, once the engine has saved and closed, answers what
// came meanwhile (keys go back as typed), takes the server's name away,
// destroys the server's window (serverWindow, the one IMServerWindow
// named) and answers on until every client has let its connection go (two
// seconds at most), then closes the server.
void AnswerClientsBeforeEnd();
void EndXimService(unsigned long serverWindow);
int XimOpenHandler(XIMS ims, IMOpenStruct* call_data);
int XimCloseHandler(XIMS ims, IMCloseStruct* call_data);
// A client gone: its input contexts leave the store, a holding its trigger
// started ends, and keys it left unfinished in the engine are dropped.
int XimDisconnectHandler(XIMS ims, IMDisConnectStruct* call_data);
int XimTriggerNotifyHandler(XIMS ims, IMTriggerNotifyStruct* call_data);
// While Chinese input is on, a context forwards its keys from its making,
// or from its focus-in when it was made before: full width and Chinese
// punctuation hold in every window from its first key, not only after its
// first letter. XimChineseInputOn: Chinese input has just gone on; so does
// the forwarding of the context that has the focus.
int XimCreateICHandler(XIMS ims, IMChangeICStruct* call_data);
void XimChineseInputOn();
int XimDestroyICHandler(XIMS ims, IMDestroyICStruct* call_data);
int XimSetICValuesHandler(XIMS ims, IMChangeICStruct* call_data);
int XimGetICValuesHandler(XIMS ims, IMChangeICStruct* call_data);
int XimSetFocusHandler(XIMS ims, IMChangeFocusStruct* call_data);
int XimUnsetFocusHandler(XIMS ims, IMChangeFocusStruct* call_data);
int XimForwardEventHandler(XIMS ims, IMForwardEventStruct* call_data);
// The timer of keys that wait for another client's keys on their way (see
// frontend/internal/KeyOrder.h): true when `slot` is it, and the keys went.
bool XimKeyOrderTimer(int slot);
// The timer that sends what waited for a context's focus long enough: true
// when `slot` is it.
bool XimHeldTimer(int slot);
int XimResetICHandler(XIMS ims, IMResetICStruct* call_data);
int XimPreeditStartReplyHandler(XIMS ims, IMProtocol* call_data);
int XimPreeditCaretReplyHandler(XIMS ims, IMProtocol* call_data);

// Where a forwarded key goes once the English-mode holding lets it pass:
// to the main bar, and back to the client when the bar does not use it.
// Tests put a recorder in its place to watch the holding; null restores
// the real delivery.
using ForwardedKeyDelivery = void (*)(XIMS ims, IMForwardEventStruct* rec);
void SetForwardedKeyDelivery(ForwardedKeyDelivery deliver);

// A key press that reached kvr outside the XIM transport (a key the engine
// grabbed): to the main bar as 9102; never sent back.
void MyXEventHandler(XEvent* event);

// Commits text (NUL-terminated GBK, Big5 while traditional output is on) to
// the connection and input context named in call_data. Nothing is sent
// when the text cannot be converted for the client. 1 sent, 0 not.
int SendStrToClient(XIMS ims, IMCommitStruct* call_data, const char* text);

// Whether the client of that connection opened the input method in a Big5
// locale (Big5 or Big5-HKSCS): it receives every commit in traditional
// form. False for a connection not (or no longer) open.
bool ClientReadsBig5(uint16_t connect_id);

// The engine's copy of a forwarded request, and the request rebuilt from
// it (the event's display is the server's).
void FwdEventToView(const IMForwardEventStruct& rec, typFwdEventView& view);
void FwdEventFromView(const typFwdEventView& view, IMForwardEventStruct& rec);

// Keys typed into kvr's own fields (the edit controls of its dialogs) take
// part in the same ownership as the clients' input contexts: the engine
// holds one input. InputMovesToField: keys now come from that field; an
// input another field or a client's context left unfinished is dropped with
// its panes. InputFieldOwner: the field the input belongs to, 0 when it is a
// client's or nobody's. FieldGone: the field goes away; its input goes with
// it. The next key of a client drops a field's input too.
void InputMovesToField(unsigned long window);
unsigned long InputFieldOwner();
void FieldGone(unsigned long window);

// The spot test of the glue: every edge of the window counts as inside.
bool SpotInside(const CRect& rect, int x, int y);
