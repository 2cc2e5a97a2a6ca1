// The file format: golden bytes of a new file, keys and records by type, and the
// page checks that keep damaged pages out of the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>

#include "database/engine/DatabaseFile.h"
#include "database/engine/Format.h"
#include "database/engine/Journal.h"
#include "database/engine/Keys.h"
#include "database/engine/Records.h"
#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/MemoryFiles.h"
#include "database/engine/PageTables.h"

namespace format_test {

using namespace vqdb;
using database_test_support::CheckFiles;
using database_test_support::ReadWhole;
using Bytes = std::vector<uint8_t>;

class FormatFileTest : public database_test_support::DatabaseFolderTest {};

// The expected first 24 bytes of a file whose first transaction is still open. Bytes 12 to 15 are
// the flag, stored high byte first, so the 1 in byte 15 is what the commit turns into 0.
const uint8_t kNewHeader[24] = {0xFE, 0xED, 0xDB, 0xDB, 0, 0, 0, 1, 0, 0, 0, 1,
                                0,    0,    0,    1,    0, 0, 0, 1, 0, 0, 0, 0};

// The sequence is create, look, commit, look again. Create leaves a transaction open, and the file
// is read while the database still has it open, so each look sees what has reached the file at
// that moment and not what the engine holds in memory.
TEST_F(FormatFileTest, LowLevelCreateWritesTheHeaderOfAnOpenFirstTransaction) {
  vqdbError error;
  auto db = vqdbFile::Create(Path("new.db"), error);
  ASSERT_TRUE(db) << error.message;
  std::string bytes = ReadWhole(Path("new.db"));
  // The file already has its full length before the commit: 64 header bytes plus one page, whose
  // contents are still zeros.
  ASSERT_EQ(bytes.size(), kHeaderSize + kPageSize);
  EXPECT_EQ(memcmp(bytes.data(), kNewHeader, 24), 0);
  EXPECT_EQ(bytes.substr(24, 40), std::string(40, '\0'));
  EXPECT_EQ(bytes.substr(kHeaderSize), std::string(kPageSize, '\0')) << "the page is written at commit";

  ASSERT_TRUE(db->Commit()) << db->LastError().message;
  bytes = ReadWhole(Path("new.db"));
  EXPECT_EQ(bytes[15], 0) << "flag 0 after commit";
  // The first 18 bytes expected of page 0 once the commit has written it. Before the commit the
  // same place held zeros, so this also shows that the page image goes out with the commit and not
  // with the create.
  const uint8_t page0[18] = {0xBE, 0xEF, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  EXPECT_EQ(memcmp(bytes.data() + kHeaderSize, page0, 18), 0);
  EXPECT_EQ(CheckFiles({Path("new.db")}), "");
  EXPECT_TRUE(db->Close());
}

TEST_F(FormatFileTest, EngineCreateMakesTheCatalogAndThreeSystemLeaves) {
  vqdbError error;
  auto db = page_tables::CreateDatabase(Path("engine.db"), vqdbPosixFileSystem(), error);
  ASSERT_TRUE(db) << error.message;
  ASSERT_TRUE(db->Close());
  std::string bytes = ReadWhole(Path("engine.db"));
  ASSERT_EQ(bytes.size(), kHeaderSize + 4 * kPageSize);
  // Takes an offset from the start of the file, so a field of page n is read at kHeaderSize + n *
  // kPageSize + the field's offset in the page.
  auto at = [&](size_t offset) { return GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset); };
  EXPECT_EQ(at(kHeaderFlag), 0u);
  EXPECT_EQ(at(kHeaderNextRowID), 4u) << "three catalog records took row ids 1 to 3";
  const uint32_t types[4] = {kCatalogLeaf, kDataLeaf, kDataLeaf, kDataLeaf};
  for (uint32_t n = 0; n < 4; ++n) {
    EXPECT_EQ(at(kHeaderSize + n * kPageSize + kPageType), types[n]) << n;
    EXPECT_EQ(at(kHeaderSize + n * kPageSize + kPageTree), n) << "each page is its tree's root";
  }
  // The catalog leaf holds the three records in key order: blob, fields, tables.
  const char* order[3] = {"sys$blob", "sys$fields", "sys$tables"};
  // Root pages in the order of the names above, not of creation: sys$blob has its root on page 3,
  // sys$fields on page 2 and sys$tables on page 1. Page 0 is the catalog leaf itself.
  const uint32_t roots[3] = {3, 2, 1};
  size_t offset = kHeaderSize + kPageHeaderSize;
  for (int i = 0; i < 3; ++i) {
    // An entry starts with its length in two bytes, high byte first, and the length counts the
    // whole entry. A catalog record has 18 bytes before its name, so sys$blob with 8 letters takes
    // 26 bytes and the next record starts 26 bytes on. The casts to uint8_t matter because a plain
    // char may be signed, and a byte above 127 would then spoil the sum.
    size_t length = size_t(uint8_t(bytes[offset])) << 8 | uint8_t(bytes[offset + 1]);
    EXPECT_EQ(bytes.substr(offset + 18, length - 18), order[i]);
    EXPECT_EQ(bytes[offset + 2], 'A');
    EXPECT_EQ(at(offset + 10), roots[i]);
    offset += length;
  }
  EXPECT_EQ(CheckFiles({Path("engine.db")}), "");
}

// ---- Keys ----

Bytes KeyOf(uint8_t type, const Value& v) {
  // Builds the key the long way round, through a stored record: the value goes into a one-column
  // record as column 7, and the key is then taken from that record's bytes. The tests on key order
  // therefore cover the stored form of a value as well as its encoding. The last member of the
  // descriptor is the value's index in the array given to vqdbBuildRecord.
  vqdbFieldDescriptor field{7, type, 0};
  Bytes record = vqdbBuildRecord(&field, 1, &v);
  uint8_t column = 7;
  return RecordKey(record.data(), record.size(), &column, 1);
}

Value Short(int16_t n) {
  Value v;
  v.i16 = n;
  return v;
}
Value Long(int32_t n) {
  Value v;
  v.i32 = n;
  return v;
}
Value Single(float f) {
  Value v;
  v.single = f;
  return v;
}
Value Double(double d) {
  Value v;
  v.dbl = d;
  return v;
}
// The Value only points at the characters, so the string must outlive it; the callers pass
// literals, which do. The length comes from strlen, so a text holding a zero byte would be cut
// there.
Value Text(const char* s) {
  Value v;
  v.bytes = reinterpret_cast<const uint8_t*>(s);
  v.length = uint32_t(strlen(s));
  return v;
}

// Reads the journal back: its header valid with the database length written,
// and the records in order, numbered from first on, record k holding image(k).
template <typename Image>
void ExpectJournalReadsBack(memory_files::MemoryFileSystem& fs, const std::string& path, const JournalHeader& header,
                            uint32_t first, uint32_t records, Image image) {
  // The ASSERT lines leave only this helper when they fail, and the calling test carries on after
  // it. Callers therefore make this their last step for a given journal.
  std::unique_ptr<vqdbFileHandle> file;
  ASSERT_EQ(fs.Open(path, vqdbOpenMode::kReadOnly, file), 0);
  JournalReader reader(*file);
  JournalHeader read;
  bool valid = false;
  ASSERT_EQ(reader.ReadHeader(read, valid), 0);
  ASSERT_TRUE(valid);
  EXPECT_EQ(read.databaseLength, header.databaseLength);
  uint32_t count = 0;
  // The callback has to return an int, so it can use EXPECT but not ASSERT, which returns without
  // a value. The image is looked up by the running count and not by the record's number: with
  // first at 100, the record numbered 103 must hold image(3).
  ASSERT_EQ(reader.ForEachRecord([&](uint32_t number, const uint8_t* got) {
    EXPECT_EQ(number, first + count);
    EXPECT_EQ(Bytes(got, got + kPageSize), image(count));
    ++count;
    return 0;
  }), 0);
  EXPECT_EQ(count, records);
}

// A journal's bytes, checksums included, are what recovery of a journal left by
// an earlier version reads: 17 records (more than the writer gathers for one
// write) come out in order, each in its 8200 bytes, and read back whole.
TEST_F(FormatFileTest, JournalRecordsKeepTheirBytesAndChecksums) {
  memory_files::MemoryFileSystem fs;
  const std::string path = Path("j.db-journal");
  JournalHeader header;
  header.generation = 5;
  header.databaseLength = kHeaderSize + 3 * kPageSize;
  for (size_t i = 0; i < kHeaderSize; ++i) header.databaseHeader[i] = uint8_t(i);
  // A pattern that differs from record to record: each step of page adds 31 to every byte modulo
  // 256, which gives 17 different images for 17 records. Records swapped or written twice would
  // therefore show up in the contents as well as in the numbers.
  auto image = [](uint32_t page) {
    Bytes bytes(kPageSize);
    for (size_t i = 0; i < kPageSize; ++i) bytes[i] = uint8_t(i * 7 + page * 31);
    return bytes;
  };
  constexpr uint32_t kRecords = 17;
  {
    // The writer lives in its own block so that it is gone before the bytes are examined. What the
    // checks below see is what Append and Sync handed to the file system.
    JournalWriter writer(fs, path);
    ASSERT_EQ(writer.Create(header), 0);
    for (uint32_t n = 0; n < kRecords; ++n) ASSERT_EQ(writer.Append(100 + n, image(n).data()), 0);
    ASSERT_EQ(writer.Sync(), 0);
  }
  const Bytes& bytes = fs.Bytes(path);
  // The journal has no padding and no trailer: after the header, record k starts at
  // kJournalHeaderSize + k * kJournalRecordSize. Each record is a 4-byte page number, a 4-byte
  // checksum and the page image, 8200 bytes together.
  ASSERT_EQ(bytes.size(), kJournalHeaderSize + kRecords * kJournalRecordSize);
  EXPECT_EQ(memcmp(bytes.data(), "VQDBJRN1", 8), 0);
  EXPECT_EQ(GetU32(bytes.data() + 8), 5u);
  EXPECT_EQ(GetU32(bytes.data() + 20), kHeaderSize + 3 * kPageSize);
  EXPECT_EQ(GetU32(bytes.data() + 88), 0xE0BD2F8Du) << "header checksum";
  struct Pinned {
    uint32_t index;
    uint32_t checksum;
  };
  // The checksums are written out as literals instead of being computed here. If the algorithm
  // changed in the writer and the reader alike, the read-back at the end would still succeed, and
  // only these numbers would show that existing journals had become unreadable.
  for (Pinned p : {Pinned{0, 0xF0CA7D2Cu}, Pinned{15, 0xE5AD14C9u}, Pinned{16, 0xB368965Cu}}) {
    const uint8_t* record = bytes.data() + kJournalHeaderSize + p.index * kJournalRecordSize;
    EXPECT_EQ(GetU32(record), 100 + p.index);
    EXPECT_EQ(GetU32(record + 4), p.checksum) << "record " << p.index;
    EXPECT_EQ(Bytes(record + 8, record + 8 + kPageSize), image(p.index)) << "record " << p.index;
  }

  ExpectJournalReadsBack(fs, path, header, 100, kRecords, image);
}

// Records gathered around a failed write of their batch all come out whole and
// with their checksums once the write is tried again, whichever of them were
// checked before the failure.
TEST_F(FormatFileTest, JournalRecordsAroundAFailedWriteReadBack) {
  // The totals are 8, 16, 5 and 17 records. The last case passes the number the writer gathers for
  // one write, so a write falls due during the appends that follow the failure as well as at the
  // closing Sync.
  struct Case {
    uint32_t before, after;  // records appended before the failed write, and after it
  };
  for (Case c : {Case{3, 5}, Case{6, 10}, Case{4, 1}, Case{1, 16}}) {
    SCOPED_TRACE(std::to_string(c.before) + " then " + std::to_string(c.after));
    memory_files::MemoryFileSystem fs;
    const std::string path = Path("f.db-journal");
    JournalHeader header;
    header.generation = 9;
    header.databaseLength = kHeaderSize + 40 * kPageSize;
    // i * 13 alone repeats every 256 bytes, which would hide parts of a page landing in each
    // other's place. Adding i >> 9 gives each of the 16 blocks of 512 bytes in a page a different
    // shift, so a piece written at the wrong offset changes the comparison.
    auto image = [](uint32_t page) {
      Bytes bytes(kPageSize);
      for (size_t i = 0; i < kPageSize; ++i) bytes[i] = uint8_t(i * 13 + page * 101 + (i >> 9));
      return bytes;
    };
    const uint32_t total = c.before + c.after;
    {
      JournalWriter writer(fs, path);
      ASSERT_EQ(writer.Create(header), 0);
      for (uint32_t n = 0; n < c.before; ++n) ASSERT_EQ(writer.Append(n, image(n).data()), 0);
      // Event numbers count up over the life of the file system, so the failure is set relative to
      // the current count: it hits the next event, here the first one that Sync causes. Only that
      // one event fails, which is why the second Sync can succeed without failAt being reset.
      fs.failAt = fs.events + 1;
      ASSERT_EQ(writer.Sync(), EIO);
      // The writer must stay usable after the failed Sync and keep what it had gathered. The
      // earlier records are not appended again, yet the read-back expects the numbers to run from
      // 0 without a gap or a repeat.
      for (uint32_t n = c.before; n < total; ++n) ASSERT_EQ(writer.Append(n, image(n).data()), 0);
      ASSERT_EQ(writer.Sync(), 0);
    }
    ExpectJournalReadsBack(fs, path, header, 0, total, image);
  }
}

// Gathered writes land as the same writes one after another would, whatever the
// pieces: empty ones, more than one system call takes, past the end of the file.
TEST_F(FormatFileTest, GatheredWritesLandLikeSuccessiveWrites) {
  struct Case {
    const char* name;
    uint64_t offset;
    std::vector<size_t> sizes;
  };
  const Case cases[] = {
      {"one piece", 0, {100}},
      {"pages", kHeaderSize, {kPageSize, kPageSize, kPageSize}},
      {"a longer run of pages than a write-back gathers", kHeaderSize, std::vector<size_t>(33, kPageSize)},
      {"empty pieces", 3, {0, 5, 0, 0, 7, 0}},
      {"more pieces than one call takes", 1, std::vector<size_t>(1500, 3)},
      {"past the end", 10000, {1, 2}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<vqdbFileHandle> file;
    const std::string path = Path("pieces");
    // The cases share one path, so kCreate has to start from an empty file. The run of 33 pages
    // leaves 64 + 33 * 8192 = 270400 bytes, while the next case expects a file of just 3 + 12 = 15
    // bytes.
    ASSERT_EQ(vqdbPosixFileSystem().Open(path, vqdbOpenMode::kCreate, file), 0) << c.name;
    std::vector<Bytes> buffers;
    std::vector<vqdbFileHandle::Piece> pieces;
    // The file starts empty, so the stretch before the offset is a gap that reads as zeros. In the
    // last case that is 10000 zero bytes followed by the 3 bytes written.
    std::string expected(c.offset, '\0');
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      buffers.emplace_back(c.sizes[i]);
      // The added 1 makes the first byte of the first piece 1 and not 0, so a piece that was
      // skipped does not look like the zeros of a gap. The piece index shifts the pattern, which
      // shows pieces landing in the wrong order.
      for (size_t k = 0; k < c.sizes[i]; ++k) buffers.back()[k] = uint8_t(i * 13 + k + 1);
      expected.append(buffers.back().begin(), buffers.back().end());
    }
    // The pieces hold only pointers, so buffers must stay alive and unchanged until WritePieces
    // returns. For an empty buffer data() may be null, so the writer has to cope with a null
    // pointer of size 0.
    for (const Bytes& b : buffers) pieces.push_back({b.data(), b.size()});
    ASSERT_EQ(file->WritePieces(c.offset, pieces.data(), pieces.size()), 0) << c.name;
    file.reset();
    EXPECT_EQ(ReadWhole(path), expected) << c.name;
  }
}

TEST(FormatKeysTest, ShortsEncodeWithTheTopBitInverted) {
  // The leading 0x01 marks a value that is present; NULL is the single byte 0x00. The two value
  // bytes follow high byte first with the sign bit flipped: -1 is FFFF and becomes 7FFF, 0 becomes
  // 8000 and 1 becomes 8001. A plain byte comparison then puts negative numbers before positive
  // ones.
  EXPECT_EQ(KeyOf(kTypeShort, Short(-1)), (Bytes{0x01, 0x7F, 0xFF}));
  EXPECT_EQ(KeyOf(kTypeShort, Short(0)), (Bytes{0x01, 0x80, 0x00}));
  EXPECT_EQ(KeyOf(kTypeShort, Short(1)), (Bytes{0x01, 0x80, 0x01}));
}

TEST(FormatKeysTest, ValuesOfEachTypeSortBytewiseInTheirNaturalOrder) {
  struct Case {
    const char* what;
    uint8_t type;
    std::vector<Value> ascending;
  };
  Value minLong, maxLong, date1, date2, no, yes;
  minLong.i32 = INT32_MIN;
  maxLong.i32 = INT32_MAX;
  date1.dateTime[0] = 1999, date1.dateTime[1] = 12, date1.dateTime[2] = 31;
  date2.dateTime[0] = 2000, date2.dateTime[1] = 1, date2.dateTime[2] = 1;
  no.boolean = 0;
  yes.boolean = 1;
  const Case cases[] = {
      {"shorts", kTypeShort, {Short(-32768), Short(-1), Short(0), Short(1), Short(32767)}},
      {"longs", kTypeLong, {minLong, Short(0) /* i32 0 */, maxLong}},
      {"singles", kTypeSingle, {Single(-2.0f), Single(-1.0f), Single(-0.5f), Single(0.0f), Single(1.0f), Single(3e30f)}},
      {"doubles", kTypeDouble, {Double(-1e300), Double(-2.0), Double(-1.0), Double(0.0), Double(1.0), Double(INFINITY)}},
      {"text through the collation table", kTypeText, {Text(""), Text("A"), Text("\x80"), Text("a"), Text("B"), Text("b")}},
      {"a prefix first", kTypeText, {Text("ab"), Text("abc"), Text("abd")}},
      {"dates", kTypeDate, {date1, date2}},
      {"booleans", kTypeBoolean, {no, yes}},
  };
  // Comparing each key with the one before it is enough, as a bytewise order is transitive. The
  // NULL check covers the empty text too: an empty text is a value, so its key starts with 0x01
  // and must sort after NULL.
  for (const Case& c : cases) {
    Bytes nullKey = Bytes{0x00};
    Bytes previous;
    for (size_t i = 0; i < c.ascending.size(); ++i) {
      Bytes key = KeyOf(c.type, c.ascending[i]);
      EXPECT_LT(vqdbCompareKeys(nullKey, key), 0) << c.what << ": NULL sorts first";
      if (i) {
        EXPECT_LT(vqdbCompareKeys(previous, key), 0) << c.what << " at " << i;
      }
      previous = key;
    }
  }
}

TEST(FormatKeysTest, KeylessRowIDsSortByTheirReversedBytes) {
  // The key is the row id with its low byte first: 1 gives 01 00 00 00, 2 gives 02 00 00 00 and
  // 256 gives 00 01 00 00. That puts 256 ahead of 1, so walking a keyless table in key order does
  // not follow the row ids' numeric order.
  std::vector<Bytes> keys = {RowIDKey(1), RowIDKey(2), RowIDKey(256)};
  std::sort(keys.begin(), keys.end(), [](const Bytes& a, const Bytes& b) { return vqdbCompareKeys(a, b) < 0; });
  EXPECT_EQ(keys, (std::vector<Bytes>{RowIDKey(256), RowIDKey(1), RowIDKey(2)}));
  EXPECT_EQ(RowIDKey(0x01020304), (Bytes{4, 3, 2, 1}));
}

TEST(FormatKeysTest, CatalogKeysAndPrefixes) {
  const char name[] = "Ab";
  EXPECT_EQ(CatalogKey(reinterpret_cast<const uint8_t*>(name), 2), (Bytes{0x01, 0x01, 0x48, 0x59, 0x00}));
  // The two arguments are not interchangeable: the key comes first and the prefix second. A key
  // that begins with the prefix gives 0 even when it is longer, but a key that ends before the
  // prefix does counts as smaller, so swapping 1 2 3 and 1 2 turns 0 into -1.
  EXPECT_EQ(vqdbCompareKeyPrefix(Bytes{1, 2, 3}, Bytes{1, 2}), 0);
  EXPECT_EQ(vqdbCompareKeyPrefix(Bytes{1, 2}, Bytes{1, 2, 3}), -1);
  EXPECT_EQ(vqdbCompareKeyPrefix(Bytes{1, 3}, Bytes{1, 2, 3}), 1);
  EXPECT_EQ(vqdbCompareKeys(Bytes{1, 2}, Bytes{1, 2}), 0);
}

TEST(FormatKeysTest, KeyPrefixFromValuesMatchesTheRecordsKey) {
  Value values[2] = {Text("Zed"), Short(-5)};
  vqdbFieldDescriptor fields[2] = {{3, kTypeText, 0}, {4, kTypeShort, 1}};
  Bytes record = vqdbBuildRecord(fields, 2, values);
  // The key follows the order of this list and not of the record: the short of column 4 comes
  // first, then the text of column 3. Column 9 has no descriptor and no stored value, so both ways
  // of building the key must add the single NULL byte for it and not leave the part out.
  const uint8_t keyColumns[3] = {4, 3, 9};
  EXPECT_EQ(vqdbBuildKeyPrefix(values, fields, 2, keyColumns, 3), RecordKey(record.data(), record.size(), keyColumns, 3));
  EXPECT_EQ(vqdbBuildKeyPrefix(values, fields, 2, keyColumns, 3).back(), 0x00) << "column 9 is NULL";
}

// The search compares keys with records without building the records' keys: it
// must order every key as the built key does, at every byte of every kind of part.
TEST(FormatKeysTest, ComparingWithARecordOrdersKeysAsItsBuiltKey) {
  Value values[9];
  values[0] = Short(-2);
  values[1].i32 = 0x12345678;
  values[2] = Single(-1.5f);
  values[3] = Double(2.25);
  values[4] = Text("aB\x80");
  values[5].dateTime[0] = 2001, values[5].dateTime[1] = 2, values[5].dateTime[2] = 3;
  values[6].boolean = 1;
  values[7] = Text("");
  values[8].blobID = 77;
  vqdbFieldDescriptor fields[9] = {{1, kTypeShort, 0},  {2, kTypeLong, 1}, {3, kTypeSingle, 2},
                                   {4, kTypeDouble, 3}, {5, kTypeText, 4}, {6, kTypeDate, 5},
                                   {7, kTypeBoolean, 6}, {8, kTypeBinary, 7}, {9, kTypeLongText, 8}};
  Bytes record = vqdbBuildRecord(fields, 9, values);
  const std::vector<Bytes> keyColumnLists = {
      {1}, {2, 1}, {3, 4}, {5, 6, 7}, {8, 9}, {5, 12 /* NULL */, 2}, {12}, {9, 8, 7, 6, 5, 4, 3, 2, 1}};
  for (const Bytes& columns : keyColumnLists) {
    Bytes built = RecordKey(record.data(), record.size(), columns.data(), columns.size());
    // The key itself, each of its prefixes, each with a byte more, and each byte
    // one lower and one higher (cut there and kept whole).
    std::vector<Bytes> probes = {built};
    // i runs up to and including built.size(), so the cuts go from the empty key to the whole key.
    // For column 1 alone, holding -2, the key is 01 7F FE: one copy, four cuts each with and
    // without an extra byte, and three bytes changed two ways in two lengths make 1 + 8 + 12 = 21
    // probes.
    for (size_t i = 0; i <= built.size(); ++i) {
      Bytes prefix(built.begin(), built.begin() + long(i));
      probes.push_back(prefix);
      Bytes longer = prefix;
      longer.push_back(0x00);
      probes.push_back(longer);
      if (i == built.size()) continue;
      for (int delta : {-1, 1}) {
        // A step down from 0x00 or up from 0xFF would wrap to the other end of the range and no
        // longer be the nearest neighbour, so those steps are skipped.
        if ((delta < 0 && built[i] == 0x00) || (delta > 0 && built[i] == 0xFF)) continue;
        Bytes changed = built;
        changed[i] = uint8_t(changed[i] + delta);
        probes.push_back(changed);
        // The shortened copy ends at the changed byte. It checks that the order is settled at that
        // byte even when the probe has nothing after it.
        changed.resize(i + 1);
        probes.push_back(changed);
      }
    }
    for (const Bytes& probe : probes) {
      // The results are compared as numbers and not just by sign, so the direct comparison must
      // return exactly what vqdbCompareKeys returns for the built key.
      EXPECT_EQ(vqdbCompareWithEntryKey(probe, kDataLeaf, record.data(), record.size(), columns.data(), columns.size()),
                vqdbCompareKeys(probe, built))
          << "key columns starting " << int(columns[0]) << ", a probe of " << probe.size() << " bytes";
    }
  }
}

// Seeks compare a key with each entry's key without building the entry's: every
// probe around an entry's key (itself, its prefixes, longer keys, one byte up or
// down anywhere) must order as against the built key, and a filter must match
// exactly the keys that begin with it.
TEST(FormatKeysTest, ComparisonWithAnEntryAgreesWithItsBuiltKey) {
  struct Entry {
    const char* what;
    uint32_t pageType;
    Bytes bytes;
    Bytes keyColumns;
  };
  Value values[4] = {Text("Zed"), Short(-5), Double(-2.5), Long(-70000)};
  vqdbFieldDescriptor fields[4] = {{3, kTypeText, 0}, {4, kTypeShort, 1}, {5, kTypeDouble, 2}, {6, kTypeLong, 3}};
  Bytes record = vqdbBuildRecord(fields, 4, values);
  // vqdbBuildRecord leaves the four row id bytes at offset 6 as zeros. The keyless entry below
  // takes its key from them, so they get four different bytes, and a wrong byte order would show.
  PutU32(record.data() + 6, 0x01020304);
  // A hand-made catalog record: 18 bytes of head, with the name's length at offset 14, and then
  // the name. Its own length field stays 0, which does no harm here because the functions under
  // test are given the size separately.
  Bytes catalog(18, 0);
  PutU32(catalog.data() + 14, 2);
  catalog.push_back('A');
  catalog.push_back('b');
  // A branch entry has 12 bytes of head, ending in the child page, here 9, and the rest is the
  // separator key 01 80 07. Cutting the entry to 12 bytes therefore gives the empty separator used
  // below.
  Bytes branch = {0, 15, kLive, 0, 0, 0, 0, 3, 0, 0, 0, 9, 0x01, 0x80, 0x07};
  // Records led by their Long key column, of either sign.
  vqdbFieldDescriptor leading[2] = {{6, kTypeLong, 0}, {3, kTypeText, 1}};
  Value negative[2] = {Long(-70000), Text("Zed")}, positive[2] = {Long(0x12345678), Text("")};
  const Bytes ledNegative = vqdbBuildRecord(leading, 2, negative), ledPositive = vqdbBuildRecord(leading, 2, positive);
  // Each entry pairs raw bytes with the page type that says where its key lies; the key columns
  // matter only on a data leaf, where an empty list means the row id is the key. The cut record
  // keeps 15 bytes: 10 of head, the column's id and type, and three of the four bytes of its long,
  // so reading the long whole would run past the end.
  const Entry entries[] = {
      {"a short, a text and a NULL", kDataLeaf, record, {4, 3, 9}},
      {"a negative double", kDataLeaf, record, {5}},
      {"a negative long", kDataLeaf, record, {6}},
      {"a long, then a short", kDataLeaf, record, {6, 4}},
      {"a text keyed alone", kDataLeaf, record, {3}},
      {"a keyless table's row id", kDataLeaf, record, {}},
      {"a negative long leading its record", kDataLeaf, ledNegative, {6}},
      {"a positive long leading its record", kDataLeaf, ledPositive, {6}},
      {"a long leading its record, then a text", kDataLeaf, ledPositive, {6, 3}},
      {"a text after a leading long", kDataLeaf, ledNegative, {3}},
      {"a record cut inside its leading long", kDataLeaf, Bytes(ledPositive.begin(), ledPositive.begin() + 15), {6}},
      {"a catalog record's name", kCatalogLeaf, catalog, {}},
      {"a branch entry's separator", kBranchPage, branch, {}},
      {"an empty separator", kBranchPage, Bytes(branch.begin(), branch.begin() + 12), {}},
  };
  for (const Entry& e : entries) {
    const Bytes built = EntryKey(e.pageType, e.bytes.data(), e.bytes.size(), e.keyColumns.data(), e.keyColumns.size());
    // With no key columns the entry's key is its row id, which RecordKey does not supply, so
    // keyless entries are left out of this check.
    if (e.pageType == kDataLeaf && !e.keyColumns.empty())
      EXPECT_EQ(built, RecordKey(e.bytes.data(), e.bytes.size(), e.keyColumns.data(), e.keyColumns.size())) << e.what;
    std::vector<Bytes> probes = {built, Bytes{}, Bytes{0x00}, Bytes{0xFF}};
    for (size_t n = 0; n < built.size(); ++n) probes.push_back(Bytes(built.begin(), built.begin() + long(n)));
    for (uint8_t extra : {0x00, 0xFF}) {
      probes.push_back(built);
      probes.back().push_back(extra);
    }
    for (size_t i = 0; i < built.size(); ++i)
      for (int step : {-1, 1}) {
        Bytes changed = built;
        // Here the step may wrap, 0x00 down to 0xFF or the reverse. That is fine because the
        // expected order comes from comparing with the built key and not from the direction of the
        // step.
        changed[i] = uint8_t(changed[i] + step);
        probes.push_back(changed);
      }
    for (const Bytes& probe : probes) {
      EXPECT_EQ(vqdbCompareWithEntryKey(probe, e.pageType, e.bytes.data(), e.bytes.size(), e.keyColumns.data(),
                                        e.keyColumns.size()),
                vqdbCompareKeys(probe, built))
          << e.what << ", probe of " << probe.size() << " bytes";
      // The arguments are in the opposite order to the check above: the entry comes first as the
      // key and the probe last as the filter. Swapping them would ask whether the filter begins
      // with the entry's key.
      EXPECT_EQ(vqdbCompareEntryKeyPrefix(e.pageType, e.bytes.data(), e.bytes.size(), e.keyColumns.data(),
                                          e.keyColumns.size(), probe),
                vqdbCompareKeyPrefix(built, probe))
          << e.what << ", filter of " << probe.size() << " bytes";
    }
  }
}

// ---- Records ----

TEST(FormatRecordsTest, EveryTypeStoresItsBytes) {
  Value date;
  date.dateTime[0] = 2024, date.dateTime[1] = 2, date.dateTime[2] = 29;
  Value yes;
  yes.boolean = 1;
  Value blob;
  blob.blobID = 0x01020304;
  Value big;
  big.i32 = -2;
  struct Case {
    uint8_t type;
    Value value;
    Bytes stored;  // after the id and type bytes
  };
  const Case cases[] = {
      {kTypeShort, Short(-2), {0xFF, 0xFE}},
      {kTypeLong, big, {0xFF, 0xFF, 0xFF, 0xFE}},
      {kTypeText, Text("hi"), {0, 0, 0, 2, 'h', 'i'}},
      {kTypeSingle, Single(1.0f), {0x3F, 0x80, 0, 0}},
      {kTypeDouble, Double(-2.0), {0xC0, 0, 0, 0, 0, 0, 0, 0}},
      {kTypeDate, date, {0x07, 0xE8, 0, 2, 0, 29}},
      {kTypeTime, date, {0x07, 0xE8, 0, 2, 0, 29}},
      {kTypeBoolean, yes, {1}},
      {kTypeBinary, Text(""), {0, 0, 0, 0}},
      {kTypeLongText, blob, {1, 2, 3, 4}},
      {kTypeLongBinary, blob, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    vqdbFieldDescriptor field{9, c.type, 0};
    Bytes record = vqdbBuildRecord(&field, 1, &c.value);
    // The length byte counts the 10 bytes of head, the column's id and type, and the stored bytes.
    // The text hi is stored as a 4-byte length and 2 letters, so its record is 12 + 6 = 18 bytes
    // long.
    Bytes expected = {0, uint8_t(12 + c.stored.size()), 0, 0, 0, 0, 0, 0, 0, 0, 9, c.type};
    expected.insert(expected.end(), c.stored.begin(), c.stored.end());
    EXPECT_EQ(record, expected) << "type " << int(c.type);

    FoundColumn found;
    ASSERT_TRUE(vqdbFindColumn(record.data(), record.size(), 9, found));
    EXPECT_EQ(found.type, c.type);
    Value back = ColumnValue(found);
    // The value read back is compared through its key, which lets one check serve every type in
    // the table whichever member of Value holds it.
    EXPECT_EQ(KeyOf(c.type, back), KeyOf(c.type, c.value)) << "type " << int(c.type) << " reads back";
  }
}

TEST(FormatRecordsTest, NullColumnsAreAbsent) {
  Value values[2];
  vqdbFieldDescriptor unstorable[2] = {{1, 10, 0}, {2, 19, 1}};  // timestamp and 64-bit: not storable here
  // Both columns vanish from the record, leaving only the 10 bytes of head.
  Bytes record = vqdbBuildRecord(unstorable, 2, values);
  EXPECT_EQ(record.size(), 10u);
  EXPECT_EQ(record[1], 10);
  FoundColumn found;
  // Looking for an absent column succeeds and reports type 0. A caller must therefore test the
  // type before reading a value; the return value alone does not tell NULL from a stored column.
  ASSERT_TRUE(vqdbFindColumn(record.data(), record.size(), 1, found));
  EXPECT_EQ(found.type, 0);
}

// ---- Page checks ----

struct PageBuilder {
  // A page of zeros with only its type set, so it starts as an empty page with a used count of 0.
  // Entries are added exactly as given, without checks, because the tests need malformed ones.
  Bytes image = Bytes(kPageSize, 0);
  explicit PageBuilder(uint32_t type) { PutU32(image.data(), type); }
  // Appends at the current used count and moves it on. Nothing here stops an entry from running
  // past the image, so callers must keep the total within the page.
  PageBuilder& Add(Bytes entry) {
    size_t used = GetU16(image.data() + kPageUsed);
    memcpy(image.data() + kPageHeaderSize + used, entry.data(), entry.size());
    PutU16(image.data() + kPageUsed, uint16_t(used + entry.size()));
    return *this;
  }
  // Overrides the count without touching the entries. A smaller value makes the last entry run
  // past the used area, and a larger one makes the walk read zeros as entries.
  PageBuilder& Used(uint16_t used) {
    PutU16(image.data() + kPageUsed, used);
    return *this;
  }
};

Bytes DataRecord(uint32_t rowID, Bytes columns = {}) {
  // The record's length is written into a single byte with the high byte fixed at 0, so the
  // columns may take at most 245 bytes. The columns are copied in as raw bytes, so they may be
  // damaged on purpose.
  Bytes e = {0, uint8_t(10 + columns.size()), 'A', 0, 0, 1, 0, 0, 0, 0};
  PutU32(e.data() + 6, rowID);
  for (uint8_t b : columns) e.push_back(b);
  return e;
}

TEST(FormatPagesTest, DamagedPagesAreRefused) {
  struct Case {
    const char* what;
    PageBuilder page;
    bool valid;
  };
  // Well-formed entries first, then copies with one field spoiled. This one is 20 bytes long, 18
  // of head and 2 of name, and gives a name length of 2; badName claims 3, which no longer adds up
  // to 20.
  Bytes catalogEntry = {0, 20, 'A', 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 'x', 'y'};
  Bytes badName = catalogEntry;
  badName[17] = 3;
  Bytes branch = {0, 12, 'A', 0, 0, 1, 0, 0, 0, 0, 0, 1};
  Bytes branchPast = branch;
  branchPast[11] = 9;
  Bytes shortEntry = {0, 4, 'A', 0};
  Bytes statusX = DataRecord(1);
  statusX[2] = 'X';
  // In the zero-length case the six used bytes are zeros, so the entry's length reads as 0. A walk
  // that accepted it would stay at the same offset for ever. In the case of an entry running past
  // used, a 10-byte record lies in a used area of 9.
  Case cases[] = {
      {"an empty data leaf", PageBuilder(kDataLeaf), true},
      {"records with columns", PageBuilder(kDataLeaf).Add(DataRecord(1, {1, 2, 0, 5})).Add(DataRecord(2)), true},
      {"a catalog record", PageBuilder(kCatalogLeaf).Add(catalogEntry), true},
      {"a branch entry", PageBuilder(kBranchPage).Add(branch), true},
      {"an unknown page type", PageBuilder(0), false},
      {"used past the data area", PageBuilder(kDataLeaf).Used(8175), false},
      {"an entry shorter than its head", PageBuilder(kDataLeaf).Add(shortEntry), false},
      {"a zero-length entry", PageBuilder(kDataLeaf).Used(6), false},
      {"an entry running past used", PageBuilder(kDataLeaf).Add(DataRecord(1)).Used(9), false},
      {"an unknown status", PageBuilder(kDataLeaf).Add(statusX), false},
      {"a column of an unknown type", PageBuilder(kDataLeaf).Add(DataRecord(1, {1, 4, 0, 0})), false},
      {"a column running past its record", PageBuilder(kDataLeaf).Add(DataRecord(1, {1, 5, 0, 0, 0, 9, 'a'})), false},
      {"a catalog name length that does not add up", PageBuilder(kCatalogLeaf).Add(badName), false},
      {"a branch child past the end", PageBuilder(kBranchPage).Add(branchPast), false},
  };
  for (Case& c : cases) {
    std::string why;
    // The 4 is the number of pages a child may refer to: the branch entry for page 1 passes and
    // the one for page 9 is refused.
    EXPECT_EQ(CheckPage(c.page.image.data(), 4, why), c.valid) << c.what << ": " << why;
  }
}

// The reason a damaged record gives, at the edges of each column's bounds; an
// intact page leaves the offset of each of its entries.
TEST(FormatPagesTest, RecordDamageIsNamedAtTheBounds) {
  // Which of the two reasons is given depends on what is left. If fewer than the two bytes of a
  // column's id and type remain, the record ends inside a column; if the head is there but the
  // type is unknown or the data does not fit, it is the other reason. A text whose 4-byte length
  // is cut counts as the second.
  const std::string inside = "a data record ends inside a column";
  const std::string past = "a data record holds a column of an unknown type or running past its end";
  Bytes tooShort = {0, 9, 'A', 0, 0, 1, 0, 0, 0};
  struct Case {
    const char* what;
    Bytes columns;
    std::string why;
  };
  // The length of FFFFFFFF guards the arithmetic of the bound: added to an offset in 32 bits it
  // would wrap round to a small number and pass. The check has to compare it with the bytes that
  // remain.
  Case cases[] = {
      {"a text filling its record", {1, 5, 0, 0, 0, 2, 'a', 'b'}, ""},
      {"an empty text, then a long", {1, 5, 0, 0, 0, 0, 2, 3, 0, 0, 0, 7}, ""},
      {"a text one byte longer than its record", {1, 5, 0, 0, 0, 3, 'a', 'b'}, past},
      {"a text whose length is cut", {1, 5, 0, 0, 0}, past},
      {"a text length past any page", {1, 14, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, past},
      {"a long one byte short", {1, 3, 0, 0, 0}, past},
      {"an unknown type after a good column", {1, 2, 0, 5, 2, 0}, past},
      {"a column head cut after a good column", {1, 2, 0, 5, 2}, inside},
      {"a lone byte", {7}, inside},
  };
  for (const Case& c : cases) {
    PageBuilder page(kDataLeaf);
    // An intact record always comes first, so the record under test is not at the start of the
    // page. It takes 10 + 4 = 14 bytes, which is why the offsets of a page that passes are 0 and
    // 14, counted from the start of the data area and not of the page.
    page.Add(DataRecord(1, {1, 2, 0, 5})).Add(DataRecord(2, c.columns));
    std::string why;
    std::vector<uint16_t> offsets;
    EXPECT_EQ(CheckPage(page.image.data(), 4, why, &offsets), c.why.empty()) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
    if (c.why.empty()) EXPECT_EQ(offsets, (std::vector<uint16_t>{0, 14})) << c.what;
  }
  PageBuilder page(kDataLeaf);
  page.Add(DataRecord(1)).Add(tooShort);
  std::string why;
  EXPECT_FALSE(CheckPage(page.image.data(), 4, why));
  EXPECT_EQ(why, "a data record is shorter than its row id");
}

// A full leaf of records of one length and one layout (a long, a long, a
// three-byte text), one of them changed: the change is found wherever the record
// lies, including the last ones near the end of the data area, and a record of
// the same length laid out otherwise, or deleted, still passes.
TEST(FormatPagesTest, ADamagedRecordAmongRecordsOfOneLayoutIsFound) {
  const std::string inside = "a data record ends inside a column";
  const std::string past = "a data record holds a column of an unknown type or running past its end";
  // 10 bytes of head and 21 of columns. The first long has its id at offset 10 and its type at 11,
  // the second long starts at 16 with its type at 17, and the text starts at 22 with its type at
  // 23, its length at 24 to 27 and its letters at 28 to 30. The offsets in the cases count on this
  // layout.
  const size_t kRecord = 31;
  struct Case {
    const char* what;
    size_t at;  // offset in the record
    Bytes bytes;
    std::string why;
  };
  // With the text's length at 4 the column would end at 32 in a record of 31. With 2 it ends at 30
  // and leaves one byte, too few for another column's head. The last case puts an empty text, 6
  // bytes with its id, type and length, exactly where the 6 bytes of a long were, so the record
  // stays valid at the same length.
  const Case cases[] = {
      {"an unknown type", 17, {4}, past},
      {"a text longer than its record", 27, {4}, past},
      {"a text one byte shorter than its record", 27, {2}, inside},
      {"an unknown status", 2, {'X'}, "an entry has an unknown status"},
      {"a deleted record", 2, {'D'}, ""},
      {"an empty text where a long was", 16, {2, 5, 0, 0, 0, 0}, ""},
  };
  const Bytes columns = {1, 3, 0, 0, 0, 7, 2, 3, 0, 0, 1, 0, 3, 5, 0, 0, 0, 3, 'r', 'o', 'w'};
  for (const Case& c : cases) {
    for (size_t changed : {size_t(1), size_t(2), size_t(100), size_t(261), size_t(262)}) {
      PageBuilder page(kDataLeaf);
      size_t records = 0;
      for (; (records + 1) * kRecord <= maxRecordBlockLength; ++records) {
        Bytes record = DataRecord(uint32_t(records), columns);
        if (records == changed) std::copy(c.bytes.begin(), c.bytes.end(), record.begin() + long(c.at));
        page.Add(record);
      }
      // Fixes the number of records, so that 261 and 262 in the list above really are the last
      // two. If the page's capacity changed, those places would otherwise stop testing the end of
      // the leaf without notice.
      ASSERT_EQ(records, 263u);
      std::string why;
      std::vector<uint16_t> offsets;
      EXPECT_EQ(CheckPage(page.image.data(), 4, why, &offsets), c.why.empty()) << c.what << " in record " << changed;
      EXPECT_EQ(why, c.why) << c.what << " in record " << changed;
      if (c.why.empty()) {
        ASSERT_EQ(offsets.size(), records) << c.what;
        for (size_t i = 0; i < records; ++i) EXPECT_EQ(offsets[i], i * kRecord) << c.what << " in record " << changed;
      }
    }
  }
  // The layout changes halfway, the length staying: damage in the second half
  // is still found.
  for (bool damaged : {false, true}) {
    PageBuilder page(kDataLeaf);
    for (uint32_t i = 0; i < 200; ++i) {
      Bytes record = DataRecord(i, columns);
      // From record 100 on, the second long becomes an empty text of the same 6 bytes. The damage
      // at record 150 is in the type of the third column, so it is found only if the check does
      // not go on assuming the first half's layout.
      if (i >= 100) std::copy_n(Bytes{2, 5, 0, 0, 0, 0}.begin(), 6, record.begin() + 16);
      if (damaged && i == 150) record[23] = 4;
      page.Add(record);
    }
    std::string why;
    EXPECT_EQ(CheckPage(page.image.data(), 4, why), !damaged) << why;
  }
}

// Leaves of `records` records of one layout laid back to back, one of them (at
// `changed`) edited, and the offsets such a leaf should leave when it passes.
struct RunOfRecords {
  Bytes records;
  size_t length;
  // With deletedEvery at 3 the records 2, 5, 8 and so on are deleted. With 0 none are, and the
  // test for 0 must come first because it also keeps the remainder from dividing by zero.
  RunOfRecords(const Bytes& columns, size_t count, size_t deletedEvery = 0) : length(10 + columns.size()) {
    for (size_t i = 0; i < count; ++i) {
      Bytes record = DataRecord(uint32_t(i), columns);
      if (deletedEvery && i % deletedEvery == deletedEvery - 1) record[2] = kDeleted;
      records.insert(records.end(), record.begin(), record.end());
    }
  }
  PageBuilder Leaf(size_t changed = SIZE_MAX, const std::function<void(Bytes&)>& edit = nullptr) const {
    PageBuilder leaf = PageBuilder(kDataLeaf).Add(records);
    // The default SIZE_MAX means no change. The product wraps, but to a value just below the top
    // of size_t, so it still exceeds the size and the function returns before calling edit, which
    // is null by default.
    if (changed * length >= records.size()) return leaf;
    Bytes record(records.begin() + long(changed * length), records.begin() + long((changed + 1) * length));
    edit(record);
    // An edit that keeps the length is written over the old record in place. One that changes it
    // means the leaf is rebuilt from the records before, the edited one and those after. The edit
    // must also set the record's own length byte, since it is not adjusted here, and the leaf must
    // have room for the growth.
    if (record.size() == length) {
      std::copy(record.begin(), record.end(), leaf.image.begin() + long(kPageHeaderSize + changed * length));
      return leaf;
    }
    Bytes bytes(records.begin(), records.begin() + long(changed * length));
    bytes.insert(bytes.end(), record.begin(), record.end());
    bytes.insert(bytes.end(), records.begin() + long((changed + 1) * length), records.end());
    return PageBuilder(kDataLeaf).Add(bytes);
  }
  std::vector<uint16_t> Offsets(size_t changed = SIZE_MAX, size_t changedLength = 0) const {
    std::vector<uint16_t> offsets;
    // The step after record i uses i's own length, and i is advanced inside the same expression.
    // With length 31, record 1 changed and changedLength 32, the offsets are 0, 31, 63, 94.
    for (size_t i = 0, at = 0; i < records.size() / length; at += i++ == changed ? changedLength : length)
      offsets.push_back(uint16_t(at));
    return offsets;
  }
};

// Records of every length a record can have, from a bare row id to the longest
// whose layout is remembered across a run, each damaged in turn at every place
// in a run of them: the damage is named wherever it lies.
TEST(FormatPagesTest, DamageIsFoundAtEveryPlaceInARunOfEveryLength) {
  const std::string status = "an entry has an unknown status";
  const std::string past = "a data record holds a column of an unknown type or running past its end";
  constexpr size_t kRecords = 75;
  for (size_t length = 10; length <= 64; ++length) {
    // A boolean, a short, or a text filling the record after its row id.
    const size_t rest = length - 10;
    Bytes columns;
    if (rest == 3) columns = {1, kTypeBoolean, 1};
    if (rest == 4) columns = {1, kTypeShort, 0, 5};
    if (rest >= 6) {
      // The text's id, type and length take 6 of the bytes. For a record of 64 bytes the rest is
      // 54 and the text has 48 letters; for one of 16 it is empty.
      columns = {1, kTypeText, 0, 0, 0, uint8_t(rest - 6)};
      columns.resize(rest, 'x');
    }
    if (columns.size() != rest) continue;  // no record has this length
    struct Damage {
      const char* what;
      size_t at;  // the byte changed, in the record
      uint8_t byte;
      std::string why;
    };
    // The offsets are within the record: 2 is the status, 11 the first column's type and 15 the
    // low byte of the text's length. A bare row id has no column, so only its status can be
    // damaged.
    std::vector<Damage> damages = {{"an unknown status", 2, 'X', status}};
    if (rest) damages.push_back({"an unknown type", 11, 4, past});
    if (rest >= 6) damages.push_back({"a text one byte longer than its record", 15, uint8_t(rest - 5), past});
    const RunOfRecords run(columns, kRecords);
    std::string why;
    std::vector<uint16_t> offsets;
    EXPECT_TRUE(CheckPage(run.Leaf().image.data(), 4, why, &offsets)) << length << ": " << why;
    EXPECT_EQ(offsets, run.Offsets()) << length;
    PageBuilder leaf = run.Leaf();
    for (const Damage& d : damages) {
      for (size_t changed = 0; changed < kRecords; ++changed) {
        // One leaf serves every place: the byte is changed, checked and put back. Without the
        // restoring step the next round would have two damaged records and report the earlier one,
        // whatever happened at the new place.
        uint8_t& byte = leaf.image[kPageHeaderSize + changed * length + d.at];
        const uint8_t kept = byte;
        byte = d.byte;
        why.clear();
        EXPECT_FALSE(CheckPage(leaf.image.data(), 4, why)) << d.what << ", length " << length << ", record " << changed;
        EXPECT_EQ(why, d.why) << d.what << ", length " << length << ", record " << changed;
        byte = kept;
      }
    }
  }
}

// A full leaf of one layout, of live records or with every third deleted, with
// one record changed in a way its walk still passes or refuses, at every place:
// records of the other status (one, or all of them), one a byte longer or
// shorter, and damage at the edges of the words a run of records is compared by.
TEST(FormatPagesTest, EveryRecordOfAFullRunIsCheckedOnItsOwnTerms) {
  const std::string inside = "a data record ends inside a column";
  const std::string past = "a data record holds a column of an unknown type or running past its end";
  const Bytes columns = {1, 3, 0, 0, 0, 7, 2, 3, 0, 0, 1, 0, 3, 5, 0, 0, 0, 3, 'r', 'o', 'w'};
  // A full leaf holds 263 records of 31 bytes, so this is 262. They take 8122 bytes, and an edited
  // record of 32 bytes brings that to 8123, which still fits.
  const size_t kRecords = maxRecordBlockLength / 31 - 1;  // room for one longer record
  // Makes an edit that replaces the text: it cuts the record at offset 28, where the letters
  // start, sets the low byte of the text's length and then the record's length. The result is a
  // valid record, of 32 bytes for rows and 30 for ro. Only the pointer is captured, so the
  // argument has to be a literal or outlive the edit.
  auto text = [](const char* row) {
    return [row](Bytes& record) {
      record.resize(28);
      record[27] = uint8_t(strlen(row));
      record.insert(record.end(), row, row + strlen(row));
      record[1] = uint8_t(record.size());
    };
  };
  struct Case {
    const char* what;
    std::function<void(Bytes&)> edit;
    std::string why;
  };
  // Some edits change nothing in some runs: marking a record live alters only the deleted ones,
  // and marking it deleted only the live ones. Setting byte 26 makes the text's length 0x0103, or
  // 259, and setting byte 24 makes it far larger still; in both the low byte keeps its right value
  // of 3, so a check of that byte alone would pass them.
  const Case cases[] = {
      {"a deleted record", [](Bytes& r) { r[2] = kDeleted; }, ""},
      {"a live record", [](Bytes& r) { r[2] = kLive; }, ""},
      {"an unknown status", [](Bytes& r) { r[2] = 'E'; }, "an entry has an unknown status"},
      {"a record a byte longer", text("rows"), ""},
      {"a record a byte shorter", text("ro"), ""},
      {"a record with a byte past its columns",
       [](Bytes& r) {
         r.push_back(0);
         r[1] = 32;
       },
       inside},
      {"a text length's high byte set", [](Bytes& r) { r[24] = 1; }, past},
      {"a text length's third byte set", [](Bytes& r) { r[26] = 1; }, past},
      {"the first column's type unknown", [](Bytes& r) { r[11] = 0; }, past},
  };
  for (size_t deletedEvery : {0, 3}) {
    const RunOfRecords run(columns, kRecords, deletedEvery);
    for (const Case& c : cases) {
      for (size_t changed = 0; changed < kRecords; ++changed) {
        const PageBuilder leaf = run.Leaf(changed, c.edit);
        std::string why;
        std::vector<uint16_t> offsets;
        const char* among = deletedEvery ? " among deleted records" : "";
        EXPECT_EQ(CheckPage(leaf.image.data(), 4, why, &offsets), c.why.empty()) << c.what << " at " << changed << among;
        EXPECT_EQ(why, c.why) << c.what << " at " << changed << among;
        if (c.why.empty()) {
          // The edited record starts where it would in the unchanged run, as the records before it
          // keep their length. Its new length is read from the leaf itself, and the offsets after
          // it are expected to shift by the difference.
          const size_t changedLength = GetU16(leaf.image.data() + kPageHeaderSize + run.Offsets()[changed]);
          EXPECT_EQ(offsets, run.Offsets(changed, changedLength)) << c.what << " at " << changed << among;
        }
      }
    }
  }
  const RunOfRecords run(columns, kRecords);
  // Every record deleted, or every record but one.
  for (size_t live : {size_t(0), size_t(1), size_t(100), kRecords - 1, kRecords}) {
    PageBuilder leaf = run.Leaf();
    // A live index equal to kRecords matches no record, so that round deletes every one. The
    // others leave a single live record at the start, second, in the middle or at the end of the
    // run. The status must not affect the offsets.
    for (size_t i = 0; i < kRecords; ++i)
      if (i != live) leaf.image[kPageHeaderSize + i * run.length + 2] = kDeleted;
    std::string why;
    std::vector<uint16_t> offsets;
    EXPECT_TRUE(CheckPage(leaf.image.data(), 4, why, &offsets)) << live << ": " << why;
    EXPECT_EQ(offsets, run.Offsets()) << live;
  }
}

TEST(FormatPagesTest, HeadersAreCheckedBeforeUse) {
  uint8_t header[kHeaderSize];
  // A default Header encodes to bytes that parse, so each refusal below comes from the single
  // thing changed.
  EncodeHeader(Header(), header);
  Header parsed;
  std::string why;
  EXPECT_TRUE(ParseHeader(header, kHeaderSize, parsed, why));
  // The bytes are good, but the length given is one short of the 64 a header needs, so the refusal
  // must come from the length.
  EXPECT_FALSE(ParseHeader(header, 63, parsed, why));
  header[3] = 0;
  EXPECT_FALSE(ParseHeader(header, kHeaderSize, parsed, why));
  // Encoding afresh undoes the previous damage. Otherwise the parse below would fail because of
  // byte 3 and say nothing about byte 7, which holds 1 in a new file.
  EncodeHeader(Header(), header);
  header[7] = 2;
  EXPECT_FALSE(ParseHeader(header, kHeaderSize, parsed, why));
}

}  // namespace format_test
