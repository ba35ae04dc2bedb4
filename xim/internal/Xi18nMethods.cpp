// Xi18nMethods.cpp: the server's method table (Xi18n_im_methods) and the
// senders of the messages the server starts itself: the header every
// message carries, forwarded key events, commits, event masks and trigger
// keys. Every message is coded by its frame template in the client's byte
// order.
#include <X11/X.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "base/ProgramLines.h"
#include "xim/internal/FrameMgr.h"
#include "xim/internal/MessageBody.h"
#include "xim/internal/Xi18nCore.h"
#include "xim/internal/Xi18nDispatch.h"
#include "xim/internal/Xi18nHandlers.h"
#include "xim/internal/Xi18nWireEvent.h"
#include "xim/internal/Xi18nX.h"
#include "xim/internal/XimFrames.h"

namespace {

constexpr char kHostByteOrder = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 'B' : 'l';

}  // namespace

// ---- setup, open, close, values ----

void* xi18n_setup(Display* dpy, const XIMArg* args) {
  Xi18nCore* core = new (std::nothrow) Xi18nCore{};
  if (!core) return nullptr;
  core->address.dpy = dpy;
  if (const char* bad = ParseArgs(&core->address, args, Xi18nArgMode::Open)) {
    programlines::SayF("xim: cannot open the server: value \"%s\" is bad or missing", bad);
    FreeArgCopies(&core->address);
    delete core;
    return nullptr;
  }
  core->address.im_byteOrder = kHostByteOrder;
  if (!_Xi18nInitAttrList(core)) {
    FreeArgCopies(&core->address);
    delete core;
    return nullptr;
  }
  _Xi18nInitExtension(core);
  return core;
}

int CheckIMName(Xi18nCore* core) {
  const char* address = core->address.im_addr;
  while (*address == ' ' || *address == '\t') ++address;
  for (const TransportSW* t = _TransR; t->transportname; ++t) {
    if (std::strncmp(address, t->transportname, static_cast<size_t>(t->namesize)) == 0 &&
        address[t->namesize] == '/') {
      return t->checkAddr(core, t, address + t->namesize + 1);
    }
  }
  programlines::SayF("xim: transport address \"%s\" names no transport we offer",
                     core->address.im_addr);
  return 0;
}

void _Xi18nFreeCore(Xi18nCore* core) {
  if (!core) return;
  _Xi18nFreeAllClients(core);
  FreeArgCopies(&core->address);
  _Xi18nFreeAttrList(core);
  std::free(core->address.connect_addr);
  delete core;
}

int xi18n_openIM(XIMS ims) {
  Xi18nCore* core = Xi18nOf(ims);
  if (!CheckIMName(core) || !SetXi18nSelectionOwner(core) || !core->methods.begin(ims)) {
    _Xi18nFreeCore(core);
    ims->protocol = nullptr;
    return 0;
  }
  Xi18nStartSelectionFilter(ims);
  XFlush(core->address.dpy);
  return 1;
}

int xi18n_closeIM(XIMS ims) {
  Xi18nCore* core = Xi18nOf(ims);
  DeleteXi18nAtom(core);
  if (core->methods.end) core->methods.end(ims);
  Xi18nStopSelectionFilter(ims);
  XFlush(core->address.dpy);
  _Xi18nFreeCore(core);
  ims->protocol = nullptr;
  return 1;
}

const char* xi18n_setIMValues(XIMS ims, const XIMArg* args) {
  return ParseArgs(&Xi18nOf(ims)->address, args, Xi18nArgMode::Set);
}

const char* xi18n_getIMValues(XIMS ims, const XIMArg* args) {
  return ParseArgs(&Xi18nOf(ims)->address, args, Xi18nArgMode::Get);
}

// ---- outgoing messages ----

int _Xi18nSendMessage(XIMS ims, uint16_t connect_id, uint8_t major, uint8_t minor,
                      const uint8_t* body, int length) {
  Xi18nCore* core = Xi18nOf(ims);
  if (!_Xi18nFindClient(core, connect_id) || !core->methods.send) return 0;
  if (length < 0 || length % 4 != 0 || length > kXimMaxBody || (length > 0 && !body)) {
    programlines::SayF("xim: message %u of %d bytes cannot be framed", major, length);
    return 0;
  }
  uint8_t* msg = static_cast<uint8_t*>(std::malloc(4 + static_cast<size_t>(length)));
  if (!msg) {
    _Xi18nSendBareError(ims, connect_id);
    return 0;
  }
  FrameMgrRec fm;
  FrameMgrInitWithData(&fm, packet_header_fr, msg, _Xi18nNeedSwap(core, connect_id));
  FrameMgrSetTotalSize(&fm, 4);
  FrameMgrPutToken(&fm, major);
  FrameMgrPutToken(&fm, minor);
  FrameMgrPutToken(&fm, static_cast<uint16_t>(length / 4));
  if (length > 0) std::memcpy(msg + 4, body, static_cast<size_t>(length));
  const int rc = core->methods.send(ims, connect_id, msg, 4 + length);
  std::free(msg);
  return rc;
}

