// Decimal results of sums and products: the binary noise of written decimals goes, values
// that no short decimal writes and operands too large to round exactly are left alone.
#include "engine/term/decimals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace quillo {
namespace {

TEST(Decimals, PlacesOfANumber) {
  const struct {
    double value;
    std::optional<int> places;
  } cases[] = {
      {0, 0},
      {7, 0},
      {-37.44, 2},
      {0.1 + 0.2, 1},
      // one unit in the last binary place off 585000
      {585000.000000000116, 0},
      {0.000000000001, 12},
      {1.0 / 3, std::nullopt},
      {1.157821282349577, std::nullopt},
      {0.0000000000001, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decimalPlaces(c.value), c.places) << c.value;
}

struct Operation {
  std::vector<double> operands;
  double result;
};

TEST(Decimals, SumsAndProducts) {
  const Operation sums[] = {
      {{37.44, 5083650, -5083687.44}, 0},
      {{0.1, 0.2}, 0.3},
      {{15625, 37.44}, 15662.44},
      {{1.1, 1.1, 1.1}, 3.3},
  };
  const Operation products[] = {
      {{15625, 37.44}, 585000},
      {{0.1, 0.2}, 0.02},
      {{1.1, 1.1, 1.1}, 1.331},
      {{135782.25, 37.44}, 5083687.44},
  };
  for (const Operation& c : sums) EXPECT_EQ(decimalSum(c.operands), c.result) << c.result;
  for (const Operation& c : products) EXPECT_EQ(decimalProduct(c.operands), c.result) << c.result;
}

TEST(Decimals, WhatIsNotRounded) {
  // 1/3 has no decimals to round to
  const double third[] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
  EXPECT_EQ(decimalSum(third), 1.0 / 3 + 1.0 / 3 + 1.0 / 3);
  // too large for 12 decimals to be exact: the doubles' sum stands
  const double large[] = {123456.000000000001, 0.000000000001};
  EXPECT_EQ(decimalSum(large), 123456.000000000001 + 0.000000000001);
  // more decimals than 12 in the product
  const double small[] = {0.0000001, 0.0000001};
  EXPECT_EQ(decimalProduct(small), 0.0000001 * 0.0000001);
  // -0 is no result to write
  const double cancel[] = {0.5, -0.5};
  EXPECT_FALSE(std::signbit(decimalSum(cancel)));
}

}  // namespace
}  // namespace quillo
