// The protocol handlers with kvr's own protocol handler answering, without
// the X transport: each request's reply, the order of replies and handler
// calls, the sync queue, attribute values in both byte orders, disconnect
// cleanup and malformed messages. The handler asks the test's X server
// what it asks kvr's (the input focus, a client's window); the engine is
// not started: the glue's calls into it do nothing, and whether the bar
// uses a forwarded key is the test's to say (g_world.sendBack).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/InputSettings.h"
#include "framework/AfcKernel.h"
#include "framework/x11/XErrHandler.h"
#include "frontend/BarKeys.h"
#include "frontend/XimGlue.h"
#include "tests/xim/WireBytes.h"
#include "tests/xim/XimHandlers.h"

using ximtest::Attribute;
using ximtest::g_world;
using ximtest::Quark;
using ximtest::ServerCore;
using ximtest::WireBytes;

namespace {

// The byte orders each test runs in, one character per connection: 'B' is taken as big-endian and
// 'l' as little-endian, so loops over this string repeat every exchange in both orders.
constexpr const char* kOrders = "lB";

// Builds a body of the connection id, the byte length of a list of names that each carry a
// one-byte length, and the names themselves, padded to a multiple of four. For example,
// {"XIM_EXT_MOVE", "nope"} gives a 1+12+1+4 = 18 byte list, so 2+2+18 = 22 bytes, padded by 2 to
// 24. An empty list gives 4 bytes with no padding.
std::vector<uint8_t> Str8List(bool big, uint16_t im, const std::vector<std::string>& names) {
  WireBytes list(big);
  for (const std::string& n : names) list.u8(static_cast<uint32_t>(n.size())).str(n);
  WireBytes w(big);
  w.u16(im)
      .u16(static_cast<uint32_t>(list.size()))
      .str(std::string(list.bytes().begin(), list.bytes().end()));
  return w.zeros(static_cast<int>((4 - w.size() % 4) % 4)).bytes();
}

// Prefixes a body with the 4-byte message header: major code, minor 0, and the body length counted
// in 4-byte words. An 8-byte body gets length 2. The division drops any remainder, so bodies here
// are kept to multiples of four.
std::vector<uint8_t> Header(bool big, uint8_t major, const std::vector<uint8_t>& body) {
  WireBytes w(big);
  w.u8(major).u8(0).u16(static_cast<uint32_t>(body.size() / 4));
  std::vector<uint8_t> out = w.bytes();
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Gives the four bytes of one CARD32 value in the chosen order, as used for attribute values.
std::vector<uint8_t> U32(bool big, uint32_t v) { return WireBytes(big).u32(v).bytes(); }

// A 32-byte wire key event in the given order.
std::vector<uint8_t> WireKey(bool big, uint8_t type, uint8_t keycode, uint16_t sequence) {
  // The layout below is the 32-byte X key event: type, keycode, sequence, time, root, event window
  // (bytes 12 to 15), child, root x and y, event x and y, state, same-screen flag and one pad
  // byte. The window bytes are what the sync test compares when a key comes back.
  return WireBytes(big)
      .u8(type)
      .u8(keycode)
      .u16(sequence)
      .u32(1000)
      .u32(0x11)
      .u32(0x400001)
      .u32(0)
      .u16(5)
      .u16(6)
      .u16(7)
      .u16(8)
      .u16(ShiftMask)
      .u8(1)
      .u8(0)
      .bytes();
}

// Builds a forward-event body: connection id, context id, a zero flag and a zero serial, 8 bytes
// in all, followed by the 32-byte event, for 40 bytes in total. The event's sequence is set to the
// keycode, so each forwarded key can be told apart both on the wire and in the handler calls.
std::vector<uint8_t> ForwardBody(bool big, uint16_t im, uint16_t ic, uint8_t keycode,
                                 uint8_t type = KeyPress) {
  WireBytes w(big);
  w.u16(im).u16(ic).u16(0).u16(0);
  std::vector<uint8_t> out = w.bytes();
  const std::vector<uint8_t> ev = WireKey(big, type, keycode, keycode);
  out.insert(out.end(), ev.begin(), ev.end());
  return out;
}

// The create request of an over-the-spot client: three IC values and a
// preedit list with a spot location and a font set.
std::vector<uint8_t> CreateBody(bool big, uint16_t im) {
  // The font set value is a 2-byte name length (13), the name, and one zero byte, which makes
  // 2+13+1 = 16 bytes. The stored context is later checked for this name, for spot 10,20 and for
  // the three window and style values.
  WireBytes font(big);
  font.u16(13).str("-misc-fixed-*").zeros(1);
  WireBytes pre(big);
  Attribute(pre, Quark("spotLocation"), WireBytes(big).u16(10).u16(20).bytes());
  Attribute(pre, Quark("fontSet"), font.bytes());
  WireBytes attrs(big);
  // The focus window below has its top bit set, so a store that sign-extends it would show up as a
  // different value.
  Attribute(attrs, Quark("inputStyle"), U32(big, 0x404));
  Attribute(attrs, Quark("clientWindow"), U32(big, 0x1234567));
  Attribute(attrs, Quark("focusWindow"), U32(big, 0x89abcdef));
  Attribute(attrs, Quark("preeditAttributes"), pre.bytes());
  WireBytes w(big);
  w.u16(im).u16(static_cast<uint32_t>(attrs.size()));
  std::vector<uint8_t> out = w.bytes();
  out.insert(out.end(), attrs.bytes().begin(), attrs.bytes().end());
  return out;
}

// Builds a get-values body: connection id, context id, the byte length of the id list (two per
// id), the ids, then padding. With one id this is 8 bytes plus 2 padding bytes.
std::vector<uint8_t> GetBody(bool big, uint16_t im, uint16_t ic, const std::vector<uint16_t>& ids) {
  WireBytes w(big);
  w.u16(im).u16(ic).u16(static_cast<uint32_t>(ids.size() * 2));
  for (uint16_t id : ids) w.u16(id);
  return w.zeros(static_cast<int>((4 - (w.size() - 2) % 4) % 4)).bytes();
}

// The 4-byte body of the many requests that only name a connection and a context.
std::vector<uint8_t> Ids(bool big, uint16_t im, uint16_t ic) {
  return WireBytes(big).u16(im).u16(ic).bytes();
}

// Creates an input context and returns its id (0 when none came back).
uint16_t Create(ServerCore& s, uint16_t conn, bool big) {
  // Records how many messages were already sent, so that only replies to this create are scanned
  // and an older create reply is not mistaken for this one.
  const size_t before = g_world.sent.size();
  s.Deliver(conn, XIM_CREATE_IC, 0, CreateBody(big, conn));
  for (size_t i = before; i < g_world.sent.size(); ++i) {
    const ximtest::Sent& m = g_world.sent[i];
    if (m.Major() == XIM_CREATE_IC_REPLY) {
      const std::vector<uint8_t> b = m.Body();
      // The new context id sits in body bytes 2 and 3, right after the connection id, and is
      // decoded in the connection's own byte order.
      return static_cast<uint16_t>(big ? (b[2] << 8 | b[3]) : (b[3] << 8 | b[2]));
    }
  }
  return 0;
}

// The bar's answer to a forwarded key: sent back to the client while the
// test asks for it (the bar did not use it), else used.
void DeliverToBar(XIMS ims, IMForwardEventStruct* rec) {
  // g_world.sendBack counts how many of the coming forwarded keys the bar hands back to the
  // client. Each use lowers it by one, and once it reaches zero keys are silently taken as used.
  // Sending one back puts the client into the sync wait that the queue tests rely on.
  if (g_world.sendBack > 0) {
    --g_world.sendBack;
    IMForwardEvent(ims, rec);
  }
}

// Engine entry points that do nothing and answer 0, so the glue can call into the bar without a
// running engine. Their order must match the BarEngineOps fields.
void NoKeys(unsigned long) {}
const BarEngineOps kNoEngine = {
    [](int, unsigned long, unsigned long) { return 0; },
    [](int, int, int) {},
    [](unsigned long, unsigned long, int) { return 0; },
    [](unsigned long) {},
    [](unsigned long, CPoint*) { return 0; },
    NoKeys,
    [] {},
};

// The display is opened once per process and then reused by every fixture and by ServerCore. It
// stays null when no X server is reachable, which SetUp turns into a failure.
Display* TestDisplay() {
  static Display* const dpy = XOpenDisplay(nullptr);
  return dpy;
}

// Each test gets a ServerCore driven by kvr's protocol handler. The glue's globals (display, input
// mode, engine ops, forwarded-key delivery) are set in SetUp and put back in TearDown, so one
// test's mode or trigger-key state cannot reach the next.
class Handlers : public testing::Test {
 protected:
  void SetUp() override {
    // Checked before dsply is assigned, so a missing X server stops the test before the glue sees
    // a null display.
    ASSERT_NE(TestDisplay(), nullptr);
    // As kvr runs: its X error handler, its display, Chinese input.
    dsply = TestDisplay();
    SetXErrHandler(KVRXErrHandler);
    cfgInputManager.InputMode = kChineseInput;
    SetBarEngineOps(kNoEngine);
    SetForwardedKeyDelivery(DeliverToBar);
    // Opened with its trigger keys; the WithoutTriggerKeys test uses Open(false) for a server that
    // has none.
    ASSERT_TRUE(m_server.Open());
  }
  void TearDown() override {
    SetForwardedKeyDelivery(nullptr);
    SetBarEngineOps(EngineBarOps());
    // The trigger-key bookkeeping left by a test is cleared here, so a recorded key-down cannot
    // carry over into the next test.
    justTriggeredAndHereIstheDownKey = 0;
    arrRecordedKeydownsBeforeTriggerKeyRelease.RemoveAll();
    cfgInputManager.InputMode = kEnglishInput;
    dsply = nullptr;
  }
  // Built when the fixture is constructed, which comes before SetUp, so TestDisplay is first
  // called here.
  ServerCore m_server{KVRProtoHandler, TestDisplay()};
};

// ---- replies ----

TEST_F(Handlers, EachRequestGetsItsReply) {
  // A fresh connection for each byte order. The cases run in table order on that one connection,
  // so reset, focus and set still run after the close case, and destroy and disconnect come last.
  for (const char order : std::string(kOrders)) {
    SCOPED_TRACE(order);
    const bool big = order == 'B';
    const uint16_t c = m_server.Connect(order);
    const uint16_t ic = Create(m_server, c, big);
    ASSERT_NE(ic, 0);
    struct Case {
      const char* what;
      uint8_t major;
      std::vector<uint8_t> body;
      // An empty want means the request must be answered with nothing at all, as for focus-in and
      // focus-out.
      std::vector<std::vector<uint8_t>> want;  // whole messages, in order
    } const cases[] = {
        {"connect",
         XIM_CONNECT,
         WireBytes(big).u8(order).u8(0).u16(1).u16(0).u16(0).bytes(),
         {Header(big, XIM_CONNECT_REPLY, WireBytes(big).u16(1).u16(0).bytes())}},
        {"close",
         XIM_CLOSE,
         WireBytes(big).u16(c).zeros(2).bytes(),
         {Header(big, XIM_CLOSE_REPLY, WireBytes(big).u16(c).zeros(2).bytes())}},
        {"reset",
         XIM_RESET_IC,
         Ids(big, c, ic),
         {Header(big, XIM_RESET_IC_REPLY, WireBytes(big).u16(c).u16(ic).u16(0).zeros(2).bytes())}},
        {"set focus", XIM_SET_IC_FOCUS, Ids(big, c, ic), {}},
        {"unset focus", XIM_UNSET_IC_FOCUS, Ids(big, c, ic), {}},
        {"set values",
         XIM_SET_IC_VALUES,
         WireBytes(big).u16(c).u16(ic).u16(0).zeros(2).bytes(),
         {Header(big, XIM_SET_IC_VALUES_REPLY, Ids(big, c, ic))}},
        {"get im values",
         XIM_GET_IM_VALUES,
         WireBytes(big).u16(c).u16(4).u16(Quark("queryInputStyle")).u16(999).bytes(),
         {Header(big, XIM_GET_IM_VALUES_REPLY,
                 WireBytes(big)
                     .u16(c)
                     .u16(12)
                     .u16(Quark("queryInputStyle"))
                     .u16(8)
                     .u16(1)
                     .zeros(2)
                     .u32(0x404)
                     .bytes())}},
        {"query all extensions",
         XIM_QUERY_EXTENSION,
         Str8List(big, c, {}),
         {Header(big, XIM_QUERY_EXTENSION_REPLY,
                 WireBytes(big)
                     .u16(c)
                     .u16(72)
                     .u8(128)
                     .u8(51)
                     .u16(12)
                     .str("XIM_EXT_MOVE")
                     .u8(128)
                     .u8(48)
                     .u16(22)
                     .str("XIM_EXT_SET_EVENT_MASK")
                     .zeros(2)
                     .u8(128)
                     .u8(50)
                     .u16(24)
                     .str("XIM_EXT_FORWARD_KEYEVENT")
                     .bytes())}},
        {"query one extension",
         XIM_QUERY_EXTENSION,
         Str8List(big, c, {"XIM_EXT_MOVE", "nope"}),
         {Header(
             big, XIM_QUERY_EXTENSION_REPLY,
             WireBytes(big).u16(c).u16(16).u8(128).u8(51).u16(12).str("XIM_EXT_MOVE").bytes())}},
        {"destroy",
         XIM_DESTROY_IC,
         Ids(big, c, ic),
         {Header(big, XIM_DESTROY_IC_REPLY, Ids(big, c, ic))}},
        {"disconnect", XIM_DISCONNECT, {}, {Header(big, XIM_DISCONNECT_REPLY, {})}},
    };
    // g_world.sent is cleared before each request, so only the messages that request caused are
    // compared, byte for byte and in order.
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      g_world.sent.clear();
      m_server.Deliver(c, k.major, 0, k.body);
      std::vector<std::vector<uint8_t>> got;
      for (const ximtest::Sent& m : g_world.sent) got.push_back(m.bytes);
      EXPECT_EQ(got, k.want);
    }
    // After the disconnect case the connection's client record must be gone from the core.
    EXPECT_EQ(_Xi18nFindClient(m_server.Core(), c), nullptr);
  }
}

// The log shows the handler call first, then two sends. The trigger-key registration must go out
// before the open reply.
TEST_F(Handlers, OpenRegistersTriggerKeysThenListsTheAttributes) {
  for (const char order : std::string(kOrders)) {
    SCOPED_TRACE(order);
    const bool big = order == 'B';
    const uint16_t c = m_server.Connect(order);
    g_world.sent.clear();
    g_world.log.clear();
    m_server.Deliver(c, XIM_OPEN, 0, WireBytes(big).u8(9).str("zh_CN.GBK").zeros(2).bytes());
    ASSERT_EQ(g_world.log, (std::vector<std::string>{"handler 30", "send 34", "send 31"}));
    EXPECT_EQ(g_world.names[0], std::vector<std::string>{"zh_CN.GBK"});
    // 31 keys of three words after the id, padding and the list's length.
    EXPECT_EQ(g_world.sent[0].bytes.size(), 4u + 8 + 31 * 12 + 4);
    const std::vector<uint8_t> reply = g_world.sent[1].Body();
    // The IM attribute list holds one entry: id, type 10, name length 15, the name and 3 padding
    // bytes. That is 6+15 = 21 padded to 24, which is the list length given first.
    const std::vector<uint8_t> head = WireBytes(big)
                                          .u16(c)
                                          .u16(24)
                                          .u16(Quark("queryInputStyle"))
                                          .u16(10)
                                          .u16(15)
                                          .str("queryInputStyle")
                                          .zeros(3)
                                          .bytes();
    ASSERT_GT(reply.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.begin() + head.size()), head);
    // The IC list: 18 attributes, the first "inputStyle" of type CARD32.
    const std::vector<uint8_t> first =
        WireBytes(big).zeros(4).u16(Quark("inputStyle")).u16(3).u16(10).str("inputStyle").bytes();
    // After the IM list come 4 bytes of IC list length and padding. The first IC entry's 6-byte
    // head and 10-byte name are compared without the leading four zero bytes of the expected
    // buffer.
    EXPECT_EQ(std::vector<uint8_t>(reply.begin() + head.size() + 4,
                                   reply.begin() + head.size() + 4 + 6 + 10),
              std::vector<uint8_t>(first.begin() + 4, first.end()));
    int nIC = 0;
    // Each IC entry is a 6-byte head whose name length sits at bytes 4 and 5, then the name,
    // padded to four. "inputStyle" takes 6+10 = 16 bytes with no padding. The walk counts entries
    // until fewer than 6 bytes remain.
    for (size_t off = head.size() + 4; off + 6 <= reply.size(); ++nIC) {
      const size_t len =
          big ? (reply[off + 4] << 8 | reply[off + 5]) : (reply[off + 5] << 8 | reply[off + 4]);
      off += 6 + len + (4 - (6 + len) % 4) % 4;
    }
    EXPECT_EQ(nIC, 18);
  }
}

