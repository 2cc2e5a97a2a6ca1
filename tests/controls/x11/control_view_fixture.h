// Windows holding controls: the view fixture with the language classes and
// the control classes registered once for the suite.
#pragma once

#include "runtime/objects/IntrinsicClassRegistry.h"
#include "windows/Windows.h"
#include "windows/x11/views/view_fixture.h"

class ControlViewFixture : public views::ViewFixture {
 protected:
  static void SetUpTestSuite() {
    InitIntrinsicClasses();
    RegisterControlClasses();
  }
};
