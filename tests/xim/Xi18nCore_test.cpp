// The server core without an X server: values, clients, message framing
// and the messages the server starts itself, captured from a recording
// transport in place of the X one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/xim/WireBytes.h"
#include "xim/XimServer.h"
#include "xim/internal/Xi18nCore.h"
#include "xim/internal/Xi18nDispatch.h"
#include "xim/internal/Xi18nWireEvent.h"

using ximtest::WireBytes;

namespace {

struct Sent {
  uint16_t id;
  std::vector<uint8_t> bytes;
};
std::vector<Sent> g_sent;

int RecordSend(XIMS, uint16_t id, const uint8_t* msg, int length) {
  g_sent.push_back({id, std::vector<uint8_t>(msg, msg + length)});
  return 1;
}

template <class... A>
std::vector<XIMArg> Args(A... args) {
  const auto list = ximargs::List(args...);
  return std::vector<XIMArg>(list.begin(), list.end());
}

int Handler(XIMS, IMProtocol*) { return 1; }

class Core : public testing::Test {
 protected:
  void SetUp() override {
    g_sent.clear();
    const std::vector<XIMArg> args =
        Args(IMServerName, "T", IMLocale, "zh_CN", IMServerTransport, "X/", nullptr);
    m_core = static_cast<Xi18nCore*>(xi18n_setup(nullptr, args.data()));
    ASSERT_NE(m_core, nullptr);
    m_core->methods.send = RecordSend;
    m_ims.methods = &Xi18n_im_methods;
    m_ims.protocol = m_core;
  }
  void TearDown() override { _Xi18nFreeCore(m_core); }

  Xi18nClient* Client(char order) {
    Xi18nClient* c = _Xi18nNewClient(m_core);
    c->byte_order = order;
    return c;
  }

