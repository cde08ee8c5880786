// Sums and products of written decimals without the binary noise of their operands:
// 37.44+5083650-5083687.44 gives 9.31e-10 in doubles where the answer is 0.
#pragma once

#include <optional>
#include <span>

namespace quillo {

// The fewest decimals, at most 12, that write v up to a few units of its last binary
// place: 37.44 -> 2, 585000.000000000116 -> 0; none for tan 4 or 1/3.
std::optional<int> decimalPlaces(double v);

// The sum (the product) of the numbers, rounded to the decimals the exact result has: the
// longest of the operands' (their sum). Left as the doubles give it where an operand has
// more decimals than that, or the operands are too large for the rounding to be exact.
double decimalSum(std::span<const double> operands);
double decimalProduct(std::span<const double> operands);

}  // namespace quillo
