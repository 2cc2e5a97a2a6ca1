// The GTK menus of language windows: one bar shown in two windows stays equal
// to the language tree through appends, removals and property changes; titles,
// check marks, separators, the shortcut table and the enabling pass.
#include <cstring>
#include <gdk/gdkkeysyms.h>

#include <string>
#include <vector>

#include "graphics/pictures/Picture.h"
#include "windows/menus/MenuEnabling.h"
#include "windows/menus/MenuShortcuts.h"
#include "windows/views/MenuBarSeams.h"
#include "windows/window/WindowEventSeams.h"
#include "windows/x11/menus/menu_fixture.h"
#include "windows/x11/views/view_fixture.h"

namespace menus {
namespace {

int gActions = 0;
int32_t CountAction(RuntimeObject*) {
  ++gActions;
  return 1;
}

// A window that shows runs no enabling pass here, whatever an earlier test of
// the process installed (the control classes' registration installs the
// menus' pass for every window shown after it): the tests run the pass
// themselves where they mean to, and what the bars show is what they set.
class GtkMenusTest : public views::ViewFixture {
 protected:
  void SetUp() override {
    views::ViewFixture::SetUp();
    gActions = 0;
    mSeams = SetWindowEventSeams(WindowEventSeams{});
    WindowEventSeams withoutPass = mSeams;
    withoutPass.enableMenuItemsFor = nullptr;
    SetWindowEventSeams(withoutPass);
  }
  void TearDown() override {
    views::ViewFixture::TearDown();
    for (size_t i = mItems.size(); i-- > 0;) RuntimeUnlockObject(mItems[i]);
    SetWindowEventSeams(mSeams);
  }
  RuntimeObject* Item(const char* text, bool bar = false) {
    RuntimeObject* item = ObjectDefinition::NewInstance(bar ? GetMenuBarDefinition() : GetMenuItemDefinition());
    MenuOf(item)->SetText(string(text));
    MenuOf(item)->SetName(string(text));
    mItems.push_back(item);
    return item;
  }
  // A bar with one menu "&File" holding the items.
  RuntimeObject* FileBar(std::initializer_list<const char*> items) {
    RuntimeObject* bar = Item("", true);
    mFile = Item("&File");
    MenuOf(bar)->AppendChild(mFile);
    for (const char* text : items) MenuOf(mFile)->AppendChild(Item(text));
    return bar;
  }
  RuntimeViewWindow* ShowWithBar(RuntimeObject* bar, int left) {
    RuntimeObject* w = NewWindow(left, 100, 200, 120);
    RuntimeLockObject(bar);
    AsWindowObject(w)->menuBar = bar;
    return Show(w);
  }
  static std::vector<GtkWidget*> Children(GtkWidget* container) {
    std::vector<GtkWidget*> out;
    GList* list = gtk_container_get_children(GTK_CONTAINER(container));
    for (GList* l = list; l; l = l->next) out.push_back(GTK_WIDGET(l->data));
    g_list_free(list);
    return out;
  }
  // The labels of the window's first menu; "-" for a separator.
  static std::string FileLabels(RuntimeViewWindow* view) {
    std::vector<GtkWidget*> titles = Children(view->MenuBarWidget());
    if (titles.empty()) return "no title";
    std::string labels;
    for (GtkWidget* w : Children(gtk_menu_item_get_submenu(GTK_MENU_ITEM(titles[0])))) {
      if (!labels.empty()) labels += ",";
      labels += GTK_IS_SEPARATOR_MENU_ITEM(w) ? "-" : gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(w))));
    }
    return labels;
  }
  static GtkWidget* FileItem(RuntimeViewWindow* view, size_t index) {
    GtkWidget* title = Children(view->MenuBarWidget())[0];
    return Children(gtk_menu_item_get_submenu(GTK_MENU_ITEM(title)))[index];
  }
  static GtkWidget* Title(RuntimeViewWindow* view) { return Children(view->MenuBarWidget())[0]; }

  std::vector<RuntimeObject*> mItems;
  RuntimeObject* mFile = nullptr;
  WindowEventSeams mSeams = {};
};

