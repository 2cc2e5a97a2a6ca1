// The TrayItem class: an icon the application places in the desktop's
// notification area, with a help tag and an Action event for clicks. The icon
// is a GTK status icon, whose functions are looked up by name at run time;
// without them tray items are kept but show nothing.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

class ObjectDefinition;
typedef struct _GtkStatusIcon GtkStatusIcon;

struct TrayItemObject {
  RuntimeObject header;
  RuntimeObject* icon;     // a Picture, counted
  stringStorage* helpTag;  // counted
  int32_t reserved;
  GtkStatusIcon* mStatusIcon;  // while installed; one reference
};

constexpr int32_t kTrayItemInstanceSize = 64;
// Action's causes.
enum : int32_t { kTrayLeftMouseButton = 100, kTrayRightMouseButton = 101, kTrayDoubleClick = 102 };

ObjectDefinition* GetTrayItemDefinition();

// The installed items, in installation order.
int32_t InstalledTrayItemCount();
RuntimeObject* InstalledTrayItem(int32_t index);

extern "C" {
void AddTrayItem(RuntimeObject* application, RuntimeObject* item);
void RemoveTrayItem(RuntimeObject* application, RuntimeObject* item);
void RemoveAllTrayItems();
void TrayItemInitializer(RuntimeObject* item);
void TrayItemFinalizer(RuntimeObject* item);
void TrayItemSetPicture(RuntimeObject* item, int32_t parameter, RuntimeObject* picture);
void TrayItemSetHelpTag(RuntimeObject* item, int32_t parameter, stringStorage* text);
}
