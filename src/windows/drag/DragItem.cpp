// Drag items: their item records and rectangles, their flavours, and the entry
// points of the DragItem class.
#include "windows/drag/DragItem.h"

#include <cstring>
#include <string>
#include <vector>

#include "graphics/pictures/Picture.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/drag/DragAndDrop.h"
#include "windows/panes/ControlObject.h"
#include "windows/views/WindowObject.h"

// The flavours of one item number, oldest first: the first one held in place,
// so that the usual item of one flavour costs no allocation of its own, and the
// rest made on demand, so that the entry of such an item stays three words.
// The index that holds the entry frees the later ones: entries need no
// destructor, so that freeing the index of a large drop does not walk them.
struct DragItemFlavors {
  DragFlavorRecord* first = nullptr;
  std::vector<DragFlavorRecord*>* later = nullptr;

  // Answers whether the list of later flavours was made for this one.
  bool Add(DragFlavorRecord* f) {
    if (!first) {
      first = f;
      return false;
    }
    const bool made = !later;
    if (made) later = new std::vector<DragFlavorRecord*>;
    later->push_back(f);
    return made;
  }
  // The newest flavour for which the test holds, or nil.
  template <typename Test>
  DragFlavorRecord* FindNewest(Test test) const {
    if (later)
      for (auto f = later->rbegin(); f != later->rend(); ++f)
        if (test(*f)) return *f;
    return first && test(first) ? first : nullptr;
  }
};

// What is kept of each item number: its first item record and its flavours.
struct DragItemEntry {
  DragItemRecord* firstItem = nullptr;
  DragItemFlavors flavors;
};

// Every block below stays under half a kilobyte, however many items there
// are. The C library's allocator answers a request of a kilobyte or more by
// first merging all the small blocks freed since (a large drop leaves one per
// object of every file): that walk goes through the whole heap in no order the
// processor's cache can follow, and it is what made a drop of many files cost
// more per file than a small one.
constexpr size_t kBlockBytes = 480;

// The largest power of two that is at most n (n at least 1).
constexpr size_t FloorPowerOfTwo(size_t n) {
  size_t p = 1;
  while (p * 2 <= n) p *= 2;
  return p;
}

// Records in blocks that stay where they are: adding one never moves the
// others, and they lie one after the other in the order they were made.
template <typename Record>
class RecordBlocks {
 public:
  RecordBlocks() = default;
  RecordBlocks(const RecordBlocks&) = delete;
  RecordBlocks& operator=(const RecordBlocks&) = delete;
  ~RecordBlocks() {
    while (Block* b = mLast) {
      mLast = b->previous;
      delete b;
    }
  }
  Record* Add(const Record& record) {
    if (!mLast || mLast->used == kPerBlock) {
      Block* b = new Block{mLast};
      (mLast ? mLast->next : mFirst) = b;
      mLast = b;
    }
    Record* r = &mLast->records[mLast->used++];
    *r = record;
    return r;
  }
  // Visits the records from the oldest to the newest.
  template <typename Visit>
  void ForEachOldestFirst(Visit visit) {
    for (Block* b = mFirst; b; b = b->next)
      for (size_t i = 0; i < b->used; ++i) visit(b->records[i]);
  }
  // Visits the records from the newest to the oldest.
  template <typename Visit>
  void ForEachNewestFirst(Visit visit) {
    for (Block* b = mLast; b; b = b->previous)
      for (size_t i = b->used; i-- > 0;) visit(b->records[i]);
  }

 private:
  static constexpr size_t kPerBlock = kBlockBytes / sizeof(Record);
  struct Block {
    Block* previous;
    Block* next = nullptr;
    size_t used = 0;
    Record records[kPerBlock] = {};
  };
  Block* mFirst = nullptr;
  Block* mLast = nullptr;
};

