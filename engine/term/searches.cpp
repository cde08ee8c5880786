// Searches used by the solving and simplifying rules. Each returns a node
// inside the tree (not a copy), or none.
#include "engine/term/term.h"

namespace quillo {

namespace {

// The count lives inside the node, so a new reference from the bare pointer joins the existing
// owners. The node must already be held by one, or dropping the result would delete it.
TermPtr self(const Term& t) {
  return TermPtr(const_cast<Term*>(&t));
}

// Tries the operands in list order and stops at the first hit, so the leftmost match wins.
template <class Search>
TermPtr firstResult(const TermList& list, Search search) {
  for (const TermPtr& o : list)
    if (TermPtr found = search(*o)) return found;
  return nullptr;
}

}  // namespace

bool Term::isSumInX(std::string_view unknown) const {
  return isSum() && containsX(unknown);
}

// A power is decided by its exponent and basis alone, so (3*(a+b))^2 counts through its basis,
// while a product with a single factor does not.
bool Term::isProdExpand() const {
  // (a+b)^2, 3*(a+b)
  if (isPower()) return getIntegerExp() >= 2 && (basis()->isSum() || basis()->isProdExpand());
  if (isProduct() && opCount() > 1) {
    for (const TermPtr& f : _operands)
      if (f->isSum() || f->isProdExpand()) return true;
  }
  return false;
}

TermPtr Term::findProdXSum(std::string_view unknown) const {
  if (!containsX(unknown)) return nullptr;
  switch (_type) {
    case TermType::Equation:
    case TermType::Sum:
      return firstResult(_operands, [unknown](const Term& o) { return o.findProdXSum(unknown); });
    case TermType::Product:
      // The direct factors are tested before any descent: 3*(x+1) is returned whole, but in
      // 3*(x+1)^2 no factor is itself a sum, so the search goes down and returns (x+1)^2.
      for (const TermPtr& f : _operands)
        if (f->isSumInX(unknown)) return self(*this);
      return firstResult(_operands, [unknown](const Term& o) { return o.findProdXSum(unknown); });
    case TermType::Fraction:
    case TermType::Power:
      if (isEmpty()) return nullptr;
      // Only the numerator or basis is searched; 1/(x+1) gives none.
      if (first()->isSumInX(unknown)) return self(*this);
      return first()->findProdXSum(unknown);
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::System:
    case TermType::Function:
    case TermType::Expression:
    case TermType::Integer:
    case TermType::Decimal:
    case TermType::Variable:
    case TermType::Subtraction:
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
    case TermType::Derivation:
      return nullptr;
  }
  return nullptr;
}

TermPtr Term::findSumProdXSum(std::string_view unknown) const {
  // Once a virtual sum is reached, findProdXSum decides for that whole branch, even with none.
  if (isVirtualSum()) return findProdXSum(unknown);
  return firstResult(_operands, [unknown](const Term& o) { return o.findSumProdXSum(unknown); });
}

TermPtr Term::findDeepProdXSum(std::string_view unknown) const {
  if (TermPtr found = findProdXSum(unknown)) return found;
  if (isSum()) {
    return firstResult(_operands, [unknown](const Term& o) { return o.findDeepProdXSum(unknown); });
  }
  return nullptr;
}

TermPtr Term::getMixedPolyTerm(std::string_view unknown) const {
  if (isProduct()) {
    // Returns the enclosing product, not the mixed factor. Sums are not entered.
    for (const TermPtr& f : _operands)
      if (f->containsX(unknown) && f->isMixed()) return self(*this);
    return firstResult(_operands, [unknown](const Term& o) { return o.getMixedPolyTerm(unknown); });
  }
  // The empty check must precede first(), which indexes the operand list unchecked.
  if ((isFraction() || isPower()) && !isEmpty()) {
    if (first()->containsX(unknown) && first()->isMixed()) return self(*this);
    return first()->getMixedPolyTerm(unknown);
  }
  return nullptr;
}

}  // namespace quillo
