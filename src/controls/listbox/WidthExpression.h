// Column width expressions of the listbox: pixels ("80"), a percentage of the
// width being shared ("25%") or a star weight ("2*", "*", and the empty text,
// which is weight 1). The number is what Val reads from the start of the text,
// negatives taken as 0; the last character decides the kind.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/strings/StringStorage.h"

enum class WidthKind { kPixels, kPercent, kStar, kUnrecognized };

// The largest number an expression gives (pixels, percent or weight).
constexpr double kMaxWidthValue = 100000;

struct WidthExpression {
  WidthKind kind;
  double value;  // pixels, percent or weight; 0 when unrecognized
};

WidthExpression ParseWidthExpression(const string& text);

// The message of the exception an unrecognized text raises.
string UnrecognizedWidthMessage(const string& text);
// The messages a star minimum or maximum raises.
extern const char kMinWidthStarMessage[];
extern const char kMaxWidthStarMessage[];

// The ColumnWidths text cut at its commas into the expressions of count
// columns, spaces trimmed; a column past the last expression shares the rest
// ("1*"), expressions past the last column are ignored. False, with none,
// when the room for them cannot be had.
bool SplitColumnWidths(const char* text, int32_t count, std::vector<string>* expressions);
