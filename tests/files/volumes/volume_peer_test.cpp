// The product against the format's independent reader and writer: volumes of all
// three versions written by the peer open and read correctly and take changes in
// their own byte order, and the peer reads every volume the product writes along
// a long random sequence of changes, checked against a model of the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/volumes/VFile.h"
#include "files/volumes/VHFSVolume.h"
#include "support/MemoryDisk.h"
#include "support/VolumePeer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the whole file in one call, into a buffer sized from Length(), so a short read shows up as
// a count mismatch. A file that won't open records a failure and gives no bytes, which lets the
// tree walk go on.
Bytes ReadAll(VHFSVolume& catalog, const CatalogEntry& entry) {
  std::unique_ptr<VFile> file(catalog.OpenFile(entry));
  EXPECT_TRUE(file) << entry.name.CString();
  if (!file) return {};
  Bytes data(size_t(file->Length()));
  int32_t got = 0;
  EXPECT_TRUE(file->Read(data.data(), int32_t(data.size()), &got));
  EXPECT_EQ(size_t(got), data.size());
  return data;
}

// The tree as the product reads it.
peer::Item ProductTree(VHFSVolume& catalog, const CatalogEntry& entry) {
  peer::Item item;
  item.name = entry.name.CString();
  item.type = entry.type;
  item.folder = entry.IsFolder();
  CatalogInfo info;
  EXPECT_TRUE(catalog.GetInfo(entry, &info));
  item.created = info.creationDate;
  item.modified = info.modificationDate;
  if (item.folder) {
    std::vector<CatalogEntry> children;
    EXPECT_TRUE(catalog.ListFolder(entry, &children));
    // Children keep the order ListFolder gives them. ExpectSameTree compares by position, so this
    // order is part of what is tested.
    for (const CatalogEntry& child : children) item.children.push_back(ProductTree(catalog, child));
  } else {
    item.data = ReadAll(catalog, entry);
  }
  return item;
}

// Compares two trees depth first, with the path in each message. Types count for files only and
// dates not at all, so a test that cares about dates must check them itself.
void ExpectSameTree(const peer::Item& a, const peer::Item& b, const std::string& path = "") {
  std::string here = path + "/" + a.name;
  EXPECT_EQ(a.name, b.name) << here;
  EXPECT_EQ(a.folder, b.folder) << here;
  if (!a.folder) {
    EXPECT_EQ(a.type, b.type) << here;
    EXPECT_EQ(a.data, b.data) << here;
  }
  // Stops this level when the counts differ; the loop below would otherwise index past the end of
  // b.children.
  ASSERT_EQ(a.children.size(), b.children.size()) << here;
  for (size_t i = 0; i < a.children.size(); i++) ExpectSameTree(a.children[i], b.children[i], here);
}

// The order of the root's children matters to the test below: "note" has to stay at index 1, where
// its dates are checked and where it is later deleted.
peer::Item SampleTree() {
  peer::Item root{"/", 0, true};
  root.created = 1000;
  root.modified = 2000;
  peer::Item docs{"docs", 0, true};
  Bytes big(3000);
  for (size_t i = 0; i < big.size(); i++) big[i] = uint8_t(i * 13 + 1);
  docs.children.push_back({"big", 0x54455854, false, big});
  docs.children.push_back({"empty", 0x3F3F3F3F, false, {}});
  root.children.push_back(docs);
  root.children.push_back({"note", 0x3F3F3F3F, false, Bytes{'h', 'i'}, {}, 123456, 654321});
  root.children.push_back({"nested", 0, true, {}, {peer::Item{"deeper", 0, true}}});
  return root;
}

