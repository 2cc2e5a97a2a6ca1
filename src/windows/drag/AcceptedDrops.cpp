// What controls and windows accept as drops: the drop and file types of their
// panes. A window registers them on its native window; a container without a
// native window of its own on the control that embeds it.
#include <cstring>

#include "windows/drag/DragAndDrop.h"
#include "windows/panes/ControlObject.h"
#include "windows/panes/SubPane.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"

namespace {

// A nil control gives a nil pane, which the Accept functions below take as nothing to register, so
// the entry points pass their argument on unchecked.
__attribute__((noinline)) SubPane* PaneOfControl(RuntimeObject* control) {
  return control ? AsControl(control)->pane : nullptr;
}

// The window's own imp serves directly as the pane and comes first. Only without one does the
// search go to the embedding control, where a nil control again ends in a nil pane.
__attribute__((noinline)) SubPane* PaneOfWindow(RuntimeObject* window) {
  if (!window) return nullptr;
  if (RuntimeViewWindow* imp = AsWindowObject(window)->imp) return imp;
  return PaneOfControl(EmbeddingControlOf(window));
}

// The name must be null-terminated ASCII, as strlen gives the length: "PICT" makes a string of 4
// bytes.
void AcceptDropType(SubPane* pane, const char* name) {
  if (pane) pane->AddAcceptedDropType(string(name, uint32_t(strlen(name)), kEncodingASCII));
}

__attribute__((noinline)) void AcceptText(SubPane* pane) {
  AcceptDropType(pane, "utxt");
  AcceptDropType(pane, "TEXT");
}

__attribute__((noinline)) void AcceptPicture(SubPane* pane) { AcceptDropType(pane, "PICT"); }

__attribute__((noinline)) void AcceptDropTypeText(SubPane* pane, stringStorage* type) {
  if (pane) pane->AddAcceptedDropType(string(type));
}

// File types go in through a call of their own, apart from the drop types.
__attribute__((noinline)) void AcceptFileType(SubPane* pane, stringStorage* type) {
  if (pane) pane->AddAcceptedFileType(string(type));
}

}  // namespace

extern "C" {

void controlAcceptTextDrop(RuntimeObject* control) { AcceptText(PaneOfControl(control)); }
void controlAcceptPictureDrop(RuntimeObject* control) { AcceptPicture(PaneOfControl(control)); }
void controlAcceptFileDrop(RuntimeObject* control, stringStorage* type) {
  AcceptFileType(PaneOfControl(control), type);
}
// Shares the drop types with text and pictures: the type "PICT" here asks for what
// controlAcceptPictureDrop does.
void controlAcceptMacDataDrop(RuntimeObject* control, stringStorage* type) {
  AcceptDropTypeText(PaneOfControl(control), type);
}

// For a window without an imp, the types land on the embedding control's pane, beside those
// registered for that control itself.
void formAcceptTextDrop(RuntimeObject* window) { AcceptText(PaneOfWindow(window)); }
void formAcceptPictureDrop(RuntimeObject* window) { AcceptPicture(PaneOfWindow(window)); }
void formAcceptFileDrop(RuntimeObject* window, stringStorage* type) { AcceptFileType(PaneOfWindow(window), type); }
void formAcceptMacDataDrop(RuntimeObject* window, stringStorage* type) {
  AcceptDropTypeText(PaneOfWindow(window), type);
}

}  // extern "C"
