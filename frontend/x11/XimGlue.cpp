// The XIM glue: server start, request handlers, key forwarding and commits.
#include "frontend/XimGlue.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "base/DevTrace.h"
#include "base/ProgramLines.h"
#include "engine/CChnChars.h"
#include "engine/EngineHost.h"
#include "engine/InputSettings.h"
#include "framework/AfcKernel.h"
#include "framework/CWinApp.h"
#include "framework/SysUtil.h"
#include "framework/WinGeometry.h"
#include "framework/x11/CtrlEvents.h"
#include "frontend/BarKeys.h"
#include "frontend/CommitText.h"
#include "frontend/InputPanes.h"
#include "frontend/MainBar.h"
#include "frontend/XimNaming.h"
#include "frontend/internal/KeyOrder.h"
#include "xim/ICStore.h"
#include "xim/XimServer.h"

XIMS ims = nullptr;
unsigned long gwinFocus = 0;
int thisIcReportLoc = 0;
int thisIcSpotAtCorner = 0;
int thisIcLineHeight = 0;
int thisIcSpotAtBaseline = 0;
CPoint gptCaretPos;
uint32_t justTriggeredAndHereIstheDownKey = 0;
AArray<IMForwardEventStruct, IMForwardEventStruct&> arrRecordedKeydownsBeforeTriggerKeyRelease;
uint32_t filter_mask = KeyPressMask | KeyReleaseMask;

namespace {

// The on-keys: the letters with any modifiers, Ctrl+Space, Control_L,
// Alt_L, F1 and F10.
constexpr int kTriggerRows = 31;
constexpr int kLetterRows = 26;
XIMTriggerKey Trigger_Keys[kTriggerRows + 1];

void FillTriggerKeys() {
  for (int i = 0; i < kLetterRows; ++i) Trigger_Keys[i] = {static_cast<uint32_t>('a' + i), 0, 0};
  Trigger_Keys[26] = {0x20, ControlMask, ControlMask};
  Trigger_Keys[27] = {0xffe3, 0, 0};
  Trigger_Keys[28] = {0xffe9, 0, 0};
  Trigger_Keys[29] = {0xffbe, 0, 0};
  Trigger_Keys[30] = {0xffc7, 0, 0};
  Trigger_Keys[31] = {0, 0, 0};
}

// The table is complete before anything runs, so a trigger notify reads it
// whether or not the server has been opened.
const bool g_triggerKeysFilled = (FillTriggerKeys(), true);

char kCompoundText[] = "COMPOUND_TEXT";
char* g_encodingNames[1] = {kCompoundText};

// The form each connection's commits take, from the locale it opened with.
std::map<uint16_t, CommitCharset> g_connForm;
// Whether LC_CTYPE is GB18030, which the commit conversion needs.
bool g_commitLocaleOk = false;

// A window of a client: not None, PointerRoot or a root window (a focus
// there gives the keys to the window under the pointer).
bool IsUsableFocus(unsigned long w) { return w != None && !afc::x11::FocusFollowsPointer(w); }

// Set at the end once the engine has saved and closed: what the clients
// still send is answered without it (AnswerWithoutTheEngine).
bool g_engineClosed = false;
int AnswerWithoutTheEngine(XIMS im, IMProtocol* call_data);

}  // namespace

bool SpotInside(const CRect& rect, int x, int y) {
  // Every edge counts as inside: a caret on a window's last line has its
  // spot on the bottom edge (GTK puts the spot under the cursor, and an
  // entry's text window is as high as its cursor).
  return PtInRect(&rect, POINT{x, y});
}

void FwdEventToView(const IMForwardEventStruct& rec, typFwdEventView& v) {
  v.connect_id = rec.connect_id;
  v.icid = rec.icid;
  v.sync_bit = rec.sync_bit;
  v.serial_number = rec.serial_number;
  const XKeyEvent& k = rec.event.xkey;
  v.event.type = k.type;
  v.event.serial = static_cast<uint32_t>(k.serial);
  v.event.send_event = k.send_event;
  v.event.window = static_cast<uint32_t>(k.window);
  v.event.root = static_cast<uint32_t>(k.root);
  v.event.subwindow = static_cast<uint32_t>(k.subwindow);
  v.event.time = static_cast<uint32_t>(k.time);
  v.event.x = k.x;
  v.event.y = k.y;
  v.event.x_root = k.x_root;
  v.event.y_root = k.y_root;
  v.event.state = k.state;
  v.event.keycode = k.keycode;
  v.event.same_screen = k.same_screen;
}

void FwdEventFromView(const typFwdEventView& v, IMForwardEventStruct& rec) {
  std::memset(&rec, 0, sizeof rec);
  rec.major_code = XIM_FORWARD_EVENT;
  rec.connect_id = v.connect_id;
  rec.icid = v.icid;
  rec.sync_bit = v.sync_bit;
  rec.serial_number = v.serial_number;
  XKeyEvent& k = rec.event.xkey;
  k.type = v.event.type;
  k.serial = v.event.serial;
  k.send_event = v.event.send_event;
  k.display = ims ? ims->core.display : dsply;
  k.window = v.event.window;
  k.root = v.event.root;
  k.subwindow = v.event.subwindow;
  k.time = v.event.time;
  k.x = v.event.x;
  k.y = v.event.y;
  k.x_root = v.event.x_root;
  k.y_root = v.event.y_root;
  k.state = v.event.state;
  k.keycode = v.event.keycode;
  k.same_screen = v.event.same_screen;
}

int InitXIM(int, char**, unsigned long serverWindow) {
  // 1. The server's name.
  CString name = XimNameFromModifiers(std::getenv("XMODIFIERS"));
  if (name.IsEmpty()) {
    name = kDefaultXimName;
    CString modifiers;
    modifiers.Format("@im=%s", kDefaultXimName);
    const int r = setenv("XMODIFIERS", modifiers, 1);
    XSetLocaleModifiers(modifiers);
    DevTrace("Set XMODIFIERS=%s:%d.\n", kDefaultXimName, r);
  }
  // 2, 3. Styles, encodings, transport.
  XIMStyles styles{};
  XIMStyle style = XIMPreeditPosition | XIMStatusNothing;
  styles.count_styles = 1;
  styles.supported_styles = &style;
  XIMEncodings encodings{1, g_encodingNames};
  // 4. Locales.
  const CString locales = XimLocaleList(gszSysLocal);
  // 5. The commit conversion reads the engine's text as GB18030.
  g_commitLocaleOk = std::setlocale(LC_CTYPE, "zh_CN.GB18030") != nullptr;
  if (!g_commitLocaleOk) {
    programlines::SayF("the locale zh_CN.GB18030 is missing; only ASCII can be committed");
  }
  // 6, 7.
  ims = IMOpenIM(dsply, IMModifiers, "Xi18n", IMServerWindow, static_cast<Window>(serverWindow),
                 IMServerName, static_cast<const char*>(name), IMLocale,
                 static_cast<const char*>(locales), IMServerTransport, "X/", IMInputStyles, &styles,
                 nullptr);
  if (!ims) {
    programlines::SayF("已经存在另一个同名服务程序，因而无法启动输入服务 %s",
                       static_cast<const char*>(name));
    return 0;
  }
  // 8. Trigger keys, encodings, handler, filter mask.
  XIMTriggerKeys onKeys{kTriggerRows, Trigger_Keys};
  (void)IMSetIMValues(ims, IMOnKeysList, &onKeys, nullptr);
  (void)IMSetIMValues(ims, IMEncodingList, &encodings, IMProtocolHandler, &KVRProtoHandler,
                      IMFilterEventMask, filter_mask, nullptr);
  return 1;
}