void _Xi18nSetEventMask(XIMS ims, uint16_t connect_id, uint16_t im_id, uint16_t ic_id,
                        uint32_t forward_mask, uint32_t sync_mask) {
  Body b(set_event_mask_fr, _Xi18nNeedSwap(Xi18nOf(ims), connect_id));
  if (!b.Allocate()) return;
  FrameMgrPutToken(b.Fm(), im_id);
  FrameMgrPutToken(b.Fm(), ic_id);
  FrameMgrPutToken(b.Fm(), forward_mask);
  FrameMgrPutToken(b.Fm(), sync_mask);
  if (!_Xi18nSendMessage(ims, connect_id, XIM_SET_EVENT_MASK, 0, b.Data(), b.Size())) return;
  Xi18nClient* client = _Xi18nFindClient(Xi18nOf(ims), connect_id);
  if (!client) return;
  std::vector<uint16_t>& ics = client->forwarding_ics;
  ics.erase(std::remove(ics.begin(), ics.end(), ic_id), ics.end());
  if (forward_mask & KeyPressMask) ics.push_back(ic_id);
}

bool _Xi18nForwardsKeys(Xi18nCore* core, uint16_t connect_id, uint16_t ic_id) {
  const Xi18nClient* client = _Xi18nFindClient(core, connect_id);
  if (!client) return false;
  const std::vector<uint16_t>& ics = client->forwarding_ics;
  return std::find(ics.begin(), ics.end(), ic_id) != ics.end();
}

void _Xi18nForgetIC(Xi18nCore* core, uint16_t connect_id, uint16_t ic_id) {
  Xi18nClient* client = _Xi18nFindClient(core, connect_id);
  if (!client) return;
  std::vector<uint16_t>& ics = client->forwarding_ics;
  ics.erase(std::remove(ics.begin(), ics.end(), ic_id), ics.end());
  std::vector<uint16_t>& out = client->unfocused_ics;
  out.erase(std::remove(out.begin(), out.end(), ic_id), out.end());
  // What waited for its focus has no one to go to.
  std::deque<XIMHeldMessage>& held = client->held;
  held.erase(std::remove_if(held.begin(), held.end(),
                            [&](const XIMHeldMessage& m) { return m.ic == ic_id; }),
             held.end());
  auto& last = client->last_keys;
  last.erase(std::remove_if(last.begin(), last.end(),
                            [&](const std::pair<uint16_t, std::vector<uint8_t>>& k) {
                              return k.first == ic_id;
                            }),
             last.end());
  if (client->returned_key.ic == ic_id) client->returned_key = {};
}

