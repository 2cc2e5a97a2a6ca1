// Where a new window goes: by its placement, relative to the front window of its
// class or to its screen, then kept inside the screen's available area.
#include "windows/window/Window.h"

#include "runtime/app/RuntimeErrorAlert.h"
#include "windows/screens/ScreenPlacement.h"
#include "windows/screens/Screens.h"
#include "windows/window/WindowList.h"

namespace {

// Turns a placement code into a shift of the caller's rect. PlaceWindowRect takes the size from
// the rect, looks up the frame of an open window of the same class, computes the shift from that
// frame or from a screen, and ends by constraining the result. The shift is added to the rect's
// incoming left and top, so a rect that starts at 0,0 lands exactly on the computed spot.
constexpr int kBoundsLine = 3764;

// Floating 0, modal 1, drawers 3, the others 2.
int32_t PlacementClass(int32_t kind) {
  switch (kind) {
    case kWindowFloating:
    case kWindowFixed:
    case kWindowGlobalFloating:
      return 0;
    case kWindowModal:
    case kWindowMovableModal:
    case kWindowPlainBox:
    case kWindowShadowedBox:
    case kWindowSheet:
      return 1;
    case kWindowDrawer:
      return 3;
    default:
      return 2;
  }
}

// The frame of the front-most window of the kind's class.
bool ReferenceFrame(int32_t kind, VQ::Rect* frame) {
  const int32_t wanted = PlacementClass(kind);
  for (int32_t i = 0; i < GetWindowListCount(); ++i) {
    Window* w = GetWindowListEntry(i);
    // The list runs front first, so the first match is the front-most. Without a match the frame
    // stays untouched.
    if (PlacementClass(w->Kind()) == wanted) {
      w->GetFrameBounds(frame);
      return true;
    }
  }
  return false;
}

void Offset(VQ::Rect* r, int dh, int dv) {
  r->left = int16_t(r->left + dh);
  r->right = int16_t(r->right + dh);
  r->top = int16_t(r->top + dv);
  r->bottom = int16_t(r->bottom + dv);
}

}  // namespace

void PlaceWindowRect(VQ::Rect* rect, int32_t placement, int32_t kind) {
  if (!rect) {
    ReportFailedAssertion("../Common/ClassLib/window", kBoundsLine, "rBounds");
    return;
  }
  const int w = rect->right - rect->left, h = rect->bottom - rect->top;
  VQ::Rect ref = {};
  const bool hasRef = ReferenceFrame(kind, &ref);
  if (placement == 1 && !hasRef) placement = 2;
  ScreenAreas screen = {};
  switch (placement) {
    case 0:
      Offset(rect, 4, 100);
      break;
    case 1:
      Offset(rect, ref.left + (ref.right - ref.left - w) / 2, ref.top + 30);
      break;
    case 2:
    case 3:
    case 5: {
      GetScreenAreas(placement == 2 || !hasRef ? 0 : ScreenOfRect(ref), &screen);
      const VQ::Rect& s = screen.full;
      // Dividing the spare height by 3 puts the window above the middle: 900 minus 300 leaves 600,
      // so the top is 200 down instead of 300.
      const int d = placement == 5 ? 2 : 3;
      Offset(rect, s.left + (s.right - s.left - w) / 2, s.top + (s.bottom - s.top - h) / d);
      break;
    }
    case 4:
      if (!hasRef) {
        Offset(rect, 10, 50);
        break;
      }
      GetScreenAreas(ScreenOfRect(ref), &screen);
      // The test moves the reference frame by 20, not the new window, whose own size is left to
      // the final constraint.
      if (ref.right + 20 > screen.available.right || ref.bottom + 20 > screen.available.bottom) {
        Offset(rect, 10, 50);
      } else {
        Offset(rect, ref.left + 20, ref.top + 20);
      }
      break;
    default:
      break;
  }
  // Unknown codes skip the shift but are still constrained here.
  ConstrainRectToScreen(rect, 0);
}
