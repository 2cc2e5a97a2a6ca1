// The main of every unit-test binary. Binaries that need X start their own Xvfb.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "support/AlertCapture.h"
#include "support/XvfbServer.h"
#if VQ_TEST_NEEDS_X11
#include "support/SharedDesktop.h"
#endif

int main(int argc, char** argv) {
  setlocale(LC_ALL, "");
  // The sound libraries' JACK output must not try to start a JACK server (there
  // is none): it would poll for seconds before the next output is tried.
  setenv("JACK_NO_START_SERVER", "1", 0);
  testing::InitGoogleTest(&argc, argv);
  InstallUnexpectedAlertHook();
#if VQ_TEST_NEEDS_X11
  XvfbServer xvfb;
  // Listing the tests needs no display. A desktop test that holds a desktop
  // slot needs no server of its own either: its desktop is the slot's.
  std::string shared = shareddesktop::DisplayFor("1024x768x24");
  const char* display = getenv("DISPLAY");
  if (!shared.empty() && !(display && *display)) {
    // What a test killed before its end left there goes first.
    shareddesktop::ResetSlot();
    setenv("DISPLAY", shared.c_str(), 1);
  } else if (!testing::GTEST_FLAG(list_tests))
    xvfb.Start();
#endif
  int status = RUN_ALL_TESTS();
#if VQ_TEST_NEEDS_X11
  shareddesktop::ResetSlot();
#endif
  return status;
}
