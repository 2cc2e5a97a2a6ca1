// libFuzzer target of the texts a condition brings to the built-in engine: LIKE
// patterns (value and pattern split at the first zero byte), checked against a
// plain table of every prefix pair, and the date, time and integer readers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/engine/EngineCursor.h"

namespace {

// match[i][j]: the first i value bytes match the first j pattern bytes.
bool ReferenceLike(const uint8_t* value, size_t n, const uint8_t* pattern, size_t m) {
  std::vector<std::vector<bool>> match(n + 1, std::vector<bool>(m + 1, false));
  match[0][0] = true;
  for (size_t j = 1; j <= m; ++j) match[0][j] = match[0][j - 1] && pattern[j - 1] == '%';
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j) {
      uint8_t p = pattern[j - 1];
      if (p == '%')
        match[i][j] = match[i][j - 1] || match[i - 1][j];
      else
        match[i][j] = match[i - 1][j - 1] && (p == '_' || p == value[i - 1]);
    }
  return match[n][m];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  size_t split = 0;
  while (split < size && data[split] != 0) ++split;
  const uint8_t* pattern = split < size ? data + split + 1 : data + size;
  size_t patternLength = split < size ? size - split - 1 : 0;
  if (vqdbMatchLike(data, split, pattern, patternLength) != ReferenceLike(data, split, pattern, patternLength))
    abort();
  std::string text(reinterpret_cast<const char*>(data), size);
  int64_t parts[3];
  vqdbParseDate(text, parts);
  vqdbParseTime(text, parts);
  vqdbDecimalInteger(text);
  return 0;
}
