// Menus driven as a user would under a window manager: shortcuts through the
// shortcut table, clicks through the widgets, mnemonics, pop-up menus and
// contextual menus, and hiding the menu bar.
#include <map>
#include <string>
#include <vector>

#include "runtime/app/ShutdownTasks.h"
#include "runtime/app/WindowHooks.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/GenericAccessors.h"
#include "support/Desktop.h"
#include "support/TestClasses.h"
#include "support/XUser.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlInstanceServices.h"
#include "windows/menus/MenuServices.h"
#include "windows/menus/PopUpMenus.h"
#include "windows/views/MenuBarSeams.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/window/WindowList.h"
#include "windows/window/WindowServices.h"
#include "windows/x11/input/turns.h"
#include "windows/x11/menus/menu_fixture.h"

extern "C" unsigned long gdk_x11_drawable_get_xid(GdkDrawable* drawable);

namespace menus {
namespace {

using input::Turns;
using input::TurnUntil;

std::vector<std::string> gLog;

int32_t Chosen(RuntimeObject* item) {
  gLog.push_back(std::string("Action ") + MenuOf(item)->Text().CString());
  return 1;
}
int32_t ChosenFalse(RuntimeObject* item) {
  gLog.push_back(std::string("Action answers False ") + MenuOf(item)->Text().CString());
  return 0;
}

class MenuInputTest : public MenuFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDesktop.Start("1024x768x24"));
    MenuFixture::SetUp();
    WindowHooks hooks = {};
    InstallWindowServices(&hooks);
    SetWindowHooks(hooks);
    InstallMenuSeams();
    gLog.clear();
  }
  void TearDown() override {
    for (RuntimeObject* w : mWindows) {
      if (AsWindowObject(w)->imp) TryCloseWindow(w, false);
      RuntimeUnlockObject(w);
    }
    for (RuntimeObject* c : mControls) RuntimeUnlockObject(c);
    Turns();
    SetWindowHooks(WindowHooks{});
    MenuFixture::TearDown();
  }
  // A bar "&File" menu with the items, each answering its Action.
  RuntimeObject* FileBar(std::initializer_list<const char*> items) {
    RuntimeObject* bar = Bar();
    mFile = Item("&File", "File");
    M(bar)->AppendChild(mFile);
    for (const char* text : items) {
      RuntimeObject* item = Item(text);
      RuntimeInstallInstanceEventHandler(item, string("Action").Storage(), reinterpret_cast<void*>(Chosen));
      M(mFile)->AppendChild(item);
    }
    return bar;
  }
  RuntimeViewWindow* ShowWindow(RuntimeObject* bar, const char* title, int left) {
    RuntimeObject* w = ObjectDefinition::NewInstance(GetTestWindowDefinition());
    mWindows.push_back(w);
    VQ::SetRect(&AsWindowObject(w)->bounds, int16_t(left), 100, int16_t(left + 300), 300);
    AsWindowObject(w)->title = string(title).ExtractStringStorage();
    AsWindowObject(w)->menuBarVisible = 1;
    if (bar) {
      RuntimeLockObject(bar);
      AsWindowObject(w)->menuBar = bar;
    }
    CreateWindowImp(w);
    RuntimeViewWindow* view = AsWindowObject(w)->imp;
    EXPECT_TRUE(TurnUntil([&] { return view->HasGdkWindow() && gdk_window_is_viewable(view->GetGdkWindow()); }));
    xuser::Run("xdotool windowactivate --sync " + Xid(view));
    EXPECT_TRUE(TurnUntil([&] { return view->IsActive(); }));
    return view;
  }
  static std::string Xid(Window* w) {
    return std::to_string(gdk_x11_drawable_get_xid(GTK_WIDGET(w->GetGtkWindow())->window));
  }
  // Clicks the middle of the widget.
  static void ClickWidget(GtkWidget* widget) {
    gint x = 0, y = 0;
    gdk_window_get_origin(widget->window, &x, &y);
    GtkAllocation a = widget->allocation;
    if (GTK_WIDGET_NO_WINDOW(widget)) x += a.x, y += a.y;
    xuser::Run("xdotool mousemove --sync " + std::to_string(x + a.width / 2) + " " + std::to_string(y + a.height / 2) +
               " click 1");
  }
  static void Keys(Window* w, const char* keys) { xuser::Run("xdotool key --window " + Xid(w) + " " + keys); }
  static GtkWidget* Title(RuntimeViewWindow* view, int index = 0) {
    GList* titles = gtk_container_get_children(GTK_CONTAINER(view->MenuBarWidget()));
    GtkWidget* title = GTK_WIDGET(g_list_nth_data(titles, guint(index)));
    g_list_free(titles);
    return title;
  }
  static GtkWidget* SubmenuItem(GtkWidget* title, int index) {
    GList* items = gtk_container_get_children(GTK_CONTAINER(gtk_menu_item_get_submenu(GTK_MENU_ITEM(title))));
    GtkWidget* item = GTK_WIDGET(g_list_nth_data(items, guint(index)));
    g_list_free(items);
    return item;
  }
  RuntimeObject* AddControl(RuntimeObject* w, int16_t left = 10, int16_t top = 10, int16_t width = 100,
                            int16_t height = 30) {
    RuntimeObject* c = ObjectDefinition::NewInstance(GetTestControlDefinition());
    AsControl(c)->visible = AsControl(c)->enabled = 1;
    AsTestControl(c)->widgetKind = 1;
    VQ::SetRect(&AsControl(c)->bounds, left, top, int16_t(left + width), int16_t(top + height));
    if (IsContainerControl(w)) {
      // The container's map keeps it; the container lets go of it when it closes.
      WindowAddControl(w, string("Label").Storage(), c);
      RuntimeUnlockObject(c);
      return c;
    }
    TestWindowAddControl(w, c);
    mControls.push_back(c);
    return c;
  }
  static TestControlObject* AsTestControl(RuntimeObject* c) { return reinterpret_cast<TestControlObject*>(c); }

  Desktop mDesktop;
  std::vector<RuntimeObject*> mWindows;
  std::vector<RuntimeObject*> mControls;
  RuntimeObject* mFile = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(MenuInputTest, ShortcutsClicksAndMnemonics) {
  RuntimeObject* bar = FileBar({"New", "Open"});
  RuntimeMenuItemCommandKeySetter(M(mFile)->ChildAt(0), 0, string("Ctrl+N").Storage());
  RuntimeObject* other = Bar();
  M(other)->AppendChild(Item("Edit"));
  RuntimeViewWindow* b = ShowWindow(other, "Other", 500);
  RuntimeViewWindow* a = ShowWindow(bar, "Menus", 100);

  // Ctrl+N runs the item once, in the window whose bar has it and only there.
  Keys(a, "ctrl+n");
  EXPECT_TRUE(TurnUntil([] { return !gLog.empty(); }));
  Turns(10);
  EXPECT_EQ(gLog, (Log{"Action New"}));
  xuser::Run("xdotool windowactivate --sync " + Xid(b));
  TurnUntil([&] { return b->IsActive(); });
  Keys(b, "ctrl+n");
  Turns(20);
  EXPECT_EQ(gLog, (Log{"Action New"}));

  // A click on the title and one on the item run it through the widget.
  xuser::Run("xdotool windowactivate --sync " + Xid(a));
  TurnUntil([&] { return a->IsActive(); });
  GtkWidget* title = Title(a);
  ClickWidget(title);
  GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title));
  ASSERT_TRUE(TurnUntil([&] { return GTK_WIDGET_MAPPED(menu); }));
  Turns(5);
  ClickWidget(SubmenuItem(title, 1));
  EXPECT_TRUE(TurnUntil([] { return gLog.size() == 2; }));
  EXPECT_EQ(gLog, (Log{"Action New", "Action Open"}));
  EXPECT_TRUE(TurnUntil([&] { return !GTK_WIDGET_MAPPED(menu); }));

  // Alt+F opens the menu titled "&File"; Escape closes it.
  Keys(a, "alt+f");
  EXPECT_TRUE(TurnUntil([&] { return GTK_WIDGET_MAPPED(menu); }));
  Keys(a, "Escape");
  EXPECT_TRUE(TurnUntil([&] { return !GTK_WIDGET_MAPPED(menu); }));
  EXPECT_EQ(gLog.size(), 2u);
}

