// Transactions at page level: commit, rollback back to the exact bytes of the
// transaction's start, what happens without a transaction, pure reads, recovery
// of an interrupted transaction, and the journal and lock rules.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "database/engine/DatabaseFile.h"
#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/Journal.h"
#include "database/engine/MemoryFiles.h"
#include "database/engine/PageTables.h"
#include "database/engine/TableTree.h"

namespace transactions_test {

using namespace vqdb;
using database_test_support::CheckFiles;
using database_test_support::ReadWhole;
using database_test_support::WriteWhole;
using memory_files::MemoryFileSystem;
using page_tables::Content;

// The fixture gives the tests one small committed database and helpers to reopen it, read its
// content and look for its journal. MakeStart and Open take a file system, so a test can run on
// the disk or in a MemoryFileSystem; one that passes its own must pass it to both calls.
class TransactionsTest : public database_test_support::DatabaseFolderTest {
 protected:
  // A committed database with table "t" (rows 1 to 3) at page 4; closed.
  void MakeStart(vqdbFileSystem& fs = vqdbPosixFileSystem()) {
    vqdbError error;
    auto db = page_tables::CreateDatabase(Db(), fs, error);
    ASSERT_TRUE(db) << error.message;
    m_table = page_tables::AddTable(*db, "t");
    // Later code counts on this number: pages 0 to 3 come before the table, a journal image is
    // written for page 4, and a damaged entry is placed by computing page 4's offset.
    ASSERT_EQ(m_table, 4u);
    // The loop's id only forms the value "v1" to "v3"; the row's own id comes from NextRowID.
    // Tests that delete rows 5 and 6 mean those handed-out ids.
    for (uint32_t id : {1, 2, 3}) ASSERT_TRUE(page_tables::InsertRow(*db, m_table, db->NextRowID(), "v" + std::to_string(id)));
    ASSERT_TRUE(db->Close());
  }
  std::string Db() const { return Path("t.db"); }
  // Must stay the database path plus "-journal": the tests look for the engine's journal under
  // this name and plant their own there.
  std::string Journal() const { return Path("t.db-journal"); }
  // Uses EXPECT because an ASSERT macro needs a function returning void. On failure the message is
  // reported and a null pointer is returned, so callers that go on to use the result should check
  // it.
  std::unique_ptr<vqdbFile> Open(vqdbFileSystem& fs = vqdbPosixFileSystem()) {
    vqdbError error;
    auto db = vqdbFile::Open(Db(), error, fs);
    EXPECT_TRUE(db) << error.message;
    return db;
  }
  // Returns a copy of all that ReadContent collects, so two states can be compared with == even
  // after the database they came from is closed.
  Content ContentOf(vqdbFile& db) {
    Content content;
    EXPECT_TRUE(page_tables::ReadContent(db, content)) << db.LastError().message;
    return content;
  }
  // Asks the real disk. Tests that run in a MemoryFileSystem have to use its Has instead.
  bool JournalExists() const { return access(Journal().c_str(), F_OK) == 0; }