// Without a match the reply names the client's first encoding, never -1.
TEST_F(Handlers, EncodingNegotiationPicksCompoundTextOrTheFirstName) {
  // want is the index of the chosen name in the client's list: COMPOUND_TEXT's position when it is
  // among the first ten names, else 0.
  struct Case {
    std::vector<std::string> names;
    int16_t want;
  } cases[] = {
      {{"STRING", "COMPOUND_TEXT"}, 1},
      {{"COMPOUND_TEXT"}, 0},
      {{"STRING"}, 0},
      {{"STRING", "UTF-8"}, 0},
      {{}, 0},
      // Only the first ten names are looked at.
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "COMPOUND_TEXT"}, 0},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "COMPOUND_TEXT"}, 9},
  };
  for (const char order : std::string(kOrders)) {
    const bool big = order == 'B';
    const uint16_t c = m_server.Connect(order);
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << order << " " << k.names.size() << " names");
      std::vector<uint8_t> body = Str8List(big, c, k.names);
      // After the names comes the encoding-info list (byte length 8, padding, one 2-byte entry
      // "xx" and padding), so the handler has to step over the whole name list correctly.
      const std::vector<uint8_t> info =
          WireBytes(big).u16(8).zeros(2).u16(2).str("xx").zeros(2).bytes();
      body.insert(body.end(), info.begin(), info.end());
      g_world.sent.clear();
      m_server.Deliver(c, XIM_ENCODING_NEGOTIATION, 0, body);
      // Each negotiation gets exactly one reply, with category 0 and the chosen index.
      ASSERT_EQ(g_world.sent.size(), 1u);
      EXPECT_EQ(
          g_world.sent[0].bytes,
          Header(big, XIM_ENCODING_NEGOTIATION_REPLY,
                 WireBytes(big).u16(c).u16(0).u16(static_cast<uint16_t>(k.want)).zeros(2).bytes()));
    }
  }
}

