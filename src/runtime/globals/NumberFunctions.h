// The language's Bin, Hex and Oct for every numeric type, and the classification
// of numeric text. Every text result is a new ASCII string with one reference.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

extern "C" {
// 0: not a number literal; 1: an integer literal that fits Integer; 2: a number
// that needs a Double. Nil gives 0.
int32_t RuntimeTypeOfNumeric(stringStorage* text);

// The variant forms. Bin and Oct convert any variant with VariantToInt64 (which
// raises a type mismatch when there is no integer value). Hex formats Int32 and
// UInt32 variants as 32-bit values and every other variant like Bin and Oct.
stringStorage* RuntimeBinVariant(RuntimeObject* value);
stringStorage* RuntimeHexVariant(RuntimeObject* value);
stringStorage* RuntimeOctVariant(RuntimeObject* value);
}

// RuntimeTypeOfNumeric on bytes (the grammar alone).
int32_t TypeOfNumericText(const char* text, uint32_t length);
