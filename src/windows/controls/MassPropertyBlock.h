// The mass-property block: the bytes with which compiled code sets many
// properties of a new window or control in one call. Entries follow each other
// to the end of the block: a big-endian 16-bit index into the object's class
// property table, then the value in the form the property's type letter says
// (the first character of the type code in the table key "Name%code%"):
//   b  1 byte, 0 False, else True        c  3 bytes red, green, blue
//   d  8-byte big-endian IEEE double     f  4-byte big-endian IEEE single
//   i  4-byte big-endian signed integer  s  4-byte big-endian length n, n bytes (UTF-8)
// A Double property's code is "f8", so it reads a single, which its setter
// gets widened to a double (doubleSetter for the generic one). A table setter of 1
// stands for the generic setter of the letter, which stores at the offset the
// table entry gives.
//
// The reader never reads past the block or the table: an entry that runs past
// the end, an index beyond the table, a letter outside the list and a property
// without setter are reported and end the block there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

// The type letter of a property table key; 0 when the key has no type code.
char MassPropertyLetter(const stringStorage* key);

// Applies the entries of the block to the object, in order.
void ApplyMassPropertyBlock(RuntimeObject* object, const uint8_t* block, size_t length);

extern "C" {
void RuntimeMassPropertySetter(RuntimeObject* object, stringStorage* block);
}
