// The runtime error alert: formats a report and shows it, or hands it to the
// installed hook. Cancel ends the process with status 1.
#include "runtime/app/RuntimeErrorAlert.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/app/RuntimeErrorDialog.h"

namespace {

// Reports a failure and finds out whether the program may go on. DisplayRuntimeErrorAlert builds
// the report and passes it to gHook if one is set, otherwise to the dialog; a refusal from either
// ends the process.
RuntimeErrorAlertHook gHook = nullptr;

// Code n sits at index n - 1: code 4 finds "Failed Assertion" at index 3.
const char* const kErrorNames[] = {
    "Plugin TOC Load Failure",         // 1
    "Invalid Class Definition",        // 2
    "Unknown Class",                   // 3
    "Failed Assertion",                // 4
    "Unable to Write to Handle",       // 5
    "CarbonLib 1.1 or Later Required", // 6
    "Cannot Connect to Debugger",      // 7
    "Unhandled Exception",             // 8
};

const char* OrEmpty(const char* s) { return s ? s : ""; }

}  // namespace

extern "C" const char* RuntimeErrorName(short code) noexcept {
  if (code < 1 || code > short(sizeof kErrorNames / sizeof kErrorNames[0])) return nullptr;
  return kErrorNames[code - 1];
}

std::string FormatRuntimeErrorText(short code, const char* sourceFile, int line, const char* condition,
                                   const char* message) {
  const char* format =
      "Runtime Error %d: %s\nPress OK to Continue\nPress Cancel to Quit.\n\n"
      "Please report what caused this error\nalong with the information below.\n\n"
      "%s: %d\nFailure Condition: %s\n%s";
  // Codes outside the table yield nil, which %s must not receive.
  const char* name = OrEmpty(RuntimeErrorName(code));
  // The first pass only measures, so both calls need identical arguments. A negative result,
  // meaning an error, leaves the text empty.
  int n = snprintf(nullptr, 0, format, code, name, OrEmpty(sourceFile), line, OrEmpty(condition),
                   OrEmpty(message));
  std::string text(n > 0 ? size_t(n) : 0, '\0');
  // The extra byte is for the terminating null, which lands on the string's own terminator.
  snprintf(&text[0], text.size() + 1, format, code, name, OrEmpty(sourceFile), line, OrEmpty(condition),
           OrEmpty(message));
  return text;
}

// Returning the old hook lets a caller restore it; passing nil brings the dialog back.
RuntimeErrorAlertHook SetRuntimeErrorAlertHook(RuntimeErrorAlertHook hook) {
  RuntimeErrorAlertHook previous = gHook;
  gHook = hook;
  return previous;
}

extern "C" void DisplayRuntimeErrorAlert(int alertId, short code, const char* sourceFile, int line,
                                         const char* condition, const char* message) noexcept {
  // Nil texts are replaced first, because a std::string cannot be built from a null pointer.
  RuntimeErrorReport report{code, OrEmpty(sourceFile), line, OrEmpty(condition), OrEmpty(message),
                            FormatRuntimeErrorText(code, sourceFile, line, condition, message)};
  bool proceed;
  if (gHook) {
    proceed = gHook(report);
  } else {
    RuntimeErrorDialogResult result = RunRuntimeErrorDialog(report.text.c_str());
    if (result == kRuntimeErrorDialogUnavailable) {
      // No display to ask on: say it where a user can read it and carry on.
      fprintf(stderr, "%s\n", report.text.c_str());
      proceed = true;
    } else {
      // Any answer other than continue counts as Cancel.
      proceed = result == kRuntimeErrorDialogContinue;
    }
  }
  if (!proceed) exit(1);
}