TEST_F(GtkMenusTest, ChangesReachTheBarOfEveryWindow) {
  RuntimeObject* bar = FileBar({"Open", "Close"});
  RuntimeViewWindow* a = ShowWithBar(bar, 100);
  RuntimeViewWindow* b = ShowWithBar(bar, 400);
  ASSERT_TRUE(GTK_IS_MENU_BAR(a->MenuBarWidget()));
  EXPECT_EQ(FileLabels(a), "Open,Close");
  EXPECT_EQ(XMenuOf(mFile)->CloneCount(), 3);  // in the bar's own menu and in each window

  RuntimeObject* save = Item("Save");
  RuntimeMenuItemInsert(mFile, 1, save);
  EXPECT_EQ(FileLabels(a), "Open,Save,Close");
  EXPECT_EQ(FileLabels(b), "Open,Save,Close");
  RuntimeMenuItemTextSetter(save, 0, string("Save &As").Storage());
  EXPECT_EQ(FileLabels(b), "Open,Save As,Close");
  RuntimeMenuItemRemoveItem(mFile, save);
  EXPECT_EQ(FileLabels(a), "Open,Close");
  EXPECT_EQ(FileLabels(b), "Open,Close");
  // The removed item's clones left its clone list with their widgets.
  EXPECT_EQ(XMenuOf(save)->CloneCount(), 0);

  RuntimeMenuItemVisibleSetter(MenuOf(mFile)->ChildAt(0), 0, 0);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(FileItem(a, 0)));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(FileItem(b, 0)));
  // A window's copy goes with its window.
  TryCloseWindow(b->Object(), false);
  panes::Pump();
  EXPECT_EQ(XMenuOf(mFile)->CloneCount(), 2);
}

// Copies of a bar leave their items' clone lists in any order (the first, one
// in the middle, the last one made); a copy made afterwards and every copy that
// stayed still follow each change, and once all are gone the bar's own menu does.
TEST_F(GtkMenusTest, CopiesLeaveInAnyOrderAndTheRestStillFollow) {
  const auto label = [](XMenuGTK* copy) {
    GtkWidget* item = copy->NativeChild(0)->NativeChild(0)->ItemWidget();
    return std::string(gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(item)))));
  };
  for (int leaving : {0, 1, 2}) {
    SCOPED_TRACE(leaving);
    RuntimeObject* bar = FileBar({"Open"});
    RuntimeObject* open = MenuOf(mFile)->ChildAt(0);
    std::vector<XMenuGTK*> copies;
    for (int i = 0; i < 3; ++i) copies.push_back(XMenuOf(bar)->Clone());
    EXPECT_EQ(XMenuOf(open)->CloneCount(), 5);  // in the File menu, in the bar's own and in each copy
    delete copies[size_t(leaving)];
    copies.erase(copies.begin() + leaving);
    copies.push_back(XMenuOf(bar)->Clone());
    RuntimeMenuItemTextSetter(open, 0, string("&Reopen").Storage());
    for (XMenuGTK* copy : copies) EXPECT_EQ(label(copy), "Reopen");
    EXPECT_EQ(XMenuOf(open)->CloneCount(), 5);
    RuntimeMenuItemEnabledSetter(open, 0, 0);
    for (XMenuGTK* copy : copies)
      EXPECT_FALSE(GTK_WIDGET_SENSITIVE(copy->NativeChild(0)->NativeChild(0)->ItemWidget()));
    for (XMenuGTK* copy : copies) delete copy;
    EXPECT_EQ(XMenuOf(open)->CloneCount(), 2);
    RuntimeMenuItemTextSetter(open, 0, string("Open &Again").Storage());
    EXPECT_EQ(label(XMenuOf(bar)), "Open Again");
  }
}

