// LocalPosts.h: window messages that the program posts to its own windows
// without the round trip through the X server, and their place among the X
// events. A message posted through the server would arrive after the events
// already queued for the program; a local one keeps that place by counting
// the events ahead of it down as the loops take them. Pure bookkeeping, no
// X: the kernel builds the events and asks how many are queued.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace afc {

class LocalPosts {
 public:
  struct Msg {
    unsigned long window = 0;
    int id = 0;
    uint32_t a = 0, b = 0, c = 0;
  };

  // Queues msg behind the eventsAhead X events already queued.
  void Post(const Msg& msg, long eventsAhead);

  // The loop is about to take an event and queued X events are waiting:
  // true when the first message comes before them. Events that left the
  // queue other than through the loops shorten the wait (the count is
  // never above queued).
  bool FirstIsDue(long queued);

  // The loop took one X event: every message is one event nearer.
  void EventTaken();

  // Takes the first message out. Only when not empty.
  Msg Take();

  bool Empty() const { return m_msgs.empty(); }
  size_t Size() const { return m_msgs.size(); }

 private:
  struct Entry {
    Msg msg;
    long ahead;
  };
  std::deque<Entry> m_msgs;
};

}  // namespace afc
