// The message dialog window: its layout from the record's texts and buttons,
// its drawing, and the buttons and close box that end it.
#include "windows/dialogs/MessageDialogImp.h"

#include <algorithm>
#include <initializer_list>

#include "graphics/context/Graphics.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/text/Mnemonics.h"
#include "windows/screens/Screens.h"

namespace {

constexpr const char* kSource = "MessageDialog";
constexpr int kDefaultIndexLine = 1800;
constexpr int kCancelIndexLine = 1820;
constexpr int kMinimumButtonWidth = 69;
constexpr int kButtonPadding = 28;
constexpr int kButtonGap = 8;

// System icon kinds of DrawSystemIcon by the record's Icon: note, caution, stop, question.
constexpr int kIconKinds[] = {1, 2, 0, 3};

TextStyle Style(const char* font) {
  TextStyle style;
  style.fontName = string(font);
  return style;
}

VQ::Rect Rect(int left, int top, int right, int bottom) {
  VQ::Rect r;
  VQ::SetRect(&r, int16_t(left), int16_t(top), int16_t(right), int16_t(bottom));
  return r;
}

int AvailableWidth() {
  ScreenAreas areas;
  if (!GetScreenAreas(0, &areas)) return 0;
  return areas.available.right - areas.available.left;
}

}  // namespace

MessageDialog::Imp::Imp(MessageDialog* record, const VQ::Rect& bounds)
    : Window(record->mTitle, VQ::Point{bounds.top, bounds.left}, VQ::Point{bounds.bottom, bounds.right},
             kWindowMovableModal, 0, false, 0),
      mRecord(record),
      mMessageStyle(Style("System")),
      mExplanationStyle(Style("SmallSystem")),
      mButtonStyle(Style("System")) {
  MessageDialog& d = *record;

  // Captions left empty take their standard ones, kept in the record.
  for (int32_t index : {kMessageButtonAction, kMessageButtonCancel, kMessageButtonAlternate}) {
    string caption = MessageDialogCaption(record, index);
    if (index == kMessageButtonAction) d.mActionCaption = caption;
    else if (index == kMessageButtonCancel) d.mCancelCaption = caption;
    else d.mAlternateCaption = caption;
  }
  Graphics* g = NewGraphics();
  int widths[3] = {kMinimumButtonWidth, kMinimumButtonWidth, kMinimumButtonWidth};  // by button index
  if (g) {
    g->SetTextStyle(mButtonStyle);
    for (int32_t index : {kMessageButtonCancel, kMessageButtonAction, kMessageButtonAlternate}) {
      // A button not shown takes no room: its caption is not measured (a Pango layout each).
      if ((index == kMessageButtonCancel && !d.mHasCancelButton) ||
          (index == kMessageButtonAlternate && !d.mHasAlternateActionButton))
        continue;
      int width = int(g->StringWidth(StripAmpersands(MessageDialogCaption(record, index)), false)) + kButtonPadding;
      widths[index] = std::max(kMinimumButtonWidth, width);
    }
  }
  // The texts are measured after the captions, the message last, so that its
  // height below takes the layout of its width when it fits unwrapped.
  int textWidth = 0;
  bool textsFit = false;
  if (g) {
    g->SetTextStyle(mMessageStyle);
    const double explanationWidth = g->StringWidth(d.mExplanation, false);
    int widest = int(std::max(g->StringWidth(d.mMessage, false), explanationWidth));
    textWidth = widest + kIconSize + 36;
    const int limit = int(0.8 * AvailableWidth());
    textsFit = textWidth <= limit;
    if (!textsFit) textWidth = limit;
  }
  const int actionWidth = widths[kMessageButtonAction];
  const int cancelWidth = widths[kMessageButtonCancel];
  const int alternateWidth = widths[kMessageButtonAlternate];
  int buttonsWidth = actionWidth;
  if (d.mHasCancelButton) buttonsWidth += cancelWidth + kButtonGap;
  if (d.mHasAlternateActionButton) buttonsWidth += alternateWidth + kButtonGap;

  const int width = std::max(kIconSize + buttonsWidth + 36, textWidth);
  int messageHeight = 0, explanationHeight = 0;
  if (g) {
    // An empty text takes no room (Pango would measure one empty line).
    if (d.mMessage.Length() != 0) messageHeight = g->StringHeight(d.mMessage, width - kIconSize - 36);
    g->SetTextStyle(mExplanationStyle);
    if (d.mExplanation.Length() != 0) {
      // Where the texts fit unwrapped the explanation most likely does in its
      // own font too: one layout for its width gives its height as well.
      if (textsFit) g->StringWidth(d.mExplanation, false);
      explanationHeight = g->StringHeight(d.mExplanation, width - kIconSize - 36);
    }
    DeleteGraphics(g);
  }
  int height = messageHeight;
  if (explanationHeight > 0) height += explanationHeight + kButtonGap;
  height = std::max(height, kIconSize) + 68;

  VQ::Rect placed = Rect(0, 0, width, height);
  PlaceWindowRect(&placed, 5, kWindowNormal);
  MoveTo(placed.left, placed.top, false);
  ResizeTo(width, height, false);
  // The window is made at this size, as a window made with these bounds: told
  // only once it shows, GTK would resize the mapped window and hold its first
  // paint back until the server (or the window manager) has confirmed the new
  // size.
  RequestGtkSize(width, height + GetWindowContentTop(this));

  const int textLeft = kIconLeft + kIconSize + 16;
  mMessageRect = Rect(textLeft, 12, width - 10, messageHeight + 12);
  mExplanationRect = Rect(textLeft, mMessageRect.bottom + kButtonGap, width - 10,
                          mMessageRect.bottom + kButtonGap + explanationHeight);

  const int top = height - 41, bottom = height - 12;
  const int start = width / 2 - buttonsWidth / 2;
  VQ::Rect action = Rect(start, top, start + actionWidth, bottom);
  VQ::Rect alternate = Rect(action.right + kButtonGap, top, action.right + kButtonGap + alternateWidth, bottom);
  const int cancelLeft = (d.mHasAlternateActionButton ? alternate.right : action.right) + kButtonGap;
  VQ::Rect cancel = Rect(cancelLeft, top, cancelLeft + cancelWidth, bottom);
  MakeButtons(action, alternate, cancel);
  ChooseDefaultAndCancel();
}

