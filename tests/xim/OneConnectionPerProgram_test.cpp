// A program is served through one connection. Xlib runs every instantiate
// callback a program registered each time the server starts, and xterm
// registers one more each time the server ends: at the third start it asked
// for two connections, kept the second, and the forgotten first outlived
// the server's end and sent a trigger to a window that was gone (xterm
// ended on the BadWindow). An XIM_OPEN on a second connection of a program
// whose first connection has made an input context is refused with
// XIM_ERROR; the first connection serves on. Connections of another
// program, of an unknown program, or of a program whose first connection
// has made no context yet, or has gone, open as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/xim/WireBytes.h"
#include "tests/xim/XimHandlers.h"
#include "xim/internal/Xi18nCore.h"

namespace {

using ximtest::Sent;
using ximtest::ServerCore;
using ximtest::WireBytes;

constexpr uint32_t kProgram = 0x400000, kOtherProgram = 0x600000;

std::vector<uint8_t> OpenBody() { return WireBytes(false).u8(5).str("zh_CN").zeros(2).bytes(); }

// XIM_CREATE_IC without attributes.
std::vector<uint8_t> CreateBody(uint16_t im) { return WireBytes(false).u16(im).u16(0).bytes(); }

uint16_t Connect(ServerCore& s, uint32_t peer) {
  const uint16_t id = s.Connect('l');
  _Xi18nFindClient(s.Core(), id)->peer = peer;
  return id;
}

// The major opcode of the last message sent to conn, 0 when none.
uint8_t LastSentTo(uint16_t conn) {
  uint8_t major = 0;
  for (const Sent& m : ximtest::g_world.sent)
    if (m.id == conn) major = m.Major();
  return major;
}

TEST(OneConnectionPerProgram, ASecondConnectionOfAProgramWithAContextIsRefused) {
  enum class First { MadeContext, NoContext, Disconnected };
  struct Case {
    const char* name;
    First first;
    uint32_t secondPeer;
    uint8_t want;  // the answer to the second connection's XIM_OPEN
  } const cases[] = {
      {"same program, first made a context", First::MadeContext, kProgram, XIM_ERROR},
      {"same program, first made no context", First::NoContext, kProgram, XIM_OPEN_REPLY},
      {"same program, first disconnected", First::Disconnected, kProgram, XIM_OPEN_REPLY},
      {"another program", First::MadeContext, kOtherProgram, XIM_OPEN_REPLY},
      {"program unknown", First::MadeContext, 0, XIM_OPEN_REPLY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerCore s;
    ASSERT_TRUE(s.Open());
    const uint16_t first = Connect(s, kProgram);
    s.Deliver(first, XIM_OPEN, 0, OpenBody());
    ASSERT_EQ(LastSentTo(first), XIM_OPEN_REPLY);
    if (c.first != First::NoContext) {
      s.Deliver(first, XIM_CREATE_IC, 0, CreateBody(first));
      ASSERT_EQ(LastSentTo(first), XIM_CREATE_IC_REPLY);
    }
    if (c.first == First::Disconnected) s.Deliver(first, XIM_DISCONNECT, 0, {});

    const uint16_t second = Connect(s, c.secondPeer);
    const size_t handlerCalls = ximtest::g_world.calls.size();
    s.Deliver(second, XIM_OPEN, 0, OpenBody());
    EXPECT_EQ(LastSentTo(second), c.want);
    if (c.want != XIM_ERROR) continue;
    // Refused before the application heard of it, with a whole XIM_ERROR:
    // no ids valid, BadSomething, a detail text.
    EXPECT_EQ(ximtest::g_world.calls.size(), handlerCalls);
    const std::vector<uint8_t> body = ximtest::g_world.sent.back().Body();
    ASSERT_GE(body.size(), 12u);
    EXPECT_EQ(body[4] | body[5] << 8, 0) << "flag";
    EXPECT_EQ(body[6] | body[7] << 8, 999) << "error code";
    const size_t detail = static_cast<size_t>(body[8] | body[9] << 8);
    ASSERT_GE(body.size(), 12 + detail);
    EXPECT_EQ(body.size() % 4, 0u);
    // The first connection still serves its program.
    s.Deliver(first, XIM_CREATE_IC, 0, CreateBody(first));
    EXPECT_EQ(LastSentTo(first), XIM_CREATE_IC_REPLY);
  }
}

// xterm asks for one more connection at each restart of the server: at the
// k-th, k - 1 of them are refused. They are said in one line, not one
// each (66 lines over 12 restarts); a program whose first connection went
// and came back new is said again, once.
TEST(OneConnectionPerProgram, TheRefusalsOfAProgramAreSaidOnce) {
  ServerCore s;
  ASSERT_TRUE(s.Open());
  testing::internal::CaptureStderr();
  for (int serving = 0; serving < 2; ++serving) {
    const uint16_t first = Connect(s, kProgram);
    s.Deliver(first, XIM_OPEN, 0, OpenBody());
    s.Deliver(first, XIM_CREATE_IC, 0, CreateBody(first));
    for (int i = 0; i < 5; ++i) {
      const uint16_t extra = Connect(s, kProgram);
      s.Deliver(extra, XIM_OPEN, 0, OpenBody());
      EXPECT_EQ(LastSentTo(extra), XIM_ERROR) << i;
      s.Deliver(extra, XIM_DISCONNECT, 0, {});
    }
    s.Deliver(first, XIM_DISCONNECT, 0, {});
  }
  const std::string said = testing::internal::GetCapturedStderr();
  size_t lines = 0;
  for (size_t at = said.find("refused"); at != std::string::npos; at = said.find("refused", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u) << said;
}

}  // namespace