namespace {

// While a key sent back or a commit waits for its context's focus, a timer
// due at every tick (300 ms) sends it once it has waited long enough
// (IMSendHeld runs at every timer message of the bar); the bar's own
// timers come seconds apart.
int g_heldTimer = 0;
constexpr unsigned long kHeldCheckMs = 300;

void WatchHeldMessages() {
  if (g_heldTimer || !ghMainePane || !IMWaitsForFocus(ims)) return;
  const int slot = CreateTimer(kHeldCheckMs, ghMainePane);
  g_heldTimer = NoTimer(slot) ? 0 : slot;
}

int HandleRequest(XIMS im, IMProtocol* call_data);

}  // namespace

bool XimHeldTimer(int slot) {
  if (slot == 0 || slot != g_heldTimer) return false;
  if (!IMWaitsForFocus(ims)) {
    ReleaseTimer(g_heldTimer);
    g_heldTimer = 0;
  }
  return true;
}

int KVRProtoHandler(XIMS im, IMProtocol* call_data) {
  const int result = HandleRequest(im, call_data);
  WatchHeldMessages();
  return result;
}

namespace {

int HandleRequest(XIMS im, IMProtocol* call_data) {
  if (g_engineClosed) return AnswerWithoutTheEngine(im, call_data);
  switch (call_data->major_code) {
    case XIM_OPEN: return XimOpenHandler(im, &call_data->imopen);
    case XIM_CLOSE: return XimCloseHandler(im, &call_data->imclose);
    case XIM_DISCONNECT: return XimDisconnectHandler(im, &call_data->imdisconnect);
    case XIM_TRIGGER_NOTIFY: return XimTriggerNotifyHandler(im, &call_data->triggernotify);
    case XIM_CREATE_IC: return XimCreateICHandler(im, &call_data->changeic);
    case XIM_DESTROY_IC: return XimDestroyICHandler(im, &call_data->destroyic);
    case XIM_SET_IC_VALUES: return XimSetICValuesHandler(im, &call_data->changeic);
    case XIM_GET_IC_VALUES: return XimGetICValuesHandler(im, &call_data->changeic);
    case XIM_SET_IC_FOCUS: return XimSetFocusHandler(im, &call_data->changefocus);
    case XIM_UNSET_IC_FOCUS: return XimUnsetFocusHandler(im, &call_data->changefocus);
    case XIM_FORWARD_EVENT: return XimForwardEventHandler(im, &call_data->forwardevent);
    case XIM_RESET_IC: return XimResetICHandler(im, &call_data->resetic);
    case XIM_PREEDIT_START_REPLY: return XimPreeditStartReplyHandler(im, call_data);
    case XIM_PREEDIT_CARET_REPLY: return XimPreeditCaretReplyHandler(im, call_data);
    default: return 1;
  }
}

}  // namespace

int XimOpenHandler(XIMS, IMOpenStruct* call_data) {
  std::string lang;
  if (call_data->lang.name && call_data->lang.length > 0) {
    lang.assign(call_data->lang.name, static_cast<size_t>(call_data->lang.length));
  }
  g_connForm[call_data->connect_id] = CommitCharsetOfLocale(lang.c_str());
  return 1;
}

int XimCloseHandler(XIMS, IMCloseStruct* call_data) {
  g_connForm.erase(call_data->connect_id);
  return 1;
}

namespace {
// The connection and input context whose trigger started the English-mode
// holding: only their keys are held.
uint16_t g_holdingConnection = 0;
uint16_t g_holdingIc = 0;

// The input context the keys typed so far belong to (connection 0: none
// yet). Keys half typed for one context must never be finished, committed
// or shown for another: the engine holds one input, not one per context.
struct InputOwner {
  uint16_t connect = 0;
  uint16_t ic = 0;
};
InputOwner g_inputOwner;
// kvr's own field the typed keys belong to; 0 when they are a context's
// (g_inputOwner) or nobody's.
unsigned long g_fieldOwner = 0;
// The context that last took the focus (connection 0: none, or it lost it).
InputOwner g_focusOwner;

// The context the panes were last placed for (connection 0: none).
InputOwner g_placedFor;
// The window the panes' point was last placed in from a spot, and its root
// position then: the point is kept in root coordinates, and a client
// reports its spot in its window, again only when its cursor moves there.
struct SpotPlace {
  unsigned long window = 0;
  int x = 0, y = 0;
};
SpotPlace g_spotPlace;

bool IsFocusOwner(uint16_t connect, uint16_t ic) {
  return g_focusOwner.connect == connect && g_focusOwner.ic == ic;
}

bool IsInputOwner(uint16_t connect, uint16_t ic) {
  return g_inputOwner.connect == connect && g_inputOwner.ic == ic;
}

// Whether the engine holds typed keys (what the keys pane shows).
bool Composing() { return !dictionary.m_strKeySeq.IsEmpty() || dictionary.m_nZuCiMode != 0; }

// Keys of a context that gained the focus wait while a context that had it
// before may still have keys on their way (see KeyOrder.h).
keyorder::KeyOrder g_keyOrder;
int g_keyOrderTimer = 0;
// How long at least kvr waits for a client to say it lost the focus.
constexpr unsigned long kKeysOnTheirWayMs = 300;

void TakeForwardedKey(XIMS im, IMForwardEventStruct* call_data);

void StopKeyOrderTimer() {
  if (g_keyOrderTimer) ReleaseTimer(g_keyOrderTimer);
  g_keyOrderTimer = 0;
}

// Connections that have said a context lost the focus: they say it each
// time, after the keys typed before.
std::vector<uint16_t> g_saysFocusOut;

// Whether a context may still have keys on their way: its client says when
// it loses the focus (and has not said it yet), or it has keys half typed
// (the input belongs to it, and the engine holds keys or the i-mode). A
// client that never says it is not waited for when it has nothing typed.
bool MayStillType(keyorder::Context c) {
  if (std::find(g_saysFocusOut.begin(), g_saysFocusOut.end(), c.connect) != g_saysFocusOut.end())
    return true;
  return IsInputOwner(c.connect, c.ic) && (Composing() || dictionary.m_bIMode);
}

// The keys that waited and may go now go, in order.
void LetWaitingKeysGo() {
  for (IMForwardEventStruct& key : g_keyOrder.TakeFree(MayStillType)) TakeForwardedKey(ims, &key);
  if (!g_keyOrder.Holding()) StopKeyOrderTimer();
}

// Keys now come from (connect, ic): what was half typed for another context
// is dropped, with its panes.
void InputMovesTo(uint16_t connect, uint16_t ic) {
  if (g_fieldOwner != 0 || (g_inputOwner.connect != 0 && !IsInputOwner(connect, ic)))
    GetBarEngineOps().resetChnInput(1, 0, 0);
  g_fieldOwner = 0;
  g_inputOwner = {connect, ic};
}

// (connect, ic) takes the focus. Keys another context has half typed stay
// that context's: its keys still on their way (typed before the focus
// moved) finish them, and they come back with its focus; only a key of
// another context drops them. Their panes go meanwhile. The i-mode is that
// context's typing too: ended by a mere focus-in elsewhere (the pointer
// crossing a window), it let the Escape meant to end it reach the client.
// True when such keys or the i-mode wait; with nothing typed the input
// simply moves (what the last commit left, its forecast and re-selection,
// goes).
bool FocusMovesTo(uint16_t connect, uint16_t ic) {
  if (g_inputOwner.connect != 0 && !IsInputOwner(connect, ic) &&
      (Composing() || dictionary.m_bIMode))
    return true;
  InputMovesTo(connect, ic);
  return false;
}

// The context the input belongs to was reset or went away: its half-typed
// keys go with it.
void DropInputOf(uint16_t connect, uint16_t ic) {
  if (g_inputOwner.connect == 0 || !IsInputOwner(connect, ic)) return;
  GetBarEngineOps().resetChnInput(1, 0, 0);
  g_inputOwner = {};
}
}  // namespace