TEST(VolumePeerTest, EveryVersionOpensReadsAndTakesChangesInItsOwnOrder) {
  for (int32_t version : {1, 2, 3}) {
    for (bool withMap : {true, false}) {
      SCOPED_TRACE("version " + std::to_string(version) + (withMap ? " with map" : " without map"));
      auto bytes = std::make_shared<Bytes>(peer::Write(SampleTree(), version, 200, withMap));
      {
        VHFSVolume catalog(new MemoryDisk(bytes), true);
        ASSERT_TRUE(catalog.IsValid());
        peer::Item read = ProductTree(catalog, catalog.Root());
        ExpectSameTree(read, SampleTree());
        // ExpectSameTree skips dates, so the ones SampleTree gives "note" are checked here.
        EXPECT_EQ(read.children[1].created, 123456.0);
        EXPECT_EQ(read.children[1].modified, 654321.0);

        CatalogEntry added = catalog.CreateItem(catalog.Root(), "added", 0x3F3F3F3F);
        std::unique_ptr<VFile> file(catalog.OpenFile(added));
        ASSERT_TRUE(file);
        Bytes data(1500, uint8_t(version));
        ASSERT_TRUE(file->Write(data.data(), 1500));
        file.reset();
        std::vector<CatalogEntry> children;
        ASSERT_TRUE(catalog.ListFolder(catalog.Root(), &children));
        // The root now lists docs, note, nested, added. Deleting index 1 moves the last child into
        // the gap, which leaves docs, added, nested.
        ASSERT_TRUE(catalog.DeleteItem(children[1]));  // "note"
      }
      // The block above has closed the volume by now, so the peer sees the bytes as closing left
      // them.
      peer::Reader reader(*bytes);
      ASSERT_TRUE(reader.ok);
      EXPECT_EQ(reader.version(), version);
      auto tree = reader.Tree();
      ASSERT_TRUE(tree);
      peer::Item expected = SampleTree();
      expected.children[1] = {"added", 0x3F3F3F3F, false, Bytes(1500, uint8_t(version))};
      ExpectSameTree(*tree, expected);
    }
  }
}

// The model of the random sequence: the tree with the product's ids, kept in the
// product's child order (a removed child's place goes to the last one).
struct Node {
  uint32_t id;
  std::string name;
  bool folder;
  Bytes data;
  // Not owned, and null only for the root, which is where the upward walk in Move ends.
  Node* parent;
  std::vector<Node*> children;
};

// Each step makes one random change through the product and the same change in the model. The seed
// is fixed, so a failing step comes back on the next run; adding or removing a Pick changes every
// step after it.
class RandomSequence {
 public:
  RandomSequence() : mBytes(std::make_shared<Bytes>()) {
    mCatalog.reset(VHFSVolume::Create(new MemoryDisk(mBytes), true));
    // The root's id must be the product's own, since Entry looks nodes up by id alone.
    mRoot = std::make_unique<Node>(Node{2, "/", true, {}, nullptr, {}});
    mAll.push_back(mRoot.get());
  }

  void Step() {
    // Out of eight equal draws, creating and writing get two each and the other four changes one
    // each, so the tree tends to grow.
    switch (Pick(8)) {
      case 0:
      case 1:
        return Create(Pick(3) == 0);
      case 2:
      case 3:
        return Write();
      case 4:
        return Truncate();
      case 5:
        return Delete();
      case 6:
        return Move();
      default:
        return Rename();
    }
  }

  // The peer reads the bytes; every other time the volume is closed and reopened first.
  void Check(bool reopen) {
    if (reopen) {
      // The old volume must be gone before the new one opens on the same bytes. Assigning alone
      // would construct the new one first.
      mCatalog.reset();
      mCatalog = std::make_unique<VHFSVolume>(new MemoryDisk(mBytes), true);
      ASSERT_TRUE(mCatalog->IsValid());
    }
    // Without a reopen the volume is still open here, so its changes must already have reached
    // mBytes.
    peer::Reader reader(*mBytes);
    ASSERT_TRUE(reader.ok);
    auto tree = reader.Tree();
    ASSERT_TRUE(tree);
    ExpectSameTree(*tree, Expected(*mRoot));
    if (reopen) ExpectSameTree(ProductTree(*mCatalog, mCatalog->Root()), Expected(*mRoot));
  }

