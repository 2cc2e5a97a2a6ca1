// MenuItem.PopUp: the item's own submenu at a point, the chosen child answered
// after its handlers had their chance.
#include "windows/menus/PopUpMenus.h"

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/loop/WaitUntil.h"
#include "windows/menus/MenuDispatch.h"
#include "windows/menus/MenuEnabling.h"
#include "windows/menus/XMenuGTK.h"
#include "windows/panes/SubPane.h"

namespace {

void PopUpPosition(GtkMenu*, gint* x, gint* y, gboolean*, gpointer data) {
  const GdkPoint* at = static_cast<const GdkPoint*>(data);
  *x = at->x;
  *y = at->y;
}

void SetPopUpChoice(RuntimeObject* item) {
  RuntimeLockUnlockObjects(item, gRuntimeGlobals.popupChoice);
  gRuntimeGlobals.popupChoice = item;
}

void PopUpActionHandler(XMenuGTK* activated) {
  XMenuGTK* parent = activated->GetParentItem();
  RuntimeObject* item = parent ? parent->FindItemFor(activated) : nullptr;
  SetPopUpChoice(item);
  RuntimeUnlockObject(item);
}

__attribute__((noinline)) RuntimeObject* PopUp(RuntimeObject* item, int32_t x, int32_t y) {
  XMenuGTK* master = XMenuOf(item);
  if (!item || !master) {
    ReportFailedAssertion("../Common/runcmm", 150, "mnuItem");
    return nullptr;
  }
  RuntimeLockObject(item);
  gRuntimeGlobals.popupMenuActive = 1;
  SetPopUpChoice(nullptr);
  enableMenuItems();
  // The focus pane is held across the wait, in which a timer may close its
  // window; it gets the focus back only when it is still open.
  SubPane* focus = GetFocusPane();
  if (focus) focus->Lock();
  MenuActionHandler previous = master->GetActionHandler();
  master->SetActionHandler(PopUpActionHandler);
  guint32 time = GDK_CURRENT_TIME;
  if (GdkEvent* event = gtk_get_current_event()) {
    time = gdk_event_get_time(event);
    gdk_event_free(event);
  }
  const GdkPoint at = {x, y};
  RunMenuUntilHidden(master->MenuWidget(), &at, 0, time);
  if (XMenuOf(item) == master) master->SetActionHandler(previous);
  if (focus) {
    if (!focus->IsClosing() && GetFocusPane() != focus) SetFocusPane(focus);
    focus->Unlock();
  }
  gRuntimeGlobals.popupMenuActive = 0;
  RuntimeObject* choice = gRuntimeGlobals.popupChoice;
  gRuntimeGlobals.popupChoice = nullptr;
  RuntimeUnlockObject(item);
  if (choice && DispatchMenuItemAction(choice, nullptr)) {
    RuntimeUnlockObject(choice);
    return nullptr;
  }
  return choice;
}

__attribute__((noinline)) RuntimeObject* PopUpByCursor(RuntimeObject* item) {
  gint x = 0, y = 0;
  gdk_window_get_pointer(gdk_get_default_root_window(), &x, &y, nullptr);
  return PopUp(item, x, y);
}

}  // namespace

void RunMenuUntilHidden(GtkWidget* menu, const GdkPoint* at, guint button, guint32 time) {
  g_object_ref(menu);
  gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, at ? PopUpPosition : nullptr,
                 const_cast<GdkPoint*>(at), button, time);
  // A wait ended by a kill or a quit takes the menu and its grab away.
  if (WaitUntil([menu] { return !GTK_WIDGET_VISIBLE(menu); }, MainThreadTurn::kGtkIteration) != WaitEnd::kDone)
    gtk_menu_popdown(GTK_MENU(menu));
  g_object_unref(menu);
}

extern "C" {
RuntimeObject* RuntimeMenuItemPopUp(RuntimeObject* item, int32_t x, int32_t y) { return PopUp(item, x, y); }
RuntimeObject* RuntimeMenuItemPopUpByCursor(RuntimeObject* item) { return PopUpByCursor(item); }
}
