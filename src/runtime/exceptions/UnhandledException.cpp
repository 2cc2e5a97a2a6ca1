// What happens to an exception that no handler catches: the application is
// offered it, and otherwise the end-of-application alert is shown and the
// application quits.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "runtime/app/ApplicationObject.h"
#include "runtime/exceptions/ExceptionTrampoline.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/app/WindowHooks.h"

namespace {

bool gQuitting = false;

std::string ClassName(RuntimeObject* e) {
  return e && e->classPtr ? std::string(stringStorage::CString(e->classPtr->name)) : std::string();
}

}  // namespace

bool IsQuitting() { return gQuitting; }
void SetQuitting() { gQuitting = true; }

void ShowUnhandledExceptionDialog(RuntimeObject* exception) {
  if (ExceptionIsA(exception, GetEndExceptionDefinition())) {
    RuntimeCloseAllWindows();
    SetQuitting();
    return;
  }
  std::string message = "An exception of class " + ClassName(exception) +
                        " was not handled.  The application must shut down.";
  std::string explanation;
  if (RuntimeExceptionObject* e = AsRuntimeException(exception)) {
    if (stringStorage::Length(e->message) > 0)
      explanation = std::string("Exception Message: ") + stringStorage::CString(e->message) + "\r";
    if (e->errorNumber != 0) explanation += "Exception Error Number: " + std::to_string(e->errorNumber);
  }

  if (gdk_display_get_default()) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                               message.c_str());
    if (!explanation.empty())
      gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", explanation.c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) gtk_main_iteration();
  } else {
    fprintf(stderr, "%s\n", message.c_str());
    if (!explanation.empty()) fprintf(stderr, "%s\n", explanation.c_str());
  }
  SetQuitting();
}

extern "C" void HandleUnhandledException(RuntimeObject* exception) {
  if (FireUnhandledException(exception) || IsQuitting()) return;
  ShowUnhandledExceptionDialog(exception);
}

void OnUnhandledException(RuntimeObject* exception) { HandleUnhandledException(exception); }
