// The toolbar pane over a GtkToolbar: tool items looked up by name, or the
// older toolbar interface.
#include "controls/toolbar/ToolbarImp.h"

#include <cstring>

#include "controls/ControlRouter.h"
#include "controls/toolbar/ToolbarObjects.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/text/Mnemonics.h"
#include "windows/GtkLookup.h"
#include "windows/PictureIcon.h"
#include "windows/menus/XMenuGTK.h"
#include "windows/window/Window.h"

namespace {

// The tool-item functions, found by name once per process.
struct ToolItemFunctions {
  // Each slot has the signature of the GTK function that Functions() looks up for it, and stays
  // null when the lookup fails. Test toolItems or menuButtons, or the slot itself, before calling
  // through it.
  GtkToolItem* (*toolButtonNew)(GtkWidget*, const gchar*);
  GtkToolItem* (*toggleNew)();
  GtkToolItem* (*separatorNew)();
  void (*separatorSetDraw)(GtkSeparatorToolItem*, gboolean);
  void (*toolbarInsert)(GtkToolbar*, GtkToolItem*, gint);
  void (*setIconWidget)(GtkToolButton*, GtkWidget*);
  void (*setLabel)(GtkToolButton*, const gchar*);
  void (*setTooltip)(GtkToolItem*, GtkTooltips*, const gchar*, const gchar*);
  void (*toggleSetActive)(GtkToggleToolButton*, gboolean);
  void (*setExpand)(GtkToolItem*, gboolean);
  GtkToolItem* (*menuNew)(GtkWidget*, const gchar*);
  GType (*menuGetType)();
  void (*menuSetMenu)(GtkMenuToolButton*, GtkWidget*);
  gboolean (*toggleGetActive)(GtkToggleToolButton*);
  // True only when the ten slots from toolButtonNew to setExpand were all found.
  bool toolItems;
  // True when toolItems holds and menuNew and menuSetMenu were found too. It does not cover
  // menuGetType or toggleGetActive, so those two are tested where they are used.
  bool menuButtons;
};

template <typename F>
bool Find(F* slot, const char* name) {
  // The object pointer is copied byte by byte into the function pointer, since the slot's type
  // differs with each caller. A failed lookup writes null and returns false.
  void* found = LookupGtkFunction(0, name);
  std::memcpy(slot, &found, sizeof found);
  return found != nullptr;
}

const ToolItemFunctions& Functions() {
  // The lambda runs on the first call only. Later calls return the same filled table, so no lookup
  // is repeated.
  static ToolItemFunctions f = [] {
    ToolItemFunctions t = {};
    bool all = Find(&t.toolButtonNew, "gtk_tool_button_new");
    // Find stands before "&& all" so that it runs even after an earlier failure. With the operands
    // swapped, one missing name would leave all the later slots null.
    all = Find(&t.toggleNew, "gtk_toggle_tool_button_new") && all;
    all = Find(&t.separatorNew, "gtk_separator_tool_item_new") && all;
    all = Find(&t.separatorSetDraw, "gtk_separator_tool_item_set_draw") && all;
    all = Find(&t.toolbarInsert, "gtk_toolbar_insert") && all;
    all = Find(&t.setIconWidget, "gtk_tool_button_set_icon_widget") && all;
    all = Find(&t.setLabel, "gtk_tool_button_set_label") && all;
    all = Find(&t.setTooltip, "gtk_tool_item_set_tooltip") && all;
    all = Find(&t.toggleSetActive, "gtk_toggle_tool_button_set_active") && all;
    all = Find(&t.setExpand, "gtk_tool_item_set_expand") && all;
    t.toolItems = all;
    bool menuNew = Find(&t.menuNew, "gtk_menu_tool_button_new");
    Find(&t.menuGetType, "gtk_menu_tool_button_get_type");
    bool menuSet = Find(&t.menuSetMenu, "gtk_menu_tool_button_set_menu");
    // If the tool items exist but gtk_menu_tool_button_new does not, toolItems is true and this is
    // false; InsertItem then makes a plain button for a drop-down style.
    t.menuButtons = all && menuNew && menuSet;
    Find(&t.toggleGetActive, "gtk_toggle_tool_button_get_active");
    return t;
  }();
  return f;
}

// A null widget answers false, so callers can pass the result of ItemWidget straight in.
bool IsMenuToolButton(GtkWidget* widget) {
  const ToolItemFunctions& f = Functions();
  return widget && f.menuButtons && f.menuGetType && G_TYPE_CHECK_INSTANCE_TYPE(widget, f.menuGetType());
}

// The drop-down whose menu was opened last: one pair for every toolbar.
ToolbarImpGTK* gPendingPane = nullptr;
// Set by OnShowMenu and used up by OnDropDownChosen, which is handed only the chosen menu entry
// and could not tell the button otherwise. Neither pointer holds a reference, so RemoveItem and
// the pane's destructor clear the pair when it names what they take away.
RuntimeObject* gPendingItem = nullptr;

// Runs the call with the pane locked for a callback.
template <typename Call>
void Locked(SubPane* pane, Call call) {
  // When the lock is refused the event is dropped, and no unlock follows, so locks and unlocks
  // stay paired.
  if (!pane->LockForCallback()) return;
  call();
  pane->UnlockAfterCallback();
}

// Holds the toolbar and the item across an event about the item: the handler
// may remove the item (the pane's reference may be its last) or drop the
// toolbar's last reference, and still reads both until it returns.
class ItemEventHold {
 public:
  ItemEventHold(RuntimeObject* toolbar, RuntimeObject* item) : mToolbar(toolbar), mItem(item) {
    RuntimeLockObject(mToolbar);
    RuntimeLockObject(mItem);
  }
  ~ItemEventHold() {
    RuntimeUnlockObject(mItem);
    RuntimeUnlockObject(mToolbar);
  }
  // A copy would release both references a second time in its destructor.
  ItemEventHold(const ItemEventHold&) = delete;
  ItemEventHold& operator=(const ItemEventHold&) = delete;

