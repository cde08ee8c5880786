// A term seen in a particular shape: a polynomial in the unknown, number
// times variables, prime factors, its member terms, or with its placeholders
// reduced.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/term/decimals.h"
#include "engine/term/math_support.h"
#include "engine/term/term.h"

namespace quillo {

namespace {

// Stands for "no value" in getDeepInteger and getMergedInteger, so a caller has to compare the
// result with it before calculating on.
constexpr int64_t kNoInteger = 2147483647;

// Hands out the node itself, not a copy: a change made through the result shows in the tree it
// came from.
TermPtr self(const Term& t) {
  return TermPtr(const_cast<Term*>(&t));
}

// Opens one level only: a sum inside the sum is appended as a single summand. The nodes are shared
// with the tree, not copied.
void appendSummands(const TermPtr& t, TermList& out) {
  if (t->isSum()) {
    out.insert(out.end(), t->_operands.begin(), t->_operands.end());
  } else {
    out.push_back(t);
  }
}

// The value as a 64-bit integer, saturating where a double does not fit.
int64_t truncated(double v) {
  // The negated comparison also catches NaN, for which every comparison is false; it ends up as
  // max(). The bound lies just below 2^63 (about 9.22e18), so the cast further down is always
  // defined. min() + 1 can still be negated without overflow.
  if (!(std::fabs(v) < 9.0e18))
    return v < 0 ? std::numeric_limits<int64_t>::min() + 1 : std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(v);
}

}  // namespace

// For x+1=y this gives x, 1, y: both sides in order, with no sign changed for the right one. The
// nodes are those of the tree, so copy them before changing them.
TermList Term::getAllSumTerms() const {
  TermList out;
  if (isEquation() && opCount() == 2) {
    appendSummands(left(), out);
    appendSummands(right(), out);
  } else if (isSum()) {
    out = _operands;
  } else {
    out.push_back(self(*this));
  }
  return out;
}

// Takes the grade of the whole term and returns the first summand that has it, as a shared node;
// null when no summand does.
TermPtr Term::getHighestXTerm(std::string_view unknown) const {
  const int32_t grade = getPolyGrade(unknown);
  for (const TermPtr& t : getAllSumTerms())
    if (t->getPolyGrade(unknown) == grade) return t;
  return nullptr;
}

TermPtr Term::getXTermForGrade(int32_t grade, std::string_view unknown) const {
  for (const TermPtr& t : getAllSumTerms())
    if (t->getPolyGrade(unknown) == grade) return t;
  return nullptr;
}

// Finds the lowest grade that two or more operands have, or -1: x^2+3x+x+5x^2 has the grades 2, 1,
// 1, 2 and gives 1.
int32_t Term::findMultiGrade(std::string_view unknown) const {
  const int32_t own = getPolyGrade(unknown);
  if (own < 0) return -1;
  // By the operands' grades, not by every grade up to the term's own: x^2000000000+x.
  std::vector<int32_t> grades;
  for (const TermPtr& o : _operands) {
    const int32_t g = o->getPolyGrade(unknown);
    if (g >= 0 && g <= own) grades.push_back(g);
  }
  // Sorting puts equal grades side by side, so the first adjacent pair is also the lowest repeated
  // grade.
  std::sort(grades.begin(), grades.end());
  const auto twice = std::adjacent_find(grades.begin(), grades.end());
  return twice == grades.end() ? -1 : *twice;
}

// Works on one summand and returns a new term. Null means that no coefficient can be read off: a
// sum, or a fraction or power that lacks two operands or whose inner part gives null. A variable's
// name is not compared with the unknown; getPolyKoeffs and getCoeffForGrade deal with grade 0
// before they call this.
TermPtr Term::getXCoeff(std::string_view unknown) const {
  switch (_type) {
    case TermType::Variable:
      // x -> 1, -x -> -1
      return initInteger(1, _sign);
    case TermType::Sum:
      return nullptr;
    case TermType::Product: {
      // 3*x -> 3, a*x*b -> a*b
      TermPtr c = initOp1(TermType::Product, _sign, init1());
      for (const TermPtr& f : _operands)
        if (!f->containsX(unknown)) c->insert(f->copyTerm());
      // The leading 1 keeps the product from being empty when every factor holds the unknown. The
      // pass then tidies up: -(2*x) gives -(1*2), then -(2), then -2; -(x*x) gives -(1), then -1.
      c->transformTermTrivial();
      return c;
    }
    case TermType::Fraction: {
      // 2x/3 -> 2/3
      if (opCount() != 2) return nullptr;
      TermPtr n = zaehler()->getXCoeff(unknown);
      if (!n) return nullptr;
      return initOp2(TermType::Fraction, _sign, std::move(n), nenner()->copyTerm());
    }
    case TermType::Power: {
      // x^2 -> 1, (3x)^2 -> 3^2
      if (opCount() != 2) return nullptr;
      TermPtr b = basis()->getXCoeff(unknown);
      if (!b) return nullptr;
      // 1 to any power stays 1, so the power is dropped and only its sign is kept: -(x^2) gives
      // -1.
      if (b->is1()) {
        b->_sign *= _sign;
        return b;
      }
      return initOp2(TermType::Power, _sign, std::move(b), exponent()->copyTerm());
    }
    // The types are spelled out instead of using a default label, so a compiler that warns about
    // unhandled enum values points here when a type is added.
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::System:
    case TermType::Equation:
    case TermType::Function:
    case TermType::Expression:
    case TermType::Integer:
    case TermType::Decimal:
    case TermType::Subtraction:
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
    case TermType::Derivation:
      // a number is its own coefficient, and so is a term of any type here
      return copyTerm();
  }
  return copyTerm();
}

// Of an equation with two sides only the left one is read. The first summand of the grade decides;
// findMultiGrade tells whether a grade occurs more than once.
TermPtr Term::getCoeffForGrade(int32_t grade, std::string_view unknown) const {
  genFktTypes();
  const Term& side = isEquation() && opCount() == 2 ? *left() : *this;
  TermPtr summand;
  if (side.isSum()) {
    for (const TermPtr& s : side._operands) {
      if (s->getPolyGrade(unknown) == grade) {
        summand = s;
        break;
      }
    }
  } else if (side.getPolyGrade(unknown) == grade) {
    summand = self(side);
  }
  if (!summand) return nullptr;
  // At grade 0 the whole summand is the coefficient; getXCoeff would turn another variable, such
  // as y, into 1.
  return grade > 0 ? summand->getXCoeff(unknown) : summand->copyTerm();
}

// The index is the grade, and the result has max(degree, 0) + 1 entries. Grades that do not occur,
// or whose coefficient cannot be read off, stay 0.
std::vector<double> Term::getPolyKoeffs(int degree, std::string_view unknown) const {
  std::vector<double> k(static_cast<size_t>(std::max(degree, 0)) + 1, 0.0);
  auto valueOf = [unknown](const Term& summand) -> std::optional<double> {
    // A constant summand is its own coefficient: -π is -3.14…, not -1.
    if (summand.getPolyGrade(unknown) == 0) {
      // calculateTerm stores its result in the node it runs on, so a const method evaluates a
      // copy.
      return summand.copyTerm()->calculateTerm(kErrorValue, unknown)._value;
    }
    TermPtr c = summand.getXCoeff(unknown);
    if (!c) return std::nullopt;
    return c->calculateTerm(kErrorValue, unknown)._value;
  };
  if (isSum()) {
    // 3x^2-2x+7 -> 7, -2, 3
    for (const TermPtr& s : _operands) {
      const int32_t g = s->getPolyGrade(unknown);
      // Skipping grades outside 0..degree keeps the index within the vector. Repeated grades add
      // up: 3x+2x gives 5 at index 1.
      if (g < 0 || g > degree) continue;
      if (const auto v = valueOf(*s)) k[static_cast<size_t>(g)] += *v;
    }
  } else if (const auto v = valueOf(*this)) {
    // A single term fills the last entry without its grade being looked at, so degree has to be
    // that grade: 5x^2 with degree 2 gives 0, 0, 5.
    k.back() = *v;
  }
  return k;
}

// The result has two factors, the numbers first, and all signs gathered on the outer product. The
// number part starts with 1 and is never empty, but the rest may be. The trivial pass would
// flatten this shape, so read the two parts before running it.
TermPtr Term::numVarZerlegung() const {
  // -3*a*2 -> -((1*3*2) * (a))
  TermPtr numbers = initOp1(TermType::Product, 1, init1());
  TermPtr rest = initEmpty(TermType::Product);
  int32_t sign = _sign;
  if (isProduct()) {
    for (const TermPtr& f : _operands) {
      sign *= f->_sign;
      (f->isNumber() ? numbers : rest)->insert(f->copyTerm(1));
    }
  } else {
    (isDeepComputable() ? numbers : rest)->insert(copyTerm(1));
  }
  return initOp2(TermType::Product, sign, std::move(numbers), std::move(rest));
}

void Term::addNumberTerm(const Term& number) {
  int64_t sum;
  // Integers are added exactly, with their signs: 5 and -8 give -3. If the sum overflows 64 bits,
  // or one side is no integer, the addition is done in doubles below.
  if (isInteger() && number.isInteger() &&
      !__builtin_add_overflow(_sign * _integer, number._sign * number._integer, &sum)) {
    setInteger(sum);
    return;
  }
  const double operands[] = {getFirstLevelNumber(), number.getFirstLevelNumber()};
  setNumber(decimalSum(operands), nullptr, true);
}

// Judges by shape, without evaluating. A negative exponent is refused because 2^-1 is no integer,
// and base and exponent must be plain integers.
bool Term::isDeepInteger() const {
  if (isInteger()) return true;
  if (isPower()) {
    return opCount() == 2 && basis()->isInteger() && exponent()->isInteger() &&
           exponent()->isPlus();
  }
  if (isSum() || isProduct()) {
    for (const TermPtr& o : _operands)
      if (!o->isDeepInteger()) return false;
    return true;
  }
  return false;
}

// Like isDeepInteger, but a sum does not count at the top: 2+3 fails, while 2*(2+3) passes.
bool Term::isDeepProdInteger() const {
  if (isInteger() || (isPower() && isDeepInteger())) return true;
  if (isProduct()) {
    for (const TermPtr& o : _operands)
      if (!o->isDeepInteger()) return false;
    return true;
  }
  return false;
}

// Evaluates in place, so the node's stored value changes. After a failure the error set is
// detached, so that the attempt does not leave the term marked as faulty.
int64_t Term::getDeepInteger() {
  // A deep integer has no variables, so no unknown to look for.
  calculateTerm(kErrorValue, "");
  if (isError()) {
    _errors = nullptr;
    return kNoInteger;
  }
  return truncated(_value);
}

// Multiplies the direct factors that are deep integers and passes over the others; with no such
// factor the result is 1.
int64_t Term::getMergedInteger() {
  // 6*x*5 -> 30
  // Only deep integers are evaluated: no variables, so no unknown.
  auto valueOf = [](Term& t, int64_t* v) {
    t.calculateTerm(kErrorValue, "");
    if (t._value == kErrorValue) {
      t._errors = nullptr;
      return false;
    }
    *v = truncated(t._value);
    return true;
  };
  if (!isProduct()) {
    if (!isDeepProdInteger()) return 1;
    int64_t v;
    return valueOf(*this, &v) ? v : kNoInteger;
  }
  int64_t product = 1;
  for (const TermPtr& f : _operands) {
    if (!f->isDeepProdInteger()) continue;
    int64_t v;
    if (!valueOf(*f, &v)) return kNoInteger;
    // The product is tried in double first: below 1e11 the integer multiplication cannot overflow.
    // 10^6*10^6 would be 10^12 and gives kNoInteger.
    const double next = static_cast<double>(product) * static_cast<double>(v);
    if (std::fabs(next) >= 1e11) return kNoInteger;
    product *= v;
  }
  return product;
}

TermPtr Term::getPrimeFactors() const {
  // 12 -> 2^2*3, -360 -> -(2^3*3^2*5)
  TermPtr product = initEmpty(TermType::Product, _sign);
  int64_t n = _integer;
  while (n > 1) {
    int64_t p = MathSupport::getFactor(n);
    // Taking p = n also ends both loops, as n becomes 1; dividing by 1 would never finish.
    if (p <= 1) p = n;  // beyond the search bound: keep the rest whole
    int64_t count = 0;
    while (n % p == 0 && n > 1) {
      n /= p;
      ++count;
    }
    // A prime found once stands alone, without the exponent 1: for 12 the 2 is counted twice and
    // becomes 2^2, the 3 stays 3.
    if (count == 1) {
      product->insert(initInteger(p));
    } else {
      product->insert(initOp2(TermType::Power, 1, initInteger(p), initInteger(count)));
    }
  }
  return product;
}

TermPtr Term::getFactors() const {
  if (isInteger()) return getPrimeFactors();
  // Wrapped in a product of one factor, so that callers can go through the operands in every case.
  if (!isProduct()) return initOp1(TermType::Product, _sign, copyTerm(1));
  TermPtr product = initEmpty(TermType::Product, _sign);
  for (const TermPtr& f : _operands) {
    if (!f->isInteger()) {
      product->insert(f->copyTerm());
      continue;
    }
    // The factor's sign moves to the product, which keeps the value.
    TermPtr primes = f->getPrimeFactors();
    product->_sign *= primes->_sign;
    // The prime factors are freshly built, so they are linked in without another copy.
    for (const TermPtr& p : primes->_operands) product->insert(p);
  }
  return product;
}

// Flattens nested systems in order and returns shared nodes. Placeholders are dropped only as
// members of a system; called on a lone placeholder, this returns it.
TermList Term::getStandardTerms(bool keepWildcards) const {
  if (!isSystem()) return {self(*this)};
  TermList out;
  for (const TermPtr& m : _operands) {
    if (m->isWildcard() && !keepWildcards) continue;
    TermList inner = m->getStandardTerms(keepWildcards);
    out.insert(out.end(), inner.begin(), inner.end());
  }
  return out;
}

// Operands are reduced before their parent, so a placeholder can move up: #sq(▯)+1 becomes ▯+1,
// then 0+1, and the closing trivial pass leaves 1. Outside callers pass level 0, since the trivial
// pass runs only there, before and after the reduction.
Term& Term::reduceWildcards(int level, bool reduceEquation) {
  if (level == 0) transformTermTrivial();
  for (int i = 0; i < opCount(); ++i) {
    Term& o = *op(i);
    o.reduceWildcards(level + 1, reduceEquation);
    // A placeholder in error stands for a part cut off at the depth bound,
    // not for input still to come: it stays, and its error with it.
    if (!o.isWildcard() || o.isError()) continue;
    bool done = false;
    switch (_type) {
      case TermType::System:
        // (x+1=▯, ▯) -> x+1=▯
        _operands.erase(_operands.begin() + i);
        // The next operand has moved to index i, and the loop's ++i would skip it. The list may
        // have held the last reference to o, so o must not be used after the erase.
        --i;
        break;
      case TermType::Equation:
        // x=▯ -> x
        if (reduceEquation && opCount() == 2) replaceByTerm(*op(1 - i));
        done = true;
        break;
      case TermType::Sum:
        // x+▯ -> x+0
        o.setInteger(0);
        break;
      // The closing trivial pass removes the 1 from a product or a denominator; in a numerator it
      // stays: ▯/2 gives 1/2.
      case TermType::Product:
      case TermType::Fraction:
        // 3*▯ -> 3*1
        o.setInteger(1);
        break;
      case TermType::Power:
        // x^▯ -> x, ▯^2 -> ▯
        if (i == 1) {
          replaceByTerm(*op(0));
        } else {
          replaceByTerm(*initWildcard());
        }
        done = true;
        break;
      case TermType::Sqrt:
      case TermType::Ln:
      case TermType::Lg:
      case TermType::Sin:
      case TermType::Cos:
      case TermType::Tan:
        // #sq(▯) -> ▯
        replaceByTerm(*initWildcard());
        done = true;
        break;
      case TermType::BracketOpen:
      case TermType::BracketClose:
      case TermType::Sequence:
      case TermType::Listing:
      case TermType::CalcSequence:
      case TermType::Function:
      case TermType::Expression:
      case TermType::Integer:
      case TermType::Decimal:
      case TermType::Variable:
      case TermType::Subtraction:
      case TermType::Derivation:
        break;
    }
    // A break inside the switch leaves only the switch, so the flag ends the loop. After
    // replaceByTerm the node has another type and other operands, to which i no longer applies.
    if (done) break;
  }
  // Both caches describe the operands as they were. Each level drops its own on the way back up,
  // so the ancestors of a changed node are covered too.
  _vars.reset();
  _sort.reset();
  if (level == 0) {
    transformTermTrivial();
    // A placeholder left on its own carries no sign: -▯ becomes ▯.
    if (isWildcard()) _sign = 1;
  }
  return *this;
}

}  // namespace quillo
