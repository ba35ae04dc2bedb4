// Xi18nCore.h: the server core shared by the transport, the protocol
// handlers and the attribute code: the server's registration data, its
// clients (one record per connection, with the client's byte order and
// synchronous state), the transport's method table, and the senders that
// build a message header and hand whole messages to the transport.
//
// Ownership: the core belongs to its XIMS handle. Client records live on the
// core's client list from connect to disconnect and are then kept on the
// free list for reuse; both lists are freed with the core. A message handed
// to the protocol handlers is a malloc'd block the transport frees unless a
// handler keeps it (then the handler frees it with free()).
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "xim/XimProto.h"
#include "xim/XimServer.h"

// Bits of imvalue_mask: which IM values have been set.
enum : uint32_t {
  I18N_IMSERVER_WIN = 0x1,
  I18N_IM_NAME = 0x2,
  I18N_IM_LOCALE = 0x4,
  I18N_IM_ADDRESS = 0x8,
  I18N_INPUT_STYLES = 0x10,
  I18N_ON_KEYS = 0x20,
  I18N_OFF_KEYS = 0x40,
  I18N_IM_HANDLER = 0x80,
  I18N_ENCODINGS = 0x100,
  I18N_FILTERMASK = 0x200,
};

// One IM or IC attribute the server describes to its clients.
struct XIMAttr {
  uint16_t attribute_id;
  uint16_t type;
  uint16_t length;  // of the name, without NUL
  const char* name;
};
typedef XIMAttr XICAttr;

// Value types of the protocol's attributes.
enum : uint16_t {
  kTypeSeparator = 0,
  kTypeCard8 = 1,
  kTypeCard16 = 2,
  kTypeCard32 = 3,
  kTypeWindow = 5,
  kTypeStyles = 10,
  kTypeRectangle = 11,
  kTypePoint = 12,
  kTypeFontSet = 13,
  kTypeNested = 0x7fff,
};

struct XIMExt {
  uint16_t major_opcode;
  uint16_t minor_opcode;
  uint16_t length;
  const char* name;
};

constexpr int kXi18nExtensions = 3;

// Forward events a client may have waiting for its sync reply, and
// messages to it waiting for one; later ones are dropped.
constexpr int kMaxPendingEvents = 256;

// One queued incoming message (a malloc'd block of `length` bytes).
struct XIMPending {
  uint8_t* p;
  int length;
  XIMPending* next;
};

// One message to a client that makes it put an event back in its queue (a
// key sent back, a commit). It waits its turn behind a sync reply, and one
// that needs the focus waits for its context's focus too (see `held`).
struct XIMHeldMessage {
  uint8_t major = 0;
  uint8_t minor = 0;
  std::vector<uint8_t> body;
  bool asks_reply = false;   // the message asks the client for a sync reply
  uint16_t key_ic = 0;       // a key sent back: its input context; else 0
  uint16_t ic = 0;           // the input context it is for
  bool needs_focus = false;  // goes out only while that context has the focus
  // Since when it is held (the steady clock, ms; 0: not held yet): it
  // waits for its context's focus a second at most from then.
  int64_t waits_since_ms = 0;
  // It waited for the focus as long as it may and goes without it.
  bool needs_focus_given_up = false;
  // A commit's event that the client forwarded as typed, sent back: it
  // waits until the client forwards no more keys (see last_key_ms).
  bool waits_for_quiet = false;
};

