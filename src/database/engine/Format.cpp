// Header parsing and page checks: every length and offset taken from the file is
// read through the bounds-checked reader and checked before the engine uses it.
#include "database/engine/Format.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "runtime/support/ByteReader.h"

namespace vqdb {

bool ParseHeader(const uint8_t* bytes, size_t n, Header& out, std::string& why) {
  ByteReader r(bytes, n);
  if (!r.ReadU32BE(out.magic) || !r.ReadU32BE(out.version) || !r.ReadU32BE(out.generation) ||
      !r.ReadU32BE(out.flag) || !r.ReadU32BE(out.nextRowID) || !r.ReadU32BE(out.catalogRoot) ||
      n < kHeaderSize) {
    why = "the file is shorter than its header";
    return false;
  }
  if (out.magic != kMagic) {
    why = "the file is not a database (bad magic)";
    return false;
  }
  if (out.version != kVersion) {
    why = "the database has an unknown version";
    return false;
  }
  return true;
}

void EncodeHeader(const Header& header, uint8_t out[kHeaderSize]) {
  memset(out, 0, kHeaderSize);
  PutU32(out + kHeaderMagic, header.magic);
  PutU32(out + kHeaderVersion, header.version);
  PutU32(out + kHeaderGeneration, header.generation);
  PutU32(out + kHeaderFlag, header.flag);
  PutU32(out + kHeaderNextRowID, header.nextRowID);
  PutU32(out + kHeaderCatalogRoot, header.catalogRoot);
}

namespace {

bool CheckCatalogRecord(const uint8_t* entry, size_t length, uint32_t pageCount, std::string& why) {
  uint32_t root = 0, nameLength = 0;
  ByteReader r(entry, length);
  if (length < 18 || !r.U32BEAt(10, root) || !r.U32BEAt(14, nameLength) || nameLength != length - 18) {
    why = "a catalog record's name length does not match its length";
    return false;
  }
  if (root >= pageCount) {
    why = "a catalog record's root lies past the end of the file";
    return false;
  }
  return true;
}

bool CheckBranchEntry(const uint8_t* entry, size_t length, uint32_t pageCount, std::string& why) {
  uint32_t child = 0;
  if (length < 12 || !ByteReader(entry, length).U32BEAt(8, child)) {
    why = "a branch entry is shorter than its child number";
    return false;
  }
  if (child >= pageCount) {
    why = "a branch entry's child lies past the end of the file";
    return false;
  }
  return true;
}

}  // namespace

namespace {

// The value bytes of a column by its type code as the data leaf check reads them:
// a type unknown to the format takes more bytes than any record holds, so that it
// fails the same test as a value running past the record's end; text and binary
// values (a 4-byte length, then the bytes) are marked kLengthPrefixedSize, also
// more than any record holds, so that they take the slower road only once the
// fixed sizes are ruled out.
constexpr uint16_t kUnknownTypeSize = 0xFFFF;
constexpr uint16_t kLengthPrefixedSize = 0xFFFE;
constexpr std::array<uint16_t, 256> CheckSizes() {
  std::array<uint16_t, 256> sizes{};
  for (size_t type = 0; type < 256; ++type) {
    const uint8_t size = kValueSizes[type];
    sizes[type] = size == 0 ? kUnknownTypeSize : size == kLengthPrefixed ? kLengthPrefixedSize : size;
  }
  return sizes;
}
constexpr std::array<uint16_t, 256> kCheckSizes = CheckSizes();
static_assert(kLengthPrefixedSize > maxRecordBlockLength, "a marked size must exceed every record");

// The columns of a data record after its row id: a column id and a type byte,
// then the value, each bounded by the bytes the record has left. Every page of a
// table passes here when it is read: a fixed-size value costs one comparison.
// With kMark, the bytes the walk reads are marked in `read` (room for the
// record's bytes): each column's type byte and a text's or binary's length word.
template <bool kMark = false>
inline bool CheckDataRecord(const uint8_t* entry, size_t length, std::string& why, uint8_t* read = nullptr) {
  if (length < 10) {
    why = "a data record is shorter than its row id";
    return false;
  }
  const uint8_t* column = entry + 10;
  size_t rest = length - 10;
  while (rest >= 2) {
    if (kMark) read[column + 1 - entry] = 0xFF;
    size_t size = kCheckSizes[column[1]];
    if (size > rest - 2) {
      if (kMark && size == kLengthPrefixedSize && rest >= 6) memset(read + (column + 2 - entry), 0xFF, 4);
      if (size != kLengthPrefixedSize || rest < 6 || GetU32(column + 2) > rest - 6) break;
      size = 4 + size_t(GetU32(column + 2));
    }
    column += 2 + size;
    rest -= 2 + size;
  }
  if (rest == 1) {
    why = "a data record ends inside a column";
    return false;
  }
  if (rest != 0) {
    why = "a data record holds a column of an unknown type or running past its end";
    return false;
  }
  return true;
}

// Nonzero for each status byte an entry may not have.
constexpr std::array<uint8_t, 256> UnknownStatuses() {
  std::array<uint8_t, 256> unknown{};
  for (size_t status = 0; status < 256; ++status) unknown[status] = status != kLive && status != kDeleted;
  return unknown;
}
constexpr std::array<uint8_t, 256> kUnknownStatus = UnknownStatuses();

// The shape of a short data record that passed its check: the bytes its walk
// read (its length, its type bytes, its length words) and their values, held as
// a few masked 32-bit words. The walk of another record that agrees with them
// there reads the same places and ends the same way, so it passes without a
// walk. The records of a leaf mostly share one shape: they are compared a block
// at a time, each word across the whole block at once, so that a record costs a
// load and two plain integer operations a word (which the emulator the host is
// tested under runs faster than vector compares) and a block a branch a word.
// A block that does not agree is taken again in smaller parts, so that the
// verdict and the offsets are those of a check of one record after another.
class RecordShape {
 public:
  // The longest record kept as a shape. The words compared lie inside the
  // record, so a record is read no further than its own length.
  static constexpr size_t kBytes = 64;