void InputMovesToField(unsigned long window) {
  if (g_inputOwner.connect != 0 || (g_fieldOwner != 0 && g_fieldOwner != window))
    GetBarEngineOps().resetChnInput(1, 0, 0);
  g_inputOwner = {};
  g_fieldOwner = window;
}

unsigned long InputFieldOwner() { return g_fieldOwner; }

void FieldGone(unsigned long window) {
  if (window == 0 || g_fieldOwner != window) return;
  GetBarEngineOps().resetChnInput(1, 0, 0);
  g_fieldOwner = 0;
}

int XimDisconnectHandler(XIMS, IMDisConnectStruct* call_data) {
  const uint16_t id = call_data->connect_id;
  // The contexts of a client that is gone (killed, or its window destroyed)
  // leave the store with it.
  DeleteClientICs(id);
  g_connForm.erase(id);
  if (g_focusOwner.connect == id) g_focusOwner = {};
  if (g_placedFor.connect == id) g_placedFor = {};
  if (justTriggeredAndHereIstheDownKey != 0 && g_holdingConnection == id) {
    justTriggeredAndHereIstheDownKey = 0;
    arrRecordedKeydownsBeforeTriggerKeyRelease.RemoveAll();
  }
  // Keys it typed and did not finish belong to no one now: they must not
  // become part of the next client's text.
  if (dictionary.m_fwdEvent.connect_id == id || g_inputOwner.connect == id) {
    GetBarEngineOps().resetChnInput(1, 0, 0);
    dictionary.m_fwdEvent.connect_id = 0;
    gwinFocus = 0;
    g_inputOwner = {};
  }
  // Keys that waited for this client's keys wait no more.
  g_saysFocusOut.erase(std::remove(g_saysFocusOut.begin(), g_saysFocusOut.end(), id),
                       g_saysFocusOut.end());
  g_keyOrder.Gone(id, 0);
  LetWaitingKeysGo();
  return 1;
}

namespace {

// The window a context's spot location is given in: its focus window, else
// its client window; 0 when the context is unknown.
Window SpotWindowOf(uint16_t connect, uint16_t ic) {
  const IC* rec = FindIC(ic);
  if (!rec || rec->connect_id != connect) return 0;
  return rec->focus_win ? rec->focus_win : rec->client_win;
}

// Each window's last spot is kept on the window itself, in the property
// _KVR_SPOT (two 32-bit INTEGERs: x and y in the window's pixels), so that
// a kvr started later finds it: when kvr restarts, a running client's
// input context is made anew with the spot it was first made with ((0, 0)
// for xterm, whatever its cursor's place), and the client reports its spot
// again only when its cursor moves, after the first word.
Atom SpotProperty() {
  static const Atom atom = XInternAtom(dsply, "_KVR_SPOT", False);
  return atom;
}

void KeepSpotOnWindow(Window w, XPoint spot) {
  if (!IsUsableFocus(w)) return;
  // A client sets its spot at every key; the window keeps the last one
  // written, so the same spot is not written again.
  static Window lastWindow = None;
  static XPoint lastSpot{};
  if (w == lastWindow && spot.x == lastSpot.x && spot.y == lastSpot.y) return;
  lastWindow = w;
  lastSpot = spot;
  const long xy[2] = {spot.x, spot.y};
  XChangeProperty(dsply, w, SpotProperty(), XA_INTEGER, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(xy), 2);
}

// The spot kept on w; false when it has none (or the window is gone).
bool SpotKeptOnWindow(Window w, XPoint* spot) {
  if (!IsUsableFocus(w)) return false;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dsply, w, SpotProperty(), 0, 2, False, XA_INTEGER, &type, &format, &n,
                         &after, &data) != Success)
    return false;
  const bool ok = data && type == XA_INTEGER && format == 32 && n == 2;
  if (ok) {
    // Format 32 comes as longs; any value another program wrote is cut to
    // a spot's 16 bits.
    const long* xy = reinterpret_cast<const long*>(data);
    spot->x = static_cast<int16_t>(std::clamp<long>(xy[0], INT16_MIN, INT16_MAX));
    spot->y = static_cast<int16_t>(std::clamp<long>(xy[1], INT16_MIN, INT16_MAX));
  }
  if (data) XFree(data);
  return ok;
}

