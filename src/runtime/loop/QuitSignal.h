// The quit signals (SIGTERM, SIGQUIT, SIGHUP). The handler only records the
// signal and wakes the main loop; the orderly shutdown runs from the loop's next
// turn, where it may call anything: a handler that ran it could interrupt malloc
// or a reference-count update halfway.
#pragma once

// Installs OnQuitSignal for SIGTERM, SIGQUIT and SIGHUP, in that order.
void InstallQuitSignalHandlers();
void OnQuitSignal(int signal);

// Whether a quit signal waits to be acted on.
bool QuitSignalPending();
// When a quit signal was received: the application is asked to quit (not on
// SIGHUP; its answer does not matter), the windows close, the application object
// is released, the shutdown tasks run and the process exits with status 0.
void ActOnPendingQuitSignal();
