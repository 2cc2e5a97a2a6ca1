// Blobs: values at the chunk and list boundaries written, read back and deleted,
// the chunk-list layout, a long value that meets a file size limit, and damaged files (lists naming themselves or one
// sub-list many times, trees with cycles or children past the end) that must end
// each operation with an engine error instead of a hang or a crash.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/TreeTables.h"

namespace blobs_test {

using namespace vqdb;
using namespace tree_tables;
using database_test_support::CheckFilesOfLoneLongValues;
using database_test_support::ReadWhole;
using database_test_support::WriteWhole;

class BlobsTest : public database_test_support::DatabaseFolderTest {
 protected:
  std::unique_ptr<vqdbFile> Make(const std::string& name) {
    vqdbError error;
    auto db = page_tables::CreateDatabase(Path(name), vqdbPosixFileSystem(), error);
    EXPECT_TRUE(db) << error.message;
    return db;
  }
  std::unique_ptr<vqdbFile> Open(const std::string& name) {
    vqdbError error;
    auto db = vqdbFile::Open(Path(name), error);
    EXPECT_TRUE(db) << error.message;
    return db;
  }
};

// The kind and payload of a live "sys$blob" row.
bool BlobRow(vqdbFile& db, uint32_t id, uint32_t& kind, std::vector<uint8_t>& payload) {
  auto cursor = db.OpenTableCursor("sys$blob", nullptr, nullptr, 0);
  if (!cursor || !cursor->Seek(RowIDKey(id))) return false;
  while (cursor->NextMatch()) {
    if (GetU32(cursor->CurrentEntry() + 6) != id) continue;
    kind = GetU32(cursor->CurrentEntry() + 16);
    payload.assign(cursor->CurrentEntry() + 20, cursor->CurrentEntry() + cursor->CurrentLength());
    return true;
  }
  return false;
}

std::vector<std::pair<uint32_t, uint32_t>> Items(const std::vector<uint8_t>& payload) {
  std::vector<std::pair<uint32_t, uint32_t>> items;
  for (size_t at = 0; at + 8 <= payload.size(); at += 8) items.emplace_back(GetU32(&payload[at]), GetU32(&payload[at + 4]));
  return items;
}

TEST_F(BlobsTest, ValuesAtTheChunkAndListBoundariesRoundTrip) {
  auto db = Make("blobs.db");
  ASSERT_TRUE(db);
  std::mt19937 rng(7);
  const size_t sizes[] = {0, 1, 4000, 4001, 2000000, 2000001};
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> written;
  for (size_t size : sizes) {
    std::vector<uint8_t> value(size);
    for (uint8_t& b : value) b = uint8_t(rng());
    uint32_t id = 0;
    ASSERT_TRUE(db->WriteBlob(value.data(), value.size(), id)) << size << ": " << db->LastError().message;
    written.emplace_back(id, std::move(value));
  }
  ASSERT_TRUE(db->Commit());

  uint32_t kind;
  std::vector<uint8_t> payload;
  // Up to 4000 bytes: one data chunk, whose id is the blob's.
  for (size_t i : {0, 1, 2}) {
    ASSERT_TRUE(BlobRow(*db, written[i].first, kind, payload));
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(payload, written[i].second);
  }
  // 4001 bytes: a list of a 4000-byte chunk and a 1-byte chunk.
  ASSERT_TRUE(BlobRow(*db, written[3].first, kind, payload));
  EXPECT_EQ(kind, 1u);
  auto items = Items(payload);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].second, 4000u);
  EXPECT_EQ(items[1].second, 1u);
  // 500 × 4000 bytes: one full list.
  ASSERT_TRUE(BlobRow(*db, written[4].first, kind, payload));
  EXPECT_EQ(Items(payload).size(), 500u);
  // One byte more: a final list naming the first full list (length 0) and a 1-byte chunk.
  ASSERT_TRUE(BlobRow(*db, written[5].first, kind, payload));
  EXPECT_EQ(kind, 1u);
  items = Items(payload);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].second, 0u);
  EXPECT_EQ(items[1].second, 1u);
  ASSERT_TRUE(BlobRow(*db, items[0].first, kind, payload));
  EXPECT_EQ(kind, 1u);
  auto full = Items(payload);
  ASSERT_EQ(full.size(), 500u);
  // The ids in the order the rows are made: the chunks in turn, the full list
  // after its chunks, then the last chunk and the final list.
  for (size_t i = 0; i < full.size(); ++i) EXPECT_EQ(full[i].first, full[0].first + i) << i;
  EXPECT_EQ(items[0].first, full[0].first + 500);
  EXPECT_EQ(items[1].first, items[0].first + 1);
  EXPECT_EQ(written[5].first, items[1].first + 1);

  ASSERT_TRUE(db->Close());
  db = Open("blobs.db");
  for (auto& [id, value] : written) {
    auto read = vqdbReadBlob(*db, id);
    ASSERT_TRUE(read) << value.size();
    EXPECT_TRUE(*read == value) << value.size();
  }
  EXPECT_FALSE(vqdbReadBlob(*db, 999999)) << "an id not in sys$blob";
  // Deleting a list deletes its chunks: none of them is readable afterwards.
  ASSERT_TRUE(BlobRow(*db, written[5].first, kind, payload));
  auto last = Items(payload);
  for (auto& [id, value] : written) EXPECT_TRUE(vqdbDeleteBlob(*db, id)) << value.size();
  for (auto& [id, value] : written) EXPECT_FALSE(vqdbReadBlob(*db, id)) << value.size();
  for (auto& item : last) EXPECT_FALSE(vqdbReadBlob(*db, item.first));
  EXPECT_FALSE(vqdbDeleteBlob(*db, written[0].first)) << "already gone";
  ASSERT_TRUE(db->Close());
  EXPECT_EQ(CheckFilesOfLoneLongValues({Path("blobs.db")}), "");
}

