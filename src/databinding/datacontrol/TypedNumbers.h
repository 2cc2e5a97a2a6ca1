// A number a person typed into a field bound to a number column, read as the
// user's locale writes numbers and handed on as the database's own text.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

// The error of a typed text that is no number: the code the built-in engine
// gives a value its column cannot take.
constexpr int32_t kInvalidNumberError = 2003;

// Whether a column of this type code holds numbers.
bool IsNumberColumn(int32_t type);
// The text the database is given for what a person typed: the text itself when
// it is a whole number as the database writes numbers ("." for the decimal
// point, as the field shows them), or when it is blank; the text with the
// user's decimal point made "." when it is a whole number as the user's locale
// writes it ("1,5" in German); false when it is neither, so that nothing is
// stored cut short at the first byte the database cannot read.
bool TypedNumberText(const string& typed, string& text);