  _XIMS m_ims{};
  Xi18nCore* m_core = nullptr;
};

// ---- values ----

TEST(Xi18nArgs, OpenNeedsLocaleTransportAndNameAndRefusesRepeats) {
  XIMStyles styles{};
  struct Case {
    std::vector<XIMArg> args;
    const char* want;
  } const cases[] = {
      {Args(IMServerName, "a", IMLocale, "zh_CN", IMServerTransport, "X/", nullptr), nullptr},
      {Args(IMServerName, "a", IMServerTransport, "X/", nullptr), "locale"},
      {Args(IMServerName, "a", IMLocale, "zh_CN", nullptr), "serverTransport"},
      {Args(IMLocale, "zh_CN", IMServerTransport, "X/", nullptr), "serverName"},
      {Args(IMServerName, "a", IMServerName, "b", IMLocale, "l", IMServerTransport, "X/", nullptr),
       "serverName"},
      {Args(IMInputStyles, &styles, IMInputStyles, &styles, nullptr), "inputStyles"},
      {Args(IMServerName, static_cast<const char*>(nullptr), nullptr), "serverName"},
      {Args("modifiers", "Xi18n", "unknownName", 5, IMServerName, "a", IMLocale, "l",
            IMServerTransport, "X/", nullptr),
       nullptr},
  };
  for (const Case& c : cases) {
    Xi18nAddressRec a{};
    const char* got = ParseArgs(&a, c.args.data(), Xi18nArgMode::Open);
    EXPECT_STREQ(got, c.want);
    FreeArgCopies(&a);
  }
}

TEST_F(Core, SetValuesOnceExceptTheHandlerAndWidenNumbers) {
  XIMTriggerKey first[1] = {{0x61, 0, 0}}, second[2] = {{0x62, 0, 0}, {0x63, 0, 0}};
  XIMTriggerKeys k1{1, first}, k2{2, second};
  EXPECT_EQ(IMSetIMValues(&m_ims, IMOnKeysList, &k1, nullptr), nullptr);
  EXPECT_STREQ(IMSetIMValues(&m_ims, IMOnKeysList, &k2, nullptr), "onKeysList");
  ASSERT_EQ(m_core->address.on_keys.count_keys, 1);
  EXPECT_EQ(m_core->address.on_keys.keylist[0].keysym, 0x61u);
  EXPECT_EQ(IMSetIMValues(&m_ims, IMProtocolHandler, Handler, nullptr), nullptr);
  EXPECT_EQ(IMSetIMValues(&m_ims, IMProtocolHandler, Handler, nullptr), nullptr);
  // An int mask travels as a full word, never with stray high bits.
  const int mask = 3;
  EXPECT_EQ(IMSetIMValues(&m_ims, IMFilterEventMask, mask, nullptr), nullptr);
  EXPECT_EQ(m_core->address.filterevent_mask, 3u);
  EXPECT_STREQ(IMSetIMValues(&m_ims, IMLocale, "again", nullptr), "locale");
}

TEST_F(Core, GetValuesReturnsCopiesOrTheNameNeverSet) {
  XIMTriggerKey rows[2] = {{0x61, 1, 2}, {0x20, 4, 4}};
  XIMTriggerKeys keys{2, rows};
  ASSERT_EQ(IMSetIMValues(&m_ims, IMOnKeysList, &keys, nullptr), nullptr);
  char* name = nullptr;
  XIMTriggerKeys* got = nullptr;
  EXPECT_EQ(IMGetIMValues(&m_ims, IMServerName, &name, IMOnKeysList, &got, nullptr), nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "T");
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(got->count_keys, 2);
  EXPECT_EQ(got->keylist[1].modifier_mask, 4u);
  std::free(name);
  std::free(got);
  XIMTriggerKeys* off = nullptr;
  EXPECT_STREQ(IMGetIMValues(&m_ims, IMOffKeysList, &off, nullptr), "offKeysList");
  EXPECT_EQ(off, nullptr);
}

// ---- clients ----

TEST_F(Core, ConnectionIdsCountUpAndComeBackThroughTheFreeList) {
  EXPECT_EQ(_Xi18nNewClient(m_core)->connect_id, 1);
  EXPECT_EQ(_Xi18nNewClient(m_core)->connect_id, 2);
  Xi18nClient* third = _Xi18nNewClient(m_core);
  EXPECT_EQ(third->connect_id, 3);
  EXPECT_EQ(third->byte_order, '?');
  _Xi18nDeleteClient(m_core, 2);
  EXPECT_EQ(_Xi18nFindClient(m_core, 2), nullptr);
  EXPECT_EQ(_Xi18nNewClient(m_core)->connect_id, 2);
  EXPECT_EQ(_Xi18nNewClient(m_core)->connect_id, 4);
  _Xi18nDeleteClient(m_core, 99);  // unknown: nothing happens
  EXPECT_NE(_Xi18nFindClient(m_core, 3), nullptr);
}

TEST_F(Core, ByteOrderDecidesSwapping) {
  const bool hostBig = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
  Xi18nClient* same = Client(hostBig ? 'B' : 'l');
  Xi18nClient* other = Client(hostBig ? 'l' : 'B');
  Xi18nClient* unknown = Client('?');
  EXPECT_EQ(_Xi18nNeedSwap(m_core, same->connect_id), 0);
  EXPECT_EQ(_Xi18nNeedSwap(m_core, other->connect_id), 1);
  EXPECT_EQ(_Xi18nNeedSwap(m_core, unknown->connect_id), 0);
}

// ---- outgoing messages ----

TEST_F(Core, MessagesGetAHeaderInTheClientsByteOrder) {
  const uint16_t little = Client('l')->connect_id, big = Client('B')->connect_id;
  const uint8_t body[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(_Xi18nSendMessage(&m_ims, little, XIM_OPEN_REPLY, 0, body, 8), 1);
  ASSERT_EQ(_Xi18nSendMessage(&m_ims, big, XIM_OPEN_REPLY, 0, body, 8), 1);
  ASSERT_EQ(g_sent.size(), 2u);
  EXPECT_EQ(g_sent[0].bytes, (std::vector<uint8_t>{31, 0, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(g_sent[1].bytes, (std::vector<uint8_t>{31, 0, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8}));
  // A body that is not whole 4-byte units, or a connection that is gone,
  // sends nothing.
  EXPECT_EQ(_Xi18nSendMessage(&m_ims, little, XIM_OPEN_REPLY, 0, body, 6), 0);
  EXPECT_EQ(_Xi18nSendMessage(&m_ims, 77, XIM_OPEN_REPLY, 0, body, 8), 0);
  EXPECT_EQ(g_sent.size(), 2u);
}

XEvent KeyEvent(unsigned long serial) {
  XEvent ev{};
  ev.xkey.type = KeyPress;
  ev.xkey.serial = serial;
  ev.xkey.keycode = 38;
  ev.xkey.time = 0x01020304;
  ev.xkey.root = 0x11;
  ev.xkey.window = 0x400005;
  ev.xkey.subwindow = 0;
  ev.xkey.x_root = 100;
  ev.xkey.y_root = 200;
  ev.xkey.x = -3;
  ev.xkey.y = 7;
  ev.xkey.state = ShiftMask | ControlMask;
  ev.xkey.same_screen = True;
  return ev;
}

TEST_F(Core, ForwardedKeySplitsItsSerialAndWaitsForTheSyncReply) {
  for (char order : {'l', 'B'}) {
    SCOPED_TRACE(order);
    g_sent.clear();
    Xi18nClient* c = Client(order);
    IMForwardEventStruct fwd{};
    fwd.major_code = XIM_FORWARD_EVENT;
    fwd.connect_id = static_cast<uint16_t>(c->connect_id);
    fwd.icid = 9;
    fwd.sync_bit = 0;
    fwd.event = KeyEvent(0x12345);
    ASSERT_EQ(IMForwardEvent(&m_ims, &fwd), 1);
    EXPECT_EQ(fwd.sync_bit, XimSYNCHRONUS);
    EXPECT_EQ(fwd.serial_number, 1);
    EXPECT_EQ(c->sync, 1);
    const bool big = order == 'B';
    const std::vector<uint8_t> want = WireBytes(big)
                                          .u8(XIM_FORWARD_EVENT)
                                          .u8(0)
                                          .u16(10)
                                          .u16(c->connect_id)
                                          .u16(9)
                                          .u16(1)
                                          .u16(1)
                                          .u8(KeyPress)
                                          .u8(38)
                                          .u16(0x2345)
                                          .u32(0x01020304)
                                          .u32(0x11)
                                          .u32(0x400005)
                                          .u32(0)
                                          .u16(100)
                                          .u16(200)
                                          .u16(0xfffd)
                                          .u16(7)
                                          .u16(ShiftMask | ControlMask)
                                          .u8(1)
                                          .u8(0)
                                          .bytes();
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].bytes, want);
  }
  IMForwardEventStruct gone{};
  gone.connect_id = 200;
  EXPECT_EQ(IMForwardEvent(&m_ims, &gone), 0);
}

// A commit of `text` as characters to context ic of client id.
IMCommitStruct CharsCommit(uint16_t id, uint16_t ic, char* text) {
  IMCommitStruct commit{};
  commit.connect_id = id;
  commit.icid = ic;
  commit.flag = XimLookupChars;
  commit.commit_string = text;
  return commit;
}

TEST_F(Core, CommitAsksForASyncReplyWhereKeysAreForwarded) {
  const uint16_t id = Client('l')->connect_id;
  _Xi18nSetEventMask(&m_ims, id, id, 4, KeyPressMask, ~static_cast<uint32_t>(KeyPressMask));
  _Xi18nSetEventMask(&m_ims, id, id, 5, KeyPressMask, 0);
  _Xi18nSetEventMask(&m_ims, id, id, 5, 0, 0);  // context 5 stopped forwarding
  char text[] = "\x1b\x24\x29\x41\xc4\xe3";     // a short COMPOUND_TEXT string
  // Context 5 first: its client would never answer, so the commit neither
  // asks nor waits.
  for (const uint16_t ic : {5, 4}) {
    SCOPED_TRACE(ic);
    g_sent.clear();
    IMCommitStruct commit = CharsCommit(id, ic, text);
    ASSERT_EQ(IMCommitString(&m_ims, &commit), 1);
    const uint16_t flag = ic == 4 ? XimLookupChars | XimSYNCHRONUS : XimLookupChars;
    EXPECT_EQ(commit.flag, flag);
    EXPECT_EQ(_Xi18nFindClient(m_core, id)->sync, ic == 4 ? 1 : 0);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].bytes, WireBytes(false)
                                   .u8(XIM_COMMIT)
                                   .u8(0)
                                   .u16(4)
                                   .u16(id)
                                   .u16(ic)
                                   .u16(flag)
                                   .u16(6)
                                   .str(text)
                                   .zeros(2)
                                   .bytes());
  }
}

int AnswerAll(XIMS, IMProtocol*) { return 1; }

TEST_F(Core, CommitOfAKeysymUsesTheLongForm) {
  const uint16_t id = Client('B')->connect_id;
  struct Case {
    uint16_t flag;
    const char* text;
    std::vector<uint8_t> body;
  } const cases[] = {
      {XimLookupKeySym, "",
       WireBytes(true).u16(id).u16(4).u16(4).zeros(2).u32(0xff0d).zeros(4).bytes()},
      {XimLookupBoth, "ab",
       WireBytes(true).u16(id).u16(4).u16(6).zeros(2).u32(0xff0d).u16(2).str("ab").bytes()},
  };
  for (const Case& c : cases) {
    g_sent.clear();
    IMCommitStruct commit{};
    commit.connect_id = id;
    commit.icid = 4;
    commit.flag = c.flag;
    commit.keysym = 0xff0d;
    commit.commit_string = const_cast<char*>(c.text);
    ASSERT_EQ(IMCommitString(&m_ims, &commit), 1);
    ASSERT_EQ(g_sent.size(), 1u);
    const std::vector<uint8_t> body(g_sent[0].bytes.begin() + 4, g_sent[0].bytes.end());
    EXPECT_EQ(body, c.body);
  }
}

TEST_F(Core, TriggerKeysAndEventMasks) {
  const uint16_t id = Client('l')->connect_id;
  IMProtocol p{};
  p.preedit_state.connect_id = id;
  p.preedit_state.icid = 2;
  // No trigger keys: neither the key list nor forwarding is sent.
  _Xi18nSendTriggerKey(&m_ims, id);
  EXPECT_EQ(IMPreeditStart(&m_ims, &p), 0);
  EXPECT_TRUE(g_sent.empty());

  XIMTriggerKey rows[1] = {{0x20, 4, 4}};
  XIMTriggerKeys keys{1, rows};
  ASSERT_EQ(IMSetIMValues(&m_ims, IMOnKeysList, &keys, IMFilterEventMask, 3, nullptr), nullptr);
  _Xi18nSendTriggerKey(&m_ims, id);
  EXPECT_EQ(IMPreeditStart(&m_ims, &p), 1);
  EXPECT_EQ(IMPreeditEnd(&m_ims, &p), 1);
  ASSERT_EQ(g_sent.size(), 3u);
  EXPECT_EQ(g_sent[0].bytes, WireBytes(false)
                                 .u8(XIM_REGISTER_TRIGGERKEYS)
                                 .u8(0)
                                 .u16(6)
                                 .u16(0)
                                 .zeros(2)
                                 .u32(12)
                                 .u32(0x20)
                                 .u32(4)
                                 .u32(4)
                                 .u32(0)
                                 .bytes());
  EXPECT_EQ(
      g_sent[1].bytes,
      WireBytes(false).u8(XIM_SET_EVENT_MASK).u8(0).u16(3).u16(id).u16(2).u32(3).u32(~3u).bytes());
  EXPECT_EQ(
      g_sent[2].bytes,
      WireBytes(false).u8(XIM_SET_EVENT_MASK).u8(0).u16(3).u16(id).u16(2).u32(0).u32(0).bytes());
}

// ---- the wire event ----

TEST(Xi18nWireEvent, KeyEventsSurviveTheWireInBothOrders) {
  for (int swap : {0, 1}) {
    XEvent in = KeyEvent(0xabcdef);
    uint8_t wire[kWireEventSize];
    uint16_t high = 0;
    EventToWireEvent(&in, wire, &high, swap);
    EXPECT_EQ(high, 0xab);
    XEvent out;
    ASSERT_EQ(WireEventToEvent(nullptr, wire, high, swap, &out), 1);
    EXPECT_EQ(out.xkey.type, KeyPress);
    EXPECT_EQ(out.xkey.serial, 0xabcdefu);
    EXPECT_EQ(out.xkey.keycode, 38u);
    EXPECT_EQ(out.xkey.window, 0x400005u);
    EXPECT_EQ(out.xkey.root, 0x11u);
    EXPECT_EQ(out.xkey.time, 0x01020304u);
    EXPECT_EQ(out.xkey.x, -3);
    EXPECT_EQ(out.xkey.y, 7);
    EXPECT_EQ(out.xkey.state, static_cast<unsigned>(ShiftMask | ControlMask));
  }
  XEvent motion{};
  motion.type = MotionNotify;
  motion.xany.serial = 5;
  uint8_t wire[kWireEventSize];
  uint16_t high = 0;
  EventToWireEvent(&motion, wire, &high, 0);
  XEvent out;
  EXPECT_EQ(WireEventToEvent(nullptr, wire, high, 0, &out), 0);
}

// ---- dispatch ----

std::vector<std::string> g_calls;

void RecordProc(XIMS, IMProtocol* call, const Xi18nMessage& msg, int* keep) {
  g_calls.push_back(
      std::to_string(call->any.major_code) + "/" + std::to_string(call->any.minor_code) + " conn " +
      std::to_string(call->any.connect_id) + " body " + std::to_string(msg.BodyLength()));
}

TEST_F(Core, DispatchRoutesWholeMessagesOfKnownClientsOnly) {
  g_calls.clear();
  const uint16_t id = Client('l')->connect_id;
  Xi18nMessageProc old = _Xi18nSetMessageProc(XIM_QUERY_EXTENSION, RecordProc);
  auto deliver = [&](uint16_t conn, std::vector<uint8_t> m) {
    int keep = 1;
    _Xi18nMessageHandler(&m_ims, conn, m.data(), static_cast<int>(m.size()), &keep);
    EXPECT_EQ(keep, 1);
  };
  const uint16_t one = 1;  // header lengths are in host order here
  std::vector<uint8_t> good = {XIM_QUERY_EXTENSION, 0, 0, 0, 1, 0, 0, 0};
  std::memcpy(&good[2], &one, 2);
  deliver(id, good);
  deliver(id + 50, good);                                           // unknown connection
  deliver(id, std::vector<uint8_t>(good.begin(), good.end() - 1));  // shorter than its header
  std::vector<uint8_t> other = good;
  other[0] = XIM_SET_IM_VALUES;  // no procedure
  deliver(id, other);
  _Xi18nSetMessageProc(XIM_QUERY_EXTENSION, old);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"40/0 conn 1 body 4"}));
}