// Entries by number: in leaves of a fixed count, the leaves in pages, the
// pages in a vector (a few hundred at most for a hundred thousand entries).
class EntryTable {
 public:
  EntryTable() = default;
  EntryTable(const EntryTable&) = delete;
  EntryTable& operator=(const EntryTable&) = delete;
  ~EntryTable() {
    for (Page* page : mPages) {
      for (Leaf* leaf : page->leaves) delete leaf;
      delete page;
    }
  }
  size_t size() const { return mCount; }
  template <typename Visit>
  void ForEach(Visit visit) {
    for (size_t n = 0; n < mCount; ++n) visit((*this)[n]);
  }
  DragItemEntry& operator[](size_t n) {
    return mPages[n / kPerPage]->leaves[n % kPerPage / kPerLeaf]->entries[n % kPerLeaf];
  }
  // Makes entries 0 to n - 1 (new ones empty).
  void Extend(size_t n) {
    for (size_t leaf = (mCount + kPerLeaf - 1) / kPerLeaf; leaf * kPerLeaf < n; ++leaf) {
      if (leaf % kLeavesPerPage == 0) mPages.push_back(new Page);
      mPages.back()->leaves[leaf % kLeavesPerPage] = new Leaf;
    }
    if (n > mCount) mCount = n;
  }

 private:
  // Powers of two, so that finding an entry by number takes shifts and masks
  // rather than divisions.
  static constexpr size_t kPerLeaf = FloorPowerOfTwo(kBlockBytes / sizeof(DragItemEntry));
  static constexpr size_t kLeavesPerPage = FloorPowerOfTwo(kBlockBytes / sizeof(void*));
  static constexpr size_t kPerPage = kPerLeaf * kLeavesPerPage;
  struct Leaf {
    DragItemEntry entries[kPerLeaf];
  };
  struct Page {
    Leaf* leaves[kLeavesPerPage] = {};
  };
  std::vector<Page*> mPages;
  size_t mCount = 0;
};

// Indexed by item number: numbers run from 0 up to the item count, as adding
// an item and moving to the next one keep them. Adding an item never copies
// the entries before it. The index also holds the records of the two lists,
// freed with it: a drop of many files costs no allocation per record.
struct DragItemIndex {
  EntryTable entries;
  RecordBlocks<DragItemRecord> itemRecords;
  RecordBlocks<DragFlavorRecord> flavorRecords;
  size_t laterLists = 0;  // entries with flavours beyond their first

  DragItemIndex() = default;
  DragItemIndex(const DragItemIndex&) = delete;
  DragItemIndex& operator=(const DragItemIndex&) = delete;
  ~DragItemIndex() {
    if (laterLists) entries.ForEach([](DragItemEntry& entry) { delete entry.flavors.later; });
  }

  DragItemEntry* Find(int32_t number) {
    return number >= 0 && size_t(number) < entries.size() ? &entries[size_t(number)] : nullptr;
  }
  DragItemEntry& Get(int32_t number) {
    if (size_t(number) >= entries.size()) entries.Extend(size_t(number) + 1);
    return entries[size_t(number)];
  }
};