struct Xi18nClient {
  int connect_id;
  char byte_order;  // '?' until the client's XIM_CONNECT, then 'B' or 'l'
  int sync;         // 1 while the server waits for the client's sync reply
  // The X client behind the connection (its display connection, as the
  // transport tells it from the client's window; 0 when unknown), and
  // whether the connection has made an input context: a program serves all
  // its windows through one connection, and asks for another only when it
  // has lost track of the one it holds (`_Xi18nServesPeer`).
  uint32_t peer = 0;
  bool made_ic = false;
  // Whether a second connection of this one's program was refused and
  // said so: xterm asks for one more at each restart of the server, all
  // refused alike, and one line a program tells as much as all of them.
  bool refusal_said = false;
  // Messages of this connection dropped as faulty (_Xi18nSayDropped): the
  // first was said in full, the others are counted and said in one line
  // when the connection goes.
  unsigned dropped = 0;
  XIMPending* pending;
  // Keys sent back and commits: Xlib turns each into an event it puts back
  // in front of its queue and knows only the latest of them as its own, so
  // one that overtakes another makes Xlib forward the first to us again,
  // behind keys typed after it. They go out one at a time: the next waits
  // here until the client's sync reply says it has taken the last.
  // Xlib marks such an event as its own until its key filter takes it, and
  // it has that filter only while the context has the focus: an event it
  // reads after its focus went out reaches the application unfiltered and
  // the mark stays, so the first key typed once the focus is back is taken
  // for it and goes to the application, past the server. A message for a
  // context that forwards its keys therefore waits here, too, while its
  // context is without the focus: after XIM_UNSET_IC_FOCUS until
  // XIM_SET_IC_FOCUS, and while the client has said so in a message the
  // server has not read yet. The messages of other contexts pass it; those
  // of one context keep their order. A message waits a second at most
  // (kFocusWaitMs): a window the user leaves for longer still gets its
  // text, a commit then without asking for a reply and a key sent back
  // made good at the next focus-in, as below.
  std::deque<XIMHeldMessage> held;
  // The key sent back last, while the client owes its sync reply (input
  // context 0: none). Xlib answers that reply when the key's event passes
  // its key filter, and it has that filter only while the context has the
  // focus. A key read after the context's focus went out reaches the
  // application unfiltered and leaves Xlib waiting for it: the next key the
  // filter sees, once the focus is back, is taken for it and goes to the
  // application instead of the server. `unread_out_of_focus` marks that
  // case; the context's next focus-in sends the key's release, which the
  // filter takes in its place (`_Xi18nFocusChanges`). A commit awaiting its
  // reply is kept the same way, with the last key the context forwarded
  // (its release makes good a commit read out of focus).
  // A reply owed for a message read out of focus is waited for a second
  // at most (kFocusWaitMs from `sync_since_ms`): then the server goes on
  // without it (`given_up`), and the focus-in still makes it good, waiting
  // for the reply then. Waited for until the focus came back, it held
  // every later message and key of the client, for as long as the user
  // stayed in other windows.
  struct ReturnedKey {
    uint16_t ic = 0;
    std::vector<uint8_t> body;
    bool unread_out_of_focus = false;
    bool given_up = false;
  } returned_key;
  int64_t sync_since_ms = 0;
  // The reply owed answers an XIM_SYNC, sent behind a message that went
  // without its context's focus (asking no reply itself). Xlib puts the
  // event of each message it reads in front of its queue, so several read
  // at once reach the application last first (a word's Return before its
  // text): the next message waits until the client has read the last. It
  // is waited for a second at most, as a reply for a key read out of focus.
  bool sync_paces = false;
  // The input contexts whose key presses the client forwards (the last
  // XIM_SET_EVENT_MASK said so). Only their commits can ask for a reply:
  // Xlib answers one when it takes the commit's event through its key
  // filter, which it does only while it forwards.
  std::vector<uint16_t> forwarding_ics;
  // The input contexts that lost the focus (XIM_UNSET_IC_FOCUS) and have
  // not had it back (`_Xi18nFocusChanges` keeps the list): Xlib's key
  // filter is off for them, so a commit to one (a switch of input mode from
  // kvr's menu, which takes the focus) must not wait for a reply that
  // never comes, and a key sent back that one reads is made good later.
  std::vector<uint16_t> unfocused_ics;
  // The body of the last key each input context forwarded.
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> last_keys;
  // When the client's last forwarded key arrived (the steady clock, ms).
  // Xlib knows the event it puts back for a commit or a key sent back only
  // as "the next key my filter sees". A client that takes its key events
  // from a queue of its own and reads the server's messages on another
  // connection (Chromium hands its keys to GTK's XIM module, whose Xlib has
  // a connection of its own; under load the event put back comes round to
  // it tens of milliseconds later) may pass a key typed meanwhile through
  // its filter first: that key is taken for the event put back and reaches
  // the application past the server, and the event, a commit's keycode-0
  // press, is then forwarded to the server as if typed. Sent back at once,
  // it came round as late again, and the key typed next (a word's Return)
  // reached the application before the word. So it is sent back once the
  // client has forwarded no key for kQuietMs (a second at most), the keys
  // forwarded meanwhile handled and their answers held behind it: the
  // client's filter then has nothing but that event to see.
  int64_t last_key_ms = 0;
  void* trans_rec;  // the transport's record of this client
  Xi18nClient* next;
};