// In kvr's trace of the conversation (KVR_XIM_TRACE=file), each create and
// set request of a context is a line too: the preedit attributes it named,
// then what the context holds after it (the spot, the area, the line space,
// the windows). Clients differ in which point they give as their spot; this
// shows it.
void TraceContext(const char* request, const IMChangeICStruct* call_data) {
  std::FILE* trace = IMTraceFile();
  if (!trace) return;
  const IC* ic = FindIC(call_data->icid);
  std::string names;
  for (int i = 0; i < call_data->preedit_attr_num; ++i) {
    const char* name = call_data->preedit_attr[i].name;
    names += std::string(names.empty() ? "" : ",") + (name ? name : "?");
  }
  if (!ic) {
    std::fprintf(trace, "%lld %s c%u ic %u (unknown) preedit [%s]\n", IMTraceMs(), request,
                 call_data->connect_id, call_data->icid, names.c_str());
    return;
  }
  const PreeditAttributes& pre = ic->pre_attr;
  std::fprintf(trace,
               "%lld %s c%u ic %u style 0x%x client 0x%lx focus 0x%lx preedit [%s] spot %d,%d "
               "area %d,%d %ux%u lineSpace %u fontSet \"%.200s\"\n",
               IMTraceMs(), request, call_data->connect_id, call_data->icid, ic->input_style,
               static_cast<unsigned long>(ic->client_win),
               static_cast<unsigned long>(ic->focus_win), names.c_str(), pre.spot_location.x,
               pre.spot_location.y, pre.area.x, pre.area.y, pre.area.width, pre.area.height,
               pre.line_space, pre.base_font ? pre.base_font : "");
}

}  // namespace

namespace {

// Full width, Chinese punctuation and every other setting of Chinese input
// are kvr's, one for all its clients. But a client hands kvr the keys of a
// context only once told to, at the first on-key (a letter, Ctrl+Space)
// typed there: before it, a Space, a digit or a comma reached the
// application as typed in a window opened, or never typed into, since
// Chinese input went on. While it is on, every context forwards its keys
// from its making, or from its focus-in when it was made before.
bool ForwardsFromTheStart() { return cfgInputManager.InputMode == kChineseInput; }

void StartForwarding(XIMS im, uint16_t connect, uint16_t ic) {
  if (!im || !ForwardsFromTheStart() || IMForwardsKeys(im, connect, ic)) return;
  // Only a context the client made on this server: one it does not know
  // would be no context of its own.
  const IC* rec = FindIC(ic);
  if (!rec || rec->connect_id != connect) return;
  IMProtocol state{};
  state.preedit_state.connect_id = connect;
  state.preedit_state.icid = ic;
  (void)IMPreeditStart(im, &state);
}

}  // namespace

void XimChineseInputOn() {
  if (g_focusOwner.connect != 0) StartForwarding(ims, g_focusOwner.connect, g_focusOwner.ic);
}

int XimCreateICHandler(XIMS, IMChangeICStruct* call_data) {
  if (!CreateIC(call_data)) return 0;
  // The server tells the client after its reply, which names the context.
  call_data->forward_keys = ForwardsFromTheStart();
  TraceContext("create", call_data);
  // A context made with its spot at (0, 0), in a window whose spot kvr
  // kept: the context of a client that ran before, made anew. Its cursor
  // is where it was. An over-the-spot context gives (0, 0) for a cursor
  // that never moved; a GTK context gives no spot at all, and a VTE
  // terminal reports its spot only when its cursor moves.
  IC* ic = FindIC(call_data->icid);
  const Window w = SpotWindowOf(call_data->connect_id, call_data->icid);
  if (ic && ic->pre_attr.spot_location.x == 0 && ic->pre_attr.spot_location.y == 0)
    (void)SpotKeptOnWindow(w, &ic->pre_attr.spot_location);
  return 1;
}

int XimDestroyICHandler(XIMS, IMDestroyICStruct* call_data) {
  gwinFocus = 0;
  g_keyOrder.Gone(call_data->connect_id, call_data->icid);
  LetWaitingKeysGo();
  DropInputOf(call_data->connect_id, call_data->icid);
  if (IsFocusOwner(call_data->connect_id, call_data->icid)) g_focusOwner = {};
  if (g_placedFor.connect == call_data->connect_id && g_placedFor.ic == call_data->icid)
    g_placedFor = {};
  (void)DestroyIC(call_data);
  return 1;
}

int XimGetICValuesHandler(XIMS, IMChangeICStruct* call_data) {
  (void)GetIC(call_data);
  return 1;
}

namespace {

// The tallest font (ascent + descent) of a client's base font name list,
// as the X server has them; 0 when none loads. Names are looked up once.
int FontListHeight(const char* names) {
  if (!names || !*names || !dsply) return 0;
  static std::map<std::string, int> known;
  const auto at = known.find(names);
  if (at != known.end()) return at->second;
  int height = 0;
  std::string list(names);
  size_t start = 0;
  // A few names at most: a client names a font per charset.
  for (int n = 0; n < 8 && start < list.size(); ++n) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string name = list.substr(start, end - start);
    start = end + 1;
    const size_t first = name.find_first_not_of(' ');
    const size_t last = name.find_last_not_of(' ');
    if (first == std::string::npos || last - first >= 256) continue;
    name = name.substr(first, last - first + 1);
    if (XFontStruct* font = XLoadQueryFont(dsply, name.c_str())) {
      height = std::max(height, font->ascent + font->descent);
      XFreeFont(dsply, font);
    }
  }
  if (known.size() >= 32) known.clear();
  known.emplace(list, height);
  return height;
}

// The height of a context's line as its client told it: the larger of its
// line spacing and its font set's height; 0 when it told neither. A line
// higher than kMaxToldLineH is no line of text (the panes would go off the
// screen above it) and counts as not told.
constexpr int kMaxToldLineH = 256;
int ToldLineHeight(const IC* ic) {
  if (!ic) return 0;
  const uint32_t space = ic->pre_attr.line_space;
  const int told = std::max(space <= kMaxToldLineH ? static_cast<int>(space) : 0,
                            FontListHeight(ic->pre_attr.base_font));
  return told <= kMaxToldLineH ? told : 0;
}

// Places the panes' point at a spot given in window w: the root point when
// it lies inside w, else w's bottom-left corner; the line's height from
// what ic (may be null) told. False, with nothing changed, when w is gone
// or not shown.
bool PlaceAtSpot(Window w, int16_t sx, int16_t sy, const IC* ic) {
  Window child = None;
  int rx = 0, ry = 0;
  CRect rect;
  if (!IsUsableFocus(w) || !IsWinShown(w) ||
      !XTranslateCoordinates(dsply, w, RootWindow(dsply, scrn), sx, sy, &rx, &ry, &child) ||
      !GetWinRect(w, &rect)) {
    return false;
  }
  gptCaretPos = CPoint(rx < 0 ? 0 : rx, ry < 0 ? 0 : ry);
  g_spotPlace = {w, rect.left, rect.top};
  thisIcSpotAtCorner = sx == 0 && sy == 0;
  thisIcLineHeight = ToldLineHeight(ic);
  thisIcSpotAtBaseline = ic && (ic->input_style & XIMPreeditPosition) ? 1 : 0;
  if (SpotInside(rect, gptCaretPos.x, gptCaretPos.y)) {
    thisIcReportLoc = 1;
  } else {
    gptCaretPos = CPoint(rect.left, rect.bottom);
    thisIcReportLoc = 0;
  }
  // The trace has a line for each placement: where the window was taken
  // to be and the root point the panes follow from then on.
  if (std::FILE* trace = IMTraceFile())
    std::fprintf(trace, "%lld place window 0x%lx at %d,%d spot %d,%d point %d,%d line %d%s\n",
                 IMTraceMs(), static_cast<unsigned long>(w), rect.left, rect.top, sx, sy,
                 gptCaretPos.x, gptCaretPos.y, thisIcLineHeight,
                 thisIcReportLoc ? "" : " (corner)");
  return true;
}