  // Root page of "t", set by MakeStart. It also serves as a loop bound: numbers below it are the
  // other pages, 0 to 3.
  uint32_t m_table = 0;
};

TEST_F(TransactionsTest, CommittedRowsAreThereAfterReopening) {
  MakeStart();
  auto db = Open();
  ASSERT_TRUE(page_tables::InsertRow(*db, m_table, db->NextRowID(), "four"));
  uint32_t u = page_tables::AddTable(*db, "u");
  ASSERT_NE(u, kNoPage);
  ASSERT_TRUE(page_tables::InsertRow(*db, u, db->NextRowID(), "in u"));
  ASSERT_TRUE(db->Commit()) << db->LastError().message;
  EXPECT_FALSE(JournalExists());
  // Read through the handle that committed, then compared after reopening, so a difference between
  // the cached pages and the stored ones would show.
  Content expected = ContentOf(*db);
  ASSERT_TRUE(db->Close());
  db = Open();
  EXPECT_EQ(ContentOf(*db), expected);
  EXPECT_EQ(expected["t"].size(), 4u);
  EXPECT_EQ(expected["u"].size(), 1u);
  ASSERT_TRUE(db->Close());
  EXPECT_EQ(CheckFiles({Db()}), "");
}

// Each change is rolled back: the file is then the start's, byte for byte, except
// the header's generation, flag and next row id.
TEST_F(TransactionsTest, RollbackRestoresTheStartExactly) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing. They return void so
    // that ASSERT macros can be used inside them.
    void (*change)(vqdbFile& db, uint32_t table);
  };
  const Case cases[] = {
      {"an insert", [](vqdbFile& db, uint32_t t) { ASSERT_TRUE(page_tables::InsertRow(db, t, db.NextRowID(), "new")); }},
      {"a delete", [](vqdbFile& db, uint32_t t) { ASSERT_TRUE(page_tables::DeleteRow(db, t, 6)); }},
      {"an insert and a delete of one row",
       [](vqdbFile& db, uint32_t t) {
         uint32_t id = db.NextRowID();
         ASSERT_TRUE(page_tables::InsertRow(db, t, id, "brief"));
         ASSERT_TRUE(page_tables::DeleteRow(db, t, id));
       }},
      {"pages added by the transaction",
       [](vqdbFile& db, uint32_t) {
         uint32_t u = page_tables::AddTable(db, "u");
         ASSERT_NE(u, kNoPage);
         ASSERT_TRUE(page_tables::InsertRow(db, u, db.NextRowID(), "x"));
       }},
      {"pages written back before the rollback",
       [](vqdbFile& db, uint32_t t) {
         ASSERT_TRUE(page_tables::DeleteRow(db, t, 5));
         ASSERT_NE(page_tables::AddTable(db, "u"), kNoPage);
         // Puts the changed pages into the file itself, so the rollback has to restore the old
         // bytes there; dropping cached pages would not be enough.
         ASSERT_TRUE(db.FlushPages());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Builds the database anew for each case, since the case before left its header words changed.
    MakeStart();
    std::string start = ReadWhole(Db());
    auto db = Open();
    Content before = ContentOf(*db);
    uint32_t generation = db->Generation();
    uint32_t nextRowID = db->PeekNextRowID();
    c.change(*db, m_table);
    // Taken after the change and before the rollback: ids used by the transaction stay used, so
    // this is the value expected afterwards in memory and in the file.
    uint32_t handedOut = db->PeekNextRowID();
    ASSERT_TRUE(db->Rollback()) << db->LastError().message;
    EXPECT_FALSE(JournalExists());
    EXPECT_EQ(db->Generation(), generation + 1);
    EXPECT_EQ(db->PeekNextRowID(), handedOut) << "row ids are not given back";
    EXPECT_EQ(ContentOf(*db), before);
    ASSERT_TRUE(db->Close());

    std::string after = ReadWhole(Db());
    ASSERT_EQ(after.size(), start.size()) << "the length is restored";
    EXPECT_EQ(after.substr(kHeaderSize), start.substr(kHeaderSize)) << "every page as at the start";
    // Together with the next check this leaves out bytes 8 to 19, the three 4-byte words that may
    // differ: generation, flag and next row id.
    EXPECT_EQ(after.substr(0, 8), start.substr(0, 8));
    EXPECT_EQ(after.substr(20), start.substr(20));
    const uint8_t* header = reinterpret_cast<const uint8_t*>(after.data());
    // The file keeps the number the rolled-back transaction was stamped with, while the open
    // handle had already moved on to generation + 1 for the next one.
    EXPECT_EQ(GetU32(header + kHeaderGeneration), generation);
    EXPECT_EQ(GetU32(header + kHeaderFlag), 0u);
    EXPECT_EQ(GetU32(header + kHeaderNextRowID), handedOut);
    // Equality is allowed because some changes, such as the plain delete, ask for no new row id.
    EXPECT_GE(handedOut, nextRowID);
    EXPECT_EQ(CheckFiles({Db()}), "");
  }
}

TEST_F(TransactionsTest, WithoutATransactionCommitWritesNothingAndRollbackOnlyTheFlag) {
  MemoryFileSystem fs;
  MakeStart(fs);
  auto db = Open(fs);
  // Counted after opening, so that only what Commit and Rollback do themselves is measured.
  long events = fs.events;
  uint32_t generation = db->Generation();
  ASSERT_TRUE(db->Commit());
  EXPECT_EQ(fs.events, events) << "commit without a transaction";
  ASSERT_TRUE(db->Rollback());
  EXPECT_EQ(fs.events, events + 1) << "one write: the flag";
  EXPECT_EQ(db->Generation(), generation + 1);
  EXPECT_EQ(GetU32(fs.Bytes(Db()).data() + kHeaderFlag), 0u);
  // The next transaction stamps with the raised generation.
  ASSERT_TRUE(page_tables::InsertRow(*db, m_table, db->NextRowID(), "n"));
  // Read from the stored bytes while the transaction is still open: the insert began it without an
  // explicit BeginTransaction, and the header words were written at that point, not at commit.
  EXPECT_EQ(GetU32(fs.Bytes(Db()).data() + kHeaderGeneration), generation + 1);
  EXPECT_EQ(GetU32(fs.Bytes(Db()).data() + kHeaderFlag), 1u) << "the header shows the transaction until commit";
  ASSERT_TRUE(db->Close());
  EXPECT_EQ(GetU32(fs.Bytes(Db()).data() + kHeaderFlag), 0u) << "close commits";
  // CheckFiles is given a path on the disk, so the in-memory file is copied out first.
  WriteWhole(Db(), fs.Bytes(Db()));
  EXPECT_EQ(CheckFiles({Db()}), "");
}

TEST_F(TransactionsTest, PureReadsOfOldDeletedRecordsWriteNothing) {
  MakeStart();
  {
    auto db = Open();
    // The deletion is committed by Close, but the record's bytes stay in the leaf. That leftover
    // is what the later reads meet.
    ASSERT_TRUE(page_tables::DeleteRow(*db, m_table, 5));
    ASSERT_TRUE(db->Close());
  }
  std::string before = ReadWhole(Db());
  {
    auto db = Open();
    Content content = ContentOf(*db);
    // The row is hidden from the reader although its entry is still in the page; cleaning it out
    // here would need a transaction and a write.
    EXPECT_EQ(content["t"].count(5), 0u);
    EXPECT_FALSE(db->InTransaction());
    EXPECT_FALSE(JournalExists());
    ASSERT_TRUE(db->Close());
  }
  EXPECT_EQ(ReadWhole(Db()), before) << "a pure read leaves the file byte-identical";
  {
    // Loaded inside a transaction, the leaf sheds the old deleted record.
    auto db = Open();
    // Has to come before GetPage, because old records are shed when a page is loaded inside a
    // transaction.
    ASSERT_TRUE(db->BeginTransaction());
    vqdbRecordTracking* leaf = db->GetPage(m_table);
    ASSERT_TRUE(leaf);
    // Shedding alters the image, so the page must count as changed although no row was touched by
    // the caller.
    EXPECT_TRUE(leaf->Dirty());
    size_t entries = 0;
    for (EntryWalk walk(leaf->Image()); !walk.AtEnd(); walk.Next()) ++entries;
    // Three rows at the start, less row 5. The walk counts entries in the raw image, so a deleted
    // but unshed record would make it 3.
    EXPECT_EQ(entries, 2u);
    db->ReleasePage(leaf);
    ASSERT_TRUE(db->Close());
  }
  EXPECT_EQ(CheckFiles({Db()}), "");
}

// A leaf the cache lets go of and loads again within one transaction keeps the
// rows this transaction deleted; in the next transaction the same load sheds them.
TEST_F(TransactionsTest, ALeafLoadedAgainShedsOnlyRowsOfEarlierTransactions) {
  MakeStart();
  auto db = Open();
  ASSERT_TRUE(db);
  // With room for one page, a released leaf is pushed out by the next pages read, which forces a
  // real reload instead of a cache hit.
  db->SetCacheBound(1);
  // Returns how many entries the leaf's image holds after a forced reload, and reports through
  // dirty whether that load left it changed. It relies on the cache bound of 1 set above.
  auto entriesOfReloadedLeaf = [&](bool& dirty) {
    // The other pages pass through the cache of one page, pushing the leaf out.
    for (int round = 0; round < 3; ++round)
      for (uint32_t number = 0; number < m_table; ++number) {
        vqdbRecordTracking* page = db->GetPage(number);
        EXPECT_TRUE(page) << db->LastError().message;
        // The page must be given back at once; a page still held could not make room for the next
        // one in so small a cache.
        db->ReleasePage(page);
      }
    vqdbRecordTracking* leaf = db->GetPage(m_table);
    EXPECT_TRUE(leaf) << db->LastError().message;
    // The cast keeps both return statements of one type, which a lambda without a declared return
    // type requires.
    if (!leaf) return size_t(0);
    dirty = leaf->Dirty();
    size_t entries = 0;
    for (EntryWalk walk(leaf->Image()); !walk.AtEnd(); walk.Next()) ++entries;
    db->ReleasePage(leaf);
    return entries;
  };
  bool dirty = false;
  ASSERT_TRUE(db->BeginTransaction());
  EXPECT_EQ(entriesOfReloadedLeaf(dirty), 3u);
  ASSERT_TRUE(page_tables::DeleteRow(*db, m_table, 5));
  EXPECT_EQ(entriesOfReloadedLeaf(dirty), 3u) << "a row this transaction deleted stays until it commits";
  ASSERT_TRUE(db->Commit());
  // The new transaction is what matters here: the deletion now belongs to an earlier, committed
  // one, so no rollback can ask for the row again.
  ASSERT_TRUE(db->BeginTransaction());
  EXPECT_EQ(entriesOfReloadedLeaf(dirty), 2u) << "the next transaction's load sheds it";
  // The flag comes from the call just above, as each call overwrites it.
  EXPECT_TRUE(dirty);
  ASSERT_TRUE(db->Commit());
  EXPECT_EQ(ContentOf(*db)["t"].count(5), 0u);
  ASSERT_TRUE(db->Close());
  EXPECT_EQ(CheckFiles({Db()}), "");
}

// A leaf read before the transaction still holds a row deleted earlier; a split
// moves that row to a new page, which sheds it when it is loaded again.
TEST_F(TransactionsTest, ASplitOfALeafReadBeforeTheTransactionShedsOldDeletedRowsLater) {
  MakeStart();
  {
    auto db = Open();
    // Two rows of 2600 bytes still fit beside the three small ones, but leave too little room for
    // the 3000 bytes added later. Ids 100 and 101 lie above the start's ids, which puts them at
    // the end of the leaf.
    for (uint32_t id : {100u, 101u}) ASSERT_TRUE(page_tables::InsertRow(*db, m_table, id, std::string(2600, 'p')));
    ASSERT_TRUE(db->Commit());
    // Deleted in a transaction of its own after the commit, so that to the next session the row is
    // an old deleted one.
    ASSERT_TRUE(page_tables::DeleteRow(*db, m_table, 101));
    ASSERT_TRUE(db->Close());
  }
  auto db = Open();
  ASSERT_TRUE(db);
  vqdbRecordTracking* leaf = db->GetPage(m_table);  // a pure read: nothing shed
  ASSERT_TRUE(leaf);
  db->ReleasePage(leaf);
  // The insert below must be what begins the transaction, with the leaf already cached. A leaf
  // loaded after the beginning would shed row 101 before the split.
  ASSERT_FALSE(db->InTransaction());
  const std::string payload(3000, 'n');
  Value value;
  // Only a pointer is stored, so payload has to live until the record has been built.
  value.bytes = reinterpret_cast<const uint8_t*>(payload.data());
  value.length = uint32_t(payload.size());
  vqdbFieldDescriptor field{1, kTypeBinary, 0};
  ASSERT_TRUE(vqdbInsertRecord(*db, "t", vqdbBuildRecord(&field, 1, &value), nullptr, 0, false))
      << db->LastError().message;
  // The split appends its new page to the file, so the highest page number is the place to look;
  // the type check below confirms that it is a leaf.
  const uint32_t tailPage = db->PageCount() - 1;
  vqdbRecordTracking* tail = db->GetPage(tailPage);
  ASSERT_TRUE(tail);
  ASSERT_EQ(GetU32(tail->Image() + kPageType), kDataLeaf);
  size_t entries = 0;
  for (EntryWalk walk(tail->Image()); !walk.AtEnd(); walk.Next()) ++entries;
  // Row 101 is still among the entries although deleted: the split moves records as they are.
  ASSERT_EQ(entries, 2u) << "rows 100 and 101 moved to a new page";
  db->ReleasePage(tail);
  // Lowered only now; an earlier bound of 1 could have pushed the first leaf out before the split
  // and changed what is being tested.
  db->SetCacheBound(1);
  for (int round = 0; round < 3; ++round)
    for (uint32_t number = 0; number < m_table; ++number) {
      vqdbRecordTracking* page = db->GetPage(number);
      ASSERT_TRUE(page) << db->LastError().message;
      db->ReleasePage(page);
    }
  tail = db->GetPage(tailPage);
  ASSERT_TRUE(tail);
  entries = 0;
  for (EntryWalk walk(tail->Image()); !walk.AtEnd(); walk.Next()) ++entries;
  // Only row 100 is left.
  EXPECT_EQ(entries, 1u) << "loaded again, the new page sheds row 101";
  EXPECT_TRUE(tail->Dirty());
  db->ReleasePage(tail);
  ASSERT_TRUE(db->Close());
  EXPECT_EQ(CheckFiles({Db()}), "");
}

// A new page filled at its making holds its pieces and zeros up to its end, in
// a page object that last held another page's bytes.
TEST_F(TransactionsTest, ANewPageHoldsItsPiecesAndZerosAfterThem) {
  MakeStart();
  auto db = Open();
  ASSERT_TRUE(db);
  // A small bound makes page objects change hands quickly, so the pages made below are likely to
  // get one that held junk.
  db->SetCacheBound(1);
  ASSERT_TRUE(db->BeginTransaction());
  for (int i = 0; i < 4; ++i) {
    vqdbRecordTracking* junk = db->NewPage(kDataLeaf, 70);
    ASSERT_TRUE(junk) << db->LastError().message;
    // Fills the area behind the page header with a nonzero byte, so that anything not cleared on
    // reuse is seen by the count of stray bytes.
    memset(junk->Image() + kPageHeaderSize, 0xAB, maxRecordBlockLength);
    db->ReleasePage(junk);
  }
  // Lengths of 17 and 37 bytes avoid round sizes: joined they give 54 bytes, and the last case
  // takes 15 + 1 = 16. The pieces point into these strings, which therefore must outlive the
  // cases.
  const std::string head = "0123456789abcdefg", tail(37, 'z');
  struct Case {
    std::vector<vqdbFileHandle::Piece> pieces;
    std::string expected;
  } cases[] = {
      {{}, ""},
      {{{head.data(), head.size()}}, head},
      {{{head.data(), head.size()}, {nullptr, 0}, {tail.data(), tail.size()}}, head + tail},
      {{{tail.data(), 15}, {head.data(), 1}}, tail.substr(0, 15) + head.substr(0, 1)},
  };
  for (const Case& c : cases) {
    // Type and tree number differ from those of the junk pages, so a header left over from one of
    // them would be noticed too.
    vqdbRecordTracking* page = db->NewPage(kBranchPage, 71, c.pieces.data(), c.pieces.size());
    ASSERT_TRUE(page) << db->LastError().message;
    const uint8_t* image = page->Image();
    EXPECT_TRUE(page->Dirty());
    EXPECT_EQ(GetU32(image + kPageType), kBranchPage);
    EXPECT_EQ(GetU32(image + kPageTree), 71u);
    // The used length is the sum of the pieces' lengths; a null piece of length 0 adds nothing,
    // and no pieces at all give 0.
    EXPECT_EQ(GetU16(image + kPageUsed), c.expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image + kPageHeaderSize), c.expected.size()), c.expected);
    // Counts wrong bytes instead of expecting on each one, so a failure gives a single message.
    size_t stray = 0;
    for (size_t at = kPageHeaderSize + c.expected.size(); at < kPageSize; ++at) stray += image[at] != 0;
    EXPECT_EQ(stray, 0u) << "bytes left over past " << c.expected.size();
    db->ReleasePage(page);
  }
  // One byte more than a page can take: NewPage has to refuse it with a null result rather than
  // cut it short.
  const std::string tooLong(maxRecordBlockLength + 1, 'x');
  vqdbFileHandle::Piece piece{tooLong.data(), tooLong.size()};
  EXPECT_FALSE(db->NewPage(kDataLeaf, 72, &piece, 1));
  ASSERT_TRUE(db->Rollback());
}

