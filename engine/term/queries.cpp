// Questions about a term that do not need the dependency cache: kind groups,
// values, containment, systems, and simple views.
#include <cmath>

#include "engine/term/term.h"

namespace quillo {

namespace {

// True when the node or any node below it satisfies the test.
template <class Test>
bool containsDeep(const Term& t, Test test) {
  if (test(t)) return true;
  for (const TermPtr& o : t._operands)
    if (containsDeep(*o, test)) return true;
  return false;
}

}  // namespace

// Relies on the operation types having adjacent codes: a type numbered outside 110 to 114 is not
// counted.
bool Term::isOperation() const {
  const int32_t c = typeCode(_type);
  return c >= 110 && c <= 114;
}

bool Term::isFunc() const {
  return functionWord(_type)[0] != '\0';
}

// The recursion also accepts a system whose single member is the placeholder, however many such
// systems are nested.
bool Term::isWildcard() const {
  if (isVariable("▯")) return true;
  return isSystem() && opCount() == 1 && first()->isWildcard();
}

// Meaningful on integers only.
bool Term::isEven() const {
  return (_integer & 1) == 0;
}

bool Term::isDecimalWithFractionPart() const {
  // A fraction below 1e-11 counts as rounding noise, so a decimal with _fraction 5e-12 is treated
  // as whole.
  return isPi() || isE() || (isDecimal() && _fraction >= 1e-11);
}

bool Term::isDeepComputable() const {
  if (isFirstLevelComputable()) return true;
  // Variables must be refused before the loop: one without an index has no operands, so the loop
  // would find no objection and return true.
  if (isVariable()) return false;
  for (const TermPtr& o : _operands)
    if (!o->isDeepComputable()) return false;
  return true;
}

bool Term::containsEqual() const {
  return containsDeep(*this, [](const Term& t) { return t.isEquation(); });
}
bool Term::containsSqrt() const {
  return containsDeep(*this, [](const Term& t) { return t.isSqrt(); });
}
bool Term::containsAnyVariable() const {
  return containsDeep(*this, [](const Term& t) { return t.isVariable(); });
}
bool Term::containsPower() const {
  return containsDeep(*this, [](const Term& t) { return t.isPower(); });
}
bool Term::containsTrig() const {
  return containsDeep(*this, [](const Term& t) { return t.isTrig(); });
}
bool Term::containsFraction() const {
  return containsDeep(*this, [](const Term& t) { return t.isFraction(); });
}
bool Term::containsPrimitive() const {
  return containsDeep(*this, [](const Term& t) { return t.isPrimitive(); });
}
bool Term::isDeepHighlight() const {
  return containsDeep(*this, [](const Term& t) { return t._highlight; });
}

bool Term::isSystemIsWildcard() const {
  if (!isSystem()) return false;
  for (const TermPtr& o : _operands)
    if (!o->isWildcard()) return false;
  // A system with no members also ends here and counts as all wildcards, whereas hasSystemWildcard
  // gives false for it.
  return true;
}

bool Term::hasSystemWildcard() const {
  if (!isSystem()) return false;
  for (const TermPtr& o : _operands)
    if (o->isWildcard()) return true;
  return false;
}

// Returns the last removal's index in the list as already shortened, or -1 if nothing went. With k
// = -1, [▯, x, ▯] loses index 0, then index 1 of [x, ▯], and the result is 1.
int Term::removeWildcardsFromSystem(int k) {
  int removed = -1;
  for (int i = 0; i < opCount();) {
    if (i != k && op(i)->isWildcard()) {
      _operands.erase(_operands.begin() + i);
      removed = i;
      continue;  // the next operand moved into position i
    }
    ++i;
  }
  if (removed >= 0) {
    // Both cached values depend on the operands, so they would be stale after an erase; an
    // unchanged list keeps them.
    _vars.reset();
    _sort.reset();
  }
  return removed;
}

bool Term::isVirtualSum() const {
  if (isSum()) return true;
  // x = 3 qualifies because both sides carry something to combine; x = 0 does not.
  return isEquation() && opCount() == 2 && !left()->is0() && !right()->is0();
}

int Term::countOpSigns() const {
  int n = 0;
  for (const TermPtr& o : _operands)
    if (o->isMinus()) ++n;
  return n;
}

TermPtr Term::getBasis() const {
  if (isPower()) return basis();
  // A term that is no power is its own basis. The pointer refers to this very node, not a copy, so
  // writing through it changes this term.
  return TermPtr(const_cast<Term*>(this));
}

TermPtr Term::getExponent() const {
  if (isPower()) return exponent();
  return init1();
}

int64_t Term::getIntegerExp() const {
  if (!isPower()) return 1;
  const Term& e = *exponent();
  if (e.isInteger() && e.isPlus() && e._integer > 0) return e._integer;
  // 0 marks an exponent that is no positive integer, as in x^n or x^(-2); a term that is no power
  // has already returned 1.
  return 0;
}

// Without copy the returned list is new but its factors are shared with this term. A product's own
// sign is not passed on to its factors, so the caller has to account for it.
TermList Term::getProdFactors(bool copy) const {
  if (isProduct()) return copy ? copyOperands() : _operands;
  return {copy ? copyTerm() : TermPtr(const_cast<Term*>(this))};
}

double Term::getFirstLevelNumber() const {
  double value = 1;
  if (isInteger()) {
    // The magnitude the evaluation takes: 9e-18 snapped to the integer 0 keeps its fraction
    // in the field, and 0*1260 must stay 0.
    value = static_cast<double>(_integer);
  } else if (isNumber()) {
    value = getDecimal();
  } else if (isPi()) {
    value = 3.141592653589793;
  } else if (isE()) {
    value = 2.718281828459045;
  }
  // Any other kind of term keeps the starting value 1, so x gives 1 and -x gives -1.
  return _sign * value;
}

TermPtr Term::getSimpleRoot() const {
  if (isInteger()) {
    // 49 -> 7; a negative integer keeps its sign
    const auto root = static_cast<int64_t>(std::llround(std::sqrt(static_cast<double>(_integer))));
    // The floating-point root can be off by one for large integers, so its neighbours are tried
    // and confirmed exactly. For 50 the candidates 6, 7 and 8 give 36, 49 and 64, hence no root.
    for (int64_t r = std::max<int64_t>(0, root - 1); r <= root + 1; ++r) {
      if (r * r == _integer) return initInteger(r, _sign);
    }
    return nullptr;
  }
  if (isProduct() || isFraction()) {
    // 4x^2 -> 2x
    TermPtr t = initEmpty(_type, _sign);
    for (const TermPtr& o : _operands) {
      TermPtr r = o->getSimpleRoot();
      // One operand without a simple root fails the whole term: 4*x has none, because a bare x has
      // none.
      if (!r) return nullptr;
      // Signs of the partial roots are gathered on the result and cleared below, so each counts
      // once: roots -2 and x become -(2*x).
      t->_sign *= r->_sign;
      r->_sign = 1;
      t->_operands.push_back(std::move(r));
    }
    return t;
  }
  if (isPower()) {
    // x^6 -> x^3
    const Term& e = *exponent();
    if (e.isInteger() && e.isPlus() && e._integer >= 2 && e.isEven()) {
      // x^2 gives plain x rather than x^1.
      if (e._integer == 2) return basis()->copyTerm(_sign);
      return initOp2(TermType::Power, _sign, basis()->copyTerm(), initInteger(e._integer / 2));
    }
  }
  return nullptr;
}

bool Term::isSumFactor() const {
  const TermPtr b = getBasis();
  // Accepts a+b and (a+b)^2 but not (a+b)^(-1), whose integer exponent reads as 0. The emptiness
  // test excludes a bare "+" token, which the reader stores as a sum without operands.
  return b->isSum() && !b->isEmpty() && getIntegerExp() >= 1;
}

}  // namespace quillo
