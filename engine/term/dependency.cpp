// How a term depends on its variables: the `vars` cache of function types and
// grades, and the questions answered from it.
#include <algorithm>
#include <limits>

#include "base/utf8.h"
#include "engine/term/term.h"

namespace quillo {

namespace {

// Step 2: every node gets a fresh map; the real variables are collected.
// The index operand of a variable is not entered. A number below the node
// asked never holds an entry: it keeps no map, which reads as empty.
void collect(const Term& t, PooledVector<std::string>& names, bool asked) {
  if (!asked && !t.isVariable() && t._operands.empty()) {
    t._vars.reset();
    return;
  }
  t._vars = std::make_unique<FktMap>();
  if (t.isVariable()) {
    if (t.isRealVariable() && std::find(names.begin(), names.end(), t._variable) == names.end()) {
      names.push_back(t._variable);
    }
    return;
  }
  for (const TermPtr& o : t._operands) collect(*o, names, false);
}

// Grades of absurd powers stay within range.
int32_t saturate(int64_t grade) {
  return static_cast<int32_t>(std::min<int64_t>(grade, std::numeric_limits<int32_t>::max()));
}

const Fkt* entry(const Term& t, const std::string& name) {
  if (!t._vars) return nullptr;
  const auto found = t._vars->find(name);
  return found == t._vars->end() ? nullptr : &found->second;
}

const Fkt* entry(const Term& t, std::string_view name) {
  return entry(t, std::string(name));
}

// Built in place: an entry carries the (empty) fields of an analysis too.
void store(const Term& t, const std::string& name, int32_t type, int32_t grade) {
  const auto [at, fresh] = t._vars->try_emplace(name, name, type, grade);
  if (!fresh) {
    at->second.type = type;
    at->second.grade = grade;
  }
}

// Step 3: the entries for one name, operands first.
void fill(const Term& t, const std::string& name) {
  if (t.isVariable()) {
    // x -> polynomial of grade 1
    if (t._variable == name) store(t, name, kFktPolynomial, 1);
    return;
  }
  for (const TermPtr& o : t._operands) fill(*o, name);
  switch (t._type) {
    case TermType::Integer:
    case TermType::Decimal:
      return;
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan: {
      // #sq(x^2) -> root, ln(x) -> logarithmic, sin(x) -> trigonometric
      const Fkt* a = t.isEmpty() ? nullptr : entry(*t.first(), name);
      if (!a) return;
      const int32_t least = t.isSqrt() ? kFktRoot : t.isLog() ? kFktLogarithmic : kFktTrigonometric;
      store(t, name, std::max(least, a->type), 0);
      return;
    }
    case TermType::Fraction: {
      // x^2/x -> rational; x/2 -> as the numerator
      if (t.opCount() != 2) break;
      const Fkt* n = entry(*t.zaehler(), name);
      const Fkt* d = entry(*t.nenner(), name);
      if (n && d) {
        store(t, name, std::max({n->type, d->type, int32_t{kFktRational}}), 0);
      } else if (n) {
        store(t, name, n->type, n->grade);
      } else if (d) {
        store(t, name, std::max(d->type, int32_t{kFktRational}), 0);
      }
      return;
    }
    case TermType::Power: {
      if (t.opCount() != 2) break;
      // 2^x -> exponential
      if (entry(*t.exponent(), name)) {
        store(t, name, kFktExponential, 0);
        return;
      }
      // x^3 -> grade 3; x^-1 -> rational; x^0.5 -> root
      const Fkt* b = entry(*t.basis(), name);
      if (!b) return;
      const Term& e = *t.exponent();
      const int32_t d = !e.isInteger() ? kFktRoot : e.isPlus() ? kFktPolynomial : kFktRational;
      const int32_t type = std::max(b->type, d);
      const int32_t grade =
          type == kFktPolynomial
              ? saturate(int64_t{b->grade} *
                         std::min<int64_t>(e._integer, std::numeric_limits<int32_t>::max()))
              : 0;
      store(t, name, type, grade);
      return;
    }
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::System:
    case TermType::Equation:
    case TermType::Function:
    case TermType::Expression:
    case TermType::Variable:
    case TermType::Sum:
    case TermType::Subtraction:
    case TermType::Product:
    case TermType::Derivation:
      break;
  }
  // Sums, products, equations, systems …: the highest type wins; grades add
  // up in a product and take the larger one elsewhere.
  bool found = false;
  int32_t type = kFktConst;
  int32_t grade = 0;
  for (const TermPtr& o : t._operands) {
    const Fkt* f = entry(*o, name);
    if (!f) continue;
    if (!found || f->type > type) {
      type = f->type;
      grade = f->grade;
    } else if (f->type == kFktPolynomial && type == kFktPolynomial) {
      grade = t.isProduct() ? saturate(int64_t{grade} + f->grade) : std::max(grade, f->grade);
    }
    found = true;
  }
  if (found) store(t, name, type, grade);
}

const std::string kWildcard = "▯";

}  // namespace

void Term::genFktTypes() const {
  if (_vars) return;
  // A term has few variables: a short list; the entries do not depend on
  // the order in which the names are filled.
  PooledVector<std::string> names;
  collect(*this, names, true);
  for (const std::string& name : names) fill(*this, name);
}

std::vector<std::string> Term::getAllVars() const {
  genFktTypes();
  std::vector<std::string> names;
  for (const auto& [name, fkt] : *_vars)
    if (name != kWildcard) names.push_back(name);
  return names;
}

std::vector<std::string> Term::getAllVarsSorted(bool sorted, bool justXYZ, bool withUnknown,
                                                std::string_view unknown) const {
  std::vector<std::string> names = getAllVars();
  std::erase_if(names, [&](const std::string& n) {
    if (justXYZ && n != "x" && n != "y" && n != "z") return true;
    return !withUnknown && n == unknown;
  });
  if (sorted) sortVariableNames(names);
  return names;
}

void sortVariableNames(std::vector<std::string>& names) {
  // By case-folded code points, read one after the other; names equal so
  // keep their order.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
      const utf8::Unit ua = utf8::decodeAt(a, i);
      const utf8::Unit ub = utf8::decodeAt(b, j);
      const char32_t ca = utf8::foldCase(ua.codePoint);
      const char32_t cb = utf8::foldCase(ub.codePoint);
      if (ca != cb) return ca < cb;
      i += ua.size;
      j += ub.size;
    }
    return i >= a.size() && j < b.size();
  });
}