TEST_F(GtkMenusTest, TitlesStaySensitiveAndEnablingAnItemEnablesItsTitle) {
  RuntimeObject* bar = FileBar({"Open"});
  RuntimeViewWindow* a = ShowWithBar(bar, 100);
  RuntimeObject* open = MenuOf(mFile)->ChildAt(0);
  RuntimeMenuItemEnabledSetter(mFile, 0, 0);
  RuntimeMenuItemEnabledSetter(open, 0, 0);
  EXPECT_TRUE(GTK_WIDGET_SENSITIVE(Title(a)));
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(FileItem(a, 0)));
  EXPECT_FALSE(MenuOf(mFile)->IsEnabled());
  RuntimeMenuItemEnabledSetter(open, 0, 1);
  EXPECT_TRUE(GTK_WIDGET_SENSITIVE(FileItem(a, 0)));
  EXPECT_TRUE(MenuOf(mFile)->IsEnabled());
  // Setting the state an item already has, as every enabling pass does, keeps
  // the widget in step through later changes, in a window opened in between too.
  RuntimeViewWindow* b = nullptr;
  for (int enabled : {1, 0, 0, 1, 1, 0}) {
    RuntimeMenuItemEnabledSetter(open, 0, enabled);
    if (!b) b = ShowWithBar(bar, 400);
    EXPECT_EQ(!GTK_WIDGET_SENSITIVE(FileItem(a, 0)), !enabled);
    EXPECT_EQ(!GTK_WIDGET_SENSITIVE(FileItem(b, 0)), !enabled);
    EXPECT_TRUE(GTK_WIDGET_SENSITIVE(Title(b)));
  }
  // A submenu holder has no shortcut.
  RuntimeMenuItemCommandKeySetter(mFile, 0, string("Ctrl+F").Storage());
  MenuOf(mFile)->AppendChild(Item("More"));
  EXPECT_TRUE(MenuOf(mFile)->CommandKey().IsEmpty());
}

// A menu title follows its Visible flag in every window's bar, and a window
// that opens while it is hidden does not show it either.
TEST_F(GtkMenusTest, TitlesFollowTheirVisibleFlagInEveryBar) {
  RuntimeObject* bar = FileBar({"Open"});
  RuntimeViewWindow* a = ShowWithBar(bar, 100);
  RuntimeViewWindow* b = ShowWithBar(bar, 400);
  RuntimeMenuItemVisibleSetter(mFile, 0, 0);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(Title(a)));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(Title(b)));
  RuntimeViewWindow* c = ShowWithBar(bar, 700);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(Title(c)));
  RuntimeMenuItemVisibleSetter(mFile, 0, 1);
  for (RuntimeViewWindow* view : {a, b, c}) EXPECT_TRUE(GTK_WIDGET_VISIBLE(Title(view)));
}

TEST_F(GtkMenusTest, CheckedItemReservesATransparentImage) {
  RuntimeObject* bar = FileBar({"Wrap"});
  RuntimeViewWindow* a = ShowWithBar(bar, 100);
  RuntimeObject* wrap = MenuOf(mFile)->ChildAt(0);
  RuntimeMenuItemCheckedSetter(wrap, 0, 1);
  GtkWidget* image = gtk_image_menu_item_get_image(GTK_IMAGE_MENU_ITEM(FileItem(a, 0)));
  ASSERT_TRUE(image && GTK_IS_IMAGE(image));
  GdkPixbuf* spacer = gtk_image_get_pixbuf(GTK_IMAGE(image));
  ASSERT_NE(spacer, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(spacer), 16);
  EXPECT_EQ(gdk_pixbuf_get_height(spacer), 16);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(spacer));
  const guchar* pixels = gdk_pixbuf_get_pixels(spacer);
  int opaque = 0;
  for (int i = 0; i < 16 * gdk_pixbuf_get_rowstride(spacer); ++i) opaque += pixels[i] != 0;
  EXPECT_EQ(opaque, 0);
  RuntimeMenuItemCheckedSetter(wrap, 0, 0);
  EXPECT_EQ(gtk_image_menu_item_get_image(GTK_IMAGE_MENU_ITEM(FileItem(a, 0))), nullptr);

  // With an icon the item shows the icon, checked or not.
  RuntimeObject* picture = newPicture(20, 12, 32);
  ASSERT_NE(picture, nullptr);
  RuntimeMenuItemEnabledIconSetter(wrap, 0, picture);
  RuntimeMenuItemCheckedSetter(wrap, 0, 1);
  image = gtk_image_menu_item_get_image(GTK_IMAGE_MENU_ITEM(FileItem(a, 0)));
  ASSERT_TRUE(image && GTK_IS_IMAGE(image));
  GdkPixbuf* icon = gtk_image_get_pixbuf(GTK_IMAGE(image));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 20);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 12);
  RuntimeMenuItemEnabledIconSetter(wrap, 0, nullptr);
  RuntimeUnlockObject(picture);
}

