// InStr, Replace and ReplaceAll in their text forms (case-blind, in the source's
// encoding) and their byte forms (exact bytes), with the engines the runtime uses.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

// Offers each replacement twice: ReplaceCore and ReplaceAllCore convert find and replacement to
// suit the source first, while the B pair compares bytes as they are and converts nothing. An
// empty source or find gives the source back unchanged. The extern "C" functions wrap these
// engines and the searches for callers that hold raw records.
string ReplaceCore(const string& source, const string& find, const string& replacement);
string ReplaceAllCore(const string& source, const string& find, const string& replacement);
string ReplaceBCore(const string& source, const string& find, const string& replacement);
string ReplaceAllBCore(const string& source, const string& find, const string& replacement);

extern "C" {
int32_t StringInStr(int32_t start, stringStorage* source, stringStorage* find);
// Differs from StringInStr in argument order alone.
int32_t StringExtendsInStr(stringStorage* source, int32_t start, stringStorage* find);
int32_t StringDBCSInStr(int32_t start, stringStorage* source, stringStorage* find);
// A start below 1 counts as 1, but an empty find returns start as given, or 0 in an empty source.
int32_t StringInStrB(int32_t start, stringStorage* source, stringStorage* find);
int32_t StringExtendsInStrB(stringStorage* source, int32_t start, stringStorage* find);
stringStorage* StringReplace(stringStorage* source, stringStorage* find, stringStorage* replacement);
stringStorage* StringReplaceAll(stringStorage* source, stringStorage* find, stringStorage* replacement);
stringStorage* StringReplaceB(stringStorage* source, stringStorage* find, stringStorage* replacement);
stringStorage* StringReplaceAllB(stringStorage* source, stringStorage* find, stringStorage* replacement);
}
