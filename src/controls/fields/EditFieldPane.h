// What the edit field's own files share: the field's pane and router, and the
// report of a program change of the text to the router.
#pragma once

#include "controls/fields/EditFieldObject.h"
#include "controls/fields/RuntimeEditRouter.h"
#include "windows/edit/EditControl.h"
#include "windows/panes/PaneHold.h"

// The field's edit pane; nil before EditCreatePane and after the window closed.
inline EditControl* EditPaneOf(RuntimeObject* o) {
  return o ? dynamic_cast<EditControl*>(AsControl(o)->pane) : nullptr;
}

// The pane's change report stays silent for the program's own changes; the
// field reports them to its router, whose guard keeps a handler's own
// assignment from reporting again. The pane is held across the report: a
// TextChange handler may close its window or container, and nothing is
// reported to a pane that counts as closed.
inline void ReportProgramTextChange(RuntimeObject* o, EditControl* pane) {
  RuntimeEditRouter* router = AsEditField(o)->router;
  if (!router) return;
  PaneHold hold(pane);
  if (hold.Open()) router->TextChanged(pane);
}

// 0x00RRGGBB to three 16-bit channels and back (each channel / 257).
inline RGBColor EditPaneColor(int32_t color) { return RGBFromColor(uint32_t(color)); }
inline int32_t EditColorOf(const RGBColor& c) {
  return int32_t((c.red / 257u) << 16 | (c.green / 257u) << 8 | (c.blue / 257u));
}