TEST_F(BlobsTest, DamagedChunkListsFailAtOnce) {
  auto db = Make("lists.db");
  ASSERT_TRUE(db);
  uint8_t chunk[100] = {1, 2, 3};
  uint32_t chunkID, subList, wide, self;
  ASSERT_TRUE(db->WriteBlobChunk(chunk, sizeof chunk, chunkID));
  // A list of 500 items naming the chunk: named twice within itself already.
  std::vector<uint8_t> items(500 * 8);
  for (size_t i = 0; i < 500; ++i) {
    PutU32(&items[i * 8], chunkID);
    PutU32(&items[i * 8 + 4], 100);
  }
  ASSERT_TRUE(db->WriteBlobList(items.data(), 1, subList));
  // One sub-list named 500 times: without a visit bound this is 500^depth reads.
  for (size_t i = 0; i < 500; ++i) {
    PutU32(&items[i * 8], subList);
    PutU32(&items[i * 8 + 4], 0);
  }
  ASSERT_TRUE(db->WriteBlobList(items.data(), 500, wide));
  // A list naming itself.
  uint8_t own[8];
  PutU32(own, db->PeekNextRowID());
  PutU32(own + 4, 0);
  ASSERT_TRUE(db->WriteBlobList(own, 1, self));
  ASSERT_EQ(GetU32(own), self);
  ASSERT_TRUE(db->Commit());

  // Lists naming 40 chunks in ascending and in descending ids read them in that
  // order, each once; with the first, a middle or the last item named again
  // at the end, the read fails.
  std::vector<uint32_t> chunks(40);
  for (size_t i = 0; i < chunks.size(); ++i) {
    uint8_t bytes[3] = {uint8_t(i), uint8_t(i * 7), 9};
    ASSERT_TRUE(db->WriteBlobChunk(bytes, sizeof bytes, chunks[i]));
  }
  for (bool descending : {false, true}) {
    std::vector<uint8_t> expected;
    for (size_t n = 0; n < chunks.size(); ++n) {
      size_t i = descending ? chunks.size() - 1 - n : n;
      expected.insert(expected.end(), {uint8_t(i), uint8_t(i * 7), 9});
      PutU32(&items[n * 8], chunks[i]);
      PutU32(&items[n * 8 + 4], 3);
    }
    uint32_t list;
    ASSERT_TRUE(db->WriteBlobList(items.data(), chunks.size(), list));
    auto back = vqdbReadBlob(*db, list);
    ASSERT_TRUE(back) << db->LastError().message;
    EXPECT_TRUE(*back == expected) << descending;
    for (size_t repeated : {size_t(0), size_t(20), chunks.size() - 1}) {
      SCOPED_TRACE(std::to_string(repeated) + (descending ? " descending" : " ascending"));
      memcpy(&items[chunks.size() * 8], &items[repeated * 8], 8);
      ASSERT_TRUE(db->WriteBlobList(items.data(), chunks.size() + 1, list));
      db->ClearError();
      EXPECT_FALSE(vqdbReadBlob(*db, list));
      EXPECT_EQ(db->LastError().code, kvqdbInternalError);
    }
  }

  ASSERT_TRUE(vqdbReadBlob(*db, subList));
  for (uint32_t id : {wide, self}) {
    SCOPED_TRACE(id);
    db->ClearError();
    EXPECT_FALSE(vqdbReadBlob(*db, id));
    EXPECT_EQ(db->LastError().code, kvqdbInternalError);
    EXPECT_TRUE(vqdbDeleteBlob(*db, id)) << "the first row is found and deleted";
  }
  ASSERT_TRUE(db->Close());
  EXPECT_EQ(CheckFilesOfLoneLongValues({Path("lists.db")}), "");
}

