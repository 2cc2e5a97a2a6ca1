// The one way host code waits for something the user or another thread does
// (a dialog answered, a modal window hidden, a menu closed): on a language
// thread other than the main one it yields to the scheduler until the
// condition holds, so that the main thread turns the desktop's loop meanwhile;
// on the main thread it turns that loop itself. On every thread the wait ends
// when the waiting thread is killed or the application quits.
#pragma once

#include <type_traits>

enum class WaitEnd {
  kDone,      // the condition holds
  kKilled,    // the waiting thread was killed: its ThreadEndException is on its way
  kQuitting,  // the quit flag is set
  kStuck,     // nothing can turn the loop for this caller (see below)
};

// What the main thread runs while it waits: a whole turn of the main loop
// (modal windows and dialogs), or a plain GTK iteration, which leaves out the
// rest of the turn (contextual menus, the runtime error alert).
enum class MainThreadTurn { kLoopTurn, kGtkIteration };

using WaitCondition = bool (*)(const void* data);

// Waits until done(data) holds; the condition is asked again after every turn
// or yield. A thread that cannot yield here (the scheduler itself reports a
// fault, or a thread reports without holding the baton) turns GTK itself when
// the main thread is not inside it, and otherwise gives up with kStuck.
WaitEnd WaitUntil(WaitCondition done, const void* data, MainThreadTurn turn = MainThreadTurn::kLoopTurn);

template <class Condition>
WaitEnd WaitUntil(const Condition& done, MainThreadTurn turn = MainThreadTurn::kLoopTurn) {
  static_assert(std::is_invocable_r_v<bool, const Condition&>, "a condition answers a boolean");
  return WaitUntil([](const void* c) { return (*static_cast<const Condition*>(c))(); }, &done, turn);
}