namespace {

constexpr int kRawTypeLength = 4;

void IndexItem(DragItemIndex* index, DragItemRecord* r) {
  if (r->number >= 0) {
    DragItemEntry& entry = index->Get(r->number);
    if (!entry.firstItem) entry.firstItem = r;
  }
}

// Every record lives in the index, so a drag item with records has one; one
// made without any (a new DragItem of compiled code) gets it on first use.
DragItemIndex* IndexOf(DragItemObject* d) {
  if (!d->index) d->index = new DragItemIndex;
  return d->index;
}

// A new item record, indexed and appended to the items.
void AppendItemRecord(DragItemObject* d, int32_t number, const VQ::Rect& rect) {
  DragItemIndex* index = IndexOf(d);
  DragItemRecord* r = index->itemRecords.Add(DragItemRecord{number, rect});
  if (!d->items) d->items = r;
  IndexItem(index, r);
}

// The newest flavour of the item numbered of the type for which the test holds, or nil.
template <typename Test>
DragFlavorRecord* NewestFlavor(DragItemObject* d, int32_t number, uint32_t type, Test test) {
  DragItemEntry* entry = IndexOf(d)->Find(number);
  return entry ? entry->flavors.FindNewest([&](DragFlavorRecord* f) { return f->type == type && test(f); })
               : nullptr;
}

VQ::Rect RectOf(int32_t left, int32_t top, int32_t width, int32_t height) {
  return VQ::Rect{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
}

// The first four bytes of the stored raw data name its type (compared
// case-blind). They are the type's UTF-8 bytes, whatever the data's encoding,
// which labels the whole record.
bool RawTypeMatches(const stringStorage* text, const string& type) {
  if (stringStorage::Length(text) < kRawTypeLength) return false;
  string prefix(stringStorage::CString(text), kRawTypeLength, kEncodingUTF8);
  return prefix.Compare(type) == 0;
}

// The newest flavour of the current item of the type for which the test holds;
// with create, a new one of the type when there is none. The entry found for
// the lookup is the one the new flavour joins.
template <typename Test>
DragFlavorRecord* FindFlavorWhere(DragItemObject* d, uint32_t type, bool create, Test test) {
  DragItemIndex* index = IndexOf(d);
  const int32_t number = d->currentItem;
  DragItemEntry* entry = index->Find(number);
  DragFlavorRecord* found =
      entry ? entry->flavors.FindNewest([&](DragFlavorRecord* f) { return f->type == type && test(f); }) : nullptr;
  if (found || !create) return found;
  DragFlavorRecord* f = index->flavorRecords.Add(DragFlavorRecord{});
  f->type = type;
  d->flavors = f;
  if (number >= 0 && (entry ? *entry : index->Get(number)).flavors.Add(f)) ++index->laterLists;
  return f;
}

// The newest flavour of the current item of the type (text, picture or folder item).
DragFlavorRecord* FindFlavor(DragItemObject* d, uint32_t type, bool create) {
  return FindFlavorWhere(d, type, create, [](DragFlavorRecord*) { return true; });
}

// The newest raw data of the current item of the raw type (of any type for an empty one).
DragFlavorRecord* FindRawFlavor(DragItemObject* d, bool create, const string& rawType) {
  return FindFlavorWhere(d, kFlavorRawData, create, [&](DragFlavorRecord* f) {
    return rawType.IsEmpty() || RawTypeMatches(f->text, rawType);
  });
}

void StoreText(DragFlavorRecord* f, stringStorage* text) {
  stringStorage::AddReference(text);
  stringStorage::RemoveReference(f->text);
  f->text = text;
}

DragItemRecord* CurrentRecord(DragItemObject* d) {
  DragItemEntry* entry = IndexOf(d)->Find(d->currentItem);
  return entry ? entry->firstItem : nullptr;
}

// The drop rectangle's values answer 0 before the drop side placed the item.
template <typename Value>
int32_t DropValue(RuntimeObject* item, Value value) {
  if (!item || !AsDragItem(item)->dropPositionSet) return 0;
  DragItemObject* d = AsDragItem(item);
  DragItemRecord* r = CurrentRecord(d);
  return r ? value(d, r->rect) : 0;
}

template <typename Change>
void ChangeCurrentRects(RuntimeObject* item, Change change) {
  if (!item) return;
  DragItemObject* d = AsDragItem(item);
  if (d->index)
    d->index->itemRecords.ForEachOldestFirst([d, &change](DragItemRecord& r) {
      if (r.number == d->currentItem) change(d, r.rect);
    });
}

int32_t NonNegative(int32_t difference) {
  int16_t d = int16_t(difference);
  return d < 0 ? 0 : d;
}

// Stored as the type's UTF-8 bytes followed by the data's own bytes, labelled
// with the data's encoding: the type matches whatever that encoding is, and the
// data comes back unchanged.
void SetRawData(RuntimeObject* item, stringStorage* type, stringStorage* data) {
  if (!item) return;
  string typeText(type);
  DragFlavorRecord* f = FindRawFlavor(AsDragItem(item), true, typeText);
  const string typeBytes = typeText.GetUTF8String();
  std::string bytes(typeBytes.CString(), size_t(typeBytes.Length()));
  bytes.append(stringStorage::CString(data), size_t(stringStorage::Length(data)));
  string stored(bytes.data(), uint32_t(bytes.size()), stringStorage::Encoding(data));
  StoreText(f, stored.Storage());
}

void AddItem(DragItemObject* d, const VQ::Rect& rect) {
  AppendItemRecord(d, d->currentItem + 1, rect);
  d->currentItem += 1;
  d->itemCount += 1;
  d->lastRect = d->lastRectCopy = rect;
}

}  // namespace

RuntimeObject* CreateDragItem(RuntimeObject* window, int32_t left, int32_t top, int32_t width, int32_t height) {
  RuntimeObject* item = ObjectDefinition::NewInstance(GetDragItemDefinition());
  if (!item) return nullptr;
  DragItemObject* d = AsDragItem(item);
  d->currentItem = 0;
  d->itemCount = 1;
  VQ::Rect rect = RectOf(left, top, width, height);
  int dh = 0, dv = 0;
  for (WindowObject* w = AsWindowObject(window); w && w->embeddingWindow; w = AsWindowObject(w->embeddingWindow)) {
    dh += w->bounds.left;
    dv += w->bounds.top;
  }
  VQ::OffsetRect(&rect, int16_t(dh), int16_t(dv));
  AppendItemRecord(d, 0, rect);
  d->lastRect = d->lastRectCopy = rect;
  return item;
}

void SetDragItemCurrent(RuntimeObject* item, int32_t number) {
  if (item) AsDragItem(item)->currentItem = number;
}

void SetDragItemDropOffset(RuntimeObject* item, int32_t x, int32_t y) {
  if (!item) return;
  DragItemObject* d = AsDragItem(item);
  d->dropOffsetX = x;
  d->dropOffsetY = y;
  d->dropPositionSet = 1;
}

void SetDragItemAction(RuntimeObject* item, int32_t action) {
  if (item) AsDragItem(item)->action = action;
}

int32_t DragItemAction(RuntimeObject* item) { return item ? AsDragItem(item)->action : 0; }

RuntimeObject* DragItemFolderItemOf(RuntimeObject* item, int32_t number) {
  DragFlavorRecord* f =
      item ? NewestFlavor(AsDragItem(item), number, kFlavorFolder, [](DragFlavorRecord* f) { return f->folderItem; })
           : nullptr;
  return f ? f->folderItem : nullptr;
}

bool DragItemHasOtherFlavor(RuntimeObject* item, int32_t number) {
  if (!item) return false;
  for (uint32_t type : {kFlavorText, kFlavorPicture, kFlavorRawData})
    if (NewestFlavor(AsDragItem(item), number, type, [](DragFlavorRecord*) { return true; })) return true;
  return false;
}

std::vector<VQ::Rect> DragItemRects(RuntimeObject* item) {
  std::vector<VQ::Rect> rects;
  if (DragItemIndex* index = item ? AsDragItem(item)->index : nullptr)
    index->itemRecords.ForEachOldestFirst([&rects](const DragItemRecord& r) { rects.push_back(r.rect); });
  return rects;
}

void OffsetDragItemRects(RuntimeObject* item, int dh, int dv) {
  if (!item) return;
  if (DragItemIndex* index = AsDragItem(item)->index)
    index->itemRecords.ForEachOldestFirst(
        [dh, dv](DragItemRecord& r) { VQ::OffsetRect(&r.rect, int16_t(dh), int16_t(dv)); });
}

namespace {

__attribute__((noinline)) RuntimeObject* CreateDragItemForRectOf(int32_t left, int32_t top, int32_t width,
                                                                 int32_t height) {
  return CreateDragItem(nullptr, left, top, width, height);
}

__attribute__((noinline)) RuntimeObject* formNewDragItemOf(RuntimeObject* window, int32_t left, int32_t top,
                                                           int32_t width, int32_t height) {
  return CreateDragItem(window, left, top, width, height);
}

__attribute__((noinline)) RuntimeObject* controlNewDragItemOf(RuntimeObject* control, int32_t left, int32_t top,
                                                              int32_t width, int32_t height) {
  return CreateDragItem(control ? AsControl(control)->window : nullptr, left, top, width, height);
}

__attribute__((noinline)) void DragItemInitializerOf(RuntimeObject* item) {
  DragItemObject* d = AsDragItem(item);
  d->itemCount = 1;
}

__attribute__((noinline)) void DragItemFinalizerOf(RuntimeObject* item) {
  DragItemObject* d = AsDragItem(item);
  if (RuntimeObject* cursor = d->cursor) {
    d->cursor = nullptr;
    RuntimeUnlockObject(cursor);
  }
  if (RuntimeObject* destination = d->destination) {
    d->destination = nullptr;
    RuntimeUnlockObject(destination);
  }
  // The records go with their index, which leaves the item before what the
  // flavours hold is given back, newest first.
  DragItemIndex* index = d->index;
  d->index = nullptr;
  d->items = nullptr;
  d->flavors = nullptr;
  if (!index) return;
  index->flavorRecords.ForEachNewestFirst([](DragFlavorRecord& f) {
    if (f.type == kFlavorText || f.type == kFlavorRawData)
      stringStorage::RemoveReference(f.text);
    else if (RuntimeObject* object = f.type == kFlavorPicture ? f.picture : f.folderItem)
      RuntimeUnlockObject(object);
  });
  delete index;
}

__attribute__((noinline)) stringStorage* dragItemTextGetterOf(RuntimeObject* item, int32_t) {
  DragFlavorRecord* f = item ? FindFlavor(AsDragItem(item), kFlavorText, false) : nullptr;
  if (!f) return nullptr;
  stringStorage::AddReference(f->text);
  return f->text;
}

__attribute__((noinline)) void dragItemTextSetterOf(RuntimeObject* item, int32_t, stringStorage* text) {
  if (item) StoreText(FindFlavor(AsDragItem(item), kFlavorText, true), text);
}

__attribute__((noinline)) RuntimeObject* dragItemPictureGetterOf(RuntimeObject* item, int32_t) {
  DragFlavorRecord* f = item ? FindFlavor(AsDragItem(item), kFlavorPicture, false) : nullptr;
  if (!f || !f->picture) return nullptr;
  RuntimeLockObject(f->picture);
  return f->picture;
}

__attribute__((noinline)) void dragItemPictureSetterOf(RuntimeObject* item, int32_t, RuntimeObject* picture) {
  if (!item || !picture || !PictureDrawable(picture)) return;
  DragFlavorRecord* f = FindFlavor(AsDragItem(item), kFlavorPicture, true);
  RuntimeLockUnlockObjects(picture, f->picture);
  f->picture = picture;
}

__attribute__((noinline)) RuntimeObject* dragItemFolderItemGetterOf(RuntimeObject* item, int32_t) {
  DragFlavorRecord* f = item ? FindFlavor(AsDragItem(item), kFlavorFolder, false) : nullptr;
  if (!f || !f->folderItem) return nullptr;
  RuntimeLockObject(f->folderItem);
  return f->folderItem;
}

__attribute__((noinline)) void dragItemFolderItemSetterOf(RuntimeObject* item, int32_t, RuntimeObject* folderItem) {
  if (!item) return;
  DragFlavorRecord* f = FindFlavor(AsDragItem(item), kFlavorFolder, true);
  RuntimeLockUnlockObjects(folderItem, f->folderItem);
  f->folderItem = folderItem;
}

__attribute__((noinline)) int32_t dragItemDropLeftOf(RuntimeObject* item, int32_t) {
  return DropValue(item, [](DragItemObject* d, const VQ::Rect& r) { return r.left + d->dropOffsetX; });
}

__attribute__((noinline)) int32_t dragItemDropTopOf(RuntimeObject* item, int32_t) {
  return DropValue(item, [](DragItemObject* d, const VQ::Rect& r) { return r.top + d->dropOffsetY; });
}

__attribute__((noinline)) int32_t dragItemDropWidthOf(RuntimeObject* item, int32_t) {
  return DropValue(item, [](DragItemObject*, const VQ::Rect& r) { return NonNegative(r.right - r.left); });
}

__attribute__((noinline)) int32_t dragItemDropHeightOf(RuntimeObject* item, int32_t) {
  return DropValue(item, [](DragItemObject*, const VQ::Rect& r) { return NonNegative(r.bottom - r.top); });
}

__attribute__((noinline)) void DragItemDropLeftSetterOf(RuntimeObject* item, int32_t, int32_t value) {
  ChangeCurrentRects(item, [value](DragItemObject* d, VQ::Rect& r) {
    int16_t width = int16_t(r.right - r.left);
    r.left = int16_t(value - d->dropOffsetX);
    r.right = int16_t(r.left + width);
  });
}

__attribute__((noinline)) void DragItemDropTopSetterOf(RuntimeObject* item, int32_t, int32_t value) {
  ChangeCurrentRects(item, [value](DragItemObject* d, VQ::Rect& r) {
    int16_t height = int16_t(r.bottom - r.top);
    r.top = int16_t(value - d->dropOffsetY);
    r.bottom = int16_t(r.top + height);
  });
}

__attribute__((noinline)) void DragItemDropWidthSetterOf(RuntimeObject* item, int32_t, int32_t value) {
  ChangeCurrentRects(item, [value](DragItemObject*, VQ::Rect& r) { r.right = int16_t(r.left + value); });
}

__attribute__((noinline)) void DragItemDropHeightSetterOf(RuntimeObject* item, int32_t, int32_t value) {
  ChangeCurrentRects(item, [value](DragItemObject*, VQ::Rect& r) { r.bottom = int16_t(r.top + value); });
}

__attribute__((noinline)) int32_t dragItemGetHandleOf(RuntimeObject* item, int32_t) {
  if (!item) ReportFailedAssertion("../Common/DragItem", 1151, "obj");
  return 0;
}

__attribute__((noinline)) int32_t DragItemTextAvailableOf(RuntimeObject* item) {
  return item && FindFlavor(AsDragItem(item), kFlavorText, false) ? 1 : 0;
}

__attribute__((noinline)) int32_t DragItemPictureAvailableOf(RuntimeObject* item) {
  return item && FindFlavor(AsDragItem(item), kFlavorPicture, false) ? 1 : 0;
}

__attribute__((noinline)) int32_t DragItemFolderItemAvailableOf(RuntimeObject* item) {
  return item && FindFlavor(AsDragItem(item), kFlavorFolder, false) ? 1 : 0;
}

__attribute__((noinline)) int32_t DragItemMacDataAvailableOf(RuntimeObject* item, stringStorage* type) {
  return item && FindRawFlavor(AsDragItem(item), false, string(type)) ? 1 : 0;
}

__attribute__((noinline)) stringStorage* DragItemGetMacDataOf(RuntimeObject* item, stringStorage* type) {
  if (!item) return nullptr;
  string typeText(type);
  DragFlavorRecord* f = FindRawFlavor(AsDragItem(item), false, typeText);
  if (!f || !RawTypeMatches(f->text, typeText) || typeText.Length() != kRawTypeLength) return nullptr;
  int32_t length = stringStorage::Length(f->text) - kRawTypeLength;
  if (length <= 0) return nullptr;
  string data(stringStorage::CString(f->text) + kRawTypeLength, uint32_t(length), stringStorage::Encoding(f->text));
  return data.ExtractStringStorage();
}

__attribute__((noinline)) void DragItemSetMacDataOf(RuntimeObject* item, stringStorage* type, stringStorage* data) {
  SetRawData(item, type, data);
}

__attribute__((noinline)) void DragItemSetPrivateMacDataOf(RuntimeObject* item, stringStorage* type,
                                                           stringStorage* data) {
  SetRawData(item, type, data);
}

__attribute__((noinline)) int32_t DragItemNextItemOf(RuntimeObject* item) {
  if (!item) return 0;
  DragItemObject* d = AsDragItem(item);
  if (d->currentItem + 1 >= d->itemCount) return 0;
  d->currentItem += 1;
  return 1;
}

__attribute__((noinline)) void DragItemAddItemOf(RuntimeObject* item, int32_t left, int32_t top, int32_t width,
                                                 int32_t height) {
  if (!item) return;
  DragItemObject* d = AsDragItem(item);
  AddItem(d, RectOf(left + d->dropOffsetX, top + d->dropOffsetY, width, height));
}

__attribute__((noinline)) void DragItemDragOf(RuntimeObject* item) {
  if (item) RunInternalDrag(item);
}

}  // namespace

// The entry points only hand on: their own frames stay plain.
extern "C" {

RuntimeObject* CreateDragItemForRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  return CreateDragItemForRectOf(left, top, width, height);
}
RuntimeObject* formNewDragItem(RuntimeObject* window, int32_t left, int32_t top, int32_t width, int32_t height) {
  return formNewDragItemOf(window, left, top, width, height);
}
RuntimeObject* controlNewDragItem(RuntimeObject* control, int32_t left, int32_t top, int32_t width, int32_t height) {
  return controlNewDragItemOf(control, left, top, width, height);
}
void DragItemInitializer(RuntimeObject* item) { DragItemInitializerOf(item); }
void DragItemFinalizer(RuntimeObject* item) { DragItemFinalizerOf(item); }
stringStorage* dragItemTextGetter(RuntimeObject* item, int32_t p1) { return dragItemTextGetterOf(item, p1); }
void dragItemTextSetter(RuntimeObject* item, int32_t p1, stringStorage* text) { dragItemTextSetterOf(item, p1, text); }
RuntimeObject* dragItemPictureGetter(RuntimeObject* item, int32_t p1) { return dragItemPictureGetterOf(item, p1); }
void dragItemPictureSetter(RuntimeObject* item, int32_t p1, RuntimeObject* picture) {
  dragItemPictureSetterOf(item, p1, picture);
}
RuntimeObject* dragItemFolderItemGetter(RuntimeObject* item, int32_t p1) {
  return dragItemFolderItemGetterOf(item, p1);
}
void dragItemFolderItemSetter(RuntimeObject* item, int32_t p1, RuntimeObject* folderItem) {
  dragItemFolderItemSetterOf(item, p1, folderItem);
}
int32_t dragItemDropLeft(RuntimeObject* item, int32_t p1) { return dragItemDropLeftOf(item, p1); }
int32_t dragItemDropTop(RuntimeObject* item, int32_t p1) { return dragItemDropTopOf(item, p1); }
int32_t dragItemDropWidth(RuntimeObject* item, int32_t p1) { return dragItemDropWidthOf(item, p1); }
int32_t dragItemDropHeight(RuntimeObject* item, int32_t p1) { return dragItemDropHeightOf(item, p1); }
void DragItemDropLeftSetter(RuntimeObject* item, int32_t p1, int32_t value) {
  DragItemDropLeftSetterOf(item, p1, value);
}
void DragItemDropTopSetter(RuntimeObject* item, int32_t p1, int32_t value) { DragItemDropTopSetterOf(item, p1, value); }
void DragItemDropWidthSetter(RuntimeObject* item, int32_t p1, int32_t value) {
  DragItemDropWidthSetterOf(item, p1, value);
}
void DragItemDropHeightSetter(RuntimeObject* item, int32_t p1, int32_t value) {
  DragItemDropHeightSetterOf(item, p1, value);
}
int32_t dragItemGetHandle(RuntimeObject* item, int32_t p1) { return dragItemGetHandleOf(item, p1); }
int32_t DragItemTextAvailable(RuntimeObject* item) { return DragItemTextAvailableOf(item); }
int32_t DragItemPictureAvailable(RuntimeObject* item) { return DragItemPictureAvailableOf(item); }
int32_t DragItemFolderItemAvailable(RuntimeObject* item) { return DragItemFolderItemAvailableOf(item); }
int32_t DragItemMacDataAvailable(RuntimeObject* item, stringStorage* type) {
  return DragItemMacDataAvailableOf(item, type);
}
stringStorage* DragItemGetMacData(RuntimeObject* item, stringStorage* type) { return DragItemGetMacDataOf(item, type); }
void DragItemSetMacData(RuntimeObject* item, stringStorage* type, stringStorage* data) {
  DragItemSetMacDataOf(item, type, data);
}
void DragItemSetPrivateMacData(RuntimeObject* item, stringStorage* type, stringStorage* data) {
  DragItemSetPrivateMacDataOf(item, type, data);
}
int32_t DragItemNextItem(RuntimeObject* item) { return DragItemNextItemOf(item); }
void DragItemAddItem(RuntimeObject* item, int32_t left, int32_t top, int32_t width, int32_t height) {
  DragItemAddItemOf(item, left, top, width, height);
}
void DragItemDrag(RuntimeObject* item) { DragItemDragOf(item); }

}  // extern "C"
