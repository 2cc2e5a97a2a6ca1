// Runs a modal dialog on the test's thread while a simulated user answers it from
// another. A user that gives up, or whose answer never closes the dialog, leaves
// it to a watchdog: it cancels every GTK dialog still shown, so the test fails
// with the user's complaint instead of waiting for ever.
#pragma once

#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/XUser.h"

namespace xuser {

inline gboolean CancelShownDialogs(gpointer) {
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next)
    if (GTK_IS_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
      gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
  g_list_free(toplevels);
  return FALSE;
}

// Calls run() here and user() on a thread; answers the user's complaint ("" when
// the answer was given and the dialog closed within the timeout).
inline std::string RunAnswered(const std::function<void()>& run, const std::function<std::string()>& user,
                               std::chrono::milliseconds timeout) {
  std::string problem;
  std::atomic<bool> returned{false};
  std::thread driver([&] {
    problem = user();
    if (problem.empty() && !PollUntil(timeout, [&] { return returned.load(); }))
      problem = "the dialog stayed open after the user's answer";
    while (!returned) {
      g_idle_add(CancelShownDialogs, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  run();
  returned = true;
  driver.join();
  return problem;
}

}  // namespace xuser