// Places the panes' point for a context from what it holds: its spot when
// it gave one, in its focus window. An over-the-spot context always has a
// spot: one that never moved it (a new xterm) is at (0, 0), its window's
// top-left corner, where such a client's first line starts. Other contexts
// without a spot leave the point to the focus window's rules of the pane
// placement. Remembers the context.
void PlaceForContext(uint16_t connect, uint16_t icid) {
  g_placedFor = {connect, icid};
  g_spotPlace = {};
  thisIcReportLoc = 0;
  const IC* ic = FindIC(icid);
  const Window w = SpotWindowOf(connect, icid);
  if (!ic || !IsUsableFocus(w)) return;
  gwinFocus = w;
  const XPoint spot = ic->pre_attr.spot_location;
  if ((ic->input_style & XIMPreeditPosition) || spot.x != 0 || spot.y != 0)
    (void)PlaceAtSpot(w, spot.x, spot.y, ic);
}

}  // namespace

int XimSetICValuesHandler(XIMS, IMChangeICStruct* call_data) {
  (void)SetIC(call_data);
  TraceContext("set", call_data);
  // Kept for a later kvr, also the spot of a context without the focus.
  const IC* ic = FindIC(call_data->icid);
  for (int i = 0; ic && i < call_data->preedit_attr_num; ++i) {
    const char* name = call_data->preedit_attr[i].name;
    if (name && std::strcmp(name, "spotLocation") == 0)
      KeepSpotOnWindow(SpotWindowOf(call_data->connect_id, call_data->icid),
                       ic->pre_attr.spot_location);
  }
  if (!cfgInputManager.useFloatPromptPane) return 1;
  // The caret of a context without the focus (a terminal that prints in the
  // background) is kept for its next focus; the panes stay where they are.
  if (g_focusOwner.connect != 0 && !IsFocusOwner(call_data->connect_id, call_data->icid)) return 1;
  // The spot is in the context's own window; the window of the last key
  // may be another client's.
  Window w = SpotWindowOf(call_data->connect_id, call_data->icid);
  if (!w) w = gwinFocus;
  for (int i = 0; i < call_data->preedit_attr_num; ++i) {
    const XICAttribute& a = call_data->preedit_attr[i];
    if (!a.name || std::strcmp(a.name, "spotLocation") != 0) continue;
    if (!a.value || a.value_length < 4) continue;
    int16_t sx, sy;
    std::memcpy(&sx, a.value, 2);
    std::memcpy(&sy, static_cast<const char*>(a.value) + 2, 2);
    const bool placed = PlaceAtSpot(w, sx, sy, ic);
    if (placed) g_placedFor = {call_data->connect_id, call_data->icid};
    EngineHost().SetKeyPane();
    if (!placed) return 1;
  }
  return 1;
}

int XimSetFocusHandler(XIMS im, IMChangeFocusStruct* call_data) {
  // Before the trace's line: keys a test types behind it come after.
  StartForwarding(im, call_data->connect_id, call_data->icid);
  // What waited for this focus-in has gone (the server sends it before the
  // handler runs): the trace says the context has the focus now, with its
  // windows, and a test that waits for the line types behind what kvr sent.
  if (std::FILE* trace = IMTraceFile()) {
    const IC* rec = FindIC(call_data->icid);
    if (rec && rec->connect_id == call_data->connect_id)
      std::fprintf(trace, "%lld focus-in c%u ic %u window 0x%lx 0x%lx\n", IMTraceMs(),
                   call_data->connect_id, call_data->icid,
                   static_cast<unsigned long>(rec->client_win),
                   static_cast<unsigned long>(rec->focus_win));
  }
  // A client may say again that a context has the focus, without having
  // said it lost it: nothing changes (a word just sent can still be
  // re-chosen).
  if (IsFocusOwner(call_data->connect_id, call_data->icid)) return 1;
  UnGrabSomeKeys();
  g_keyOrder.Gained({call_data->connect_id, call_data->icid});
  const bool othersWait = FocusMovesTo(call_data->connect_id, call_data->icid);
  g_focusOwner = {call_data->connect_id, call_data->icid};
  // The panes start where this context last reported its caret (an
  // over-the-spot client reports it when it moves, not when it regains
  // the focus).
  PlaceForContext(call_data->connect_id, call_data->icid);
  if (othersWait) {
    // Another context's keys are not shown at this one's caret, nor is
    // the status tip about them.
    GetBarEngineOps().doThingsAtLoseActive();
    ShowNMoveInputPanes(1);
    EngineHost().HideStatusWnd();
    return 1;
  }
  if (cfgInputManager.useFloatPromptPane) EngineHost().SetKeyPane();
  GetBarEngineOps().doThingsAtLoseActive();
  // Its own keys, kept while another context had the focus, show again.
  if (Composing()) ShowNMoveInputPanes(0);
  return 1;
}

int XimUnsetFocusHandler(XIMS, IMChangeFocusStruct* call_data) {
  UnGrabSomeKeys();
  if (std::find(g_saysFocusOut.begin(), g_saysFocusOut.end(), call_data->connect_id) ==
      g_saysFocusOut.end())
    g_saysFocusOut.push_back(call_data->connect_id);
  g_keyOrder.Lost({call_data->connect_id, call_data->icid});
  LetWaitingKeysGo();
  // A client's focus-out may come after the next client's focus-in: it must
  // not undo where the panes go for the context that has the focus now.
  if (g_focusOwner.connect == 0 || IsFocusOwner(call_data->connect_id, call_data->icid)) {
    thisIcReportLoc = 0;
    g_focusOwner = {};
    g_placedFor = {};
    // Its panes and the status tip about its keys go with it (a click into
    // a window that is no client of kvr left them on the screen until the
    // next key); its keys stay and show again at its focus-in.
    if (IsInputOwner(call_data->connect_id, call_data->icid)) {
      ShowNMoveInputPanes(1);
      EngineHost().HideStatusWnd();
    }
  }
  return 1;
}

