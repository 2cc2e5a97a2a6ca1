// Byte-order helpers for binary formats: swapping, host-to-big-endian conversion
// and big-endian loads and stores at addresses of any alignment.
// The 32-bit forms use fixed-width types: "long" is 32 bits on the i386 product.
#pragma once

#include <cstdint>

// Reverses n bytes in place.
void swapBytes(char* p, int n);

// The value in big-endian byte order. The 16-bit result is sign-extended.
uint32_t uhtonl(uint32_t value);
int32_t uhtons(int16_t value);
double uhtond(double value);

// The value with its bytes reversed.
int64_t SwapEndianLongLong(int64_t value);
int32_t SwapEndianLong(int32_t value);
uint32_t SwapEndianULong(uint32_t value);
int16_t SwapEndianShort(int16_t value);
double SwapEndianDouble(double value);

// Big-endian stores and loads at any alignment; the 16-bit load is sign-extended.
void nstoreshort(void* p, int16_t value);
void nstorelong(void* p, int32_t value);
int32_t nloadshort(const void* p);
int32_t nloadlong(const void* p);
void nloadshort(int16_t* out, const void* p);
void nloadlong(int32_t* out, const void* p);

// Copies n bytes to dst in reverse order.
void nstorebytes(void* dst, const void* src, int n);

// Not inverses of each other: the store keeps host order, the load reverses.
void hstoredouble8(void* p, double value);
double hloaddouble8(const void* p);
