// MsgBox answered as a user answers it. The three-argument form runs the
// runtime's dialog window: the button code chooses the buttons (shown in the
// order action, alternate, cancel), the default button and the icon, and the
// button the user presses (or the close box) decides the result. The plain form
// is GTK's own message dialog with its single OK button.
#include <gtest/gtest.h>

#include "support/AlertCapture.h"
#include "windows/window/Window.h"
#include "windows/x11/dialogs/dialog_fixture.h"

extern "C" void RuntimeMsgBox(stringStorage* text);
extern "C" int32_t VB_RuntimeMsgBox(stringStorage* text, int32_t buttons, stringStorage* title);

namespace {

using dialogs::Shown;

struct MsgBoxCase {
  const char* name;
  const char* text;
  int32_t buttons;
  std::function<std::string(const Shown&)> user;
  int32_t result;
  const char* message;
  const char* explanation;
  std::vector<std::string> captions;  // left to right
  const char* defaultCaption;         // "": none
  int32_t icon;
};

void PrintTo(const MsgBoxCase& c, std::ostream* os) { *os << c.name; }

std::function<std::string(const Shown&)> Click(const char* caption) {
  return [caption](const Shown& s) { return dialogs::Click(s, caption); };
}
std::function<std::string(const Shown&)> Keys(const char* keys) {
  return [keys](const Shown& s) { return dialogs::Keys(s, keys); };
}

const MsgBoxCase kCases[] = {
    {"YesNoQuestionYes", "Keep it?", 0x24, Click("Yes"), 6, "Keep it?", "", {"Yes", "No"}, "Yes",
     kMessageIconQuestion},
    {"YesNoQuestionNo", "Keep it?", 0x24, Click("No"), 7, "Keep it?", "", {"Yes", "No"}, "Yes", kMessageIconQuestion},
    {"YesNoClosedByTheCloseBox", "Keep it?", 0x24, Keys("alt+F4"), 2, "Keep it?", "", {"Yes", "No"}, "Yes",
     kMessageIconQuestion},
    {"AbortRetryIgnoreSecondDefault", "Disk error\nThe disk did not answer.", 0x112, Keys("Return"), 4, "Disk error",
     "The disk did not answer.", {"Retry", "Ignore", "Abort"}, "Retry", kMessageIconStop},
    {"AbortRetryIgnoreEscape", "Disk error", 0x12, Keys("Escape"), 3, "Disk error", "", {"Retry", "Ignore", "Abort"},
     "Abort", kMessageIconStop},
    // Space presses the button with the keyboard focus: the default button has it.
    {"YesNoCancelSecondDefaultSpace", "Save?", 0x123, Keys("space"), 7, "Save?", "", {"Yes", "No", "Cancel"}, "No",
     kMessageIconQuestion},
    {"YesNoCancelThirdDefault", "Save?", 0x203, Keys("Return"), 2, "Save?", "", {"Yes", "No", "Cancel"}, "Cancel",
     kMessageIconNone},
    {"UnknownButtonsCodeIsOK", "Note", 9, Click("OK"), 1, "Note", "", {"OK"}, "OK", kMessageIconNone},
    {"RetryCancelCaution", "Again?", 0x35, Click("Cancel"), 2, "Again?", "", {"Retry", "Cancel"}, "Retry",
     kMessageIconCaution},
    {"OKCancelInformation", "Go on?", 0x41, Click("OK"), 1, "Go on?", "", {"OK", "Cancel"}, "OK", kMessageIconNote},
};

class MsgBoxShown : public dialogs::DialogTest, public testing::WithParamInterface<MsgBoxCase> {};

TEST_P(MsgBoxShown, ShowsTheTextAndAnswersTheButton) {
  const MsgBoxCase& c = GetParam();
  string text(c.text), title("MsgBox test");
  int32_t result = 0;
  std::string problem;
  RunWithUser([&] { result = VB_RuntimeMsgBox(text.Storage(), c.buttons, title.Storage()); }, c.user, &problem);
  ASSERT_EQ(problem, "");
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(mShown.title, "MsgBox test");
  EXPECT_EQ(mShown.messageText, c.message);
  EXPECT_EQ(mShown.explanationText, c.explanation);
  EXPECT_EQ(mShown.icon, c.icon);
  std::vector<std::string> captions;
  std::string defaultCaption;
  for (const dialogs::ShownButton& b : mShown.buttons) {
    captions.push_back(b.caption);
    if (b.isDefault) defaultCaption = b.caption;
  }
  EXPECT_EQ(captions, c.captions);
  EXPECT_EQ(defaultCaption, c.defaultCaption);
}

INSTANTIATE_TEST_SUITE_P(Cases, MsgBoxShown, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MsgBoxCase>& info) { return std::string(info.param.name); });

// GTK's message dialog, read from inside its nested loop and answered there.
struct GtkShown {
  bool found = false;
  std::string title, message, explanation;
  GtkMessageType type = GTK_MESSAGE_OTHER;
  std::vector<std::string> captions;
};

void CollectCaption(GtkWidget* widget, gpointer data) {
  if (!GTK_IS_BUTTON(widget) || !gtk_widget_get_visible(widget)) return;
  const char* label = gtk_button_get_label(GTK_BUTTON(widget));
  GtkStockItem item;
  if (label && gtk_button_get_use_stock(GTK_BUTTON(widget)) && gtk_stock_lookup(label, &item)) label = item.label;
  std::string caption;
  for (const char* p = label ? label : ""; *p; ++p)
    if (*p != '_') caption += *p;
  static_cast<GtkShown*>(data)->captions.push_back(caption);
}