  // The length of the records of the shape; 0 when none is kept.
  size_t Length() const { return m_length; }

  // Passes the records from `start` on that have the shape and a known status,
  // laid back to back within the used bytes, gathering their offsets; returns
  // where the first record that does not lies (`start` when no shape is kept).
  // Out of line, like Check: the loop over the entries keeps its registers.
  __attribute__((noinline)) size_t Run(const uint8_t* data, size_t start, size_t used, uint16_t* found,
                                       size_t& count) const {
    if (m_length == 0) return start;
    const size_t from = start;
    size_t left = (used - start) / m_length;  // the whole records the used bytes hold
    // The records of a block share the status of its first until a block
    // mixes the two; from then on each record's status is checked apart.
    Compared compared(*this);
    for (;;) {
      while (left >= kBlock && Agrees<kBlock>(data + start, compared)) {
        start += kBlock * m_length;
        left -= kBlock;
      }
      if (left == 0) break;
      // The last few records, or a block with a record out of shape: four at
      // a time, then one by one, up to the first record without the shape.
      const size_t part = left < kBlock ? left : kBlock;
      for (size_t done = 0; done < part;) {
        if (part - done >= 4 && Agrees<4>(data + start, compared)) {
          start += 4 * m_length;
          done += 4;
          continue;
        }
        for (const size_t four = done + 4 < part ? done + 4 : part; done < four; ++done) {
          if (!Agrees<1>(data + start, compared)) return Gather(from, start, found, count);
          start += m_length;
        }
      }
      left -= part;
    }
    return Gather(from, start, found, count);
  }

  // Checks a record of at most kBytes bytes by its walk, keeping its shape when
  // it passes (and none when it fails or reads too many places).
  __attribute__((noinline)) bool Check(const uint8_t* entry, size_t length, std::string& why) {
    m_length = 0;
    uint8_t read[kBytes] = {0xFF, 0xFF};  // the length, then what the walk reads
    if (!CheckDataRecord<true>(entry, length, why, read)) return false;
    size_t count = 0;
    for (size_t at = 0; at < length; ++at) {
      if (!read[at]) continue;
      if (count == kMaxWords) return true;  // passed, but too scattered to keep
      const size_t word = at + 4 <= length ? at : length - 4;
      Word& w = m_words[count++];
      w.at = uint8_t(word);
      memcpy(&w.mask, read + word, 4);
      memcpy(&w.value, entry + word, 4);
      w.value &= w.mask;
      at = word + 3;
    }
    // The first word holds the length (the walk reads from byte 10 on) and
    // the status byte beside it, which a block may compare with its first
    // record's.
    const uint8_t status[4] = {0, 0, 0xFF, 0};
    memcpy(&m_statusMask, status, 4);
    m_wordCount = count;
    m_length = length;
    m_agreeBlock = kAgreeBlocks[length - kShortest];
    return true;
  }

 private:
  static constexpr size_t kMaxWords = 8;
  // The records a block holds: the more, the fewer steps between blocks, and
  // the more records a block with one record out of shape takes one by one.
  static constexpr size_t kBlock = 32;
  static constexpr size_t kShortest = 10;  // a data record's row id

