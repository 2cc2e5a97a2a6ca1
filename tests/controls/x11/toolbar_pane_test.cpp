// Toolbars in a real GTK window (with the tool-item functions): the bar sits in
// the window's bar box and its control's bounds become (0, 0, its size) once
// drawn; a flexible space pushes the items after it to the right end; plain
// ToolItems take no widget, and removals act on the right widget; a toggle
// button appended pushed shows pressed and a click stores Pushed before
// Action; the program's Pushed reports nothing; a caption change rebuilds the
// button in every toolbar; a drop-down's menu reports the chosen entry, also
// after the button was made anew; a handler that removes its item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/toolbar/ToolbarImp.h"
#include "controls/toolbar/ToolbarObjects.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "windows/Windows.h"
#include "windows/menus/MenuItemClass.h"
#include "windows/menus/XMenuGTK.h"
#include "controls/x11/control_view_fixture.h"
#include "windows/x11/views/view_fixture.h"

namespace toolbar_pane_test {

std::vector<std::string> gToolbarLog;

std::string CaptionOf(RuntimeObject* item) {
  if (!item || !IsToolButtonObject(item)) return "?";
  stringStorage* caption = AsToolButton(item)->caption;
  return caption ? stringStorage::CString(caption) : "";
}

// Whether the handlers take the item they are told about out of the toolbar
// (and read it again afterwards).
bool gRemoveInHandler = false;

void RemoveAndReadAgain(RuntimeObject* toolbar, RuntimeObject* item) {
  if (!gRemoveInHandler) return;
  for (int32_t i = 0; i < ToolbarItemCount(toolbar); ++i) {
    RuntimeObject* at = ToolbarGetItem(toolbar, i);
    RuntimeUnlockObject(at);
    if (at != item) continue;
    ToolbarRemoveItem(toolbar, i);
    gToolbarLog.push_back("removed " + CaptionOf(item));
    return;
  }
}

extern "C" {
void ToolbarTestAction(RuntimeObject* toolbar, RuntimeObject* item) {
  gToolbarLog.push_back("Action " + CaptionOf(item) + " pushed " + std::to_string(ToolButtonPushedGetter(item, 0)));
  RemoveAndReadAgain(toolbar, item);
}
void ToolbarTestDropDown(RuntimeObject* toolbar, RuntimeObject* item, RuntimeObject* hit) {
  stringStorage* text = hit ? RuntimeMenuItemTextGetter(hit, 0) : nullptr;
  gToolbarLog.push_back("DropDownMenuAction " + CaptionOf(item) + " " + (text ? stringStorage::CString(text) : ""));
  stringStorage::RemoveReference(text);
  RemoveAndReadAgain(toolbar, item);
}
}

class ToolbarPane : public ControlViewFixture {
 protected:
  void SetUp() override {
    views::ViewFixture::SetUp();
    gToolbarLog.clear();
    gRemoveInHandler = false;
    mWindow = NewWindow(100, 100, 400, 200);
  }
  void TearDown() override {
    views::ViewFixture::TearDown();
    for (RuntimeObject* item : mItems) RuntimeUnlockObject(item);
  }
  RuntimeObject* NewToolbar(RuntimeObject* window, const char* name = "Bar") {
    RuntimeObject* o = ObjectDefinition::NewInstance(GetToolbarDefinition());
    stringSetter(o, int32_t(offsetof(ControlObject, name)), string(name).Storage());
    AsControl(o)->visible = AsControl(o)->enabled = 1;
    VQ::SetRect(&AsControl(o)->bounds, 0, 0, 400, 30);
    views::Install(o, "Action", reinterpret_cast<void*>(&ToolbarTestAction));
    views::Install(o, "DropDownMenuAction", reinterpret_cast<void*>(&ToolbarTestDropDown));
    mControls.push_back(o);
    TestWindowAddControl(window, o);
    return o;
  }
  RuntimeObject* Button(const char* caption, int32_t style = kToolStylePushButton) {
    RuntimeObject* b = ObjectDefinition::NewInstance(GetToolButtonDefinition());
    AsToolButton(b)->style = style;
    AsToolButton(b)->caption = string(caption).ExtractStringStorage();
    mItems.push_back(b);
    return b;
  }
  RuntimeObject* Plain() {
    RuntimeObject* item = ObjectDefinition::NewInstance(GetToolItemDefinition());
    mItems.push_back(item);
    return item;
  }
  static ToolbarImpGTK* PaneOf(RuntimeObject* toolbar) {
    return static_cast<ToolbarImpGTK*>(AsControl(toolbar)->pane);
  }
  // The labels of the GTK toolbar's items in order ("|" for a separator or space).
  static std::vector<std::string> Labels(RuntimeObject* toolbar) {
    std::vector<std::string> labels;
    GList* children = gtk_container_get_children(GTK_CONTAINER(PaneOf(toolbar)->GetWidget()));
    for (GList* i = children; i; i = i->next) {
      GtkWidget* w = GTK_WIDGET(i->data);
      if (GTK_IS_TOOL_BUTTON(w)) {
        const gchar* label = gtk_tool_button_get_label(GTK_TOOL_BUTTON(w));
        labels.push_back(label ? label : "");
      } else {
        labels.push_back("|");
      }
    }
    g_list_free(children);
    return labels;
  }

