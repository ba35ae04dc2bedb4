/*
 * Keeps timer slots as tick counts and turns the clock into ticks. Create, Release and
 * ReleaseWindow fill and free slots. Pump moves m_tick and m_lastTickMs forward and fires due
 * slots. TicksToNextDue, MsToNextDue and IdleWaitMs read the same two fields to size an idle
 * sleep.
 */
#include "framework/internal/TimerTable.h"

namespace afc {

int TimerTable::Create(unsigned long ms, unsigned long window) {
  for (int slot = kReservedTimers; slot < kMaxTimers; ++slot) {
    Entry& e = At(slot);
    if (e.ticks != 0) continue;
    const unsigned long ticks = ms / kTickMs;
    // ms 1000 gives 3 ticks (900 ms); ms 100 gives 0, raised to 1; anything above 32 bits is
    // clamped.
    e.ticks = ticks == 0 ? 1u : (ticks > 0xffffffffUL ? 0xffffffffu : static_cast<uint32_t>(ticks));
    e.window = window;
    return slot;
  }
  return kNoTimerSlot;
}

int TimerTable::Release(int slot) {
  if (slot < 0 || slot >= kMaxTimers) return -1;
  Entry& e = At(slot);
  // Unlike Create, this accepts slot 0, the caret's.
  const int wasUsed = e.ticks != 0 ? 1 : 0;
  e.ticks = 0;
  return wasUsed;
}

int TimerTable::ReleaseWindow(unsigned long window) {
  int released = 0;
  for (Entry& e : m_entries) {
    if (e.ticks != 0 && e.window == window) {
      e.ticks = 0;
      ++released;
    }
  }
  return released;
}

bool TimerTable::Pump(uint32_t now, const std::function<void(int, uint32_t, unsigned long)>& fire,
                      bool* caretDue, const Interest& interest) {
  if (caretDue) *caretDue = false;
  // Unsigned, so wrap is handled: last 0xFFFFFF00, now 100 gives 356.
  const uint32_t elapsed = now - m_lastTickMs;
  if (elapsed < kTickMs) return false;
  const uint32_t passed = elapsed / kTickMs;
  const uint32_t toDue = TicksToNextDue(interest);
  // elapsed 1000 gives passed 3: with toDue 5, tick +3 and lastTickMs +900; with toDue 2, tick +2
  // and lastTickMs = now.
  if (passed < toDue) {
    // Woken early (an event) or no timer of interest runs: every tick that
    // passed counts, and the grid of ticks stays where it was.
    m_tick += passed;
    m_lastTickMs += passed * kTickMs;
  } else {
    m_tick += toDue;
    m_lastTickMs = now;
  }
  for (int slot = kReservedTimers; slot < kMaxTimers; ++slot) {
    const Entry& e = At(slot);
    // Only slots due at the new tick fire; those due at ticks jumped over do not.
    if (e.ticks != 0 && m_tick % e.ticks == 0) fire(slot, m_tick, e.window);
  }
  const Entry& caret = At(kCaretSlot);
  if (caretDue) *caretDue = caret.ticks != 0 && m_tick % caret.ticks == 0;
  return true;
}

uint32_t TimerTable::TicksToNextDue(const Interest& interest) const {
  uint32_t best = kNever;
  auto consider = [&](uint32_t ticks) {
    // m_tick 7, ticks 3: k = 3 - 1 = 2, due at tick 9.
    const uint32_t k = ticks - m_tick % ticks;  // 1 .. ticks
    if (k < best) best = k;
  };
  // Stops once best is 1, the smallest possible answer.
  for (int slot = kReservedTimers; slot < kMaxTimers && best > 1; ++slot) {
    const Entry& e = At(slot);
    if (e.ticks == 0 || (interest.window && !interest.window(e.window))) continue;
    consider(e.ticks);
  }
  const Entry& caret = At(kCaretSlot);
  if (interest.caret && caret.ticks != 0) consider(caret.ticks);
  return best;
}

uint32_t TimerTable::MsToNextDue(uint32_t now, const Interest& interest) const {
  const uint32_t ticks = TicksToNextDue(interest);
  if (ticks == kNever) return kNever;
  // 64-bit, since kNever ticks times 300 overflows 32 bits.
  const uint64_t dueIn = static_cast<uint64_t>(ticks) * kTickMs;
  const uint32_t elapsed = now - m_lastTickMs;
  if (elapsed >= dueIn) return 0;
  const uint64_t wait = dueIn - elapsed;
  return wait >= kNever ? kNever - 1 : static_cast<uint32_t>(wait);
}

uint32_t IdleWaitMs(const TimerTable* timers, uint32_t now, bool workWaiting,
                    const TimerTable::Interest& interest, uint32_t idleWorkMs) {
  if (workWaiting) return 0;
  const uint32_t timerMs = timers ? timers->MsToNextDue(now, interest) : TimerTable::kNever;
  return timerMs < idleWorkMs ? timerMs : idleWorkMs;
}

}  // namespace afc