// A list's chunks are read in the order of their keys, stepping over the rows
// of other values between them; a list that is not a plain list of sound
// chunks gives what following it item by item gives (the bytes each row
// holds, or nil), and a successful read leaves no error behind.
TEST_F(BlobsTest, ListsReadInKeyOrderGiveWhatTheirItemsHold) {
  auto db = Make("order.db");
  ASSERT_TRUE(db);
  auto chunk = [&](std::vector<uint8_t> bytes) {
    uint32_t id = 0;
    EXPECT_TRUE(db->WriteBlobChunk(bytes.data(), bytes.size(), id));
    return id;
  };
  auto list = [&](const std::vector<std::pair<uint32_t, uint32_t>>& items) {
    std::vector<uint8_t> bytes(items.size() * 8);
    for (size_t i = 0; i < items.size(); ++i) {
      PutU32(&bytes[i * 8], items[i].first);
      PutU32(&bytes[i * 8 + 4], items[i].second);
    }
    uint32_t id = 0;
    EXPECT_TRUE(db->WriteBlobList(bytes.data(), items.size(), id));
    return id;
  };

  // Chunks of 3000 and of 5 bytes, with 0, 1 and 20 rows of other values
  // between them, named in the order written and in reverse.
  for (uint32_t gap : {0u, 1u, 20u}) {
    for (size_t size : {size_t(3000), size_t(5)}) {
      SCOPED_TRACE("gap " + std::to_string(gap) + ", chunks of " + std::to_string(size));
      std::vector<std::pair<uint32_t, uint32_t>> items;
      std::vector<std::vector<uint8_t>> bytes;
      for (int i = 0; i < 40; ++i) {
        bytes.emplace_back(size, uint8_t(i * 11 + gap));
        bytes.back()[0] = uint8_t(i);
        items.emplace_back(chunk(bytes.back()), uint32_t(size));
        for (uint32_t g = 0; g < gap; ++g) chunk({9, 9});
      }
      for (bool reversed : {false, true}) {
        if (reversed) {
          std::reverse(items.begin(), items.end());
          std::reverse(bytes.begin(), bytes.end());
        }
        std::vector<uint8_t> expected;
        for (auto& b : bytes) expected.insert(expected.end(), b.begin(), b.end());
        uint32_t id = list(items);
        db->ClearError();
        auto back = vqdbReadBlob(*db, id);
        ASSERT_TRUE(back) << db->LastError().message;
        EXPECT_TRUE(*back == expected) << reversed;
        EXPECT_EQ(db->LastError().code, 0);
      }
    }
  }

  const uint32_t a = chunk({1, 2, 3}), b = chunk({4, 5, 6, 7, 8}), gone = chunk({6});
  const uint32_t inner = list({{a, 3}});
  ASSERT_TRUE(vqdbDeleteBlob(*db, gone));
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> items;
    bool found;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"a length other than the chunk's", {{a, 3}, {b, 2}}, true, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"a list named with a length", {{inner, 3}, {b, 5}}, true, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"a row that is not there", {{a, 3}, {db->PeekNextRowID() + 100, 3}}, false, {}},
      {"a deleted chunk", {{a, 3}, {gone, 1}}, false, {}},
  };
  // The lists of rows not there are the only faults the checker finds.
  std::string dangling;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t id = list(c.items);
    if (!c.found)
      dangling += std::string(dangling.empty() ? "" : "; ") + "a dangling long-value id " +
                  std::to_string(c.items.back().first) + " in the list of long value " + std::to_string(id);
    db->ClearError();
    auto back = vqdbReadBlob(*db, id);
    ASSERT_EQ(bool(back), c.found);
    if (back) {
      EXPECT_EQ(*back, c.bytes);
    }
    EXPECT_EQ(db->LastError().code, 0);
  }
  ASSERT_TRUE(db->Close());
  EXPECT_EQ(CheckFilesOfLoneLongValues({Path("order.db")}), Path("order.db") + ": " + dangling + "\n");
}