  RuntimeObject* mWindow = nullptr;
  std::vector<RuntimeObject*> mItems;
};

TEST_F(ToolbarPane, BoundsFlexibleSpaceAndPlainItems) {
  ASSERT_TRUE(ToolbarImpGTK::HasToolItems());
  RuntimeObject* toolbar = NewToolbar(mWindow);
  RuntimeObject* one = Button("&One");
  RuntimeObject* two = Button("Two", kToolStyleToggleButton);
  AsToolButton(two)->pushed = 1;
  for (RuntimeObject* item : {one, Plain(), two, Button("", kToolStyleFlexibleSpace), Button("Three")})
    ToolbarAppendItem(toolbar, item);
  Show(mWindow);
  ToolbarImpGTK* pane = PaneOf(toolbar);
  GtkWidget* bar = pane->GetWidget();
  panes::PumpUntil([&] { return AsControl(toolbar)->bounds.bottom == bar->allocation.height && bar->allocation.height > 0; });
  EXPECT_EQ(gtk_widget_get_parent(bar), GetPaneWindow(pane)->BarBox());
  const VQ::Rect& r = AsControl(toolbar)->bounds;
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, bar->allocation.height) << "the control's Height is the toolbar's";
  EXPECT_EQ(Labels(toolbar), (std::vector<std::string>{"One", "Two", "|", "Three"})) << "the mark leaves the caption";
  GtkWidget* three = pane->ItemWidget(3);
  EXPECT_GE(three->allocation.x + three->allocation.width, bar->allocation.width - 10) << "pushed to the right end";
  EXPECT_TRUE(gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(pane->ItemWidget(1))));
  // A user's click on the pushed toggle button.
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(pane->ItemWidget(1)), FALSE);
  EXPECT_EQ(gToolbarLog, std::vector<std::string>{"Action Two pushed 0"}) << "Pushed stored before Action";
  gToolbarLog.clear();
  ToolButtonPushedSetter(two, 0, 1);
  EXPECT_TRUE(gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(pane->ItemWidget(1))));
  EXPECT_EQ(gToolbarLog, std::vector<std::string>{}) << "the program's Pushed reports nothing";
  // The plain item at list index 1 has no widget; the toggle at list index 2 is the pane's second.
  ToolbarRemoveItem(toolbar, 1);
  EXPECT_EQ(Labels(toolbar), (std::vector<std::string>{"One", "Two", "|", "Three"}));
  ToolbarRemoveItem(toolbar, 1);
  EXPECT_EQ(Labels(toolbar), (std::vector<std::string>{"One", "|", "Three"}));
  gtk_button_clicked(GTK_BUTTON(gtk_bin_get_child(GTK_BIN(pane->ItemWidget(2)))));
  EXPECT_EQ(gToolbarLog, std::vector<std::string>{"Action Three pushed 0"});
}

TEST_F(ToolbarPane, ACaptionChangeReachesEveryToolbar) {
  RuntimeObject* first = NewToolbar(mWindow);
  RuntimeObject* second = NewToolbar(mWindow, "Second");
  RuntimeObject* shared = Button("Old");
  for (RuntimeObject* toolbar : {first, second}) {
    ToolbarAppendItem(toolbar, Button("A"));
    ToolbarAppendItem(toolbar, shared);
  }
  Show(mWindow);
  const int32_t references = shared->refCount;
  ToolButtonCaptionSetter(shared, 0, string("New").Storage());
  for (RuntimeObject* toolbar : {first, second}) EXPECT_EQ(Labels(toolbar), (std::vector<std::string>{"A", "New"}));
  EXPECT_EQ(shared->refCount, references);
}

