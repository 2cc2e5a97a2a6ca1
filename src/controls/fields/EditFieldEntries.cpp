// The EditField entry points that reach the pane: stored properties that
// forward to it, the text, the selection and its styles, scrolling and
// positions. Without a pane, operations do nothing and getters answer 0,
// false or nil.
#include "controls/fields/EditFieldPane.h"
#include "runtime/strings/TextEncodingUtil.h"

namespace {

// Carries the program's calls on an EditField over to its pane, which is looked up afresh on each
// call. WithPane runs an action on the pane and AskPane fetches an answer; the helpers after them
// add storing, flag and colour conversion, or a plain member call, and the entry points mostly
// pick a helper and an EditControl method. Setters of stored properties write the object before
// they tell the pane, so a value set while there is no pane is kept. Selection, its styles and the
// scroll position have no stored copy here.
template <typename Operation>
void WithPane(RuntimeObject* o, Operation operation) {
  // The operation runs before this returns, which is why the lambdas passed in may capture the
  // caller's arguments by reference.
  if (EditControl* pane = EditPaneOf(o)) operation(pane);
}
// R appears in no argument, so callers must name it, as in AskPane<int32_t>. R() is the answer
// without a pane: 0 for a number, nil for a string pointer.
template <typename R, typename Operation>
R AskPane(RuntimeObject* o, Operation operation) {
  EditControl* pane = EditPaneOf(o);
  return pane ? operation(pane) : R();
}

// Replaces a string the object holds a reference to. The new value gains its reference before the
// old one loses its own: if both are the same string and the field has the last reference, the
// other order would free it just before storing it again.
void StoreString(stringStorage** field, stringStorage* value) {
  stringStorage::AddReference(value);
  stringStorage::RemoveReference(*field);
  *field = value;
}

// The entry points answer bare string storage, so a pane's string object is turned into that form
// here.
stringStorage* Handed(const string& s) { return s.ExtractStringStorage(); }

// Serves both the Text setter and setString, which differ only in order. With paneFirst false the
// object already holds the new text while the pane changes; with true it still holds the old one
// until SetText has returned. Without a pane the text is just stored.
__attribute__((noinline)) void SetTextWork(RuntimeObject* o, stringStorage* text, bool paneFirst) {
  if (!o) return;
  EditControl* pane = EditPaneOf(o);
  if (!paneFirst) StoreString(&AsEditField(o)->text, text);
  if (pane) pane->SetText(string(text));
  if (paneFirst) StoreString(&AsEditField(o)->text, text);
  // Reported last, once the pane has been set and the object's text stored, whichever order was
  // asked for.
  if (pane) ReportProgramTextChange(o, pane);
}

// Stores a byte flag, then tells the pane.
__attribute__((noinline)) void SetFlagWork(RuntimeObject* o, uint8_t EditFieldObject::*flag,
                                           void (EditControl::*tell)(bool), int32_t value) {
  // The null test belongs here because the object is written before any pane is looked up.
  if (!o) return;
  // Tests the whole value before narrowing it: 256 put straight into the byte would become 0,
  // whereas this stores 1 and tells the pane true.
  AsEditField(o)->*flag = value ? 1 : 0;
  WithPane(o, [&](EditControl* pane) { (pane->*tell)(value != 0); });
}

// The object keeps the number exactly as given, so reading the property back involves no
// conversion; only the pane gets the RGBColor made from it.
__attribute__((noinline)) void SetColorWork(RuntimeObject* o, uint32_t EditFieldObject::*field,
                                            void (EditControl::*tell)(const RGBColor&), int32_t color) {
  if (!o) return;
  AsEditField(o)->*field = uint32_t(color);
  WithPane(o, [&](EditControl* pane) { (pane->*tell)(EditPaneColor(color)); });
}

// Takes the pane's question as a member pointer, so one body serves all the Sel style getters. A 0
// means either that the style is off or that there is no pane.
__attribute__((noinline)) int32_t SelFlag(RuntimeObject* o, bool (EditControl::*ask)()) {
  return AskPane<int32_t>(o, [&](EditControl* pane) { return (pane->*ask)() ? 1 : 0; });
}
__attribute__((noinline)) void SetSelFlag(RuntimeObject* o, void (EditControl::*tell)(bool), int32_t value) {
  // Only the low byte decides: 0x100 counts as false and 0x101 as true.
  WithPane(o, [&](EditControl* pane) { (pane->*tell)((value & 0xFF) != 0); });
}
// For pane methods with neither argument nor answer, such as Copy and the toggles.
__attribute__((noinline)) void PaneCall(RuntimeObject* o, void (EditControl::*call)()) {
  WithPane(o, [&](EditControl* pane) { (pane->*call)(); });
}

}  // namespace