TEST_F(GtkMenusTest, SeparatorsKeepTheirPlaceAndNeverActivate) {
  RuntimeObject* bar = FileBar({"A", "B", "C"});
  RuntimeViewWindow* a = ShowWithBar(bar, 100);
  RuntimeObject* b = MenuOf(mFile)->ChildAt(1);
  RuntimeMenuItemTextSetter(b, 0, string("-").Storage());
  EXPECT_EQ(FileLabels(a), "A,-,C");
  RuntimeMenuItemTextSetter(b, 0, string("B2").Storage());
  EXPECT_EQ(FileLabels(a), "A,B2,C");

  RuntimeObject* late = ObjectDefinition::NewInstance(GetMenuItemDefinition());
  mItems.push_back(late);
  RuntimeMenuItemTextSetter(late, 0, string("-").Storage());
  views::Install(late, "Action", reinterpret_cast<void*>(CountAction));
  RuntimeMenuItemAppend(mFile, late);
  EXPECT_EQ(FileLabels(a), "A,B2,C,-");
  gtk_menu_item_activate(GTK_MENU_ITEM(FileItem(a, 3)));
  gtk_menu_item_activate(GTK_MENU_ITEM(FileItem(a, 2)));
  EXPECT_EQ(gActions, 0);
}

TEST_F(GtkMenusTest, ShortcutsAnswerOnlyInTheirWindow) {
  RuntimeObject* bar = FileBar({"New"});
  RuntimeObject* other = Item("", true);
  MenuOf(other)->AppendChild(Item("Edit"));
  RuntimeViewWindow* a = ShowWithBar(bar, 100);
  RuntimeViewWindow* b = ShowWithBar(other, 400);
  RuntimeObject* item = MenuOf(mFile)->ChildAt(0);
  views::Install(item, "Action", reinterpret_cast<void*>(CountAction));
  RuntimeMenuItemCommandKeySetter(item, 0, string("Ctrl+N").Storage());
  bool handled = true;
  EXPECT_FALSE(FindMenuShortcutInWindow(string("n"), 0x1000, b, &handled));
  EXPECT_FALSE(handled);
  EXPECT_EQ(gActions, 0);
  EXPECT_FALSE(FindMenuShortcutInWindow(string("n"), 0, a, &handled));
  EXPECT_TRUE(FindMenuShortcutInWindow(string("n"), 0x1000, a, &handled));
  EXPECT_TRUE(handled);
  EXPECT_EQ(gActions, 1);
  // The table holds one entry per node; a removed item's go with it.
  const int32_t entries = ShortcutEntryCount();
  RuntimeMenuItemRemoveIndex(mFile, 0);
  EXPECT_EQ(ShortcutEntryCount(), entries - 3);
}


// A shortcut runs the enabling pass before it looks at the item, whatever its
// modifiers: a plain Del or F5 sees the state the program gives the item now
// (here: enabled, as an auto-enabled item with an Action), not the state the
// last pass left (disabled, as when nothing was selected).
TEST_F(GtkMenusTest, EveryShortcutSeesTheItemAsThePassLeavesItNow) {
  const struct {
    const char* commandKey;
    const char* keyName;
    int16_t modifiers;
  } cases[] = {
      {"Del", "Del", 0},       {"F5", "F5", 0},
      {"Ctrl+D", "d", 0x1000}, {"Shift+F6", "F6", 0x200},
      {"Ctrl+\xC3\xA9", "\xC3\xA9", 0x1000},  // a letter beyond ASCII, named in UTF-8
  };
  auto utf8 = [](const char* text) { return string(text, uint32_t(strlen(text)), kEncodingUTF8); };
  RuntimeObject* bar = FileBar({"A", "B", "C", "D", "E"});
  RuntimeViewWindow* a = ShowWithBar(bar, 100);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(cases[i].commandKey);
    RuntimeObject* item = MenuOf(mFile)->ChildAt(int32_t(i));
    views::Install(item, "Action", reinterpret_cast<void*>(CountAction));
    RuntimeMenuItemCommandKeySetter(item, 0, utf8(cases[i].commandKey).Storage());
    RuntimeMenuItemEnabledSetter(item, 0, 0);
    gActions = 0;
    bool handled = false;
    EXPECT_TRUE(FindMenuShortcutInWindow(utf8(cases[i].keyName), cases[i].modifiers, a, &handled));
    EXPECT_TRUE(handled);
    EXPECT_EQ(gActions, 1);
  }
}

