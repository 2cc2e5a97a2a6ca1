// The colour selection dialog behind the language's SelectColor function.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

// A 16-bit colour channel as the language's 8 bits: c / 257.
constexpr uint32_t ColourChannelTo8Bits(uint16_t channel) { return uint32_t(channel) / 257; }

extern "C" {
// Runs GTK's colour selection dialog with the prompt as its title; True (1) when
// the user confirmed a colour, written to *colour as 0x00RRGGBB; otherwise
// False and *colour unchanged.
int32_t selectColor(uint32_t* colour, stringStorage* prompt);
}