// Presses the keys once the menu is shown, from a GLib timeout that fires
// inside the pop-up's wait; optionally closes a window first.
struct PopUpDriver {
  std::string keys;
  RuntimeObject* closeWindow = nullptr;
  static gboolean Tick(gpointer data) {
    auto* d = static_cast<PopUpDriver*>(data);
    GdkWindow* grab = nullptr;
    (void)grab;
    if (d->closeWindow) {
      TryCloseWindow(d->closeWindow, false);
      d->closeWindow = nullptr;
    }
    g_spawn_command_line_async(("xdotool key --delay 150 " + d->keys).c_str(), nullptr);
    return FALSE;
  }
};

TEST_F(MenuInputTest, PopUpAnswersTheChosenItem) {
  RuntimeViewWindow* view = ShowWindow(nullptr, "PopUps", 100);
  (void)view;
  RuntimeObject* root = Item("Root");
  RuntimeObject* sub = Item("Sub");
  RuntimeObject* deep = Item("Deep");
  M(root)->AppendChild(Item("First"));
  M(root)->AppendChild(sub);
  M(sub)->AppendChild(deep);

  PopUpDriver down{"Down Down Right Return"};
  g_timeout_add(800, PopUpDriver::Tick, &down);
  RuntimeObject* chosen = RuntimeMenuItemPopUp(root, 200, 200);
  EXPECT_EQ(chosen, deep);
  RuntimeUnlockObject(chosen);

  // An item with any handler is answered as nil, whatever the handler said.
  RuntimeObject* other = Item("Other");
  RuntimeObject* handled = Item("Deep");
  M(other)->AppendChild(handled);
  RuntimeInstallInstanceEventHandler(handled, string("Action").Storage(), reinterpret_cast<void*>(ChosenFalse));
  PopUpDriver again{"Down Return"};
  g_timeout_add(800, PopUpDriver::Tick, &again);
  EXPECT_EQ(RuntimeMenuItemPopUp(other, 200, 200), nullptr);
  EXPECT_EQ(gLog, (Log{"Action answers False Deep"}));

  // Without children: an empty menu, and nil.
  PopUpDriver escape{"Escape"};
  g_timeout_add(800, PopUpDriver::Tick, &escape);
  EXPECT_EQ(RuntimeMenuItemPopUp(deep, 200, 200), nullptr);
}