 private:
  RuntimeObject* mToolbar;
  RuntimeObject* mItem;
};

}  // namespace

ToolbarImp::ToolbarImp(RuntimeObject* toolbar, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
                       VQ::Point bottomRight)
    : ContainerPane(parent, panelIndex, topLeft, bottomRight), mToolbar(toolbar) {}

ToolbarImp::~ToolbarImp() {
  // Gives back the one reference per entry that InsertItem took.
  for (RuntimeObject* item : mItems) RuntimeUnlockObject(item);
  mItems.clear();
}

void ToolbarImp::AddItem(RuntimeObject* item) { InsertItem(ItemCount(), item); }

void ToolbarImp::InsertItem(int32_t index, RuntimeObject* item) {
  // An index equal to the count appends: with three items, 0 to 3 are accepted and 4 is ignored.
  if (index < 0 || index > ItemCount()) return;
  RuntimeLockObject(item);
  mItems.insert(mItems.begin() + index, item);
}

RuntimeObject* ToolbarImp::ItemAt(int32_t index) {
  return index >= 0 && index < ItemCount() ? mItems[size_t(index)] : nullptr;
}

void ToolbarImp::RemoveItem(int32_t index) {
  if (index < 0 || index >= ItemCount()) return;
  RuntimeObject* item = mItems[size_t(index)];
  // The entry leaves the list before its reference is released. The release may destroy the item,
  // and code run by that must not find it here.
  mItems.erase(mItems.begin() + index);
  RuntimeUnlockObject(item);
}

// An item held twice gives its first index. The -1 for an unknown item can go straight to
// ItemWidget, which turns it into null.
int32_t ToolbarImp::IndexOfItem(RuntimeObject* item) {
  for (int32_t i = 0; i < ItemCount(); ++i)
    if (ItemAt(i) == item) return i;
  return -1;
}

void ToolbarImp::FireAction(RuntimeObject* item) {
  if (!mToolbar) return;
  // The handler may lead to ClearToolbar, so the event works on a local copy of the pointer. The
  // hold is declared before the locked call and therefore ends after the pane is unlocked.
  RuntimeObject* toolbar = mToolbar;
  ItemEventHold hold(toolbar, item);
  Locked(this, [&] { FireObjectEvent(toolbar, ToolbarEventDescriptor(kToolbarAction), item); });
}

