// Hiding the front window's menu bar, and the shutdown task that shows it
// again when the application ends while it is hidden.
#include "runtime/app/ShutdownTasks.h"
#include "windows/menus/MenuDispatch.h"
#include "windows/views/MenuBarSeams.h"
#include "windows/window/Window.h"
#include "windows/window/WindowList.h"

namespace {

// Shows the front window's menu bar again when it goes.
class menuShutdown : public runShutdownTask {
 public:
  menuShutdown() : runShutdownTask("menuShutdown") {}
  ~menuShutdown() override;
};

bool gHidden = false;
menuShutdown* gTask = nullptr;

// Shows or hides the front window's menu-bar widget; the content takes the
// space the bar gives up or gives it back.
void SwitchFrontMenuBar(bool show) {
  Window* front = GetFrontWindow();
  GtkWidget* bar = front ? front->MenuBarWidget() : nullptr;
  if (!bar) return;
  if (show)
    gtk_widget_show(bar);
  else
    gtk_widget_hide(bar);
  front->ResizeTo(front->Width(), front->Height(), false);
}

menuShutdown::~menuShutdown() {
  gTask = nullptr;
  SwitchFrontMenuBar(true);
}

}  // namespace

void HideMenuBar() {
  if (gHidden) return;
  gHidden = true;
  if (!gTask) gTask = new menuShutdown();
  SwitchFrontMenuBar(false);
}

void ShowMenuBar() {
  if (!gHidden) return;
  gHidden = false;
  delete gTask;
}

bool IsMenuBarHidden() { return gHidden; }
