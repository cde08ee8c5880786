// The fraction rules (fractions.h).
#include "engine/algebra/fractions.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "base/random.h"
#include "engine/algebra/expand.h"
#include "engine/algebra/merge.h"
#include "engine/rules/context.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/math_support.h"

namespace quillo {

namespace {

constexpr int64_t kNoInteger = 2147483647;

int32_t powerSign(const Term& t) {
  return t.isPower() ? t._sign : 1;
}

TermPtr productOf(TermList factors) {
  return Term::initFunc(TermType::Product, 1, std::move(factors));
}

// Numerator and denominator as the two summands the common factor is
// searched in, over the fraction's own nodes: the searches only read them
// (and copy what they take apart).
TermPtr asSumView(const Term& fraction) {
  return Term::initOp2(TermType::Sum, 1, fraction.zaehler(), fraction.nenner());
}

bool hasBrokenDecimal(const Term& t) {
  if (t.isDecimal()) return t.isDecimalWithFractionPart();
  for (const TermPtr& o : t._operands)
    if (hasBrokenDecimal(*o)) return true;
  return false;
}

bool hasZeroDenominator(const Term& t, EngineContext& cx) {
  return t.isFraction() && t.opCount() == 2 && isIdenticallyZero(*t.nenner(), cx);
}

// G·q as shown in a side step, G marked; just G when q is 1.
TermPtr showFactor(const Term& g, const Term& quotient) {
  if (quotient.is1()) return g.copyTermHigh();
  return productOf({g.copyTermHigh(), quotient.copyTerm()});
}

Step* openSubStep(const Term& t, Step* step, EngineContext& cx) {
  return step ? step->addStep(t, step->choice, false, false, -1, cx.random()) : nullptr;
}

}  // namespace

bool isIdenticallyZero(const Term& t) {
  // The common denominators answer without evaluating: the conditions ask
  // at every node of every pass.
  if (t.isInteger()) return t._integer == 0;
  if (t.isDecimal()) return t.getDecimal() == 0;
  if (t.isVariable()) return false;
  if (t.isProduct()) {
    for (const TermPtr& f : t._operands)
      if (isIdenticallyZero(*f)) return true;
    return false;
  }
  // A fixed seed: the answer must not depend on the engine's own sequence.
  // Copying the seeded source is cheaper than seeding it afresh.
  static const Random kSeeded(1357911);
  Random random = kSeeded;
  int evaluated = 0;
  for (int i = 0; i < 4; ++i) {
    std::map<std::string, double> values{{"π", 3.141592653589793}, {"e", 2.718281828459045}};
    TermPtr c = t.copyTerm();
    c->replaceVarsByValues(values, random);
    if (c->checkMathDeep("").isError()) continue;
    if (c->calculateTerm(kErrorValue, "").isError()) continue;
    if (!std::isfinite(c->_value) || c->_value == kNoValue || c->_value == kErrorValue) continue;
    if (std::fabs(c->_value) > 1e-12) return false;
    ++evaluated;
  }
  return evaluated > 0;
}

bool isIdenticallyZero(const Term& t, EngineContext& cx) {
  // The answers without evaluating cost less than the memo's hash.
  if (t.isInteger() || t.isDecimal() || t.isVariable()) return isIdenticallyZero(t);
  if (t.isProduct()) {
    for (const TermPtr& f : t._operands)
      if (isIdenticallyZero(*f, cx)) return true;
    return false;
  }
  // The sample points are fixed: the answer is one of the written form. The
  // conditions ask it of the same denominator in every pass.
  return cx.remember("IdenticallyZero", t, [&] { return isIdenticallyZero(t); });
}

bool hasDivisionByZero(const Term& t) {
  if (t.isFraction() && t.opCount() == 2 && isIdenticallyZero(*t.nenner())) return true;
  for (const TermPtr& o : t._operands)
    if (hasDivisionByZero(*o)) return true;
  return false;
}

void reduceGGTNumberOf(TermList& list) {
  std::erase_if(list, [](const TermPtr& t) { return t->isDeepProdInteger(); });
}

bool isUnique(const Term& list, const Term& term, int index) {
  for (int i = index + 1; i < list.opCount(); ++i)
    if (list.op(i)->isTermEqual(term, false)) return false;
  return true;
}

namespace {

// 5^16/15625 -> 5^10: the common factor 5^6 of 5^6/5^16 comes as its value, since 5^16 is
// too large to merge; an integer that is a power of an integer basis divides that power.
// Replaces the power in `factors` by the rest, into `rest`; false when there is none.
bool dividePowerByInteger(TermList& factors, const Term& divisor, Term& rest) {
  if (!divisor.isInteger() || !divisor.isPlus() || divisor._integer < 2) return false;
  for (auto u = factors.begin(); u != factors.end(); ++u) {
    const Term& power = **u;
    if (!power.isPower() || !power.isPlus() || power.opCount() != 2) continue;
    const Term& basis = *power.basis();
    const Term& exponent = *power.exponent();
    if (!basis.isInteger() || !basis.isPlus() || basis._integer < 2 || !exponent.isPosInteger())
      continue;
    // divisor = basis^k
    int64_t k = 0;
    int64_t p = 1;
    for (const int64_t m = divisor._integer; p < m && p <= m / basis._integer; ++k) {
      p *= basis._integer;
    }
    if (p != divisor._integer || k > exponent._integer) continue;
    rest.insert(Term::initOp2(TermType::Power, 1, basis.copyTerm(),
                              Term::initInteger(exponent._integer - k)));
    factors.erase(u);
    return true;
  }
  return false;
}

// computeRes with both product forms and the divisor's sign already taken
// apart: one divisor serves numerator and denominator, and the common
// factor's search has made the forms of both. The lists' nodes are only read.
// `tf` is the product form of t.
TermPtr quotientBy(const Term& t, TermList tf, int32_t divisorSign, TermList gf,
                   EngineContext& cx) {
  // The signs of both products are kept apart from their factor lists.
  int32_t sign = (t.isProduct() ? t._sign : 1) * divisorSign;
  TermPtr r = Term::initOp1(TermType::Product, 1, Term::init1());

  const int64_t g = mergedIntegerOf(gf);
  const int64_t n = mergedIntegerOf(tf);
  if (g != kNoInteger && n != kNoInteger && std::llabs(g) >= 2 && std::llabs(n) >= 2 &&
      std::llabs(MathSupport::getGGT(g, n)) >= 2 && n % g == 0) {
    r->insert(Term::initInteger(n / g));
    reduceGGTNumberOf(gf);
    reduceGGTNumberOf(tf);
  }

  for (const TermPtr& f : gf) {
    const TermPtr fb = f->getBasis();
    const TermPtr k = f->getExponent();
    bool divided = false;
    for (auto u = tf.begin(); u != tf.end(); ++u) {
      const TermPtr ub = (*u)->getBasis();
      if (!ub->isTermEqual(*fb, false)) continue;
      const TermPtr e = (*u)->getExponent();
      if ((*u)->isPower() && ub->isMinus() && !e->isDeepInteger()) continue;
      // (-b)^k = (-1)^k * b^k: a basis of the other sign needs an integer k.
      bool flip = false;
      if (ub->_sign != fb->_sign) {
        if (!k->isDeepInteger()) continue;
        const int64_t kv = k->copyTerm()->getDeepInteger();
        if (kv == kNoInteger) continue;
        flip = kv % 2 != 0;
      }
      sign *= powerSign(**u) * powerSign(*f) * (flip ? -1 : 1);
      if (!e->isTermEqual(*k, true)) {
        TermPtr exponent = Term::initOp2(TermType::Sum, 1, e->copyTerm(), k->copyTerm(-k->_sign));
        if (exponent->isDeepHighlight() || !addIntegers(*exponent))
          runNestedRule(*exponent, "SIMPLIFY", nullptr, true, cx);
        r->insert(Term::initOp2(TermType::Power, 1, ub->copyTerm(), exponent));
      }
      tf.erase(u);
      divided = true;
      break;
    }
    if (!divided) divided = dividePowerByInteger(tf, *f, *r);
    // A factor of the divisor without a partner is divided all the same.
    if (!divided) r->insert(Term::initOp2(TermType::Power, 1, f->copyTerm(), Term::initM1()));
  }
  for (const TermPtr& u : tf) r->insert(u->copyTerm());
  r->_sign = sign;
  r->transformTermTrivial();
  return r;
}

int32_t productSign(const Term& t) {
  return t.isProduct() ? t._sign : 1;
}

}  // namespace

TermPtr computeRes(const Term& t, const Term& divisor, EngineContext& cx) {
  TermList gf = genProdForm(divisor, cx);
  return quotientBy(t, genProdForm(t, cx), productSign(divisor), std::move(gf), cx);
}

TermPtr computeKGV(const Term& denominators, Step* step, EngineContext& cx) {
  TermList unique;
  for (int i = 0; i < denominators.opCount(); ++i) {
    const Term& d = *denominators.op(i);
    if (!d.is1() && isUnique(denominators, d, i)) unique.push_back(d.copyTerm());
  }
  if (unique.empty()) return Term::init1();
  if (unique.size() == 1) return unique[0]->copyTerm();

  TermPtr k = Term::initEmpty(TermType::Product, 1);
  for (const TermPtr& d : unique) {
    if (k->isEmpty()) {
      k->insert(d->copyTerm(1));
    } else {
      TermPtr pair = Term::initOp2(TermType::Sum, 1, k->copyTerm(), d->copyTerm());
      const TermPtr c = computeGGT(*pair, nullptr, true, cx);
      TermPtr extra = c ? computeRes(*d, *c, cx) : d->copyTerm();
      extra->_sign = 1;
      k->insert(extra);
    }
    runNestedRule(*k, "SIMPLIFY", nullptr, true, cx);
    if (!k->isProduct()) k = Term::initOp1(TermType::Product, 1, k);
  }
  k->_sign = 1;
  k->transformTermTrivial();
  if (step) {
    TermPtr shown = Term::initListSequence(Term::copyTerms(unique), k->copyTerm());
    step->addStep(*shown, "ALG_KGV", true, false, -1, cx.random());
  }
  return k;
}

bool conditionFracReduce(const Term& t, int, EngineContext& cx) {
  if (!t.isFraction() || t.opCount() != 2) return false;
  return cx.remember("FracReduce", t, [&] {
    return !hasZeroDenominator(t, cx) && hasCommonFactor(*asSumView(t), cx);
  });
}

TermPtr actionFracReduce(Term& t, Step* step, EngineContext& cx) {
  Step* sub = openSubStep(t, step, cx);
  const Term& num = *t.zaehler();
  const Term& den = *t.nenner();
  // The search reads the fraction's own nodes, and the product forms it makes
  // of them are taken apart again below.
  std::vector<TermList> forms;
  TermPtr g =
      num.isTermEqual(den, false) ? num.copyTerm(1) : computeGGT(*asSumView(t), sub, cx, forms);
  if (!g) return t.copyTerm();
  const TermList gf = genProdForm(*g, cx);
  if (forms.size() != 2) forms = {genProdForm(num, cx), genProdForm(den, cx)};
  TermPtr a = quotientBy(num, std::move(forms[0]), productSign(*g), gf, cx);
  TermPtr b = quotientBy(den, std::move(forms[1]), productSign(*g), gf, cx);
  if (sub) {
    TermPtr shown =
        Term::initOp2(TermType::Fraction, t._sign, showFactor(*g, *a), showFactor(*g, *b));
    sub->addTerm(*shown);
  }
  TermPtr result = Term::initOp2(TermType::Fraction, t._sign, a, b);
  if (sub) sub->addTerm(*result);
  return result;
}

bool conditionFracAdd(const Term& t, int, EngineContext& cx) {
  if (!t.isSum() || t.opCount() < 2) return false;
  const Term* first = nullptr;
  bool different = false;
  bool decimal = false;
  for (const TermPtr& s : t._operands) {
    if (!s->isFraction() || s->opCount() != 2) continue;
    const Term& n = *s->nenner();
    if (n.containsFraction() || hasZeroDenominator(*s, cx)) return false;
    different = different || (first && !n.isTermEqual(*first, true));
    decimal = decimal || hasBrokenDecimal(n);
    if (!first) first = &n;
  }
  // 1/1.5+1/0.5: the product 0.75 is no multiple of 1.5, the extended
  // numerators 0.75/1.5 are fractions again, and adding never ends.
  return first && !(different && decimal);
}

TermPtr actionFracAdd(Term& t, Step* step, EngineContext& cx) {
  Step* sub = openSubStep(t, step, cx);
  TermPtr denominators = Term::initEmpty(TermType::Sum, 1);
  for (const TermPtr& s : t._operands)
    if (s->isFraction()) denominators->insert(s->copyNenner());
  const TermPtr k = computeKGV(*denominators, sub, cx);

  TermPtr numerator = Term::initEmpty(TermType::Sum, 1);
  TermPtr shown = Term::initEmpty(TermType::Sum, t._sign);
  bool extended = false;
  for (const TermPtr& s : t._operands) {
    if (!s->isFraction()) {
      numerator->insert(productOf({k->copyTerm(), s->copyTerm()}));
      shown->insert(Term::initOp2(
          TermType::Fraction, 1, productOf({k->copyTermHigh(), s->copyTerm()}), k->copyTermHigh()));
      extended = true;
      continue;
    }
    // The factor that extends the fraction to the common denominator.
    TermPtr e = quotientOfSummand(*k, *s->nenner(), cx);
    const Term& num = *s->zaehler();
    if (e->is1()) {
      numerator->insert(num.copyTerm(num._sign * s->_sign));
      shown->insert(s->copyTerm());
    } else if (num.is1()) {
      numerator->insert(e->copyTerm(s->_sign * e->_sign));
      shown->insert(Term::initOp2(TermType::Fraction, s->_sign, e->copyTermHigh(),
                                  productOf({e->copyTermHigh(), s->copyNenner()})));
      extended = true;
    } else {
      TermPtr p = productOf({e->copyTerm(), num.copyTerm()});
      p->_sign = s->_sign;
      numerator->insert(p);
      shown->insert(Term::initOp2(TermType::Fraction, s->_sign,
                                  productOf({e->copyTermHigh(), num.copyTerm()}),
                                  productOf({e->copyTermHigh(), s->copyNenner()})));
      extended = true;
    }
  }
  if (sub) {
    if (extended) {
      sub->addTerm(*shown);
    } else {
      sub->choice = "N_FRAC_ADD_SAME";
    }
  }
  TermPtr result = Term::initOp2(TermType::Fraction, t._sign, numerator, k->copyTerm());
  if (sub) sub->addTerm(*result);
  return result;
}

}  // namespace quillo
