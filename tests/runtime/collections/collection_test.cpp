// The Collection: positional and keyed access, duplicate keys, removal, bad
// indexes, and the references it holds.
#include <gtest/gtest.h>

#include "runtime/collections/Collection.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/RaiseCapture.h"
#include "../variants/variant_test_support.h"

namespace {

// The caller owns the returned reference, so each fixture helper below releases it once the
// collection call is done.
stringStorage* Key(const char* text) { return stringStorage::FromBytes(text, uint32_t(strlen(text)), kEncodingUTF8); }

class CollectionTest : public testing::Test {
 protected:
  CollectionTest() : c(ObjectDefinition::NewInstance(GetCollectionDefinition())) {}
  // A null key is passed on as null storage, which is how the tests add an entry without a key.
  // The value stays the caller's to release.
  void Add(RuntimeObject* value, const char* key) {
    stringStorage* k = key ? Key(key) : nullptr;
    collectionAdd(c, value, k);
    stringStorage::RemoveReference(k);
  }
  // Owned takes over the reference that collectionItem returns, so a test can compare the pointer
  // without leaking it.
  Owned Item(const char* key) {
    stringStorage* k = Key(key);
    Owned v(collectionItem(c, k));
    stringStorage::RemoveReference(k);
    return v;
  }
  void Remove(const char* key) {
    stringStorage* k = Key(key);
    collectionKeyRemove(c, k);
    stringStorage::RemoveReference(k);
  }
  Owned c;
};

TEST_F(CollectionTest, KeysDifferingInCaseFindTheEarlierEntry) {
  Owned x(Int32ToVariant(1)), y(Int32ToVariant(2));
  EXPECT_EQ(collectionCount(c, 0), 0);
  Add(x, "Key");
  Add(y, "KEY");
  EXPECT_EQ(collectionCount(c, 0), 2);
  EXPECT_EQ(Item("kEy").get(), x.get());
  // Removal takes only the first match: x goes, and y moves from position 2 to 1.
  Remove("key");
  EXPECT_EQ(collectionCount(c, 0), 1);
  EXPECT_EQ(Owned(collectionIdxItem(c, 1)).get(), y.get());
}

TEST_F(CollectionTest, PositionsAndTheEmptyKey) {
  Owned a(Int32ToVariant(1)), b(Int32ToVariant(2)), e(Int32ToVariant(3));
  Add(a, "a");
  Add(b, nullptr);
  Add(e, nullptr);
  EXPECT_EQ(Item("").get(), b.get()) << "the first entry added without a key";
  collectionIdxRemove(c, 2);
  EXPECT_EQ(Owned(collectionIdxItem(c, 2)).get(), e.get()) << "later entries move down";
  // A nil value still counts as an entry, taking the count from 2 to 3. Item gives null both for
  // it and for a missing key, so only the count tells them apart.
  Add(nullptr, "none");
  EXPECT_EQ(collectionCount(c, 0), 3);
  EXPECT_EQ(Item("none").get(), nullptr);
  EXPECT_EQ(Item("missing").get(), nullptr);
  Remove("missing");
  EXPECT_EQ(collectionCount(c, 0), 3);
}

TEST_F(CollectionTest, BadIndexesRaiseAndChangeNothing) {
  RaiseCapture raised;
  EXPECT_EQ(collectionIdxItem(c, 1), nullptr) << "a new collection";
  Owned a(Int32ToVariant(1));
  Add(a, "a");
  EXPECT_EQ(collectionIdxItem(c, 2), nullptr);
  EXPECT_EQ(collectionIdxItem(c, 0), nullptr);
  collectionIdxRemove(c, 0);
  collectionIdxRemove(c, -1);
  EXPECT_EQ(collectionCount(c, 0), 1);
  // One raise from the empty collection, two from reading positions 2 and 0, two from removing at
  // 0 and -1.
  EXPECT_EQ(raised.classNames(), std::vector<std::string>(5, "OutOfBoundsException"));
}

TEST_F(CollectionTest, DestroyingReleasesEachValueOnce) {
  Owned held(Int32ToVariant(9));
  Add(held, "one");
  Add(held, "two");
  // One reference is held's own, and each of the two entries adds another.
  EXPECT_EQ(held.get()->refCount, 3);
  // Drops the only reference to the collection, which destroys it within the test.
  c = Owned();
  EXPECT_EQ(held.get()->refCount, 1) << "a value held elsewhere survives";
}

}  // namespace
