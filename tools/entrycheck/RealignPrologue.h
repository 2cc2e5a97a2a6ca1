// Recognises the prologue that realigns the stack through a copy of the return
// address (the form -mstackrealign gives a function that needs aligned locals):
//   [endbr32] [push reg] lea disp(%esp),reg ; and $-N,%esp ; push -4(reg)
// The exception dispatcher patches the return address above a frame; in such a
// frame it patches the original while the epilogue returns through the copy.
#pragma once

#include <cstddef>
#include <cstdint>

inline bool RealignsThroughReturnAddressCopy(const uint8_t* code, size_t size) {
  size_t i = 0;
  auto has = [&](size_t n) { return i + n <= size; };
  if (has(4) && code[0] == 0xF3 && code[1] == 0x0F && code[2] == 0x1E && code[3] == 0xFB) i += 4;  // endbr32
  if (has(1) && code[i] >= 0x50 && code[i] <= 0x57 && code[i] != 0x54) ++i;  // a saved DRAP register
  // lea disp8(%esp), reg: 8D, ModRM mod 01 with r/m 100 (a SIB byte follows), SIB 24 (base esp).
  if (!has(4) || code[i] != 0x8D || (code[i + 1] & 0xC7) != 0x44 || code[i + 2] != 0x24) return false;
  i += 4;
  // and $imm, %esp (imm8 or imm32 form).
  return has(3) && (code[i] == 0x83 || code[i] == 0x81) && code[i + 1] == 0xE4;
}