struct Xi18nAddressRec {
  Display* dpy;
  char im_byteOrder;  // the server's own byte order
  uint32_t imvalue_mask;
  Window im_window;
  char* im_name;
  char* im_locale;
  char* im_addr;
  XIMStyles input_styles;
  XIMTriggerKeys on_keys;
  XIMTriggerKeys off_keys;
  XIMEncodings encoding_list;
  IMProtoHandler improto;
  uint32_t filterevent_mask;
  Atom selection;
  Atom Localename;
  Atom Transportname;
  Atom XIM_SERVERS;
  int im_attr_num;
  XIMAttr* xim_attr;
  int ic_attr_num;
  XICAttr* xic_attr;
  uint16_t preeditAttr_id;
  uint16_t statusAttr_id;
  uint16_t separatorAttr_id;
  int ext_num;
  XIMExt extension[kXi18nExtensions];
  void* connect_addr;  // the transport's data
  Xi18nClient* clients;
  Xi18nClient* free_clients;
  int last_connect_id;  // the highest connection id handed out so far
};

// The transport's methods.
struct Xi18nMethodsRec {
  int (*begin)(XIMS ims);
  int (*end)(XIMS ims);
  int (*send)(XIMS ims, uint16_t connect_id, const uint8_t* msg, int length);
  int (*wait)(XIMS ims, uint16_t connect_id, uint8_t major, uint8_t minor);
  int (*disconnect)(XIMS ims, uint16_t connect_id);
  // Whether a message of the client that says the context lost the focus
  // (XIM_UNSET_IC_FOCUS) has arrived but waits its turn to be read. Null:
  // not looked for.
  int (*focus_out_ahead)(XIMS ims, uint16_t connect_id, uint16_t ic_id);
};

struct Xi18nCore {
  Xi18nAddressRec address;
  Xi18nMethodsRec methods;
};

inline Xi18nCore* Xi18nOf(XIMS ims) { return ims->protocol; }

// ---- clients ----