TEST_F(TransactionsTest, AnInterruptedTransactionIsRolledBackAtOpen) {
  MakeStart();
  std::string start = ReadWhole(Db());
  Content before;
  {
    auto db = Open();
    before = ContentOf(*db);
    ASSERT_TRUE(page_tables::DeleteRow(*db, m_table, 6));
    ASSERT_NE(page_tables::AddTable(*db, "u"), kNoPage);
    // Without this the changes might still be only in the cache, and there would be nothing in the
    // file to undo.
    ASSERT_TRUE(db->FlushPages());
    // Dropped without closing: as a killed process leaves it.
  }
  // Destroying the object does not commit, unlike Close, so the journal is still there.
  EXPECT_TRUE(JournalExists());
  // Byte 15 is the last byte of the flag word, where a value of 1 appears because the high byte is
  // stored first.
  EXPECT_EQ(ReadWhole(Db())[15], 1) << "the header shows the open transaction";
  auto db = Open();
  // Checked straight after Open: recovery is part of opening and does not wait for the first read
  // or write.
  EXPECT_FALSE(JournalExists());
  EXPECT_EQ(ContentOf(*db), before);
  ASSERT_TRUE(db->Close());
  // The header is left out, since its generation and next row id may have moved on.
  EXPECT_EQ(ReadWhole(Db()).substr(kHeaderSize), start.substr(kHeaderSize));
  EXPECT_EQ(CheckFiles({Db()}), "");
}

