// Taking out common factors and the binomial formulas (expand.h).
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "engine/algebra/expand.h"
#include "engine/algebra/fractions.h"
#include "engine/algebra/merge.h"
#include "engine/rules/context.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/math_support.h"

namespace quillo {

namespace {

// getMergedInteger's answer when it cannot tell.
constexpr int64_t kNoInteger = 2147483647;

// A plain integer's value as getMergedInteger reads it: evaluated, then
// truncated (saturating where a double does not fit).
int64_t plainIntegerValue(const Term& f) {
  const double v = f._sign * static_cast<double>(f._integer);
  if (!(std::fabs(v) < 9.0e18)) {
    return v < 0 ? std::numeric_limits<int64_t>::min() + 1 : std::numeric_limits<int64_t>::max();
  }
  return static_cast<int64_t>(v);
}

int64_t mergedIntegerOf(const Term& summand) {
  if (!summand.isProduct()) {
    if (summand.isInteger()) return plainIntegerValue(summand);
    return summand.isDeepProdInteger() ? summand.copyTerm()->getMergedInteger() : 1;
  }
  return mergedIntegerOf(summand._operands);
}

TermPtr powerOf(const Term& basis, TermPtr exponent) {
  return Term::initOp2(TermType::Power, 1, basis.copyTerm(), std::move(exponent));
}

// The exponent questions of a factor, asked without building the 1 that
// getExponent makes for a factor that is no power: the searches below ask
// them for every pair of factors.
bool hasIntegerExponent(const Term& f) {
  return !f.isPower() || f.exponent()->isDeepInteger();
}

bool hasMinusExponent(const Term& f) {
  return f.isPower() && f.exponent()->isMinus();
}

TermPtr exponentCopy(const Term& f) {
  return f.isPower() ? f.exponent()->copyTerm() : Term::init1();
}

// addIfNotDuplicate for a factor the list may keep as it is.
void addOwnFactor(TermPtr factor, TermList& list, EngineContext& cx) {
  const TermPtr basis = factor->getBasis();
  const bool integerExp = hasIntegerExponent(*factor);
  for (TermPtr& e : list) {
    if (!e->getBasis()->isTermEqual(*basis, true)) continue;
    if (hasIntegerExponent(*e) != integerExp) continue;
    TermPtr exponents = Term::initOp2(TermType::Sum, 1, exponentCopy(*e), exponentCopy(*factor));
    if (exponents->isDeepHighlight() || !addIntegers(*exponents))
      runNestedRule(*exponents, "SIMPLIFY", nullptr, true, cx);
    e = powerOf(*basis, std::move(exponents));
    return;
  }
  list.push_back(std::move(factor));
}

}  // namespace

int64_t mergedIntegerOf(const TermList& factors) {
  // Plain integers are read as they are; getMergedInteger evaluates in place,
  // so anything else goes to it as copies (of the integer factors only,
  // which are all it reads).
  int64_t product = 1;
  bool plain = true;
  for (const TermPtr& f : factors) {
    if (!f->isDeepProdInteger()) continue;
    if (!f->isInteger()) {
      plain = false;
      break;
    }
    const int64_t v = plainIntegerValue(*f);
    const double next = static_cast<double>(product) * static_cast<double>(v);
    if (std::fabs(next) >= 1e11) return kNoInteger;
    product *= v;
  }
  if (plain) return product;
  TermPtr integers = Term::initEmpty(TermType::Product);
  for (const TermPtr& f : factors)
    if (f->isDeepProdInteger()) integers->insert(f->copyTerm());
  return integers->getMergedInteger();
}

void addIfNotDuplicate(const Term& factor, TermList& list, EngineContext& cx) {
  addOwnFactor(factor.copyTerm(), list, cx);
}

TermList genProdForm(const Term& t, EngineContext& cx) {
  // The searches ask for the forms of the same clean summands again and
  // again: a term the trivial pass would leave as it is is read in place.
  TermPtr c;
  // (A node nothing holds is copied all the same: the list must not free it.)
  if (t.useCount() > 0 && t.isTrivialClean()) {
    c = TermPtr(const_cast<Term*>(&t));
  } else {
    c = t.copyTerm();
    c->transformTermTrivial();
  }
  TermList list;
  // The nodes go into the list as they are; the callers only read them.
  if (c->isProduct()) {
    for (const TermPtr& f : c->_operands) addOwnFactor(f, list, cx);
  } else if (c->isFraction()) {
    list.push_back(c->zaehler());
    list.push_back(Term::initOp2(TermType::Power, c->_sign, c->nenner(), Term::initM1()));
  } else {
    list.push_back(c);
  }
  return list;
}

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// The element commonExponentForSingleTerm takes, marked used; kNone when none.
size_t commonElement(const Term& factor, const TermList& list, std::vector<bool>& used) {
  const TermPtr basis = factor.getBasis();
  used.resize(list.size(), false);
  for (size_t i = 0; i < list.size(); ++i) {
    if (used[i]) continue;
    const Term& e = *list[i];
    const TermPtr b = e.getBasis();
    if (!b->isTermEqual(*basis, false)) continue;
    if (!b->isPlus() && !hasIntegerExponent(e)) continue;
    used[i] = true;
    return i;
  }
  return kNone;
}

}  // namespace

