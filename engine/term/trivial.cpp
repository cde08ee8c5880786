// The trivial pass: removes the artefacts that careless term building leaves
// (one-operand and empty sums and products, nested sums and products, neutral
// elements, -0), and nothing else.
//
// Each rule has a short condition and an action that builds a new term and
// leaves the receiver unchanged. The pass itself applies the same rules to the
// node in place; relinking the existing operand nodes instead of copying them
// keeps the pass linear in the size of the tree.
#include "engine/term/term.h"

namespace quillo {

namespace {

bool isEmptySumOrProduct(const Term& t) {
  return (t.isSum() || t.isProduct()) && t.isEmpty();
}
bool isPlusOne(const Term& t) {
  return t.is1();
}

}  // namespace

// --- Short conditions ------------------------------------------------------

// (x) -> x
bool Term::shortConditionCount1() const {
  return opCount() == 1;
}

// x + (empty product) -> x
bool Term::shortConditionDeleteEmpty() const {
  for (const TermPtr& t : _operands)
    if (isEmptySumOrProduct(*t)) return true;
  return false;
}

// x + (y + z) -> x + y + z
bool Term::shortConditionSimilarSumProd() const {
  for (const TermPtr& t : _operands)
    if (t->_type == _type && t->isPlus()) return true;
  return false;
}

// x + 0 -> x
bool Term::shortConditionNeutralSum0() const {
  for (const TermPtr& t : _operands)
    if (t->is0()) return true;
  return false;
}

// 1 * x -> x
bool Term::shortConditionNeutralProd1() const {
  for (const TermPtr& t : _operands)
    if (isPlusOne(*t)) return true;
  return false;
}

// x / 1 -> x
bool Term::shortConditionNeutralFrac1() const {
  return opCount() == 2 && isPlusOne(*nenner());
}

// x ^ 1 -> x
bool Term::shortConditionNeutralPowE1() const {
  return opCount() == 2 && isPlusOne(*exponent());
}

// #sq(1) -> 1
bool Term::shortConditionNeutralSqrt1() const {
  return opCount() >= 1 && isPlusOne(*first());
}

// #sq(0) -> 0
bool Term::shortConditionNeutralSqrt0() const {
  return opCount() >= 1 && first()->is0();
}

// -0 -> 0
bool Term::shortConditionMinus0() const {
  return isInteger() && _integer == 0 && isMinus();
}

// --- Actions: a new term, the receiver untouched ---------------------------

TermPtr Term::actionCount1(Step*) const {
  TermPtr t = copyTerm();
  t->applyCount1();
  return t;
}
TermPtr Term::actionDeleteEmpty(Step*) const {
  TermPtr t = copyTerm();
  t->applyDeleteEmpty();
  return t;
}
TermPtr Term::actionSimilarSumProd(Step*) const {
  TermPtr t = copyTerm();
  t->applySimilarSumProd();
  return t;
}
TermPtr Term::actionNeutralSum0(Step*) const {
  TermPtr t = copyTerm();
  t->applyNeutralSum0();
  return t;
}
TermPtr Term::actionNeutralProd1(Step*) const {
  TermPtr t = copyTerm();
  t->applyNeutralProd1();
  return t;
}
TermPtr Term::actionNeutralFrac1(Step*) const {
  TermPtr t = copyTerm();
  t->applyNeutralFrac1();
  return t;
}
TermPtr Term::actionNeutralPowE1(Step*) const {
  TermPtr t = copyTerm();
  t->applyNeutralPowE1();
  return t;
}
TermPtr Term::actionNeutralSqrt1(Step*) const {
  TermPtr t = copyTerm();
  t->applyNeutralSqrt1();
  return t;
}
TermPtr Term::actionNeutralSqrt0(Step*) const {
  TermPtr t = copyTerm();
  t->applyNeutralSqrt0();
  return t;
}
TermPtr Term::actionMinus0(Step*) const {
  TermPtr t = copyTerm();
  t->applyMinus0();
  return t;
}

// --- The same rules in place ------------------------------------------------

void Term::applyCount1() {
  const TermPtr operand = first();
  const int32_t sign = operand->_sign * _sign;
  takeContent(*operand);
  _sign = sign;
}

void Term::applyDeleteEmpty() {
  TermList kept;
  for (const TermPtr& t : _operands)
    if (!isEmptySumOrProduct(*t)) kept.push_back(t);
  becomeFresh(_type, _sign);
  _operands = std::move(kept);
}

void Term::applySimilarSumProd() {
  TermList flat;
  for (const TermPtr& t : _operands) {
    if (t->_type == _type && t->isPlus()) {
      flat.insert(flat.end(), t->_operands.begin(), t->_operands.end());
    } else {
      flat.push_back(t);
    }
  }
  becomeFresh(_type, _sign);
  _operands = std::move(flat);
}

void Term::applyNeutralSum0() {
  TermList kept;
  for (const TermPtr& t : _operands)
    if (!t->is0()) kept.push_back(t);
  const int32_t sign = _sign;
  if (kept.empty()) {
    _operands.clear();
    becomeFresh(TermType::Integer, sign);
    setInteger(0);
  } else {
    becomeFresh(_type, sign);
    _operands = std::move(kept);
  }
  _sign = sign;
}

void Term::applyNeutralProd1() {
  TermList kept;
  for (const TermPtr& t : _operands)
    if (!isPlusOne(*t)) kept.push_back(t);
  const int32_t sign = _sign;
  if (kept.empty()) {
    _operands.clear();
    becomeFresh(TermType::Integer, sign);
    setInteger(1);
  } else {
    becomeFresh(_type, sign);
    _operands = std::move(kept);
  }
  _sign = sign;
}

void Term::applyNeutralFrac1() {
  const TermPtr numerator = zaehler();
  const int32_t sign = numerator->_sign * _sign;
  takeContent(*numerator);
  _sign = sign;
}

void Term::applyNeutralPowE1() {
  const TermPtr base = basis();
  const int32_t sign = base->_sign * _sign;
  takeContent(*base);
  _sign = sign;
}

void Term::applyNeutralSqrt1() {
  const int32_t sign = _sign;
  _operands.clear();
  becomeFresh(TermType::Integer, sign);
  setInteger(1);
  _sign = sign;
}

void Term::applyNeutralSqrt0() {
  _operands.clear();
  becomeFresh(TermType::Integer, 1);
  setInteger(0);
}

void Term::applyMinus0() {
  _sign = 1;
  _vars.reset();
  _sort.reset();
}

// --- The pass ----------------------------------------------------------------

Term& Term::transformTermTrivial() {
  // The index operand of a variable is never visited.
  if (!isVariable()) {
    for (const TermPtr& t : _operands) t->transformTermTrivial();
  }
  for (;;) {
    switch (_type) {
      case TermType::System:
        if (shortConditionCount1()) {
          applyCount1();
          continue;
        }
        break;
      case TermType::Integer:
        if (shortConditionMinus0()) {
          applyMinus0();
          continue;
        }
        break;
      case TermType::Sum:
      case TermType::Product:
        if (shortConditionCount1()) {
          applyCount1();
          continue;
        }
        if (shortConditionDeleteEmpty()) {
          applyDeleteEmpty();
          continue;
        }
        if (shortConditionSimilarSumProd()) {
          applySimilarSumProd();
          continue;
        }
        if (isSum() ? shortConditionNeutralSum0() : shortConditionNeutralProd1()) {
          if (isSum()) {
            applyNeutralSum0();
          } else {
            applyNeutralProd1();
          }
          continue;
        }
        break;
      case TermType::Fraction:
        if (shortConditionNeutralFrac1()) {
          applyNeutralFrac1();
          continue;
        }
        break;
      case TermType::Power:
        if (shortConditionNeutralPowE1()) {
          applyNeutralPowE1();
          continue;
        }
        break;
      case TermType::Sqrt:
        if (shortConditionNeutralSqrt0()) {
          applyNeutralSqrt0();
          continue;
        }
        if (shortConditionNeutralSqrt1()) {
          applyNeutralSqrt1();
          continue;
        }
        break;
      case TermType::BracketOpen:
      case TermType::BracketClose:
      case TermType::Sequence:
      case TermType::Listing:
      case TermType::CalcSequence:
      case TermType::Equation:
      case TermType::Function:
      case TermType::Expression:
      case TermType::Decimal:
      case TermType::Variable:
      case TermType::Subtraction:
      case TermType::Ln:
      case TermType::Lg:
      case TermType::Sin:
      case TermType::Cos:
      case TermType::Tan:
      case TermType::Derivation:
        break;
    }
    return *this;
  }
}

}  // namespace quillo
