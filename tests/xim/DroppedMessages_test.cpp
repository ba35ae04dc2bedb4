// A client that sends broken messages by the thousand (a fuzzer sent
// 3,500) is said in two lines, not one a message: the connection's first
// dropped message, and how many more followed, when the connection goes
// or the server ends. Each connection counts its own; an id taken again by
// a new connection starts afresh.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/xim/WireBytes.h"
#include "tests/xim/XimHandlers.h"
#include "xim/internal/Xi18nCore.h"

namespace {

using ximtest::ServerCore;
using ximtest::WireBytes;

std::vector<uint8_t> OpenBody() { return WireBytes(false).u8(5).str("zh_CN").zeros(2).bytes(); }

uint16_t Opened(ServerCore& s) {
  const uint16_t id = s.Connect('l');
  s.Deliver(id, XIM_OPEN, 0, OpenBody());
  return id;
}

TEST(DroppedMessages, AConnectionSaysItsFirstAndThenHowManyMore) {
  // Bodies too short for what their headers name.
  const uint8_t kinds[] = {XIM_SYNC_REPLY, XIM_GET_IC_VALUES, XIM_TRIGGER_NOTIFY,
                           XIM_SET_IC_VALUES};
  testing::internal::CaptureStderr();
  uint16_t fuzzer = 0, other = 0, again = 0;
  {
    auto s = std::make_unique<ServerCore>();
    ASSERT_TRUE(s->Open());
    fuzzer = Opened(*s);
    other = Opened(*s);
    for (int i = 0; i < 1000; ++i) s->Deliver(fuzzer, kinds[i % 4], 0, {});
    for (int i = 0; i < 3; ++i) s->Deliver(other, XIM_GET_IC_VALUES, 0, {});
    s->Deliver(fuzzer, XIM_DISCONNECT, 0, {});
    // A new connection under the freed id: its first is said again, and
    // one alone needs no count.
    again = Opened(*s);
    s->Deliver(again, XIM_TRIGGER_NOTIFY, 0, {});
    s->Deliver(again, XIM_DISCONNECT, 0, {});
    // `other` is still connected when the server ends.
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(again, fuzzer);
  const std::string f = "kvr: xim: connection " + std::to_string(fuzzer) + ": ";
  const std::string o = "kvr: xim: connection " + std::to_string(other) + ": ";
  EXPECT_EQ(said, f + "malformed XIM_SYNC_REPLY dropped\n" +          //
                      o + "malformed XIM_GET_IC_VALUES dropped\n" +   //
                      f + "and 999 more dropped\n" +                  //
                      f + "malformed XIM_TRIGGER_NOTIFY dropped\n" +  //
                      o + "and 2 more dropped\n");
}

}  // namespace
