// Structural equality of terms; summands and factors match in any order.
#include "engine/term/term.h"

#include <algorithm>

namespace quillo {

bool Term::isIdentical(const Term& b) const {
  if (this == &b) return true;
  if (_type != b._type || _sign != b._sign || _derivation != b._derivation ||
      _integer != b._integer || _fraction != b._fraction || _highlight != b._highlight ||
      _variable != b._variable || _eqProblem != b._eqProblem ||
      _operands.size() != b._operands.size()) {
    return false;
  }
  if (_errors != b._errors && (!_errors || !b._errors || _errors->codes != b._errors->codes))
    return false;
  for (size_t i = 0; i < _operands.size(); ++i)
    if (!_operands[i]->isIdentical(*b._operands[i])) return false;
  return true;
}

bool Term::isTermEqual(const Term& b, bool checkSign) const {
  if (_type != b._type) return false;
  if (checkSign && _sign != b._sign) return false;
  switch (_type) {
    case TermType::Integer:
      return _integer == b._integer;
    case TermType::Decimal:
      return getDecimal() == b.getDecimal();
    case TermType::Variable:
      // x1 and x2, x and x' are different quantities: merging them is wrong
      if (_variable != b._variable || _derivation != b._derivation) return false;
      if (opCount() != b.opCount()) return false;
      return isEmpty() || first()->_variable == b.first()->_variable;
    case TermType::Equation:
    case TermType::Fraction:
    case TermType::Power:
    case TermType::System:
      if (opCount() != b.opCount()) return false;
      for (int i = 0; i < opCount(); ++i)
        if (!op(i)->isTermEqual(*b.op(i), true)) return false;
      return true;
    case TermType::Function:
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
    case TermType::Derivation:
      if (isEmpty() || b.isEmpty()) return isEmpty() && b.isEmpty();
      return first()->isTermEqual(*b.first(), true);
    case TermType::Sum:
    case TermType::Product:
      // x + 2 = 2 + x; x + x differs from x + 2x
      if (opCount() != b.opCount()) return false;
      // Only the operands' marks are read here; deeper comparisons clear their own.
      resetListFlags(b._operands);
      for (const TermPtr& o : _operands)
        if (!o->isInTerms(b._operands, true)) return false;
      return true;
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::Expression:
    case TermType::Subtraction:
      return false;
  }
  return false;
}

namespace {

// Whether comparing the term with itself finds it equal: not where the comparison
// reaches a part that equals nothing (a sequence, a NaN) or a node held twice, which
// is marked at its first match and missed at its second. Nodes held twice go to the
// comparison itself.
bool isPlainlySelfEqual(const Term& t) {
  const auto reached = [](const TermPtr& o) {
    return o->useCount() == 1 && isPlainlySelfEqual(*o);
  };
  switch (t._type) {
    case TermType::Integer:
    case TermType::Variable:
      return true;
    case TermType::Decimal:
      return t.getDecimal() == t.getDecimal();
    case TermType::Equation:
    case TermType::Fraction:
    case TermType::Power:
    case TermType::System:
    case TermType::Sum:
    case TermType::Product:
      return std::all_of(t._operands.begin(), t._operands.end(), reached);
    case TermType::Function:
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
    case TermType::Derivation:
      return t.isEmpty() || reached(t.first());
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::Expression:
    case TermType::Subtraction:
      return false;
  }
  return false;
}

// The marks a comparison of the term with itself leaves where it finds it equal: every
// operand of the sums and products it reaches is matched.
void markSelfEqual(const Term& t) {
  switch (t._type) {
    case TermType::Sum:
    case TermType::Product:
      for (const TermPtr& o : t._operands) o->_flag = true;
      [[fallthrough]];
    case TermType::Equation:
    case TermType::Fraction:
    case TermType::Power:
    case TermType::System:
      for (const TermPtr& o : t._operands) markSelfEqual(*o);
      return;
    case TermType::Function:
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
    case TermType::Derivation:
      if (!t.isEmpty()) markSelfEqual(*t.first());
      return;
    case TermType::Integer:
    case TermType::Decimal:
    case TermType::Variable:
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::Expression:
    case TermType::Subtraction:
      return;
  }
}

}  // namespace

bool Term::isTermEqualToItself() const {
  // The matching search is not needed for the answer or the marks it leaves.
  if (!isPlainlySelfEqual(*this)) return isTermEqual(*this, true);
  markSelfEqual(*this);
  return true;
}

bool Term::isInTerms(const TermList& list, bool checkSign) const {
  for (const TermPtr& t : list) {
    if (!t->_flag && isTermEqual(*t, checkSign)) {
      t->_flag = true;
      return true;
    }
  }
  return false;
}

bool Term::isInTerms(const TermList& list) const {
  for (const TermPtr& t : list)
    if (isTermEqual(*t, true)) return true;
  return false;
}

bool Term::isVariablePartEqual(const Term& other) const {
  if (opCount() < 2 || other.opCount() < 2) return false;
  const Term& mine = *second();
  const Term& theirs = *other.second();
  if (mine.isEmpty() || mine.opCount() != theirs.opCount()) return false;
  resetListFlags(theirs._operands);
  for (const TermPtr& o : mine._operands)
    if (!o->isInTerms(theirs._operands, false)) return false;
  return true;
}

bool Term::isBasisTermEqual(const Term& other) const {
  return getBasis()->isTermEqual(*other.getBasis(), true);
}

}  // namespace quillo
