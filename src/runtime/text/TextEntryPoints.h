// The entry points of the text functions that compiled code calls by name:
// string arguments are borrowed, string and object results carry one reference
// for the caller, and the nil record is the empty string.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

class ObjectDefinition;

ObjectDefinition* GetTextConverterDefinition();
ObjectDefinition* GetEncodingsDefinition();

extern "C" {
// Len, Asc and Chr in byte (LenB, AscB, ChrB) and character forms.
int32_t StringLen(stringStorage* s);
int32_t StringDBCSLen(stringStorage* s);
int32_t StringAsc(stringStorage* s);
int32_t StringDBCSAsc(stringStorage* s);
stringStorage* StringChr(int32_t value);
stringStorage* StringDBCSChr(int32_t value);

// Uppercase, Lowercase, Titlecase.
stringStorage* StringUCase(stringStorage* s);
stringStorage* StringLCase(stringStorage* s);
stringStorage* StringTitleCase(stringStorage* s);

// StrComp (mode 0 by bytes, otherwise by code points, both case-sensitive) and
// the case-insensitive comparison of the string operators: -1, 0 or 1.
int32_t StringStrCompare(stringStorage* a, stringStorage* b, int32_t mode);
int32_t RuntimeStringCompare(stringStorage* a, stringStorage* b);

stringStorage* runTrim(stringStorage* s);
stringStorage* runLTrim(stringStorage* s);
stringStorage* runRTrim(stringStorage* s);

// Encodings, Encoding, DefineEncoding, ConvertEncoding.
RuntimeObject* GetEncodingsObject();
RuntimeObject* StringGetEncoding(stringStorage* text);
stringStorage* StringSetEncoding(stringStorage* text, RuntimeObject* encoding);
stringStorage* StringConvertEncoding(stringStorage* text, RuntimeObject* newEncoding);
RuntimeObject* guessJapaneseEncoding(stringStorage* text);

// The members of _Encodings: the property getter takes the property's index (1 to 92).
RuntimeObject* EncodingsGetter(RuntimeObject* encodings, int32_t index);
RuntimeObject* EncodingsGetFromCode(RuntimeObject* encodings, int32_t code);
int32_t EncodingsCount(RuntimeObject* encodings);
RuntimeObject* EncodingsGetFromIndex(RuntimeObject* encodings, int32_t index);

// TextConverter.
RuntimeObject* getTextConverter(RuntimeObject* input, RuntimeObject* output);
stringStorage* textConverterConvert(RuntimeObject* converter, stringStorage* text);
void textConverterClear(RuntimeObject* converter);
void textConverterDestructor(RuntimeObject* converter);
}