TermPtr commonExponentForSingleTerm(const Term& factor, const TermList& list,
                                    std::vector<bool>& used) {
  const size_t i = commonElement(factor, list, used);
  return i == kNone ? nullptr : exponentCopy(*list[i]);
}

TermPtr ggtExponent(const std::vector<TermList>& forms, std::vector<std::vector<bool>>& used,
                    const Term& candidate) {
  if (hasMinusExponent(candidate)) return nullptr;
  // (-y)^(3/2) keeps its basis whole: computeRes divides no -y out of it.
  if (!candidate.getBasis()->isPlus() && !hasIntegerExponent(candidate)) return nullptr;
  TermPtr e = exponentCopy(candidate);
  // Marks stay only when every summand has the basis: the ones made are
  // taken back otherwise.
  std::vector<std::pair<size_t, size_t>> marked;
  marked.reserve(forms.size());
  auto takeBack = [&] {
    for (const auto& [form, element] : marked) used[form][element] = false;
  };
  for (size_t i = 0; i < forms.size(); ++i) {
    const size_t k = commonElement(candidate, forms[i], used[i]);
    if (k == kNone) {
      takeBack();
      return nullptr;
    }
    marked.emplace_back(i, k);
    TermPtr d = exponentCopy(*forms[i][k]);
    if (d->isMinus()) {
      takeBack();
      return nullptr;
    }
    if (!e->isInteger()) {
      e = d;
    } else if (d->isInteger() && d->_integer < e->_integer) {
      e = d;
    }
  }
  return e;
}

namespace {

// The integer part every summand shares, and whether some summand has no integer at all
// (then integers count as factors of their own).
struct IntegerPart {
  int64_t ggt = 0;
  bool marker = false;
  bool shared = false;
};

IntegerPart integerPartOf(const Term& sum) {
  IntegerPart part;
  bool skipIntegers = false;
  for (const TermPtr& s : sum._operands) {
    const int64_t k = std::llabs(mergedIntegerOf(*s));
    if (k == kNoInteger) part.marker = true;
    if (k == 0 || k == 1) skipIntegers = true;
    part.ggt = MathSupport::getGGT(part.ggt, k);
  }
  part.shared = !part.marker && !skipIntegers && part.ggt >= 2;
  return part;
}

TermPtr ggtOf(const Term& sum, Step* step, bool complete, EngineContext& cx,
              std::vector<TermList>* kept) {
  TermPtr g = Term::initOp1(TermType::Product, 1, Term::init1());
  // 6x^2+9x -> 3: the integer part, unless some summand has none.
  const IntegerPart part = integerPartOf(sum);
  const bool marker = part.marker;
  const bool integerPart = part.shared;
  const int64_t ggt = part.ggt;
  if (integerPart) {
    g->insert(Term::initInteger(ggt));
    if (!complete) return g;
  }
  // x^2 and x -> x: every basis of the first summand found in all others,
  // each factor of theirs matched once (a^(1/2) is no partner of both a^(1/2)
  // and a).
  if (!sum.isEmpty()) {
    std::vector<TermList> forms;
    for (int i = 1; i < sum.opCount(); ++i) forms.push_back(genProdForm(*sum.op(i), cx));
    std::vector<std::vector<bool>> used(forms.size());
    const TermList first = genProdForm(*sum.first(), cx);
    for (const TermPtr& c : first) {
      if (!marker && c->isDeepInteger()) continue;
      // 2^(1/6)*9 and 3*2: the 2 would count twice, in the integer part and
      // as a basis, and computeRes divides it out as an integer.
      if (integerPart && c->getBasis()->isInteger()) continue;
      TermPtr e = ggtExponent(forms, used, *c);
      if (!e) continue;
      g->insert(powerOf(*c->getBasis(), std::move(e)));
      if (!complete) return g;
    }
    // The search only read the forms: a caller may take them apart again.
    if (kept) {
      kept->clear();
      kept->push_back(first);
      for (TermList& f : forms) kept->push_back(std::move(f));
    }
  }
  g->transformTermTrivial();
  if (step) {
    TermPtr listing = Term::initListSequence(Term::copyTermsPlus(sum._operands), g->copyTerm());
    step->addStep(*listing, "ALG_GGT", true, false, -1, cx.random());
  }
  if (g->is1()) return nullptr;
  return g;
}

}  // namespace

