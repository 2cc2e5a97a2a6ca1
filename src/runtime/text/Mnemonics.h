// "&" mnemonic markers of captions.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

// Removes each "&" marker: the character after a marker stays as text, so "&&"
// leaves one "&". *mnemonic (when given) receives the character after the last
// marker that is followed by neither "&" nor a zero, or 0.
void StripAmpersandsInPlace(string& caption, int32_t* mnemonic = nullptr);
// The same on a copy; the argument is left alone.
string StripAmpersands(const string& caption, int32_t* mnemonic = nullptr);