TEST_F(MenuInputTest, WindowClosedDuringPopUpLeavesNoFocusBehind) {
  RuntimeViewWindow* view = ShowWindow(nullptr, "Closing", 100);
  RuntimeObject* w = view->Object();
  RuntimeObject* control = AddControl(w);
  SubPane* pane = AsControl(control)->pane;
  ASSERT_NE(pane, nullptr);
  SetFocusPane(pane);
  RuntimeObject* root = Item("Root");
  M(root)->AppendChild(Item("Only"));
  PopUpDriver closing{"Escape"};
  closing.closeWindow = w;
  g_timeout_add(800, PopUpDriver::Tick, &closing);
  EXPECT_EQ(RuntimeMenuItemPopUp(root, 200, 200), nullptr);
  Turns();
  EXPECT_EQ(AsWindowObject(w)->imp, nullptr);
  EXPECT_NE(GetFocusPane(), pane);
}

int32_t gFillAnswer = 0;
const char* gFillText = "Cut";
int32_t FillMenu(RuntimeObject* window, RuntimeObject* base, int32_t x, int32_t y) {
  gLog.push_back("ConstructContextualMenu " + std::to_string(x) + "," + std::to_string(y));
  RuntimeObject* item = NewMenuItemWithText(string(gFillText));
  MenuOf(base)->AppendChild(item);
  RuntimeUnlockObject(item);
  return gFillAnswer;
}
int32_t TakeChoice(RuntimeObject* window, RuntimeObject* item) {
  gLog.push_back(std::string("ContextualMenuAction ") + MenuOf(item)->Text().CString());
  return 1;
}