  struct Word {
    uint8_t at;
    uint32_t mask, value;
  };

  static uint32_t Load(const uint8_t* p) {
    uint32_t word;
    memcpy(&word, p, 4);
    return word;
  }

  // The words a run's records are compared under: the shape's, the first
  // also with the bits of statusMask as the first record of each block has
  // them.
  struct Compared {
    Word words[kMaxWords];
    size_t count, length;
    uint32_t statusMask;
    explicit Compared(const RecordShape& shape)
        : count(shape.m_wordCount), length(shape.m_length), statusMask(shape.m_statusMask) {
      std::copy_n(shape.m_words, count, words);
      words[0].mask |= statusMask;
    }
  };

  // Whether the `block` (kBlock, 4 or 1) records from `first` on have the
  // shape and known statuses: while `compared` holds statusMask, the status
  // of the first (a part of the first word), else each its own, checked
  // apart. A block that agrees only without statusMask drops it for the rest
  // of the run.
  template <size_t block>
  bool Agrees(const uint8_t* first, Compared& compared) const {
    if (kUnknownStatus[first[2]]) return false;
    Word& head = compared.words[0];
    head.value = m_words[0].value | (Load(first) & compared.statusMask);
    if (Shaped<block>(first, compared)) return compared.statusMask || Known<block>(first);
    if (block == 1 || !compared.statusMask) return false;
    compared.statusMask = 0;
    head = m_words[0];
    return Shaped<block>(first, compared) && Known<block>(first);
  }
  template <size_t block>
  bool Shaped(const uint8_t* first, const Compared& compared) const {
    return block == kBlock ? m_agreeBlock(compared, first) : Agree<block>(compared, first);
  }
  template <size_t block>
  bool Known(const uint8_t* first) const {
    uint8_t unknown = 0;
    for (size_t k = 0; k < block; ++k) unknown |= kUnknownStatus[first[2 + k * m_length]];
    return unknown == 0;
  }

  // Whether the `block` records from `first` on all agree with `compared`.
  template <size_t block>
  static bool Agree(const Compared& compared, const uint8_t* first) {
    uint32_t wrong = 0;
    for (size_t i = 0; i < compared.count; ++i) {
      const Word& w = compared.words[i];
      wrong |= Differ(first + w.at, compared.length, w.value, std::make_index_sequence<block>()) & w.mask;
    }
    return wrong == 0;
  }
  template <size_t... k>
  static uint32_t Differ(const uint8_t* p, size_t length, uint32_t value, std::index_sequence<k...>) {
    return ((Load(p + k * length) ^ value) | ...);
  }

  // Agree for kBlock records of kLength bytes: with the length known, each
  // word of the block lies a constant from the first record's, and costs its
  // load and two operations, the steps unrolled.
  template <size_t kLength>
  static bool AgreeBlock(const Compared& compared, const uint8_t* first) {
    uint32_t wrong = 0;
    for (size_t i = 0; i < compared.count; ++i) {
      const Word& w = compared.words[i];
      wrong |= Differ<kLength>(first + w.at, w.value, std::make_index_sequence<kBlock>()) & w.mask;
    }
    return wrong == 0;
  }
  template <size_t kLength, size_t... k>
  static uint32_t Differ(const uint8_t* p, uint32_t value, std::index_sequence<k...>) {
    return ((Load(p + k * kLength) ^ value) | ...);
  }

  // The block check of each length a shape can have.
  using AgreeBlockFunction = bool (*)(const Compared&, const uint8_t*);
  template <size_t... n>
  static constexpr std::array<AgreeBlockFunction, sizeof...(n)> AgreeBlocks(std::index_sequence<n...>) {
    return {{&AgreeBlock<kShortest + n>...}};
  }
  static const std::array<AgreeBlockFunction, kBytes - kShortest + 1> kAgreeBlocks;

  // Gathers the offsets of the records of the shape from `from` to `to` into
  // found from `count` on, two a store (the offsets of a page never carry into
  // each other) and a block's worth a step; returns `to`.
  size_t Gather(size_t from, size_t to, uint16_t* found, size_t& count) const {
    const size_t length = m_length;
    size_t n = (to - from) / length;
    uint16_t* at = found + count;
    count += n;
    const uint16_t firstTwo[2] = {uint16_t(from), uint16_t(from + length)};
    uint32_t two;
    memcpy(&two, firstTwo, 4);
    const uint32_t by = uint32_t(2 * length) * 0x10001;  // both halves alike
    for (; n >= kBlock; n -= kBlock, at += kBlock) Stores(at, two, by, std::make_index_sequence<kBlock / 2>());
    for (; n >= 2; n -= 2, at += 2, two += by) memcpy(at, &two, 4);
    if (n) memcpy(at, &two, 2);
    return to;
  }
  template <size_t... pair>
  static void Stores(uint16_t* at, uint32_t& two, uint32_t by, std::index_sequence<pair...>) {
    ((memcpy(at + 2 * pair, &two, 4), two += by), ...);
  }