bool Term::containsVariable(std::string_view name) const {
  genFktTypes();
  return _vars->count(std::string(name)) > 0;
}

int Term::variableCount() const {
  genFktTypes();
  return static_cast<int>(_vars->size());
}

std::string Term::determineUnknown() const {
  // The placeholder of an unfinished input is never the unknown: 3+4=▯ has
  // no variable and is solved for x.
  const std::vector<std::string> names = getAllVars();
  if (names.empty() || std::find(names.begin(), names.end(), "x") != names.end()) return "x";
  return names.front();
}

int32_t Term::getFktType(std::string_view unknown) const {
  genFktTypes();
  const Fkt* f = entry(*this, unknown);
  return f ? f->type : kFktConst;
}

Fkt Term::getXFktOfTerm(std::string_view unknown) const {
  genFktTypes();
  const Fkt* f = entry(*this, unknown);
  return f ? f->copyFkt() : Fkt::initFkt(std::string(unknown), kFktConst, 0);
}

int32_t Term::getPolyGrade(std::string_view unknown) const {
  const Fkt f = getXFktOfTerm(unknown);
  if (f.type == kFktConst) return 0;
  return f.type == kFktPolynomial ? f.grade : -1;
}

bool Term::isXSigned(bool requirePlus, std::string_view unknown) const {
  return isVariable(unknown) && (!requirePlus || isPlus());
}

bool Term::isEvaluable(std::string_view unknown) const {
  genFktTypes();
  return _vars->empty() || (_vars->size() == 1 && _vars->count(std::string(unknown)));
}

bool Term::isDrawable(std::string_view unknown) const {
  if (isWildcard()) return false;
  if (isSystem()) {
    for (const TermPtr& o : _operands)
      if (o->isDrawable(unknown)) return true;
    return false;
  }
  if (isEquation() && opCount() == 2)
    return left()->isEvaluable(unknown) || right()->isEvaluable(unknown);
  return isEvaluable(unknown);
}

bool Term::isMixed() const {
  genFktTypes();
  if (isPower()) return opCount() == 2 && basis()->isMixed();
  if (!isSum()) return false;
  for (const TermPtr& o : _operands) o->genFktTypes();
  for (int i = 0; i + 1 < opCount(); ++i) {
    const FktMap& a = *op(i)->_vars;
    const FktMap& b = *op(i + 1)->_vars;
    if (a.size() != b.size()) return true;
    for (const auto& [name, fa] : a) {
      const auto found = b.find(name);
      if (found == b.end()) return true;
      if (found->second.type != fa.type || found->second.grade != fa.grade) return true;
    }
  }
  return false;
}

TermPtr Term::getFunction(const Term*, bool copy) const {
  auto self = [this, copy]() { return copy ? copyTerm() : TermPtr(const_cast<Term*>(this)); };
  if (isFunction()) return self();
  // With the unknown kept, which one it is does not matter.
  const std::vector<std::string> names = getAllVarsSorted(false, false, true, "");
  if (names.empty()) return nullptr;
  if (isEquation()) {
    // y = f(x) -> the function f(x)
    if (names.size() > 1 && opCount() == 2 && left()->isVariable("y") && left()->isPlus() &&
        !right()->containsVariable("y")) {
      return initOp1(TermType::Function, 1, copy ? right()->copyTerm() : right());
    }
    return nullptr;
  }
  return initOp1(TermType::Function, 1, self());
}

}  // namespace quillo