int XimResetICHandler(XIMS, IMResetICStruct* call_data) {
  // The client has ended its input (a text field cleared, a form sent):
  // keys half typed for it are dropped, and nothing is handed back, since
  // they are keys, not text.
  DropInputOf(call_data->connect_id, call_data->icid);
  call_data->commit_string = nullptr;
  call_data->length = 0;
  return 1;
}

int XimPreeditStartReplyHandler(XIMS, IMProtocol*) { return 1; }
int XimPreeditCaretReplyHandler(XIMS, IMProtocol*) { return 1; }

namespace {

// Steps 1 to 3 of a forwarded key: to the bar, back to the client when the
// bar does not use it.
// The presses the bar took, by context and keycode: their releases are the
// bar's too. The bar sees every release (Ctrl, Alt and Caps Lock act on
// theirs), but one whose press the application never had does not go
// back to it: every key sent back is a message the client must answer
// before the next, and one it reads after its focus went out costs the
// next key typed there.
struct TakenPress {
  uint16_t connect;
  uint16_t ic;
  unsigned keycode;
};
std::vector<TakenPress> g_takenPresses;
constexpr size_t kMaxTakenPresses = 64;

// Notes a press the application never gets.
void NoteTakenPress(uint16_t connect, uint16_t ic, unsigned keycode) {
  if (g_takenPresses.size() >= kMaxTakenPresses) g_takenPresses.erase(g_takenPresses.begin());
  g_takenPresses.push_back({connect, ic, keycode});
}

// Notes whether a press was taken; for a release, whether its press was
// (and forgets it).
bool PressTaken(const IMForwardEventStruct& rec, bool used) {
  const unsigned code = rec.event.xkey.keycode;
  auto same = [&](const TakenPress& t) {
    return t.connect == rec.connect_id && t.ic == rec.icid && t.keycode == code;
  };
  const auto at = std::find_if(g_takenPresses.begin(), g_takenPresses.end(), same);
  const bool was = at != g_takenPresses.end();
  if (was) g_takenPresses.erase(at);
  if (rec.event.type == KeyPress && used) NoteTakenPress(rec.connect_id, rec.icid, code);
  return was;
}

// Whether the window the panes' point was placed in has moved since (a
// window manager placed a new window after its client reported its spot,
// or the user moved it): the point must be placed again.
bool SpotWindowMoved() {
  CRect rect;
  return g_spotPlace.window && GetWinRect(g_spotPlace.window, &rect) &&
         (rect.left != g_spotPlace.x || rect.top != g_spotPlace.y);
}

// The trace has a line for a forwarded key once kvr has made all it makes
// of it (panes, commits, the key sent back): a test that waits for a key
// kvr keeps, typed after others, knows that kvr is done with those too.
static void TraceKeyDone(const IMForwardEventStruct& rec, bool back) {
  if (std::FILE* trace = IMTraceFile())
    std::fprintf(trace, "%lld key c%u ic %u type %d code %u %s\n", IMTraceMs(), rec.connect_id,
                 rec.icid, rec.event.type, rec.event.xkey.keycode, back ? "back" : "kept");
}

void DeliverForwardedKey(XIMS im, IMForwardEventStruct* rec) {
  // A press with keycode 0 is no key: it is the event of a commit, which
  // the client's key filter took for a typed one (a client whose keys come
  // from a queue of its own). It goes back for the client to take the
  // commit; the engine, in the middle of a word, might keep it.
  if (rec->event.type == KeyPress && rec->event.xkey.keycode == 0) {
    IMForwardEvent(im, rec);
    return;
  }
  // A context that types without having been placed (its focus-in came
  // before kvr heard of it, or none came) is placed at its first key; so
  // is one whose window moved.
  if (g_placedFor.connect != rec->connect_id || g_placedFor.ic != rec->icid || SpotWindowMoved())
    PlaceForContext(rec->connect_id, rec->icid);
  // The window of the context, not the key's: the X server gives a key to
  // the window under the pointer when that lies inside the focus window, so
  // the key's window changes as a pane maps or unmaps under the pointer,
  // and the engine took the other window for another client's (a word just
  // sent could no longer be re-chosen).
  const Window own = SpotWindowOf(rec->connect_id, rec->icid);
  gwinFocus = own ? own : rec->event.xkey.window;
  FwdEventToView(*rec, dictionary.m_fwdEvent);
  XKeyEvent* key = &rec->event.xkey;
  const int used = SendWinEvent(ghMainePane, WM_KVR_KEY, reinterpret_cast<unsigned long>(key),
                                reinterpret_cast<unsigned long>(im));
  const bool pressTaken = PressTaken(*rec, used != 0);
  const bool back = !used && !(rec->event.type == KeyRelease && pressTaken);
  if (back) IMForwardEvent(im, rec);
  TraceKeyDone(*rec, back);
}

ForwardedKeyDelivery g_deliver = DeliverForwardedKey;

// The lowered first character of a key's text, 0 for none.
int LoweredKeyChar(XKeyEvent* key) {
  char text[32] = "";
  KeySym sym = 0;
  const int n = XLookupString(key, text, sizeof text - 1, &sym, nullptr);
  if (n <= 0) return 0;
  return std::tolower(static_cast<unsigned char>(text[0]));
}

}  // namespace

void SetForwardedKeyDelivery(ForwardedKeyDelivery deliver) {
  g_deliver = deliver ? deliver : DeliverForwardedKey;
}

namespace {

// A key of a context that no longer has the focus: typed before the focus
// moved, it still reaches kvr after the new context's focus-in. It goes on
// with its own context's keys, with the panes at that context's caret
// while it is handled and hidden after it; the placement of the context
// with the focus is kept.
void DeliverWithoutTheFocus(XIMS im, IMForwardEventStruct* rec) {
  const unsigned long focusWin = gwinFocus;
  const CPoint caret = gptCaretPos;
  const int reportLoc = thisIcReportLoc;
  const int atCorner = thisIcSpotAtCorner;
  const int lineH = thisIcLineHeight;
  const int atBaseline = thisIcSpotAtBaseline;
  const SpotPlace spotPlace = g_spotPlace;
  const IC* ic = FindIC(rec->icid);
  const Window w = SpotWindowOf(rec->connect_id, rec->icid);
  if (ic && w && (ic->input_style & XIMPreeditPosition))
    (void)PlaceAtSpot(w, ic->pre_attr.spot_location.x, ic->pre_attr.spot_location.y, ic);
  g_deliver(im, rec);
  ShowNMoveInputPanes(1);
  gwinFocus = focusWin;
  gptCaretPos = caret;
  thisIcReportLoc = reportLoc;
  thisIcSpotAtCorner = atCorner;
  thisIcLineHeight = lineH;
  thisIcSpotAtBaseline = atBaseline;
  g_spotPlace = spotPlace;
}

// A forwarded key once the holding lets it pass.
void Deliver(XIMS im, IMForwardEventStruct* rec) {
  if (g_focusOwner.connect != 0 && !IsFocusOwner(rec->connect_id, rec->icid)) {
    DeliverWithoutTheFocus(im, rec);
  } else {
    g_deliver(im, rec);
  }
}

}  // namespace

