// The fields of a debugger command's payload: its space-separated parts,
// counted from 1, a missing one reading as empty (a number field of 0).
#pragma once

#include <string.h>

#include <cstddef>
#include <cstdint>

#include "runtime/strings/StringStorage.h"
#include "sockets/debugger/DebuggerWire.h"

class DebuggerFields {
 public:
  explicit DebuggerFields(const string& payload) : mText(payload.CString()), mLength(size_t(payload.Length())) {}

  void Field(int index, const char** start, size_t* length) const {
    size_t at = 0;
    for (int i = 1; i < index; i++) {
      const void* space = memchr(mText + at, ' ', mLength - at);
      if (!space) {
        *start = mText + mLength;
        *length = 0;
        return;
      }
      at = size_t(static_cast<const char*>(space) - mText) + 1;
    }
    const void* space = memchr(mText + at, ' ', mLength - at);
    *start = mText + at;
    *length = space ? size_t(static_cast<const char*>(space) - mText) - at : mLength - at;
  }
  uint32_t Number(int index) const {
    uint32_t value = 0;
    NumberInto(index, &value, 4);
    return value;
  }
  void NumberInto(int index, void* out, int32_t n) const {
    const char* start;
    size_t length;
    Field(index, &start, &length);
    BytesFromHexText(start, length, out, n);
  }
  string Text(int index) const {
    const char* start;
    size_t length;
    Field(index, &start, &length);
    return DecodeDebugText(start, length);
  }
  // The field as it came, for keys that are names rather than numbers.
  string Raw(int index) const {
    const char* start;
    size_t length;
    Field(index, &start, &length);
    return string(start, uint32_t(length), kEncodingUTF8);
  }

 private:
  const char* mText;
  size_t mLength;
};

// A reply: the request's whole payload, one space, then the value.
inline string DebuggerReply(const string& payload, const string& value) { return payload + ' ' + value; }