// ---- one event-making message at a time ----

// What a recording handler did with the keys handed to it.
std::vector<unsigned> g_keysHandled;

// A whole message of client id handed on as the transport does: a
// malloc'd block the queue may keep.
void Deliver(XIMS ims, uint16_t id, const std::vector<uint8_t>& m) {
  uint8_t* p = static_cast<uint8_t*>(std::malloc(m.size()));
  std::memcpy(p, m.data(), m.size());
  int keep = 1;
  _Xi18nMessageHandler(ims, id, p, static_cast<int>(m.size()), &keep);
  if (keep) std::free(p);
}

// A key press of a little-endian client's context ic, forwarded.
std::vector<uint8_t> ForwardedKey(uint16_t id, uint16_t ic, unsigned keycode) {
  XEvent ev = KeyEvent(7);
  ev.xkey.keycode = keycode;
  uint8_t wire[kWireEventSize];
  uint16_t high = 0;
  EventToWireEvent(&ev, wire, &high, 0);
  WireBytes m(false);
  m.u8(XIM_FORWARD_EVENT).u8(0).u16(10).u16(id).u16(ic).u16(0).u16(0);
  for (uint8_t b : wire) m.u8(b);
  return m.bytes();
}

// A message of the ids alone (XIM_SYNC_REPLY, XIM_SET_IC_FOCUS, ...).
std::vector<uint8_t> IdsMessage(uint8_t major, uint16_t id, uint16_t ic) {
  return WireBytes(false).u8(major).u8(0).u16(1).u16(id).u16(ic).bytes();
}

