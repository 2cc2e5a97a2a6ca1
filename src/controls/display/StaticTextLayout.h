// How a static text lays its lines out when it draws itself into a Graphics:
// the lines between CR, LF and CR LF breaks, each line's left edge by the
// alignment, and the text colour, dimmed when the control is disabled.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/context/RGBColor.h"
#include "runtime/strings/StringStorage.h"

// The lines of the text; a CR LF pair is one break, so n breaks give n + 1
// lines (empty ones included).
std::vector<string> SplitStaticTextLines(const string& text);

// The left edge of a line of the width between left and right: 0 left,
// 1 centred (left of left when wider), 2 flush right; any other: left.
int StaticTextLineLeft(int left, int right, int width, int alignment);

// 0x00RRGGBB widened to 16-bit channels (× 257); disabled, each channel c
// becomes (c + 98304) / 4, so black and white both turn grey.
RGBColor StaticTextColor(int32_t color, bool enabled);