  Word m_words[kMaxWords];
  size_t m_wordCount = 0;
  size_t m_length = 0;  // 0: no shape kept
  uint32_t m_statusMask = 0;
  AgreeBlockFunction m_agreeBlock = nullptr;
};

const std::array<RecordShape::AgreeBlockFunction, RecordShape::kBytes - RecordShape::kShortest + 1>
    RecordShape::kAgreeBlocks = AgreeBlocks(std::make_index_sequence<kBytes - kShortest + 1>());

// The entries of a page of one type, their offsets gathered in `found` (room for
// the most entries a page holds); `count` tells how many, also on failure.
template <uint32_t kType>
bool CheckEntries(const uint8_t* data, size_t used, uint32_t pageCount, std::string& why, uint16_t* found,
                  size_t& count) {
  size_t n = 0;
  bool ok = true;
  RecordShape shape;
  size_t lastLength = 0, sameLength = 0;  // records in a row of lastLength bytes
  // Records passed by a shape, and shapes kept: past the first, a new shape is
  // kept only while the earlier ones passed kRecordsPerShape records each, so
  // that a leaf whose records rarely share a layout pays for few shapes.
  size_t shaped = 0, shapes = 0;
  constexpr size_t kRecordsPerShape = 16;
  for (size_t start = 0; start < used;) {
    const size_t length = used - start >= 2 ? GetU16(data + start) : 0;
    if (length < kEntryHeadSize || length > used - start) {
      why = "an entry is shorter than its head or runs past the used bytes";
      ok = false;
      break;
    }
    const uint8_t* entry = data + start;
    if (entry[2] != kLive && entry[2] != kDeleted) {
      why = "an entry has an unknown status";
      ok = false;
      break;
    }
    if (kType == kDataLeaf) {
      // The records from here on that have the shape pass together (a record
      // of another length is set apart by one comparison).
      if (length == shape.Length()) {
        const size_t before = n;
        const size_t next = shape.Run(data, start, used, found, n);
        if (next != start) {
          shaped += n - before;
          start = next;
          continue;
        }
      }
      // A shape is kept where a run of records of one length begins (the third
      // in a row: two alike are often a coincidence).
      sameLength = length == lastLength ? sameLength + 1 : 1;
      lastLength = length;
      if (sameLength >= 3 && length <= RecordShape::kBytes && shaped >= shapes * kRecordsPerShape) {
        ok = shape.Check(entry, length, why);
        ++shapes;
      } else {
        ok = CheckDataRecord(entry, length, why);
      }
    } else {
      ok = kType == kCatalogLeaf ? CheckCatalogRecord(entry, length, pageCount, why)
                                 : CheckBranchEntry(entry, length, pageCount, why);
    }
    if (!ok) break;
    found[n++] = uint16_t(start);
    start += length;
  }
  count = n;
  return ok;
}

}  // namespace

bool CheckPage(const uint8_t* image, uint32_t pageCount, std::string& why, std::vector<uint16_t>* offsets) {
  const uint32_t type = GetU32(image + kPageType);
  const size_t used = GetU16(image + kPageUsed);
  if (type != kBranchPage && type != kCatalogLeaf && type != kDataLeaf) {
    why = "unknown page type";
    return false;
  }
  if (used > maxRecordBlockLength) {
    why = "the page's used bytes exceed its data area";
    return false;
  }
  // Indexed directly, one loop per page type: every page read from the file is
  // checked, entry by entry.
  const uint8_t* data = image + kPageHeaderSize;
  // Aligned as the heap aligns the offsets' storage, so that their copy there
  // takes the C library's aligned road: between addresses that differ in their
  // low four bits it shifts its bytes with a vector instruction the emulator
  // runs slowly (a fifth of a leaf's check went to this copy).
  alignas(16) uint16_t found[maxRecordBlockLength / kEntryHeadSize + 1];
  size_t count = 0;
  bool ok = type == kDataLeaf      ? CheckEntries<kDataLeaf>(data, used, pageCount, why, found, count)
            : type == kCatalogLeaf ? CheckEntries<kCatalogLeaf>(data, used, pageCount, why, found, count)
                                   : CheckEntries<kBranchPage>(data, used, pageCount, why, found, count);
  if (offsets) offsets->assign(found, found + count);
  return ok;
}

}  // namespace vqdb
