// Tray items in a real notification area (trayer on the test's X server): icons
// embedded, help tags and icons set before and after installation, clicks
// firing Action, the mask's and the white transparency seen in the embedded
// icon's pixels, removal of one item, of an item not installed, refusal of a
// second installation, and the removal of every item at quit.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "runtime/app/WindowHooks.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/AlertCapture.h"
#include "support/XUser.h"
#include "windows/Windows.h"
#include "windows/tray/TrayItem.h"

// From Xlib and GDK's X11 header, whose X "Drawable" type would hide the drawable class.
extern "C" {
// Each test makes tray items from the runtime subclass built in NewItem and puts them into a
// trayer process that the fixture forks. Results are read from outside the items: pixels from the
// root window, windows from xwininfo, clicks sent by xdotool. GTK and the tray talk through the X
// server in their own time, so whatever depends on the tray is awaited with PumpUntil, which runs
// GTK's loop between checks. OnAction appends to gActions, emptied in SetUp and before each click.
// An item may be added only once the tray owns its selection.
void* gdk_x11_display_get_xdisplay(GdkDisplay* display);
unsigned long XInternAtom(void* display, const char* name, int onlyIfExists);
unsigned long XGetSelectionOwner(void* display, unsigned long selection);
}

namespace {

constexpr int kIconSize = 16;
// The items are plain pointers that hold no reference, so an entry must not be used after its item
// is released.
std::vector<std::pair<RuntimeObject*, int32_t>> gActions;

void OnAction(RuntimeObject* item, int32_t cause) { gActions.push_back({item, cause}); }

// The subclass is built on the first call and kept for the process. Its counts are the base's own,
// so it adds no members and only replaces an event handler. The caller owns one reference to the
// new item and releases it with RuntimeUnlockObject.
RuntimeObject* NewItem() {
  static RuntimeClass* cls = nullptr;
  if (!cls) {
    RuntimeClass* base = ObjectDefinition::GetRuntimeClass(GetTrayItemDefinition());
    cls = RuntimeNewClass(base, base->methodCount, base->interfaceCount, base->eventCount, base->namedMethodCount,
                          base->propertyCount);
    // RuntimeNewClass is given member counts but no size, so the size is copied: the instance must
    // have room for the base's fields, mStatusIcon among them.
    cls->instanceSize = base->instanceSize;
    cls->eventTable[0].vector = reinterpret_cast<void*>(&OnAction);
  }
  return RuntimeNewObject(cls);
}

// Null while the item is not installed, so the callers that hand the result to GTK do so only
// between AddTrayItem and the removal.
GtkStatusIcon* StatusIcon(RuntimeObject* item) { return reinterpret_cast<TrayItemObject*>(item)->mStatusIcon; }

// Handles what is already queued and returns without waiting for more, so one call is not enough
// to see the tray's answer.
void Pump() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// Events are handled before each check, so the condition sees their effects. It may run many times
// within the 20 seconds and must bear repeating.
bool PumpUntil(std::function<bool()> condition) {
  return xuser::PollUntil(std::chrono::seconds(20), [&] {
    Pump();
    return condition();
  });
}

// A picture of the size, left half in one colour and right half in another.
RuntimeObject* HalfAndHalf(uint32_t left, uint32_t right) {
  RuntimeObject* picture = newPicture(kIconSize, kIconSize, 32);
  RuntimeObject* g = pictureGraphicsGetter(picture, 0);
  graphicsForeColorSetter(g, 0, left);
  // With a size of 16 the left fill covers columns 0 to 7 and the right one columns 8 to 15.
  // Samples at 0.25 and 0.75 of the width thus lie well inside one colour.
  RuntimeGraphicsFillRect(g, 0, 0, kIconSize / 2, kIconSize);
  graphicsForeColorSetter(g, 0, right);
  RuntimeGraphicsFillRect(g, kIconSize / 2, 0, kIconSize / 2, kIconSize);
  // The getter's reference to the Graphics object is given back here; the picture's reference
  // passes to the caller.
  RuntimeUnlockObject(g);
  return picture;
}

// The embedded icon's window as the X server shows it.
struct Shown {
  // Owned by this struct and released in its destructor. Pass the struct by pointer, as Screenshot
  // takes it: a copy would release the same pixbuf twice.
  GdkPixbuf* pixbuf = nullptr;
  ~Shown() {
    if (pixbuf) g_object_unref(pixbuf);
  }
  // Takes fractions from 0 up to, but not including, 1, so a test need not know the size the tray
  // gave the icon. In a 24 x 24 pixbuf, At(0.75, 0.5) reads column 18, row 12.
  uint32_t At(double fx, double fy) const {
    int x = int(fx * gdk_pixbuf_get_width(pixbuf)), y = int(fy * gdk_pixbuf_get_height(pixbuf));
    const guchar* p =
        gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) + x * gdk_pixbuf_get_n_channels(pixbuf);
    // Packs red, green and blue as the pictures' colours are written: bytes FF 00 00 give
    // 0xFF0000. An alpha channel, if there is one, is left out.
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};
// Reads the screen where the icon's window is (xwininfo gives its place).
void Screenshot(RuntimeObject* item, Shown* out) {
  std::string info =
      xuser::Run("xwininfo -id " + std::to_string(gtk_status_icon_get_x11_window_id(StatusIcon(item)))).output;
  // atoi skips the blanks after the label, so "Width: 24" gives 24. A missing label gives -1,
  // which the assertion below rejects.
  auto field = [&](const char* name) {
    size_t at = info.find(name);
    return at == std::string::npos ? -1 : atoi(info.c_str() + at + strlen(name));
  };
  int x = field("Absolute upper-left X:"), y = field("Absolute upper-left Y:");
  int w = field("Width:"), h = field("Height:");
  ASSERT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0) << info;
  // The copy comes from the root window, so see-through parts show what the tray has behind them.
  // The icon must not be covered by another window.
  out->pixbuf = gdk_pixbuf_get_from_drawable(nullptr, gdk_get_default_root_window(), gdk_colormap_get_system(), x,
                                             y, 0, 0, w, h);
  ASSERT_NE(nullptr, out->pixbuf);
}