void MessageDialog::Imp::MakeButtons(const VQ::Rect& action, const VQ::Rect& alternate, const VQ::Rect& cancel) {
  MessageDialog& d = *mRecord;
  mActionButton = NewPushButtonGTK(this, mButtonStyle, this, 0, action, StripAmpersands(d.mActionCaption));
  // Every button takes the height GTK asks for the action button.
  GtkRequisition requisition = {0, 0};
  gtk_widget_size_request(mActionButton->GetWidget(), &requisition);
  VQ::Rect actionRect = action, alternateRect = alternate, cancelRect = cancel;
  for (VQ::Rect* r : {&actionRect, &alternateRect, &cancelRect}) r->bottom = int16_t(r->top + requisition.height);
  mActionButton->Resize(actionRect, true);
  if (d.mHasAlternateActionButton)
    mAlternateButton = NewPushButtonGTK(this, mButtonStyle, this, 0, alternateRect, StripAmpersands(d.mAlternateCaption));
  if (d.mHasCancelButton)
    mCancelButton = NewPushButtonGTK(this, mButtonStyle, this, 0, cancelRect, StripAmpersands(d.mCancelCaption));
}

void MessageDialog::Imp::ChooseDefaultAndCancel() {
  PushButtonGTK* chosen = nullptr;
  switch (mRecord->mDefaultButton) {
    case kMessageButtonNone: break;
    case kMessageButtonCancel: chosen = mCancelButton; break;
    case kMessageButtonAction:
    case 3: chosen = mActionButton; break;
    case kMessageButtonAlternate: chosen = mAlternateButton; break;
    default:
      ReportFailedAssertion(kSource, kDefaultIndexLine, "0",
                            "The MessageDialog's default button behavior was assigned to an invalid button index");
  }
  if (chosen) {
    chosen->SetDefault(true);
    RequestPaneFocus(chosen);
  }
  chosen = nullptr;
  switch (mRecord->mCancelButtonIndex) {
    case kMessageButtonNone: break;
    case kMessageButtonCancel:
    case 3: chosen = mCancelButton; break;
    case kMessageButtonAction: chosen = mActionButton; break;
    case kMessageButtonAlternate: chosen = mAlternateButton; break;
    default:
      ReportFailedAssertion(kSource, kCancelIndexLine, "0",
                            "The MessageDialog's cancel button behavior was assigned to an invalid button index");
  }
  if (chosen) chosen->SetCancel(true);
}

void MessageDialog::Imp::Draw(Graphics* g) {
  if (!g) {
    PaintBackground(g);
    return;
  }
  // The texts keep the context's own colour, not the background's.
  const RGBColor text = g->ForeColor();
  PaintBackground(g);
  g->SetForeColor(text);
  if (mRecord->mIcon >= kMessageIconNote && mRecord->mIcon <= kMessageIconQuestion)
    g->DrawSystemIcon(kIconKinds[mRecord->mIcon], kIconLeft, kIconTop, kIconSize, kIconSize);
  g->SetTextStyle(mMessageStyle);
  g->DrawStringWrapped(mRecord->mMessage, mMessageRect, 0);
  g->SetTextStyle(mExplanationStyle);
  g->DrawStringWrapped(mRecord->mExplanation, mExplanationRect, 0);
}

void MessageDialog::Imp::Finish(int32_t result) {
  mResult = result;
  HideWindow(this);
}

bool MessageDialog::Imp::CloseRequested() {
  Finish(kMessageButtonCancel);
  return true;
}

void MessageDialog::Imp::Action(PushButtonGTK* button) {
  if (button == mActionButton) Finish(kMessageButtonAction);
  else if (button == mCancelButton) Finish(kMessageButtonCancel);
  else if (button == mAlternateButton) Finish(kMessageButtonAlternate);
}
