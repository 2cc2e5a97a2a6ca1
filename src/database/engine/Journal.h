// The rollback journal kept beside a database ("<database>-journal") while a
// transaction changes it. Its layout is this engine's own:
//
//   header, 92 bytes:  "VQDBJRN1" | generation u32 | page size u32 (8192) |
//                      database length u64 | the database's 64-byte header as at
//                      the transaction's start | checksum u32 of the 88 bytes before
//   records, 8200 bytes each:  page number u32 | checksum u32 | the page's 8192
//                      bytes as at the transaction's start
//
// All numbers big-endian. A checksum covers the generation too, so bytes left from
// another transaction's journal never pass. A record whose checksum fails ends the
// journal: it was being written when the process stopped, so its page had not yet
// been overwritten (a before-image reaches stable storage before its page is).
// The generation is what the database header's generation field holds once the
// transaction began; the saved header holds the one before. A journal whose
// generation is neither the database header's nor the one it began on is stale.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/engine/FileLayer.h"
#include "database/engine/Format.h"

namespace vqdb {

constexpr size_t kJournalHeaderSize = 92;
constexpr size_t kJournalRecordSize = 8 + kPageSize;

struct JournalHeader {
  uint32_t generation = 0;
  uint64_t databaseLength = 0;
  uint8_t databaseHeader[kHeaderSize] = {};
};

// The journal being written by an open transaction.
class JournalWriter {
 public:
  JournalWriter(vqdbFileSystem& fs, std::string path) : m_fs(fs), m_path(std::move(path)) {}
  // Creates the file (replacing any other) and writes its header. errno on failure,
  // the file then removed again as far as possible.
  int Create(const JournalHeader& header);
  // Appends a page's before-image (unsynced). Records are gathered and written
  // kBatchRecords at a time, the rest by Sync: a before-image has to be on disk
  // only before its page is overwritten, which follows a Sync.
  int Append(uint32_t pageNumber, const uint8_t* image);
  // Writes the gathered records and makes them durable, and the file's folder
  // entry when it is new.
  int Sync();
  bool NeedsSync() const { return m_unsynced || !m_folderSynced; }
  // The commit point: zeroes the header and syncs, so the journal can never be
  // applied again. On failure the header is written back as far as possible, so
  // that a reopen still rolls the transaction back.
  int Invalidate();
  // Removes the invalidated file; a removal lost to a crash leaves a journal that
  // is no longer valid, so failures are of no consequence.
  void Remove();
  const std::string& Path() const { return m_path; }

 private:
  // Fills in the gathered records' checksums and writes them after the last
  // written one.
  int WriteBatch();

  vqdbFileSystem& m_fs;
  std::string m_path;
  std::unique_ptr<vqdbFileHandle> m_file;
  uint8_t m_header[kJournalHeaderSize] = {};
  // A multiple of the three records whose checksums are computed together.
  static constexpr size_t kBatchRecords = 15;
  std::unique_ptr<uint8_t[]> m_batch;  // records appended but not yet written
  size_t m_batched = 0;
  size_t m_sealed = 0;  // of the gathered records, those with their checksums filled in
  uint32_t m_generation = 0;
  uint64_t m_end = 0;
  bool m_unsynced = false;
  bool m_folderSynced = false;
};

// Reading a journal back. ReadHeader answers false when the file is too short or
// its header fails its checksum (a journal that never became valid).
class JournalReader {
 public:
  explicit JournalReader(vqdbFileHandle& file) : m_file(file) {}
  int ReadHeader(JournalHeader& out, bool& valid);
  // For the writer's own rollback, which knows the header: records of this
  // generation count whatever the header now holds.
  void SetGeneration(uint32_t generation) { m_generation = generation; }
  // Calls visit for every record up to the first torn or foreign one; stops early
  // with visit's non-zero answer (an errno). I/O errors answer their errno.
  int ForEachRecord(const std::function<int(uint32_t pageNumber, const uint8_t* image)>& visit);

 private:
  vqdbFileHandle& m_file;
  uint32_t m_generation = 0;
};

}  // namespace vqdb