// Like kvr with a key that ends a composition and goes on: the space
// (keycode 65) commits a word and goes back to the client; other keys go
// back unused.
int CommitSpaceHandler(XIMS ims, IMProtocol* call) {
  if (call->major_code != XIM_FORWARD_EVENT) return 1;
  IMForwardEventStruct& f = call->forwardevent;
  g_keysHandled.push_back(f.event.xkey.keycode);
  if (f.event.xkey.keycode == 65) {
    char text[] = "ab";
    IMCommitStruct commit = CharsCommit(f.connect_id, f.icid, text);
    EXPECT_EQ(IMCommitString(ims, &commit), 1);
  }
  EXPECT_EQ(IMForwardEvent(ims, &f), 1);
  return 1;
}

TEST_F(Core, KeysSentBackAndCommitsReachTheClientOneSyncReplyAtATime) {
  g_keysHandled.clear();
  m_core->address.improto = CommitSpaceHandler;
  const uint16_t id = Client('l')->connect_id;
  _Xi18nSetEventMask(&m_ims, id, id, 1, KeyPressMask, 0);
  g_sent.clear();
  auto deliver = [&](const std::vector<uint8_t>& m) { Deliver(&m_ims, id, m); };
  auto key = [&](unsigned keycode) { return ForwardedKey(id, 1, keycode); };
  const std::vector<uint8_t> reply = IdsMessage(XIM_SYNC_REPLY, id, 1);
  auto sentMajors = [&] {
    std::vector<unsigned> majors;
    for (const Sent& m : g_sent) majors.push_back(m.bytes[0]);
    return majors;
  };
  // The space commits and goes back; the key sent back waits for the
  // client to take the commit, and the next key typed waits behind both.
  deliver(key(65));
  deliver(key(38));
  EXPECT_EQ(sentMajors(), (std::vector<unsigned>{XIM_COMMIT}));
  EXPECT_EQ(g_keysHandled, (std::vector<unsigned>{65}));
  deliver(reply);
  EXPECT_EQ(sentMajors(), (std::vector<unsigned>{XIM_COMMIT, XIM_FORWARD_EVENT}));
  EXPECT_EQ(g_keysHandled, (std::vector<unsigned>{65}));
  deliver(reply);
  EXPECT_EQ(sentMajors(),
            (std::vector<unsigned>{XIM_COMMIT, XIM_FORWARD_EVENT, XIM_FORWARD_EVENT}));
  EXPECT_EQ(g_keysHandled, (std::vector<unsigned>{65, 38}));
  ASSERT_EQ(g_sent.size(), 3u);
  EXPECT_EQ(g_sent[1].bytes[4 + 8 + 1], 65);  // the keycode of the wire event
  EXPECT_EQ(g_sent[2].bytes[4 + 8 + 1], 38);
  EXPECT_EQ(_Xi18nFindClient(m_core, id)->sync, 1);
  deliver(reply);
  EXPECT_EQ(_Xi18nFindClient(m_core, id)->sync, 0);
  EXPECT_EQ(g_sent.size(), 3u);
}

