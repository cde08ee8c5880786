// Decimal results of sums and products (decimals.h).
#include "engine/term/decimals.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillo {

namespace {

constexpr int kMostPlaces = 12;
// The noise of one operand: the double next to a decimal, a few operations away from it.
constexpr double kOperandNoise = 4 * std::numeric_limits<double>::epsilon();
// Beyond this (magnitude times 10^places times operands) the noise of the operands can
// reach half of the last decimal, and rounding would guess.
constexpr double kRoundable = 1e14;

double powerOfTen(int places) {
  double scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  return scale;
}

double roundTo(double v, int places) {
  const double scale = powerOfTen(places);
  // -0 is written as 0.
  return std::round(v * scale) / scale + 0.0;
}

}  // namespace

std::optional<int> decimalPlaces(double v) {
  const double m = std::fabs(v);
  if (!std::isfinite(m)) return std::nullopt;
  const double noise = kOperandNoise * m;
  double scale = 1;
  for (int places = 0; places <= kMostPlaces; ++places, scale *= 10) {
    if (std::fabs(std::round(m * scale) / scale - m) <= noise) return places;
  }
  return std::nullopt;
}

double decimalSum(std::span<const double> operands) {
  double sum = 0;
  double largest = 0;
  int places = 0;
  bool decimal = true;
  for (const double o : operands) {
    sum += o;
    largest = std::max(largest, std::fabs(o));
    const std::optional<int> p = decimalPlaces(o);
    decimal = decimal && p;
    if (p) places = std::max(places, *p);
  }
  const double size = largest * powerOfTen(places) * static_cast<double>(operands.size());
  if (!decimal || !std::isfinite(sum) || size > kRoundable) return sum;
  return roundTo(sum, places);
}

double decimalProduct(std::span<const double> operands) {
  double product = 1;
  int places = 0;
  bool decimal = true;
  for (const double o : operands) {
    product *= o;
    const std::optional<int> p = decimalPlaces(o);
    decimal = decimal && p;
    if (p) places += *p;
  }
  if (!decimal || places > kMostPlaces || !std::isfinite(product)) return product;
  const double size =
      std::fabs(product) * powerOfTen(places) * static_cast<double>(operands.size());
  if (size > kRoundable) return product;
  return roundTo(product, places);
}

}  // namespace quillo
