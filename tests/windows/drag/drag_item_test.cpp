// Drag items: items and their rectangles, flavours per item, raw data under a
// type, the drop rectangle, and the offset of items made in embedded windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/items/FolderItem.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/drag/DragItem.h"
#include "windows/panes/ControlObject.h"
#include "windows/views/WindowObject.h"

namespace {

std::string Text(stringStorage* s) {
  std::string out(stringStorage::CString(s), size_t(stringStorage::Length(s)));
  stringStorage::RemoveReference(s);
  return out;
}

class DragItemTest : public testing::Test {
 protected:
  void SetUp() override { mItem = CreateDragItemForRect(10, 20, 30, 40); }
  void TearDown() override { RuntimeUnlockObject(mItem); }
  RuntimeObject* mItem = nullptr;
};

TEST_F(DragItemTest, NewItemHasOneEntryAndNoDropPosition) {
  EXPECT_EQ(0, DragItemNextItem(mItem));
  EXPECT_EQ(0, AsDragItem(mItem)->currentItem);
  EXPECT_EQ(1, AsDragItem(mItem)->itemCount);
  // Item 0 has its rectangle, but the drop values wait for the drop side.
  EXPECT_EQ(10, AsDragItem(mItem)->items->rect.left);
  EXPECT_EQ(0, dragItemDropLeft(mItem, 0));
  EXPECT_EQ(0, dragItemDropWidth(mItem, 0));
  SetDragItemDropOffset(mItem, -4, -5);
  EXPECT_EQ(6, dragItemDropLeft(mItem, 0));
  EXPECT_EQ(15, dragItemDropTop(mItem, 0));
  EXPECT_EQ(30, dragItemDropWidth(mItem, 0));
  EXPECT_EQ(40, dragItemDropHeight(mItem, 0));
}

TEST_F(DragItemTest, AddedItemsTakeTheFollowingFlavours) {
  string first("first");
  dragItemTextSetter(mItem, 0, first.Storage());
  DragItemAddItem(mItem, 0, 0, 5, 5);
  DragItemAddItem(mItem, 1, 1, 5, 5);
  EXPECT_EQ(2, AsDragItem(mItem)->currentItem);
  EXPECT_EQ(3, AsDragItem(mItem)->itemCount);
  EXPECT_EQ(0, DragItemTextAvailable(mItem));
  string second("second");
  dragItemTextSetter(mItem, 0, second.Storage());
  EXPECT_EQ("second", Text(dragItemTextGetter(mItem, 0)));
  // Walking the items from the first: only item 2 has the second text.
  const char* expected[] = {"first", "", "second"};
  SetDragItemCurrent(mItem, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(expected[i], Text(dragItemTextGetter(mItem, 0))) << "item " << i;
    EXPECT_EQ(i < 2 ? 1 : 0, DragItemNextItem(mItem));
  }
}

TEST_F(DragItemTest, RawDataIsStoredAfterItsType) {
  string type("ABCD"), data("abc");
  DragItemSetMacData(mItem, type.Storage(), data.Storage());
  DragFlavorRecord* f = AsDragItem(mItem)->flavors;
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(kFlavorRawData, f->type);
  EXPECT_EQ("ABCDabc", std::string(stringStorage::CString(f->text)));
  const struct {
    const char* type;
    const char* data;
    int32_t available;
  } reads[] = {{"abcd", "abc", 1}, {"ABCD", "abc", 1}, {"WXYZ", "", 0}, {"ABC", "", 0}, {"ABCDE", "", 0}};
  for (const auto& r : reads) {
    string t(r.type);
    EXPECT_EQ(r.data, Text(DragItemGetMacData(mItem, t.Storage()))) << r.type;
    EXPECT_EQ(r.available, DragItemMacDataAvailable(mItem, t.Storage())) << r.type;
  }
  // Assigning again under the same type (any case) replaces the data.
  string lower("abcd"), other("xyz");
  DragItemSetPrivateMacData(mItem, lower.Storage(), other.Storage());
  EXPECT_EQ("xyz", Text(DragItemGetMacData(mItem, type.Storage())));
  EXPECT_EQ(f, AsDragItem(mItem)->flavors);
}

// The type is its four bytes whatever the data's encoding, and the data comes
// back with its own bytes and encoding.
TEST(DragItemRawData, KeepsTheDataInItsOwnEncoding) {
  const struct {
    const char* name;
    std::string bytes;
    uint32_t encoding;
  } cases[] = {
      {"UTF-16", std::string("\0h\0i", 4), kEncodingUTF16},
      {"UTF-8", "caf\xC3\xA9", kEncodingUTF8},
      {"Latin-1", "caf\xE9", 0x0201},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RuntimeObject* item = CreateDragItemForRect(0, 0, 1, 1);
    string type("ABCD"), lower("abcd"), other("WXYZ");
    string data(c.bytes.data(), uint32_t(c.bytes.size()), c.encoding);
    DragItemSetMacData(item, type.Storage(), data.Storage());
    EXPECT_EQ(1, DragItemMacDataAvailable(item, type.Storage()));
    EXPECT_EQ(1, DragItemMacDataAvailable(item, lower.Storage()));
    EXPECT_EQ(0, DragItemMacDataAvailable(item, other.Storage()));
    stringStorage* read = DragItemGetMacData(item, lower.Storage());
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(c.encoding, stringStorage::Encoding(read));
    EXPECT_EQ(c.bytes, Text(read));
    RuntimeUnlockObject(item);
  }
}

// Items added after the drop side made the item current at 0 again, and reads
// of items far apart, find the same records as walking the lists would; an
// item's flavours of other types stay apart from its text. The items fill
// more than one page of the index on every word size.
TEST(DragItemLookups, ManyItemsKeepTheirFlavours) {
  RuntimeObject* item = CreateDragItemForRect(0, 0, 1, 1);
  constexpr int kCount = 5000;
  RuntimeObject* folder = NewFolderItem(string("/tmp/dropped"));
  for (int i = 0; i < kCount; ++i) {
    if (i > 0) DragItemAddItem(item, i, 0, 1, 1);
    std::string text = "item " + std::to_string(i);
    string s(text.c_str());
    dragItemTextSetter(item, 0, s.Storage());
    if (i % 2 == 0) dragItemFolderItemSetter(item, 0, folder);
  }
  RuntimeUnlockObject(folder);
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(i % 2 == 0 ? folder : nullptr, DragItemFolderItemOf(item, i)) << i;
    EXPECT_TRUE(DragItemHasOtherFlavor(item, i)) << i;
  }
  EXPECT_EQ(nullptr, DragItemFolderItemOf(item, kCount));
  // Each item keeps the rectangle it was added with (its left edge is its
  // number); moving them all reaches every record.
  EXPECT_EQ(size_t(kCount), DragItemRects(item).size());
  SetDragItemDropOffset(item, 0, 0);
  OffsetDragItemRects(item, 3, 0);
  SetDragItemCurrent(item, 0);
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ("item " + std::to_string(i), Text(dragItemTextGetter(item, 0)));
    EXPECT_EQ(i + 3, dragItemDropLeft(item, 0)) << i;
    EXPECT_EQ(i + 1 < kCount ? 1 : 0, DragItemNextItem(item));
  }
  SetDragItemCurrent(item, 0);
  string again("again");
  dragItemTextSetter(item, 0, again.Storage());
  EXPECT_EQ("again", Text(dragItemTextGetter(item, 0)));
  SetDragItemCurrent(item, kCount / 2);
  EXPECT_EQ("item " + std::to_string(kCount / 2), Text(dragItemTextGetter(item, 0)));
  // Moving the current item's rectangle leaves its neighbours where they were.
  DragItemDropLeftSetter(item, 0, -1);
  EXPECT_EQ(-1, dragItemDropLeft(item, 0));
  EXPECT_EQ(1, DragItemNextItem(item));
  EXPECT_EQ(kCount / 2 + 1 + 3, dragItemDropLeft(item, 0));
  RuntimeUnlockObject(item);
}