TEST_F(MenuInputTest, ContextualClickBuildsAndOffersTheMenu) {
  RuntimeViewWindow* view = ShowWindow(nullptr, "Contextual", 100);
  RuntimeObject* w = view->Object();
  RuntimeInstallInstanceEventHandler(w, string("ConstructContextualMenu").Storage(), reinterpret_cast<void*>(FillMenu));
  RuntimeInstallInstanceEventHandler(w, string("ContextualMenuAction").Storage(), reinterpret_cast<void*>(TakeChoice));
  PopUpDriver choose{"Down Return"};
  g_timeout_add(800, PopUpDriver::Tick, &choose);
  EXPECT_TRUE(view->HandleContextualClick(150, 120));
  EXPECT_EQ(gLog, (Log{"ConstructContextualMenu 150,120", "ContextualMenuAction Cut"}));

  // A base menu whose only item is a separator shows nothing.
  gLog.clear();
  gFillText = "-";
  EXPECT_FALSE(view->HandleContextualClick(10, 10));
  EXPECT_EQ(gLog, (Log{"ConstructContextualMenu 10,10"}));
  gFillText = "Cut";

  // A right click with the pointer: the handlers answer False and still fill the menu.
  gLog.clear();
  PopUpDriver right{"Down Return"};
  g_timeout_add(1500, PopUpDriver::Tick, &right);
  gint x = 0, y = 0;
  gdk_window_get_origin(view->GetWidget()->window, &x, &y);
  xuser::Run("xdotool mousemove --sync " + std::to_string(x + 60) + " " + std::to_string(y + 70) + " click 3");
  EXPECT_TRUE(TurnUntil([] { return gLog.size() == 2; }));
  ASSERT_EQ(gLog.size(), 2u);
  EXPECT_EQ(gLog[0].rfind("ConstructContextualMenu ", 0), 0u);
  EXPECT_EQ(gLog[1], "ContextualMenuAction Cut");
}

// Each object of a contextual walk logs under its name and adds its item and a
// separator; it answers True to ConstructContextualMenu when named in
// gStopBuilding, and to ContextualMenuAction for its own item.
std::map<RuntimeObject*, std::string> gNames;
std::string gStopBuilding;
int32_t Build(RuntimeObject* o, RuntimeObject* base, int32_t x, int32_t y) {
  const std::string& name = gNames[o];
  gLog.push_back(name + " builds at " + std::to_string(x) + "," + std::to_string(y));
  for (const std::string& text : {name, std::string("-")}) {
    RuntimeObject* item = NewMenuItemWithText(string(text.c_str()));
    MenuOf(base)->AppendChild(item);
    RuntimeUnlockObject(item);
  }
  return name == gStopBuilding;
}
int32_t Take(RuntimeObject* o, RuntimeObject* item) {
  const std::string& name = gNames[o];
  gLog.push_back(name + " offered " + MenuOf(item)->Text().CString());
  return name == MenuOf(item)->Text().CString();
}

TEST_F(MenuInputTest, ContextualChainCrossesEmbeddedContainers) {
  RuntimeViewWindow* view = ShowWindow(nullptr, "Embedded", 100);
  RuntimeObject* w = view->Object();
  RuntimeObject* frame = AddControl(w, 10, 10, 250, 150);
  stringSetter(frame, int32_t(offsetof(ControlObject, name)), string("Frame").Storage());
  RuntimeObject* card = ObjectDefinition::NewInstance(GetContainerControlDefinition());
  mWindows.push_back(card);
  VQ::SetRect(&AsWindowObject(card)->bounds, 0, 0, 150, 100);
  RuntimeObject* label = AddControl(card, 10, 10, 60, 20);
  EmbedWithinControl(card, frame, 20, 20, -1, -1);  // the Card at (30, 30), its Label at (40, 40)
  ASSERT_NE(AsControl(label)->pane, nullptr);
  gNames = {{w, "Window"}, {frame, "Frame"}, {card, "Card"}, {label, "Label"}};
  for (RuntimeObject* o : {w, frame, card, label}) {
    RuntimeInstallInstanceEventHandler(o, string("ConstructContextualMenu").Storage(), reinterpret_cast<void*>(Build));
    RuntimeInstallInstanceEventHandler(o, string("ContextualMenuAction").Storage(), reinterpret_cast<void*>(Take));
  }

  // From the Label through the Card and the Frame to the window; the Frame's item is the third.
  PopUpDriver frameItem{"Down Down Down Return"};
  g_timeout_add(800, PopUpDriver::Tick, &frameItem);
  EXPECT_TRUE(view->HandleContextualClick(45, 42));
  EXPECT_EQ(gLog, (Log{"Label builds at 5,2", "Card builds at 15,12", "Frame builds at 35,32",
                       "Window builds at 45,42", "Label offered Frame", "Card offered Frame", "Frame offered Frame"}));

  // The Card stops the building; nothing past it is offered its items either.
  gLog.clear();
  gStopBuilding = "Card";
  PopUpDriver cardItem{"Down Down Return"};
  g_timeout_add(800, PopUpDriver::Tick, &cardItem);
  EXPECT_TRUE(view->HandleContextualClick(45, 42));
  EXPECT_EQ(gLog, (Log{"Label builds at 5,2", "Card builds at 15,12", "Label offered Card", "Card offered Card"}));

  // The Card's own area starts at the Card; an item nobody takes goes up to the window.
  gLog.clear();
  gStopBuilding.clear();
  PopUpDriver none{"Escape"};
  g_timeout_add(800, PopUpDriver::Tick, &none);
  EXPECT_FALSE(view->HandleContextualClick(150, 100));
  EXPECT_EQ(gLog, (Log{"Card builds at 120,70", "Frame builds at 140,90", "Window builds at 150,100"}));
  gNames.clear();
  // The container lets go of what it holds when it is closed itself.
  TryCloseWindow(card, false);
}