TEST_F(TransactionsTest, AnInterruptedTransactionOfAReadOnlyFileIsRolledBackInTheCache) {
  MakeStart();
  Content before;
  {
    auto db = Open();
    before = ContentOf(*db);
    ASSERT_TRUE(page_tables::DeleteRow(*db, m_table, 6));
    ASSERT_NE(page_tables::AddTable(*db, "u"), kNoPage);
    ASSERT_TRUE(db->FlushPages());
  }
  // The crashed database and its journal are copied into memory, where the file can be marked as
  // read-only.
  MemoryFileSystem fs;
  std::string file = ReadWhole(Db());
  fs.Put(Db(), std::vector<uint8_t>(file.begin(), file.end()));
  std::string journal = ReadWhole(Journal());
  fs.Put(Db() + "-journal", std::vector<uint8_t>(journal.begin(), journal.end()));
  fs.readOnly.insert(Db());
  // Kept to prove that recovery leaves the stored bytes alone.
  std::vector<uint8_t> crashed = fs.Bytes(Db());
  auto db = Open(fs);
  ASSERT_TRUE(db);
  EXPECT_TRUE(db->ReadOnly());
  // The restored pages exist only in memory here. Reading them through a cache of one page checks
  // that they are not lost to the changed versions still in the file.
  db->SetCacheBound(1);
  EXPECT_EQ(ContentOf(*db), before);
  EXPECT_EQ(fs.Bytes(Db()), crashed) << "nothing written";
  // The file itself has not been repaired, so the journal is still needed to roll it back later.
  EXPECT_TRUE(fs.Has(Db() + "-journal"));
  EXPECT_FALSE(page_tables::InsertRow(*db, m_table, 9, "x"));
  EXPECT_EQ(db->LastError().code, kvqdbInternalError);
}