// Forwarding starts before the reply, so that a client reads the event mask
// while it waits for the reply and forwards the keys queued behind the
// trigger.
TEST_F(Handlers, TriggerNotifyStartsForwardingAndRepliesBeforeTheApplicationHearsIt) {
  // Runs on a big-endian connection. The index counts 32-bit words, three per key, so 3 is the
  // second key, 90 is the 31st, and 93 is already past the list.
  const uint16_t c = m_server.Connect('B');
  const uint16_t ic = Create(m_server, c, true);
  struct Case {
    uint32_t flag, index;
    std::vector<std::string> log;
  } const cases[] = {
      {0, 3, {"send 37", "send 36", "handler 35"}},       // 'b'
      {0, 30 * 3, {"send 37", "send 36", "handler 35"}},  // F10, the last key
      {0, 31 * 3, {"send 20"}},                           // past the list
      {0, 0xffffffffu, {"send 20"}},
      {1, 0, {"send 20"}},  // no off keys
      {7, 0, {"send 20"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.flag << " " << k.index);
    g_world.log.clear();
    g_world.sent.clear();
    m_server.Deliver(c, XIM_TRIGGER_NOTIFY, 0,
                     WireBytes(true).u16(c).u16(ic).u32(k.flag).u32(k.index).u32(3).bytes());
    EXPECT_EQ(g_world.log, k.log);
    if (k.log.size() == 3) {
      EXPECT_EQ(
          g_world.sent[0].bytes,
          Header(true, XIM_SET_EVENT_MASK, WireBytes(true).u16(c).u16(ic).u32(3).u32(~3u).bytes()));
      // The handler gets the key index unchanged.
      EXPECT_EQ(g_world.calls.back().triggernotify.key_index, k.index);
    }
  }
}

// ---- attributes ----

TEST_F(Handlers, NestedCreateReachesTheStoreInEitherByteOrder) {
  for (const char order : std::string(kOrders)) {
    SCOPED_TRACE(order);
    const bool big = order == 'B';
    const uint16_t c = m_server.Connect(order);
    // names is cleared so that back() holds the attribute names of this create only. Members of
    // the preedit list carry the "pre:" prefix and top-level ones "ic:".
    g_world.names.clear();
    const uint16_t id = Create(m_server, c, big);
    ASSERT_NE(id, 0);
    EXPECT_EQ(g_world.names.back(),
              (std::vector<std::string>{"ic:inputStyle", "ic:clientWindow", "ic:focusWindow",
                                        "pre:spotLocation", "pre:fontSet"}));
    // FindIC looks the context up in the glue's own store, so the checks below read what the
    // handler stored and not what the reply said.
    const IC* rec = FindIC(id);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->connect_id, c);
    EXPECT_EQ(rec->input_style, 0x404u);
    EXPECT_EQ(rec->client_win, 0x1234567u);
    EXPECT_EQ(rec->focus_win, 0x89abcdefu);  // widened, never sign-extended
    EXPECT_EQ(rec->pre_attr.spot_location.x, 10);
    EXPECT_EQ(rec->pre_attr.spot_location.y, 20);
    ASSERT_NE(rec->pre_attr.base_font, nullptr);
    EXPECT_STREQ(rec->pre_attr.base_font, "-misc-fixed-*");
  }
}