TermPtr computeGGT(const Term& sum, Step* step, bool complete, EngineContext& cx) {
  return ggtOf(sum, step, complete, cx, nullptr);
}

TermPtr computeGGT(const Term& sum, Step* step, EngineContext& cx, std::vector<TermList>& forms) {
  return ggtOf(sum, step, true, cx, &forms);
}

namespace {

// Whether ggtExponent finds an exponent for the candidate while no partner
// is marked: the first element of each form with the candidate's basis
// (each passing its test) is its partner, and none has a negative exponent.
bool hasCommonExponent(const std::vector<TermList>& forms, const Term& candidate) {
  if (hasMinusExponent(candidate)) return false;
  if (!candidate.getBasis()->isPlus() && !hasIntegerExponent(candidate)) return false;
  const TermPtr basis = candidate.getBasis();
  for (const TermList& form : forms) {
    const Term* partner = nullptr;
    for (const TermPtr& e : form) {
      const TermPtr b = e->getBasis();
      if (!b->isTermEqual(*basis, false)) continue;
      if (!b->isPlus() && !hasIntegerExponent(*e)) continue;
      partner = e.get();
      break;
    }
    if (!partner || hasMinusExponent(*partner)) return false;
  }
  return true;
}

}  // namespace

bool hasCommonFactor(const Term& sum, EngineContext& cx) {
  const IntegerPart part = integerPartOf(sum);
  const bool marker = part.marker;
  const bool integerPart = part.shared;
  if (integerPart) return true;
  if (sum.isEmpty()) return false;
  // computeGGT's search up to its first factor, with nothing built: a failed
  // candidate leaves no partner marked, so each starts from clean marks.
  std::vector<TermList> forms;
  for (int i = 1; i < sum.opCount(); ++i) forms.push_back(genProdForm(*sum.op(i), cx));
  for (const TermPtr& c : genProdForm(*sum.first(), cx)) {
    if (!marker && c->isDeepInteger()) continue;
    if (hasCommonExponent(forms, *c)) return true;
  }
  return false;
}

TermPtr integerQuotient(const Term& summand, const Term& factor) {
  if (!summand.isInteger() || !factor.isInteger() || !summand.isOK() || !factor.isOK() ||
      summand._highlight || factor._highlight) {
    return nullptr;
  }
  const int64_t a = summand._sign * summand._integer;
  const int64_t b = factor._sign * factor._integer;
  if (b == 0 || a % b != 0) return nullptr;
  return Term::initInteger(a / b);
}

