// The common factor of a sum's summands (common_factor.h).
#include "engine/algebra/common_factor.h"

#include <cstdlib>

#include "engine/rules/context.h"
#include "engine/rules/driver.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/math_support.h"

namespace quillo {

namespace {

constexpr int64_t kNoInteger = 2147483647;

void simplify(Term& t, EngineContext& cx) {
  const RulePtr rule = cx.rules() ? cx.rules()->getRule("SIMPLIFY") : nullptr;
  if (rule) transformTerm(t, *rule, nullptr, 2, true, false, cx);
}

int32_t powerSign(const Term& t) {
  return t.isPower() ? t._sign : 1;
}

// The exponent with which `basis` occurs in the factors, taking the first
// factor not yet used; none when it does not occur.
TermPtr commonExponentForSingleTerm(const Term& basis, const TermList& factors) {
  for (const TermPtr& f : factors) {
    if (f->_flag) continue;
    const TermPtr b = f->getBasis();
    if (!b->isTermEqual(basis, false)) continue;
    if (b->isMinus() && !f->getExponent()->isDeepInteger()) continue;
    f->_flag = true;
    return f->getExponent()->copyTerm();
  }
  return nullptr;
}

// The smallest exponent of the candidate's basis over all summands after
// the first, or none when some summand lacks it.
TermPtr ggtExponent(const Term& candidate, const std::vector<TermList>& forms) {
  const TermPtr exponent = candidate.getExponent();
  if (exponent->isMinus()) return nullptr;
  TermPtr e = exponent->copyTerm();
  const TermPtr basis = candidate.getBasis();
  for (size_t i = 1; i < forms.size(); ++i) {
    TermPtr d = commonExponentForSingleTerm(*basis, forms[i]);
    if (!d || d->isMinus()) return nullptr;
    if (e->isInteger()) {
      if (d->isInteger() && d->_integer < e->_integer) e = d;
    } else {
      e = d;
    }
  }
  return e;
}

// Adds the factor to the list, or merges it into an element of the same basis.
void addIfNotDuplicate(TermPtr factor, TermList& list, EngineContext& cx);

}  // namespace

TermList genProdForm(const Term& t, EngineContext& cx) {
  TermPtr c = t.copyTerm();
  c->transformTermTrivial();
  TermList list;
  if (c->isProduct()) {
    for (const TermPtr& f : c->_operands) addIfNotDuplicate(f, list, cx);
  } else if (c->isFraction() && c->opCount() == 2) {
    list.push_back(c->zaehler());
    list.push_back(Term::initOp2(TermType::Power, c->_sign, c->nenner(), Term::initM1()));
  } else {
    list.push_back(c);
  }
  return list;
}

namespace {

void addIfNotDuplicate(TermPtr factor, TermList& list, EngineContext& cx) {
  const TermPtr basis = factor->getBasis();
  const bool integerExp = factor->getExponent()->isDeepInteger();
  for (TermPtr& element : list) {
    if (!element->getBasis()->isTermEqual(*basis, true)) continue;
    if (element->getExponent()->isDeepInteger() != integerExp) continue;
    // The own signs of power factors stay with the merged power.
    TermPtr sum = Term::initOp2(TermType::Sum, 1, element->getExponent()->copyTerm(),
                                factor->getExponent()->copyTerm());
    simplify(*sum, cx);
    element = Term::initOp2(TermType::Power, powerSign(*element) * powerSign(*factor),
                            basis->copyTerm(), sum);
    return;
  }
  list.push_back(factor);
}

}  // namespace

TermPtr computeGGT(const Term& sum, Step* step, bool complete, EngineContext& cx) {
  TermPtr g = Term::initOp1(TermType::Product, 1, Term::init1());
  // Each factor of a summand matches one candidate at most.
  std::vector<TermList> forms;
  for (const TermPtr& s : sum._operands) {
    forms.push_back(genProdForm(*s, cx));
    Term::resetListFlags(forms.back());
  }
  if (forms.empty()) return nullptr;

  bool marker = false;
  bool noInteger = false;
  int64_t gcd = 0;
  for (const TermPtr& s : sum._operands) {
    const int64_t k = std::llabs(s->copyTerm()->getMergedInteger());
    if (k == kNoInteger) marker = true;
    if (k == 0 || k == 1) noInteger = true;
    gcd = gcd == 0 ? k : MathSupport::getGGT(gcd, k);
  }
  auto finish = [&]() -> TermPtr {
    g->transformTermTrivial();
    if (step) {
      TermList listing;
      for (const TermPtr& s : sum._operands) listing.push_back(s->copyTerm(1));
      TermPtr shown = Term::initListSequence(std::move(listing), g->copyTerm());
      step->addStep(*shown, "ALG_GGT", true, false, -1, cx.random());
    }
    return g->is1() ? nullptr : g;
  };
  if (!marker && !noInteger && std::llabs(gcd) >= 2) {
    g->insert(Term::initInteger(std::llabs(gcd)));
    if (!complete) return finish();
  }

  for (const TermPtr& c : forms[0]) {
    if (!marker && c->isDeepInteger()) continue;
    TermPtr e = ggtExponent(*c, forms);
    if (!e) continue;
    g->insert(Term::initOp2(TermType::Power, 1, c->getBasis()->copyTerm(), e));
    if (!complete) return finish();
  }
  return finish();
}

}  // namespace quillo
