// The table of named encodings: each row is a property of the Encodings object,
// with its encoding code, the iconv name that converts it and its internet name.
// The iconv names of the conversion service come from the same table.
#pragma once

#include <cstdint>

struct EncodingRow {
  const char* property;      // the Encodings property
  uint32_t code;             // the code of the object the property answers
  const char* iconvName;     // nil: the code cannot be converted
  const char* internetName;  // "" where the row has none
};

constexpr int32_t kEncodingRowCount = 92;

// The row of an Encodings property index (1 to 92), or nil outside that range.
const EncodingRow* EncodingRowAt(int32_t index);

// The iconv name of an encoding code, or nil when the code cannot be converted.
// 0xFFFF is not resolved here (the conversion service maps it to the system encoding).
const char* IconvNameOfCode(uint32_t code);