TEST_F(Handlers, NestedGetAnswersKnownIdsInTheClientsOrder) {
  for (const char order : std::string(kOrders)) {
    SCOPED_TRACE(order);
    const bool big = order == 'B';
    const uint16_t c = m_server.Connect(order);
    const uint16_t ic = Create(m_server, c, big);
    // A line space the client sets is not what it reads back.
    WireBytes pre(big);
    // Line space 12 is set first, and the reply built below expects 18 back for it.
    Attribute(pre, Quark("lineSpace"), U32(big, 12));
    WireBytes set(big);
    Attribute(set, Quark("preeditAttributes"), pre.bytes());
    WireBytes setBody(big);
    setBody.u16(c)
        .u16(ic)
        .u16(static_cast<uint32_t>(set.size()))
        .zeros(2)
        .str(std::string(set.bytes().begin(), set.bytes().end()));
    m_server.Deliver(c, XIM_SET_IC_VALUES, 0, setBody.bytes());

    g_world.sent.clear();
    const uint16_t sep = Quark("separatorofNestedList");
    // The request asks for preedit members spotLocation and lineSpace, then the separator that
    // ends the nested list, then filterEvents, and an unknown id 999 that gets no answer.
    m_server.Deliver(c, XIM_GET_IC_VALUES, 0,
                     GetBody(big, c, ic,
                             {Quark("preeditAttributes"), Quark("spotLocation"), Quark("lineSpace"),
                              sep, Quark("filterEvents"), 999}));
    // The expected reply below is compared as a whole message, including the order of its entries
    // and the values 10,20, 18 and 3.
    WireBytes members(big);
    Attribute(members, Quark("spotLocation"), WireBytes(big).u16(10).u16(20).bytes());
    Attribute(members, Quark("lineSpace"), U32(big, 18));
    WireBytes attrs(big);
    Attribute(attrs, sep, {});
    Attribute(attrs, Quark("filterEvents"), U32(big, 3));
    Attribute(attrs, Quark("preeditAttributes"), members.bytes());
    WireBytes body(big);
    body.u16(c)
        .u16(ic)
        .u16(static_cast<uint32_t>(attrs.size()))
        .zeros(2)
        .str(std::string(attrs.bytes().begin(), attrs.bytes().end()));
    ASSERT_EQ(g_world.sent.size(), 1u);
    EXPECT_EQ(g_world.sent[0].bytes, Header(big, XIM_GET_IC_VALUES_REPLY, body.bytes()));
  }
}

TEST_F(Handlers, GetOfAFontSetNeverGivenAnswersAnEmptyName) {
  const uint16_t c = m_server.Connect('l');
  // A create with an empty attribute list, so the context has no font set at all.
  m_server.Deliver(c, XIM_CREATE_IC, 0, WireBytes(false).u16(c).u16(0).bytes());
  // The new context is taken from the head of ic_list instead of from the reply.
  ASSERT_NE(ic_list, nullptr);
  const uint16_t ic = ic_list->id;
  g_world.sent.clear();
  m_server.Deliver(
      c, XIM_GET_IC_VALUES, 0,
      GetBody(false, c, ic, {Quark("statusAttributes"), Quark("fontSet"), Quark("area")}));
  WireBytes members(false);
  // A font set that was never given comes back as a zero name length plus padding, and the area as
  // eight zero bytes.
  Attribute(members, Quark("fontSet"), WireBytes(false).u16(0).zeros(2).bytes());
  Attribute(members, Quark("area"), WireBytes(false).zeros(8).bytes());
  WireBytes attrs(false);
  Attribute(attrs, Quark("statusAttributes"), members.bytes());
  ASSERT_EQ(g_world.sent.size(), 1u);
  EXPECT_EQ(g_world.sent[0].Body(),
            WireBytes(false)
                .u16(c)
                .u16(ic)
                .u16(static_cast<uint32_t>(attrs.size()))
                .zeros(2)
                .str(std::string(attrs.bytes().begin(), attrs.bytes().end()))
                .bytes());
}

// ---- key events and the sync queue ----

TEST_F(Handlers, KeysWaitForTheSyncReplyAndStopWhenOneGoesBack) {
  for (const char order : std::string(kOrders)) {
    SCOPED_TRACE(order);
    const bool big = order == 'B';
    const uint16_t c = m_server.Connect(order);
    const uint16_t ic = Create(m_server, c, big);
    // forward returns what Deliver returns: 1 when the key reached the handler, 0 when it was
    // queued behind the sync wait.
    auto forward = [&](uint8_t key) {
      return m_server.Deliver(c, XIM_FORWARD_EVENT, 0, ForwardBody(big, c, ic, key));
    };
    auto keysSeen = [&] {
      std::string s;
      for (const IMProtocol& p : g_world.calls) {
        if (p.major_code == XIM_FORWARD_EVENT)
          s += static_cast<char>(p.forwardevent.event.xkey.keycode);
      }
      return s;
    };
    // calls is cleared so that keysSeen lists only the keys forwarded by this order's connection.
    g_world.calls.clear();
    g_world.sendBack = 1;  // 'A' goes back: the client must now answer
    EXPECT_EQ(forward('A'), 1);
    Xi18nClient* client = _Xi18nFindClient(m_server.Core(), c);
    ASSERT_EQ(client->sync, 1);
    EXPECT_EQ(forward('B'), 0);  // queued: the queue owns the message
    EXPECT_EQ(forward('C'), 0);
    EXPECT_EQ(forward('D'), 0);
    EXPECT_EQ(keysSeen(), "A");
    g_world.sendBack = 1;  // 'B' goes back as well: C and D keep waiting
    // Each sync reply releases queued keys in order until one more goes back. 'B' goes back, so
    // sync is set again and C and D stay queued.
    m_server.Deliver(c, XIM_SYNC_REPLY, 0, Ids(big, c, ic));
    EXPECT_EQ(keysSeen(), "AB");
    EXPECT_EQ(client->sync, 1);
    // With sendBack at 0, C and D are both used, sync drops to 0 and the queue is emptied.
    m_server.Deliver(c, XIM_SYNC_REPLY, 0, Ids(big, c, ic));
    EXPECT_EQ(keysSeen(), "ABCD");
    EXPECT_EQ(client->sync, 0);
    EXPECT_EQ(client->pending, nullptr);
    // The key that went back is the client's own, in its byte order.
    const ximtest::Sent& back = g_world.sent.back();
    EXPECT_EQ(back.Major(), XIM_FORWARD_EVENT);
    const std::vector<uint8_t> wantEvent = WireKey(big, KeyPress, 'B', 'B');
    const std::vector<uint8_t> body = back.Body();
    // 8 bytes of ids, flag and serial, then the 32-byte event. Bytes 8 and 9 are its type and
    // keycode, and bytes 20 to 23 are the event window.
    ASSERT_EQ(body.size(), 40u);
    EXPECT_EQ(body[8], KeyPress);
    EXPECT_EQ(body[9], 'B');
    EXPECT_EQ(std::vector<uint8_t>(body.begin() + 8 + 12, body.begin() + 8 + 16),
              std::vector<uint8_t>(wantEvent.begin() + 12, wantEvent.begin() + 16));  // window
  }
}

TEST_F(Handlers, DisconnectFreesTheQueueAndTheConnectionsContextsOnly) {
  // Two connections in different byte orders. Connection a has two contexts and b has one.
  const uint16_t a = m_server.Connect('l'), b = m_server.Connect('B');
  const uint16_t a1 = Create(m_server, a, false), a2 = Create(m_server, a, false);
  const uint16_t b1 = Create(m_server, b, true);
  // 'x' goes back, so a waits for a sync reply and 'y' stays queued, giving the disconnect a
  // non-empty queue to free.
  g_world.sendBack = 1;
  m_server.Deliver(a, XIM_FORWARD_EVENT, 0, ForwardBody(false, a, a1, 'x'));
  EXPECT_EQ(m_server.Deliver(a, XIM_FORWARD_EVENT, 0, ForwardBody(false, a, a1, 'y')), 0);
  g_world.log.clear();
  m_server.Deliver(a, XIM_DISCONNECT, 0, {});
  // The disconnect reply goes out before the handler runs, and the connection's cleanup comes
  // last.
  EXPECT_EQ(g_world.log,
            (std::vector<std::string>{"send 4", "handler 3", "disconnect " + std::to_string(a)}));
  EXPECT_EQ(FindIC(a1), nullptr);
  EXPECT_EQ(FindIC(a2), nullptr);
  EXPECT_NE(FindIC(b1), nullptr);
  EXPECT_EQ(_Xi18nFindClient(m_server.Core(), a), nullptr);
  // A late message for the gone connection is dropped.
  g_world.log.clear();
  m_server.Deliver(a, XIM_SYNC_REPLY, 0, Ids(false, a, a1));
  EXPECT_TRUE(g_world.log.empty());
  // The other client still works.
  g_world.sent.clear();
  m_server.Deliver(b, XIM_DESTROY_IC, 0, Ids(true, b, b1));
  ASSERT_EQ(g_world.sent.size(), 1u);
  EXPECT_EQ(g_world.sent[0].Major(), XIM_DESTROY_IC_REPLY);
}

