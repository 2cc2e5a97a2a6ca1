// Writing and reading the rollback journal.
#include "database/engine/Journal.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "database/engine/PageBytes.h"

namespace vqdb {

namespace {

const char kJournalMagic[8] = {'V', 'Q', 'D', 'B', 'J', 'R', 'N', '1'};

constexpr uint32_t kFnvPrime = 16777619u;

// FNV-1a over the bytes, seeded with the generation.
uint32_t Checksum(uint32_t generation, const uint8_t* a, size_t an, const uint8_t* b = nullptr, size_t bn = 0) {
  uint32_t h = 2166136261u ^ generation;
  h *= kFnvPrime;
  for (size_t i = 0; i < an; ++i) h = (h ^ a[i]) * kFnvPrime;
  for (size_t i = 0; i < bn; ++i) h = (h ^ b[i]) * kFnvPrime;
  return h;
}

// A record's checksum covers its page number and image, around the word that
// holds it.
void SealRecord(uint32_t generation, uint8_t* record) {
  PutU32(record + 4, Checksum(generation, record, 4, record + 8, kPageSize));
}

// Seals three consecutive records at once, with the values SealRecord gives.
// Each byte of a checksum waits for the multiplication of the byte before it,
// so one checksum at a time leaves the processor idle most of the time; three
// interleaved take little more than one. Three is the most whose running
// values and pointer stay in the registers of a 32-bit build, and eight bytes
// of each a turn leave few turns to count and branch.
void SealThreeRecords(uint32_t generation, uint8_t* first) {
  constexpr size_t kStride = kJournalRecordSize;
  static_assert(kPageSize % 8 == 0, "a page image is a whole number of turns");
  uint32_t a = Checksum(generation, first, 4);
  uint32_t b = Checksum(generation, first + kStride, 4);
  uint32_t c = Checksum(generation, first + 2 * kStride, 4);
  const uint8_t* p = first + 8;
  for (const uint8_t* end = p + kPageSize; p != end; p += 8) {
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      a = (a ^ p[k]) * kFnvPrime;
      b = (b ^ p[kStride + k]) * kFnvPrime;
      c = (c ^ p[2 * kStride + k]) * kFnvPrime;
    }
  }
  PutU32(first + 4, a);
  PutU32(first + kStride + 4, b);
  PutU32(first + 2 * kStride + 4, c);
}

void EncodeJournalHeader(const JournalHeader& h, uint8_t out[kJournalHeaderSize]) {
  memcpy(out, kJournalMagic, 8);
  PutU32(out + 8, h.generation);
  PutU32(out + 12, uint32_t(kPageSize));
  PutU32(out + 16, uint32_t(h.databaseLength >> 32));
  PutU32(out + 20, uint32_t(h.databaseLength));
  memcpy(out + 24, h.databaseHeader, kHeaderSize);
  PutU32(out + 88, Checksum(h.generation, out, 88));
}

}  // namespace

int JournalWriter::Create(const JournalHeader& header) {
  m_folderSynced = false;
  int rc = m_fs.Open(m_path, vqdbOpenMode::kCreate, m_file);
  if (rc) return rc;
  EncodeJournalHeader(header, m_header);
  rc = m_file->Write(0, m_header, sizeof m_header);
  if (rc) {
    m_file.reset();
    m_fs.Remove(m_path);
    return rc;
  }
  m_generation = header.generation;
  m_end = kJournalHeaderSize;
  m_unsynced = true;
  return 0;
}

int JournalWriter::Append(uint32_t pageNumber, const uint8_t* image) {
  // One batch buffer for the whole transaction: a rewrite journals every page it
  // touches, and a write per record cost more than its bytes. Left unfilled:
  // every byte of a record is set before the record is written, and zeroing
  // the whole buffer cost a small transaction more than its own records.
  if (!m_batch) m_batch.reset(new uint8_t[kBatchRecords * kJournalRecordSize]);
  if (m_batched == kBatchRecords) {
    if (int rc = WriteBatch()) return rc;
  }
  // The checksum is filled in when the batch is written.
  uint8_t* record = m_batch.get() + m_batched * kJournalRecordSize;
  PutU32(record, pageNumber);
  CopyBytes(record + 8, image, kPageSize);
  ++m_batched;
  m_unsynced = true;
  return 0;
}

int JournalWriter::WriteBatch() {
  if (m_batched == 0) return 0;
  size_t i = m_sealed;
  for (; i + 3 <= m_batched; i += 3) SealThreeRecords(m_generation, m_batch.get() + i * kJournalRecordSize);
  for (; i < m_batched; ++i) SealRecord(m_generation, m_batch.get() + i * kJournalRecordSize);
  m_sealed = m_batched;
  // A failed write keeps the batch and leaves m_end where it was: the next try
  // writes over its remains.
  if (int rc = m_file->Write(m_end, m_batch.get(), m_batched * kJournalRecordSize)) return rc;
  m_end += m_batched * kJournalRecordSize;
  m_batched = m_sealed = 0;
  return 0;
}

int JournalWriter::Sync() {
  if (int rc = WriteBatch()) return rc;
  if (m_unsynced) {
    if (int rc = m_file->Sync()) return rc;
    m_unsynced = false;
  }
  if (!m_folderSynced) {
    if (int rc = m_fs.SyncFolderOf(m_path)) return rc;
    m_folderSynced = true;
  }
  return 0;
}

int JournalWriter::Invalidate() {
  if (int rc = Sync()) return rc;  // the folder entry too: its removal below may be lost
  uint8_t zeros[kJournalHeaderSize] = {};
  int rc = m_file->Write(0, zeros, sizeof zeros);
  if (!rc) rc = m_file->Sync();
  if (rc && !m_file->Write(0, m_header, sizeof m_header)) m_file->Sync();
  return rc;
}

void JournalWriter::Remove() {
  m_file.reset();
  m_fs.Remove(m_path);
}

int JournalReader::ReadHeader(JournalHeader& out, bool& valid) {
  valid = false;
  uint8_t bytes[kJournalHeaderSize];
  size_t got;
  if (int rc = m_file.Read(0, bytes, sizeof bytes, got)) return rc;
  if (got < sizeof bytes || memcmp(bytes, kJournalMagic, 8) != 0 || GetU32(bytes + 12) != kPageSize) return 0;
  uint32_t generation = GetU32(bytes + 8);
  if (GetU32(bytes + 88) != Checksum(generation, bytes, 88)) return 0;
  out.generation = generation;
  out.databaseLength = uint64_t(GetU32(bytes + 16)) << 32 | GetU32(bytes + 20);
  memcpy(out.databaseHeader, bytes + 24, kHeaderSize);
  m_generation = generation;
  valid = true;
  return 0;
}

int JournalReader::ForEachRecord(const std::function<int(uint32_t, const uint8_t*)>& visit) {
  std::vector<uint8_t> record(kJournalRecordSize);
  for (uint64_t offset = kJournalHeaderSize;; offset += kJournalRecordSize) {
    size_t got;
    if (int rc = m_file.Read(offset, record.data(), record.size(), got)) return rc;
    if (got < record.size()) return 0;
    const uint8_t* image = record.data() + 8;
    if (GetU32(record.data() + 4) != Checksum(m_generation, record.data(), 4, image, kPageSize)) return 0;
    if (int rc = visit(GetU32(record.data()), image)) return rc;
  }
}

}  // namespace vqdb