namespace {

bool Contains(const std::vector<uint16_t>& ics, uint16_t ic) {
  return std::find(ics.begin(), ics.end(), ic) != ics.end();
}

// A message that asks for a sync reply has gone out: a key sent back is
// remembered until the reply.
void NoteSent(Xi18nClient* client, const XIMHeldMessage& m) {
  if (!m.asks_reply) return;
  Xi18nClient::ReturnedKey& k = client->returned_key;
  k = {};
  if (m.key_ic != 0) {
    k.ic = m.key_ic;
    k.body = m.body;
    return;
  }
  // A commit: the last key its context forwarded stands in for it, asking
  // for the reply as a key sent back does.
  for (const auto& last : client->last_keys) {
    if (last.first != m.ic || last.second.size() < 8) continue;
    k.ic = m.ic;
    k.body = last.second;
    // The flag follows the two ids, in the client's byte order.
    k.body[client->byte_order == 'B' ? 5 : 4] |= XimSYNCHRONUS;
  }
}

// Whether m may go now: not while its context is without the focus, nor
// when the client has already said it lost it in a message the server has
// not read yet (the server lags behind a client typing fast; the client
// would read m after its focus-out).
bool MayGo(XIMS ims, const Xi18nClient* client, const XIMHeldMessage& m) {
  if (!m.needs_focus) return true;
  if (Contains(client->unfocused_ics, m.ic)) return false;
  const Xi18nMethodsRec& t = Xi18nOf(ims)->methods;
  return !t.focus_out_ahead ||
         !t.focus_out_ahead(ims, static_cast<uint16_t>(client->connect_id), m.ic);
}

// A message that waited for its context's focus longer than it may goes
// without it, and asks for no reply: the key filter that would answer is
// off, and each reply waited for held the client's next message a second
// more. A key sent back so is made good at the focus-in, as a key whose
// reply was given up (see ReturnedKey).
bool WaitedTooLong(Xi18nClient* client, XIMHeldMessage& m) {
  const int64_t now = _Xi18nNowMs();
  if (m.waits_since_ms == 0) m.waits_since_ms = now;
  if (now - m.waits_since_ms < kFocusWaitMs) return false;
  m.needs_focus = false;
  m.needs_focus_given_up = true;
  if (m.asks_reply && m.body.size() >= 6) {
    if (m.key_ic != 0) {
      Xi18nClient::ReturnedKey& k = client->returned_key;
      k = {};
      k.ic = m.key_ic;
      k.body = m.body;
      k.unread_out_of_focus = true;
      k.given_up = true;
    }
    m.asks_reply = false;
    // The flag follows the two ids, in the client's byte order.
    m.body[client->byte_order == 'B' ? 5 : 4] &= static_cast<uint8_t>(~XimSYNCHRONUS);
  }
  return true;
}

// Whether m, a commit's event the client forwarded as typed and gets back,
// still waits for the client's keys to stop (see Xi18nClient::last_key_ms).
bool WaitsForQuiet(const Xi18nClient* client, XIMHeldMessage& m) {
  if (!m.waits_for_quiet) return false;
  const int64_t now = _Xi18nNowMs();
  if (now - client->last_key_ms >= kQuietMs || now - m.waits_since_ms >= kFocusWaitMs)
    m.waits_for_quiet = false;
  return m.waits_for_quiet;
}

}  // namespace

int _Xi18nSendInTurn(XIMS ims, uint16_t connect_id, XIMHeldMessage m) {
  Xi18nClient* client = _Xi18nFindClient(Xi18nOf(ims), connect_id);
  if (!client) return 0;
  if (client->held.size() >= static_cast<size_t>(kMaxPendingEvents)) {
    _Xi18nSayDropped(Xi18nOf(ims), connect_id,
                     "more than %d messages wait for a sync reply or the focus; dropped",
                     kMaxPendingEvents);
    return 0;
  }
  // Its wait is counted from now, not from when it comes first among its
  // context's messages: those behind the first waited a second each.
  if (m.waits_since_ms == 0) m.waits_since_ms = _Xi18nNowMs();
  client->held.push_back(std::move(m));
  _Xi18nSendHeld(ims, connect_id);
  return 1;
}

namespace {

// The reply owed for a message read out of focus has been waited for long
// enough: the server goes on without it (see ReturnedKey).
bool GiveUpReplyReadOutOfFocus(Xi18nClient* client) {
  Xi18nClient::ReturnedKey& k = client->returned_key;
  if (!client->sync || !k.unread_out_of_focus || k.ic == 0) return false;
  if (_Xi18nNowMs() - client->sync_since_ms < kFocusWaitMs) return false;
  client->sync = 0;
  k.given_up = true;
  return true;
}

// The client owes the reply to an XIM_SYNC that paces the messages going
// without their context's focus (see sync_paces); one that never answers
// holds them a second at most.
bool GiveUpPacingReply(Xi18nClient* client) {
  if (!client->sync || !client->sync_paces) return false;
  if (_Xi18nNowMs() - client->sync_since_ms < kFocusWaitMs) return false;
  client->sync = 0;
  client->sync_paces = false;
  return true;
}

// m went without its context's focus and asked no reply: an XIM_SYNC
// behind it makes the client's reply say it has read m.
void PaceAfter(XIMS ims, Xi18nClient* client, const XIMHeldMessage& m) {
  const uint16_t id = static_cast<uint16_t>(client->connect_id);
  Body b(sync_fr, _Xi18nNeedSwap(Xi18nOf(ims), id));
  if (!b.Allocate()) return;
  FrameMgrPutToken(b.Fm(), id);
  FrameMgrPutToken(b.Fm(), m.ic);
  if (!_Xi18nSendMessage(ims, id, XIM_SYNC, 0, b.Data(), b.Size())) return;
  client = _Xi18nFindClient(Xi18nOf(ims), id);
  if (!client) return;
  client->sync = 1;
  client->sync_since_ms = _Xi18nNowMs();
  client->sync_paces = true;
}

}  // namespace