// kvr answers every request that names a context, also one that is unknown
// or another connection's (a client waiting for its reply would otherwise
// wait for ever); such a request changes and tells nothing of the context.
TEST_F(Handlers, UnknownOrForeignContextIdsAreAnsweredAndChangeNothing) {
  // Connection b sends to an id that was never made (mine + 100) and then to a's context. Both
  // passes must leave a's context as it was.
  const uint16_t a = m_server.Connect('l'), b = m_server.Connect('l');
  const uint16_t mine = Create(m_server, a, false);
  const uint16_t pre = Quark("preeditAttributes"), spot = Quark("spotLocation");
  for (const uint16_t ic : {static_cast<uint16_t>(mine + 100), mine}) {
    SCOPED_TRACE(ic);
    g_world.sent.clear();
    m_server.Deliver(b, XIM_DESTROY_IC, 0, Ids(false, b, ic));
    WireBytes moved(false);
    // A spot of 30,40 as two little-endian CARD16 values, which the context must not take from b.
    Attribute(moved, spot, {30, 0, 40, 0});
    WireBytes list(false);
    Attribute(list, pre, moved.bytes());
    m_server.Deliver(b, XIM_SET_IC_VALUES, 0,
                     WireBytes(false)
                         .u16(b)
                         .u16(ic)
                         .u16(static_cast<uint32_t>(list.size()))
                         .zeros(2)
                         .str(std::string(list.bytes().begin(), list.bytes().end()))
                         .bytes());
    m_server.Deliver(b, XIM_GET_IC_VALUES, 0, GetBody(false, b, ic, {Quark("filterEvents")}));
    // Each of the three requests is answered even though the context is unknown or foreign.
    ASSERT_EQ(g_world.sent.size(), 3u);
    EXPECT_EQ(g_world.sent[0].bytes, Header(false, XIM_DESTROY_IC_REPLY, Ids(false, b, ic)));
    EXPECT_EQ(g_world.sent[1].bytes, Header(false, XIM_SET_IC_VALUES_REPLY, Ids(false, b, ic)));
    // The asked attribute comes back empty.
    EXPECT_EQ(g_world.sent[2].bytes, Header(false, XIM_GET_IC_VALUES_REPLY,
                                            WireBytes(false)
                                                .u16(b)
                                                .u16(ic)
                                                .u16(4)
                                                .zeros(2)
                                                .u16(Quark("filterEvents"))
                                                .u16(0)
                                                .bytes()));
  }
  // a's context survived b's destroy, kept its owner, and still has the spot from its create.
  const IC* rec = FindIC(mine);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->connect_id, a);
  EXPECT_EQ(rec->pre_attr.spot_location.x, 10);
  EXPECT_EQ(rec->pre_attr.spot_location.y, 20);
}

TEST_F(Handlers, ExtensionKeyEventsAndMoves) {
  const uint16_t c = m_server.Connect('B');
  g_world.calls.clear();
  g_world.sent.clear();
  // The extended key event body: connection id, context id, a zero flag, serial 77, type, keycode
  // 38, state 4, time 1234 and window 0x400009.
  m_server.Deliver(c, XIM_EXTENSION, XIM_EXT_FORWARD_KEYEVENT,
                   WireBytes(true)
                       .u16(c)
                       .u16(1)
                       .u16(0)
                       .u16(77)
                       .u8(KeyPress)
                       .u8(38)
                       .u16(4)
                       .u32(1234)
                       .u32(0x400009)
                       .bytes());
  m_server.Deliver(c, XIM_EXTENSION, XIM_EXT_FORWARD_KEYEVENT,
                   WireBytes(true)
                       .u16(c)
                       .u16(1)
                       .u16(0)
                       .u16(78)
                       .u8(KeyRelease)
                       .u8(38)
                       .u16(4)
                       .u32(1234)
                       .u32(0x400009)
                       .bytes());
  // 0xfffe is read as a signed 16-bit x, giving -2, with y 9.
  m_server.Deliver(c, XIM_EXTENSION, XIM_EXT_MOVE,
                   WireBytes(true).u16(c).u16(1).u16(0xfffe).u16(9).bytes());
  // The press and the move reach the handler, the release does not, and the only message sent is
  // an error.
  ASSERT_EQ(g_world.calls.size(), 2u);
  const XKeyEvent& k = g_world.calls[0].forwardevent.event.xkey;
  EXPECT_EQ(g_world.calls[0].major_code, XIM_EXTENSION);
  EXPECT_EQ(k.type, KeyPress);
  EXPECT_EQ(k.keycode, 38u);
  EXPECT_EQ(k.serial, 77u);
  EXPECT_EQ(k.window, 0x400009u);
  // The key event rebuilt from the extension message is marked as a sent event.
  EXPECT_TRUE(k.send_event);
  EXPECT_EQ(g_world.calls[1].extmove.x, -2);
  EXPECT_EQ(g_world.calls[1].extmove.y, 9);
  ASSERT_EQ(g_world.sent.size(), 1u);
  EXPECT_EQ(g_world.sent[0].Major(), XIM_ERROR);
}

TEST_F(Handlers, WithoutTriggerKeysACreatedContextForwardsAtOnce) {
  // A second server opened without trigger keys, so no trigger notify is needed before keys are
  // forwarded.
  ServerCore plain(KVRProtoHandler, TestDisplay());
  ASSERT_TRUE(plain.Open(false));
  const uint16_t c = plain.Connect('l');
  g_world.sent.clear();
  const uint16_t ic = Create(plain, c, false);
  // The create reply and then the event mask, both sent on this create alone.
  ASSERT_EQ(g_world.sent.size(), 2u);
  EXPECT_EQ(g_world.sent[1].bytes, Header(false, XIM_SET_EVENT_MASK,
                                          WireBytes(false).u16(c).u16(ic).u32(3).u32(~3u).bytes()));
}

