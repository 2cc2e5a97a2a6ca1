// Desktops shared between test processes. Starting an X server costs about as
// much processor time as a short window test itself, so scripts/test.sh starts
// one server per desktop slot and screen size before the tests, and a desktop
// test that holds the slot (ctest hands it over in CTEST_RESOURCE_GROUP_*) uses
// that server instead of one of its own. Each test still starts its own window
// manager; the server is put back as it was when it started (no clients, no
// root properties, the pointer in the middle, no keys or buttons down, the
// first keyboard map) before that, so a test sees what a new server shows.
// The header stays free of Xlib: test files include it through Desktop.h.
#pragma once

#include <chrono>
#include <string>

namespace shareddesktop {

// The display of the slot's server of that screen geometry ("1024x768x24"), or
// "" when the test holds no slot or scripts/test.sh started no such server.
std::string DisplayFor(const char* screen);

// Puts the server back as it started (see above); false when it cannot be
// reached.
bool Reset(const std::string& display);

// The same, but its clients stay: for a process that goes on with a server its
// GTK has open (the tests of one process after the first).
bool Tidy(const std::string& display);

// Puts back every server of the test's slot: the test main does it as the
// test ends, so that nothing the test started on them (a clipboard helper
// waiting to lose its selection, say) outlives it, as nothing outlived a
// server of the test's own.
void ResetSlot();

// Turns the keyboard's auto-repeat off on DISPLAY; false when it cannot be
// reached. A key that xdotool presses stays down until xdotool releases it,
// and an xdotool starved of the processor in between (on a loaded machine)
// held it past the server's repeat delay: the key came more than once, as
// from a user leaning on it.
bool StopKeyRepeat();

// True once a window manager has announced itself on the root window of
// DISPLAY (the _NET_SUPPORTING_WM_CHECK window exists) and has answered a
// request from its event loop: it has finished starting, and manages a window
// mapped from now on.
bool WaitForWindowManager(std::chrono::milliseconds timeout);

}  // namespace shareddesktop
