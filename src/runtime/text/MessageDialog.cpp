// Running a message dialog through GTK. Texts are shown as UTF-8; invalid bytes
// show as U+FFFD rather than blanking the label.
#include "runtime/text/MessageDialog.h"

#include <gtk/gtk.h>

#include <string>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/strings/TextEncodingUtil.h"

namespace {

// Returns an owning std::string, so the c_str() a caller takes from the temporary stays valid
// until the GTK call using it has returned.
std::string Shown(const string& text) {
  string utf8 = ConvertEncoding(text, kEncodingUTF8);
  const char* bytes = utf8.CString();
  // With an explicit length, a zero byte inside the text also fails validation, so such text goes
  // to the repair below instead of being cut off at the zero.
  if (g_utf8_validate(bytes, utf8.Length(), nullptr)) return std::string(bytes, size_t(utf8.Length()));
  gchar* repaired = g_utf8_make_valid(bytes, utf8.Length());
  std::string out(repaired);
  g_free(repaired);
  return out;
}

std::string Caption(const string& caption, const char* standard) {
  return caption.Length() == 0 ? std::string(standard) : Shown(caption);
}

// Any value without a case of its own, kMessageIconInformation among them, gets the information
// icon.
GtkMessageType MessageType(int32_t icon) {
  switch (icon) {
    case kMessageIconNone: return GTK_MESSAGE_OTHER;
    case kMessageIconCaution: return GTK_MESSAGE_WARNING;
    case kMessageIconStop: return GTK_MESSAGE_ERROR;
    case kMessageIconQuestion: return GTK_MESSAGE_QUESTION;
    default: return GTK_MESSAGE_INFO;
  }
}

// GTK response ids of the three buttons.
constexpr gint kResponseAction = 1;
// GTK's predefined ids are negative, so the positive ids of the other two buttons cannot collide
// with them, and 0 is left to mean no button.
constexpr gint kResponseCancel = GTK_RESPONSE_CANCEL;
constexpr gint kResponseAlternate = 2;

}  // namespace

MessageDialog::MessageDialog() = default;

int32_t MessageDialog::Run() {
  // GTK is initialised here only if no display is open yet; gtk_init_check reports failure where
  // gtk_init would end the process.
  if (!gdk_display_get_default() && !gtk_init_check(nullptr, nullptr)) return kMessageButtonCancel;
  if (mPlatformMessageBox && (mHasCancelButton || mHasAlternateActionButton))
    ReportFailedAssertion("../Common/Linux/MessageDialogGTK", 120, "!mHasCancelButton && !mHasAlternateActionButton");
  // The text goes through "%s" so that a percent sign in it is not read as a format directive.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, MessageType(mIcon), GTK_BUTTONS_NONE, "%s",
                                             Shown(mMessage).c_str());
  if (mExplanation.Length() != 0)
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", Shown(mExplanation).c_str());
  if (mTitle.Length() != 0) gtk_window_set_title(GTK_WINDOW(dialog), Shown(mTitle).c_str());
  GtkDialog* box = GTK_DIALOG(dialog);
  if (mPlatformMessageBox) {
    gtk_dialog_add_button(box, GTK_STOCK_OK, kResponseAction);
    gtk_dialog_set_default_response(box, kResponseAction);
  } else {
    // GTK's order: the alternate button at the left, the action button at the right.
    if (mHasAlternateActionButton)
      gtk_dialog_add_button(box, Caption(mAlternateCaption, "Alternate Action").c_str(), kResponseAlternate);
    if (mHasCancelButton) gtk_dialog_add_button(box, Caption(mCancelCaption, "Cancel").c_str(), kResponseCancel);
    gtk_dialog_add_button(box, Caption(mActionCaption, "OK").c_str(), kResponseAction);
    // A default naming a button that was not added becomes 0: kMessageButtonCancel without
    // mHasCancelButton sets no default response.
    gint standard = mDefaultButton == kMessageButtonAction      ? kResponseAction
                    : mDefaultButton == kMessageButtonCancel    ? (mHasCancelButton ? kResponseCancel : 0)
                    : mDefaultButton == kMessageButtonAlternate ? (mHasAlternateActionButton ? kResponseAlternate : 0)
                                                                : 0;
    if (standard != 0) gtk_dialog_set_default_response(box, standard);
  }
  // Blocks in a nested main loop until a response arrives; the dialog still exists afterwards and
  // has to be destroyed.
  gint response = gtk_dialog_run(box);
  gtk_widget_destroy(dialog);
  // Off the screen before the caller goes on, even when no loop runs afterwards.
  gdk_flush();
  // With its single button, this box answers the action however it was closed.
  if (mPlatformMessageBox) return kMessageButtonAction;
  if (response == kResponseAction) return kMessageButtonAction;
  if (response == kResponseAlternate) return kMessageButtonAlternate;
  // Besides the cancel button, this takes in closing the window, which gives
  // GTK_RESPONSE_DELETE_EVENT.
  return kMessageButtonCancel;
}