bool XimKeyOrderTimer(int slot) {
  if (slot == 0 || slot != g_keyOrderTimer) return false;
  g_keyOrder.StopWaiting();
  LetWaitingKeysGo();
  StopKeyOrderTimer();
  return true;
}

int XimForwardEventHandler(XIMS im, IMForwardEventStruct* call_data) {
  if (!call_data->event.xkey.display) call_data->event.xkey.display = im->core.display;
  if (g_keyOrder.HoldIfItMustWait(*call_data, MayStillType)) {
    if (!g_keyOrderTimer && ghMainePane) {
      const int slot = CreateTimer(kKeysOnTheirWayMs, ghMainePane);
      g_keyOrderTimer = NoTimer(slot) ? 0 : slot;
    }
    return 1;
  }
  TakeForwardedKey(im, call_data);
  return 1;
}

namespace {

void TakeForwardedKey(XIMS im, IMForwardEventStruct* call_data) {
  InputMovesTo(call_data->connect_id, call_data->icid);
  // The holding puts one client's keys behind its trigger letter; another
  // client's keys, typed meanwhile, are not its to hold.
  if (justTriggeredAndHereIstheDownKey == 0 || call_data->connect_id != g_holdingConnection) {
    Deliver(im, call_data);
    return;
  }
  AArray<IMForwardEventStruct, IMForwardEventStruct&>& held =
      arrRecordedKeydownsBeforeTriggerKeyRelease;
  const int type = call_data->event.type;
  if (type == KeyPress) {
    held.Add(*call_data);
    return;
  }
  if (type != KeyRelease) return;
  const int held_letter = std::tolower(static_cast<int>(justTriggeredAndHereIstheDownKey & 0xFF));
  const int c = LoweredKeyChar(&call_data->event.xkey);
  if (!(c != 0 && c == held_letter) && held.GetSize() <= 9) {
    held.Add(*call_data);
    return;
  }
  // The release ends the holding: it goes on as a press and a release of
  // its own key, then the held events follow in order.
  justTriggeredAndHereIstheDownKey = 0;
  call_data->event.type = KeyPress;
  Deliver(im, call_data);
  call_data->event.type = KeyRelease;
  Deliver(im, call_data);
  // Copy first: a replayed key may start a new holding that empties the list.
  AArray<IMForwardEventStruct, IMForwardEventStruct&> replay;
  replay.Copy(held);
  for (int i = 0; i < replay.GetSize(); ++i) Deliver(im, &replay[i]);
}

// Another client's trigger comes while a holding waits for the release of
// this client's trigger letter: the holding ends now, as that release
// would end it. The letter goes back to its client as a press and a
// release, then the keys held behind it, in order; the release itself
// comes later and goes back alone.
void EndTheHoldingOfAnotherClient(XIMS im) {
  const uint32_t letter = justTriggeredAndHereIstheDownKey;
  justTriggeredAndHereIstheDownKey = 0;
  IMForwardEventStruct key;
  std::memset(&key, 0, sizeof key);
  key.major_code = XIM_FORWARD_EVENT;
  key.connect_id = g_holdingConnection;
  key.icid = g_holdingIc;
  XKeyEvent& k = key.event.xkey;
  k.type = KeyPress;
  k.display = im->core.display;
  k.window = SpotWindowOf(g_holdingConnection, g_holdingIc);
  k.root = DefaultRootWindow(im->core.display);
  k.keycode = XKeysymToKeycode(im->core.display, letter);
  k.same_screen = True;
  AArray<IMForwardEventStruct, IMForwardEventStruct&> replay;
  replay.Copy(arrRecordedKeydownsBeforeTriggerKeyRelease);
  if (k.window && k.keycode) {
    Deliver(im, &key);
    k.type = KeyRelease;
    Deliver(im, &key);
  }
  for (int i = 0; i < replay.GetSize(); ++i) Deliver(im, &replay[i]);
}

}  // namespace

int XimTriggerNotifyHandler(XIMS im, IMTriggerNotifyStruct* call_data) {
  if (call_data->flag != 0) return 0;
  if (justTriggeredAndHereIstheDownKey != 0 && g_holdingConnection != call_data->connect_id)
    EndTheHoldingOfAnotherClient(im);
  arrRecordedKeydownsBeforeTriggerKeyRelease.RemoveAll();
  g_holdingConnection = call_data->connect_id;
  g_holdingIc = call_data->icid;
  InputMovesTo(call_data->connect_id, call_data->icid);
  const uint32_t row = call_data->key_index / 3;
  if (row >= static_cast<uint32_t>(kLetterRows)) return 1;
  const uint32_t sym = Trigger_Keys[row].keysym;
  const bool english = cfgInputManager.InputMode == kEnglishInput;
  justTriggeredAndHereIstheDownKey = english ? sym : 0;
  // In Chinese input the letter is kvr's alone: the client never passes
  // its press on, so its release, forwarded now, must not go back either.
  // Sent back, it is the one key Xlib waits to see again, and a client
  // whose key events come from a queue of its own (a browser) hands Xlib
  // the next letter first: that letter reached the application as typed
  // ("zhong" gave h总 in a new window).
  if (!english) {
    const KeyCode code = XKeysymToKeycode(im->core.display, sym);
    if (code) NoteTakenPress(call_data->connect_id, call_data->icid, code);
  }
  XEvent ev;
  std::memset(&ev, 0, sizeof ev);
  ev.xkey.type = KeyPress;
  ev.xkey.display = im->core.display;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(im->core.display, &focus, &revert);
  gwinFocus = IsUsableFocus(focus) ? focus : 0;
  ev.xkey.window = gwinFocus;
  ev.xkey.keycode = sym;
  ev.xkey.same_screen = True;
  SendWinEvent(ghMainePane, WM_KVR_TRIGGER, reinterpret_cast<unsigned long>(&ev.xkey),
               reinterpret_cast<unsigned long>(im));
  return 1;
}

void MyXEventHandler(XEvent* event) {
  if (!event || event->type != KeyPress) return;
  SendWinEvent(ghMainePane, WM_KVR_KEY, reinterpret_cast<unsigned long>(&event->xkey),
               reinterpret_cast<unsigned long>(ims));
}

namespace {

unsigned short EngineBig5Of(unsigned short code, unsigned short before2, unsigned short before1,
                            unsigned short after1, unsigned short after2) {
  return dictionary.Gbk2Big5(code, before2, before1, after1, after2);
}

}  // namespace

bool ClientReadsBig5(uint16_t connect_id) {
  const auto it = g_connForm.find(connect_id);
  return it != g_connForm.end() && (it->second == CommitCharset::kBig5Segment ||
                                    it->second == CommitCharset::kBig5HkscsSegment);
}

