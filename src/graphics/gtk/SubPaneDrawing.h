// What drawing needs to know of sub-panes (the panes inside windows), which the
// windows library owns: it registers these hooks at start-up. Until it does,
// every pane draws as one that is not a sub-pane.
#pragma once

#include <gtk/gtk.h>

#include "graphics/context/RGBColor.h"
#include "runtime/support/VQToolbox.h"

class Graphics;
class Pane;

// Where a sub-pane's drawing lands.
enum class SubPanePlacement {
  kWindow,           // the pane is its window: below the menu bar and tool bars
  kOwnGdkWindow,     // the pane's widget has a GdkWindow of its own
  kInWindowDrawable  // the pane draws into its window's GdkWindow
};

struct SubPaneDrawingHooks {
  SubPanePlacement (*placement)(Pane* subPane) = nullptr;
  // The height of the window's menu bar and tool bars.
  int (*contentTop)(Pane* subPane) = nullptr;
  // EraseRect's colour: the window's own back colour, else its style's background.
  RGBColor (*eraseColour)(Pane* subPane) = nullptr;
  // The widget that renders stock icons for the pane; nil for none.
  GtkWidget* (*widget)(Pane* pane) = nullptr;
};

void SetSubPaneDrawingHooks(const SubPaneDrawingHooks& hooks);
const SubPaneDrawingHooks& GetSubPaneDrawingHooks();

// True when the pane is a sub-pane and the windows library answers for it.
bool IsHookedSubPane(Pane* pane);

// The rectangle in the coordinates of the drawable the context draws into: moved
// by minus the origin, then by the sub-pane's place in its window. With clip, a
// sub-pane drawing into its window's GdkWindow limits the right and bottom to its
// own, and other panes to the context's clip.
VQ::Rect ToDrawableRect(Graphics* g, const VQ::Rect& r, bool clip);
