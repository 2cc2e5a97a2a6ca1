// The runtime's own C-string, memory and number-to-text routines. Their nil
// handling is relied on everywhere.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>

#include "runtime/strings/StringStorage.h"

// The case-blind fold of one byte, shared by every comparison that ignores case
// (ustrcmpi, the string maps, the entry-point lookup): A-Z become a-z whatever the
// locale (a Turkish locale would otherwise keep "I" apart from "i"), other ASCII
// bytes stay, and only bytes from 0x80 up fold through the locale's tolower.
inline unsigned char FoldCaseBlindByte(unsigned char c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 0x20) : c;
  return static_cast<unsigned char>(tolower(c));
}

// The fold of names and keywords, of formats and of the language alike: a-z
// become A-Z and every other byte stays, whatever the locale, so that a name
// spelled with "I" is the one spelled with "i" under a Turkish locale too.
inline unsigned char FoldNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 0x20) : c;
}
// The fold of the case-blind order of byte runs (ustrcmpi with lengths): the
// upper case of FoldCaseBlindByte, whatever the lengths of the runs. One fold
// makes the order total; upper case puts the bytes between "Z" and "a" after the
// letters, as the comparison of UTF-8 and UTF-16 text (upper case of each code
// point) puts them, so a byte text sorts among others as its UTF-8 twin does.
inline unsigned char FoldOrderByte(unsigned char c) { return FoldNameByte(FoldCaseBlindByte(c)); }

// As strcasecmp and strncasecmp (a zero byte ends the comparison), folding with
// FoldNameByte; the sign orders the folded bytes.
int ustrcasecmpASCII(const char* a, const char* b);
int ustrncasecmpASCII(const char* a, const char* b, size_t n);

size_t ustrlen(const char* s);
char* ustrcpy(char* destination, const char* source);
int ustrcmp(const char* a, const char* b);
int ustrcmp(const char* a, long lengthA, const char* b, long lengthB);
int ustrcmpi(const char* a, const char* b);
int ustrcmpi(const char* a, long lengthA, const char* b, long lengthB);
void* umemcpy(void* destination, const void* source, size_t count);
void* umemset(void* buffer, int byte, size_t count);
void umemzero(void* buffer, size_t count);
// Index of the first occurrence of the pattern in the buffer, -1 when none.
long umemcmp(const void* buffer, const void* pattern, long patternLength, long bufferLength);
int32_t uatol(const char* s);
double uatod(const char* s);

string ultoa(int32_t value);
string ulltoa(int64_t value);
string uulltoa(uint64_t value);
string ultohexa(uint32_t value);
string FourCharCodeToString(uint32_t code);
string WriteShortAsBits(uint16_t value);
string WriteLongAsBits(uint32_t value);
uint16_t ReadShortAsBits(const void* bytes);
uint32_t ReadLongAsBits(const void* bytes);

// Sorts the items [lo, hi) with compare(i, j, data) and swap(i, j, data).
typedef int (*OrderSorterCompare)(long i, long j, void* data);
typedef void (*OrderSorterSwap)(long i, long j, void* data);
void orderSorter(long lo, long hi, OrderSorterCompare compare, OrderSorterSwap swap, void* data);