std::string Tooltip(RuntimeObject* item) {
  // GTK returns a copy to be freed, or null when no tooltip is set, which becomes an empty string
  // here.
  gchar* text = gtk_status_icon_get_tooltip_text(StatusIcon(item));
  std::string s = text ? text : "";
  g_free(text);
  return s;
}

// The icons the notification area holds: this program's windows on the screen
// other than GTK's 10 x 10 client leader.
int EmbeddedCount() {
  std::string tree = xuser::Run("xwininfo -root -tree 2>/dev/null").output;
  // xwininfo prints the instance name first in the brackets after a window's title. The count
  // therefore relies on the test program's file name.
  const std::string name = "(\"windows_x11_tests\" ";
  int count = 0;
  size_t line = 0;
  for (size_t end; (end = tree.find('\n', line)) != std::string::npos; line = end + 1) {
    std::string text = tree.substr(line, end - line);
    if (text.find(name) != std::string::npos && text.find("10x10+10+10") == std::string::npos) ++count;
  }
  return count;
}

class TrayItems : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    RegisterControlClasses();
    mTrayer = fork();
    if (mTrayer == 0) {
      execlp("trayer", "trayer", "--edge", "top", "--align", "left", "--widthtype", "request", "--height",
             "24", (char*)nullptr);
      // A failed exec must not return into the test run: _exit ends the child without the exit
      // handlers and unflushed output it inherited from the parent.
      _exit(127);
    }
    ASSERT_GT(mTrayer, 0);
    void* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    // A tray for screen 0 announces itself by owning this selection, so an owner means that icons
    // can be docked.
    unsigned long selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", 0);
    ASSERT_TRUE(PumpUntil([&] { return XGetSelectionOwner(display, selection) != 0; }));
    gActions.clear();
  }
  void TearDown() override {
    // Also clears up after a test that stopped at a failed assertion, while the tray is still
    // there to let the icons go.
    RemoveAllTrayItems();
    Pump();
    kill(mTrayer, SIGTERM);
    // Waits for the old tray to be gone, so that the next SetUp cannot mistake its selection for
    // the new tray's.
    waitpid(mTrayer, nullptr, 0);
  }
  pid_t mTrayer = 0;
};

