// TimerTable.h: the kernel's software timers. Every timer counts whole ticks
// of 300 ms and is due at each tick whose number its tick count divides. An
// idle loop sleeps through the ticks at which nothing it would act on is due
// and the pump counts them afterwards, as if it had ticked at each; ticks at
// which a timer was due but the program was busy are not made up (the timer
// fires once, late). Slot 0 is the caret's; CreateTimer hands out slots 1 to
// 1023 and answers kNoTimerSlot when all are taken. Pure bookkeeping, no X:
// the kernel posts the messages.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace afc {

// Which timers a loop acts on: those whose window passes window (every
// window when it is empty) and, when caret is set, the caret's. The others
// still fire at the ticks the loop wakes for; it does not wake for them.
struct TimerInterest {
  std::function<bool(unsigned long)> window;
  bool caret = true;
};

class TimerTable {
 public:
  static constexpr int kMaxTimers = 1024;
  static constexpr int kReservedTimers = 1;
  static constexpr int kCaretSlot = 0;
  static constexpr uint32_t kTickMs = 300;
  static constexpr int kNoTimerSlot = kMaxTimers;

  struct Entry {
    uint32_t ticks = 0;        // 0: free
    unsigned long window = 0;  // kept after release, as a record only
  };

  using Interest = TimerInterest;

  // "Never" for TicksToNextDue.
  static constexpr uint32_t kNever = 0xffffffffu;

  TimerTable() : m_entries(kMaxTimers) {}

  // First free slot from 1, ticks = max(ms / 300, 1); kNoTimerSlot if full.
  int Create(unsigned long ms, unsigned long window);
  // -1 for a slot outside 0..1023; else 1 when it was in use, 0 when not.
  int Release(int slot);
  // Frees every slot (caret included) held by window; returns how many.
  int ReleaseWindow(unsigned long window);

  Entry& At(int slot) { return m_entries[static_cast<size_t>(slot)]; }
  const Entry& At(int slot) const { return m_entries[static_cast<size_t>(slot)]; }

  // Advances the tick when at least 300 ms passed since the last one (in
  // unsigned arithmetic, so the clock may wrap): by every whole tick that
  // passed, up to the first at which a timer of interest is due. Ticks of
  // no interest slept through keep the 300 ms grid; once a timer of
  // interest was due, the next tick comes 300 ms after now. For each slot
  // from 1 due at the new tick calls fire(slot, tick, window) in slot
  // order; *caretDue tells whether the caret slot is due. Returns false
  // when it was too early.
  bool Pump(uint32_t now, const std::function<void(int, uint32_t, unsigned long)>& fire,
            bool* caretDue, const Interest& interest = Interest());

  uint32_t TickCount() const { return m_tick; }

  // Ticks from the current one to the next at which a timer of interest is
  // due (1 for the next tick), or kNever when none runs.
  uint32_t TicksToNextDue(const Interest& interest) const;

  // Milliseconds until a timer of interest is due; 0 when one is already
  // (also when the clock went back: the pump then ticks at once), kNever
  // when none runs.
  uint32_t MsToNextDue(uint32_t now, const Interest& interest) const;

 private:
  std::vector<Entry> m_entries;
  uint32_t m_tick = 0;
  uint32_t m_lastTickMs = 0;
};

// How long an idle loop may sleep, in milliseconds: 0 while work waits (an
// event already read in, a message posted); otherwise until the next timer
// of interest is due or the idle work asks to run again (idleWorkMs, kNever
// when it asks nothing), whichever comes first; kNever when neither.
uint32_t IdleWaitMs(const TimerTable* timers, uint32_t now, bool workWaiting,
                    const TimerTable::Interest& interest = TimerTable::Interest(),
                    uint32_t idleWorkMs = TimerTable::kNever);

}  // namespace afc
