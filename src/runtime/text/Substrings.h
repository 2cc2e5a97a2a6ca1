// Left, Right and Mid in their byte forms (LeftB, RightB, MidB) and their
// character forms, which count characters of the string's encoding.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

extern "C" {
stringStorage* StringLeft(stringStorage* source, int32_t n);
stringStorage* StringRight(stringStorage* source, int32_t n);
stringStorage* StringMid2(stringStorage* source, int32_t start);
stringStorage* StringMid3(stringStorage* source, int32_t start, int32_t length);
stringStorage* StringDBCSLeft(stringStorage* source, int32_t n);
stringStorage* StringDBCSRight(stringStorage* source, int32_t n);
stringStorage* StringDBCSMid2(stringStorage* source, int32_t start);
stringStorage* StringDBCSMid3(stringStorage* source, int32_t start, int32_t length);
}
