// Tray items: the class, installing and removing their status icons, and the
// icon and help tag shown.
#include "windows/tray/TrayItem.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/ExceptionTrampoline.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/GtkLookup.h"
#include "windows/PictureIcon.h"

namespace {

// Keeps a list of installed tray items and gives each a GTK status icon when the needed functions
// were found. Adding an item makes the icon, connects its click signals and takes a reference for
// the list entry; removing it undoes these steps. A click travels from the GTK signal through
// FireAction and the exception trampoline to the item's Action handler. The property setters store
// the new picture or text first and then update the status icon, if there is one.
constexpr int32_t kGtkLibrary = 0;
constexpr int kTwiceLine = 326;

TrayItemObject* AsItem(RuntimeObject* o) { return reinterpret_cast<TrayItemObject*>(o); }

EventDescriptor gEvents[] = {{0, "Action", "cause as Integer", nullptr, nullptr, 0}};

struct StatusIconFunctions {
  bool tried = false, present = false;
  GtkStatusIcon* (*create)() = nullptr;
  GtkStatusIcon* (*createFromPixbuf)(GdkPixbuf*) = nullptr;
  void (*setFromPixbuf)(GtkStatusIcon*, GdkPixbuf*) = nullptr;
  void (*setTooltip)(GtkStatusIcon*, const char*) = nullptr;
};

// Looks the functions up on the first call and remembers the outcome, found or not.
const StatusIconFunctions& Functions() {
  static StatusIconFunctions f;
  if (f.tried) return f;
  f.tried = true;
  f.create = reinterpret_cast<GtkStatusIcon* (*)()>(LookupGtkFunction(kGtkLibrary, "gtk_status_icon_new"));
  f.createFromPixbuf = reinterpret_cast<GtkStatusIcon* (*)(GdkPixbuf*)>(
      LookupGtkFunction(kGtkLibrary, "gtk_status_icon_new_from_pixbuf"));
  f.setFromPixbuf = reinterpret_cast<void (*)(GtkStatusIcon*, GdkPixbuf*)>(
      LookupGtkFunction(kGtkLibrary, "gtk_status_icon_set_from_pixbuf"));
  f.setTooltip = reinterpret_cast<void (*)(GtkStatusIcon*, const char*)>(
      LookupGtkFunction(kGtkLibrary, "gtk_status_icon_set_tooltip"));
  // All four are needed together: with one missing, Add makes no status icon, so the code using an
  // icon need not test single pointers.
  f.present = f.create && f.createFromPixbuf && f.setFromPixbuf && f.setTooltip;
  return f;
}

// The installed items, each counted once per entry.
std::vector<RuntimeObject*>& Installed() {
  static std::vector<RuntimeObject*> items;
  return items;
}

// The item and cause of the Action being fired (the trampoline passes no argument).
RuntimeObject* gFiringItem = nullptr;
int32_t gFiringCause = 0;

// Runs inside the trampoline and takes its arguments from the two globals. An item without an
// Action handler is passed over.
intptr_t FireFiringAction(void*) {
  if (auto action = reinterpret_cast<void (*)(RuntimeObject*, int32_t)>(GetEventHandler(gFiringItem, gEvents[0].hook)))
    action(gFiringItem, gFiringCause);
  return 0;
}

// Fires Action under a trampoline of its own: GTK's signal frames keep no chain
// the exception dispatcher could climb.
void FireAction(RuntimeObject* item, int32_t cause) {
  // The handler may remove the item and so drop the list's reference; this one keeps the object
  // alive until the globals are restored.
  RuntimeLockObject(item);
  // Saved on the stack because a handler may let another Action fire before it returns. If item A
  // with cause 100 is interrupted by item B with cause 101, A and 100 are back in place
  // afterwards.
  RuntimeObject* outerItem = gFiringItem;
  int32_t outerCause = gFiringCause;
  gFiringItem = item, gFiringCause = cause;
  CallWithExceptionTrampoline(FireFiringAction);
  gFiringItem = outerItem, gFiringCause = outerCause;
  RuntimeUnlockObject(item);
}

// The signal data is the bare item pointer and holds no reference, which is why DropStatusIcon
// must disconnect the handlers before the item goes away.
void OnActivate(GtkStatusIcon*, gpointer item) { FireAction(static_cast<RuntimeObject*>(item), kTrayLeftMouseButton); }
void OnPopupMenu(GtkStatusIcon*, guint, guint, gpointer item) {
  FireAction(static_cast<RuntimeObject*>(item), kTrayRightMouseButton);
}

void SetTooltip(TrayItemObject* t) {
  if (!t->mStatusIcon) return;
  // Held in a local so that the characters stay valid during the GTK call.
  string utf8 = string(t->helpTag).GetUTF8String();
  Functions().setTooltip(t->mStatusIcon, utf8.CString());
}

// With no picture, or one that yields no pixbuf, the image already shown is left alone. The status
// icon keeps its own reference to the pixbuf, so the one obtained here is released.
void ShowIcon(TrayItemObject* t) {
  if (!t->mStatusIcon || !t->icon) return;
  if (GdkPixbuf* pixbuf = PictureIconPixbuf(t->icon)) {
    Functions().setFromPixbuf(t->mStatusIcon, pixbuf);
    g_object_unref(pixbuf);
  }
}

// Disconnects by data, matching the pointer given to g_signal_connect, before giving up the
// reference: should something else still hold the icon, it can no longer call back with this item.
// Clearing the field makes a second call harmless, as when Finalize follows Remove.
void DropStatusIcon(TrayItemObject* t) {
  if (!t->mStatusIcon) return;
  g_signal_handlers_disconnect_matched(t->mStatusIcon, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, t);
  g_object_unref(t->mStatusIcon);
  t->mStatusIcon = nullptr;
}

__attribute__((noinline)) void Add(RuntimeObject* item) {
  if (!item) return;
  TrayItemObject* t = AsItem(item);
  const StatusIconFunctions& f = Functions();
  if (f.present) {
    if (t->mStatusIcon) {
      // Installing twice would leave a second icon and entry behind: refused.
      ReportFailedAssertion("TrayItem", kTwiceLine, "item->mStatusIcon == 0",
                            "You are trying to add the same TrayItem, which will wreak havoc with the system!  "
                            "Make a new TrayItem please.");
      return;
    }
    t->mStatusIcon = f.create();
    ShowIcon(t);
    g_signal_connect(t->mStatusIcon, "activate", G_CALLBACK(OnActivate), item);
    g_signal_connect(t->mStatusIcon, "popup-menu", G_CALLBACK(OnPopupMenu), item);
    if (t->helpTag) SetTooltip(t);
  }
  // The list entry owns this reference, so an installed item lives on even if the program lets go
  // of it. It is taken without the GTK functions too.
  RuntimeLockObject(item);
  Installed().push_back(item);
}

// The status icon goes first, whether or not the item is listed. The entry is erased before the
// unlock, since that may be the last reference and run the finalizer, which must not find the item
// still listed.
__attribute__((noinline)) void Remove(RuntimeObject* item) {
  if (!item) return;
  DropStatusIcon(AsItem(item));
  std::vector<RuntimeObject*>& items = Installed();
  auto entry = std::find(items.begin(), items.end(), item);
  if (entry == items.end()) return;
  items.erase(entry);
  RuntimeUnlockObject(item);
}

// Each pass erases one entry, as the item handed to Remove was just read from the list, so the
// loop ends.
__attribute__((noinline)) void RemoveAll() {
  std::vector<RuntimeObject*>& items = Installed();
  while (!items.empty()) Remove(items.back());
}

__attribute__((noinline)) void SetPicture(RuntimeObject* item, RuntimeObject* picture) {
  if (!item) return;
  TrayItemObject* t = AsItem(item);
  RuntimeLockUnlockObjects(picture, t->icon);
  t->icon = picture;
  ShowIcon(t);
}

__attribute__((noinline)) void SetHelpTag(RuntimeObject* item, stringStorage* text) {
  if (!item) return;
  TrayItemObject* t = AsItem(item);
  // The new text is referenced before the old one is released: when both are the same string, the
  // other order could free it.
  stringStorage::AddReference(text);
  stringStorage::RemoveReference(t->helpTag);
  t->helpTag = text;
  SetTooltip(t);
}

__attribute__((noinline)) void Finalize(RuntimeObject* item) {
  TrayItemObject* t = AsItem(item);
  stringStorage::RemoveReference(t->helpTag);
  t->helpTag = nullptr;
  if (RuntimeObject* icon = t->icon) {
    // Cleared before the unlock, so nothing run by the picture's release can reach it through this
    // item.
    t->icon = nullptr;
    RuntimeUnlockObject(icon);
  }
  DropStatusIcon(t);
}

}  // namespace