// A menu bar opened from the keyboard (F10, an Alt mnemonic) shows the state
// the pass gives its items then, as one opened under the pointer does; other
// keys run no pass.
TEST_F(GtkMenusTest, KeysThatOpenTheBarRunThePassFirst) {
  RuntimeObject* bar = FileBar({"Act"});
  RuntimeViewWindow* a = ShowWithBar(bar, 100);
  RuntimeObject* item = MenuOf(mFile)->ChildAt(0);
  views::Install(item, "Action", reinterpret_cast<void*>(CountAction));
  const WindowEventSeams before = SetWindowEventSeams(WindowEventSeams{});
  WindowEventSeams withPass = before;
  withPass.enableMenuItemsFor = EnableMenuItemsForWindow;
  SetWindowEventSeams(withPass);
  const struct {
    guint keyval;
    guint state;
    bool pass;
  } cases[] = {{GDK_F10, 0, true}, {GDK_f, GDK_MOD1_MASK, true}, {GDK_F10, GDK_CONTROL_MASK, false}, {GDK_f, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.keyval) + " " + std::to_string(c.state));
    RuntimeMenuItemEnabledSetter(item, 0, 0);
    GdkEventKey key = {};
    key.type = GDK_KEY_PRESS;
    key.window = GTK_WIDGET(a->GetGtkWindow())->window;
    key.keyval = c.keyval;
    key.state = c.state;
    gboolean used = FALSE;
    g_signal_emit_by_name(a->GetGtkWindow(), "key-press-event", &key, &used);
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(a->MenuBarWidget()));
    EXPECT_EQ(MenuOf(item)->IsEnabled(), c.pass);
  }
  SetWindowEventSeams(before);
}

// The pass gives every item its state in every copy of the bar whatever the
// item showed before: a holder of children enabled, a leaf enabled when it
// auto-enables and has an Action, else disabled; a title without items stays
// sensitive in its bars. A second pass over an unchanged bar changes no widget.
TEST_F(GtkMenusTest, EnablingPassSetsEveryCopyWhateverItShowedBefore) {
  RuntimeObject* bar = FileBar({"Plain", "Acting", "Manual", "More"});
  RuntimeObject* empty = Item("&Empty");
  MenuOf(bar)->AppendChild(empty);
  RuntimeObject* more = MenuOf(mFile)->ChildAt(3);
  MenuOf(more)->AppendChild(Item("Deep"));
  views::Install(MenuOf(mFile)->ChildAt(1), "Action", reinterpret_cast<void*>(CountAction));
  views::Install(MenuOf(mFile)->ChildAt(2), "Action", reinterpret_cast<void*>(CountAction));
  RuntimeMenuItemAutoEnableSetter(MenuOf(mFile)->ChildAt(2), 0, 0);
  RuntimeViewWindow* a = ShowWithBar(bar, 100);
  RuntimeViewWindow* b = ShowWithBar(bar, 400);
  const bool expected[] = {false, true, false, true};
  int changes = 0;
  for (GtkWidget* widget : {FileItem(a, 1), FileItem(b, 0)})
    g_signal_connect_swapped(widget, "state-changed", G_CALLBACK(+[](int* n) { ++*n; }), &changes);
  for (int before : {0, 1}) {
    SCOPED_TRACE(before);
    for (int i = 0; i < 4; ++i) RuntimeMenuItemEnabledSetter(MenuOf(mFile)->ChildAt(i), 0, before);
    RuntimeMenuItemEnabledSetter(empty, 0, before);
    for (int pass = 0; pass < 2; ++pass) {
      changes = 0;
      EnableMenuItemsForWindow(false, a);
      if (pass == 0 && before == 1) EXPECT_GT(changes, 0);  // Plain went out
      if (pass == 1) EXPECT_EQ(changes, 0);
      for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(MenuOf(MenuOf(mFile)->ChildAt(i))->IsEnabled(), expected[i]);
        for (RuntimeViewWindow* view : {a, b}) EXPECT_EQ(!GTK_WIDGET_SENSITIVE(FileItem(view, size_t(i))), !expected[i]);
      }
      EXPECT_FALSE(MenuOf(empty)->IsEnabled());
      for (RuntimeViewWindow* view : {a, b}) EXPECT_TRUE(GTK_WIDGET_SENSITIVE(Children(view->MenuBarWidget())[1]));
      // The item in the bar's own menu, behind the copies, follows too.
      EXPECT_FALSE(GTK_WIDGET_SENSITIVE(XMenuOf(mFile)->NativeChild(0)->ItemWidget()));
    }
  }
  EXPECT_EQ(gActions, 0);
}

