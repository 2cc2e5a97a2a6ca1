// Unicode case mapping (placeholder until the case table lands).
#include "core/UnicodeCase.h"

uint32_t UnicodeCharToUpper(uint32_t cp) { return (cp >= 'a' && cp <= 'z') ? cp - 0x20 : cp; }
uint32_t UnicodeCharToLower(uint32_t cp) { return (cp >= 'A' && cp <= 'Z') ? cp + 0x20 : cp; }
