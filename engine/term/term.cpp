// Construction of terms and setting numbers in place.
#include "engine/term/term.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/text_utils.h"
#include "engine/term/numeral.h"
#include "engine/term/symbols.h"

namespace quillo {

const char* termTypeName(TermType type) {
  switch (type) {
#define QUILLO_TERM_NAME(name, code, predicate, word) \
  case TermType::name:                                \
    return #name;
    QUILLO_TERM_TYPES(QUILLO_TERM_NAME)
#undef QUILLO_TERM_NAME
  }
  return "?";
}

bool termTypeFromCode(int32_t code, TermType* type) {
  switch (code) {
#define QUILLO_TERM_CODE(name, value, predicate, word) \
  case value:                                          \
    *type = TermType::name;                            \
    return true;
    QUILLO_TERM_TYPES(QUILLO_TERM_CODE)
#undef QUILLO_TERM_CODE
    default:
      return false;
  }
}

#ifndef QUILLO_CHECKED_REFS
namespace {

// The room of a string's own buffer: a name within it has no memory of its
// own. Zero until set, which only makes the check below say no.
const size_t kLocalNameCapacity = std::string().capacity();

// Whether the node's members own nothing (no operand list, no caches, no
// errors, a name within the string's own buffer): its destructor would free
// nothing.
bool ownsNothing(const Term& t) {
  return t._operands.capacity() == 0 && !t._vars && !t._sort && !t._errors &&
         t._variable.capacity() <= kLocalNameCapacity;
}

}  // namespace
#endif

Term::~Term() {
  if (_operands.empty()) return;
  // A few levels go the plain way, each node releasing its operands.
  thread_local int nesting = 0;
  constexpr int kNested = 64;
  if (nesting < kNested) {
    ++nesting;
#ifndef QUILLO_CHECKED_REFS
    // Most operands are leaves that hold nothing but their node: its
    // destructor would only find empty members, so the node goes straight
    // back to the free list. Checked builds destroy every node.
    for (TermPtr& o : _operands) {
      const Term* t = o.get();
      if (t && t->useCount() == 1 && ownsNothing(*t)) {
        o.detach()->release();
        Term::operator delete(const_cast<Term*>(t), sizeof(Term));
      }
    }
#endif
    _operands.clear();
    --nesting;
    return;
  }
  // Below them, releasing a long chain node by node would recurse once per
  // level. Each operand whose last reference goes here hands its own
  // operands over first, so the destructor below it finds an empty list.
  TermList pending = std::move(_operands);
  while (!pending.empty()) {
    TermPtr t = std::move(pending.back());
    pending.pop_back();
    if (t && t->useCount() == 1 && !t->_operands.empty()) {
      for (TermPtr& o : t->_operands) pending.push_back(std::move(o));
      t->_operands.clear();
    }
  }
}

TermPtr Term::initEmpty(TermType type, int32_t sign) {
  TermPtr t = makeRef<Term>();
  t->_type = type;
  t->_sign = sign;
  return t;
}

TermPtr Term::initEmpty(TermType type) {
  return initEmpty(type, 1);
}

TermPtr Term::initVariable(std::string name, int32_t sign) {
  TermPtr t = initEmpty(TermType::Variable, sign);
  t->setVariableName(std::move(name));
  return t;
}

TermPtr Term::initWildcard() {
  return initVariable("▯", 1);
}
TermPtr Term::initE() {
  return initVariable("e", 1);
}

TermPtr Term::initInteger(int64_t value) {
  TermPtr t = initEmpty(TermType::Integer);
  t->setInteger(value);
  return t;
}

TermPtr Term::initInteger(int64_t value, int32_t sign) {
  TermPtr t = initInteger(value);
  t->_sign = sign;
  return t;
}

TermPtr Term::init0() {
  return initInteger(0);
}
TermPtr Term::init1() {
  return initInteger(1);
}
TermPtr Term::init2() {
  return initInteger(2);
}
TermPtr Term::init10() {
  return initInteger(10);
}
TermPtr Term::initM1() {
  return initInteger(-1);
}

TermPtr Term::initDecimal(double value) {
  TermPtr t = initEmpty(TermType::Decimal);
  t->setNumber(value, nullptr, true);
  return t;
}

TermPtr Term::initDecimalByText(std::string_view text) {
  TermPtr t = initEmpty(TermType::Decimal);
  const std::string kept(text);
  t->setNumber(numeralValue(text).value, &kept, true);
  return t;
}

TermPtr Term::initFunc(TermType type, int32_t sign, TermList operands) {
  TermPtr t = initEmpty(type, sign);
  t->_operands = std::move(operands);
  t->boundOperands();
  return t;
}

TermPtr Term::initOp1(TermType type, int32_t sign, TermPtr operand) {
  TermPtr t = initEmpty(type, sign);
  t->boundOperand(operand);
  t->_operands.push_back(std::move(operand));
  return t;
}

TermPtr Term::initOp2(TermType type, int32_t sign, TermPtr operand1, TermPtr operand2) {
  TermPtr t = initOp1(type, sign, std::move(operand1));
  t->boundOperand(operand2);
  t->_operands.push_back(std::move(operand2));
  return t;
}

TermPtr Term::initOp3(TermType type, int32_t sign, TermPtr operand1, TermPtr operand2,
                      TermPtr operand3) {
  TermPtr t = initOp2(type, sign, std::move(operand1), std::move(operand2));
  t->boundOperand(operand3);
  t->_operands.push_back(std::move(operand3));
  return t;
}

TermPtr Term::initSequenceWithList(TermList list, TermType termType) {
  return initFunc(termType, 1, std::move(list));
}

TermPtr Term::initListSequence(TermList list, TermPtr result) {
  return initOp2(TermType::Sequence, 1, initFunc(TermType::Listing, 1, std::move(list)),
                 std::move(result));
}

void Term::setVariableName(std::string name) {
  _variable = std::move(name);
  _symbol = internSymbol(_variable);
}

void Term::setInteger(int64_t value) {
  _type = TermType::Integer;
  _sign = value < 0 ? -1 : 1;
  // The magnitude of INT64_MIN does not fit; it saturates.
  _integer = value == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
             : value < 0                                  ? -value
                                                          : value;
  _fraction = 0;
  _variable = std::to_string(_integer);
  _symbol = 0;
  _vars.reset();
  _sort.reset();
  _depth = 0;
  _errors = nullptr;
  _eqProblem = {};
  _flag = false;
}

void Term::setNumber(double value, const std::string* decimalText, bool resetIntegerText) {
  _operands.clear();
  _type = TermType::Decimal;
  _sign = value < 0 ? -1 : 1;
  const double magnitude = std::fabs(value);
  // Magnitudes beyond the 64-bit range (and NaN) saturate instead of
  // overflowing the conversion; the overflow check flags them later.
  constexpr double kLimit = 9.0e18;
  if (magnitude < kLimit) {
    _integer = static_cast<int64_t>(magnitude);
    _fraction = magnitude - static_cast<double>(_integer);
  } else {
    _integer = std::numeric_limits<int64_t>::max();
    _fraction = 0;
  }
  _symbol = 0;
  // Rounding noise is snapped to the integer, but relative to the size: a
  // small number such as 1e-12 is no 0. Below 1e-15 it is the noise of a
  // cancelling sum (0.1+0.2-0.3).
  const double tolerance = std::max(1e-15, 1e-11 * std::min(1.0, magnitude));
  const bool integral = _fraction <= tolerance || 1 - _fraction <= tolerance;
  if (integral) {
    _type = TermType::Integer;
    if (1 - _fraction <= tolerance) {
      if (_integer < std::numeric_limits<int64_t>::max()) ++_integer;
      _fraction = 0;
    }
  }
  // An integer that gets its own text needs no decimal one.
  if (integral && resetIntegerText) {
    _variable = std::to_string(_integer);
  } else {
    _variable = decimalText ? *decimalText : TextUtils::getDecimalString(magnitude);
  }
  _vars.reset();
  _sort.reset();
  _depth = 0;
  _errors = nullptr;
  _eqProblem = {};
  _flag = false;
}

Term& Term::insert(TermPtr term) {
  boundOperand(term);
  _operands.push_back(std::move(term));
  _vars.reset();
  _sort.reset();
  _depth = 0;
  return *this;
}

Term& Term::insertAt(size_t place, TermPtr term) {
  boundOperand(term);
  place = std::min(place, _operands.size());
  _operands.insert(_operands.begin() + static_cast<std::ptrdiff_t>(place), std::move(term));
  _vars.reset();
  _sort.reset();
  _depth = 0;
  return *this;
}

}  // namespace quillo