void ToolbarImp::FireDropDownMenuAction(RuntimeObject* item, RuntimeObject* hitItem) {
  if (!mToolbar) return;
  RuntimeObject* toolbar = mToolbar;
  // The hold does not cover hitItem; OnDropDownChosen keeps its reference to that one until this
  // method has returned.
  ItemEventHold hold(toolbar, item);
  Locked(this, [&] {
    FireObjectEvent(toolbar, ToolbarEventDescriptor(kToolbarDropDownMenuAction), item, hitItem);
  });
}

bool ToolbarImpGTK::HasToolItems() { return Functions().toolItems; }
bool ToolbarImpGTK::HasMenuToolButtons() { return Functions().menuButtons; }

ToolbarImpGTK::ToolbarImpGTK(RuntimeObject* toolbar, SubPane* window, int32_t panelIndex, VQ::Point topLeft,
                             VQ::Point bottomRight)
    : ToolbarImp(toolbar, window, panelIndex, topLeft, bottomRight) {
  Functions();
  GtkWidget* bar = gtk_toolbar_new();
  SetWidget(bar);
  WindowPane* owner = GetPaneWindow(this);
  mBarBox = owner ? owner->BarBox() : nullptr;
  if (mBarBox) gtk_box_pack_start(GTK_BOX(mBarBox), bar, FALSE, FALSE, 0);
  gtk_widget_show(bar);
  // The size GTK gives the toolbar is read at its first drawing, through a handler that removes
  // itself.
  mExposeId = g_signal_connect(bar, "expose-event", G_CALLBACK(OnToolbarExposed), this);
  if (owner) owner->AddToolbar(bar);
}

ToolbarImpGTK::~ToolbarImpGTK() {
  if (gPendingPane == this) gPendingPane = nullptr, gPendingItem = nullptr;
  GtkWidget* bar = GetWidget();
  if (WindowPane* owner = GetPaneWindow(this)) owner->RemoveToolbar(bar);
  // The menus go back to their owners while the button widgets are still there. The base
  // destructor releases the items only after this body has finished.
  for (GtkWidget* widget : mWidgets) DetachMenu(widget);
  mWidgets.clear();
  mItemExposeIds.clear();
}

GtkWidget* ToolbarImpGTK::ItemWidget(int32_t index) const {
  // The bound is the size of mWidgets, not ItemCount: while an item is being inserted or removed
  // the two lists differ in length by one. A null result can also be the entry of a space in the
  // older interface.
  return index >= 0 && size_t(index) < mWidgets.size() ? mWidgets[size_t(index)] : nullptr;
}

void ToolbarImpGTK::DetachMenu(GtkWidget* widget) {
  if (!IsMenuToolButton(widget)) return;
  auto* master = static_cast<XMenuGTK*>(g_object_get_data(G_OBJECT(widget), "vq-menu-master"));
  if (!master) return;
  // The mark is cleared first, so a second call for the same widget returns early. The button then
  // lets go of the menu before the master's item takes it back, because a GtkMenu can be attached
  // to one widget at a time.
  g_object_set_data(G_OBJECT(widget), "vq-menu-master", nullptr);
  Functions().menuSetMenu(GTK_MENU_TOOL_BUTTON(widget), nullptr);
  if (master->HasSubmenu() && master->ItemWidget() && GTK_IS_MENU_ITEM(master->ItemWidget()))
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(master->ItemWidget()), master->MenuWidget());
}

void ToolbarImpGTK::TakeAllocatedBounds() {
  GtkWidget* bar = GetWidget();
  // Height comes before width in the rectangle: a toolbar 640 wide and 36 high gives {0, 0, 36,
  // 640}.
  VQ::Rect r = {0, 0, int16_t(bar->allocation.height), int16_t(bar->allocation.width)};
  StoreBounds(r);
  if (ControlObject* c = RunControl()) c->bounds = r;
}

