// The style record string over (text length, style data) pairs: the reader
// never reads past the data and never yields more records than characters,
// and the styles it read, written again and read back, are the same styles.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "windows/edit/StyleRecords.h"

namespace {

CharStyle Effective(const StyleRecord& r) {
  CharStyle s;
  s.bold = r.flags & kRecordBold, s.italic = r.flags & kRecordItalic, s.underline = r.flags & kRecordUnderline;
  s.font = r.hasFont ? r.font : "System";
  if (r.hasColor) s.red = r.red, s.green = r.green, s.blue = r.blue;
  s.size = r.size;
  return s;
}

bool Same(const CharStyle& a, const CharStyle& b) {
  return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && SameFontName(a.font, b.font) &&
         a.red == b.red && a.green == b.green && a.blue == b.blue && a.size == b.size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t characters = size_t(data[0]) << 8 | data[1];
  StyleRecordReader reader(data + 2, size - 2);
  std::vector<CharStyle> styles;
  StyleRecord record;
  while (styles.size() < characters && reader.Next(&record)) styles.push_back(Effective(record));
  StyleRecordWriter writer;
  for (const CharStyle& s : styles) writer.Append(s);
  StyleRecordReader again(writer.Bytes().data(), writer.Bytes().size());
  for (const CharStyle& s : styles) {
    if (!again.Next(&record) || !Same(Effective(record), s)) abort();
  }
  if (again.Next(&record) || again.Truncated()) abort();
  return 0;
}
