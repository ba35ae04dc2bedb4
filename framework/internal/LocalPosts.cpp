/*
 * Each message keeps a count of the X events ahead of it. FirstIsDue caps every count at the
 * queue's length, EventTaken lowers each by one, and the front message is due when its count
 * reaches zero.
 */
#include "framework/internal/LocalPosts.h"

namespace afc {

void LocalPosts::Post(const Msg& msg, long eventsAhead) {
  m_msgs.push_back({msg, eventsAhead > 0 ? eventsAhead : 0});
}

bool LocalPosts::FirstIsDue(long queued) {
  if (m_msgs.empty()) return false;
  if (queued < 0) queued = 0;
  for (Entry& e : m_msgs) {
    if (e.ahead > queued) e.ahead = queued;
  }
  return m_msgs.front().ahead == 0;
}

void LocalPosts::EventTaken() {
  for (Entry& e : m_msgs) {
    if (e.ahead > 0) --e.ahead;
  }
}

LocalPosts::Msg LocalPosts::Take() {
  const Msg msg = m_msgs.front().msg;
  m_msgs.pop_front();
  return msg;
}

}  // namespace afc