// While Chinese input is on, a context forwards its keys from its making
// (the mask right after the reply that names it), or from its focus-in
// when it was made before; and the context with the focus when Chinese
// input goes on. A context that forwards already is not told again.
TEST_F(Handlers, InChineseInputEveryContextForwardsFromItsMakingOrItsFocus) {
  const uint16_t c = m_server.Connect('l');
  auto mask = [&](uint16_t ic) {
    return Header(false, XIM_SET_EVENT_MASK,
                  WireBytes(false).u16(c).u16(ic).u32(3).u32(~3u).bytes());
  };
  auto majors = [] {
    std::vector<uint8_t> m;
    for (const ximtest::Sent& s : g_world.sent) m.push_back(s.Major());
    return m;
  };
  // Chinese input: the reply, then the mask.
  g_world.sent.clear();
  const uint16_t made = Create(m_server, c, false);
  ASSERT_EQ(g_world.sent.size(), 2u);
  EXPECT_EQ(g_world.sent[0].Major(), XIM_CREATE_IC_REPLY);
  EXPECT_EQ(g_world.sent[1].bytes, mask(made));
  g_world.sent.clear();
  m_server.Deliver(c, XIM_SET_IC_FOCUS, 0, Ids(false, c, made));
  // The context already forwards, so its focus-in sends nothing.
  EXPECT_EQ(majors(), std::vector<uint8_t>{});

  // English input: the reply alone, and nothing at the focus-in.
  cfgInputManager.InputMode = kEnglishInput;
  g_world.sent.clear();
  const uint16_t before = Create(m_server, c, false);
  m_server.Deliver(c, XIM_SET_IC_FOCUS, 0, Ids(false, c, before));
  EXPECT_EQ(majors(), std::vector<uint8_t>{XIM_CREATE_IC_REPLY});
  // Chinese input goes on while it has the focus: it forwards from now on.
  cfgInputManager.InputMode = kChineseInput;
  g_world.sent.clear();
  // XimChineseInputOn works through the global ims, which is pointed at this server only for the
  // call and cleared afterwards.
  ims = m_server.Ims();
  XimChineseInputOn();
  ims = nullptr;
  ASSERT_EQ(g_world.sent.size(), 1u);
  EXPECT_EQ(g_world.sent[0].bytes, mask(before));

  // Made in English input, focused once Chinese input is on.
  cfgInputManager.InputMode = kEnglishInput;
  const uint16_t later = Create(m_server, c, false);
  // Focus moves off 'before' first, so the later focus-in is the one for 'later'.
  m_server.Deliver(c, XIM_UNSET_IC_FOCUS, 0, Ids(false, c, before));
  cfgInputManager.InputMode = kChineseInput;
  g_world.sent.clear();
  m_server.Deliver(c, XIM_SET_IC_FOCUS, 0, Ids(false, c, later));
  ASSERT_EQ(g_world.sent.size(), 1u);
  EXPECT_EQ(g_world.sent[0].bytes, mask(later));
  // A focus-in of a context of another connection, or of none, tells no one.
  const uint16_t other = m_server.Connect('l');
  g_world.sent.clear();
  // The foreign context is made in English input, so its create sends no mask, and the clear after
  // it drops the create reply.
  cfgInputManager.InputMode = kEnglishInput;
  const uint16_t foreign = Create(m_server, other, false);
  cfgInputManager.InputMode = kChineseInput;
  g_world.sent.clear();
  m_server.Deliver(c, XIM_SET_IC_FOCUS, 0, Ids(false, c, foreign));
  // 999 names no context at all.
  m_server.Deliver(c, XIM_SET_IC_FOCUS, 0, Ids(false, c, 999));
  EXPECT_EQ(majors(), std::vector<uint8_t>{});
}

// ---- hostile messages ----

std::vector<uint8_t> CreateWith(bool big, uint16_t im, const std::vector<uint8_t>& attrs,
                                int claimed = -1) {
  // claimed replaces the real attribute list length in the body, so a body can give a length
  // larger than what follows.
  WireBytes w(big);
  w.u16(im).u16(static_cast<uint32_t>(claimed < 0 ? attrs.size() : claimed));
  std::vector<uint8_t> out = w.bytes();
  out.insert(out.end(), attrs.begin(), attrs.end());
  return out;
}

// Concatenates encoded attributes. A result can be passed as another attribute's value to build
// nested lists.
std::vector<uint8_t> Raw(std::initializer_list<std::pair<uint16_t, std::vector<uint8_t>>> attrs,
                         bool big = false) {
  WireBytes w(big);
  for (const auto& a : attrs) Attribute(w, a.first, a.second);
  return w.bytes();
}

TEST_F(Handlers, MalformedMessagesAreRefusedAndTheNextSessionWorks) {
  const uint16_t c = m_server.Connect('l');
  const uint16_t style = Quark("inputStyle"), font = Quark("fontSet"),
                 pre = Quark("preeditAttributes");
  // Seventy inputStyle entries and seventy filterEvents ids. The table below expects the handler
  // to see only 64 of either.
  std::vector<uint8_t> manyAttrs;
  for (int i = 0; i < 70; ++i) {
    const std::vector<uint8_t> one = Raw({{style, U32(false, static_cast<uint32_t>(i))}});
    manyAttrs.insert(manyAttrs.end(), one.begin(), one.end());
  }
  std::vector<uint16_t> manyIds(70, Quark("filterEvents"));
  // A live context for the get requests that must still be answered.
  const uint16_t live = Create(m_server, c, false);
  struct Case {
    const char* what;
    uint8_t major, minor;
    std::vector<uint8_t> body;
    std::vector<std::string> names;  // what the handler saw; "-" when not called
    std::vector<uint8_t> replies;    // majors sent (a context made in Chinese input is
                                     // told to forward its keys)
  } const cases[] = {
      {"open locale longer than the body", XIM_OPEN, 0, {200, 'z', 'h', 0}, {"-"}, {}},
      {"open without a body", XIM_OPEN, 0, {}, {"-"}, {}},
      {"create list longer than the body",
       XIM_CREATE_IC,
       0,
       CreateWith(false, c, Raw({{style, U32(false, 1)}}), 400),
       {"-"},
       {}},
      {"create value longer than the list",
       XIM_CREATE_IC,
       0,
       CreateWith(false, c, WireBytes(false).u16(style).u16(300).u32(1).bytes()),
       {"-"},
       {}},
      {"CARD32 of two bytes",
       XIM_CREATE_IC,
       0,
       CreateWith(false, c, Raw({{style, {1, 2}}})),
       {},
       {XIM_CREATE_IC_REPLY, XIM_SET_EVENT_MASK}},
      {"font name past its value",
       XIM_CREATE_IC,
       0,
       CreateWith(false, c,
                  Raw({{pre, Raw({{font, WireBytes(false).u16(40).str("abc").bytes()}})}})),
       {},
       {XIM_CREATE_IC_REPLY, XIM_SET_EVENT_MASK}},
      {"nested member overruns its list",
       XIM_CREATE_IC,
       0,
       CreateWith(false, c,
                  Raw({{pre, WireBytes(false)
                                 .u16(Quark("spotLocation"))
                                 .u16(4)
                                 .u16(1)
                                 .u16(2)
                                 .u16(Quark("lineSpace"))
                                 .u16(60)
                                 .u32(5)
                                 .bytes()}})),
       {"pre:spotLocation"},
       {XIM_CREATE_IC_REPLY, XIM_SET_EVENT_MASK}},
      {"nested list inside a nested list",
       XIM_CREATE_IC,
       0,
       CreateWith(false, c,
                  Raw({{pre, Raw({{pre, Raw({{Quark("spotLocation"), {1, 0, 2, 0}}})}})}})),
       {},
       {XIM_CREATE_IC_REPLY, XIM_SET_EVENT_MASK}},
      {"unknown attribute ids",
       XIM_CREATE_IC,
       0,
       CreateWith(false, c, Raw({{999, U32(false, 1)}})),
       {},
       {XIM_CREATE_IC_REPLY, XIM_SET_EVENT_MASK}},
      {"seventy attributes",
       XIM_CREATE_IC,
       0,
       CreateWith(false, c, manyAttrs),
       std::vector<std::string>(64, "ic:inputStyle"),
       {XIM_CREATE_IC_REPLY, XIM_SET_EVENT_MASK}},
      {"get with a truncated id list",
       XIM_GET_IC_VALUES,
       0,
       WireBytes(false).u16(c).u16(1).u16(40).u16(Quark("filterEvents")).bytes(),
       {"-"},
       {}},
      {"get seventy ids",
       XIM_GET_IC_VALUES,
       0,
       GetBody(false, c, live, manyIds),
       std::vector<std::string>(64, "ic:filterEvents"),
       {XIM_GET_IC_VALUES_REPLY}},
      {"short forward event",
       XIM_FORWARD_EVENT,
       0,
       WireBytes(false).u16(c).u16(1).u16(0).u16(0).zeros(8).bytes(),
       {"-"},
       {}},
      {"forward of a motion event",
       XIM_FORWARD_EVENT,
       0,
       ForwardBody(false, c, 1, 'm', MotionNotify),
       {"-"},
       {}},
      {"trigger notify cut short",
       XIM_TRIGGER_NOTIFY,
       0,
       WireBytes(false).u16(c).u16(1).u32(0).bytes(),
       {"-"},
       {}},
      {"encoding names longer than the body",
       XIM_ENCODING_NEGOTIATION,
       0,
       WireBytes(false).u16(c).u16(200).u8(3).str("abc").bytes(),
       {"-"},
       {}},
      {"encoding name past its list",
       XIM_ENCODING_NEGOTIATION,
       0,
       WireBytes(false).u16(c).u16(4).u8(90).str("abc").u16(0).zeros(2).bytes(),
       {"-"},
       {}},
      {"twelve extension names",
       XIM_QUERY_EXTENSION,
       0,
       Str8List(false, c, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "XIM_EXT_MOVE"}),
       {"-"},
       {XIM_QUERY_EXTENSION_REPLY}},
      {"thirty IM value ids",
       XIM_GET_IM_VALUES,
       0,
       GetBody(false, c, 0, std::vector<uint16_t>(30, Quark("queryInputStyle"))),
       {"-"},
       {XIM_GET_IM_VALUES_REPLY}},
      {"ext key event cut short",
       XIM_EXTENSION,
       XIM_EXT_FORWARD_KEYEVENT,
       WireBytes(false).u16(c).u16(1).bytes(),
       {"-"},
       {}},
      {"close without an id", XIM_CLOSE, 0, {}, {"-"}, {}},
      {"connect without a body", XIM_CONNECT, 0, {}, {"-"}, {}},
      {"ignored request", XIM_SET_IM_VALUES, 0, WireBytes(false).u16(c).u16(0).bytes(), {"-"}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    g_world.sent.clear();
    g_world.calls.clear();
    g_world.names.clear();
    m_server.Deliver(c, k.major, k.minor, k.body);
    std::vector<uint8_t> replies;
    for (const ximtest::Sent& m : g_world.sent) replies.push_back(m.Major());
    EXPECT_EQ(replies, k.replies);
    if (k.names == std::vector<std::string>{"-"}) {
      // "-" marks a request that must not reach the handler at all.
      EXPECT_TRUE(g_world.calls.empty());
    } else {
      // Otherwise there is exactly one handler call, whose names are compared in order.
      ASSERT_EQ(g_world.names.size(), 1u);
      EXPECT_EQ(g_world.names[0], k.names);
    }
    // A good session right after: create, set, get, destroy.
    const uint16_t ic = Create(m_server, c, false);
    ASSERT_NE(ic, 0);
    g_world.sent.clear();
    m_server.Deliver(c, XIM_GET_IC_VALUES, 0, GetBody(false, c, ic, {Quark("filterEvents")}));
    m_server.Deliver(c, XIM_DESTROY_IC, 0, Ids(false, c, ic));
    ASSERT_EQ(g_world.sent.size(), 2u);
    // The filterEvents answer: list length 8, made of the id, a value length of 4 and the value 3.
    EXPECT_EQ(g_world.sent[0].Body(), WireBytes(false)
                                          .u16(c)
                                          .u16(ic)
                                          .u16(8)
                                          .zeros(2)
                                          .u16(Quark("filterEvents"))
                                          .u16(4)
                                          .u32(3)
                                          .bytes());
    EXPECT_EQ(g_world.sent[1].Major(), XIM_DESTROY_IC_REPLY);
  }
}