// A client whose keys come from a queue of its own (Chromium) can pass the
// key typed after a word through Xlib's filter ahead of the commit's
// event; Xlib takes that key for the event and forwards the event, a
// keycode-0 press, as if typed. It goes back once the client forwards no
// more keys, a second at most, and the keys forwarded meanwhile are
// answered behind it: the word's Return after the word.
TEST_F(Core, ACommitsEventForwardedAsTypedGoesBackOnceTheKeysStop) {
  for (const bool keysGoOn : {false, true}) {
    SCOPED_TRACE(keysGoOn ? "the keys go on" : "the keys stop");
    g_keysHandled.clear();
    m_core->address.improto = CommitSpaceHandler;
    const uint16_t id = Client('l')->connect_id;
    _Xi18nSetEventMask(&m_ims, id, id, 1, KeyPressMask, 0);
    auto deliver = [&](const std::vector<uint8_t>& m) { Deliver(&m_ims, id, m); };
    const std::vector<uint8_t> reply = IdsMessage(XIM_SYNC_REPLY, id, 1);
    auto sentKeys = [&] {
      std::vector<unsigned> keys;
      for (const Sent& m : g_sent)
        keys.push_back(m.bytes[0] == XIM_FORWARD_EVENT ? m.bytes[13] : 999);
      return keys;
    };
    deliver(ForwardedKey(id, 1, 65));
    deliver(reply);  // the key behind it took the commit's place
    deliver(reply);  // and the space sent back
    g_sent.clear();
    deliver(ForwardedKey(id, 1, 0));
    deliver(ForwardedKey(id, 1, 36));
    EXPECT_EQ(g_keysHandled, (std::vector<unsigned>{65, 0, 36}));
    EXPECT_TRUE(g_sent.empty());
    EXPECT_TRUE(IMWaitsForFocus(&m_ims));
    IMSendHeld(&m_ims);
    EXPECT_TRUE(g_sent.empty());
    Xi18nClient* client = _Xi18nFindClient(m_core, id);
    if (keysGoOn) {
      client->held.front().waits_since_ms -= kFocusWaitMs;
    } else {
      client->last_key_ms -= kQuietMs;
    }
    IMSendHeld(&m_ims);
    EXPECT_EQ(sentKeys(), (std::vector<unsigned>{0}));
    EXPECT_EQ(client->sync, 1);
    deliver(reply);
    EXPECT_EQ(sentKeys(), (std::vector<unsigned>{0, 36}));
    deliver(reply);
    EXPECT_FALSE(IMWaitsForFocus(&m_ims));
    _Xi18nDeleteClient(m_core, id);
  }
}

// A context that lost the focus has Xlib's key filter off: a commit it
// read then would reach the application unfiltered, and Xlib would take the
// next key typed once the focus is back for it (kvr's menu takes the focus,
// and a switch of input mode from it commits what was typed). The commit
// waits for the context's focus-in; another context's commit goes past it.
TEST_F(Core, CommitToAContextWithoutTheFocusWaitsForItsFocusIn) {
  m_core->address.improto = AnswerAll;
  const uint16_t id = Client('l')->connect_id;
  _Xi18nSetEventMask(&m_ims, id, id, 4, KeyPressMask, 0);
  _Xi18nSetEventMask(&m_ims, id, id, 5, KeyPressMask, 0);
  auto deliver = [&](const std::vector<uint8_t>& m) { Deliver(&m_ims, id, m); };
  auto commit = [&](uint16_t ic, char* text) {
    IMCommitStruct c = CharsCommit(id, ic, text);
    EXPECT_EQ(IMCommitString(&m_ims, &c), 1);
    EXPECT_EQ(c.flag, XimLookupChars | XimSYNCHRONUS);
  };
  auto sentTo = [&] {
    std::vector<unsigned> ics;
    for (const Sent& m : g_sent) ics.push_back(m.bytes[6]);
    return ics;
  };
  char ab[] = "ab", cd[] = "cd";
  deliver(IdsMessage(XIM_UNSET_IC_FOCUS, id, 4));
  g_sent.clear();
  commit(4, ab);
  EXPECT_TRUE(g_sent.empty());
  EXPECT_EQ(_Xi18nFindClient(m_core, id)->sync, 0);
  commit(5, cd);
  EXPECT_EQ(sentTo(), (std::vector<unsigned>{5}));
  EXPECT_EQ(_Xi18nFindClient(m_core, id)->sync, 1);
  deliver(IdsMessage(XIM_SYNC_REPLY, id, 5));
  EXPECT_EQ(sentTo(), (std::vector<unsigned>{5}));
  deliver(IdsMessage(XIM_SET_IC_FOCUS, id, 4));
  ASSERT_EQ(sentTo(), (std::vector<unsigned>{5, 4}));
  EXPECT_EQ(g_sent[1].bytes[0], XIM_COMMIT);
  EXPECT_EQ(_Xi18nFindClient(m_core, id)->sync, 1);
  // A second at most: then the commit goes without the focus, asking no
  // reply (the key filter that would answer is off).
  deliver(IdsMessage(XIM_SYNC_REPLY, id, 4));
  deliver(IdsMessage(XIM_UNSET_IC_FOCUS, id, 4));
  g_sent.clear();
  commit(4, ab);
  ASSERT_EQ(_Xi18nFindClient(m_core, id)->held.size(), 1u);
  IMSendHeld(&m_ims);
  EXPECT_TRUE(g_sent.empty());
  _Xi18nFindClient(m_core, id)->held.front().waits_since_ms -= kFocusWaitMs;
  IMSendHeld(&m_ims);
  ASSERT_EQ(sentTo(), (std::vector<unsigned>{4, 4}));
  EXPECT_EQ(g_sent[0].bytes[4 + 4], XimLookupChars);  // the flag, without XimSYNCHRONUS
  // An XIM_SYNC behind it: the client's reply says it has read the commit.
  EXPECT_EQ(g_sent[1].bytes[0], XIM_SYNC);
  EXPECT_EQ(_Xi18nFindClient(m_core, id)->sync, 1);
  deliver(IdsMessage(XIM_SYNC_REPLY, id, 4));
  EXPECT_EQ(_Xi18nFindClient(m_core, id)->sync, 0);
  // A context that goes away takes what waits for it along.
  commit(4, ab);
  _Xi18nForgetIC(m_core, id, 4);
  EXPECT_TRUE(_Xi18nFindClient(m_core, id)->held.empty());
}

