// The life of an EditField: the making of its pane from the stored values,
// the destructor, appending text, the StyledText property, and the services
// the class installs in the windows library (the pane's text style, the
// StyledText lookup and the data binding).
#include <algorithm>

#include "controls/fields/EditFieldPane.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/styledtext/StyledTextObjects.h"
#include "runtime/text/TextEntryPoints.h"
#include "runtime/variants/Variant.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlInstanceServices.h"
#include "windows/edit/EditControlGTK.h"
#include "windows/edit/ToolkitText.h"

void InstallEditFieldBinding();

namespace {

constexpr const char* kSource = "runEditControl.cpp";
constexpr int32_t kToTheEnd = 0x7FFFFFFF;

EditControl* MakePane(EditFieldObject* f, SubPane* window) {
  ControlObject* c = &f->control;
  VQ::Point topLeft{c->bounds.top, c->bounds.left};
  VQ::Point bottomRight{c->bounds.bottom, c->bounds.right};
  TextStyle style = GetControlTextStyle(&f->style);
  const bool border = f->border != 0;
  if (!f->styled && !f->multiLine)
    return NewEditControlGTK(f->router, window, c->tabPanelIndex, topLeft, bottomRight, border, style);
  const bool scrollBars = f->multiLine != 0;
  return new EditControlGTK(f->router, window, c->tabPanelIndex, topLeft, bottomRight, border, style,
                            f->multiLine != 0, f->styled != 0, scrollBars && f->verticalScrollBar,
                            scrollBars && f->horizontalScrollBar);
}

// A new StyledText whose store is the pane's styled-text part (none without a
// pane); the object does not own it.
RuntimeObject* NewStyledTextOverPane(EditControl* pane) {
  RuntimeObject* styled = ObjectDefinition::NewInstance(GetStyledTextDefinition());
  if (!styled) return nullptr;
  StyledTextObject* s = AsStyledText(styled);
  if (s->ownsStore) delete s->store;
  s->store = pane ? static_cast<StyledTextDelegate*>(pane) : nullptr;
  s->ownsStore = 0;
  return styled;
}

// Lets go of the field's StyledText: cut from the pane first, so that a copy the
// application keeps never reaches a pane that is gone or serves another object.
void DropStyledText(EditFieldObject* f) {
  RuntimeObject* styled = f->styledText;
  f->styledText = nullptr;
  if (!styled) return;
  if (!AsStyledText(styled)->ownsStore) AsStyledText(styled)->store = nullptr;
  RuntimeUnlockObject(styled);
}

__attribute__((noinline)) void CreatePaneWork(RuntimeObject* o) {
  if (!o) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return;
  }
  EditFieldObject* f = AsEditField(o);
  ControlObject* c = &f->control;
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  if (!window) return;
  // A window opened again makes a new pane for the same router.
  if (!f->router) f->router = new RuntimeEditRouter(o);
  EditControl* pane = MakePane(f, window);
  c->pane = pane;
  if (c->initialParent && AsControl(c->initialParent)->pane) pane->SetParent(AsControl(c->initialParent)->pane);
  DropStyledText(f);
  if (f->styled) f->styledText = NewStyledTextOverPane(pane);
  pane->SetControl(o);
  pane->SetAlignment(f->alignment);
  pane->SetReadOnly(f->readOnly != 0);
  pane->SetBackColor(EditPaneColor(int32_t(f->backColor)));
  pane->SetTextColor(EditPaneColor(int32_t(f->textColor)));
  f->textChangeGuard = f->selectionChangeGuard = 1;
  pane->SetText(string(f->text));
  f->textChangeGuard = f->selectionChangeGuard = 0;
  pane->SetLimitText(f->limitText);
  pane->SetPassword(f->password != 0);
  pane->SetAcceptTabs(f->acceptTabs != 0);
  if (!c->enabled) pane->ApplyStateChange(kPaneDisable);
  if (!c->visible) pane->ApplyStateChange(kPaneHide);
  pane->mDataSource = string(f->dataSource);
  pane->mDataControl = nullptr;
  pane->Bind();
  f->router->ApplyFormat(pane);
}

__attribute__((noinline)) void DestructorWork(RuntimeObject* o) {
  if (!o) return;
  EditFieldObject* f = AsEditField(o);
  // A pane that outlives its field hears nothing more and forgets it.
  if (EditControl* pane = EditPaneOf(o)) {
    if (pane->GetEditDelegate() == f->router) pane->SetEditDelegate(nullptr);
    if (pane->Control() == o) pane->SetControl(nullptr);
  }
  for (stringStorage** s : {&f->text, &f->style.fontName, &f->dataSource, &f->dataField, &f->format,
                            &f->formattedText, &f->mask}) {
    stringStorage::RemoveReference(*s);
    *s = nullptr;
  }
  DropStyledText(f);
  if (f->dataNotifier) RuntimeUnlockObject(f->dataNotifier);
  f->dataNotifier = nullptr;
  delete f->router;
  f->router = nullptr;
}