void ToolbarImpGTK::RelayoutWindow() {
  WindowPane* owner = GetPaneWindow(this);
  if (!owner || !owner->IsWindow()) return;
  Window* window = static_cast<Window*>(owner);
  // The window is asked for the size it already has, so that its contents are laid out again
  // around a toolbar that appeared, vanished or changed height. The IsWindow test above is what
  // permits the cast.
  window->ResizeTo(window->Width(), window->Height(), true);
}

gboolean ToolbarImpGTK::OnToolbarExposed(GtkWidget* widget, GdkEventExpose*, gpointer data) {
  auto* pane = static_cast<ToolbarImpGTK*>(data);
  g_signal_handler_disconnect(widget, pane->mExposeId);
  pane->mExposeId = 0;
  pane->TakeAllocatedBounds();
  // FALSE lets GTK go on and draw the widget.
  return FALSE;
}

gboolean ToolbarImpGTK::OnItemExposed(GtkWidget* widget, GdkEventExpose*, gpointer data) {
  auto* pane = static_cast<ToolbarImpGTK*>(data);
  auto it = pane->mItemExposeIds.find(widget);
  // The handler serves one drawing of an item added to a toolbar already on screen. Its id is
  // removed from the map along with it, and the window is laid out again because the new item may
  // have changed the toolbar's size.
  if (it != pane->mItemExposeIds.end()) {
    g_signal_handler_disconnect(widget, it->second);
    pane->mItemExposeIds.erase(it);
  }
  pane->TakeAllocatedBounds();
  pane->RelayoutWindow();
  return FALSE;
}

void ToolbarImpGTK::InsertItem(int32_t index, RuntimeObject* item) {
  if (index < 0 || index > ItemCount() || !item) return;
  // The item enters the base list first, because SetItemMenu at the end finds it through
  // IndexOfItem.
  ToolbarImp::InsertItem(index, item);
  const ToolItemFunctions& f = Functions();
  GtkToolbar* bar = GTK_TOOLBAR(GetWidget());
  ToolButtonObject* b = AsToolButton(item);
  const int32_t style = b->style;
  GtkWidget* widget = nullptr;
  if (style == kToolStyleSeparator || style == kToolStyleSpace || style == kToolStyleFlexibleSpace) {
    if (f.toolItems) {
      GtkToolItem* separator = f.separatorNew();
      // Both kinds of space are separators without a line; the flexible one also expands to take
      // up spare width. Style 5 thus gets only the first call, style 6 both.
      if (style != kToolStyleSeparator) f.separatorSetDraw(GTK_SEPARATOR_TOOL_ITEM(separator), FALSE);
      if (style == kToolStyleFlexibleSpace) f.setExpand(separator, TRUE);
      widget = GTK_WIDGET(separator);
      gtk_widget_show(widget);
      f.toolbarInsert(bar, separator, index);
    } else {
      gtk_toolbar_insert_space(bar, index);
    }
    // A space of the older interface has no widget, yet a null is stored for it, so that index i
    // means the same item in mItems, in mWidgets and in the toolbar.
    mWidgets.insert(mWidgets.begin() + index, widget);
    return;
  }
  GtkWidget* image = nullptr;
  if (GdkPixbuf* pixbuf = b->icon ? PictureIconPixbuf(b->icon) : nullptr) {
    image = gtk_image_new_from_pixbuf(pixbuf);
    // The image keeps its own reference to the pixbuf, so the one received here is given back.
    g_object_unref(pixbuf);
    gtk_widget_show(image);
  }
  string helpTag = string(b->item.helpTag).GetUTF8String();
  // This points into helpTag, which must stay in scope until the tooltip is set. An empty tag
  // becomes null, meaning no tooltip.
  const char* tip = helpTag.Length() > 0 ? helpTag.CString() : nullptr;
  if (f.toolItems) {
    string label = StripAmpersands(string(b->caption)).GetUTF8String();
    const char* text = label.Length() > 0 ? label.CString() : nullptr;
    GtkToolItem* tool = nullptr;
    if (style == kToolStyleToggleButton) {
      tool = f.toggleNew();
      if (text) f.setLabel(GTK_TOOL_BUTTON(tool), text);
      if (image) f.setIconWidget(GTK_TOOL_BUTTON(tool), image);
      // The initial state is set before "toggled" is connected; in the other order, building a
      // pushed button would fire Action.
      if (b->pushed) f.toggleSetActive(GTK_TOGGLE_TOOL_BUTTON(tool), TRUE);
      g_signal_connect(tool, "toggled", G_CALLBACK(OnToggled), this);
    } else if ((style == kToolStyleDropDown || style == kToolStyleSeparateDropDown) && f.menuButtons) {
      tool = f.menuNew(image, text);
      // The arrow and the button report separately: "show-menu" only notes which item is pending,
      // while "clicked" fires Action.
      g_signal_connect(tool, "show-menu", G_CALLBACK(OnShowMenu), this);
      g_signal_connect(tool, "clicked", G_CALLBACK(OnClicked), this);
    } else {
      tool = f.toolButtonNew(image, text);
      g_signal_connect(tool, "clicked", G_CALLBACK(OnClicked), this);
    }
    widget = GTK_WIDGET(tool);
    gtk_widget_set_sensitive(widget, b->item.enabled != 0);
    gtk_widget_show(widget);
    f.toolbarInsert(bar, tool, index);
    f.setTooltip(tool, gtk_tooltips_new(), tip, nullptr);
    // The toolbar has a GDK window only once it is realized. An item added after that needs its
    // own one-time handler to get the toolbar measured again.
    if (GetWidget()->window) {
      mItemExposeIds[widget] = g_signal_connect(widget, "expose-event", G_CALLBACK(OnItemExposed), this);
    }
  } else {
    string caption = string(b->caption).GetUTF8String();
    widget = gtk_toolbar_insert_item(bar, caption.CString(), tip, nullptr, image, G_CALLBACK(OnClicked), this, index);
    gtk_widget_set_sensitive(widget, b->item.enabled != 0);
    gtk_widget_show(widget);
  }
  // The widget must be in the list before SetItemMenu runs, since that looks it up by index.
  mWidgets.insert(mWidgets.begin() + index, widget);
  // A drop-down made anew keeps its menu.
  if ((style == kToolStyleDropDown || style == kToolStyleSeparateDropDown) && b->dropDownMenu)
    SetItemMenu(item, b->dropDownMenu);
}