gboolean AnswerGtkDialog(gpointer data) {
  GtkShown* shown = static_cast<GtkShown*>(data);
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* dialog = nullptr;
  for (GList* l = toplevels; l && !dialog; l = l->next)
    if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) dialog = GTK_WIDGET(l->data);
  g_list_free(toplevels);
  if (!dialog || shown->found) return TRUE;
  shown->found = true;
  shown->title = gtk_window_get_title(GTK_WINDOW(dialog)) ? gtk_window_get_title(GTK_WINDOW(dialog)) : "";
  gchar *text = nullptr, *secondary = nullptr;
  g_object_get(dialog, "text", &text, "secondary-text", &secondary, "message-type", &shown->type, nullptr);
  shown->message = text ? text : "";
  shown->explanation = secondary ? secondary : "";
  g_free(text);
  g_free(secondary);
  gtk_container_foreach(GTK_CONTAINER(gtk_dialog_get_action_area(GTK_DIALOG(dialog))), CollectCaption, shown);
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  return TRUE;
}

using MsgBoxGtk = dialogs::DialogTest;

TEST_F(MsgBoxGtk, ThePlainFormSplitsAtTheFirstLine) {
  GtkShown shown;
  guint source = g_timeout_add(50, AnswerGtkDialog, &shown);
  string text("Saved.\nAll files were written.");
  RuntimeMsgBox(text.Storage());
  g_source_remove(source);
  ASSERT_TRUE(shown.found);
  EXPECT_EQ(shown.message, "Saved.");
  EXPECT_EQ(shown.explanation, "All files were written.");
  EXPECT_EQ(shown.title, "");
  EXPECT_EQ(shown.type, GTK_MESSAGE_INFO);
  EXPECT_EQ(shown.captions, (std::vector<std::string>{"OK"}));
}

// A record asking for GTK's dialog with more buttons gets the alert and still one OK.
TEST_F(MsgBoxGtk, GtkFormKeepsItsSingleOKButton) {
  MessageDialog record;
  record.mUseGtkDialog = 1;
  record.mHasCancelButton = 1;
  record.mIcon = kMessageIconCaution;
  record.mMessage = string("Careful");
  record.mTitle = string("Title");
  GtkShown shown;
  guint source = g_timeout_add(50, AnswerGtkDialog, &shown);
  AlertCapture alerts;
  EXPECT_EQ(record.Run(), kMessageButtonAction);
  g_source_remove(source);
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"not mHasCancelButton and not mHasAlternateActionButton"}));
  ASSERT_TRUE(shown.found);
  EXPECT_EQ(shown.title, "Title");
  EXPECT_EQ(shown.type, GTK_MESSAGE_WARNING);
  EXPECT_EQ(shown.captions, (std::vector<std::string>{"OK"}));
}

// The front window, which GTK's dialog belongs to, closes while the dialog
// runs (a timer's handler): the dialog goes with it, and the run ends without
// touching it again (the native build runs this under ASan). A dialog that
// outlived its window is answered, so that the test ends either way.
GtkWidget* ShownGtkDialog() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* dialog = nullptr;
  for (GList* l = toplevels; l && !dialog; l = l->next)
    if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) dialog = GTK_WIDGET(l->data);
  g_list_free(toplevels);
  return dialog;
}

struct FrontClosing {
  Window* front;
  bool closed = false;
  bool outlived = false;
};

gboolean CloseTheFrontUnderGtksDialog(gpointer data) {
  auto* closing = static_cast<FrontClosing*>(data);
  GtkWidget* dialog = ShownGtkDialog();
  if (!closing->closed) {
    if (!dialog) return TRUE;
    closing->closed = true;
    closing->front->Close();
    return TRUE;
  }
  if (dialog) {
    closing->outlived = true;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  }
  return FALSE;
}

void CountCritical(const gchar*, GLogLevelFlags, const gchar*, gpointer count) { ++*static_cast<int*>(count); }

TEST_F(MsgBoxGtk, TheFrontWindowClosedUnderGtksDialogEndsIt) {
  // GLib's slices hide a freed widget from ASan; GTK's check of it does not.
  int criticals = 0;
  const guint handler = g_log_set_handler("Gtk", G_LOG_LEVEL_CRITICAL, CountCritical, &criticals);
  FrontClosing closing{new Window(string("Front"), VQ::Point{100, 100}, VQ::Point{300, 400}, kWindowDocument, 0, true, 0)};
  ASSERT_EQ(closing.front, GetWindowListEntry(0));
  guint source = g_timeout_add(20, CloseTheFrontUnderGtksDialog, &closing);
  string text("The window goes.");
  RuntimeMsgBox(text.Storage());
  EXPECT_TRUE(closing.closed);
  EXPECT_FALSE(closing.outlived);
  EXPECT_EQ(0, GetWindowChainCount());
  EXPECT_EQ(0, criticals) << "the destroyed dialog was reached";
  g_log_remove_handler("Gtk", handler);
  if (!closing.closed || closing.outlived) g_source_remove(source);
}

}  // namespace
