// The router's side of the input mask: the field's mask and the locale's
// separators fed to the plain filter (EditMask.h), the outcome put into the
// pane, and a refused key reported through ValidationError or a beep.
#include "controls/fields/EditMask.h"
#include "controls/fields/RuntimeEditRouter.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/support/VQToolbox.h"
#include "runtime/text/NumberFormat.h"
#include "runtime/text/TextEntryPoints.h"

namespace {

// Copied by length, not up to a terminator, so a zero byte inside the text survives. The local
// string must live until the copy is made, since CString points into it.
std::string Utf8Of(const string& s) {
  string utf8 = s.GetUTF8String();
  return std::string(utf8.CString(), size_t(utf8.Length()));
}

std::string ConvertedCharacter(const std::string& ch, stringStorage* (*convert)(stringStorage*)) {
  string in(ch.data(), uint32_t(ch.size()), kEncodingUTF8);
  string out = string::Adopt(convert(in.Storage()));
  return Utf8Of(out);
}
std::string UpperCharacter(const std::string& ch) { return ConvertedCharacter(ch, StringUCase); }
std::string LowerCharacter(const std::string& ch) { return ConvertedCharacter(ch, StringLCase); }

EditMaskEnvironment LocaleEnvironment() {
  string thousands, decimal, date, time;
  GetLocaleSeparators(&thousands, &decimal, &date, &time);
  EditMaskEnvironment environment;
  environment.thousands = Utf8Of(thousands);
  environment.decimal = Utf8Of(decimal);
  environment.date = Utf8Of(date);
  environment.time = Utf8Of(time);
  environment.upper = UpperCharacter;
  environment.lower = LowerCharacter;
  return environment;
}

}  // namespace

// True means that a mask took charge of the edit, not that the text changed: a refused key answers
// true as well. False comes back only for an empty mask, before the pane is touched.
bool RuntimeEditRouter::ApplyMask(EditControl* pane, int32_t start, int32_t length, int32_t insertion,
                                  const string& text, bool selectInserted, bool newMask) {
  EditFieldObject* f = Field();
  if (stringStorage::Length(f->mask) == 0) return false;
  EditMaskInput input;
  input.text = Utf8Of(pane->GetText(kEncodingUTF8));
  input.start = start;
  input.length = length;
  input.position = insertion;
  input.insertion = Utf8Of(text);
  input.paneSelectionLength = pane->GetSelLength();
  input.selectInserted = selectInserted;
  input.newMask = newMask;
  EditMaskOutcome outcome = FilterEditMaskInput(input, Utf8Of(string(f->mask)), LocaleEnvironment());
  // Tested before the object is locked, so this way out owes no unlock.
  if (outcome.reservedTilde) {
    RaiseNewExceptionWithMessage(GetUnsupportedFormatExceptionDefinition(),
                                 string("Invalid Mask.  The tilde character (~) is reserved for future use."), 0);
    return true;
  }
  // The TextChange and ValidationError handlers run below and may drop the last other reference.
  // This hold keeps the object, and the count that HeldElsewhere reads, alive until the end.
  RuntimeObject* object = Object();
  RuntimeLockObject(object);
  if (outcome.applied) {
    pane->SetText(string(outcome.text.data(), uint32_t(outcome.text.size()), kEncodingUTF8));
    // The selection counts in the new text, so it can only be set once that text is in the pane.
    pane->SetSelStart(outcome.selectionStart);
    pane->SetSelLength(outcome.selectionLength);
    // The pane's own change report stays silent for a program change: the
    // field reports it, once.
    TextChanged(pane);
  }
  // Asked after TextChanged, whose handler may have let go of the object or closed the pane. With
  // only this call's hold the count is 1, and nobody is left to tell of the misfit.
  if (outcome.misfit && HeldElsewhere() && !pane->CountsAsClosed()) {
    void* handler = GetEventHandler(object, EditFieldEventDescriptor(kEditValidationError).hook);
    if (handler) {
      string invalid(outcome.candidate.data(), uint32_t(outcome.candidate.size()), kEncodingUTF8);
      reinterpret_cast<void (*)(RuntimeObject*, stringStorage*, int32_t)>(handler)(object, invalid.Storage(),
                                                                                outcome.misfitPosition);
    } else {
      VQ::SysBeep(1);
    }
  }
  RuntimeUnlockObject(object);
  return true;
}
