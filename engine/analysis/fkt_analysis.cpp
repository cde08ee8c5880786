// Creating an analysable function and its zero functions, its values, and the points of interest
// that go into its domain.
#include "engine/analysis/fkt_analysis.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/rules/context.h"

namespace quillo {

namespace {

// Whether the zero functions of a term of this kind hold its roots.
bool hasZeroFkts(const Term& t, const std::string& x) {
  if (t.isPower()) return t.opCount() == 2 && !t.exponent()->containsX(x);
  return t.isProduct() || t.isFraction() || t.isSqrt() || t.isLog() || t.isTrig();
}

TermPtr sumOf(TermPtr a, TermPtr b) {
  return Term::initOp2(TermType::Sum, 1, std::move(a), std::move(b));
}

// The sign of g at x: -1, 0 or 1, and 2 where g is undefined.
int signAt(Fkt& g, double x) {
  const double y = getY(g, x);
  if (y == kErrorValue) return 2;
  return y > 0 ? 1 : (y < 0 ? -1 : 0);
}

// Whether g changes its sign across its root r, looked at on both sides
// closer than any other root in `roots`. A double root touches and turns
// back: no extremum there, no inflexion.
bool changesSign(Fkt& g, double r, const PktList& roots) {
  double h = 1e-3 * std::max(1.0, std::fabs(r));
  for (const PktPtr& q : roots) {
    const double apart = std::fabs(q->x - r);
    if (apart > kFktSameX) h = std::min(h, apart / 2);
  }
  const int left = signAt(g, r - h);
  const int right = signAt(g, r + h);
  return left != 2 && right != 2 && left != 0 && right != 0 && left != right;
}

// The candidates among the roots of g (a derivative of f) where f is
// defined and g changes its sign.
PktList signChanges(Fkt& f, Fkt& g, EngineContext& cx) {
  const PktList roots = computeRoots(g, cx);
  PktList kept;
  for (const PktPtr& r : roots) {
    if (getY(f, r->x) != kErrorValue && changesSign(g, r->x, roots)) kept.push_back(r);
  }
  return kept;
}

}  // namespace

FktPtr initWithTerm(TermPtr t, EngineContext& cx) {
  const std::string& x = cx.getUnknown();
  auto f = std::make_shared<Fkt>(t->getXFktOfTerm(x));
  f->name = x;
  f->term = t;
  if (f->type == kFktPolynomial) {
    if (std::optional<Poly> p = Poly::init(*t, x, cx)) f->poly = std::make_shared<Poly>(*p);
  } else if (f->type != kFktConst && hasZeroFkts(*t, x)) {
    f->zeroFkts.emplace();
    genZeroTerms(*f, *t, cx);
  }
  return f;
}

void genZeroTerms(Fkt& f, const Term& q, EngineContext& cx) {
  const std::string& x = f.name;
  if (!q.containsX(x)) return;
  if (q.isVariable() || q.isSum()) {
    addEvtZeroFkt(f, q.copyTerm(), cx);
  } else if (q.isProduct()) {
    for (const TermPtr& factor : q._operands) genZeroTerms(f, *factor, cx);
  } else if (q.isPower() && q.opCount() == 2 && q.exponent()->containsX(x)) {
    addEvtZeroFkt(f, q.copyTerm(), cx);
  } else if (q.isEmpty()) {
    return;
  } else if (q.isPower() || q.isFraction() || q.isSqrt()) {
    genZeroTerms(f, *q.first(), cx);
  } else if (q.isLog()) {
    // The logarithm is 0 where its argument is 1.
    addEvtZeroFkt(f, sumOf(q.copyFirst(), Term::initM1()), cx);
  } else if (q.isSin()) {
    addEvtZeroFkt(f, sumOf(q.copyFirst(), Term::initVariable("π", -1)), cx);
  } else if (q.isCos()) {
    TermPtr half = Term::initOp2(TermType::Fraction, -1, Term::initVariable("π", 1), Term::init2());
    addEvtZeroFkt(f, sumOf(q.copyFirst(), std::move(half)), cx);
  }
}

void addEvtZeroFkt(Fkt& f, TermPtr t, EngineContext& cx) {
  if (!t->containsX(f.name)) return;
  EngineContext local = cx;
  local.setTempUnknown(f.name);
  if (!f.zeroFkts) f.zeroFkts.emplace();
  f.zeroFkts->push_back(initWithTerm(std::move(t), local));
}

double getY(Fkt& f, double x) {
  if (f.type == kFktPolynomial && f.poly) return f.poly->calculatePoly(x);
  if (!f.term) return kErrorValue;
  const Term& t = f.term->calculateTerm(x, f.name);
  const double v = t._value;
  if (t.isError() || v == kNoValue || !std::isfinite(v) || std::fabs(v) > kErrorValue) {
    return kErrorValue;
  }
  return v;
}

const PktPtr& computeY(Fkt& f, const PktPtr& p, EngineContext& cx) {
  if (!p->isPktComputeY()) return p;
  p->y = getY(f, p->x);
  p->yD1 = getY(*getDerivation(f, cx), p->x);
  if (p->y == kErrorValue || p->yD1 == kErrorValue) p->addPktTypes(Pkt::kOver);
  return p;
}

PktPtr getCompletePkt(Fkt& f, int32_t type, double x, EngineContext& cx) {
  PktPtr p = Pkt::gen(type, x, 0);
  computeY(f, p, cx);
  return p;
}

void genYAxis(Fkt& f, EngineContext& cx) {
  // Where f(0) does not exist the curve does not meet the axis.
  PktPtr p = getCompletePkt(f, Pkt::kYAxis, 0, cx);
  if (p->y != kErrorValue) addPkt(p, f.domain);
}

void genRoots(Fkt& f, EngineContext& cx) {
  addPktList(f, computeRoots(f, cx), Pkt::kRoot);
}

void genMinimaMaxima(Fkt& f, EngineContext& cx) {
  Fkt& d = *getDerivation(f, cx);
  addPktList(f, signChanges(f, d, cx), Pkt::kMax | Pkt::kMin);
}

void genInflexions(Fkt& f, EngineContext& cx) {
  Fkt& d2 = *getDerivation(*getDerivation(f, cx), cx);
  addPktList(f, signChanges(f, d2, cx), Pkt::kInflex);
}

void analyse(Fkt& f, EngineContext& cx) {
  genYAxis(f, cx);
  genRoots(f, cx);
  genMinimaMaxima(f, cx);
  genInflexions(f, cx);
  genDomain(f, cx);
  bereinigeDomain(f);
  for (const PktPtr& p : f.domain) computeY(f, p, cx);
}

}  // namespace quillo