void _Xi18nSendHeld(XIMS ims, uint16_t connect_id) {
  Xi18nCore* core = Xi18nOf(ims);
  // Contexts whose first message waits for the focus: their later ones wait
  // behind it.
  std::vector<uint16_t> waiting;
  size_t i = 0;
  for (;;) {
    Xi18nClient* client = _Xi18nFindClient(core, connect_id);
    if (!client || client->sync || i >= client->held.size()) return;
    XIMHeldMessage& next = client->held[i];
    if (Contains(waiting, next.ic) || WaitsForQuiet(client, next) ||
        (!MayGo(ims, client, next) && !WaitedTooLong(client, next))) {
      waiting.push_back(next.ic);
      ++i;
      continue;
    }
    const bool unfocused = next.needs_focus_given_up;
    XIMHeldMessage m = std::move(next);
    client->held.erase(client->held.begin() + static_cast<long>(i));
    const bool sent = _Xi18nSendMessage(ims, connect_id, m.major, m.minor, m.body.data(),
                                        static_cast<int>(m.body.size()));
    client = _Xi18nFindClient(core, connect_id);
    if (client && sent && m.asks_reply) {
      client->sync = 1;
      client->sync_since_ms = _Xi18nNowMs();
      NoteSent(client, m);
      // Sent while the context is without the focus: read out of focus.
      if (m.key_ic && Contains(client->unfocused_ics, m.key_ic))
        client->returned_key.unread_out_of_focus = true;
    } else if (client && sent && unfocused) {
      PaceAfter(ims, client, m);
    }
  }
}

int64_t _Xi18nNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void _Xi18nNoteForwardedKey(Xi18nClient* client, uint16_t ic_id, const uint8_t* body, int length) {
  if (length <= 0) return;
  for (auto& last : client->last_keys) {
    if (last.first == ic_id) {
      last.second.assign(body, body + length);
      return;
    }
  }
  client->last_keys.emplace_back(ic_id, std::vector<uint8_t>(body, body + length));
}

void _Xi18nSendHeldAll(XIMS ims) {
  std::vector<uint16_t> ids, given_up;
  for (Xi18nClient* c = Xi18nOf(ims)->address.clients; c; c = c->next) {
    if (GiveUpReplyReadOutOfFocus(c) || GiveUpPacingReply(c))
      given_up.push_back(static_cast<uint16_t>(c->connect_id));
    if (!c->held.empty()) ids.push_back(static_cast<uint16_t>(c->connect_id));
  }
  for (const uint16_t id : ids) _Xi18nSendHeld(ims, id);
  // The keys the client forwarded meanwhile waited for that reply too.
  for (const uint16_t id : given_up) ProcessQueue(ims, id);
}

bool _Xi18nWaitsForFocus(XIMS ims) {
  for (Xi18nClient* c = Xi18nOf(ims)->address.clients; c; c = c->next) {
    if (!c->held.empty()) return true;
    if (c->sync && (c->returned_key.unread_out_of_focus || c->sync_paces)) return true;
  }
  return false;
}

bool _Xi18nOwesAnswers(XIMS ims) {
  for (Xi18nClient* c = Xi18nOf(ims)->address.clients; c; c = c->next) {
    if (c->sync || c->pending || !c->held.empty()) return true;
  }
  return false;
}