void ToolbarImpGTK::RemoveItem(int32_t index) {
  if (index < 0 || index >= ItemCount()) return;
  // Compared before the base call, which may release the item's last reference.
  if (gPendingPane == this && gPendingItem == ItemAt(index)) gPendingPane = nullptr, gPendingItem = nullptr;
  ToolbarImp::RemoveItem(index);
  // The base list is already shorter, but mWidgets is not, so the index still names the removed
  // item's widget.
  GtkWidget* widget = ItemWidget(index);
  if (widget) {
    // The menu is detached before the container drops the widget, which may destroy it together
    // with whatever is still attached.
    DetachMenu(widget);
    mItemExposeIds.erase(widget);
    gtk_container_remove(GTK_CONTAINER(GetWidget()), widget);
  } else if (size_t(index) < mWidgets.size()) {
    gtk_toolbar_remove_space(GTK_TOOLBAR(GetWidget()), index);
  }
  if (size_t(index) < mWidgets.size()) mWidgets.erase(mWidgets.begin() + index);
}

void ToolbarImpGTK::SetItemMenu(RuntimeObject* item, RuntimeObject* menu) {
  const ToolItemFunctions& f = Functions();
  if (!f.menuButtons || !item) return;
  const int32_t style = AsToolButton(item)->style;
  if (style != kToolStyleDropDown && style != kToolStyleSeparateDropDown) return;
  GtkWidget* widget = ItemWidget(IndexOfItem(item));
  if (!IsMenuToolButton(widget)) return;
  XMenuGTK* master = menu ? XMenuOf(menu) : nullptr;
  // The old menu is given back even when the new one is nil, so passing nil simply takes the menu
  // away.
  DetachMenu(widget);
  if (!master || !master->MenuWidget()) return;
  master->SetActionHandler(OnDropDownChosen);
  // A menu attaches to one widget: the master's own item (never shown, its
  // clones are) gives it to the button, and takes it back when detached.
  GtkWidget* gtkMenu = master->MenuWidget();
  if (GtkWidget* attached = gtk_menu_get_attach_widget(GTK_MENU(gtkMenu)))
    if (GTK_IS_MENU_ITEM(attached)) gtk_menu_item_set_submenu(GTK_MENU_ITEM(attached), nullptr);
  f.menuSetMenu(GTK_MENU_TOOL_BUTTON(widget), gtkMenu);
  // DetachMenu finds the master through this mark; without it the menu would never return to its
  // owner.
  g_object_set_data(G_OBJECT(widget), "vq-menu-master", master);
}

