// The numeric polynomial (poly.h).
#include "engine/algebra/poly.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/rules/context.h"
#include "engine/rules/driver.h"
#include "engine/term/term.h"

namespace quillo {

namespace {

// Far beyond a school function, and small enough to hold: x^2000000000
// would otherwise ask for 16 GB of coefficients.
constexpr int32_t kMaxDegree = 1000;

// The two markers are compared by value because a finite marker would pass isfinite and be taken
// for a coefficient.
bool isNumber(double v) {
  return std::isfinite(v) && v != kErrorValue && v != kNoValue;
}

}  // namespace

Poly::Poly() : Poly("x", {}) {}

Poly::Poly(std::string name, std::vector<double> koeffs)
    : name_(std::move(name)), koeffs_(std::move(koeffs)) {
  trim();
}

// Keeps at least one coefficient: the loop stops at size 1, and an emptied list gets a 0 back.
// degree() is therefore never -1, and isZero() can read koeffs_[0].
void Poly::trim() {
  while (koeffs_.size() > 1 && koeffs_.back() == 0) koeffs_.pop_back();
  if (koeffs_.empty()) koeffs_.push_back(0);
}

std::optional<Poly> Poly::init(const Term& term, std::string_view name, EngineContext& cx) {
  TermPtr t = term.copyTerm();
  t->transformTermTrivial();
  EngineContext local = cx;
  // The unknown is set on the copied context, not on the caller's cx.
  local.setTempUnknown(std::string(name));
  runNestedRule(*t, "POLY_NORMALFORM", nullptr, true, local);
  const int32_t n = t->getPolyGrade(name);
  // These checks stand before getPolyKoeffs, so no coefficient list is asked for beyond
  // kMaxDegree.
  if (n < 0 || n > kMaxDegree || !t->isOK() || !t->isEvaluable(name)) return std::nullopt;
  std::vector<double> koeffs = t->getPolyKoeffs(n, name);
  for (double k : koeffs)
    if (!isNumber(k)) return std::nullopt;
  return Poly(std::string(name), std::move(koeffs));
}

double Poly::koeff(int i) const {
  return i < 0 || i > degree() ? 0 : koeffs_[static_cast<size_t>(i)];
}

Poly Poly::getDerivation() const {
  std::vector<double> d;
  // The coefficients 1, 2, 3 of 3x^2 + 2x + 1 give 2, 6. A constant gives an empty list, which the
  // constructor turns into 0.
  for (int i = 1; i <= degree(); ++i) d.push_back(i * koeff(i));
  return Poly(name_, std::move(d));
}

// (x^2 + 1)/(x - 1): p starts as 1, 0, 1. The first pass sets q[1] = 1 and leaves 1, 1; the second
// sets q[0] = 1 and leaves 2. The quotient is x + 1, the remainder 2.
std::optional<Poly> Poly::divByPoly(const Poly& divisor) {
  if (divisor.isZero()) return std::nullopt;
  const int m = divisor.degree();
  if (degree() < m) return Poly(name_, {});
  std::vector<double>& p = koeffs_;
  std::vector<double> q(static_cast<size_t>(degree() - m) + 1, 0.0);
  const double lead = divisor.koeff(m);
  // Each pass takes away the leading term: the coefficient it would leave is
  // 0 in exact arithmetic and is dropped instead of computed.
  for (int top = degree(); top >= m; --top) {
    const int k = top - m;
    const double c = p[static_cast<size_t>(top)] / lead;
    q[static_cast<size_t>(k)] = c;
    for (int i = m - 1; i >= 0; --i) p[static_cast<size_t>(k + i)] -= divisor.koeff(i) * c;
    p.pop_back();
  }
  // Lower coefficients may have cancelled to 0 as well, and a constant divisor pops every
  // coefficient; trim restores the invariant.
  trim();
  return Poly(name_, std::move(q));
}

Poly Poly::divByRoot(double x0) {
  // The leading 1 means the divisor is never the zero polynomial, so the optional holds a
  // quotient.
  return *divByPoly(Poly(name_, {-x0, 1}));
}

double Poly::calculatePoly(double x) const {
  double sum = 0;
  for (int i = 0; i <= degree(); ++i) sum += koeff(i) * std::pow(x, static_cast<double>(i));
  return std::isfinite(sum) && std::fabs(sum) <= kErrorValue ? sum : kErrorValue;
}

std::string Poly::description() const {
  if (isZero()) return "0";
  std::string out;
  for (int i = degree(); i >= 0; --i) {
    if (koeff(i) == 0) continue;
    const int size = std::snprintf(nullptr, 0, "%f", koeff(i));
    // One character more than measured, for the terminating null that snprintf writes; the resize
    // below cuts it off.
    std::string number(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(number.data(), number.size(), "%f", koeff(i));
    number.resize(static_cast<size_t>(size));
    if (!out.empty()) out += " + ";
    out += number + "·" + name_ + "^" + std::to_string(i) + "\t";
  }
  return out;
}

}  // namespace quillo