// ---- a key sent back that the client reads without the focus ----

int SendBackHandler(XIMS ims, IMProtocol* call) {
  if (call->major_code == XIM_FORWARD_EVENT) {
    EXPECT_EQ(IMForwardEvent(ims, &call->forwardevent), 1);
  }
  return 1;
}

// Xlib answers the sync reply of a key sent back when the key's event
// passes its key filter, which it has only while the context has the
// focus; a key read out of focus leaves it waiting, and it takes the next
// key its filter sees for that one. A key sent back to a context that lost
// the focus waits for its focus-in, also when the client's focus-out has
// arrived but waits to be read. One the client read out of focus (its
// focus-out crossed the key on the way) is made good at the next focus-in:
// its release, which the filter takes in its place.
// Steps: "key" (context 1 forwards keycode 38, sent back), "reply" (the
// client's sync reply), "out1"/"in1" and "out2"/"in2" (focus changes of
// contexts 1 and 2), "ahead1" (the focus-out of context 1 has arrived,
// not read yet). What the last step sends is checked.
struct OutOfFocusCase {
  const char* name;
  std::vector<const char*> steps;
  int sentType;  // what the last step sends: KeyPress, KeyRelease or 0 for nothing
};

class KeyReadOutOfFocus : public Core, public testing::WithParamInterface<OutOfFocusCase> {};

// The transport's look into the messages not read yet: the context whose
// focus-out waits there (0: none).
uint16_t g_focusOutAheadFor = 0;
int FocusOutAhead(XIMS, uint16_t, uint16_t ic) { return ic == g_focusOutAheadFor ? 1 : 0; }

TEST_P(KeyReadOutOfFocus, IsMadeGoodAtTheFocusIn) {
  const OutOfFocusCase& tc = GetParam();
  m_core->address.improto = SendBackHandler;
  m_core->methods.focus_out_ahead = FocusOutAhead;
  g_focusOutAheadFor = 0;
  const uint16_t id = Client('l')->connect_id;
  _Xi18nSetEventMask(&m_ims, id, id, 1, KeyPressMask | KeyReleaseMask, 0);
  size_t before = 0;
  for (const char* step : tc.steps) {
    const std::string st = step;
    before = g_sent.size();
    // The client's focus-out has arrived but is not read yet; read, it
    // leaves the unread messages.
    if (st == "ahead1") g_focusOutAheadFor = 1;
    if (st == "out1") g_focusOutAheadFor = 0;
    if (st == "key") Deliver(&m_ims, id, ForwardedKey(id, 1, 38));
    if (st == "reply") Deliver(&m_ims, id, IdsMessage(XIM_SYNC_REPLY, id, 1));
    const uint16_t ic = st.back() == '2' ? 2 : 1;
    if (st.rfind("out", 0) == 0) Deliver(&m_ims, id, IdsMessage(XIM_UNSET_IC_FOCUS, id, ic));
    if (st.rfind("in", 0) == 0) Deliver(&m_ims, id, IdsMessage(XIM_SET_IC_FOCUS, id, ic));
  }
  const std::vector<Sent> last(g_sent.begin() + static_cast<long>(before), g_sent.end());
  if (tc.sentType == 0) {
    EXPECT_TRUE(last.empty());
    return;
  }
  ASSERT_EQ(last.size(), 1u);
  const std::vector<uint8_t>& m = last[0].bytes;
  ASSERT_EQ(m.size(), 4u + 8u + kWireEventSize);
  EXPECT_EQ(m[0], XIM_FORWARD_EVENT);
  EXPECT_EQ(m[6], 1);                                // the context
  EXPECT_EQ(m[12] & 0x7f, tc.sentType);              // the event's type
  EXPECT_EQ(m[13], 38);                              // its keycode
  EXPECT_EQ(_Xi18nFindClient(m_core, id)->sync, 1);  // its reply is awaited
}

int CommitHandler(XIMS ims, IMProtocol* call) {
  if (call->major_code != XIM_FORWARD_EVENT) return 1;
  char text[] = "ab";
  IMCommitStruct commit = CharsCommit(call->forwardevent.connect_id, call->forwardevent.icid, text);
  EXPECT_EQ(IMCommitString(ims, &commit), 1);
  return 1;
}

// A commit the client read out of focus (its focus-out came before the
// reply) is made good at the focus-in as a key sent back is: with the
// release of the last key its context forwarded, asking for the reply.
TEST_F(Core, ACommitReadOutOfFocusIsMadeGoodAtTheFocusIn) {
  m_core->address.improto = CommitHandler;
  const uint16_t id = Client('l')->connect_id;
  _Xi18nSetEventMask(&m_ims, id, id, 1, KeyPressMask | KeyReleaseMask, 0);
  g_sent.clear();
  Deliver(&m_ims, id, ForwardedKey(id, 1, 38));
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].bytes[0], XIM_COMMIT);
  Deliver(&m_ims, id, IdsMessage(XIM_UNSET_IC_FOCUS, id, 1));
  Deliver(&m_ims, id, IdsMessage(XIM_SET_IC_FOCUS, id, 1));
  ASSERT_EQ(g_sent.size(), 2u);
  const std::vector<uint8_t>& m = g_sent[1].bytes;
  ASSERT_EQ(m.size(), 4u + 8u + kWireEventSize);
  EXPECT_EQ(m[0], XIM_FORWARD_EVENT);
  EXPECT_EQ(m[6], 1);                              // the context
  EXPECT_EQ(m[8] & XimSYNCHRONUS, XimSYNCHRONUS);  // it asks for the reply
  EXPECT_EQ(m[12] & 0x7f, KeyRelease);
  EXPECT_EQ(m[13], 38);
  EXPECT_EQ(_Xi18nFindClient(m_core, id)->sync, 1);
}

