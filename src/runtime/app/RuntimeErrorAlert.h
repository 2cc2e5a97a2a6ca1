// The runtime error alert: the one reporter of internal consistency failures.
// A report shows a modal "Runtime Error" dialog; OK returns to the reporting code,
// Cancel ends the process with status 1.
#pragma once

#include <string>

// Compiled code calls these: noexcept keeps an exception (memory running out
// while formatting) from unwinding into it.
extern "C" {

// alertId is ignored (callers pass 131). code is a 16-bit error code; see RuntimeErrorName.
void DisplayRuntimeErrorAlert(int alertId, short code, const char* sourceFile, int line,
                              const char* condition, const char* message) noexcept;

// The name of an error code, or nil for a code without one.
const char* RuntimeErrorName(short code) noexcept;
}

enum RuntimeErrorCode : short {
  kErrorPluginTOCLoadFailure = 1,
  kErrorInvalidClassDefinition = 2,
  kErrorUnknownClass = 3,
  kErrorFailedAssertion = 4,
  kErrorUnableToWriteToHandle = 5,
  kErrorCarbonLibRequired = 6,
  kErrorCannotConnectToDebugger = 7,
  kErrorUnhandledException = 8,
};

// One report, as the dialog would show it.
struct RuntimeErrorReport {
  short code;
  std::string sourceFile;
  int line;
  std::string condition;
  std::string message;
  std::string text;  // the full dialog text
};

// The dialog's text for a report; nil texts and unnamed codes show as empty.
std::string FormatRuntimeErrorText(short code, const char* sourceFile, int line,
                                   const char* condition, const char* message);

// What a report does instead of showing the dialog: the hook answers true to
// continue (OK) and false to end the process (Cancel). Returns the previous hook.
// Unit tests install one to capture reports without a display.
using RuntimeErrorAlertHook = bool (*)(const RuntimeErrorReport& report);
RuntimeErrorAlertHook SetRuntimeErrorAlertHook(RuntimeErrorAlertHook hook);

// A failed assertion (code 4) at a fixed source position.
inline void ReportFailedAssertion(const char* sourceFile, int line, const char* condition,
                                  const char* message = nullptr) {
  DisplayRuntimeErrorAlert(131, kErrorFailedAssertion, sourceFile, line, condition, message);
}
