// Number conversions, the nil-object raise and the inert scripting entry points.
#include "runtime/exceptions/CompiledCodeSupport.h"

#include "runtime/exceptions/RuntimeExceptions.h"

namespace {

constexpr int32_t kOutOfRange = INT32_MIN;

// The comparisons are false for NaN, which therefore lands out of range too.
int32_t Truncate(double value) {
  if (value > -2147483649.0 && value < 2147483648.0) return int32_t(value);
  return kOutOfRange;
}

}  // namespace

extern "C" {

int32_t FPToInt(double value) noexcept { return Truncate(value); }
int32_t SingleToInt(float value) noexcept { return Truncate(double(value)); }
double IntToFP(int32_t value) noexcept { return double(value); }

void RuntimeNilObject() { RaiseNilObjectException(); }

void RuntimeScriptExecute(stringStorage*) noexcept {}
stringStorage* RuntimeScriptFunction(stringStorage*) noexcept { return nullptr; }
void RuntimeStartParamScript() noexcept {}
void RuntimeAddStringScriptParam(stringStorage*) noexcept {}
void RuntimeAddIntegerScriptParam(int32_t) noexcept {}
void RuntimeCompleteParamScriptExecute(stringStorage*) noexcept {}
stringStorage* RuntimeCompleteParamScriptFunction(stringStorage*) noexcept { return nullptr; }
}

bool UsesSecondPaneLayout() { return true; }
