// Case conversion and case-aware comparison of UTF-8 and UTF-16 runs.
//
// The UTF-8 converters write a new buffer (malloc) that the caller frees; with
// both out-pointers nil nothing is done, with only the length wanted the buffer
// is freed at once. The output grows as needed: a run whose mapped form is longer
// in bytes is converted whole. UTF-16 runs are raw bytes in the machine's order,
// at any alignment; their converters answer a new buffer of byteLength / 2 units.
#pragma once

#include <cstdint>

void UTF8ToUpper(const char* bytes, long length, char** out, long* outLength);
void UTF8ToLower(const char* bytes, long length, char** out, long* outLength);
// Upper-cases the first character and each one after white space, lower-cases the rest.
void UTF8Capitalize(const char* bytes, long length, char** out, long* outLength);

// True when no code point of the run has a case mapping (an empty run is caseless).
bool UTF8IsCaseless(const char* bytes, long length);

// -1, 0 or 1 by code points, upper-cased first with fold; a run whose code points
// are a prefix of the other's is less. Runs of the same code points (one with an
// overlong form) are equal with fold, else ordered by byte length. UTF-16 runs are
// read as code points too (a surrogate pair is one), so that both forms of a text
// take the same place in the order.
int UTF8StringCompare(const char* a, long lengthA, const char* b, long lengthB, bool fold);
int UCS2StringCompare(const char* a, long byteLengthA, const char* b, long byteLengthB, bool fold);

char* UCS2ToUpper(const char* units, long byteLength);
char* UCS2ToLower(const char* units, long byteLength);
char* UCS2Capitalize(const char* units, long byteLength);