TEST_F(DragItemTest, DropRectangleSetters) {
  SetDragItemDropOffset(mItem, 3, 4);
  DragItemDropLeftSetter(mItem, 0, 100);
  DragItemDropTopSetter(mItem, 0, 200);
  EXPECT_EQ(100, dragItemDropLeft(mItem, 0));
  EXPECT_EQ(200, dragItemDropTop(mItem, 0));
  EXPECT_EQ(30, dragItemDropWidth(mItem, 0));
  // A right edge left of the left edge gives a width of 0.
  DragItemDropWidthSetter(mItem, 0, -7);
  DragItemDropHeightSetter(mItem, 0, 9);
  EXPECT_EQ(0, dragItemDropWidth(mItem, 0));
  EXPECT_EQ(9, dragItemDropHeight(mItem, 0));
  // With the flag clear the setters still act; the getters answer 0.
  AsDragItem(mItem)->dropPositionSet = 0;
  DragItemDropLeftSetter(mItem, 0, 50);
  EXPECT_EQ(0, dragItemDropLeft(mItem, 0));
  EXPECT_EQ(47, AsDragItem(mItem)->items->rect.left);
}

TEST_F(DragItemTest, FolderItemsAndPicturesNeedAnObject) {
  EXPECT_EQ(0, DragItemFolderItemAvailable(mItem));
  dragItemFolderItemSetter(mItem, 0, nullptr);
  EXPECT_EQ(1, DragItemFolderItemAvailable(mItem));
  EXPECT_EQ(nullptr, dragItemFolderItemGetter(mItem, 0));
  dragItemPictureSetter(mItem, 0, nullptr);
  EXPECT_EQ(0, DragItemPictureAvailable(mItem));
  EXPECT_EQ(0, dragItemGetHandle(mItem, 0));
}

