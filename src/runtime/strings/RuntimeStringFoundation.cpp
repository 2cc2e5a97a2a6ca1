// The string entry points of compiled code and plug-ins, and the lock counts of
// the wide buffers they hand out.
#include "runtime/strings/RuntimeStringFoundation.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "runtime/support/IntMap.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/strings/CharacterBoundaries.h"
#include "runtime/strings/TextEncodingUtil.h"

namespace {

constexpr const char* kSource = "../Common/RuntimeStringFoundation";
constexpr uint32_t kUnknownFourCharCode = 0x3F3F3F3F;  // "????"

// Wide buffer address -> lock count. Never destroyed, so that buffers can be
// given back from any static destructor.
IntMap<long>& WideStringLocks() {
  static IntMap<long>* table = new IntMap<long>;
  return *table;
}

IntMapKey WideKey(const uint16_t* buffer) { return IntMapKey(reinterpret_cast<uintptr_t>(buffer)); }

}  // namespace

stringStorage* RuntimeLockString(stringStorage* s) {
  stringStorage::AddReference(s);
  return s;
}

void RuntimeUnlockString(stringStorage* s) { stringStorage::RemoveReference(s); }

void RuntimeLockUnlockStrings(stringStorage* newString, stringStorage* oldString) {
  if (newString == oldString) return;
  stringStorage::AddReference(newString);
  stringStorage::RemoveReference(oldString);
}

stringStorage* RuntimeAddString(stringStorage* a, stringStorage* b) {
  return (string(a) + string(b)).ExtractStringStorage();
}

// The field without its trailing zero bytes. A field that cannot be read (no
// storage, a negative offset or size) reads as the empty string.
stringStorage* RuntimeGetStructureString(void* storage, int32_t offset, int32_t size) {
  if (!storage || offset < 0 || size <= 0) return nullptr;
  const char* field = static_cast<const char*>(storage) + offset;
  int32_t n = size;
  while (n > 0 && field[n - 1] == 0) --n;
  return stringStorage::FromBytes(field, uint32_t(n), kEncodingUnknown);
}

// The text fills the field from its start, padded with zero bytes; a text that
// fills the field keeps no terminator. A field that was reported is not written.
void RuntimeSetStructureString(void* storage, int32_t offset, int32_t size, stringStorage* s) {
  if (size <= 0) return;
  bool writable = true;
  if (offset < 0) {
    ReportFailedAssertion(kSource, 142, "offset >= 0");
    writable = false;
  }
  if (!storage) {
    ReportFailedAssertion(kSource, 143, "buf");
    writable = false;
  }
  if (!writable) return;
  char* field = static_cast<char*>(storage) + offset;
  int32_t length = stringStorage::Length(s);
  if (length >= size) {
    memcpy(field, stringStorage::CString(s), size_t(size));
  } else {
    memcpy(field, stringStorage::CString(s), size_t(length));
    memset(field + length, 0, size_t(size - length));
  }
}

stringStorage* RuntimeGetStructureContents(const void* bytes, int32_t size) {
  if (!bytes || size <= 0) return nullptr;
  return stringStorage::FromBytes(bytes, uint32_t(size), kEncodingUnknown);
}

// The record's own bytes, handed out to be written as well as read (a
// declared external function fills a buffer through them): the character
// boundaries known of the record no longer hold.
unsigned char* StringToPString(stringStorage* s) {
  DropCharacterBoundaries(s);
  return const_cast<unsigned char*>(stringStorage::PString(s));
}

char* StringToCString(stringStorage* s) {
  DropCharacterBoundaries(s);
  return const_cast<char*>(stringStorage::CString(s));
}

// The first four bytes of the Mac Roman text, most significant first, padded
// with zero bytes.
uint32_t StringToOSType(stringStorage* s) {
  string text = ConvertEncoding(string(s), kEncodingMacRoman);
  if (text.IsEmpty()) return kUnknownFourCharCode;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.CString());
  uint32_t code = 0;
  for (int32_t i = 0; i < 4; ++i) code = (code << 8) | (i < text.Length() ? bytes[i] : 0u);
  return code;
}

uint16_t* StringToWString(stringStorage* s) {
  string utf16 = string(s).GetUTF16String();
  size_t length = size_t(utf16.Length());
  auto* buffer = static_cast<uint16_t*>(calloc(length + 2, 1));
  WideStringLocks().AddEntry(WideKey(buffer), 1);
  memcpy(buffer, utf16.CString(), length);
  return buffer;
}

void LockWString(uint16_t* buffer) {
  long count = 0;
  if (buffer && WideStringLocks().GetEntry(WideKey(buffer), count)) WideStringLocks().AddEntry(WideKey(buffer), count + 1);
}

void UnlockWString(uint16_t* buffer) {
  long count = 0;
  if (!buffer || !WideStringLocks().GetEntry(WideKey(buffer), count)) return;
  if (count > 1) {
    WideStringLocks().AddEntry(WideKey(buffer), count - 1);
    return;
  }
  WideStringLocks().RemoveEntry(WideKey(buffer));
  free(buffer);
}

void SwapWStringLocks(uint16_t* newBuffer, uint16_t* oldBuffer) {
  LockWString(newBuffer);
  UnlockWString(oldBuffer);
}

stringStorage* StringFromPString(const unsigned char* p) {
  return p ? stringStorage::FromBytes(p + 1, p[0], kEncodingASCII) : nullptr;
}

stringStorage* StringFromCString(const char* c) {
  return c ? stringStorage::FromBytes(c, uint32_t(strlen(c)), kEncodingASCII) : nullptr;
}

stringStorage* StringFromOSType(uint32_t code) {
  const unsigned char bytes[4] = {uint8_t(code >> 24), uint8_t(code >> 16), uint8_t(code >> 8), uint8_t(code)};
  return stringStorage::FromBytes(bytes, 4, kEncodingMacRoman);
}

stringStorage* StringFromWString(const wchar_t* text) {
  if (!text) return nullptr;
  string s;
  s.ConstructFromWString(text, uint32_t(wcslen(text)));
  return s.ExtractStringStorage();
}

void LockCFString(void*) {}
void UnlockCFString(void*) {}
void SwapCFStringLocks(void*, void*) {}
void* StringToCFString(stringStorage*) { return nullptr; }
stringStorage* StringFromCFString(void*) { return nullptr; }
