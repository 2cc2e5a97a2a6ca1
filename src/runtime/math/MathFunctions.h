// The numeric built-in global functions.
#pragma once

#include <cstdint>

#include "runtime/arrays/RuntimeArray.h"

extern "C" {
double RuntimeACos(double x);
double RuntimeASin(double x);
double RuntimeATan(double y);
double RuntimeATan2(double y, double x);
double RuntimeCos(double x);
double RuntimeSin(double x);
double RuntimeTan(double x);
double RuntimeExp(double x);
double RuntimeLog(double x);
double RuntimeSqrt(double x);
double RuntimePow(double base, double exponent);
double RuntimeCeil(double x);
double RuntimeFloor(double x);
double RuntimeRound(double x);
double RuntimeAbs(double x);
int32_t RuntimeSign(double x);
// The largest (smallest) of the values; moreValues is a Double array or nil.
double RuntimeMax(double value1, double value2, RuntimeArray* moreValues);
double RuntimeMin(double value1, double value2, RuntimeArray* moreValues);
}