__attribute__((noinline)) void AppendTextWork(RuntimeObject* o, stringStorage* text) {
  EditControl* pane = EditPaneOf(o);
  if (!pane || !text) return;
  const int32_t n = pane->TextLength();
  int32_t s = pane->GetSelStart();
  int32_t l = pane->GetSelLength();
  const int32_t p = pane->GetScrollPosition();
  EditControlGTK* gtkPane = dynamic_cast<EditControlGTK*>(pane);
  const bool endInView = gtkPane && pane->IsMultiline() && gtkPane->IsScrolledToEnd();
  const int32_t limit = AsEditField(o)->limitText;
  // The limit counts the characters the field will hold: those of the text
  // as it enters the toolkit, whatever its own encoding counts.
  const string added = ToolkitString(string(text));
  if (limit > 0) {
    const int32_t excess = n + ToolkitCharacters(added) - limit;
    if (excess > 0) {
      pane->SetSelection(0, excess);
      pane->SetSelText(string());
      s -= excess;
      if (s < 0) {
        l = std::max(l + s, 0);
        s = 0;
      }
    }
  }
  pane->SetSelStart(kToTheEnd);
  pane->SetSelText(added);
  if (s < n) pane->SetSelection(s, s + l);
  if (endInView) pane->SetSelStart(kToTheEnd);
  else pane->SetScrollPosition(p);
  ReportProgramTextChange(o, pane);
}

__attribute__((noinline)) void SetStyledTextWork(RuntimeObject* o, RuntimeObject* value) {
  if (!o) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return;
  }
  EditFieldObject* f = AsEditField(o);
  if (value == f->styledText || !f->styled) return;
  if (value && !AsStyledText(value)->store) return;
  // The value may be held only by the field's own property chain: keep it for the copy.
  if (value) RuntimeLockObject(value);
  EditControl* pane = EditPaneOf(o);
  DropStyledText(f);
  f->styledText = NewStyledTextOverPane(pane);
  editTextSetter(o, 0, nullptr);
  if (value && f->styledText) {
    const int32_t runs = StyledTextRunCountGetter(value);
    for (int32_t i = 0; i < runs; ++i) {
      RuntimeObject* run = StyledTextRunGetter(value, i);
      if (!run) continue;
      AppendStyledTextRun(f->styledText, run);
      RuntimeUnlockObject(run);
    }
    const int32_t paragraphs = StyledTextParagraphCountGetter(value);
    for (int32_t i = 0; i < paragraphs; ++i) {
      RuntimeObject* paragraph = StyledTextParagraphGetter(value, i);
      if (!paragraph) {
        ReportFailedAssertion(kSource, __LINE__, "para");
        continue;
      }
      int32_t alignment = reinterpret_cast<ParagraphObject*>(paragraph)->alignment;
      if (alignment != 0) StyledTextSetAlignment(f->styledText, i, alignment);
      RuntimeUnlockObject(paragraph);
    }
  }
  if (value) RuntimeUnlockObject(value);
  RuntimeControlRefresh(o, 1);
}

void SetPaneTextStyle(SubPane* pane, const TextStyle& style) {
  if (EditControl* edit = dynamic_cast<EditControl*>(pane)) edit->SetTextStyle(style);
}

RuntimeObject* StyledTextOfControl(RuntimeObject* control) {
  return ObjectIsA(control, GetEditFieldDefinition()) ? AsEditField(control)->styledText : nullptr;
}

}  // namespace

// The windows library reaches the field's layout only through these.
void InstallEditFieldServices() {
  gEditFieldPaneTextStyle = SetPaneTextStyle;
  SetEditControlStyledTextLookup(StyledTextOfControl);
  InstallEditFieldBinding();
}

extern "C" {

void EditCreatePane(RuntimeObject* field) { CreatePaneWork(field); }
void RuntimeEditDestructor(RuntimeObject* field) { DestructorWork(field); }
void editAppendText(RuntimeObject* field, stringStorage* text) { AppendTextWork(field, text); }

RuntimeObject* StyledTextObjectGetter(RuntimeObject* field, int32_t) {
  if (!field) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return nullptr;
  }
  RuntimeObject* styled = AsEditField(field)->styledText;
  if (styled) RuntimeLockObject(styled);
  return styled;
}
void StyledTextObjectSetter(RuntimeObject* field, int32_t, RuntimeObject* value) { SetStyledTextWork(field, value); }

}  // extern "C"