// A new client record: the head of the free list with its old id, or a new
// record with the next id. Byte order '?', sync 0. Null when out of memory.
Xi18nClient* _Xi18nNewClient(Xi18nCore* core);
// The client with that connection id, or null.
Xi18nClient* _Xi18nFindClient(Xi18nCore* core, uint16_t connect_id);
// Moves the client to the free list and frees its queued messages. Unknown
// ids do nothing.
void _Xi18nDeleteClient(Xi18nCore* core, uint16_t connect_id);
// Says on stderr that a message of the connection was dropped: what
// (printf style) follows "xim: connection N: ". Only the connection's first
// is said in a line of its own; the rest are counted, and their number said
// in one line when the connection goes (_Xi18nDeleteClient, or the
// server's end): a client that sends nothing but broken messages (a fuzzer
// sent 3,500) would bury everything else the log holds. A connection that
// is not known is said every time.
void _Xi18nSayDropped(Xi18nCore* core, uint16_t connect_id, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// 1 when the client's byte order is known and differs from the server's.
int _Xi18nNeedSwap(Xi18nCore* core, uint16_t connect_id);
// Another connection of the same X client (peer) as connect_id that has
// made an input context; null when there is none or the peer is unknown.
//
// Xlib runs every instantiate callback a program has registered each time
// a server of its name starts, and xterm registers one more each time its
// server ends, never taking one back: at the n-th start of the server it
// opens n - 1 connections, keeps the last and forgets the others, with
// their input contexts. When the server ends, Xlib tells only one of a
// program's connections (all watch the server's one window, and the first
// to hear of its end takes the news): the forgotten ones live on, and the
// first trigger key typed while no server runs sends their
// XIM_TRIGGER_NOTIFY to a window that is gone. xterm ends on that
// BadWindow. A connection that this names is in use; the server refuses
// the new one at XIM_OPEN, so the program keeps the one it has.
Xi18nClient* _Xi18nServesPeer(Xi18nCore* core, uint16_t connect_id);
// Frees every client record and its queue (server close).
void _Xi18nFreeAllClients(Xi18nCore* core);

// ---- outgoing messages ----

// Sends one message: a header (major, minor, body length / 4, in the
// client's byte order) and the body, whose length must be a multiple of 4
// and at most 4 * 65535. 1 when the transport took it; 0 when the
// connection is unknown, the body is malformed, or the transport failed.
// When the header cannot be built an XIM_ERROR without body goes instead.
int _Xi18nSendMessage(XIMS ims, uint16_t connect_id, uint8_t major, uint8_t minor,
                      const uint8_t* body, int length);
// XIM_REGISTER_TRIGGERKEYS with the on- and off-keys, when there are any.
void _Xi18nSendTriggerKey(XIMS ims, uint16_t connect_id);
// XIM_SET_EVENT_MASK for one input context; remembers whether the client
// now forwards that context's key presses.
void _Xi18nSetEventMask(XIMS ims, uint16_t connect_id, uint16_t im_id, uint16_t ic_id,
                        uint32_t forward_mask, uint32_t sync_mask);
// Whether the client forwards the key presses of that input context.
bool _Xi18nForwardsKeys(Xi18nCore* core, uint16_t connect_id, uint16_t ic_id);
// The context is gone: its keys are no longer forwarded.
void _Xi18nForgetIC(Xi18nCore* core, uint16_t connect_id, uint16_t ic_id);
// Sends a message that makes the client put an event back in its queue (a
// key sent back, a commit), or holds it, in order, while the client owes a
// sync reply or while its context is without the focus (m.needs_focus).
// When m.asks_reply, the server then waits for the client's reply. 1 when
// sent or held; 0 when the connection is unknown or too many messages wait.
int _Xi18nSendInTurn(XIMS ims, uint16_t connect_id, XIMHeldMessage m);
// The client's focus change for an input context (XIM_SET_IC_FOCUS or
// XIM_UNSET_IC_FOCUS), before the program hears of it: at the focus-in the
// messages held for that focus go, and a key sent back that the client read
// out of focus is made good.
void _Xi18nFocusChanges(XIMS ims, uint16_t connect_id, uint16_t ic_id, bool focus_in);
// Sends held messages until one asks for a reply again; those whose context
// is without the focus stay.
void _Xi18nSendHeld(XIMS ims, uint16_t connect_id);

// How long a key sent back or a commit waits for its context's focus at
// most; IMSendHeld sends what waited longer.
constexpr int64_t kFocusWaitMs = 1000;
// Every client's held messages are looked at again (IMSendHeld).
void _Xi18nSendHeldAll(XIMS ims);
// Whether a message waits for a context's focus or a reply owed for one
// read out of focus is waited for (IMWaitsForFocus).
bool _Xi18nWaitsForFocus(XIMS ims);
// Whether any connection has a message the server owes it or a key it
// forwarded that waits, or awaits the client's sync reply (see IMOwesAnswers).
bool _Xi18nOwesAnswers(XIMS ims);

// The steady clock in milliseconds.
int64_t _Xi18nNowMs();
// How long a client forwards no key before a commit's event that it
// forwarded as typed goes back to it (see Xi18nClient::last_key_ms).
constexpr int64_t kQuietMs = 200;

// Keeps the body of a key the context forwarded (an XIM_FORWARD_EVENT body).
void _Xi18nNoteForwardedKey(Xi18nClient* client, uint16_t ic_id, const uint8_t* body, int length);

// ---- the server's method implementations (Xi18n_im_methods) ----

void* xi18n_setup(Display* dpy, const XIMArg* args);
int xi18n_openIM(XIMS ims);
int xi18n_closeIM(XIMS ims);
const char* xi18n_setIMValues(XIMS ims, const XIMArg* args);
const char* xi18n_getIMValues(XIMS ims, const XIMArg* args);
int xi18n_forwardEvent(XIMS ims, IMForwardEventStruct* call_data);
int xi18n_commit(XIMS ims, IMCommitStruct* call_data);
int xi18n_callCallback(XIMS ims, IMProtocol* call_data);
int xi18n_preeditStart(XIMS ims, IMProtocol* call_data);
int xi18n_preeditEnd(XIMS ims, IMProtocol* call_data);
int xi18n_syncXlib(XIMS ims, IMProtocol* call_data);

// Frees the core and everything it owns without touching the display (the
// transport must have ended). Null is allowed.
void _Xi18nFreeCore(Xi18nCore* core);

// ---- argument lists ----

enum class Xi18nArgMode { Open, Set, Get };
// Stores (open, set) or reads (get) the values in `args`. Null on success,
// else the name of the first value that failed.
const char* ParseArgs(Xi18nAddressRec* address, const XIMArg* args, Xi18nArgMode mode);
// Frees the copies ParseArgs made.
void FreeArgCopies(Xi18nAddressRec* address);

// ---- attributes, built at setup ----

// The IM and IC attribute tables (ids are the quarks of the names) and the
// nested-list ids; 0 when out of memory.
int _Xi18nInitAttrList(Xi18nCore* core);
void _Xi18nInitExtension(Xi18nCore* core);
void _Xi18nFreeAttrList(Xi18nCore* core);
