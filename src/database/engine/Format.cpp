// Header parsing and page checks: every length and offset taken from the file is
// read through the bounds-checked reader and checked before the engine uses it.
#include "database/engine/Format.h"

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

// The shape of the last short data record that passed its check: the bytes its
// walk read (its length, its type bytes, its length words) and their values,
// held as a few masked 32-bit words. The walk of another record that agrees with
// them there reads the same places and ends the same way, so it passes without a
// walk. The records of a leaf mostly share one shape: each then costs a few
// word comparisons instead of a step per column (plain integer work, which the
// emulator the host is tested under runs faster than vector compares).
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
    // One loop per number of words, each comparison unrolled: the steps of a
    // loop over the words would cost as much as the comparisons themselves.
    switch (m_wordCount) {
      case 1: return RunOf(std::make_index_sequence<1>(), data, start, used, found, count);
      case 2: return RunOf(std::make_index_sequence<2>(), data, start, used, found, count);
      case 3: return RunOf(std::make_index_sequence<3>(), data, start, used, found, count);
      case 4: return RunOf(std::make_index_sequence<4>(), data, start, used, found, count);
      case 5: return RunOf(std::make_index_sequence<5>(), data, start, used, found, count);
      case 6: return RunOf(std::make_index_sequence<6>(), data, start, used, found, count);
      case 7: return RunOf(std::make_index_sequence<7>(), data, start, used, found, count);
      default: return RunOf(std::make_index_sequence<kMaxWords>(), data, start, used, found, count);
    }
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
    m_wordCount = count;
    m_length = length;
    return true;
  }

 private:
  static constexpr size_t kMaxWords = 8;
  struct Word {
    uint8_t at;
    uint32_t mask, value;
  };
  bool Agrees(size_t i, const uint8_t* entry) const {
    uint32_t word;
    memcpy(&word, entry + m_words[i].at, 4);
    return (word & m_words[i].mask) == m_words[i].value;
  }

  template <size_t... i>
  size_t RunOf(std::index_sequence<i...>, const uint8_t* data, size_t start, size_t used, uint16_t* found,
               size_t& count) const {
    while (used - start >= m_length) {
      const uint8_t* entry = data + start;
      if ((entry[2] != kLive && entry[2] != kDeleted) || !(Agrees(i, entry) && ...)) break;
      found[count++] = uint16_t(start);
      start += m_length;
    }
    return start;
  }

  Word m_words[kMaxWords];
  size_t m_wordCount = 0;
  size_t m_length = 0;  // 0: no shape kept
};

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
  uint16_t found[maxRecordBlockLength / kEntryHeadSize + 1];
  size_t count = 0;
  bool ok = type == kDataLeaf      ? CheckEntries<kDataLeaf>(data, used, pageCount, why, found, count)
            : type == kCatalogLeaf ? CheckEntries<kCatalogLeaf>(data, used, pageCount, why, found, count)
                                   : CheckEntries<kBranchPage>(data, used, pageCount, why, found, count);
  if (offsets) offsets->assign(found, found + count);
  return ok;
}

}  // namespace vqdb