// A key sent back to a context without the focus waits a second at most;
// then it goes, asking for no reply (the key filter that would answer is
// off, and the client's next messages would wait for it), and is made good
// at the context's next focus-in, whose release asks for the reply.
TEST_F(Core, AKeySentBackWaitsForTheFocusASecondAtMost) {
  m_core->address.improto = SendBackHandler;
  const uint16_t id = Client('l')->connect_id;
  _Xi18nSetEventMask(&m_ims, id, id, 1, KeyPressMask | KeyReleaseMask, 0);
  Deliver(&m_ims, id, IdsMessage(XIM_UNSET_IC_FOCUS, id, 1));
  g_sent.clear();
  Deliver(&m_ims, id, ForwardedKey(id, 1, 38));
  Deliver(&m_ims, id, ForwardedKey(id, 1, 39));
  EXPECT_TRUE(g_sent.empty());
  // The wait counts from when each was held: both go, one per XIM_SYNC
  // the client answers (see MessagesWithoutTheFocus).
  for (XIMHeldMessage& m : _Xi18nFindClient(m_core, id)->held) m.waits_since_ms -= kFocusWaitMs;
  EXPECT_TRUE(IMWaitsForFocus(&m_ims));
  IMSendHeld(&m_ims);
  Deliver(&m_ims, id, IdsMessage(XIM_SYNC_REPLY, id, 1));
  Deliver(&m_ims, id, IdsMessage(XIM_SYNC_REPLY, id, 1));
  ASSERT_EQ(g_sent.size(), 4u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(g_sent[2 * i].bytes[12] & 0x7f, KeyPress);
    EXPECT_EQ(g_sent[2 * i].bytes[13], 38 + i);
    EXPECT_EQ(g_sent[2 * i].bytes[8] & XimSYNCHRONUS, 0);  // no reply asked
    EXPECT_EQ(g_sent[2 * i + 1].bytes[0], XIM_SYNC);
  }
  EXPECT_EQ(_Xi18nFindClient(m_core, id)->sync, 0);
  EXPECT_FALSE(IMWaitsForFocus(&m_ims));
  Deliver(&m_ims, id, IdsMessage(XIM_SET_IC_FOCUS, id, 1));
  ASSERT_EQ(g_sent.size(), 5u);
  EXPECT_EQ(g_sent[4].bytes[12] & 0x7f, KeyRelease);
  EXPECT_EQ(g_sent[4].bytes[13], 39);
  EXPECT_EQ(g_sent[4].bytes[8] & XimSYNCHRONUS, XimSYNCHRONUS);
  EXPECT_EQ(_Xi18nFindClient(m_core, id)->sync, 1);
}

// The reply owed for a key the client read out of focus is waited for a
// second at most: then the keys the client forwarded meanwhile are taken
// (with another context's key, queued behind it), or, with none, the
// focus-in makes the key good with its release, asking for the reply.
TEST_F(Core, AReplyOwedForAKeyReadOutOfFocusIsWaitedForASecondAtMost) {
  for (const bool otherKey : {true, false}) {
    SCOPED_TRACE(otherKey ? "a key of another context waits" : "nothing waits");
    m_core->address.improto = SendBackHandler;
    const uint16_t id = Client('l')->connect_id;
    _Xi18nSetEventMask(&m_ims, id, id, 1, KeyPressMask | KeyReleaseMask, 0);
    _Xi18nSetEventMask(&m_ims, id, id, 2, KeyPressMask | KeyReleaseMask, 0);
    g_sent.clear();
    Deliver(&m_ims, id, ForwardedKey(id, 1, 38));
    Deliver(&m_ims, id, IdsMessage(XIM_UNSET_IC_FOCUS, id, 1));
    if (otherKey) Deliver(&m_ims, id, ForwardedKey(id, 2, 40));
    ASSERT_EQ(g_sent.size(), 1u);
    Xi18nClient* client = _Xi18nFindClient(m_core, id);
    ASSERT_EQ(client->sync, 1);
    EXPECT_TRUE(IMWaitsForFocus(&m_ims));
    IMSendHeld(&m_ims);
    EXPECT_EQ(g_sent.size(), 1u);
    client->sync_since_ms -= kFocusWaitMs;
    IMSendHeld(&m_ims);
    if (otherKey) {
      ASSERT_EQ(g_sent.size(), 2u);
      EXPECT_EQ(g_sent[1].bytes[6], 2);
      EXPECT_EQ(g_sent[1].bytes[13], 40);
      Deliver(&m_ims, id, IdsMessage(XIM_SYNC_REPLY, id, 2));
      Deliver(&m_ims, id, IdsMessage(XIM_SET_IC_FOCUS, id, 1));
      continue;
    }
    EXPECT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(client->sync, 0);
    EXPECT_FALSE(IMWaitsForFocus(&m_ims));
    Deliver(&m_ims, id, IdsMessage(XIM_SET_IC_FOCUS, id, 1));
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[1].bytes[6], 1);
    EXPECT_EQ(g_sent[1].bytes[12] & 0x7f, KeyRelease);
    EXPECT_EQ(g_sent[1].bytes[13], 38);
    EXPECT_EQ(g_sent[1].bytes[8] & XimSYNCHRONUS, XimSYNCHRONUS);
    EXPECT_EQ(client->sync, 1);
  }
}