TEST_F(ToolbarPane, ADropDownReportsTheChosenEntryAlsoAfterARebuild) {
  ASSERT_TRUE(ToolbarImpGTK::HasMenuToolButtons());
  RuntimeObject* toolbar = NewToolbar(mWindow);
  RuntimeObject* drop = Button("Colour", kToolStyleDropDown);
  ToolbarAppendItem(toolbar, drop);
  Show(mWindow);
  RuntimeObject* menu = NewMenuItemWithText(string("Menu"));
  for (const char* text : {"Red", "Blue"}) {
    RuntimeObject* entry = NewMenuItemWithText(string(text));
    RuntimeMenuItemAppend(menu, entry);
    RuntimeUnlockObject(entry);
  }
  ToolButtonDropDownMenuSetter(drop, 0, menu);
  for (const char* caption : {"Colour", "Paint"}) {
    if (std::string(caption) == "Paint") ToolButtonCaptionSetter(drop, 0, string(caption).Storage());
    GtkWidget* widget = PaneOf(toolbar)->ItemWidget(0);
    GtkWidget* gtkMenu = gtk_menu_tool_button_get_menu(GTK_MENU_TOOL_BUTTON(widget));
    ASSERT_NE(gtkMenu, nullptr) << "the menu is attached to the " << caption << " button";
    g_signal_emit_by_name(widget, "show-menu");
    GList* entries = gtk_container_get_children(GTK_CONTAINER(gtkMenu));
    ASSERT_EQ(g_list_length(entries), 2u);
    gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(entries, 1)));
    g_list_free(entries);
  }
  EXPECT_EQ(gToolbarLog, (std::vector<std::string>{"DropDownMenuAction Colour Blue", "DropDownMenuAction Paint Blue"}));
  ToolButtonDropDownMenuSetter(drop, 0, nullptr);
  RuntimeUnlockObject(menu);
}

// Action and DropDownMenuAction whose handler removes the item, the toolbar's
// reference being the item's last: the item stays readable until the handler
// returns (the native build runs this under ASan), then goes.
TEST_F(ToolbarPane, AHandlerRemovingItsItemStillReadsIt) {
  ASSERT_TRUE(ToolbarImpGTK::HasMenuToolButtons());
  RuntimeObject* toolbar = NewToolbar(mWindow);
  RuntimeObject* push = Button("Push");
  RuntimeObject* drop = Button("Colour", kToolStyleDropDown);
  for (RuntimeObject* item : {push, drop}) ToolbarAppendItem(toolbar, item);
  Show(mWindow);
  RuntimeObject* menu = NewMenuItemWithText(string("Menu"));
  RuntimeObject* entry = NewMenuItemWithText(string("Red"));
  RuntimeMenuItemAppend(menu, entry);
  RuntimeUnlockObject(entry);
  ToolButtonDropDownMenuSetter(drop, 0, menu);
  // Only the toolbar holds the items now.
  mItems.clear();
  RuntimeUnlockObject(push);
  RuntimeUnlockObject(drop);
  gRemoveInHandler = true;

  ToolbarImpGTK* pane = PaneOf(toolbar);
  GtkWidget* dropWidget = pane->ItemWidget(1);
  GtkWidget* gtkMenu = gtk_menu_tool_button_get_menu(GTK_MENU_TOOL_BUTTON(dropWidget));
  ASSERT_NE(gtkMenu, nullptr);
  g_object_ref(gtkMenu);
  gtk_button_clicked(GTK_BUTTON(gtk_bin_get_child(GTK_BIN(pane->ItemWidget(0)))));
  EXPECT_EQ(Labels(toolbar), std::vector<std::string>{"Colour"});
  g_signal_emit_by_name(pane->ItemWidget(0), "show-menu");
  GList* entries = gtk_container_get_children(GTK_CONTAINER(gtkMenu));
  ASSERT_EQ(g_list_length(entries), 1u);
  gtk_menu_item_activate(GTK_MENU_ITEM(entries->data));
  g_list_free(entries);
  g_object_unref(gtkMenu);
  EXPECT_EQ(gToolbarLog, (std::vector<std::string>{"Action Push pushed 0", "removed Push",
                                                   "DropDownMenuAction Colour Red", "removed Colour"}));
  EXPECT_EQ(ToolbarItemCount(toolbar), 0);
  RuntimeUnlockObject(menu);
}

}  // namespace toolbar_pane_test