extern "C" {

// Asks the pane as long as there is one, and falls back to the stored text otherwise. A field with
// a Format may show formatted text outside the focus, which is why EditFieldBoundText reads the
// stored text itself in that case.
stringStorage* editTextGetter(RuntimeObject* field, int32_t) {
  if (!field) return nullptr;
  if (EditControl* pane = EditPaneOf(field)) return Handed(pane->GetText(kEncodingUTF8));
  // The caller gets a reference of its own, so a later change of the object's text cannot free the
  // string it was handed.
  stringStorage::AddReference(AsEditField(field)->text);
  return AsEditField(field)->text;
}
void editTextSetter(RuntimeObject* field, int32_t, stringStorage* text) { SetTextWork(field, text, false); }
void editSetString(RuntimeObject* field, stringStorage* text) { SetTextWork(field, text, true); }
stringStorage* editTextStyleDataGetter(RuntimeObject* field, int32_t) {
  return AskPane<stringStorage*>(field, [](EditControl* pane) { return Handed(pane->GetTextStyleData()); });
}
// Text and style data go to the pane in one call and are followed by a single report. Nothing is
// stored here, so without a pane both are dropped.
void editSetTextAndStyle(RuntimeObject* field, stringStorage* text, stringStorage* style) {
  WithPane(field, [&](EditControl* pane) {
    pane->SetTextAndStyle(string(text), string(style));
    ReportProgramTextChange(field, pane);
  });
}

void editReadOnlySetter(RuntimeObject* field, int32_t, int32_t value) {
  SetFlagWork(field, &EditFieldObject::readOnly, &EditControl::SetReadOnly, value);
}
// Answers from the object, not the pane, so the flag can be read before a pane exists.
int32_t editPasswordGetter(RuntimeObject* field, int32_t) { return field ? AsEditField(field)->password : 0; }
void editPasswordSetter(RuntimeObject* field, int32_t, int32_t value) {
  SetFlagWork(field, &EditFieldObject::password, &EditControl::SetPassword, value);
}
// The limit is stored and passed on without a range check; what 0 or a negative number means is up
// to the pane.
void editLimitTextSetter(RuntimeObject* field, int32_t, int32_t limit) {
  if (!field) return;
  AsEditField(field)->limitText = limit;
  WithPane(field, [&](EditControl* pane) { pane->SetLimitText(limit); });
}
// Expects the class's constants, 0 for AlignDefault to 3 for AlignRight, but stores and forwards
// other numbers unchanged.
void EditAlignmentSetter(RuntimeObject* field, int32_t, int32_t kind) {
  if (!field) return;
  AsEditField(field)->alignment = kind;
  WithPane(field, [&](EditControl* pane) { pane->SetAlignment(kind); });
}
void editBackColorSetter(RuntimeObject* field, int32_t, int32_t color) {
  SetColorWork(field, &EditFieldObject::backColor, &EditControl::SetBackColor, color);
}
void editTextColorSetter(RuntimeObject* field, int32_t, int32_t color) {
  SetColorWork(field, &EditFieldObject::textColor, &EditControl::SetTextColor, color);
}

// Stores the mask first, since ApplyMask is not given it as an argument, and then has the router
// apply it to the field as it stands, so that the change does not wait for the next keystroke.
void EditMaskSetter(RuntimeObject* field, int32_t, stringStorage* mask) {
  if (!field) return;
  EditFieldObject* f = AsEditField(field);
  StoreString(&f->mask, mask);
  EditControl* pane = EditPaneOf(field);
  // Without a pane or a router, storing the mask is all that happens.
  if (!pane || !f->router) return;
  // The mask's report may run a handler that closes the pane's window.
  PaneHold hold(pane);
  // Nothing after this call uses the pane or the object, as a handler run from it may have changed
  // either.
  if (hold.Open()) f->router->ApplyMask(pane, 0, 0, pane->GetSelStart(), string(), false, true);
}

int32_t editSelStartGetter(RuntimeObject* field, int32_t) {
  return AskPane<int32_t>(field, [](EditControl* pane) { return pane->GetSelStart(); });
}
// The position is passed on as it is; any limit to the text's length has to come from the pane.
void editSelStartSetter(RuntimeObject* field, int32_t, int32_t value) {
  WithPane(field, [&](EditControl* pane) { pane->SetSelStart(value); });
}
int32_t editSelLengthGetter(RuntimeObject* field, int32_t) {
  return AskPane<int32_t>(field, [](EditControl* pane) { return pane->GetSelLength(); });
}
void editSelLengthSetter(RuntimeObject* field, int32_t, int32_t value) {
  WithPane(field, [&](EditControl* pane) { pane->SetSelLength(value); });
}
stringStorage* editSelTextGetter(RuntimeObject* field, int32_t) {
  return AskPane<stringStorage*>(field, [](EditControl* pane) { return Handed(pane->GetSelText(kEncodingUTF8)); });
}
// Putting text in place of the selection changes the field's text, so it is reported, unlike
// moving the selection.
void editSelTextSetter(RuntimeObject* field, int32_t, stringStorage* text) {
  WithPane(field, [&](EditControl* pane) {
    pane->SetSelText(string(text));
    ReportProgramTextChange(field, pane);
  });
}
// Because the selection starts at 0, the text's length is at once its end and its length.
void editSelectAll(RuntimeObject* field) {
  WithPane(field, [](EditControl* pane) { pane->SetSelection(0, pane->TextLength()); });
}
void editCopyToClipboard(RuntimeObject* field) { PaneCall(field, &EditControl::Copy); }
void editPasteFromClipboard(RuntimeObject* field) { PaneCall(field, &EditControl::Paste); }
int32_t EditSelAlignmentGetter(RuntimeObject* field, int32_t) {
  return AskPane<int32_t>(field, [](EditControl* pane) { return pane->GetSelAlignment(); });
}
// Changes the selection's alignment in the pane only; the object's alignment field stays as it
// was.
void EditSelAlignmentSetter(RuntimeObject* field, int32_t, int32_t kind) {
  WithPane(field, [&](EditControl* pane) { pane->SetSelAlignment(kind); });
}

// From here to SelExtend each pair only names the pane's getter and setter. The object keeps none
// of these styles, so one set without a pane is not remembered.
int32_t editSelBoldGetter(RuntimeObject* f, int32_t) { return SelFlag(f, &EditControl::GetSelBold); }
void editSelBoldSetter(RuntimeObject* f, int32_t, int32_t v) { SetSelFlag(f, &EditControl::SetSelBold, v); }
int32_t editSelUnderlineGetter(RuntimeObject* f, int32_t) { return SelFlag(f, &EditControl::GetSelUnderline); }
void editSelUnderlineSetter(RuntimeObject* f, int32_t, int32_t v) { SetSelFlag(f, &EditControl::SetSelUnderline, v); }
int32_t editSelItalicGetter(RuntimeObject* f, int32_t) { return SelFlag(f, &EditControl::GetSelItalic); }
void editSelItalicSetter(RuntimeObject* f, int32_t, int32_t v) { SetSelFlag(f, &EditControl::SetSelItalic, v); }
int32_t editSelOutlineGetter(RuntimeObject* f, int32_t) { return SelFlag(f, &EditControl::GetSelOutline); }
void editSelOutlineSetter(RuntimeObject* f, int32_t, int32_t v) { SetSelFlag(f, &EditControl::SetSelOutline, v); }
int32_t editSelShadowGetter(RuntimeObject* f, int32_t) { return SelFlag(f, &EditControl::GetSelShadow); }
void editSelShadowSetter(RuntimeObject* f, int32_t, int32_t v) { SetSelFlag(f, &EditControl::SetSelShadow, v); }
int32_t editSelCondenseGetter(RuntimeObject* f, int32_t) { return SelFlag(f, &EditControl::GetSelCondense); }
void editSelCondenseSetter(RuntimeObject* f, int32_t, int32_t v) { SetSelFlag(f, &EditControl::SetSelCondense, v); }
int32_t editSelExtendGetter(RuntimeObject* f, int32_t) { return SelFlag(f, &EditControl::GetSelExtend); }
void editSelExtendSetter(RuntimeObject* f, int32_t, int32_t v) { SetSelFlag(f, &EditControl::SetSelExtend, v); }
int32_t editSelPlainGetter(RuntimeObject* f, int32_t) { return SelFlag(f, &EditControl::GetSelPlain); }
// The value is ignored, since the pane's SetSelPlain takes none: assigning false makes the
// selection plain just as true does.
void editSelPlainSetter(RuntimeObject* f, int32_t, int32_t) { PaneCall(f, &EditControl::SetSelPlain); }
stringStorage* editSelTextFontGetter(RuntimeObject* field, int32_t) {
  return AskPane<stringStorage*>(field, [](EditControl* pane) { return Handed(pane->GetSelTextFont()); });
}
void editSelTextFontSetter(RuntimeObject* field, int32_t, stringStorage* font) {
  WithPane(field, [&](EditControl* pane) { pane->SetSelTextFont(string(font)); });
}
int32_t editSelTextSizeGetter(RuntimeObject* field, int32_t) {
  return AskPane<int32_t>(field, [](EditControl* pane) { return pane->GetSelTextSize(); });
}
void editSelTextSizeSetter(RuntimeObject* field, int32_t, int32_t size) {
  WithPane(field, [&](EditControl* pane) { pane->SetSelTextSize(size); });
}
// The pane fills in an RGBColor, which EditColorOf packs into the language's colour number; the
// setter converts the other way with EditPaneColor.
int32_t editSelTextColorGetter(RuntimeObject* field, int32_t) {
  return AskPane<int32_t>(field, [](EditControl* pane) {
    RGBColor color;
    pane->GetSelTextColor(&color);
    return EditColorOf(color);
  });
}
void editSelTextColorSetter(RuntimeObject* field, int32_t, int32_t color) {
  WithPane(field, [&](EditControl* pane) { pane->SetSelTextColor(EditPaneColor(color)); });
}
// The toggles leave it to the pane to find the present state, so nothing is read here first.
void editToggleSelectionBold(RuntimeObject* f) { PaneCall(f, &EditControl::ToggleSelBold); }
void editToggleSelectionUnderline(RuntimeObject* f) { PaneCall(f, &EditControl::ToggleSelUnderline); }
void editToggleSelectionItalic(RuntimeObject* f) { PaneCall(f, &EditControl::ToggleSelItalic); }
void editToggleSelectionShadow(RuntimeObject* f) { PaneCall(f, &EditControl::ToggleSelShadow); }
void editToggleSelectionOutline(RuntimeObject* f) { PaneCall(f, &EditControl::ToggleSelOutline); }
void editToggleSelectionCondense(RuntimeObject* f) { PaneCall(f, &EditControl::ToggleSelCondense); }
void editToggleSelectionExtend(RuntimeObject* f) { PaneCall(f, &EditControl::ToggleSelExtend); }

// Listed in the method table, not among the properties, hence no offset argument here or in the
// three functions after it.
int32_t editScrollPositionGetter(RuntimeObject* field) {
  return AskPane<int32_t>(field, [](EditControl* pane) { return pane->GetScrollPosition(); });
}
void editScrollPositionSetter(RuntimeObject* field, int32_t line) {
  WithPane(field, [&](EditControl* pane) { pane->SetScrollPosition(line); });
}
int32_t EditScrollPositionXGetter(RuntimeObject* field) {
  return AskPane<int32_t>(field, [](EditControl* pane) { return pane->GetScrollPositionX(); });
}
void EditScrollPositionXSetter(RuntimeObject* field, int32_t pixels) {
  WithPane(field, [&](EditControl* pane) { pane->SetScrollPositionX(pixels); });
}
// Without a pane this answers 0, which the caller cannot tell from a real 0.
int32_t editLineNumAtCharPos(RuntimeObject* field, int32_t position) {
  return AskPane<int32_t>(field, [&](EditControl* pane) { return pane->LineNumAtCharPos(position); });
}
int32_t editCharPosAtLineNum(RuntimeObject* field, int32_t line) {
  return AskPane<int32_t>(field, [&](EditControl* pane) { return pane->CharPosAtLineNum(line); });
}
// The point goes to the pane unchanged; no coordinates are converted on the way.
int32_t editCharPosAtXY(RuntimeObject* field, int32_t x, int32_t y) {
  return AskPane<int32_t>(field, [&](EditControl* pane) { return pane->CharPosAtXY(x, y); });
}
int32_t editInsertionPosAtXY(RuntimeObject* field, int32_t x, int32_t y) {
  return AskPane<int32_t>(field, [&](EditControl* pane) { return pane->InsertionPosAtXY(x, y); });
}
// Styled text is not printed on this platform.
RuntimeObject* editStyleTextPrinter(RuntimeObject*, RuntimeObject*, int32_t) { return nullptr; }

}  // extern "C"