// A long value written under a file size limit: with room for exactly the
// pages it needs it is written and committed, and the file holds no page past
// them; with one page less it fails with the file layer's error, before any
// page reaches the file, and a rollback leaves the file byte for byte as it was.
TEST_F(BlobsTest, ALongValueUnderAFileSizeLimitFitsToThePageOrFailsWhole) {
  {
    auto db = Make("base.db");
    ASSERT_TRUE(db);
    uint8_t small[5000] = {7};
    uint32_t id;
    ASSERT_TRUE(db->WriteBlob(small, sizeof small, id));
    ASSERT_TRUE(db->Close());
  }
  const std::string base = ReadWhole(Path("base.db"));
  std::vector<uint8_t> value(300000);
  std::mt19937 rng(3);
  for (uint8_t& b : value) b = uint8_t(rng());

  // The length the value needs, written without a limit.
  uint32_t id = 0;
  uint64_t needed;
  {
    WriteWhole(Path("free.db"), base);
    auto db = Open("free.db");
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->WriteBlob(value.data(), value.size(), id));
    ASSERT_TRUE(db->Commit());
    needed = kHeaderSize + uint64_t(db->PageCount()) * kPageSize;
    ASSERT_TRUE(db->Close());
    EXPECT_EQ(ReadWhole(Path("free.db")).size(), needed) << "no page left past the last one used";
    ASSERT_GT(needed, base.size() + 32 * kPageSize);
  }

  struct Case {
    const char* name;
    uint64_t limit;
    bool fits;
  };
  for (Case c : {Case{"exact.db", needed, true}, Case{"short.db", needed - kPageSize, false}}) {
    SCOPED_TRACE(c.name);
    WriteWhole(Path(c.name), base);
    auto db = Open(c.name);
    ASSERT_TRUE(db);
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = rlim_t(c.limit);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    uint32_t written = 0;
    const bool wrote = db->WriteBlob(value.data(), value.size(), written);
    const bool committed = wrote && db->Commit();
    const vqdbError error = db->LastError();
    const std::string during = ReadWhole(Path(c.name));
    const bool rolledBack = !wrote && db->Rollback();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    if (c.fits) {
      ASSERT_TRUE(committed) << error.message;
      EXPECT_EQ(written, id);
    } else {
      EXPECT_FALSE(wrote);
      EXPECT_EQ(error.code, kvqdbInternalError);
      EXPECT_NE(error.message.find(strerror(EFBIG)), std::string::npos) << error.message;
      // Only the header words that open a transaction differ before the rollback.
      ASSERT_EQ(during.size(), base.size() + ((c.limit - base.size()) / kPageSize) * kPageSize);
      EXPECT_TRUE(during.compare(kHeaderSize, base.size() - kHeaderSize, base, kHeaderSize) == 0);
      EXPECT_EQ(during.find_first_not_of('\0', base.size()), std::string::npos) << "no page written";
      // The rollback keeps the row ids used up in the header; the pages are the start's.
      ASSERT_TRUE(rolledBack) << db->LastError().message;
      const std::string after = ReadWhole(Path(c.name));
      EXPECT_EQ(after.size(), base.size());
      EXPECT_TRUE(after.compare(kHeaderSize, std::string::npos, base, kHeaderSize) == 0);
    }
    ASSERT_TRUE(db->Close());
    db = Open(c.name);
    ASSERT_TRUE(db);
    auto back = vqdbReadBlob(*db, id);
    EXPECT_EQ(back && *back == value, c.fits);
    ASSERT_TRUE(db->Close());
    EXPECT_EQ(CheckFilesOfLoneLongValues({Path(c.name)}), "");
  }
}

