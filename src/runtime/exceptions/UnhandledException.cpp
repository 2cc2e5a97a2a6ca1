// What happens to an exception that no handler catches: the application is
// offered it, and otherwise the end-of-application alert is shown and the
// application quits.
#include <gdk/gdk.h>

#include <cstdio>
#include <string>

#include "runtime/app/ApplicationObject.h"
#include "runtime/exceptions/ExceptionTrampoline.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/app/WindowHooks.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/messagedialog/MessageDialog.h"

namespace {

// Answers an empty string for a nil object or one whose class pointer is nil, so the alert can
// still be built, with nothing in the place of the class name.
std::string ClassName(RuntimeObject* e) {
  return e && e->classPtr ? std::string(stringStorage::CString(e->classPtr->name)) : std::string();
}

}  // namespace

UnhandledExceptionTexts MakeUnhandledExceptionTexts(const std::string& className, const std::string& message,
                                                    int32_t errorNumber) {
  UnhandledExceptionTexts texts;
  texts.message = "An exception of class %1 was not handled.  The application must shut down.";
  // The search resumes after the inserted name, so a name that itself contains %1 is not expanded
  // again. The placeholder stands at index 22; with a name of 20 characters the next search starts
  // at 42.
  for (size_t at = texts.message.find("%1"); at != std::string::npos; at = texts.message.find("%1", at + className.size()))
    texts.message.replace(at, 2, className);
  // The carriage return parts the message from the number: "x" and 5 give "Exception Message:
  // x\rException Error Number: 5". An empty message or a zero number leaves its line out, and
  // without both the explanation stays empty.
  if (!message.empty()) texts.explanation = "Exception Message: " + message + "\r";
  if (errorNumber != 0) texts.explanation += "Exception Error Number: " + std::to_string(errorNumber);
  return texts;
}

void ShowUnhandledExceptionDialog(RuntimeObject* exception) {
  // EndException is the ordinary way out: the windows close and the loop is told to quit, with no
  // alert and no change to the exit status here.
  if (ExceptionIsA(exception, GetEndExceptionDefinition())) {
    RuntimeCloseAllWindows();
    SetQuitting();
    return;
  }
  std::string exceptionMessage;
  int32_t errorNumber = 0;
  // Other classes of exception keep the empty message and zero number, which gives an empty
  // explanation.
  if (RuntimeExceptionObject* e = AsRuntimeException(exception)) {
    exceptionMessage = stringStorage::CString(e->message);
    errorNumber = e->errorNumber;
  }
  UnhandledExceptionTexts texts = MakeUnhandledExceptionTexts(ClassName(exception), exceptionMessage, errorNumber);
  const std::string& message = texts.message;
  const std::string& explanation = texts.explanation;
  SetExitStatusAfterUnhandledException();

  // Without an open display no dialog can be shown, so the same texts go to stderr.
  if (gdk_display_get_default()) {
    MessageDialog dialog;
    dialog.mIcon = kMessageIconStop;
    dialog.mMessage = string(message.data(), uint32_t(message.size()), kEncodingUTF8);
    dialog.mExplanation = string(explanation.data(), uint32_t(explanation.size()), kEncodingUTF8);
    dialog.Run();
  } else {
    fprintf(stderr, "%s\n", message.c_str());
    if (!explanation.empty()) fprintf(stderr, "%s\n", explanation.c_str());
  }
  SetQuitting();
}

extern "C" void HandleUnhandledException(RuntimeObject* exception) {
  // When the application reports the exception as handled, or is already quitting, no alert
  // appears and the exit status stays as it was.
  if (FireUnhandledException(exception) || IsQuitting()) return;
  ShowUnhandledExceptionDialog(exception);
}

void OnUnhandledException(RuntimeObject* exception) { HandleUnhandledException(exception); }