TEST_F(TrayItems, IconAndHelpTagBeforeAndAfterInstallation) {
  RuntimeObject* item = NewItem();
  RuntimeObject* red = HalfAndHalf(0xFF0000, 0xFF0000);
  TrayItemSetPicture(item, 0, red);
  string before("before");
  TrayItemSetHelpTag(item, 0, before.Storage());
  AddTrayItem(nullptr, item);
  ASSERT_NE(nullptr, StatusIcon(item));
  ASSERT_TRUE(PumpUntil([&] { return gtk_status_icon_is_embedded(StatusIcon(item)) && EmbeddedCount() == 1; }));
  EXPECT_EQ("before", Tooltip(item));
  {
    Shown shown;
    // An embedded icon may not be painted yet, so the pixel is polled. Each try has its own Shown,
    // which frees that try's screenshot.
    ASSERT_TRUE(PumpUntil([&] {
      Shown s;
      Screenshot(item, &s);
      return s.At(0.5, 0.5) == 0xFF0000;
    }));
  }
  string after("after");
  TrayItemSetHelpTag(item, 0, after.Storage());
  // Read without pumping: the setter must have changed the installed icon's tooltip by the time it
  // returns.
  EXPECT_EQ("after", Tooltip(item));
  RuntimeObject* blue = HalfAndHalf(0x0000FF, 0x0000FF);
  TrayItemSetPicture(item, 0, blue);
  EXPECT_TRUE(PumpUntil([&] {
    Shown s;
    Screenshot(item, &s);
    return s.At(0.5, 0.5) == 0x0000FF;
  }));
  RemoveTrayItem(nullptr, item);
  EXPECT_EQ(nullptr, StatusIcon(item));
  EXPECT_TRUE(PumpUntil([] { return EmbeddedCount() == 0; }));
  for (RuntimeObject* o : {item, red, blue}) RuntimeUnlockObject(o);
}

TEST_F(TrayItems, ClicksFireAction) {
  RuntimeObject* item = NewItem();
  RuntimeObject* icon = HalfAndHalf(0x00FF00, 0x00FF00);
  TrayItemSetPicture(item, 0, icon);
  AddTrayItem(nullptr, item);
  ASSERT_TRUE(PumpUntil([&] { return gtk_status_icon_is_embedded(StatusIcon(item)); }));
  std::string id = std::to_string(gtk_status_icon_get_x11_window_id(StatusIcon(item)));
  const struct {
    const char* button;
    int32_t cause;
  } cases[] = {{"1", kTrayLeftMouseButton}, {"3", kTrayRightMouseButton}};
  for (const auto& c : cases) {
    gActions.clear();
    // The point 4,4 counts from the icon's window, so the click lands on the icon wherever the
    // tray placed it.
    xuser::Run("xdotool mousemove --window " + id + " 4 4 click " + c.button);
    EXPECT_TRUE(PumpUntil([] { return !gActions.empty(); })) << c.button;
    // The list was emptied before this click, so one entry means one Action for it; the check also
    // guards the reads of entry 0.
    ASSERT_EQ(1u, gActions.size());
    EXPECT_EQ(item, gActions[0].first);
    EXPECT_EQ(c.cause, gActions[0].second);
  }
  RemoveTrayItem(nullptr, item);
  RuntimeUnlockObject(item);
  RuntimeUnlockObject(icon);
}

