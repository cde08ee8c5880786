// The roots of a function: Newton's method on a term or on a polynomial from
// fixed start values, deflation for polynomials, the zero functions
// otherwise; every root is checked against the function itself.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/analysis/fkt_analysis.h"
#include "engine/rules/context.h"

namespace quillo {

namespace {

constexpr double kStarts[] = {-0.3353, 0.3353, -12.1234567, 12.1234567, -170.1234567, 170.1234567};
constexpr int kSteps = 100;
// After this many steps, steps that grow mean divergence.
constexpr int kPatience = 20;
constexpr double kTermStep = 1e-5;
constexpr double kPolyStep = 1e-11;
// A root's value, relative to the values close by.
constexpr double kRootTolerance = 1e-6;

// The value of a term at x, or false where it has none.
bool valueAt(Term& t, double x, const std::string& name, double* v) {
  t.calculateTerm(x, name);
  *v = t._value;
  return !t.isError() && *v != kNoValue && *v != kErrorValue && std::isfinite(*v);
}

double newtonTermFrom(Term& t, Term& d, const std::string& name, double x) {
  double b = 1;
  for (int i = 0;; ++i) {
    double y = 0;
    double slope = 0;
    if (!valueAt(t, x, name, &y) || !valueAt(d, x, name, &slope)) return kNoValue;
    const double next = x - y / slope;
    const double step = std::fabs(next - x);
    // A zero slope throws the step to infinity: no root from here.
    if (!std::isfinite(step)) return kNoValue;
    if (step < kTermStep) return next;
    if (i > kPatience && step > b) return kNoValue;
    if (i + 1 >= kSteps) return kNoValue;
    b = step;
    x = next;
  }
}

// The size of p's terms at x, against which its value counts as zero.
double polyScale(const Poly& p, double x) {
  double s = 0;
  for (int i = 0; i <= p.degree(); ++i) s += std::fabs(p.koeff(i) * std::pow(x, i));
  return s;
}

double newtonPolyFrom(const Poly& p, const Poly& d, double x) {
  double b = 1;
  for (int i = 0;; ++i) {
    const double y = p.calculatePoly(x);
    const double slope = d.calculatePoly(x);
    if (y == kErrorValue || slope == kErrorValue) return kNoValue;
    const double next = x - y / slope;
    const double step = std::fabs(next - x);
    if (!std::isfinite(step)) return kNoValue;
    if (step < kPolyStep) return next;
    // Near a double root the values drown in rounding and the steps jump
    // about: where p is 0 for its scale, that is the root.
    if ((i > kPatience && step > b) || i + 1 >= kSteps) {
      const double v = p.calculatePoly(next);
      const bool zero = v != kErrorValue && std::fabs(v) <= kRootTolerance * polyScale(p, next);
      return zero ? next : kNoValue;
    }
    b = step;
    x = next;
  }
}

// Whether f is 0 at r for its scale: defined there, and its value small
// against the values on either side. Newton's method can stop beside a
// pole or on a flank that only flattens out.
bool isRoot(Fkt& f, double r) {
  const double y = getY(f, r);
  if (y == kErrorValue) return false;
  const double h = 0.1 * std::max(1.0, std::fabs(r));
  double scale = -1;
  for (double at : {r - h, r + h}) {
    const double v = getY(f, at);
    // The larger side: another root may lie just there.
    if (v != kErrorValue) scale = std::max(scale, std::fabs(v));
  }
  // At the end of the domain on both sides only an exact 0 counts.
  if (scale < 0) return y == 0;
  return std::fabs(y) <= kRootTolerance * scale;
}

}  // namespace

double newtonTerm(Term& t, Term& d, const std::string& name) {
  for (double start : kStarts) {
    const double r = newtonTermFrom(t, d, name, start);
    if (r != kNoValue) return r;
  }
  return kNoValue;
}

double newtonPoly(const Poly& p) {
  const Poly d = p.getDerivation();
  for (double start : kStarts) {
    const double r = newtonPolyFrom(p, d, start);
    if (r != kNoValue) return r;
  }
  return kNoValue;
}

PktList computeRoots(Fkt& f, EngineContext& cx) {
  PktList found;
  if (!f.term || !f.term->containsX(f.name)) return found;
  if (f.type == kFktPolynomial && f.poly) {
    Poly p = *f.poly;
    while (!p.isConst()) {
      const double r = newtonPoly(p);
      // A false root would spoil every quotient after it.
      if (r == kNoValue || !isRoot(f, r)) break;
      addPkt(Pkt::gen(Pkt::kRoot, r, 0), found);
      p = p.divByRoot(r);
    }
    return found;
  }
  if (f.zeroFkts) {
    for (const FktPtr& z : *f.zeroFkts) {
      for (const PktPtr& r : computeRoots(*z, cx)) found.push_back(r);
    }
  } else {
    Term& d = *getDerivation(f, cx)->term;
    const double r = newtonTerm(*f.term, d, f.name);
    if (r != kNoValue) found.push_back(Pkt::gen(Pkt::kRoot, r, 0));
  }
  // A root of a part where the whole is undefined is none: (x^2-1)/(x-1) at 1.
  std::erase_if(found, [&f](const PktPtr& r) { return !isRoot(f, r->x); });
  return found;
}

}  // namespace quillo
