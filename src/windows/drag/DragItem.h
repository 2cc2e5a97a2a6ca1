// The DragItem class: the language object that carries dragged data. It holds
// one or more items, each with a rectangle (window coordinates) and flavours
// keyed by four-character codes: text 'TEXT', a picture 'PICT', a folder item
// 'FOLD' and raw data 'MACD' (stored as its four-byte type followed by the
// data). The flavour and drop accessors address the current item. The drop side
// (DragAndDrop.h) sets the drop offset and its flag so that the Drop* values
// read in the target pane's coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/support/VQToolbox.h"

class ObjectDefinition;

// An item's rectangle under its number; the drag item's index keeps the
// records in the order they were added.
struct DragItemRecord {
  int32_t number;
  VQ::Rect rect;
};

// The type decides which of the values the record holds: a drop of many files
// keeps one record per file, so the record stays two words. The drag item's
// index keeps the records in the order they were made.
struct DragFlavorRecord {
  uint32_t type;
  union {
    stringStorage* text;        // 'TEXT' and 'MACD'; one reference
    RuntimeObject* picture;     // 'PICT'; one reference
    RuntimeObject* folderItem;  // 'FOLD'; one reference
  };
};

struct DragItemIndex;

struct DragItemObject {
  RuntimeObject header;
  RuntimeObject* cursor;  // MouseCursor; one reference
  uint8_t dropPositionSet;
  int32_t currentItem;
  int32_t itemCount;
  int32_t dropOffsetX, dropOffsetY;
  DragItemRecord* items;       // the first item record
  DragFlavorRecord* flavors;   // the newest flavour
  VQ::Rect lastRect;
  VQ::Rect lastRectCopy;
  RuntimeObject* destination;  // one reference
  int32_t action;
  // The records of the two lists and lookups over them (made on first use):
  // the last item, and by item number the first item record and the flavours,
  // so that an item of n entries is built and read in linear time.
  DragItemIndex* index;
};

constexpr int32_t kDragItemInstanceSize = 100;

enum : uint32_t {
  kFlavorText = 0x54455854,    // 'TEXT'
  kFlavorPicture = 0x50494354, // 'PICT'
  kFlavorFolder = 0x464F4C44,  // 'FOLD'
  kFlavorRawData = 0x4D414344, // 'MACD'
};

enum DragAction : int32_t { kDragActionDefault = 0, kDragActionCopy = 1, kDragActionMove = 2, kDragActionLink = 3 };

inline DragItemObject* AsDragItem(RuntimeObject* o) { return reinterpret_cast<DragItemObject*>(o); }

ObjectDefinition* GetDragItemDefinition();

// A new drag item (one reference) with item 0 at the rectangle, moved into the
// coordinates of the outermost window when the window object is embedded.
RuntimeObject* CreateDragItem(RuntimeObject* window, int32_t left, int32_t top, int32_t width, int32_t height);

// What the drop side sets and reads.
void SetDragItemCurrent(RuntimeObject* item, int32_t number);
void SetDragItemDropOffset(RuntimeObject* item, int32_t x, int32_t y);
void SetDragItemAction(RuntimeObject* item, int32_t action);
// The folder item of the flavour of the item numbered, or nil; whether the item
// has any flavour other than a folder item.
RuntimeObject* DragItemFolderItemOf(RuntimeObject* item, int32_t number);
bool DragItemHasOtherFlavor(RuntimeObject* item, int32_t number);
// Moves every item rectangle by (dh, dv).
void OffsetDragItemRects(RuntimeObject* item, int dh, int dv);
// Every item rectangle, in order of addition.
std::vector<VQ::Rect> DragItemRects(RuntimeObject* item);

// The action of a drag item (0 for nil), as the pane delegates pass it on.
int32_t DragItemAction(RuntimeObject* item);

extern "C" {
RuntimeObject* CreateDragItemForRect(int32_t left, int32_t top, int32_t width, int32_t height);
RuntimeObject* formNewDragItem(RuntimeObject* window, int32_t left, int32_t top, int32_t width, int32_t height);
RuntimeObject* controlNewDragItem(RuntimeObject* control, int32_t left, int32_t top, int32_t width, int32_t height);
void DragItemInitializer(RuntimeObject* item);
void DragItemFinalizer(RuntimeObject* item);
stringStorage* dragItemTextGetter(RuntimeObject* item, int32_t parameter);
void dragItemTextSetter(RuntimeObject* item, int32_t parameter, stringStorage* text);
RuntimeObject* dragItemPictureGetter(RuntimeObject* item, int32_t parameter);
void dragItemPictureSetter(RuntimeObject* item, int32_t parameter, RuntimeObject* picture);
RuntimeObject* dragItemFolderItemGetter(RuntimeObject* item, int32_t parameter);
void dragItemFolderItemSetter(RuntimeObject* item, int32_t parameter, RuntimeObject* folderItem);
int32_t dragItemDropLeft(RuntimeObject* item, int32_t parameter);
int32_t dragItemDropTop(RuntimeObject* item, int32_t parameter);
int32_t dragItemDropWidth(RuntimeObject* item, int32_t parameter);
int32_t dragItemDropHeight(RuntimeObject* item, int32_t parameter);
void DragItemDropLeftSetter(RuntimeObject* item, int32_t parameter, int32_t value);
void DragItemDropTopSetter(RuntimeObject* item, int32_t parameter, int32_t value);
void DragItemDropWidthSetter(RuntimeObject* item, int32_t parameter, int32_t value);
void DragItemDropHeightSetter(RuntimeObject* item, int32_t parameter, int32_t value);
int32_t dragItemGetHandle(RuntimeObject* item, int32_t parameter);
int32_t DragItemTextAvailable(RuntimeObject* item);
int32_t DragItemPictureAvailable(RuntimeObject* item);
int32_t DragItemFolderItemAvailable(RuntimeObject* item);
int32_t DragItemMacDataAvailable(RuntimeObject* item, stringStorage* type);
stringStorage* DragItemGetMacData(RuntimeObject* item, stringStorage* type);
void DragItemSetMacData(RuntimeObject* item, stringStorage* type, stringStorage* data);
void DragItemSetPrivateMacData(RuntimeObject* item, stringStorage* type, stringStorage* data);
int32_t DragItemNextItem(RuntimeObject* item);
void DragItemAddItem(RuntimeObject* item, int32_t left, int32_t top, int32_t width, int32_t height);
void DragItemDrag(RuntimeObject* item);
}
