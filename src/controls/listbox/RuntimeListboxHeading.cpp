// Showing and hiding the listbox's header from the HasHeading property.
#include "controls/listbox/RuntimeListbox.h"

void RuntimeListbox::ApplyHasHeading(bool has) {
  SetHasHeading(has);
  if (has) {
    LayoutColumns();
    RestoreHeaderPresses();
    // The press runs the application's HeaderPressed and may sort: it may
    // close the window, and then this pane is gone.
    if (!LockForCallback()) return;
    PressHeader(SortedColumn());
    if (UnlockAfterCallback()) return;
  }
  // The list area moved by the header's height.
  const VQ::Rect bounds = Bounds();
  SetBounds(bounds, true);
  Invalidate(true);
}
