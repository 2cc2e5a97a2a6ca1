// What the default main context's polls wait for. A turn that must not wait
// shows as polls of 0 ms only, however slowly the machine runs it, where a
// turn that waits asks poll for the time to the next timeout (or -1, for
// ever); and a loop whose timeouts wake nothing shows whether a descriptor
// wakes it by itself.
#pragma once

#include <glib.h>

#include <functional>
#include <vector>

namespace poll_timeouts {

inline std::vector<int>*& Seen() {
  static std::vector<int>* seen = nullptr;
  return seen;
}

// The timeout of each poll the default main context made during the action, in
// milliseconds, in order.
inline std::vector<int> PollTimeoutsDuring(const std::function<void()>& action) {
  std::vector<int> timeouts;
  Seen() = &timeouts;
  GMainContext* context = g_main_context_default();
  GPollFunc previous = g_main_context_get_poll_func(context);
  g_main_context_set_poll_func(context, [](GPollFD* fds, guint count, gint timeout) -> gint {
    Seen()->push_back(timeout);
    return g_poll(fds, count, timeout);
  });
  action();
  g_main_context_set_poll_func(context, previous);
  Seen() = nullptr;
  return timeouts;
}

// The polls that could wait: any timeout other than 0.
inline std::vector<int> WaitingPolls(const std::vector<int>& timeouts) {
  std::vector<int> waiting;
  for (int t : timeouts)
    if (t != 0) waiting.push_back(t);
  return waiting;
}

// The timeouts of the polls of a turn that may wait (the action), which a
// timer of the given length ends should nothing else.
inline std::vector<int> PollTimeoutsOfATurnThatMayWait(const std::function<void()>& turn, guint milliseconds) {
  bool expired = false;
  guint limit = g_timeout_add(
      milliseconds,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  std::vector<int> timeouts = PollTimeoutsDuring(turn);
  if (!expired) g_source_remove(limit);
  return timeouts;
}

// While it lives, a poll of the default main context that would wait for a
// timeout waits without end instead: only a ready descriptor ends a wait (a
// timeout already due still polls without waiting), so a test sees whether
// its event wakes the loop by itself, however late the loop's timers come.
class TimeoutsWakeNothing {
 public:
  TimeoutsWakeNothing() : mPrevious(g_main_context_get_poll_func(g_main_context_default())) {
    g_main_context_set_poll_func(g_main_context_default(), [](GPollFD* fds, guint count, gint timeout) -> gint {
      return g_poll(fds, count, timeout == 0 ? 0 : -1);
    });
  }
  ~TimeoutsWakeNothing() { g_main_context_set_poll_func(g_main_context_default(), mPrevious); }
  TimeoutsWakeNothing(const TimeoutsWakeNothing&) = delete;
  TimeoutsWakeNothing& operator=(const TimeoutsWakeNothing&) = delete;

 private:
  GPollFunc mPrevious;
};

}  // namespace poll_timeouts