// Set requests and the short requests that name a context: a body that lies
// about its length, a context of another connection, values of the wrong
// size. Whatever is refused, the context keeps what its own client set.
TEST_F(Handlers, HostileSetAndContextRequestsLeaveTheStoredContextAlone) {
  const uint16_t c = m_server.Connect('l'), other = m_server.Connect('B');
  const uint16_t live = Create(m_server, c, false);
  const uint16_t foreign = Create(m_server, other, true);
  ASSERT_NE(live, 0);
  ASSERT_NE(foreign, 0);
  const uint16_t pre = Quark("preeditAttributes"), sts = Quark("statusAttributes");
  const uint16_t spot = Quark("spotLocation"), font = Quark("fontSet");
  // Builds a set body with connection id 1, the context, and either the real or a claimed list
  // length, followed by the list.
  auto set = [](uint16_t ic, const std::vector<uint8_t>& attrs, int claimed = -1) {
    WireBytes w(false);
    w.u16(1).u16(ic).u16(static_cast<uint32_t>(claimed < 0 ? attrs.size() : claimed)).zeros(2);
    std::vector<uint8_t> out = w.bytes();
    out.insert(out.end(), attrs.begin(), attrs.end());
    return out;
  };
  // Moving the spot to 30,40 is the change that every case below must fail to make on the stored
  // contexts.
  const std::vector<uint8_t> newSpot = Raw({{pre, Raw({{spot, {30, 0, 40, 0}}})}});
  struct Case {
    const char* what;
    uint8_t major;
    std::vector<uint8_t> body;
    std::vector<uint8_t> replies;  // majors sent
    // handled means the request reaches the handler once. When it is false, nothing is sent and
    // the handler is not called.
    bool handled;
  } const cases[] = {
      {"set list longer than the body", XIM_SET_IC_VALUES, set(live, newSpot, 200), {}, false},
      {"set without its list length",
       XIM_SET_IC_VALUES,
       WireBytes(false).u16(c).u16(live).bytes(),
       {},
       false},
      {"set on another connection's context",
       XIM_SET_IC_VALUES,
       set(foreign, newSpot),
       {XIM_SET_IC_VALUES_REPLY},
       true},
      {"set on a context never created",
       XIM_SET_IC_VALUES,
       set(999, newSpot),
       {XIM_SET_IC_VALUES_REPLY},
       true},
      {"spot location of two bytes",
       XIM_SET_IC_VALUES,
       set(live, Raw({{pre, Raw({{spot, {30, 0}}})}})),
       {XIM_SET_IC_VALUES_REPLY},
       true},
      {"font name claiming 65535 bytes",
       XIM_SET_IC_VALUES,
       set(live, Raw({{pre, Raw({{font, WireBytes(false).u16(0xffff).str("xyz").bytes()}})}})),
       {XIM_SET_IC_VALUES_REPLY},
       true},
      {"status list holding a preedit list",
       XIM_SET_IC_VALUES,
       set(live, Raw({{sts, Raw({{pre, Raw({{spot, {30, 0, 40, 0}}})}})}})),
       {XIM_SET_IC_VALUES_REPLY},
       true},
      {"nested length past the list",
       XIM_SET_IC_VALUES,
       set(live, WireBytes(false).u16(pre).u16(8).u16(spot).u16(0xfff0).u32(0).bytes()),
       {XIM_SET_IC_VALUES_REPLY},
       true},
      {"destroy of another connection's context",
       XIM_DESTROY_IC,
       Ids(false, c, foreign),
       {XIM_DESTROY_IC_REPLY},
       true},
      {"destroy without a body", XIM_DESTROY_IC, {}, {}, false},
      {"reset without a context id", XIM_RESET_IC, {}, {}, false},
      {"focus without a context id", XIM_SET_IC_FOCUS, {}, {}, false},
      {"unfocus without a context id", XIM_UNSET_IC_FOCUS, {}, {}, false},
      {"preedit start reply cut short", XIM_PREEDIT_START_REPLY, Ids(false, c, live), {}, false},
      {"preedit caret reply cut short", XIM_PREEDIT_CARET_REPLY, Ids(false, c, live), {}, false},
      {"sync reply without a context id", XIM_SYNC_REPLY, {}, {}, false},
      {"ext move cut short", XIM_EXTENSION, Ids(false, c, live), {}, false},
      {"get without a context id", XIM_GET_IC_VALUES, {}, {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    g_world.sent.clear();
    g_world.calls.clear();
    // The extension case is sent with the move minor, so its 4-byte body is too short for a move.
    m_server.Deliver(c, k.major, k.major == XIM_EXTENSION ? XIM_EXT_MOVE : 0, k.body);
    std::vector<uint8_t> replies;
    for (const ximtest::Sent& m : g_world.sent) replies.push_back(m.Major());
    EXPECT_EQ(replies, k.replies);
    EXPECT_EQ(g_world.calls.size(), k.handled ? 1u : 0u);
    // After each case both contexts still have the spot and font from their creates, whether the
    // request was refused, answered without change, or aimed at the other one.
    for (uint16_t id : {live, foreign}) {
      const IC* rec = FindIC(id);
      ASSERT_NE(rec, nullptr) << "context " << id;
      EXPECT_EQ(rec->pre_attr.spot_location.x, 10);
      EXPECT_EQ(rec->pre_attr.spot_location.y, 20);
      ASSERT_NE(rec->pre_attr.base_font, nullptr);
      EXPECT_STREQ(rec->pre_attr.base_font, "-misc-fixed-*");
    }
  }
  // Its own client still moves the spot.
  g_world.sent.clear();
  // The same newSpot that was refused for the other connection and for the unknown id now changes
  // the context when its own client sends it.
  m_server.Deliver(c, XIM_SET_IC_VALUES, 0, set(live, newSpot));
  ASSERT_EQ(g_world.sent.size(), 1u);
  EXPECT_EQ(g_world.sent[0].Major(), XIM_SET_IC_VALUES_REPLY);
  EXPECT_EQ(FindIC(live)->pre_attr.spot_location.x, 30);
  EXPECT_EQ(FindIC(live)->pre_attr.spot_location.y, 40);
}

TEST_F(Handlers, QueuedKeysAreBoundedAndFreedWithTheClient) {
  const uint16_t c = m_server.Connect('l');
  const uint16_t ic = Create(m_server, c, false);
  g_world.sendBack = 1;
  // 'a' goes back, so the client waits for a sync reply and every key after it is queued.
  m_server.Deliver(c, XIM_FORWARD_EVENT, 0, ForwardBody(false, c, ic, 'a'));
  int kept = 0;
  for (int i = 0; i < 300; ++i)
    kept += m_server.Deliver(c, XIM_FORWARD_EVENT, 0, ForwardBody(false, c, ic, 'b')) == 0;
  // Only 256 of the 300 keys are kept. The other 44 get a nonzero return from Deliver and are not
  // queued.
  EXPECT_EQ(kept, 256);
  m_server.Deliver(c, XIM_DISCONNECT, 0, {});  // LeakSanitizer checks the queue went with it
  EXPECT_EQ(_Xi18nFindClient(m_server.Core(), c), nullptr);
}

// ---- callback messages ----

int g_waitedFor = 0;
// Records the reply a callback send would wait for, packed as major << 8 | minor, and reports that
// it arrived.
int FakeWait(XIMS, uint16_t, uint8_t major, uint8_t minor) {
  g_waitedFor = major << 8 | minor;
  return 1;
}

TEST_F(Handlers, CallbackMessagesCarryTheirRecords) {
  const uint16_t c = m_server.Connect('B');
  // The core's wait method is replaced, so a callback that waits for a reply returns at once
  // instead of blocking.
  m_server.Core()->methods.wait = FakeWait;
  char text[] = "ab";
  uint32_t feedback[] = {1, 2, 0};
  // Every expected message starts with connection c and context 7. Setting icid once, through the
  // geometry_callback member, is enough for every record type in the table.
  auto record = [&](int major) {
    IMProtocol p{};
    p.major_code = major;
    p.any.connect_id = c;
    p.geometry_callback.icid = 7;
    return p;
  };
  IMProtocol draw = record(XIM_PREEDIT_DRAW);
  // The draw record goes out as three words 5, 1 and 2, a status word 0, the 2-byte text "ab", a
  // feedback list of 8 bytes with padding, and the feedback values 1 and 2.
  draw.preedit_callback.todo.draw = IMPreeditDrawData{5, 1, 2, 2, text, feedback};
  // A draw with no text and no feedback goes out as zeros with a status word of 3 and two empty
  // lengths.
  IMProtocol emptyDraw = record(XIM_PREEDIT_DRAW);
  IMProtocol caret = record(XIM_PREEDIT_CARET);
  caret.preedit_callback.todo.caret = IMPreeditCaretData{3, 4, 1};
  IMProtocol statusText = record(XIM_STATUS_DRAW);
  // A status text with no feedback list goes out with type 0, the text and a zero feedback length.
  statusText.status_callback.todo.text = IMPreeditDrawData{0, 0, 0, 2, text, nullptr};
  IMProtocol statusBitmap = record(XIM_STATUS_DRAW);
  // Type 1 makes the status draw carry the bitmap value 0x123 in place of text.
  statusBitmap.status_callback.type = 1;
  statusBitmap.status_callback.todo.bitmap = 0x123;
  IMProtocol conversion = record(XIM_STR_CONVERSION);
  conversion.strconv_callback.position = 9;
  conversion.strconv_callback.direction = 1;
  conversion.strconv_callback.operation = 2;
  const std::vector<uint8_t> ids = Ids(true, c, 7);
  auto with = [&](const WireBytes& rest) {
    std::vector<uint8_t> b = ids;
    b.insert(b.end(), rest.bytes().begin(), rest.bytes().end());
    return b;
  };
  struct Case {
    IMProtocol p;
    uint8_t major;
    std::vector<uint8_t> body;
  } const cases[] = {
      {record(XIM_GEOMETRY), XIM_GEOMETRY, ids},
      {record(XIM_PREEDIT_START), XIM_PREEDIT_START, ids},
      {record(XIM_PREEDIT_DONE), XIM_PREEDIT_DONE, ids},
      {record(XIM_STATUS_START), XIM_STATUS_START, ids},
      {record(XIM_STATUS_DONE), XIM_STATUS_DONE, ids},
      {draw, XIM_PREEDIT_DRAW,
       with(WireBytes(true).u32(5).u32(1).u32(2).u32(0).u16(2).str("ab").u16(8).zeros(2).u32(1).u32(
           2))},
      {emptyDraw, XIM_PREEDIT_DRAW,
       with(WireBytes(true).u32(0).u32(0).u32(0).u32(3).u16(0).zeros(2).u16(0).zeros(2))},
      {caret, XIM_PREEDIT_CARET, with(WireBytes(true).u32(3).u32(4).u32(1))},
      {statusText, XIM_STATUS_DRAW,
       with(WireBytes(true).u32(0).u32(2).u16(2).str("ab").u16(0).zeros(2))},
      {statusBitmap, XIM_STATUS_DRAW, with(WireBytes(true).u32(1).u32(0x123))},
      {conversion, XIM_STR_CONVERSION, with(WireBytes(true).u32(9).u32(1).u32(2).u16(0).u16(0))},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.major));
    g_world.sent.clear();
    IMProtocol p = k.p;
    // Each callback record produces exactly one message, built in the connection's big-endian
    // order.
    EXPECT_EQ(IMCallCallback(m_server.Ims(), &p), 1);
    ASSERT_EQ(g_world.sent.size(), 1u);
    EXPECT_EQ(g_world.sent[0].bytes, Header(true, k.major, k.body));
  }
  // The string conversion case is last in the table and leaves the wait set for its reply with
  // minor 0.
  EXPECT_EQ(g_waitedFor, XIM_STR_CONVERSION_REPLY << 8);
  IMProtocol other = record(XIM_COMMIT);
  // A record whose major is not one of the callback messages is refused with 0.
  EXPECT_EQ(IMCallCallback(m_server.Ims(), &other), 0);
}

}  // namespace