int SendStrToClient(XIMS im, IMCommitStruct* call_data, const char* text) {
  if (!im || !call_data || !text || !*text) return 0;
  std::string gbk;
  if (!CommitGbk(text, cfgInputManager.FanTi != 0, gbk)) {
    EngineDiag("kvr: a traditional commit has no GBK form; nothing sent");
    return 0;
  }
  bool ascii = true;
  for (unsigned char c : gbk) ascii = ascii && c < 0x80;
  if (!g_commitLocaleOk && !ascii) return 0;
  const auto it = g_connForm.find(call_data->connect_id);
  const CommitCharset form = it == g_connForm.end() ? CommitCharset::kWide : it->second;
  std::string ct;
  if (form == CommitCharset::kBig5Segment || form == CommitCharset::kBig5HkscsSegment) {
    // A Big5 client reads Big5 only: simplified text goes out in the
    // traditional form the traditional output gives, and a text with a
    // character Big5 has no code for is kept back whole, with a beep, rather
    // than reaching the client with holes.
    if (!GbkToBig5Segments(gbk.c_str(), &EngineBig5Of, ct, nullptr,
                           form == CommitCharset::kBig5HkscsSegment)) {
      EngineDiag("kvr: a character has no Big5 code for the client; nothing sent");
      MessageBeep(0);
      return 0;
    }
  } else if (!GbkToCompoundText(im->core.display, gbk.c_str(), form, ct)) {
    EngineDiag("kvr: text cannot be converted for the client's locale; nothing sent");
    return 0;
  }
  call_data->major_code = XIM_COMMIT;
  call_data->flag = XimLookupChars;
  call_data->commit_string = &ct[0];
  const int ok = IMCommitString(im, call_data);
  call_data->commit_string = nullptr;
  WatchHeldMessages();
  return ok;
}

// --- The end of the service --------------------------------------------------
//
// A client waits without a time limit for the reply to each request it
// sends (Xlib reads nothing else meanwhile): an xterm that moves its
// cursor as it prints sends XIM_SET_IC_VALUES at any moment, and one that
// a kvr read too late, or never, left the xterm deaf for good, also to
// every later kvr. It learns that the server has gone only from the
// DestroyNotify of the server's window, read in its turn behind whatever
// it sends before. So kvr ends in this order: it answers what it has read
// and what is on its way, saves, takes its name away, destroys the server
// window, and answers on (keys go back as typed) until every client has
// let its connection go, the connections' windows standing until then;
// only then does the display close.

namespace {

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// How long kvr answers before its saves at most, and after them until the
// clients have let go (a client stopped by a signal never does).
constexpr int64_t kAnswerBeforeSaveMs = 1500;
constexpr int64_t kAnswerUntilLetGoMs = 2000;

int AnswerWithoutTheEngine(XIMS im, IMProtocol* call_data) {
  switch (call_data->major_code) {
    case XIM_FORWARD_EVENT: {
      IMForwardEventStruct* rec = &call_data->forwardevent;
      if (!rec->event.xkey.display) rec->event.xkey.display = im->core.display;
      IMForwardEvent(im, rec);
      TraceKeyDone(*rec, true);
      return 1;
    }
    case XIM_OPEN: return XimOpenHandler(im, &call_data->imopen);
    case XIM_CLOSE: return XimCloseHandler(im, &call_data->imclose);
    case XIM_DISCONNECT:
      DeleteClientICs(call_data->imdisconnect.connect_id);
      g_connForm.erase(call_data->imdisconnect.connect_id);
      return 1;
    case XIM_CREATE_IC: return CreateIC(&call_data->changeic) ? 1 : 0;
    case XIM_DESTROY_IC: (void)DestroyIC(&call_data->destroyic); return 1;
    case XIM_SET_IC_VALUES: (void)SetIC(&call_data->changeic); return 1;
    case XIM_GET_IC_VALUES: (void)GetIC(&call_data->changeic); return 1;
    // Trigger, focus, reset, the preedit replies: answered, nothing else.
    default: return 1;
  }
}

// The keys the glue holds go on: those that wait for another client's keys
// on their way, and those behind an English-mode trigger letter.
void LetHeldKeysGo() {
  if (g_keyOrder.Holding()) {
    g_keyOrder.StopWaiting();
    LetWaitingKeysGo();
    StopKeyOrderTimer();
  }
  if (justTriggeredAndHereIstheDownKey != 0) EndTheHoldingOfAnotherClient(ims);
}

// Every event the X server has for kvr passes Xlib's filters, where the
// transport reads the clients' messages and answers them; the rest, kvr's
// own windows' events, is of no use now.
void ServeArrived() {
  XSync(dsply, False);
  while (XPending(dsply) > 0) {
    XEvent ev;
    XNextEvent(dsply, &ev);
    (void)XFilterEvent(&ev, None);
  }
}

// Serves the clients until done() holds after a round trip, or limitMs
// have passed.
template <class Done>
bool ServeUntil(Done done, int64_t limitMs) {
  const int64_t end = SteadyMs() + limitMs;
  for (;;) {
    ServeArrived();
    if (!g_engineClosed) LetHeldKeysGo();
    IMSendHeld(ims);
    if (done()) return true;
    const int64_t left = end - SteadyMs();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(dsply), POLLIN, 0};
    (void)poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 20)));
  }
}

bool NothingOwed() {
  return !g_keyOrder.Holding() && justTriggeredAndHereIstheDownKey == 0 && !IMOwesAnswers(ims);
}

void TraceEnd(const char* what) {
  if (std::FILE* trace = IMTraceFile()) {
    std::fprintf(trace, "%lld end %s connections %d\n", IMTraceMs(), what, IMConnections(ims));
    std::fflush(trace);
  }
}

}  // namespace

void AnswerClientsBeforeEnd() {
  if (!ims || !dsply || g_engineClosed) return;
  const bool done = ServeUntil(NothingOwed, kAnswerBeforeSaveMs);
  TraceEnd(done ? "answered" : "answered in part");
}

void EndXimService(unsigned long serverWindow) {
  if (!ims || !dsply) return;
  g_engineClosed = true;
  // What came during the saves.
  (void)ServeUntil([] { return !IMOwesAnswers(ims); }, kAnswerBeforeSaveMs);
  IMWithdraw(ims);
  if (serverWindow) XDestroyWindow(dsply, serverWindow);
  TraceEnd("withdrawn");
  const bool allGone = ServeUntil([] { return IMConnections(ims) == 0 && !IMOwesAnswers(ims); },
                                  kAnswerUntilLetGoMs);
  TraceEnd(allGone ? "let go" : "not let go");
  IMCloseIM(ims);
  ims = nullptr;
  XSync(dsply, False);
}
