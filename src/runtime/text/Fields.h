// Delimited text: CountFields and NthField in their text and byte forms, Split
// and Join between strings and string arrays, and SplitString, the splitter at
// one character.
#pragma once

#include <cstdint>

#include "runtime/arrays/RuntimeArray.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/support/SimpleVector.h"

int32_t CountFieldsCore(const string& source, const string& separator);
string NthFieldCore(const string& source, const string& separator, int32_t n);
int32_t CountFieldsBCore(const string& source, const string& separator);
string NthFieldBCore(const string& source, const string& separator, int32_t n);
// Empties the vector, then fills it with the pieces of the source; byteForm
// matches bytes exactly, the text form case-blind in the source's encoding.
void SplitCore(const string& source, const string& separator, SimpleVector<string>& pieces, bool byteForm);
// Splits UTF-8 text at a code point (at most 255); a trailing separator makes no
// empty last piece.
void SplitString(const string& text, uint32_t separator, SimpleVector<string>& pieces);

extern "C" {
int32_t StringCountFields(stringStorage* source, stringStorage* separator);
stringStorage* StringNthField(stringStorage* source, stringStorage* separator, int32_t n);
int32_t StringCountFieldsB(stringStorage* source, stringStorage* separator);
stringStorage* StringNthFieldB(stringStorage* source, stringStorage* separator, int32_t n);
RuntimeArray* StringSplit(stringStorage* source, stringStorage* separator);
RuntimeArray* StringSplitB(stringStorage* source, stringStorage* separator);
stringStorage* StringJoin(RuntimeArray* array, stringStorage* separator);
}
