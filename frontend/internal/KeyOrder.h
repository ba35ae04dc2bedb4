// KeyOrder.h: the order in which kvr takes the keys of several clients.
// kvr holds one input for all its clients, and every client forwards its
// keys by itself: when the keyboard focus moves from one window to another,
// the keys typed into the first may reach kvr after the first keys typed
// into the second. Taken in that order, the second window's keys would end
// the first window's word and the first window's keys the second's.
//
// A client says when its input context gains the focus and when it loses
// it, and it says the loss after the keys typed before it. So while a
// context that gained the focus earlier and may still have keys on their
// way has not said it lost it, the keys of a context that gained it later
// wait here; they go once every such context has said so (or is gone), or
// when kvr stops waiting for one that does not say it (a client stopped or
// hung: the wait is bounded by a timer, after which those contexts count as
// without the focus). Which contexts may still have keys on their way is
// the caller's to tell (a client that never says it lost the focus and has
// nothing typed holds no one up).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "xim/XimProto.h"

namespace keyorder {

struct Context {
  uint16_t connect = 0;
  uint16_t ic = 0;
  bool operator==(const Context& o) const { return connect == o.connect && ic == o.ic; }
};

class KeyOrder {
 public:
  // The context's client says it gained the focus.
  void Gained(Context c);
  // The context's client says it lost it, or the context is gone (ic 0:
  // every context of the connection).
  void Lost(Context c);
  void Gone(uint16_t connect, uint16_t ic);
  // Whether a context may still have keys on their way.
  using Typing = std::function<bool(Context)>;
  // Whether a key of c must wait for the keys of a context that gained the
  // focus before it and may still have keys on their way.
  bool MustWait(Context c, const Typing& typing) const;
  // Keeps a key that must wait (true), or says it may go (false).
  bool HoldIfItMustWait(const IMForwardEventStruct& key, const Typing& typing);
  // The keys kept that may go now, in the order they came, taken out.
  std::vector<IMForwardEventStruct> TakeFree(const Typing& typing);
  // kvr waits no longer: every context but the latest to gain the focus
  // counts as without it.
  void StopWaiting();
  bool Holding() const { return !m_held.empty(); }

 private:
  // Contexts whose clients said they gained the focus and have not said
  // they lost it, the earliest first.
  std::vector<Context> m_focused;
  std::vector<IMForwardEventStruct> m_held;
};

}  // namespace keyorder
