// Normally distributed draws (mean 0, deviation 1) by the 128-layer ziggurat,
// on the uniform values of a Random object.
#include <cmath>

#include "runtime/math/RandomGenerators.h"

namespace {

constexpr int kLayers = 128;
constexpr double kR = 3.442619855899;          // where the tail starts
constexpr double kV = 0.00991256303526217;     // the area of each layer

double Density(double x) { return std::exp(-x * x / 2); }

struct ZigguratTables {
  double x[kLayers + 1];
  double ratio[kLayers];

  ZigguratTables() {
    x[0] = kV / Density(kR);
    x[1] = kR;
    for (int i = 2; i < kLayers; ++i) x[i] = std::sqrt(-2 * std::log(kV / x[i - 1] + Density(x[i - 1])));
    x[kLayers] = 0;
    for (int i = 0; i < kLayers; ++i) ratio[i] = x[i + 1] / x[i];
  }
};

const ZigguratTables& Tables() {
  static const ZigguratTables tables;
  return tables;
}

// Kept out of the entry point: its locals may need an aligned frame, which an
// entry point must not set up.
__attribute__((noinline)) double Draw(RuntimeObject* random) {
  const ZigguratTables& t = Tables();
  while (true) {
    double u = 2 * RandomNumber(random) - 1;
    int i = int(RandomNumber(random) * kLayers);
    if (std::fabs(u) < t.ratio[i]) return u * t.x[i];
    if (i == 0) {
      double a, b;
      do {
        a = std::log(RandomNumber(random)) / kR;
        b = std::log(RandomNumber(random));
      } while (a * a > -2 * b);
      return u < 0 ? -(kR - a) : kR - a;
    }
    double y = u * t.x[i];
    double e0 = std::exp(-(t.x[i] * t.x[i] - y * y) / 2);
    double e1 = std::exp(-(t.x[i + 1] * t.x[i + 1] - y * y) / 2);
    if (e1 + RandomNumber(random) * (e0 - e1) < 1) return y;
  }
}

}  // namespace

extern "C" double RandomGaussian(RuntimeObject* random) { return random ? Draw(random) : 0; }
