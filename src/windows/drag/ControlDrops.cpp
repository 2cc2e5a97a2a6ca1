// What a control accepts as drops: its pane's drop and file types.
#include <cstring>

#include "windows/drag/DragItem.h"
#include "windows/panes/ControlObject.h"
#include "windows/panes/SubPane.h"

namespace {

// Nil both for a nil control and for one whose pane is nil, so the single test in each caller
// covers the two cases.
SubPane* PaneOf(RuntimeObject* control) { return control ? AsControl(control)->pane : nullptr; }

// Takes null-terminated ASCII literals, measured by strlen; types that come from the caller as
// string storage go through AcceptDropTypeText.
__attribute__((noinline)) void AcceptDropType(RuntimeObject* control, const char* name) {
  if (SubPane* pane = PaneOf(control)) pane->AddAcceptedDropType(string(name, uint32_t(strlen(name)), kEncodingASCII));
}

__attribute__((noinline)) void AcceptDropTypeText(RuntimeObject* control, stringStorage* type) {
  if (SubPane* pane = PaneOf(control)) pane->AddAcceptedDropType(string(type));
}

__attribute__((noinline)) void AcceptFileType(RuntimeObject* control, stringStorage* type) {
  if (SubPane* pane = PaneOf(control)) pane->AddAcceptedFileType(string(type));
}

// Each call finds the pane again, so without a pane neither type is registered.
__attribute__((noinline)) void AcceptText(RuntimeObject* control) {
  AcceptDropType(control, "utxt");
  AcceptDropType(control, "TEXT");
}

}  // namespace

extern "C" {

void controlAcceptTextDrop(RuntimeObject* control) { AcceptText(control); }
void controlAcceptPictureDrop(RuntimeObject* control) { AcceptDropType(control, "PICT"); }
void controlAcceptFileDrop(RuntimeObject* control, stringStorage* type) { AcceptFileType(control, type); }
// Raw data is matched by drop type, not file type: "TEXT" here names one of the two types
// AcceptText registers.
void controlAcceptMacDataDrop(RuntimeObject* control, stringStorage* type) { AcceptDropTypeText(control, type); }

}  // extern "C"