// EnableMenu events reach the items parent first, in menu order, each looked
// up when its turn comes; a handler may remove its own item (held only by its
// menu) and the items after it, and the pass goes on with what is left.
std::string gEnableMenuLog;
RuntimeObject* gFileMenu = nullptr;
void LogEnableMenu(RuntimeObject* item) {
  gEnableMenuLog += MenuOf(item)->Name().CString();
  gEnableMenuLog += " ";
}
void RemoveSelfAndNext(RuntimeObject* item) {
  LogEnableMenu(item);
  RuntimeObject* next = RuntimeMenuItemItem(gFileMenu, 1);
  RuntimeMenuItemRemoveItem(gFileMenu, next);
  RuntimeUnlockObject(next);
  RuntimeMenuItemRemoveItem(gFileMenu, item);
  gEnableMenuLog += MenuOf(item)->Name().CString();  // still held by the pass
  gEnableMenuLog += " gone, ";
}
void InstallOnNext(RuntimeObject* item) {
  LogEnableMenu(item);
  RuntimeObject* next = RuntimeMenuItemItem(gFileMenu, 1);
  views::Install(next, "EnableMenu", reinterpret_cast<void*>(LogEnableMenu));
  RuntimeUnlockObject(next);
}

TEST_F(GtkMenusTest, EnableMenuEventsComeInMenuOrderAndSurviveChangesToTheMenu) {
  struct Case {
    const char* name;
    void (*firstHandler)(RuntimeObject*);
    const char* log;
    const char* left;
  };
  const Case cases[] = {
      {"in order", LogEnableMenu, "&File Open Save Edit Copy ", "Open,Later,Save"},
      // The pass goes on at the second place: Save, moved up to the first,
      // has no turn.
      {"removing", RemoveSelfAndNext, "&File Open Open gone, Edit Copy ", "Save"},
      {"installing", InstallOnNext, "&File Open Later Save Edit Copy ", "Open,Later,Save"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuntimeObject* bar = FileBar({});
    gFileMenu = mFile;
    for (const char* name : {"Open", "Later", "Save"}) {
      RuntimeObject* item = ObjectDefinition::NewInstance(GetMenuItemDefinition());
      MenuOf(item)->SetText(string(name));
      MenuOf(item)->SetName(string(name));
      MenuOf(mFile)->AppendChild(item);
      RuntimeUnlockObject(item);  // the menu holds the only reference
    }
    RuntimeObject* edit = Item("Edit");
    MenuOf(bar)->AppendChild(edit);
    MenuOf(edit)->AppendChild(Item("Copy"));
    RuntimeViewWindow* a = ShowWithBar(bar, 100);
    for (RuntimeObject* item : {mFile, MenuOf(mFile)->ChildAt(2), edit, MenuOf(edit)->ChildAt(0)})
      views::Install(item, "EnableMenu", reinterpret_cast<void*>(LogEnableMenu));
    views::Install(MenuOf(mFile)->ChildAt(0), "EnableMenu", reinterpret_cast<void*>(c.firstHandler));
    gEnableMenuLog.clear();
    EnableMenuItemsForWindow(false, a);
    EXPECT_EQ(gEnableMenuLog, c.log);
    EXPECT_EQ(FileLabels(a), c.left);
    Release();
    panes::Pump();
  }
}

}  // namespace
}  // namespace menus