TEST_F(TransactionsTest, AStaleJournalIsRemovedUnapplied) {
  MakeStart();
  std::string start = ReadWhole(Db());
  uint32_t generation = GetU32(reinterpret_cast<const uint8_t*>(start.data()) + kHeaderGeneration);
  {
    // A valid journal of another generation, holding a junk image of page 4.
    JournalWriter writer(vqdbPosixFileSystem(), Journal());
    JournalHeader header;
    header.generation = generation + 7;
    // If this journal were applied, the junk image and this short length would both show in the
    // comparison of the whole file below.
    header.databaseLength = kHeaderSize;
    ASSERT_EQ(writer.Create(header), 0);
    std::vector<uint8_t> junk(kPageSize, 0x5A);
    ASSERT_EQ(writer.Append(4, junk.data()), 0);
    // The writer is then destroyed at the end of the block, before the database is opened.
    ASSERT_EQ(writer.Sync(), 0);
  }
  auto db = Open();
  EXPECT_FALSE(JournalExists());
  ASSERT_TRUE(db->Close());
  EXPECT_EQ(ReadWhole(Db()), start);
  EXPECT_EQ(CheckFiles({Db()}), "");
}

// The header words that open a transaction are not synced before its pages: a
// power loss can keep the pages and lose the words. The journal then lies beside
// the header the transaction began on, and rolls it back as it does beside its
// own; beside a header of any other generation it is stale.
TEST_F(TransactionsTest, AJournalIsRolledBackBesideTheHeaderOfItsTransactionOrOfItsStart) {
  struct Case {
    const char* what;
    bool headerWordsKept;  // the disk holds the words the transaction wrote
    // Used only when the start's header is put back; 0 leaves its generation as it was.
    int generationShift;   // else the start's header, its generation moved by this
    bool rolledBack;
  };
  const Case cases[] = {
      {"the transaction's header words kept", true, 0, true},
      {"the header words lost", false, 0, true},
      {"a header of a later generation", false, 2, false},
      {"a header older than the journal's start", false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeStart();
    std::string start = ReadWhole(Db());
    // The two possible outcomes: before is what a rollback must give, changed is what stays
    // visible when the journal is ignored.
    Content before, changed;
    {
      auto db = Open();
      before = ContentOf(*db);
      ASSERT_TRUE(page_tables::DeleteRow(*db, m_table, 6));
      changed = ContentOf(*db);
      ASSERT_TRUE(db->FlushPages());
      // Dropped without closing; the header is then set as the power loss left it.
    }
    ASSERT_TRUE(JournalExists());
    std::string file = ReadWhole(Db());
    ASSERT_NE(file.substr(kHeaderSize), start.substr(kHeaderSize)) << "the change reached the pages";
    // The start's header comes from a closed file, so its flag is 0. In the case of the lost words
    // the flag therefore cannot be what leads to the rollback.
    std::string header = c.headerWordsKept ? file.substr(0, kHeaderSize) : start.substr(0, kHeaderSize);
    if (!c.headerWordsKept) {
      uint8_t* bytes = reinterpret_cast<uint8_t*>(header.data());
      // The shift is added as an unsigned number and wraps, so -1 lowers the generation by one: 5
      // + 0xFFFFFFFF gives 4.
      PutU32(bytes + kHeaderGeneration, GetU32(bytes + kHeaderGeneration) + uint32_t(c.generationShift));
    }
    WriteWhole(Db(), header + file.substr(kHeaderSize));

    auto db = Open();
    ASSERT_TRUE(db);
    EXPECT_FALSE(JournalExists());
    // The journal is gone in both outcomes, so only the content tells whether it was applied or
    // just removed.
    EXPECT_EQ(ContentOf(*db), c.rolledBack ? before : changed);
    ASSERT_TRUE(db->Close());
    // With an ignored journal the pages keep the flushed deletion, so the comparison with the
    // start holds for rolled-back cases alone.
    if (c.rolledBack) {
      EXPECT_EQ(ReadWhole(Db()).substr(kHeaderSize), start.substr(kHeaderSize)) << "every page as at the start";
      EXPECT_EQ(CheckFiles({Db()}), "");
    }
  }
}

TEST_F(TransactionsTest, CreatingAFileRemovesAJournalLyingThere) {
  MakeStart();
  {
    auto db = Open();
    ASSERT_TRUE(page_tables::DeleteRow(*db, m_table, 6));
    ASSERT_TRUE(db->FlushPages());
  }
  // Makes sure the setup worked; without a leftover journal the rest would prove nothing.
  ASSERT_TRUE(JournalExists());
  vqdbError error;
  auto db = vqdbFile::Create(Db(), error);
  ASSERT_TRUE(db) << error.message;
  ASSERT_TRUE(db->Commit());
  EXPECT_FALSE(JournalExists());
  ASSERT_TRUE(db->Close());
  // A new database is the header and a single page; anything longer would be a remainder of the
  // old file.
  EXPECT_EQ(ReadWhole(Db()).size(), kHeaderSize + kPageSize);
  // Opening again shows that no old page is rolled back into the new file.
  db = Open();
  EXPECT_EQ(db->PageCount(), 1u);
  ASSERT_TRUE(db->Close());
  EXPECT_EQ(CheckFiles({Db()}), "");
}

TEST_F(TransactionsTest, AJournalThatCannotBeCreatedFailsTheChangeAndLeavesTheFile) {
  MemoryFileSystem fs;
  MakeStart(fs);
  std::vector<uint8_t> start = fs.Bytes(Db());
  // Lets the database be opened normally and makes only the creation of the journal fail, which
  // happens when the first change begins its transaction.
  fs.refuseCreate.insert(Journal());
  auto db = Open(fs);
  EXPECT_FALSE(page_tables::InsertRow(*db, m_table, db->NextRowID(), "x"));
  EXPECT_EQ(db->LastError().code, kvqdbInternalError);
  EXPECT_NE(db->LastError().message.find("journal"), std::string::npos) << db->LastError().message;
  // The failed beginning must leave no half-open transaction, and the next check shows that not
  // even the header words were written.
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(fs.Bytes(Db()), start);
  EXPECT_FALSE(fs.Has(Journal()));
}

TEST_F(TransactionsTest, ASecondWriterFindsTheLockEvenAfterTheHolderClosedAnotherDescriptor) {
  MakeStart();
  auto db = Open();
  // A second descriptor of the same file in the same process. Closing it drops the POSIX record
  // locks the process holds on the file, whichever descriptor took them.
  int other = open(Db().c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  close(other);  // a record lock would be gone now; the database's lock is not
  // The child opens the file anew while the parent still holds it; the parent waits for the child
  // before closing, so the lock is in place for the whole attempt.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    vqdbError error;
    auto second = vqdbFile::Open(Db(), error);
    // _exit skips destructors and test teardown, which in the child would act on the parent's
    // database and folder. The status is 0 only if opening was refused with the expected message.
    _exit(!second && error.message.find("another process") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(db->Close());
  // The old object is released before Open runs, so the test does not compete with its own lock.
  db.reset();
  db = Open();
  ASSERT_TRUE(db);
  ASSERT_TRUE(page_tables::InsertRow(*db, m_table, db->NextRowID(), "after the lock"));
  ASSERT_TRUE(db->Close());
  EXPECT_EQ(CheckFiles({Db()}), "");
}

TEST_F(TransactionsTest, AForeignFileLeftInsideATransactionIsRecoveredWithoutAJournal) {
  std::string script = std::string(VQ_DB_CHECKER);
  // Takes the folder of the checker and looks for the script beside it: "/a/check.py" becomes
  // "/a/make_foreign.py".
  script = script.substr(0, script.rfind('/')) + "/make_foreign.py";
  ASSERT_EQ(system(("python3 " + script + " " + Db()).c_str()), 0);
  EXPECT_EQ(CheckFiles({Db()}, true), "") << "the fixture follows the layout";
  auto db = Open();
  ASSERT_TRUE(db);
  Content content = ContentOf(*db);
  std::map<uint32_t, std::string> expected;
  for (uint32_t id = 1; id <= 6; ++id) expected[id] = "row" + std::to_string(id);
  EXPECT_EQ(content["t"], expected) << "committed rows stay reachable, the uncommitted ones are gone";
  EXPECT_EQ(db->Generation(), 6u);
  ASSERT_TRUE(db->Close());
  // The last byte of the flag word is 0 again: the recovery was completed in the file, not just in
  // memory.
  EXPECT_EQ(ReadWhole(Db())[15], 0);
  EXPECT_EQ(CheckFiles({Db()}), "");

  ASSERT_EQ(system(("python3 " + script + " " + Db() + " --bad-separator").c_str()), 0);
  vqdbError error;
  // A file that recovery cannot handle gives a null result and an error, not a partly opened
  // database.
  EXPECT_FALSE(vqdbFile::Open(Db(), error));
  EXPECT_EQ(error.code, kvqdbInternalError);
  EXPECT_EQ(ReadWhole(Db())[15], 1) << "a refused file is left as it was";
}

TEST_F(TransactionsTest, PagesPastTheEndOrDamagedCannotBeGot) {
  MakeStart();
  std::string bytes = ReadWhole(Db());
  // Page 4's first entry claims 4 bytes: shorter than its head.
  bytes[kHeaderSize + 4 * kPageSize + kPageHeaderSize] = 0;
  // With the 0 before it this forms a 16-bit length, high byte first: 0 * 256 + 4 = 4.
  bytes[kHeaderSize + 4 * kPageSize + kPageHeaderSize + 1] = 4;
  WriteWhole(Db(), bytes);
  auto db = Open();
  // The start has five pages, 0 to 4, so 5 is the first number past the end.
  EXPECT_FALSE(db->GetPage(5));
  EXPECT_EQ(db->LastError().code, kvqdbInternalError);
  // The damage is found when the page is loaded; opening the database succeeded in spite of it.
  EXPECT_FALSE(db->GetPage(4));
  EXPECT_NE(db->LastError().message.find("page 4"), std::string::npos);
  // The two failures before must not spoil the handle for intact pages.
  EXPECT_TRUE(db->GetPage(3));
}

TEST_F(TransactionsTest, AScanOfManyPagesKeepsTheCacheBounded) {
  MemoryFileSystem fs;
  MakeStart(fs);
  auto db = Open(fs);
  db->SetCacheBound(16);
  std::vector<uint32_t> tables;
  for (int i = 0; i < 64; ++i) {
    uint32_t t = page_tables::AddTable(*db, "s" + std::to_string(i));
    ASSERT_NE(t, kNoPage);
    // Large rows give the tables' pages bytes that differ from one another; the letter repeats
    // after 26 tables, so table 27 holds 'b' again.
    ASSERT_TRUE(page_tables::InsertRow(*db, t, db->NextRowID(), std::string(3000, 'a' + i % 26)));
    tables.push_back(t);
    // One above the bound of 16 is accepted.
    EXPECT_LE(db->CachedPages(), 17u) << "dirty pages leave through the journal rule too";
  }
  ASSERT_TRUE(db->Commit()) << db->LastError().message;
  Content content = ContentOf(*db);
  // The 64 tables added here, "t", and the three that CreateDatabase brings along.
  EXPECT_EQ(content.size(), 68u);
  for (int round = 0; round < 4; ++round)
    for (uint32_t t : tables) {
      vqdbRecordTracking* page = db->GetPage(t);
      ASSERT_TRUE(page);
      db->ReleasePage(page);
      EXPECT_LE(db->CachedPages(), 17u);
    }
  ASSERT_TRUE(db->Close());
  db = Open(fs);
  EXPECT_EQ(ContentOf(*db), content);
  WriteWhole(Db(), fs.Bytes(Db()));
  EXPECT_EQ(CheckFiles({Db()}), "");
}

// Pages appended in turn leave a small cache in gathered writes, all but the
// first ahead of their turn, and stay cached until then: one of them changed
// after its write is written again, and a power loss at any write or sync
// leaves the start or the commit.
TEST_F(TransactionsTest, PagesWrittenAheadOfTheirTurnKeepLaterChanges) {
  MemoryFileSystem base;
  MakeStart(base);
  // Copies the current bytes of each file into a fresh file system, so that each run begins from
  // the same state and no crash affects the next.
  auto copyOf = [](MemoryFileSystem& fs) {
    auto copy = std::make_unique<MemoryFileSystem>();
    for (auto& [path, file] : fs.names) copy->Put(path, file->current);
    return copy;
  };
  uint32_t first;
  Content start;
  {
    auto db = Open(base);
    // The number the first appended page will get; the page at index i is then first + i.
    first = db->PageCount();
    start = ContentOf(*db);
  }
  // The appended pages carry a mark as their tree number; one changes its mark
  // once it is clean again, and a row goes into t.
  constexpr uint32_t kAppended = 40, kChanged = 26, kChangedAfter = 30;
  std::vector<uint32_t> marks;
  // The expected marks in page order: 1000 + i, except that index 26 has 5000 in place of 1026.
  for (uint32_t i = 0; i < kAppended; ++i) marks.push_back(i == kChanged ? 5000 : 1000 + i);
  // Does the whole workload and returns false at the first failure instead of asserting, because
  // under a simulated power loss failing is expected. changedWhenClean may be null when the caller
  // does not want that answer.
  auto run = [&](vqdbFile& db, bool* changedWhenClean) {
    db.SetCacheBound(8);
    for (uint32_t i = 0; i < kAppended; ++i) {
      vqdbRecordTracking* page = db.NewPage(kDataLeaf, 1000 + i);
      if (!page) return false;
      db.ReleasePage(page);
      // After page 30 is appended the run goes back to page 26: old enough to have been written in
      // a gathered write, recent enough to be still cached.
      if (i != kChangedAfter) continue;
      page = db.GetPage(first + kChanged);
      if (!page) return false;
      // Has to be read before MarkDirty, which would hide whether the page had been written
      // already.
      if (changedWhenClean) *changedWhenClean = !page->Dirty();
      // Comes before the image is altered, and the mark is changed only if it succeeds.
      bool marked = db.MarkDirty(page, false);
      if (marked) PutU32(page->Image() + kPageTree, 5000);
      db.ReleasePage(page);
      if (!marked || !page_tables::InsertRow(db, m_table, db.NextRowID(), "later")) return false;
    }
    return db.Commit();
  };
  auto marksOf = [&](vqdbFile& db) {
    std::vector<uint32_t> found;
    for (uint32_t n = first; n < db.PageCount(); ++n) {
      vqdbRecordTracking* page = db.GetPage(n);
      // A page that cannot be read gives 0, which equals none of the expected marks and so fails
      // the comparison.
      found.push_back(page ? GetU32(page->Image() + kPageTree) : 0);
      db.ReleasePage(page);
    }
    return found;
  };

  auto clean = copyOf(base);
  Content committed;
  long events;
  {
    auto db = Open(*clean);
    // Taken after opening, to match the crash loop, which also counts from there.
    long before = clean->events;
    bool changedWhenClean = false;
    ASSERT_TRUE(run(*db, &changedWhenClean)) << db->LastError().message;
    // The number of points at which the loop below can cut the power.
    events = clean->events - before;
    EXPECT_TRUE(changedWhenClean) << "the changed page was still waiting for its write";
    committed = ContentOf(*db);
    ASSERT_TRUE(db->Close());
    db = Open(*clean);
    // Read after reopening, so the later change to page 26 must have reached the file and not just
    // the cache.
    EXPECT_EQ(marksOf(*db), marks);
    EXPECT_EQ(ContentOf(*db), committed);
    EXPECT_EQ(committed["t"].size(), start["t"].size() + 1);
  }
  for (long k = 1; k <= events; ++k) {
    SCOPED_TRACE("power lost at event " + std::to_string(k));
    auto fs = copyOf(base);
    // Seeding with k makes the random choices of this crash repeatable, so a failing event can be
    // run again.
    fs->rng.seed(uint32_t(k));
    {
      auto db = Open(*fs);
      // Set after Open, so event k is the k-th of the workload and not one of the opening.
      fs->crashAt = fs->events + k;
      // The result is ignored: it tells whether an error was noticed, while only what can be
      // recovered afterwards counts.
      run(*db, nullptr);
    }
    // Guards the loop itself: had the run made fewer events than the clean one, no power loss
    // would have been tested.
    ASSERT_TRUE(fs->crashed);
    auto disk = fs->AfterCrash();
    auto db = Open(*disk);
    ASSERT_TRUE(db);
    Content found = ContentOf(*db);
    // Both outcomes are allowed, since the crash may fall on either side of the commit; a mixture
    // fails the comparison with committed.
    if (found == start) {
      // The appended pages must be gone as well, which the content alone would not show because
      // they belong to no table.
      EXPECT_EQ(db->PageCount(), first);
    } else {
      EXPECT_EQ(found, committed);
      EXPECT_EQ(marksOf(*db), marks);
    }
  }
}

}  // namespace transactions_test
