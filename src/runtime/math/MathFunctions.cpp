// The numeric built-in functions: trigonometry, exponentials, rounding, Abs,
// Sign, Max and Min.
#include "runtime/math/MathFunctions.h"

#include <cmath>
#include <cstdint>

#include "runtime/math/ParamArrayValues.h"

namespace {

// Keeps b, takes a when better(a, b), then every further value that is better
// than the result; a NaN never replaces the result.
template <typename Better>
double Pick(double a, double b, RuntimeArray* more, Better better) {
  double result = better(a, b) ? a : b;
  ForEachParamArrayValue<double>(more, [&](double v) {
    if (better(v, result)) result = v;
  });
  return result;
}

}  // namespace

extern "C" {

double RuntimeACos(double x) { return x < -1 || x > 1 ? NAN : std::acos(x); }
double RuntimeASin(double x) { return x < -1 || x > 1 ? NAN : std::asin(x); }
double RuntimeATan(double y) { return std::atan2(y, 1.0); }
double RuntimeATan2(double y, double x) { return std::atan2(y, x); }
double RuntimeCos(double x) { return std::cos(x); }
double RuntimeSin(double x) { return std::sin(x); }
double RuntimeTan(double x) { return std::tan(x); }
double RuntimeExp(double x) { return std::exp(x); }
double RuntimeLog(double x) { return std::log(x); }
double RuntimeSqrt(double x) { return std::sqrt(x); }
double RuntimePow(double base, double exponent) { return std::pow(base, exponent); }
double RuntimeCeil(double x) { return std::ceil(x); }
double RuntimeFloor(double x) { return std::floor(x); }
double RuntimeRound(double x) { return std::round(x); }
double RuntimeAbs(double x) { return x < 0 ? -x : x; }
int32_t RuntimeSign(double x) { return x < 0 ? -1 : x > 0 ? 1 : 0; }

double RuntimeMax(double a, double b, RuntimeArray* more) {
  return Pick(a, b, more, [](double x, double current) { return x > current; });
}

double RuntimeMin(double a, double b, RuntimeArray* more) {
  return Pick(a, b, more, [](double x, double current) { return x < current; });
}

}  // extern "C"