 private:
  // Gives 0 to n - 1. n must be at least 1, as 0 would wrap around to a huge upper bound.
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(mRandom); }
  CatalogEntry Entry(const Node* node) {
    CatalogEntry entry{node->id, string(), 0};
    EXPECT_TRUE(mCatalog->LoadEntry(&entry));
    return entry;
  }
  // Picks among the live nodes of the wanted kinds, or gives null when there are none. With
  // folders and root both true it can't be null, because the root is never deleted.
  Node* Any(bool folders, bool files, bool root = false) {
    std::vector<Node*> pool;
    for (Node* n : mAll) {
      if ((n->folder ? folders : files) && (root || n != mRoot.get())) pool.push_back(n);
    }
    return pool.empty() ? nullptr : pool[Pick(pool.size())];
  }
  // Mirrors the product's removal order: taking b out of a, b, c, d leaves a, d, c. The node's own
  // parent pointer is left as it was.
  static void Unlink(Node* node) {
    auto& list = node->parent->children;
    auto at = std::find(list.begin(), list.end(), node);
    *at = list.back();
    list.pop_back();
  }
  std::string NewName() { return "item" + std::to_string(mNames++); }

  void Create(bool folder) {
    Node* parent = Any(true, false, true);
    std::string name = NewName();
    CatalogEntry entry = folder ? mCatalog->CreateFolder(Entry(parent), name.c_str())
                                : mCatalog->CreateItem(Entry(parent), name.c_str(), 0x3F3F3F3F);
    ASSERT_FALSE(entry.IsEmpty());
    mNodes.push_back(std::make_unique<Node>(Node{entry.id, name, folder, {}, parent, {}}));
    parent->children.push_back(mNodes.back().get());
    mAll.push_back(mNodes.back().get());
  }

  void Write() {
    Node* node = Any(false, true);
    if (!node) return;
    std::unique_ptr<VFile> file(mCatalog->OpenFile(Entry(node)));
    ASSERT_TRUE(file);
    // The position may equal the length, which appends, but never lies beyond it, so no gap
    // arises.
    size_t at = Pick(node->data.size() + 1);
    Bytes data(Pick(3000));
    for (uint8_t& b : data) b = uint8_t(mRandom());
    ASSERT_TRUE(file->SetPosition(at));
    ASSERT_TRUE(file->Write(data.data(), int32_t(data.size())));
    // Grows only when the write passes the end: 500 bytes at 800 in a 1000-byte file make 1300,
    // while at 100 the length stays 1000.
    if (node->data.size() < at + data.size()) node->data.resize(at + data.size());
    std::copy(data.begin(), data.end(), node->data.begin() + long(at));
  }

  void Truncate() {
    Node* node = Any(false, true);
    if (!node) return;
    std::unique_ptr<VFile> file(mCatalog->OpenFile(Entry(node)));
    size_t length = Pick(node->data.size() + 1);
    ASSERT_TRUE(file->SetLength(length));
    node->data.resize(length);
  }

  void Delete() {
    Node* node = Any(true, true);
    if (!node) return;
    // A folder with children must be refused and stay in place; files have no children, so they
    // can always go.
    bool deletable = node->children.empty();
    ASSERT_EQ(mCatalog->DeleteItem(Entry(node)), deletable);
    if (!deletable) return;
    Unlink(node);
    mAll.erase(std::find(mAll.begin(), mAll.end(), node));
  }

  void Move() {
    Node* node = Any(true, true);
    Node* into = Any(true, false, true);
    if (!node) return;
    bool inside = false;
    // Walks from the target up to the root. Meeting the node means it would move into itself or
    // its own subtree, which the product must refuse.
    for (Node* n = into; n; n = n->parent) inside = inside || n == node;
    ASSERT_EQ(mCatalog->MoveItem(Entry(node), Entry(into)), !inside);
    // A move to the present parent succeeds but keeps the order. Unlinking and appending here
    // would turn a, b, c into c, b, a when a is moved.
    if (inside || node->parent == into) return;
    Unlink(node);
    node->parent = into;
    into->children.push_back(node);
  }

  void Rename() {
    Node* node = Any(true, true);
    if (!node) return;
    CatalogEntry entry = Entry(node);
    node->name = NewName();
    ASSERT_TRUE(mCatalog->Rename(&entry, node->name.c_str()));
  }

  peer::Item Expected(const Node& node) {
    peer::Item item{node.name, 0x3F3F3F3F, node.folder, node.data};
    for (const Node* child : node.children) item.children.push_back(Expected(*child));
    return item;
  }

  std::shared_ptr<Bytes> mBytes;
  std::unique_ptr<VHFSVolume> mCatalog;
  std::unique_ptr<Node> mRoot;
  // Owns every node but the root, deleted ones included; mAll holds just the live ones, root among
  // them.
  std::vector<std::unique_ptr<Node>> mNodes;
  std::vector<Node*> mAll;
  std::mt19937 mRandom{20261212};
  int mNames = 0;
};

TEST(VolumePeerTest, PeerReadsTheProductsVolumesAlongARandomSequence) {
  RandomSequence sequence;
  for (int step = 1; step <= 1000; step++) {
    sequence.Step();
    // An ASSERT inside a step returns only from that helper, so the loop has to ask for the
    // failure itself.
    if (::testing::Test::HasFatalFailure()) FAIL() << "step " << step;
    if (step % 25 == 0) {
      sequence.Check(step % 50 == 0);
      if (::testing::Test::HasFailure()) FAIL() << "step " << step;
    }
  }
}

}  // namespace