void _Xi18nFocusChanges(XIMS ims, uint16_t connect_id, uint16_t ic_id, bool focus_in) {
  Xi18nClient* client = _Xi18nFindClient(Xi18nOf(ims), connect_id);
  if (!client) return;
  std::vector<uint16_t>& out = client->unfocused_ics;
  Xi18nClient::ReturnedKey& k = client->returned_key;
  const bool awaited = (client->sync || k.given_up) && k.ic == ic_id && k.ic != 0;
  if (!focus_in) {
    if (!Contains(out, ic_id)) out.push_back(ic_id);
    if (awaited) k.unread_out_of_focus = true;
    return;
  }
  out.erase(std::remove(out.begin(), out.end(), ic_id), out.end());
  if (awaited && k.unread_out_of_focus && k.body.size() >= static_cast<size_t>(kWireEventSize)) {
    // The client has the key but its filter never took it. Its release,
    // sent now that the filter is back, is taken in its place and answers
    // the sync reply; the application sees one more release of a key it
    // already had, which it ignores. Sent at once: the held messages wait
    // for that very reply.
    uint8_t& type = k.body[k.body.size() - kWireEventSize];
    type = static_cast<uint8_t>((type & 0x80) | KeyRelease);
    // The release asks for the reply (the flag follows the two ids).
    k.body[client->byte_order == 'B' ? 5 : 4] |= XimSYNCHRONUS;
    k.unread_out_of_focus = false;
    const bool sent = _Xi18nSendMessage(ims, connect_id, XIM_FORWARD_EVENT, 0, k.body.data(),
                                        static_cast<int>(k.body.size()));
    // A reply given up is owed again: the release earns it.
    if (k.given_up) {
      k.given_up = false;
      if (sent && !client->sync) {
        client->sync = 1;
        client->sync_since_ms = _Xi18nNowMs();
      }
    }
  }
  _Xi18nSendHeld(ims, connect_id);
}

void _Xi18nSendTriggerKey(XIMS ims, uint16_t connect_id) {
  const Xi18nAddressRec& a = Xi18nOf(ims)->address;
  if (a.on_keys.count_keys == 0 && a.off_keys.count_keys == 0) return;
  Body b(register_triggerkeys_fr, _Xi18nNeedSwap(Xi18nOf(ims), connect_id));
  FrameMgrSetIterCount(b.Fm(), a.on_keys.count_keys);
  FrameMgrSetIterCount(b.Fm(), a.off_keys.count_keys);
  if (!b.Allocate()) return;
  FrameMgrPutToken(b.Fm(), uint16_t{0});  // input-method id: not yet open
  for (const XIMTriggerKeys* keys : {&a.on_keys, &a.off_keys}) {
    for (int i = 0; i < keys->count_keys; ++i) {
      FrameMgrPutToken(b.Fm(), keys->keylist[i].keysym);
      FrameMgrPutToken(b.Fm(), keys->keylist[i].modifier);
      FrameMgrPutToken(b.Fm(), keys->keylist[i].modifier_mask);
    }
  }
  _Xi18nSendMessage(ims, connect_id, XIM_REGISTER_TRIGGERKEYS, 0, b.Data(), b.Size());
}

int xi18n_forwardEvent(XIMS ims, IMForwardEventStruct* call_data) {
  Xi18nCore* core = Xi18nOf(ims);
  Xi18nClient* client = _Xi18nFindClient(core, call_data->connect_id);
  if (!client) return 0;
  const int swap = _Xi18nNeedSwap(core, call_data->connect_id);
  Body b(forward_event_fr, swap);
  if (!b.Allocate(kWireEventSize)) {
    _Xi18nSendBareError(ims, call_data->connect_id);
    return 0;
  }
  // The server always waits for the client's sync reply to a key it sends
  // back, so that the client's next keys cannot overtake it.
  call_data->sync_bit = XimSYNCHRONUS;
  uint16_t serialHigh = 0;
  EventToWireEvent(&call_data->event, b.Data() + b.Size() - kWireEventSize, &serialHigh, swap);
  call_data->serial_number = serialHigh;
  FrameMgrPutToken(b.Fm(), call_data->connect_id);
  FrameMgrPutToken(b.Fm(), call_data->icid);
  FrameMgrPutToken(b.Fm(), call_data->sync_bit);
  FrameMgrPutToken(b.Fm(), call_data->serial_number);
  XIMHeldMessage m;
  m.major = XIM_FORWARD_EVENT;
  m.body.assign(b.Data(), b.Data() + b.Size());
  m.asks_reply = true;
  m.key_ic = m.ic = call_data->icid;
  m.needs_focus = true;
  // No key has keycode 0: this is the event of a commit, taken for a typed
  // key by the client's filter.
  m.waits_for_quiet = call_data->event.type == KeyPress && call_data->event.xkey.keycode == 0;
  return _Xi18nSendInTurn(ims, call_data->connect_id, std::move(m));
}

