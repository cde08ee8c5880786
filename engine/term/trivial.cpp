// The trivial pass: removes the artefacts that careless term building leaves
// (one-operand and empty sums and products, nested sums and products, neutral
// elements, -0), and nothing else.
//
// Each rule has a short condition and an action that builds a new term and
// leaves the receiver unchanged. The pass itself applies the same rules to the
// node in place; relinking the existing operand nodes instead of copying them
// keeps the pass linear in the size of the tree.
#include "engine/term/trivial.h"

#include <array>
#include <iterator>

namespace quillo {

namespace {

bool isEmptySumOrProduct(const Term& t) {
  return (t.isSum() || t.isProduct()) && t.isEmpty();
}
bool isPlusOne(const Term& t) {
  return t.is1();
}

// For each type (by its bit), the words tried on it, in the table's order:
// the pass looks only at those.
struct Trials {
  uint8_t count = 0;
  uint8_t words[std::size(kTrivialWords)] = {};
};

constexpr std::array<Trials, 64> trialsByType() {
  std::array<Trials, 64> trials{};
  for (size_t bit = 0; bit < trials.size(); ++bit) {
    for (size_t i = 0; i < std::size(kTrivialWords); ++i) {
      if ((kTrivialWords[i].types & (uint64_t{1} << bit)) == 0) continue;
      Trials& t = trials[bit];
      t.words[t.count++] = static_cast<uint8_t>(i);
    }
  }
  return trials;
}

constexpr std::array<Trials, 64> kTrials = trialsByType();

constexpr uint64_t triedOnSome() {
  uint64_t types = 0;
  for (const TrivialWord& w : kTrivialWords) types |= w.types;
  return types;
}

constexpr uint64_t kTriedOnSome = triedOnSome();

// isTrivialNodeClean asks the words of exactly these types: a new word must
// be added there too.
static_assert(kTriedOnSome ==
              triedOn({TermType::Sum, TermType::Product, TermType::Integer, TermType::System,
                       TermType::Fraction, TermType::Power, TermType::Sqrt}));
constexpr uint64_t kSumOrProduct = triedOn({TermType::Sum, TermType::Product});

}  // namespace

// --- Short conditions ------------------------------------------------------

bool shortConditionCount1(const Term& t) {
  return t.opCount() == 1;
}

bool shortConditionDeleteEmpty(const Term& t) {
  for (const TermPtr& o : t._operands)
    if (isEmptySumOrProduct(*o)) return true;
  return false;
}

bool shortConditionSimilarSumProd(const Term& t) {
  for (const TermPtr& o : t._operands)
    if (o->_type == t._type && o->isPlus()) return true;
  return false;
}

bool shortConditionNeutralSum0(const Term& t) {
  for (const TermPtr& o : t._operands)
    if (o->is0()) return true;
  return false;
}

bool shortConditionNeutralProd1(const Term& t) {
  for (const TermPtr& o : t._operands)
    if (isPlusOne(*o)) return true;
  return false;
}

bool shortConditionNeutralFrac1(const Term& t) {
  return t.opCount() == 2 && isPlusOne(*t.nenner());
}

bool shortConditionNeutralPowE1(const Term& t) {
  return t.opCount() == 2 && isPlusOne(*t.exponent());
}

bool shortConditionNeutralSqrt1(const Term& t) {
  return t.opCount() >= 1 && isPlusOne(*t.first());
}

bool shortConditionNeutralSqrt0(const Term& t) {
  return t.opCount() >= 1 && t.first()->is0();
}

bool shortConditionMinus0(const Term& t) {
  return t.isInteger() && t._integer == 0 && t.isMinus();
}

// --- Actions: a new term, the receiver untouched ---------------------------

TermPtr actionCount1(const Term& t, Step*) {
  TermPtr c = t.copyTerm();
  applyCount1(*c);
  return c;
}
TermPtr actionDeleteEmpty(const Term& t, Step*) {
  TermPtr c = t.copyTerm();
  applyDeleteEmpty(*c);
  return c;
}
TermPtr actionSimilarSumProd(const Term& t, Step*) {
  TermPtr c = t.copyTerm();
  applySimilarSumProd(*c);
  return c;
}
TermPtr actionNeutralSum0(const Term& t, Step*) {
  TermPtr c = t.copyTerm();
  applyNeutralSum0(*c);
  return c;
}
TermPtr actionNeutralProd1(const Term& t, Step*) {
  TermPtr c = t.copyTerm();
  applyNeutralProd1(*c);
  return c;
}
TermPtr actionNeutralFrac1(const Term& t, Step*) {
  TermPtr c = t.copyTerm();
  applyNeutralFrac1(*c);
  return c;
}
TermPtr actionNeutralPowE1(const Term& t, Step*) {
  TermPtr c = t.copyTerm();
  applyNeutralPowE1(*c);
  return c;
}
TermPtr actionNeutralSqrt1(const Term& t, Step*) {
  TermPtr c = t.copyTerm();
  applyNeutralSqrt1(*c);
  return c;
}
TermPtr actionNeutralSqrt0(const Term& t, Step*) {
  TermPtr c = t.copyTerm();
  applyNeutralSqrt0(*c);
  return c;
}
TermPtr actionMinus0(const Term& t, Step*) {
  TermPtr c = t.copyTerm();
  applyMinus0(*c);
  return c;
}

// --- The same rules in place ------------------------------------------------

void applyCount1(Term& t) {
  const TermPtr operand = t.first();
  const int32_t sign = operand->_sign * t._sign;
  t.takeContent(*operand);
  t._sign = sign;
}

void applyDeleteEmpty(Term& t) {
  TermList kept;
  for (const TermPtr& o : t._operands)
    if (!isEmptySumOrProduct(*o)) kept.push_back(o);
  t.becomeFresh(t._type, t._sign);
  t._operands = std::move(kept);
}

void applySimilarSumProd(Term& t) {
  TermList flat;
  for (const TermPtr& o : t._operands) {
    if (o->_type == t._type && o->isPlus()) {
      flat.insert(flat.end(), o->_operands.begin(), o->_operands.end());
    } else {
      flat.push_back(o);
    }
  }
  t.becomeFresh(t._type, t._sign);
  t._operands = std::move(flat);
}

void applyNeutralSum0(Term& t) {
  TermList kept;
  for (const TermPtr& o : t._operands)
    if (!o->is0()) kept.push_back(o);
  const int32_t sign = t._sign;
  if (kept.empty()) {
    t._operands.clear();
    t.becomeFresh(TermType::Integer, sign);
    t.setInteger(0);
  } else {
    t.becomeFresh(t._type, sign);
    t._operands = std::move(kept);
  }
  t._sign = sign;
}

void applyNeutralProd1(Term& t) {
  TermList kept;
  for (const TermPtr& o : t._operands)
    if (!isPlusOne(*o)) kept.push_back(o);
  const int32_t sign = t._sign;
  if (kept.empty()) {
    t._operands.clear();
    t.becomeFresh(TermType::Integer, sign);
    t.setInteger(1);
  } else {
    t.becomeFresh(t._type, sign);
    t._operands = std::move(kept);
  }
  t._sign = sign;
}

void applyNeutralFrac1(Term& t) {
  const TermPtr numerator = t.zaehler();
  const int32_t sign = numerator->_sign * t._sign;
  t.takeContent(*numerator);
  t._sign = sign;
}

void applyNeutralPowE1(Term& t) {
  const TermPtr base = t.basis();
  const int32_t sign = base->_sign * t._sign;
  t.takeContent(*base);
  t._sign = sign;
}

void applyNeutralSqrt1(Term& t) {
  const int32_t sign = t._sign;
  t._operands.clear();
  t.becomeFresh(TermType::Integer, sign);
  t.setInteger(1);
  t._sign = sign;
}

void applyNeutralSqrt0(Term& t) {
  t._operands.clear();
  t.becomeFresh(TermType::Integer, 1);
  t.setInteger(0);
}

void applyMinus0(Term& t) {
  t._sign = 1;
  t._vars.reset();
  t._sort.reset();
}

// --- The pass ----------------------------------------------------------------

Term& Term::transformTermTrivial() {
  // The index operand of a variable is never visited.
  if (!isVariable()) {
    for (const TermPtr& t : _operands) {
      // A leaf has nothing below to visit.
      if (t->_operands.empty()) {
        settleTrivial(*t);
      } else {
        t->transformTermTrivial();
      }
    }
  }
  settleTrivial(*this);
  return *this;
}

bool Term::isTrivialClean() const {
  if (!isVariable()) {
    for (const TermPtr& t : _operands)
      if (!t->isTrivialClean()) return false;
  }
  return isTrivialNodeClean(*this);
}

bool isTrivialNodeClean(const Term& t) {
  // The conditions of the type's words in one look at the operands: nearly
  // every node the pass visits is clean.
  const uint64_t bit = typeBit(t._type);
  if ((bit & kTriedOnSome) == 0) return true;
  if ((bit & kSumOrProduct) != 0) {
    if (t.opCount() == 1) return false;
    const bool sum = t.isSum();
    for (const TermPtr& o : t._operands) {
      if (isEmptySumOrProduct(*o) || (o->_type == t._type && o->isPlus())) return false;
      if (sum ? o->is0() : isPlusOne(*o)) return false;
    }
    return true;
  }
  if (t.isInteger()) return !shortConditionMinus0(t);
  if (t.isSystem()) return t.opCount() != 1;
  if (t.isFraction()) return !shortConditionNeutralFrac1(t);
  if (t.isPower()) return !shortConditionNeutralPowE1(t);
  if (t.isSqrt()) return !shortConditionNeutralSqrt1(t) && !shortConditionNeutralSqrt0(t);
  return true;
}

void settleTrivial(Term& t) {
  if (isTrivialNodeClean(t)) return;
  // The first word of the type's list that holds, again and again: the type
  // may have changed.
  for (;;) {
    const Trials& trials = kTrials[static_cast<size_t>(typeCode(t._type) % 64)];
    const TrivialWord* applied = nullptr;
    for (uint8_t k = 0; k < trials.count; ++k) {
      const TrivialWord& w = kTrivialWords[trials.words[k]];
      if (w.condition(t)) {
        applied = &w;
        break;
      }
    }
    if (!applied) return;
    applied->apply(t);
  }
}

}  // namespace quillo
