// Numeric conversions and 64-bit arithmetic that compiled code calls by name.
// They hold the language's rounding rules and never trap: see the .cpp for the
// results of out-of-range values and of division by zero.
#pragma once

#include <cstdint>

// Fixed point with four decimal places: the stored integer is the value × 10000.
typedef int64_t Currency;

extern "C" {

double RuntimeCvtSInt32ToReal64(int32_t value) noexcept;
double RuntimeCvtUInt32ToReal64(uint32_t value) noexcept;
double RuntimeCvtSInt64ToReal64(int64_t value) noexcept;
double RuntimeCvtUInt64ToReal64(uint64_t value) noexcept;

Currency RuntimeCvtSInt32ToCurrency(int32_t value) noexcept;
Currency RuntimeCvtUInt32ToCurrency(uint32_t value) noexcept;
Currency RuntimeCvtSInt64ToCurrency(int64_t value) noexcept;
Currency RuntimeCvtUInt64ToCurrency(uint64_t value) noexcept;

int32_t RuntimeCvtReal32ToSInt32(float value) noexcept;
uint32_t RuntimeCvtReal32ToUInt32(float value) noexcept;
int64_t RuntimeCvtReal32ToSInt64(float value) noexcept;
uint64_t RuntimeCvtReal32ToUInt64(float value) noexcept;
Currency RuntimeCvtReal32ToCurrency(float value) noexcept;

int32_t RuntimeCvtReal64ToSInt32(double value) noexcept;
uint32_t RuntimeCvtReal64ToUInt32(double value) noexcept;
int64_t RuntimeCvtReal64ToSInt64(double value) noexcept;
uint64_t RuntimeCvtReal64ToUInt64(double value) noexcept;
Currency RuntimeCvtReal64ToCurrency(double value) noexcept;

int32_t RuntimeCvtCurrencyToSInt32(Currency value) noexcept;
uint32_t RuntimeCvtCurrencyToUInt32(Currency value) noexcept;
int64_t RuntimeCvtCurrencyToSInt64(Currency value) noexcept;
uint64_t RuntimeCvtCurrencyToUInt64(Currency value) noexcept;
double RuntimeCvtCurrencyToReal64(Currency value) noexcept;

int64_t RuntimeMulSInt64(int64_t a, int64_t b) noexcept;
uint64_t RuntimeMulUInt64(uint64_t a, uint64_t b) noexcept;
int64_t RuntimeDivSInt64(int64_t a, int64_t b) noexcept;
uint64_t RuntimeDivUInt64(uint64_t a, uint64_t b) noexcept;
int64_t RuntimeModSInt64(int64_t a, int64_t b) noexcept;
uint64_t RuntimeModUInt64(uint64_t a, uint64_t b) noexcept;
Currency RuntimeMulCurrency(Currency a, Currency b) noexcept;
Currency RuntimeDivCurrency(Currency a, Currency b) noexcept;
}
