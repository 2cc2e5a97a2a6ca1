// The main of every unit-test binary. Binaries that need X start their own Xvfb.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "support/AlertCapture.h"
#include "support/XvfbServer.h"

int main(int argc, char** argv) {
  setlocale(LC_ALL, "");
  // The sound libraries' JACK output must not try to start a JACK server (there
  // is none): it would poll for seconds before the next output is tried.
  setenv("JACK_NO_START_SERVER", "1", 0);
  testing::InitGoogleTest(&argc, argv);
  InstallUnexpectedAlertHook();
#if VQ_TEST_NEEDS_X11
  XvfbServer xvfb;
  // Listing the tests needs no display.
  if (!testing::GTEST_FLAG(list_tests)) xvfb.Start();
#endif
  return RUN_ALL_TESTS();
}
