// The main of every unit-test binary. Binaries that need X start their own Xvfb.
#include <gtest/gtest.h>

#include <clocale>

#include "support/AlertCapture.h"
#include "support/XvfbServer.h"

int main(int argc, char** argv) {
  setlocale(LC_ALL, "");
  testing::InitGoogleTest(&argc, argv);
  InstallUnexpectedAlertHook();
#if VQ_TEST_NEEDS_X11
  XvfbServer xvfb;
  // Listing the tests needs no display.
  if (!testing::GTEST_FLAG(list_tests)) xvfb.Start();
#endif
  return RUN_ALL_TESTS();
}
