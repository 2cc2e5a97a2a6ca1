// Small entry points of compiled code: number conversions, the nil-object
// check, and the scripting calls, which do nothing on this platform.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

extern "C" {
// Rounded toward zero; a value outside the int32 range (or NaN) gives -2147483648.
int32_t FPToInt(double value) noexcept;
int32_t SingleToInt(float value) noexcept;
double IntToFP(int32_t value) noexcept;
// Raises NilObjectException: compiled code calls it when it uses a nil object.
void RuntimeNilObject();

void RuntimeScriptExecute(stringStorage* script) noexcept;
stringStorage* RuntimeScriptFunction(stringStorage* script) noexcept;
void RuntimeStartParamScript() noexcept;
void RuntimeAddStringScriptParam(stringStorage* value) noexcept;
void RuntimeAddIntegerScriptParam(int32_t value) noexcept;
void RuntimeCompleteParamScriptExecute(stringStorage* script) noexcept;
stringStorage* RuntimeCompleteParamScriptFunction(stringStorage* script) noexcept;
}

// True: the pane accessors of control properties take the native field offset in
// bits 20-29 of their parameter.
bool UsesSecondPaneLayout();