int xi18n_commit(XIMS ims, IMCommitStruct* call_data) {
  Xi18nCore* core = Xi18nOf(ims);
  if (!_Xi18nFindClient(core, call_data->connect_id)) return 0;
  const char* text = call_data->commit_string ? call_data->commit_string : "";
  const size_t n = std::strlen(text);
  if (n > 0xffff) {
    programlines::SayF("xim: commit of %zu bytes is longer than a message can carry", n);
    return 0;
  }
  const uint16_t length = static_cast<uint16_t>(n);
  const bool charsOnly = (call_data->flag & XimLookupBoth) == XimLookupChars;
  // A commit to a context that forwards its keys waits, like a key sent
  // back, for the client's reply, and goes while its context has the focus
  // (its key filter is off meanwhile, and would never answer); another
  // context's client would never answer, so none is asked for.
  const bool asksReply = _Xi18nForwardsKeys(core, call_data->connect_id, call_data->icid);
  if (asksReply) {
    call_data->flag |= XimSYNCHRONUS;
  } else {
    call_data->flag &= ~XimSYNCHRONUS;
  }
  Body b(charsOnly ? commit_chars_fr : commit_both_fr, _Xi18nNeedSwap(core, call_data->connect_id));
  FrameMgrSetSize(b.Fm(), length);
  if (!b.Allocate()) {
    _Xi18nSendBareError(ims, call_data->connect_id);
    return 0;
  }
  FrameMgrPutToken(b.Fm(), call_data->connect_id);
  FrameMgrPutToken(b.Fm(), call_data->icid);
  FrameMgrPutToken(b.Fm(), call_data->flag);
  if (!charsOnly) FrameMgrPutToken(b.Fm(), call_data->keysym);
  if (charsOnly || length > 0) {
    FrameMgrPutToken(b.Fm(), length);
    FrameMgrPutToken(b.Fm(), text);
  }
  XIMHeldMessage m;
  m.major = XIM_COMMIT;
  m.body.assign(b.Data(), b.Data() + b.Size());
  m.asks_reply = m.needs_focus = asksReply;
  m.ic = call_data->icid;
  return _Xi18nSendInTurn(ims, call_data->connect_id, std::move(m));
}

int xi18n_callCallback(XIMS ims, IMProtocol* call_data) {
  switch (call_data->major_code) {
    case XIM_GEOMETRY:
    case XIM_STR_CONVERSION:
    case XIM_PREEDIT_START:
    case XIM_PREEDIT_DRAW:
    case XIM_PREEDIT_CARET:
    case XIM_PREEDIT_DONE:
    case XIM_STATUS_START:
    case XIM_STATUS_DRAW:
    case XIM_STATUS_DONE: {
      Xi18nCallbackProc proc = _Xi18nGetCallbackProc(static_cast<uint8_t>(call_data->major_code));
      return proc ? proc(ims, call_data) : 0;
    }
    default: return 0;
  }
}

namespace {

bool HasTriggerKeys(const Xi18nAddressRec& a) {
  return a.on_keys.count_keys > 0 || a.off_keys.count_keys > 0;
}

}  // namespace

int xi18n_preeditStart(XIMS ims, IMProtocol* call_data) {
  const Xi18nAddressRec& a = Xi18nOf(ims)->address;
  if (!HasTriggerKeys(a)) return 0;
  const uint32_t mask = (a.imvalue_mask & I18N_FILTERMASK) ? a.filterevent_mask : KeyPressMask;
  const IMPreeditStateStruct& p = call_data->preedit_state;
  _Xi18nSetEventMask(ims, p.connect_id, p.connect_id, p.icid, mask, ~mask);
  return 1;
}

int xi18n_preeditEnd(XIMS ims, IMProtocol* call_data) {
  if (!HasTriggerKeys(Xi18nOf(ims)->address)) return 0;
  const IMPreeditStateStruct& p = call_data->preedit_state;
  _Xi18nSetEventMask(ims, p.connect_id, p.connect_id, p.icid, 0, 0);
  return 1;
}

int xi18n_syncXlib(XIMS ims, IMProtocol* call_data) {
  const IMSyncXlibStruct& s = call_data->sync_xlib;
  Body b(sync_fr, _Xi18nNeedSwap(Xi18nOf(ims), s.connect_id));
  if (!b.Allocate()) return 0;
  FrameMgrPutToken(b.Fm(), s.connect_id);
  FrameMgrPutToken(b.Fm(), s.icid);
  ims->sync = 1;
  return _Xi18nSendMessage(ims, s.connect_id, XIM_SYNC, 0, b.Data(), b.Size());
}

const IMMethodsRec Xi18n_im_methods = {
    xi18n_setup,        xi18n_openIM,       xi18n_closeIM,  xi18n_setIMValues,
    xi18n_getIMValues,  xi18n_forwardEvent, xi18n_commit,   xi18n_callCallback,
    xi18n_preeditStart, xi18n_preeditEnd,   xi18n_syncXlib,
};