// The item's rectangle on the screen, or its part from the fraction of its
// width given on, in root coordinates.
xuser::Rect OnScreen(GtkWidget* item, double from = 0, double to = 1) {
  gint x = 0, y = 0;
  gdk_window_get_origin(item->window, &x, &y);
  const GtkAllocation& a = item->allocation;
  const int left = a.x + int(a.width * from);
  return xuser::Rect{x + left, y + a.y, a.x + int(a.width * to) - left, a.height};
}

TEST_F(MenuInputTest, CheckMarkIsDrawnWhereTheItemIs) {
  RuntimeObject* bar = FileBar({"Wrap", "Plain, with a text that widens the menu"});
  RuntimeViewWindow* view = ShowWindow(bar, "Checks", 100);
  RuntimeMenuItemCheckedSetter(M(mFile)->ChildAt(0), 0, 1);
  GtkWidget* title = Title(view);
  ClickWidget(title);
  GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title));
  ASSERT_TRUE(TurnUntil([&] { return GTK_WIDGET_MAPPED(menu); }));
  Turns(10);
  GtkWidget* wrap = SubmenuItem(title, 0);
  GtkWidget* plain = SubmenuItem(title, 1);
  // The check box's column: the style's thickness, 2 pixels, a box half the item's height.
  const double column = double(wrap->style->xthickness + 4 + wrap->allocation.height / 2) / wrap->allocation.width;
  xuser::Screenshot shot;
  ASSERT_TRUE(xuser::TakeScreenshot(&shot));
  EXPECT_GT(shot.ColoursIn(OnScreen(wrap, 0, column)), shot.ColoursIn(OnScreen(plain, 0, column)));
  const size_t blank = shot.ColoursIn(OnScreen(wrap, 0.6));  // past the item's short text

  // Drawing only the right part of the item again draws no check there: the
  // box belongs to the item's left edge, whatever part is exposed.
  GdkRectangle right = {wrap->allocation.x + wrap->allocation.width * 6 / 10, wrap->allocation.y,
                        wrap->allocation.width * 4 / 10, wrap->allocation.height};
  gdk_window_invalidate_rect(wrap->window, &right, TRUE);
  gdk_window_process_all_updates();
  Turns(5);
  ASSERT_TRUE(xuser::TakeScreenshot(&shot));
  EXPECT_EQ(shot.ColoursIn(OnScreen(wrap, 0.6)), blank);
  EXPECT_GT(shot.ColoursIn(OnScreen(wrap, 0, column)), shot.ColoursIn(OnScreen(plain, 0, column)));
  Keys(view, "Escape");
  EXPECT_TRUE(TurnUntil([&] { return !GTK_WIDGET_MAPPED(menu); }));
}

TEST_F(MenuInputTest, HidingTheMenuBar) {
  // Without a front window only the state is recorded.
  HideMenuBar();
  EXPECT_TRUE(IsMenuBarHidden());
  ShowMenuBar();
  EXPECT_FALSE(IsMenuBarHidden());

  RuntimeViewWindow* view = ShowWindow(FileBar({"Open"}), "Hiding", 100);
  GtkWidget* bar = view->MenuBarWidget();
  ASSERT_TRUE(TurnUntil([&] { return GetWindowContentTop(view) > 0; }));
  const int top = GetWindowContentTop(view);
  HideMenuBar();
  HideMenuBar();
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(bar));
  EXPECT_EQ(GetWindowContentTop(view), 0);
  ShowMenuBar();
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(bar));
  EXPECT_EQ(GetWindowContentTop(view), top);
  // Quitting while hidden shows the bar once, from the shutdown task.
  HideMenuBar();
  RunShutdownTasks();
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(bar));
  ShowMenuBar();
  EXPECT_FALSE(IsMenuBarHidden());
}

}  // namespace
}  // namespace menus
