// Classes for the benchmarks that design windows as an image does: the tests'
// compiled subclass (tests/support/DesignedWindow.h; the benchmarks that use
// it have the tests' folder on their include path).
#pragma once

#include "support/DesignedWindow.h"

namespace vqbench {

using designed::Subclass;

}  // namespace vqbench