// Messages that waited for their context's focus as long as they may go
// without it one at a time, each followed by an XIM_SYNC whose reply the
// next waits for: Xlib puts the event of each message it reads in front
// of its queue, so messages read at once reach the application last first
// (a word's Return before its text). A client that does not answer holds
// them a second at most; a reply owed for a release sent at the focus-in
// is still waited for.
// Steps: "out1"/"in1" (context 1's focus), "key38"/"key39" (keys forwarded
// and sent back), "commit", "late" (all held waited a second), "reply"
// (the client's sync reply), "silent" (the reply waited a second). Each
// step's messages: "k38" a key sent back, "r38" a release, "c" a commit,
// "s" an XIM_SYNC, "!" asking for a reply; steps are parted by "|".
struct PacedCase {
  const char* name;
  std::vector<const char*> steps;
  const char* sent;
};

class MessagesWithoutTheFocus : public Core, public testing::WithParamInterface<PacedCase> {};

std::string Summary(const Sent& m) {
  if (m.bytes[0] == XIM_SYNC) return "s";
  const bool asks = m.bytes[8] & XimSYNCHRONUS;
  if (m.bytes[0] == XIM_COMMIT) return asks ? "c!" : "c";
  const bool release = (m.bytes[12] & 0x7f) == KeyRelease;
  return (release ? "r" : "k") + std::to_string(m.bytes[13]) + (asks ? "!" : "");
}

TEST_P(MessagesWithoutTheFocus, GoOneAtATimeInTheirOrder) {
  const PacedCase& tc = GetParam();
  m_core->address.improto = SendBackHandler;
  const uint16_t id = Client('l')->connect_id;
  _Xi18nSetEventMask(&m_ims, id, id, 1, KeyPressMask | KeyReleaseMask, 0);
  g_sent.clear();
  std::string sent;
  for (size_t n = 0; n < tc.steps.size(); ++n) {
    const std::string st = tc.steps[n];
    const size_t before = g_sent.size();
    Xi18nClient* client = _Xi18nFindClient(m_core, id);
    if (st == "out1") Deliver(&m_ims, id, IdsMessage(XIM_UNSET_IC_FOCUS, id, 1));
    if (st == "in1") Deliver(&m_ims, id, IdsMessage(XIM_SET_IC_FOCUS, id, 1));
    if (st == "key38") Deliver(&m_ims, id, ForwardedKey(id, 1, 38));
    if (st == "key39") Deliver(&m_ims, id, ForwardedKey(id, 1, 39));
    if (st == "commit") {
      char text[] = "ab";
      IMCommitStruct c = CharsCommit(id, 1, text);
      EXPECT_EQ(IMCommitString(&m_ims, &c), 1);
    }
    if (st == "late") {
      for (XIMHeldMessage& m : client->held) m.waits_since_ms -= kFocusWaitMs;
      IMSendHeld(&m_ims);
    }
    if (st == "reply") Deliver(&m_ims, id, IdsMessage(XIM_SYNC_REPLY, id, 1));
    if (st == "silent") {
      client->sync_since_ms -= kFocusWaitMs;
      IMSendHeld(&m_ims);
    }
    std::string line;
    for (size_t i = before; i < g_sent.size(); ++i)
      line += (line.empty() ? "" : " ") + Summary(g_sent[i]);
    sent += (n == 0 ? "" : "|") + line;
  }
  EXPECT_EQ(sent, tc.sent);
  EXPECT_FALSE(IMWaitsForFocus(&m_ims));
}

INSTANTIATE_TEST_SUITE_P(
    Core, MessagesWithoutTheFocus,
    testing::Values(PacedCase{"EachWaitsForTheReplyToTheSyncBehindTheLast",
                              {"out1", "key38", "commit", "key39", "late", "reply", "reply",
                               "reply"},
                              "||||k38 s|c s|k39 s|"},
                    PacedCase{"AClientThatDoesNotAnswerHoldsThemASecondAtMost",
                              {"out1", "key38", "key39", "late", "silent", "silent"},
                              "|||k38 s|k39 s|"},
                    PacedCase{"TheFocusInStillMakesTheLastKeyGood",
                              {"out1", "key38", "late", "reply", "in1", "reply"},
                              "||k38 s||r38!|"},
                    PacedCase{"AndItsReleaseOwesAReplyOfItsOwn",
                              {"out1", "key38", "key39", "late", "in1", "reply", "reply", "reply"},
                              "|||k38 s|r38!||k39!|"}),
    [](const testing::TestParamInfo<PacedCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Core, KeyReadOutOfFocus,
    testing::Values(
        OutOfFocusCase{"FocusOutBeforeTheReply", {"key", "out1", "in1"}, KeyRelease},
        OutOfFocusCase{"SentBackOutOfFocusWaitsForTheFocusIn", {"out1", "key", "in1"}, KeyPress},
        OutOfFocusCase{"NothingGoesWhileTheFocusIsOut", {"out1", "key", "out2"}, 0},
        OutOfFocusCase{"AFocusOutNotYetReadHoldsItToo", {"ahead1", "key"}, 0},
        OutOfFocusCase{"WhichThenGoesAtTheFocusIn", {"ahead1", "key", "out1", "in1"}, KeyPress},
        OutOfFocusCase{"ReplyBeforeTheFocusOut", {"key", "reply", "out1", "in1"}, 0},
        OutOfFocusCase{"ReplyAfterTheFocusOut", {"key", "out1", "reply", "in1"}, 0},
        OutOfFocusCase{"AnotherContextsFocus", {"key", "out2", "in2"}, 0},
        OutOfFocusCase{"OnlyOnce", {"key", "out1", "in1", "in1"}, 0}),
    [](const testing::TestParamInfo<OutOfFocusCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
