// The edit pane's own operations: the character count, focus acceptance,
// closing, and the delegate's string form of a key.
#include "windows/edit/EditControl.h"

#include "runtime/styledtext/StyledTextObjects.h"
#include "runtime/text/TextEntryPoints.h"
#include "runtime/strings/TextEncodingUtil.h"

namespace {
EditControlStyledTextLookup gStyledTextLookup = nullptr;
EditControlBinding gBinding = {};
}

void SetEditControlBinding(const EditControlBinding& binding) { gBinding = binding; }

void EditControl::Bind() {
  if (gBinding.bind) gBinding.bind(this);
}

void EditControl::Unbind() {
  if (gBinding.unbind) gBinding.unbind(this);
}

void EditControl::TextReplaced() {
  if (gBinding.textReplaced) gBinding.textReplaced(this);
}

EditControlStyledTextLookup SetEditControlStyledTextLookup(EditControlStyledTextLookup lookup) {
  EditControlStyledTextLookup previous = gStyledTextLookup;
  gStyledTextLookup = lookup;
  return previous;
}

bool EditControlDelegate::KeyDown(EditControl* pane, const string& key, int32_t modifiers, int16_t extra) {
  string bytes = ConvertEncoding(key, kEncodingMacRoman);
  uint8_t first = bytes.Length() > 0 ? uint8_t(bytes.CString()[0]) : 0;
  return KeyDownChar(pane, first, uint8_t(modifiers), extra);
}

EditControl::~EditControl() { Unbind(); }

int32_t EditControl::TextLength() {
  string text = GetText(kEncodingUTF8);
  return StringDBCSLen(text.Storage());
}

void EditControl::Close() {
  if (mControl && gStyledTextLookup) {
    if (RuntimeObject* styled = gStyledTextLookup(mControl)) AsStyledText(styled)->store = nullptr;
  }
  // The data control's list may hold the last reference to the control: it
  // goes last, and the pane forgets the control with it.
  Unbind();
  mControl = nullptr;
  ContainerPane::Close();
}
