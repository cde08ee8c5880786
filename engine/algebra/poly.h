// A polynomial in one variable as its coefficients, for the function
// analysis: evaluation, derivative, and division by another polynomial or by
// a linear factor (deflation after a root has been found).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

class EngineContext;
class Term;

class Poly {
 public:
  // The constant 0 in x.
  Poly();
  // koeffs[i] is the coefficient of name^i. Zero leading coefficients are
  // dropped, so the leading coefficient is never 0 but for the constant 0
  // (degree 0, like every constant); no coefficients at all is that 0.
  Poly(std::string name, std::vector<double> koeffs);

  // The polynomial of the term in `name`, read off its polynomial normal form
  // (a nested POLY_NORMALFORM run on a copy). None when the term is no
  // polynomial in `name` or has a coefficient that is no number (2a*x).
  static std::optional<Poly> init(const Term& term, std::string_view name, EngineContext& cx);

  const std::string& name() const { return name_; }
  int degree() const { return static_cast<int>(koeffs_.size()) - 1; }
  // The coefficient of name^i; 0 outside 0 ... degree.
  double koeff(int i) const;
  const std::vector<double>& koeffs() const { return koeffs_; }
  Poly copyPoly() const { return *this; }
  bool isConst() const { return degree() == 0; }
  bool isZero() const { return isConst() && koeffs_[0] == 0; }

  // 3x^2 + 2x + 1 -> 6x + 2; a constant -> 0
  Poly getDerivation() const;
  // The quotient; this polynomial becomes the remainder, of a lower degree
  // than the divisor. None, and nothing changes, when the divisor is 0.
  std::optional<Poly> divByPoly(const Poly& divisor);
  // The quotient of the division by (x - x0); this polynomial becomes the
  // remainder, a constant (the value at x0).
  Poly divByRoot(double x0);
  // The value at x, summed from the lowest power up; kErrorValue when it
  // is not finite or its magnitude passes that bound.
  double calculatePoly(double x) const;
  // "3.000000·x^2\t + 1.000000·x^0\t": the non-zero coefficients from the
  // highest power down; "0" for the constant 0.
  std::string description() const;

  bool operator==(const Poly& other) const = default;

 private:
  void trim();

  std::string name_;
  std::vector<double> koeffs_;
};

}  // namespace quillo