namespace {

// A positive integer, a variable or its whole positive power; with `anySign`, of either sign.
bool isMonomialFactor(const Term& f, bool anySign) {
  if (!f.isOK() || f._highlight || (!anySign && !f.isPlus())) return false;
  if (f.isInteger()) return true;
  if (f.isVariable()) return f.isRealVariable() && f.isEmpty() && f._derivation == 0;
  return f.isPower() && f.opCount() == 2 && f.exponent()->isPosInteger() &&
         !f.exponent()->_highlight && f.basis()->isVariable() &&
         isMonomialFactor(*f.basis(), false);
}

// 2*x^2*y, -x: a product of such factors, or one of them.
bool isMonomial(const Term& t) {
  if (!t.isProduct()) return isMonomialFactor(t, true);
  if (t.isEmpty() || !t.isOK() || t._highlight) return false;
  for (const TermPtr& f : t._operands)
    if (!isMonomialFactor(*f, false)) return false;
  return true;
}

// 0.5, 1.2^2: a number other than 0, or its whole positive power, unmarked.
bool isNonZeroNumber(const Term& t) {
  if (!t.isOK() || t._highlight || !t.isPlus()) return false;
  if (t.isInteger()) return t._integer != 0;
  if (t.isDecimal()) return t.getDecimal() != 0;
  return t.isPower() && t.opCount() == 2 && t.exponent()->isPosInteger() &&
         !t.exponent()->_highlight && !t.exponent()->is0() &&
         (t.basis()->isInteger() || t.basis()->isDecimal()) && isNonZeroNumber(*t.basis());
}

}  // namespace

TermPtr quotientOfSummand(const Term& summand, const Term& factor, EngineContext& cx) {
  if (TermPtr q = integerQuotient(summand, factor)) return q;
  // 0.5 over 0.5
  if (isNonZeroNumber(summand) && summand.isIdentical(factor)) return Term::init1();
  // Of monomials, the factors left over are brought to the same form as the fraction
  // would be, with less to reduce.
  if (isMonomial(summand) && isMonomial(factor)) {
    TermPtr q = computeRes(summand, factor, cx);
    runNestedRule(*q, "NORMALIZE", nullptr, true, cx);
    return q;
  }
  TermPtr q = Term::initOp2(TermType::Fraction, 1, summand.copyTerm(), factor.copyTerm());
  runNestedRule(*q, "NORMALIZE", nullptr, true, cx);
  return q;
}

bool conditionFactorize(const Term& t, int, EngineContext& cx) {
  if (!t.isSum() || t.opCount() < 2) return false;
  return cx.remember("Factorize", t, [&] { return hasCommonFactor(t, cx); });
}

TermPtr actionFactorize(Term& t, Step* step, EngineContext& cx) {
  Step* sub = step ? step->addStep(t, step->choice, false, false, -1, cx.random()) : nullptr;
  const TermPtr g = computeGGT(t, sub, true, cx);
  if (!g) return t.copyTerm();
  TermPtr quotients = Term::initEmpty(TermType::Sum, 1);
  TermPtr d = Term::initOp2(TermType::Product, t._sign, g->copyTerm(), quotients);
  // G*q per summand, shown only where the steps are recorded.
  TermPtr shown = sub ? Term::initEmpty(TermType::Sum, t._sign) : nullptr;
  for (const TermPtr& s : t._operands) {
    // The summand keeps its sign: 6x^2-9x -> 3x*(2x-3).
    TermPtr q = quotientOfSummand(*s, *g, cx);
    if (shown) shown->insert(Term::initOp2(TermType::Product, 1, g->copyTermHigh(), q->copyTerm()));
    // Nothing else holds the fresh quotient.
    quotients->insert(std::move(q));
  }
  d->transformTermTrivial();
  if (sub) sub->addTerm(*shown);
  runNestedRule(*d, "SIMPLIFY", sub, true, cx);
  if (sub) sub->addTerm(*d);
  return d;
}

bool binomialHit(const Term& sum, const TermPtr& a, const TermPtr& b, int index,
                 EngineContext& cx) {
  if (!a || !b || a->_sign != b->_sign) return false;
  TermPtr p = Term::initOp3(TermType::Product, 1, Term::init2(), a->copyTerm(1), b->copyTerm(1));
  p->transformTermTrivial();
  runNestedRule(*p, "N_MERGE", nullptr, true, cx);
  return p->isTermEqual(*sum.op(index), false);
}

