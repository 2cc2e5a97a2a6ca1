// A number a person typed into a field bound to a number column, read as the
// user's locale writes numbers and handed on as the database's own text; a
// truth typed into a field bound to a Boolean column.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

// The error of a typed text that is no number: the code the built-in engine
// gives a value its column cannot take.
constexpr int32_t kInvalidNumberError = 2003;

// Whether a column of this type code holds numbers; floating-point ones.
bool IsNumberColumn(int32_t type);
bool IsFloatingColumn(int32_t type);
// The text the database is given for what a person typed: the text itself when
// it is a decimal number as the database writes numbers ("." for the point, as
// the field shows them), white space and line ends after it allowed, or when it
// is blank; the number with the user's decimal point made "." when it is one as
// the user's locale writes it ("1,5" in German). False, so that nothing is
// stored that the engine reads as another number or cuts short, when it is
// neither (hexadecimal, text after the number, other white space before it,
// digits in the locale's groups alone), or when the language's own CDbl reads
// it in the user's locale as another number than the database's form does
// ("1.5" and "1.500" in German, where "." marks groups). For a floating-point column (floating)
// an infinity or NaN by its name ("inf", "-Infinity", "nan", in any case, blanks
// before it, white space after it) passes as it is, as the engine stores it;
// an integer column's engine refuses one, and so does the field.
bool TypedNumberText(const string& typed, string& text, bool floating = false);
// A field's truth value as a bound check box reads it: "true" or "t" in any
// case, or a leading integer (after spaces, in 32 bits) other than 0.
bool FieldIsTrue(const string& v);
// The text the database is given for a truth typed into a field bound to a
// Boolean column: "true" for what a bound check box reads as true ("true", "t"
// in any case, an integer other than 0), "false" for "false", "f", an integer 0
// or a blank text; white space after it allowed. False for anything else,
// an integer the check box reads as another truth than its digits tell too.
bool TypedTruthText(const string& typed, string& text);