void ToolbarImpGTK::SetItemPushed(RuntimeObject* item, bool pushed) {
  GtkWidget* widget = ItemWidget(IndexOfItem(item));
  const ToolItemFunctions& f = Functions();
  if (!widget || !f.toolItems || !GTK_IS_TOGGLE_TOOL_BUTTON(widget)) return;
  // The program's own change reports no Action.
  g_signal_handlers_block_by_func(widget, reinterpret_cast<gpointer>(OnToggled), this);
  // With OnToggled blocked, the item's own pushed field is not written here either.
  f.toggleSetActive(GTK_TOGGLE_TOOL_BUTTON(widget), pushed);
  g_signal_handlers_unblock_by_func(widget, reinterpret_cast<gpointer>(OnToggled), this);
}

void ToolbarImpGTK::ShowWidget(bool shown) {
  ToolbarImp::ShowWidget(shown);
  RelayoutWindow();
}

int32_t ToolbarImpGTK::IndexOfWidget(GtkWidget* widget, int line) {
  for (size_t i = 0; i < mWidgets.size(); ++i)
    if (mWidgets[i] == widget) return int32_t(i);
  ReportFailedAssertion("../Common/Toolbar/ToolbarImpGTK", line, "index != -1");
  return -1;
}

void ToolbarImpGTK::OnClicked(GtkWidget* widget, gpointer data) {
  auto* pane = static_cast<ToolbarImpGTK*>(data);
  const int32_t index = pane->IndexOfWidget(widget, 402);
  if (index < 0) return;
  pane->FireAction(pane->ItemAt(index));
}

void ToolbarImpGTK::OnToggled(GtkWidget* widget, gpointer data) {
  auto* pane = static_cast<ToolbarImpGTK*>(data);
  const int32_t index = pane->IndexOfWidget(widget, 417);
  RuntimeObject* item = index < 0 ? nullptr : pane->ItemAt(index);
  if (!item) return;
  // The field is updated before Action fires, so the handler reads the new state.
  if (Functions().toggleGetActive)
    AsToolButton(item)->pushed = Functions().toggleGetActive(GTK_TOGGLE_TOOL_BUTTON(widget)) ? 1 : 0;
  pane->FireAction(item);
}

void ToolbarImpGTK::OnShowMenu(GtkWidget* widget, gpointer data) {
  auto* pane = static_cast<ToolbarImpGTK*>(data);
  const int32_t index = pane->IndexOfWidget(widget, 436);
  RuntimeObject* item = index < 0 ? nullptr : pane->ItemAt(index);
  if (!item) return;
  gPendingPane = pane;
  gPendingItem = item;
}

void ToolbarImpGTK::OnDropDownChosen(XMenuGTK* activated) {
  XMenuGTK* parent = activated->GetParentItem();
  RuntimeObject* hit = parent ? parent->FindItemFor(activated) : nullptr;
  ToolbarImpGTK* pane = gPendingPane;
  RuntimeObject* item = gPendingItem;
  // The pair is copied and cleared before the event, because the handler may open another menu or
  // remove the item. An item no longer in the toolbar fires nothing.
  gPendingPane = nullptr;
  gPendingItem = nullptr;
  if (pane && item && pane->IndexOfItem(item) >= 0) pane->FireDropDownMenuAction(item, hit);
  RuntimeUnlockObject(hit);
}
