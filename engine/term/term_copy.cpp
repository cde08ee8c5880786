// Copies, in-place replacement and the resetting of marks.
#include "engine/term/term.h"

#include <algorithm>

namespace quillo {

TermPtr Term::copyTerm() const {
  size_t nodes = 0;
  return copyTermCounting(nodes);
}

TermPtr Term::copyTermCounting(size_t& nodes) const {
  ++nodes;
  // A copy shares the error set: a code added later shows on both.
  TermPtr t = makeRef<Term>(FieldsOf{}, *this);
  t->_operands.reserve(_operands.size());
  for (const TermPtr& o : _operands) t->_operands.push_back(o->copyTermCounting(nodes));
  // A fresh copy is counted as it is made, so that building over it is cheap.
  int32_t deepest = 0;
  for (const TermPtr& o : t->_operands) deepest = std::max(deepest, o->_depth);
  t->_depth = deepest + 1;
  return t;
}

TermPtr Term::copyTerm(int32_t sign) const {
  TermPtr t = copyTerm();
  t->_sign = sign;
  return t;
}

TermPtr Term::copyTermHigh() const {
  TermPtr t = copyTerm();
  t->_highlight = true;
  return t;
}

TermPtr Term::copyTermHigh(int32_t sign) const {
  TermPtr t = copyTermHigh();
  t->_sign = sign;
  return t;
}

TermList Term::copyOperands() const {
  return copyTerms(_operands);
}

TermList Term::copyTerms(const TermList& list) {
  TermList copies;
  copies.reserve(list.size());
  for (const TermPtr& t : list) copies.push_back(t->copyTerm());
  return copies;
}

TermList Term::copyTermsPlus(const TermList& list) {
  TermList copies;
  copies.reserve(list.size());
  for (const TermPtr& t : list) copies.push_back(t->copyTerm(1));
  return copies;
}

void Term::replaceByTerm(const Term& other) {
  // Copy first: the other term may sit below this one.
  TermList operands = other.copyOperands();
  takeContent(other);
  _operands = std::move(operands);
}

void Term::takeContent(const Term& other) {
  if (&other == this) return;
  // Hold the other term's nodes before this node's list (which may own the
  // other term) is overwritten.
  TermList operands = other._operands;
  Ref<ErrorSet> errors = other._errors;
  _sign = other._sign;
  _highlight = other._highlight;
  _flag = other._flag;
  _type = other._type;
  _derivation = other._derivation;
  _variable = other._variable;
  _symbol = other._symbol;
  _integer = other._integer;
  _fraction = other._fraction;
  _eqProblem = other._eqProblem;
  _errors = std::move(errors);
  _operands = std::move(operands);
  _vars.reset();
  _sort.reset();
  _depth = 0;
}

void Term::becomeFresh(TermType type, int32_t sign) {
  _type = type;
  _sign = sign;
  _derivation = 0;
  _variable.clear();
  _integer = 0;
  _fraction = 0;
  _highlight = false;
  _flag = false;
  _errors = nullptr;
  _eqProblem = {};
  _vars.reset();
  _sort.reset();
  _depth = 0;
}

void Term::resetFlags() const {
  _flag = false;
  for (const TermPtr& t : _operands) t->resetFlags();
}

void Term::resetListFlags(const TermList& list) {
  for (const TermPtr& t : list) t->_flag = false;
}

void Term::resetHigh() {
  _highlight = false;
  for (const TermPtr& t : _operands) t->resetHigh();
}

void Term::resetLazyTypes() {
  _vars.reset();
  _sort.reset();
  _depth = 0;
  for (const TermPtr& t : _operands) t->resetLazyTypes();
}

void Term::deleteDeepIndices() {
  if (isVariable()) {
    _operands.clear();
    return;
  }
  for (const TermPtr& t : _operands) t->deleteDeepIndices();
}

}  // namespace quillo
