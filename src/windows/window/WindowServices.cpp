// The native windows' services, installed at start-up.
#include "windows/window/WindowServices.h"

#include "graphics/context/Graphics.h"
#include "runtime/app/WindowHooks.h"
#include "windows/screens/FrameTheme.h"
#include "windows/window/Window.h"
#include "windows/window/WindowList.h"

namespace {

WindowPane* FrontWindowAsPane() { return GetFrontWindow(); }

// The text height of the front window's drawing context; -1 without a window.
int32_t FrontWindowTextHeight() {
  Window* front = GetFrontWindow();
  if (!front) return -1;
  Graphics* g = front->NewGraphics();
  if (!g) return 0;
  int32_t height = g->TextHeight();
  DeleteGraphics(g);
  return height;
}

}  // namespace

void InstallWindowServices(WindowHooks* hooks) {
  hooks->syncAllWindows = SyncAllWindows;
  SetFrontWindowQuery(FrontWindowAsPane);
  SetFrontWindowMeasure(FrontWindowTextHeight);
}
