// Sub-pane hooks and the conversion of rectangles to drawable coordinates.
#include "graphics/gtk/SubPaneDrawing.h"

#include <algorithm>
#include <cstdint>

#include "graphics/context/Graphics.h"
#include "graphics/panes/Pane.h"

namespace {

SubPaneDrawingHooks gHooks;

// Narrowed to 16 bits, held at the ends of the range instead of wrapping.
int16_t Coord(int value) { return int16_t(std::clamp(value, int(INT16_MIN), int(INT16_MAX))); }

}  // namespace

void SetSubPaneDrawingHooks(const SubPaneDrawingHooks& hooks) { gHooks = hooks; }
const SubPaneDrawingHooks& GetSubPaneDrawingHooks() { return gHooks; }

bool IsHookedSubPane(Pane* pane) {
  return pane && gHooks.placement && gHooks.contentTop && pane->IsSubPane();
}

VQ::Rect ToDrawableRect(Graphics* g, const VQ::Rect& r, bool clip) {
  int top = r.top - g->OriginY(), left = r.left - g->OriginX();
  int bottom = r.bottom - g->OriginY(), right = r.right - g->OriginX();
  Pane* owner = g->OwnerPane();
  if (IsHookedSubPane(owner)) {
    // A pane with a GdkWindow of its own needs no content top (the walk to the
    // window and over its bars is paid per drawing operation).
    const SubPanePlacement placement = gHooks.placement(owner);
    const int contentTop = placement == SubPanePlacement::kOwnGdkWindow ? 0 : gHooks.contentTop(owner);
    switch (placement) {
      case SubPanePlacement::kWindow:
        top += contentTop, bottom += contentTop;
        break;
      case SubPanePlacement::kOwnGdkWindow:
        top -= owner->Top(), bottom -= owner->Top();
        left -= owner->Left(), right -= owner->Left();
        break;
      case SubPanePlacement::kInWindowDrawable:
        top += contentTop, bottom += contentTop;
        if (clip) {
          right = std::min(right, int(owner->Bounds().right));
          bottom = std::min(bottom, owner->Bounds().bottom + contentTop);
        }
        break;
    }
  } else if (clip) {
    if (const VQ::Rect* c = g->GetClip()) {
      right = std::min(right, c->right - g->OriginX());
      bottom = std::min(bottom, c->bottom - g->OriginY());
    }
  }
  return VQ::Rect{Coord(top), Coord(left), Coord(bottom), Coord(right)};
}
