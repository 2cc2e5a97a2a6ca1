// The string entry points that compiled code and plug-ins call (cdecl, plain C
// types): references, concatenation, the string fields of Structure records,
// and conversions to and from the C, Pascal, four-character-code and wide forms.
// String arguments are borrowed; returned records carry one reference for the caller.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

extern "C" {

stringStorage* RuntimeLockString(stringStorage* s);
void RuntimeUnlockString(stringStorage* s);
// String assignment: locks the new record, then releases the old one.
void RuntimeLockUnlockStrings(stringStorage* newString, stringStorage* oldString);
stringStorage* RuntimeAddString(stringStorage* a, stringStorage* b);

// The string field of `size` bytes at `offset` in a structure's storage.
stringStorage* RuntimeGetStructureString(void* storage, int32_t offset, int32_t size);
void RuntimeSetStructureString(void* storage, int32_t offset, int32_t size, stringStorage* s);
stringStorage* RuntimeGetStructureContents(const void* bytes, int32_t size);

unsigned char* StringToPString(stringStorage* s);
char* StringToCString(stringStorage* s);
uint32_t StringToOSType(stringStorage* s);
// A new UTF-16 buffer with lock count 1; given back with UnlockWString.
uint16_t* StringToWString(stringStorage* s);
void LockWString(uint16_t* buffer);
void UnlockWString(uint16_t* buffer);
void SwapWStringLocks(uint16_t* newBuffer, uint16_t* oldBuffer);

stringStorage* StringFromPString(const unsigned char* p);
stringStorage* StringFromCString(const char* c);
stringStorage* StringFromOSType(uint32_t code);
stringStorage* StringFromWString(const wchar_t* text);

// The platform's CFString has no counterpart here: these do nothing.
void LockCFString(void* cfString);
void UnlockCFString(void* cfString);
void SwapCFStringLocks(void* newCFString, void* oldCFString);
void* StringToCFString(stringStorage* s);
stringStorage* StringFromCFString(void* cfString);
}