#define VQ_ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function

ObjectDefinition* GetTrayItemDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  // The offsets tell the generic getters which field to read; the setters have code of their own
  // because they must also update the status icon.
  static PropertyDescriptor properties[] = {
      {0, "Icon", &kPictureClass, VQ_ACCESSOR(objGetter), VQ_ACCESSOR(TrayItemSetPicture),
       int32_t(offsetof(TrayItemObject, icon)), 0},
      {0, "HelpTag", BuiltinType(kTypeString), VQ_ACCESSOR(stringGetter), VQ_ACCESSOR(TrayItemSetHelpTag),
       int32_t(offsetof(TrayItemObject, helpTag)), 0},
  };
  static ConstantDescriptor constants[] = {
      {0, "LeftMouseButton", 1, "100"}, {0, "RightMouseButton", 1, "101"}, {0, "DoubleClick", 1, "102"}};
  // The instance size is the larger of 64 and the structure's size, so the fields fit even where
  // pointers are wider.
  static const ClassDescription description = {
      {std::max(kTrayItemInstanceSize, int32_t(sizeof(TrayItemObject))), VQ_FUNCTION_REF(TrayItemInitializer),
       VQ_FUNCTION_REF(TrayItemFinalizer), properties, CountOf(properties), nullptr, 0},
      "TrayItem", nullptr, 0, false, gEvents, CountOf(gEvents), nullptr, 0, constants, CountOf(constants), nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

#undef VQ_ACCESSOR

int32_t InstalledTrayItemCount() { return int32_t(Installed().size()); }
// The reference stays with the list; the caller gets a plain pointer. With two items, indexes 0
// and 1 answer and -1 or 2 give nil.
RuntimeObject* InstalledTrayItem(int32_t index) {
  return index >= 0 && index < InstalledTrayItemCount() ? Installed()[size_t(index)] : nullptr;
}

extern "C" {

// The first argument, the application, plays no part: there is one list for the whole process.
void AddTrayItem(RuntimeObject*, RuntimeObject* item) { Add(item); }
void RemoveTrayItem(RuntimeObject*, RuntimeObject* item) { Remove(item); }
void RemoveAllTrayItems() { RemoveAll(); }
void TrayItemInitializer(RuntimeObject* item) {
  TrayItemObject* t = AsItem(item);
  t->icon = nullptr;
  t->helpTag = nullptr;
  t->reserved = 0;
}
void TrayItemFinalizer(RuntimeObject* item) { Finalize(item); }
void TrayItemSetPicture(RuntimeObject* item, int32_t, RuntimeObject* picture) { SetPicture(item, picture); }
void TrayItemSetHelpTag(RuntimeObject* item, int32_t, stringStorage* text) { SetHelpTag(item, text); }

}  // extern "C"
