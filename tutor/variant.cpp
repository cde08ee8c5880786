#include "tutor/variant.h"

#include <algorithm>
#include <exception>

#include "engine/rules/driver.h"

namespace quillo {

namespace {

void collectFlat(Term& t, std::vector<TermPtr>& out) {
  out.emplace_back(&t);
  if (t.isVariable()) return;
  for (int i = t.isEquation() ? 1 : 0; i < t.opCount(); ++i) collectFlat(*t.op(i), out);
}

void collectEquations(const Term& t, std::vector<const Term*>& out) {
  if (t.isEquation()) {
    out.push_back(&t);
    return;
  }
  for (const TermPtr& o : t._operands) collectEquations(*o, out);
}

// Probability 1/k.
bool oneIn(Random& random, int k) {
  return random.below(k) == 0;
}

// Changes the type code in place; the operands stay.
void retype(Term& t, TermType type) {
  t._type = type;
  t.resetLazyTypes();
}

bool mutateNumber(Term& n, Random& random) {
  const int64_t magnitude = n._integer;
  // Far beyond a school exercise; the draw below would overflow.
  if (magnitude > (int64_t{1} << 40)) return false;
  // 4 -> 2 … 8, never 4 itself and never below 1
  const int64_t value = magnitude / 2 + random.below(magnitude + 3);
  if (value == magnitude || value < 1) return false;
  const int32_t sign = n._sign;
  n.setInteger(value);
  n._sign = sign;
  return true;
}

// a -> a + 5, a -> -(a - 2)
bool shiftVariable(Term& n, std::string_view unknown, Random& random) {
  if (n.isVariable(unknown) || !oneIn(random, 3)) return false;
  const int64_t amount = 1 + random.below(8);
  const int32_t sign = random.value() % 2 == 0 ? 1 : -1;
  TermPtr sum =
      Term::initOp2(TermType::Sum, n._sign, n.copyTerm(1), Term::initInteger(amount, sign));
  n.takeContent(*sum);
  return true;
}

// ln(x) -> x, -sin(2x) -> -2x
bool dropFunction(Term& n, Random& random) {
  if (!oneIn(random, 5) || n.isEmpty()) return false;
  TermPtr argument = n.first();
  const int32_t sign = n._sign * argument->_sign;
  n.takeContent(*argument);
  n._sign = sign;
  // The argument's node left the tree; a flat list that still holds it must not count a
  // change of it as a change of the term.
  argument->_flag = true;
  return true;
}

// Whether the two terms have the same value at a few random points of their variables;
// a point where either has no value counts as the same.
bool isSameValue(const Term& a, const Term& b, EngineContext& cx) {
  constexpr int kPoints = 4;
  for (int i = 0; i < kPoints; ++i) {
    const TermPtr pre = a.copyTerm();
    const TermPtr post = b.copyTerm();
    if (!testTransformationPre(*pre, *post, cx)) return false;
  }
  return true;
}

bool isSameStructure(const Term& a, const Term& b, EngineContext& cx);

// Every member of one system means the same as a member of the other, each used once.
bool isSameSystem(const Term& a, const Term& b, EngineContext& cx) {
  if (a.opCount() != b.opCount()) return false;
  std::vector<bool> used(static_cast<size_t>(b.opCount()), false);
  for (const TermPtr& member : a._operands) {
    bool found = false;
    for (int j = 0; j < b.opCount() && !found; ++j) {
      if (used[static_cast<size_t>(j)] || !isSameStructure(*member, *b.op(j), cx)) continue;
      used[static_cast<size_t>(j)] = found = true;
    }
    if (!found) return false;
  }
  return true;
}

// Equations and function terms are the same when their left sides are and the rest has the
// same values; systems when their members pair up; other terms by their values.
bool isSameStructure(const Term& a, const Term& b, EngineContext& cx) {
  const bool aPlain = !a.isSystem() && !a.isEquation() && !a.isFunction();
  const bool bPlain = !b.isSystem() && !b.isEquation() && !b.isFunction();
  if (aPlain && bPlain) return isSameValue(a, b, cx);
  if (a._type != b._type) return false;
  if (a.isSystem()) return isSameSystem(a, b, cx);
  if (a.opCount() != b.opCount() || a.isEmpty()) return false;
  a.resetFlags();
  b.resetFlags();
  if (!a.first()->isTermEqual(*b.first(), true)) return false;
  for (int i = 1; i < a.opCount(); ++i)
    if (!isSameValue(*a.op(i), *b.op(i), cx)) return false;
  return true;
}

}  // namespace

std::vector<TermPtr> getFlatTerms(Term& term) {
  std::vector<TermPtr> out;
  collectFlat(term, out);
  return out;
}

std::vector<const Term*> getEquations(const Term& term) {
  std::vector<const Term*> out;
  collectEquations(term, out);
  return out;
}

bool isSameCrossedQuadEquationSolution(const Term& a, const Term& b) {
  if (!a.isSystem()) return false;
  const std::vector<const Term*> e = getEquations(a);
  const std::vector<const Term*> f = getEquations(b);
  // A third solution on either side makes them different answers.
  if (e.size() != 2 || f.size() != 2) return false;
  e[0]->resetFlags();
  e[1]->resetFlags();
  f[0]->resetFlags();
  f[1]->resetFlags();
  return e[0]->right()->isTermEqual(*f[1]->right(), true) &&
         e[1]->right()->isTermEqual(*f[0]->right(), true);
}

bool genMutation(Term& n, bool protectUnknown, std::string_view unknown, Random& random) {
  if (n._flag) return false;
  // 0 has no magnitude to vary; this alone is no change.
  if (n.is0()) n.setInteger(1 + random.below(3));
  const bool signFixed =
      n.isSystem() || n.isFunction() || n.isEquation() || (protectUnknown && n.isVariable(unknown));
  if (!signFixed && random.value() % 2 == 0) {
    n._sign = -n._sign;
    return true;
  }
  switch (n._type) {
    case TermType::Integer:
    case TermType::Decimal:
      return mutateNumber(n, random);
    case TermType::Variable:
      return shiftVariable(n, unknown, random);
    // a + b -> a * b
    case TermType::Sum:
      if (!oneIn(random, 3)) return false;
      retype(n, TermType::Product);
      return true;
    // a * b -> a + b
    case TermType::Product:
      if (!oneIn(random, 3)) return false;
      retype(n, TermType::Sum);
      return true;
    // a ^ b -> a / b, or else a * b
    case TermType::Power:
      if (oneIn(random, 5)) {
        retype(n, TermType::Fraction);
        return true;
      }
      if (!oneIn(random, 5)) return false;
      retype(n, TermType::Product);
      return true;
    // a / b -> a * b
    case TermType::Fraction:
      if (!oneIn(random, 5)) return false;
      retype(n, TermType::Product);
      return true;
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
      return dropFunction(n, random);
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::System:
    case TermType::Equation:
    case TermType::Function:
    case TermType::Expression:
    case TermType::Subtraction:
    case TermType::Sqrt:
    case TermType::Derivation:
      return false;
  }
  return false;
}

bool isSameAnswer(const Term& a, const Term& b, EngineContext& cx) {
  a.resetFlags();
  b.resetFlags();
  if (a.isTermEqual(b, true)) return true;
  if (isSameCrossedQuadEquationSolution(a, b) || isSameCrossedQuadEquationSolution(b, a))
    return true;
  return isSameStructure(a, b, cx);
}

Term& genMultipleChoiceVariant(Term& term, EngineContext& cx, Random& random) {
  term.resetFlags();
  const std::vector<TermPtr> flat = getFlatTerms(term);
  const int64_t size = static_cast<int64_t>(flat.size());
  int64_t wanted = std::min(size, 1 + random.below(3));
  const bool protect = term.isSystem() || term.isEquation() || term.isFunction();
  for (int tries = 0; tries < 20 && wanted > 0; ++tries) {
    Term& node = *flat[static_cast<size_t>(random.below(size))];
    if (genMutation(node, protect, cx.getUnknown(), random)) {
      node._flag = true;  // each node changes at most once
      --wanted;
    }
  }
  // The marks are the matcher's scratch space again, and the caches of the ancestors are stale.
  term.resetFlags();
  term.resetLazyTypes();
  const TermPtr mutated = term.copyTerm();
  const RulePtr normalize = cx.rules() ? cx.rules()->getRule("NORMALIZE") : nullptr;
  if (!normalize) return term;
  try {
    cx.engine.time.resetTime();
    transformTerm(term, *normalize, nullptr, 2, true, false, cx);
  } catch (const std::exception&) {
    term.replaceByTerm(*mutated);
  }
  return term;
}

}  // namespace quillo