namespace {

struct Roots {
  TermPtr r[3];
};

bool readRoots(const Term& t, Roots& roots) {
  if (!t.isSum() || t.opCount() < 2 || t.opCount() > 3) return false;
  bool computable = true;
  for (const TermPtr& s : t._operands) computable = computable && s->isDeepComputable();
  if (computable) return false;
  for (int i = 0; i < t.opCount(); ++i) roots.r[i] = t.op(i)->getSimpleRoot();
  return true;
}

// Which summand is the middle term 2ab: 2, 1 or 0; -1 when none is. Each
// answer that costs a nested merge is remembered, by the sum's textHash(true):
// the action asks again what its condition found.
int middleTerm(const Term& t, const Roots& roots, uint64_t textHash, EngineContext& cx) {
  static constexpr const char* kMiddleWords[3] = {"BinomialMiddle0", "BinomialMiddle1",
                                                  "BinomialMiddle2"};
  auto hit = [&](int a, int b, int index) {
    const TermPtr& ra = roots.r[a];
    const TermPtr& rb = roots.r[b];
    // binomialHit's own answer without a merge.
    if (!ra || !rb || ra->_sign != rb->_sign) return false;
    return cx.remember(kMiddleWords[index], textHash,
                       [&] { return binomialHit(t, ra, rb, index, cx); });
  };
  if (hit(0, 1, 2)) return 2;
  if (hit(0, 2, 1)) return 1;
  if (hit(1, 2, 0)) return 0;
  return -1;
}

}  // namespace

bool conditionBinomialDecomposition(const Term& t, int, EngineContext& cx) {
  if (!t.isSum() || t.opCount() < 2 || t.opCount() > 3) return false;
  const uint64_t textHash = t.textHash(true);
  return cx.remember("BinomialDecomposition", textHash, [&] {
    Roots roots;
    if (!readRoots(t, roots)) return false;
    // The roots carry the sign of the summand's value: (-4)*x^2 has root -2x.
    if (t.opCount() == 2) {
      return roots.r[0] && roots.r[1] && roots.r[0]->_sign != roots.r[1]->_sign;
    }
    return middleTerm(t, roots, textHash, cx) >= 0;
  });
}

TermPtr actionBinomialDecomposition(Term& t, Step* step, EngineContext& cx) {
  Step* sub = step ? step->addStep(t, step->choice, false, false, -1, cx.random()) : nullptr;
  Roots roots;
  TermPtr result;
  if (readRoots(t, roots) && t.opCount() == 2 && roots.r[0] && roots.r[1]) {
    // a^2-b^2 -> (a+b)*(a-b), a the root of the positive square
    const TermPtr& a = roots.r[0]->isPlus() ? roots.r[0] : roots.r[1];
    const TermPtr& b = roots.r[0]->isPlus() ? roots.r[1] : roots.r[0];
    result = Term::initOp2(TermType::Product, t._sign,
                           Term::initOp2(TermType::Sum, 1, a->copyTerm(1), b->copyTerm(1)),
                           Term::initOp2(TermType::Sum, 1, a->copyTerm(1), b->copyTerm(-1)));
  } else if (t.opCount() == 3) {
    const int middle = middleTerm(t, roots, t.textHash(true), cx);
    if (middle < 0) return t.copyTerm();
    const TermPtr& a = roots.r[middle == 0 ? 1 : 0];
    const TermPtr& b = roots.r[middle == 2 ? 1 : 2];
    // s*a^2 + m*2ab + s*b^2 = s*(a + m*s*b)^2; the sign of the squares is the
    // sign of their roots, the middle term's its own.
    const int32_t inner = t.op(middle)->_sign * a->_sign;
    result = Term::initOp2(TermType::Power, t._sign * a->_sign,
                           Term::initOp2(TermType::Sum, 1, a->copyTerm(1), b->copyTerm(inner)),
                           Term::init2());
  } else {
    return t.copyTerm();
  }
  result->transformTermTrivial();
  if (sub) sub->addTerm(*result);
  return result;
}

}  // namespace quillo