// Left half see-through, right half red: through the mask, or white with Transparent.
TEST_F(TrayItems, MaskAndWhiteTransparencyShowInTheIcon) {
  RuntimeObject* masked = HalfAndHalf(0xFF0000, 0xFF0000);
  RuntimeObject* mask = pictureMaskGetter(masked, 0);
  RuntimeObject* mg = pictureGraphicsGetter(mask, 0);
  // White in the mask makes a pixel see-through. The right half is left as the mask was made and
  // must stay opaque red.
  graphicsForeColorSetter(mg, 0, 0xFFFFFF);
  RuntimeGraphicsFillRect(mg, 0, 0, kIconSize / 2, kIconSize);
  RuntimeObject* whiteLeft = HalfAndHalf(0xFFFFFF, 0xFF0000);
  pictureTransparentSetter(whiteLeft, 0, 1);
  // The same picture without Transparent serves as the control: its white must stay visible.
  RuntimeObject* opaqueWhiteLeft = HalfAndHalf(0xFFFFFF, 0xFF0000);

  RuntimeObject* items[3];
  RuntimeObject* icons[3] = {masked, whiteLeft, opaqueWhiteLeft};
  for (int i = 0; i < 3; ++i) {
    items[i] = NewItem();
    TrayItemSetPicture(items[i], 0, icons[i]);
    AddTrayItem(nullptr, items[i]);
  }
  ASSERT_TRUE(PumpUntil([&] {
    for (RuntimeObject* item : items)
      if (!gtk_status_icon_is_embedded(StatusIcon(item))) return false;
    return true;
  }));
  // Every icon shown: the right halves red.
  ASSERT_TRUE(PumpUntil([&] {
    for (RuntimeObject* item : items) {
      Shown s;
      Screenshot(item, &s);
      if (s.At(0.75, 0.5) != 0xFF0000) return false;
    }
    return true;
  }));
  Shown opaque;
  Screenshot(items[2], &opaque);
  EXPECT_EQ(0xFFFFFFu, opaque.At(0.25, 0.5));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    Shown shown;
    Screenshot(items[i], &shown);
    uint32_t left = shown.At(0.25, 0.5);
    // Red here would mean the mask was ignored, white that the white half was painted. The colour
    // behind the icon is the tray's own, so no exact value is expected.
    EXPECT_NE(0xFF0000u, left);
    EXPECT_NE(0xFFFFFFu, left);
  }
  for (RuntimeObject* o : {mg, mask}) RuntimeUnlockObject(o);
  for (int i = 0; i < 3; ++i) {
    RuntimeUnlockObject(items[i]);
    RuntimeUnlockObject(icons[i]);
  }
}

TEST_F(TrayItems, RemovalTwiceInstalledAndQuit) {
  AlertCapture alerts;
  RuntimeObject* first = NewItem();
  RuntimeObject* second = NewItem();
  RuntimeObject* never = NewItem();
  AddTrayItem(nullptr, first);
  AddTrayItem(nullptr, second);
  ASSERT_EQ(2, InstalledTrayItemCount());
  ASSERT_TRUE(PumpUntil([] { return EmbeddedCount() == 2; }));

  // A second installation is refused after the alert: one icon, one entry.
  GtkStatusIcon* icon = StatusIcon(first);
  AddTrayItem(nullptr, first);
  EXPECT_EQ(std::vector<std::string>{"item->mStatusIcon == 0"}, alerts.conditions());
  EXPECT_EQ(icon, StatusIcon(first));
  EXPECT_EQ(2, InstalledTrayItemCount());

  // Removing an item that was not added must leave the list's count and order alone.
  RemoveTrayItem(nullptr, never);
  EXPECT_EQ(2, InstalledTrayItemCount());
  EXPECT_EQ(first, InstalledTrayItem(0));

  RemoveTrayItem(nullptr, first);
  EXPECT_EQ(1, InstalledTrayItemCount());
  // The list closes up: second moves from index 1 to index 0.
  EXPECT_EQ(second, InstalledTrayItem(0));
  // The tray's window tree and the icon's own embedded state change at
  // different turns of the loop: both are waited for.
  EXPECT_TRUE(PumpUntil([&] { return EmbeddedCount() == 1 && gtk_status_icon_is_embedded(StatusIcon(second)); }));

  // Installed again after removal, then quit removes every item.
  AddTrayItem(nullptr, first);
  EXPECT_EQ(2, InstalledTrayItemCount());
  RuntimeRemoveAllTrayItems();
  EXPECT_EQ(0, InstalledTrayItemCount());
  EXPECT_EQ(nullptr, StatusIcon(first));
  EXPECT_EQ(nullptr, StatusIcon(second));
  EXPECT_TRUE(PumpUntil([] { return EmbeddedCount() == 0; }));
  // By now first has been added and removed twice. A count of 1, the test's own reference, shows
  // that each installation gave back what it took.
  EXPECT_EQ(1, first->refCount);
  for (RuntimeObject* o : {first, second, never}) RuntimeUnlockObject(o);
}

}  // namespace
