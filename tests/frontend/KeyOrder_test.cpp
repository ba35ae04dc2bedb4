// The order kvr takes several clients' keys in when the focus moves from
// one to another faster than their keys arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Xlib after gtest (its None is a macro).
#include "frontend/internal/KeyOrder.h"

namespace {

using keyorder::Context;
using keyorder::KeyOrder;

IMForwardEventStruct Key(uint16_t connect, unsigned keycode) {
  IMForwardEventStruct k{};
  k.connect_id = connect;
  k.icid = connect;  // one context a client
  k.event.xkey.keycode = keycode;
  return k;
}

// Steps: "+N" client N says its context gained the focus, "-N" lost it,
// "xN" client N is gone, "hN" client N may still have keys on their way
// (it says when it loses the focus, or has keys half typed), "cN" it may
// not, "kN.C" a key C of client N arrives, "stop" kvr waits no
// longer. What the keys taken give is the order keys reach the
// engine: a key taken at once, or the keys let go after a step.
struct Case {
  const char* name;
  std::vector<std::string> steps;
  std::vector<unsigned> taken;  // keycodes in the order the engine gets them
};

class KeyOrderCase : public testing::TestWithParam<Case> {};

TEST_P(KeyOrderCase, KeysReachTheEngineInTheOrderTheyWereTyped) {
  KeyOrder order;
  std::vector<unsigned> taken;
  std::vector<uint16_t> halfTyped;
  const KeyOrder::Typing typing = [&](Context c) {
    return std::find(halfTyped.begin(), halfTyped.end(), c.connect) != halfTyped.end();
  };
  auto letGo = [&] {
    for (const IMForwardEventStruct& k : order.TakeFree(typing))
      taken.push_back(k.event.xkey.keycode);
  };
  for (const std::string& st : GetParam().steps) {
    const uint16_t n = st == "stop" ? 0 : static_cast<uint16_t>(std::stoi(st.substr(1)));
    const Context c{n, n};
    if (st[0] == '+') order.Gained(c);
    if (st[0] == '-') order.Lost(c);
    if (st[0] == 'x') order.Gone(n, 0);
    if (st == "stop") order.StopWaiting();
    if (st[0] == 'h') halfTyped.push_back(n);
    if (st[0] == 'c')
      halfTyped.erase(std::remove(halfTyped.begin(), halfTyped.end(), n), halfTyped.end());
    if (st[0] == 'k') {
      const IMForwardEventStruct k = Key(n, std::stoi(st.substr(st.find('.') + 1)));
      if (!order.HoldIfItMustWait(k, typing)) taken.push_back(k.event.xkey.keycode);
    }
    if (st[0] != 'k') letGo();
  }
  EXPECT_EQ(taken, GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(
    KeyOrder, KeyOrderCase,
    testing::Values(
        // A person moves from window to window: every client's focus-out
        // comes before the next client's keys.
        Case{"OneAtATime",
             {"+1", "h1", "k1.10", "-1", "+2", "k2.20", "-2", "+1", "k1.11"},
             {10, 20, 11}},
        // The second window's keys come before the first window's last
        // keys and its focus-out: they wait for them.
        Case{"LateKeysOfTheFirstGoFirst",
             {"+1", "h1", "k1.10", "+2", "k2.20", "k2.21", "k1.11", "-1", "k2.22"},
             {10, 11, 20, 21, 22}},
        // None of the first window's keys has arrived yet: the second's
        // wait all the same, since the first's client says when it loses
        // the focus.
        Case{"NoneOfTheFirstWindowsKeysHasArrivedYet",
             {"+1", "h1", "+2", "k2.20", "k1.10", "k1.11", "-1", "k2.21"},
             {10, 11, 20, 21}},
        // A client that never says it lost the focus (stopped): the keys
        // wait until kvr stops waiting, then go in order.
        Case{"AStoppedClientIsWaitedForABoundedTime",
             {"+1", "h1", "k1.10", "+2", "k2.20", "k2.21", "stop", "k2.22"},
             {10, 20, 21, 22}},
        Case{
            "AClientThatGoesAwayEndsTheWait", {"+1", "h1", "+2", "k2.20", "x1", "k2.21"}, {20, 21}},
        // Nothing on its way, nothing to wait for: a client that never says
        // it lost the focus and has nothing typed holds no one up.
        Case{"AnIdleContextHoldsNoOne", {"+1", "+2", "k2.20", "+1", "k1.10"}, {20, 10}},
        Case{"ClientsThatSayNothingOfTheFocus", {"k1.10", "+2", "k2.20", "k1.11"}, {10, 20, 11}},
        // A context's keys keep their order once one of them waits.
        Case{"KeysOfOneContextKeepTheirOrder",
             {"+1", "h1", "+2", "k2.20", "k2.21", "c1", "k2.22"},
             {20, 21, 22}},
        // The focus comes back to the first before the second's focus-out
        // arrives: the second's keys were typed before the first's new ones.
        Case{"BackAndForth",
             {"+1", "+2", "h2", "-1", "+1", "k1.10", "k2.20", "-2", "k1.11"},
             {20, 10, 11}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
