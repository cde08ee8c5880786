// The derivative of an analysed function: through the differentiation rules
// in general, by the coefficients for a polynomial and for a fraction of
// polynomials, where the rules' normalisation would cost many times more
// for the same function.
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/fkt_analysis.h"
#include "engine/equations/derivation.h"
#include "engine/rules/context.h"

namespace quillo {

namespace {

using Koeffs = std::vector<double>;

// Drops leading coefficients that are only rounding left over from a
// cancellation (3x/3 - x), which would raise the degree.
Poly poly(const std::string& x, Koeffs k) {
  double size = 0;
  for (double c : k) size = std::max(size, std::fabs(c));
  while (k.size() > 1 && std::fabs(k.back()) <= 1e-12 * size) k.pop_back();
  return Poly(x, std::move(k));
}

Poly times(const Poly& a, const Poly& b) {
  Koeffs k(static_cast<size_t>(a.degree() + b.degree()) + 1, 0.0);
  for (int i = 0; i <= a.degree(); ++i)
    for (int j = 0; j <= b.degree(); ++j) k[static_cast<size_t>(i + j)] += a.koeff(i) * b.koeff(j);
  return poly(a.name(), std::move(k));
}

Poly minus(const Poly& a, const Poly& b) {
  Koeffs k(static_cast<size_t>(std::max(a.degree(), b.degree())) + 1, 0.0);
  for (size_t i = 0; i < k.size(); ++i)
    k[i] = a.koeff(static_cast<int>(i)) - b.koeff(static_cast<int>(i));
  return poly(a.name(), std::move(k));
}

// p as a term, highest power first: 3*x^2-4*x+1.
TermPtr polyTerm(const Poly& p) {
  TermList summands;
  for (int i = p.degree(); i >= 0; --i) {
    const double c = p.koeff(i);
    if (c == 0) continue;
    const double size = std::fabs(c);
    TermPtr number = size == std::floor(size) && size < 1e15
                         ? Term::initInteger(static_cast<int64_t>(size))
                         : Term::initDecimal(size);
    TermPtr power = i == 0   ? nullptr
                    : i == 1 ? Term::initVariable(p.name(), 1)
                             : Term::initOp2(TermType::Power, 1, Term::initVariable(p.name(), 1),
                                             Term::initInteger(i));
    TermPtr summand = !power        ? number
                      : size == 1.0 ? power
                                    : Term::initOp2(TermType::Product, 1, number, power);
    if (c < 0) summand->_sign = -summand->_sign;
    summands.push_back(summand);
  }
  if (summands.empty()) return Term::init0();
  if (summands.size() == 1) return summands[0];
  return Term::initFunc(TermType::Sum, 1, std::move(summands));
}

FktPtr polyFkt(const Poly& p) {
  TermPtr t = polyTerm(p);
  auto f = std::make_shared<Fkt>(t->getXFktOfTerm(p.name()));
  f->name = p.name();
  f->term = t;
  if (f->type == kFktPolynomial) f->poly = std::make_shared<Poly>(p);
  return f;
}

// n/d, with the numerator as its zero function.
FktPtr ratioFkt(const Poly& n, const Poly& d) {
  if (d.isConst()) return polyFkt(times(n, Poly(n.name(), {1 / d.koeff(0)})));
  TermPtr t = Term::initOp2(TermType::Fraction, 1, polyTerm(n), polyTerm(d));
  auto f = std::make_shared<Fkt>(t->getXFktOfTerm(n.name()));
  f->name = n.name();
  f->term = t;
  f->zeroFkts.emplace();
  if (!n.isConst()) f->zeroFkts->push_back(polyFkt(n));
  return f;
}

// Numerator and denominator of a fraction of polynomials with numbers for
// coefficients; none for another term.
std::optional<std::pair<Poly, Poly>> ratioOf(const Term& t, const std::string& x,
                                             EngineContext& cx) {
  if (!t.isFraction() || t.opCount() != 2) return std::nullopt;
  if (t.zaehler()->getFktType(x) > kFktPolynomial || t.nenner()->getFktType(x) > kFktPolynomial) {
    return std::nullopt;
  }
  std::optional<Poly> n = Poly::init(*t.zaehler(), x, cx);
  std::optional<Poly> d = Poly::init(*t.nenner(), x, cx);
  if (!n || !d || d->isZero()) return std::nullopt;
  if (t.isMinus()) *n = times(*n, Poly(x, {-1}));
  return std::make_pair(*n, *d);
}

}  // namespace

const FktPtr& getDerivation(Fkt& f, EngineContext& cx) {
  if (f.derivation) return f.derivation;
  EngineContext local = cx;
  local.setTempUnknown(f.name);
  if (f.type == kFktPolynomial && f.poly) {
    f.derivation = polyFkt(f.poly->getDerivation());
    return f.derivation;
  }
  if (f.type == kFktRational && f.term) {
    if (auto ratio = ratioOf(*f.term, f.name, local)) {
      // (n/d)' = (n'd - nd')/d^2
      const auto& [n, d] = *ratio;
      f.derivation =
          ratioFkt(minus(times(n.getDerivation(), d), times(n, d.getDerivation())), times(d, d));
      return f.derivation;
    }
  }
  TermPtr d;
  if (f.term && f.term->containsX(f.name)) {
    if (TermPtr function = actionDerivation(*f.term, nullptr, local)) d = function->op(0);
  }
  if (!d) d = Term::init0();
  f.derivation = initWithTerm(std::move(d), local);
  return f.derivation;
}

}  // namespace quillo
