// The window's backdrop and Paint event.
#include "windows/views/WindowPaint.h"

#include "graphics/context/Graphics.h"
#include "graphics/drawables/Drawable.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/panes/Pane.h"
#include "graphics/pictures/Picture.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {
constexpr const char* kSource = "../Common/runtimeWindow";
constexpr int kPaneLine = 1822;
}  // namespace

void PaintWindowObject(Graphics* g, RuntimeObject* window, RuntimeObject* backdrop, PaintHandler paint) {
  // A nil context and a context without a pane end the same way: one report, then a return before
  // either the backdrop or the handler runs.
  Pane* pane = g ? g->OwnerPane() : nullptr;
  if (!pane) {
    ReportFailedAssertion(kSource, kPaneLine, "thePane");
    return;
  }
  if (Drawable* image = PictureDrawable(backdrop)) {
    int width = 0, height = 0;
    image->GetSize(width, height);
    // Source and destination have the same size, so nothing is scaled: a 200 by 100 picture covers
    // 200 by 100 from the pane's corner.
    g->DrawDrawable(pane->Left(), pane->Top(), width, height, image, 0, 0, width, height,
                    PictureTransparent(backdrop) != 0);
  }
  if (!paint) return;
  // The context stays the caller's; the wrapper must be ended after the handler returns, because a
  // handler may have stored it.
  RuntimeObject* graphics = NewBorrowedGraphicsObject(g);
  paint(window, graphics);
  EndBorrowedGraphics(graphics);
}
