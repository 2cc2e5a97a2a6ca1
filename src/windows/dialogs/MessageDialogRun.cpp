// Running a message dialog record: the dialog window, which turns the host's
// own loop while it is visible, or GTK's message dialog with its single OK
// button, which the simple MsgBox asks for.
#include <gtk/gtk.h>

#include "graphics/panes/Pane.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/loop/DialogRun.h"
#include "runtime/text/EndOfLine.h"
#include "windows/GtkLookup.h"
#include "windows/dialogs/MessageDialogImp.h"
#include "windows/window/WindowList.h"

namespace {

constexpr const char* kSource = "MessageDialog";
constexpr int kGtkButtonsLine = 1320;
constexpr int32_t kGtkLibrary = 0;

using SecondaryText = void (*)(GtkMessageDialog*, const char*, ...);

GtkMessageType MessageType(int32_t icon) {
  switch (icon) {
    case kMessageIconCaution: return GTK_MESSAGE_WARNING;
    case kMessageIconStop: return GTK_MESSAGE_ERROR;
    case kMessageIconQuestion: return GTK_MESSAGE_QUESTION;
    default: return GTK_MESSAGE_INFO;
  }
}

int32_t RunGtkDialog(MessageDialog* d) {
  if (d->mHasCancelButton || d->mHasAlternateActionButton)
    ReportFailedAssertion(kSource, kGtkButtonsLine, "not mHasCancelButton and not mHasAlternateActionButton");
  static SecondaryText secondary =
      reinterpret_cast<SecondaryText>(LookupGtkFunction(kGtkLibrary, "gtk_message_dialog_format_secondary_text"));
  Window* front = GetWindowListEntry(0);
  GtkWindow* parent = front ? front->GetGtkWindow() : nullptr;
  string text = d->mMessage;
  if (!secondary && d->mExplanation.Length() != 0) {
    string eol = string::Adopt(RuntimeEndOfLine(nullptr));
    text += eol;
    text += eol;
    text += d->mExplanation;
  }
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, MessageType(d->mIcon),
                                             GTK_BUTTONS_OK, "%s", text.GetUTF8String().CString());
  gtk_window_set_title(GTK_WINDOW(dialog), d->mTitle.Length() != 0 ? d->mTitle.GetUTF8String().CString() : "");
  if (secondary && d->mExplanation.Length() != 0)
    secondary(GTK_MESSAGE_DIALOG(dialog), "%s", d->mExplanation.GetUTF8String().CString());
  // Held across the run: closing the front window meanwhile (a timer) destroys
  // the dialog with it, and the run's own reference goes when the run ends.
  g_object_ref(dialog);
  RunDialogUntilAnswered(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  return kMessageButtonAction;
}

int32_t RunDialogWindow(MessageDialog* d) {
  VQ::Rect bounds;
  VQ::SetRect(&bounds, 0, 0, 1, 1);
  MessageDialog::Imp* window = new MessageDialog::Imp(d, bounds);
  // Held across the wait: what runs meanwhile may close the dialog.
  window->Lock();
  window->WaitWhileVisible();
  const int32_t result = window->Result();
  if (!window->IsClosing()) window->Close();
  window->Unlock();
  return result;
}

}  // namespace

int32_t RunMessageDialog(MessageDialog* record) {
  ClearCurrentPane();
  return record->mUseGtkDialog ? RunGtkDialog(record) : RunDialogWindow(record);
}