// Releasing a drag item gives back once what each flavour holds: its text, its
// raw data and its folder item, whether they share an item or not.
TEST(DragItemRelease, GivesBackWhatEachFlavourHolds) {
  RuntimeObject* folder = NewFolderItem(string("/tmp/dropped"));
  ASSERT_NE(nullptr, folder);
  string text("text"), type("ABCD"), data("data");
  const int32_t folderRefs = folder->refCount, textRefs = text.Storage()->refCount;
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "one item" : "an item each");
    RuntimeObject* item = CreateDragItemForRect(0, 0, 1, 1);
    dragItemTextSetter(item, 0, text.Storage());
    if (!shared) DragItemAddItem(item, 0, 0, 1, 1);
    dragItemFolderItemSetter(item, 0, folder);
    if (!shared) DragItemAddItem(item, 0, 0, 1, 1);
    DragItemSetMacData(item, type.Storage(), data.Storage());
    stringStorage* raw = AsDragItem(item)->flavors->text;  // the newest flavour
    stringStorage::AddReference(raw);
    const int32_t rawRefs = raw->refCount;
    EXPECT_EQ(folderRefs + 1, folder->refCount);
    EXPECT_EQ(textRefs + 1, text.Storage()->refCount);
    RuntimeUnlockObject(item);
    EXPECT_EQ(folderRefs, folder->refCount);
    EXPECT_EQ(textRefs, text.Storage()->refCount);
    EXPECT_EQ(rawRefs - 1, raw->refCount);
    stringStorage::RemoveReference(raw);
  }
  RuntimeUnlockObject(folder);
}

// What only the drag item held is freed after it, in the order it was stored:
// the folder item of the first item first.
TEST(DragItemRelease, FreesWhatOnlyItHeldOldestFirst) {
  static std::vector<RuntimeObject*>* freed = nullptr;
  static const bool observing = (AddObjectFreedObserver([](RuntimeObject* o) {
                                   if (freed) freed->push_back(o);
                                 }),
                                 true);
  ASSERT_TRUE(observing);
  RuntimeObject* item = CreateDragItemForRect(0, 0, 1, 1);
  std::vector<RuntimeObject*> expected = {item};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) DragItemAddItem(item, 0, 0, 1, 1);
    RuntimeObject* folder = NewFolderItem(string("/tmp/dropped"));
    ASSERT_NE(nullptr, folder);
    dragItemFolderItemSetter(item, 0, folder);
    RuntimeUnlockObject(folder);
    expected.push_back(folder);
  }
  std::vector<RuntimeObject*> order;
  freed = &order;
  RuntimeUnlockObject(item);
  freed = nullptr;
  EXPECT_EQ(expected, order);
}

// A DragItem made by compiled code starts with no record: the first flavour
// and the first added item make its records, which go with it.
TEST(DragItemRecords, AnItemMadeWithoutARectangleTakesItemsAndFlavours) {
  RuntimeObject* item = ObjectDefinition::NewInstance(GetDragItemDefinition());
  ASSERT_NE(nullptr, item);
  EXPECT_EQ(nullptr, AsDragItem(item)->items);
  EXPECT_EQ(0, DragItemTextAvailable(item));
  string first("first"), second("second");
  dragItemTextSetter(item, 0, first.Storage());
  DragItemAddItem(item, 1, 2, 3, 4);
  dragItemTextSetter(item, 0, second.Storage());
  ASSERT_NE(nullptr, AsDragItem(item)->items);
  EXPECT_EQ(1, AsDragItem(item)->items->number);
  // Item 0 has flavours but no rectangle; item 1 has both.
  EXPECT_EQ(1u, DragItemRects(item).size());
  SetDragItemDropOffset(item, 0, 0);
  SetDragItemCurrent(item, 0);
  EXPECT_EQ("first", Text(dragItemTextGetter(item, 0)));
  EXPECT_EQ(0, dragItemDropWidth(item, 0));
  EXPECT_EQ(1, DragItemNextItem(item));
  EXPECT_EQ("second", Text(dragItemTextGetter(item, 0)));
  EXPECT_EQ(3, dragItemDropWidth(item, 0));
  RuntimeUnlockObject(item);
}

TEST(CreateDragItem, ItemsOfEmbeddedWindowsAreInOutermostCoordinates) {
  WindowObject top = {}, outer = {}, inner = {};
  outer.bounds = VQ::Rect{5, 5, 100, 100};
  outer.embeddingWindow = &top.header;
  inner.bounds = VQ::Rect{20, 10, 60, 60};
  inner.embeddingWindow = &outer.header;
  ControlObject control = {};
  control.window = &inner.header;
  RuntimeObject* item = controlNewDragItem(&control.header, 1, 2, 30, 40);
  const VQ::Rect& r = AsDragItem(item)->items->rect;
  EXPECT_EQ(1 + 15, r.left);
  EXPECT_EQ(2 + 25, r.top);
  EXPECT_EQ(1 + 15 + 30, r.right);
  EXPECT_EQ(2 + 25 + 40, r.bottom);
  RuntimeUnlockObject(item);
  // A top window adds nothing.
  item = formNewDragItem(&top.header, 1, 2, 3, 4);
  EXPECT_EQ(1, AsDragItem(item)->items->rect.left);
  RuntimeUnlockObject(item);
}

}  // namespace