// A table of 2000-byte text keys: four records a leaf and four separators a
// branch page, so a few dozen rows make a tree of three levels.
class DamagedTreeTest : public BlobsTest {
 protected:
  const uint8_t kTextKey[1] = {1};
  std::vector<uint8_t> TextRow(int i) {
    std::string text = std::to_string(1000 + i) + std::string(2000, 't');
    Value values[2];
    values[0].i32 = i;
    values[1].bytes = reinterpret_cast<const uint8_t*>(text.data());
    values[1].length = uint32_t(text.size());
    vqdbFieldDescriptor fields[] = {{0, kTypeLong, 0}, {1, kTypeText, 1}};
    return vqdbBuildRecord(fields, 2, values);
  }
  // The file with the tree; root and the branch pages below it in `inner`.
  void MakeTree(const std::string& name, uint32_t& root, std::vector<uint32_t>& inner) {
    auto db = Make(name);
    ASSERT_TRUE(db);
    ASSERT_TRUE(CreateUserTable(*db, 61, {kTypeLong, kTypeText}, 2));
    const uint8_t keys[] = {1};
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(vqdbInsertRecord(*db, "61", TextRow(i), keys, 1, true));
    root = RootOf(*db, "61");
    PageView top = ViewPage(*db, root);
    ASSERT_EQ(top.type, kBranchPage);
    for (uint32_t child : top.children)
      if (ViewPage(*db, child).type == kBranchPage) inner.push_back(child);
    ASSERT_FALSE(inner.empty()) << "a tree of three levels";
    ASSERT_TRUE(db->Close());
  }
  // Sets the child of the last entry of a branch page in the file.
  void PatchLastChild(const std::string& name, uint32_t page, uint32_t child) {
    std::string bytes = ReadWhole(Path(name));
    size_t base = kHeaderSize + size_t(page) * kPageSize;
    auto* image = reinterpret_cast<uint8_t*>(&bytes[base]);
    size_t last = 0;
    for (EntryWalk walk(image); !walk.AtEnd(); walk.Next()) last = walk.Offset();
    PutU32(image + kPageHeaderSize + last + 8, child);
    WriteWhole(Path(name), bytes);
  }
  // Every operation over the table ends with an engine error, none hangs.
  void ExpectOperationsFail(const std::string& name) {
    auto db = Open(name);
    ASSERT_TRUE(db);
    const uint8_t keys[] = {1};
    auto scan = db->OpenTableCursor("61", nullptr, keys, 1);
    ASSERT_TRUE(scan);
    size_t rows = 0;
    while (scan->Next()) ASSERT_LT(++rows, 1000u);
    EXPECT_TRUE(scan->Failed());
    scan.reset();
    db->ClearError();
    EXPECT_FALSE(vqdbInsertRecord(*db, "61", TextRow(100), keys, 1, true));
    EXPECT_EQ(db->LastError().code, kvqdbInternalError);
    db->Close();
  }
};

TEST_F(DamagedTreeTest, CyclesAndChildrenPastTheEndEndWithAnError) {
  struct Case {
    const char* name;
    int target;  // -1: past the end, 0: the root, 1: the branch page itself
  };
  for (Case c : {Case{"past-end.db", -1}, Case{"two-page-cycle.db", 0}, Case{"self-cycle.db", 1}}) {
    SCOPED_TRACE(c.name);
    uint32_t root;
    std::vector<uint32_t> inner;
    MakeTree(c.name, root, inner);
    uint32_t branch = inner.back();
    uint32_t pages = uint32_t((ReadWhole(Path(c.name)).size() - kHeaderSize) / kPageSize);
    PatchLastChild(c.name, branch, c.target < 0 ? pages + 5 : c.target == 0 ? root : branch);
    ExpectOperationsFail(c.name);
  }
}

}  // namespace blobs_test
