// KeyOrder.cpp: keys of a context that wait for an earlier context's keys.
#include "frontend/internal/KeyOrder.h"

#include <algorithm>

namespace keyorder {

namespace {

Context Of(const IMForwardEventStruct& key) { return {key.connect_id, key.icid}; }

}  // namespace

void KeyOrder::Gained(Context c) {
  m_focused.erase(std::remove(m_focused.begin(), m_focused.end(), c), m_focused.end());
  m_focused.push_back(c);
}

void KeyOrder::Lost(Context c) {
  m_focused.erase(std::remove(m_focused.begin(), m_focused.end(), c), m_focused.end());
}

void KeyOrder::Gone(uint16_t connect, uint16_t ic) {
  auto gone = [&](const Context& c) { return c.connect == connect && (ic == 0 || c.ic == ic); };
  m_focused.erase(std::remove_if(m_focused.begin(), m_focused.end(), gone), m_focused.end());
  m_held.erase(std::remove_if(m_held.begin(), m_held.end(),
                              [&](const IMForwardEventStruct& k) { return gone(Of(k)); }),
               m_held.end());
}

bool KeyOrder::MustWait(Context c, const Typing& typing) const {
  const auto at = std::find(m_focused.begin(), m_focused.end(), c);
  return at != m_focused.end() && std::any_of(m_focused.begin(), at, typing);
}

bool KeyOrder::HoldIfItMustWait(const IMForwardEventStruct& key, const Typing& typing) {
  // Behind keys already waiting, a key of the same context waits too.
  const bool behind = std::any_of(m_held.begin(), m_held.end(),
                                  [&](const IMForwardEventStruct& k) { return Of(k) == Of(key); });
  if (!behind && !MustWait(Of(key), typing)) return false;
  m_held.push_back(key);
  return true;
}

std::vector<IMForwardEventStruct> KeyOrder::TakeFree(const Typing& typing) {
  std::vector<IMForwardEventStruct> free;
  std::vector<IMForwardEventStruct> still;
  for (const IMForwardEventStruct& k : m_held) {
    // A context's keys keep their order: once one of them waits, the
    // later ones do.
    const bool waits = MustWait(Of(k), typing) ||
                       std::any_of(still.begin(), still.end(),
                                   [&](const IMForwardEventStruct& s) { return Of(s) == Of(k); });
    (waits ? still : free).push_back(k);
  }
  m_held.swap(still);
  return free;
}

void KeyOrder::StopWaiting() {
  if (m_focused.size() > 1) m_focused.erase(m_focused.begin(), m_focused.end() - 1);
}

}  // namespace keyorder
