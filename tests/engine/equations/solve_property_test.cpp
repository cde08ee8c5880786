// SOLVE_EQ over generated equations whose real solutions are known, applied to a document
// as `quillo apply` does: every member confirmed as a solution satisfies the start
// equation, exactly where its value is algebraic (the substituted difference normalises to
// 0) and numerically always; no member whose value satisfies the start equation is marked
// otherwise; when every member carries an outcome, no solution is lost; the self-check stays
// silent and no run times out. Every kind the strategies reach must end with every member
// marked; √(a*x+b) = c*x+d and ln(a*x+b) = k need not.
//
// The count is small enough for the sanitizer build; for a long run set
// QUILLO_EQUATIONS (for example 5000). QUILLO_EQUATION_SEED sets the first seed, so that
// one failing case is replayed with QUILLO_EQUATION_SEED=<seed> QUILLO_EQUATIONS=1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "base/random.h"
#include "engine/rules/model.h"
#include "tests/engine/equations/solution_check.h"
#include "tests/engine/rules/test_engine.h"

namespace quillo {
namespace {

constexpr uint32_t kFirstSeed = 1;
constexpr uint32_t kEquations = 140;

uint32_t fromEnvironment(const char* name, uint32_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

struct Generated {
  std::string text;
  std::vector<double> roots;
  bool algebraic = true;   // the roots are written without logarithms or powers of e
  bool mustSolve = false;  // the strategies reach every member
};

// a*x as a teacher writes it: x, -x, 3*x; `x` may be any factor.
std::string times(int64_t a, const std::string& x) {
  if (a == 0) return "0";
  if (a == 1) return x;
  if (a == -1) return "-" + x;
  return std::to_string(a) + "*" + x;
}

// The summands joined with their signs; zero summands are left out, "0" when none remain.
std::string sum(const std::vector<std::string>& parts) {
  std::string s;
  for (const std::string& p : parts) {
    if (p == "0" || p.empty()) continue;
    if (!s.empty() && p.front() != '-') s += "+";
    s += p;
  }
  return s.empty() ? "0" : s;
}

std::string number(int64_t n) {
  return std::to_string(n);
}

// A value in [from, to] without 0.
int64_t nonZero(Random& r, int64_t from, int64_t to) {
  int64_t v = 0;
  while (v == 0) v = r.fromTo(from, to + 1);
  return v;
}

// a*x + b = c*x + d with an integer root.
Generated linear(Random& r) {
  const int64_t root = r.fromTo(-9, 10);
  const int64_t a = nonZero(r, -6, 6);
  int64_t c = r.fromTo(-6, 7);
  if (c == a) c = a + 1;
  const int64_t b = r.fromTo(-9, 10);
  const int64_t d = a * root + b - c * root;
  Generated g{sum({times(a, "x"), number(b)}) + "=" + sum({times(c, "x"), number(d)}),
              {static_cast<double>(root)}};
  g.mustSolve = true;
  return g;
}

// k*x^2 + p*x + q = 0 from its coefficients, in one of three arrangements.
std::string quadratic(Random& r, int64_t k, int64_t p, int64_t q) {
  switch (r.below(3)) {
    case 0:
      return sum({times(k, "x^2"), times(p, "x"), number(q)}) + "=0";
    case 1:
      return sum({times(k, "x^2"), times(p, "x")}) + "=" + number(-q);
    default:
      return sum({times(k, "x^2"), number(q)}) + "=" + times(-p, "x");
  }
}

// Two integer roots (perhaps one double root), expanded or as a product.
Generated integerQuadratic(Random& r) {
  const int64_t r1 = r.fromTo(-9, 10);
  const int64_t r2 = r.below(5) == 0 ? r1 : r.fromTo(-9, 10);
  const int64_t k = std::vector<int64_t>{1, 1, 2, -1, 3}[static_cast<size_t>(r.below(5))];
  Generated g;
  if (r.below(4) == 0) {
    g.text = times(k, "(" + sum({"x", number(-r1)}) + ")*(" + sum({"x", number(-r2)}) + ")") + "=0";
  } else {
    g.text = quadratic(r, k, -k * (r1 + r2), k * r1 * r2);
  }
  g.roots = {static_cast<double>(r1)};
  if (r2 != r1) g.roots.push_back(static_cast<double>(r2));
  g.mustSolve = true;
  return g;
}

// The roots p ± √q of x^2 - 2p*x + p^2 - q = 0, q no square.
Generated surdQuadratic(Random& r) {
  static const int64_t kNoSquares[] = {2, 3, 5, 6, 7, 8, 10, 11, 12, 13};
  const int64_t p = r.fromTo(-5, 6);
  const int64_t q = kNoSquares[r.below(10)];
  const double root = std::sqrt(static_cast<double>(q));
  Generated g{quadratic(r, 1, -2 * p, p * p - q),
              {static_cast<double>(p) - root, static_cast<double>(p) + root}};
  g.mustSolve = true;
  return g;
}

// A root and an excluded value s: (x^2 - (root+s)*x + root*s + c)/(x-s) = c/(x-s) has the
// candidates root and s, of which s is none; (a*x+b)/(x-s) = k has root alone.
Generated fraction(Random& r) {
  const int64_t s = nonZero(r, -6, 6);
  const int64_t root = r.below(4) == 0 ? s : r.fromTo(-9, 10);
  const std::string below = "(" + sum({"x", number(-s)}) + ")";
  Generated g;
  if (r.below(2) == 0) {
    const int64_t c = nonZero(r, -9, 9);
    g.text = "(" + sum({"x^2", times(-(root + s), "x"), number(root * s + c)}) + ")/" + below +
             "=" + number(c) + "/" + below;
    if (root != s) g.roots = {static_cast<double>(root)};
  } else {
    const int64_t rootAway = root == s ? s + 1 : root;
    const int64_t a = nonZero(r, -5, 5);
    int64_t k = nonZero(r, -5, 5);
    if (k == a) k = -a;
    const int64_t b = k * (rootAway - s) - a * rootAway;
    g.text = "(" + sum({times(a, "x"), number(b)}) + ")/" + below + "=" + number(k);
    g.roots = {static_cast<double>(rootAway)};
  }
  g.mustSolve = true;
  return g;
}

// √(a*x+b) = k (k < 0: none, its square is no solution) or √(a*x+b) = c*x+d.
Generated root(Random& r) {
  const int64_t a = nonZero(r, -4, 4);
  Generated g;
  if (r.below(2) == 0) {
    const int64_t k = r.fromTo(-3, 7);
    const int64_t x = r.fromTo(-6, 7);
    const int64_t b = k * k - a * x;
    g.text = "#sq(" + sum({times(a, "x"), number(b)}) + ")=" + number(k);
    if (k >= 0) g.roots = {static_cast<double>(x)};
    g.mustSolve = true;
    return g;
  }
  const int64_t c = nonZero(r, -3, 3);
  const int64_t x = r.fromTo(-6, 7);
  const int64_t m = r.fromTo(0, 6);  // the right side at the root
  const int64_t d = m - c * x;
  const int64_t b = m * m - a * x;
  g.text = "#sq(" + sum({times(a, "x"), number(b)}) + ")=" + sum({times(c, "x"), number(d)});
  // a*x + b = (c*x + d)^2 where c*x + d >= 0.
  const double qa = static_cast<double>(c * c);
  const double qb = static_cast<double>(2 * c * d - a);
  const double qc = static_cast<double>(d * d - b);
  const double disc = qb * qb - 4 * qa * qc;
  for (double sign : {-1.0, 1.0}) {
    const double v = (-qb + sign * std::sqrt(std::max(disc, 0.0))) / (2 * qa);
    if (static_cast<double>(c) * v + static_cast<double>(d) >= -1e-12 &&
        (g.roots.empty() || !testing::nearValue(g.roots.front(), v)))
      g.roots.push_back(v);
  }
  return g;
}

// base^(m*x+n) = base^k, the right side as a power or as its value.
Generated exponential(Random& r) {
  static const int64_t kBases[] = {2, 3, 5, 10};
  const int64_t base = kBases[r.below(4)];
  const int64_t m = nonZero(r, -3, 3);
  const int64_t n = r.fromTo(-3, 4);
  const int64_t k = r.fromTo(-2, 5);
  const std::string exponent = sum({times(m, "x"), number(n)});
  const std::string left = number(base) + "^" + (exponent == "x" ? exponent : "(" + exponent + ")");
  std::string right = number(base) + "^" + (k < 0 ? "(" + number(k) + ")" : number(k));
  if (k >= 0 && r.below(2) == 0) right = number(static_cast<int64_t>(std::pow(base, k)));
  Generated g{left + "=" + right, {static_cast<double>(k - n) / static_cast<double>(m)}};
  g.algebraic = false;
  g.mustSolve = true;
  return g;
}

// ln or lg of a*x+b equal to an integer or to the logarithm of a number.
Generated logarithm(Random& r) {
  const bool ln = r.below(2) == 0;
  const int64_t a = nonZero(r, -4, 4);
  const int64_t b = r.fromTo(-6, 7);
  const std::string f = ln ? "#ln" : "#lg";
  const std::string left = f + "(" + sum({times(a, "x"), number(b)}) + ")=";
  Generated g;
  g.algebraic = false;
  if (r.below(2) == 0) {
    const int64_t k = r.fromTo(-1, 4);
    const double argument = std::pow(ln ? std::exp(1.0) : 10.0, static_cast<double>(k));
    g.text = left + number(k);
    g.roots = {(argument - static_cast<double>(b)) / static_cast<double>(a)};
    // x = e^2 is not probed: e is a variable term.
    g.mustSolve = !ln;
  } else {
    const int64_t c = r.fromTo(1, 21);
    g.text = left + f + "(" + number(c) + ")";
    g.roots = {static_cast<double>(c - b) / static_cast<double>(a)};
    g.mustSolve = true;
  }
  return g;
}

Generated generate(uint32_t seed) {
  Random r(seed);
  switch (seed % 7) {
    case 0:
      return linear(r);
    case 1:
      return integerQuadratic(r);
    case 2:
      return surdQuadratic(r);
    case 3:
      return fraction(r);
    case 4:
      return root(r);
    case 5:
      return exponential(r);
    default:
      return logarithm(r);
  }
}

bool timedOut(const Step& root) {
  if (root.subSteps.empty()) return false;
  const std::string* text = std::get_if<std::string>(&root.subSteps.back());
  return text && text->starts_with("INFO_TIMEOUT__");
}

// Every x (without index) in place becomes a copy of the value.
void substitute(Term& t, const Term& value) {
  for (TermPtr& o : t._operands) {
    if (o->isVariable("x") && o->isEmpty()) {
      o = value.copyTerm(value._sign * o->_sign);
    } else {
      substitute(*o, value);
    }
  }
  t._vars.reset();
}

// The start equation's left side minus its right side at the value, normalised as
// `quillo apply` does; empty when that gives 0.
std::string exactDifference(const Term& start, const Term& value, Engine& engine) {
  TermPtr difference = Term::initOp2(TermType::Sum, 1, start.left()->copyTerm(),
                                     start.right()->copyTerm(-start.right()->_sign));
  substitute(*difference, value);
  ModelPtr m = Model::initModel(engine, difference->copyTerm());
  if (m->errors) return "in error: " + difference->termToText();
  m->prop(engine, "NORMALIZE");
  TermPtr last = m->getLastCleanSystem();
  TermPtr result = last && last->isSystem() && last->opCount() == 1 ? last->first() : last;
  if (result && result->is0()) return "";
  return difference->termToText() + " normalises to " + (result ? result->termToText() : "nothing");
}

TEST(SolveProperty, GeneratedEquationsGetTheirRootsConfirmedAndNothingElse) {
  const uint32_t first = fromEnvironment("QUILLO_EQUATION_SEED", kFirstSeed);
  const uint32_t count = fromEnvironment("QUILLO_EQUATIONS", kEquations);
  for (uint32_t seed = first; seed < first + count; ++seed) {
    const Generated g = generate(seed);
    testing::TestEngine te("x", seed);
    ReadResult read = Term::readText(g.text);
    if (!read) {
      ADD_FAILURE() << "seed " << seed << ": " << g.text << " cannot be read: " << read.error;
      continue;
    }
    ModelPtr m = Model::initModel(te.engine, read.term->copyTerm());
    if (m->errors) {
      ADD_FAILURE() << "seed " << seed << ": " << g.text << " is in error";
      continue;
    }
    m->prop(te.engine, "SOLVE_EQ");
    TermPtr last = m->getLastCleanSystem();
    const std::string replay = "seed " + std::to_string(seed) + ": " + g.text + "  ->  " +
                               (last ? last->termToText() : "nothing") + "\n";
    if (timedOut(*m->step)) {
      ADD_FAILURE() << replay << "timed out";
      continue;
    }
    if (te.engine.bugs.count()) ADD_FAILURE() << replay << te.engine.bugs.text().value_or("");
    if (!last) {
      ADD_FAILURE() << replay << "no result";
      continue;
    }
    const testing::Judgement j = testing::judge(*read.term, *last, {false, g.roots}, "x");
    for (const std::string& wrong : j.wrong) ADD_FAILURE() << replay << wrong;
    if (g.mustSolve && !j.unmarked.empty())
      ADD_FAILURE() << replay << "left without an outcome: " << j.unmarked.front();
    // Against the start equation itself, not only against the known roots.
    for (const TermPtr& member : last->getStandardTerms(false)) {
      const std::optional<double> v = testing::memberValue(*member, "x");
      const bool fits = v && testing::solves(*read.term, *v, "x");
      if (member->_eqProblem == testing::kNoLegalSolutionKey && fits)
        ADD_FAILURE() << replay << member->termToText() << " satisfies it, but is refused";
      if (member->_eqProblem != testing::kOneSolutionKey) continue;
      if (!fits) ADD_FAILURE() << replay << member->termToText() << " does not satisfy it";
      if (!g.algebraic || !v) continue;
      const std::string exact = exactDifference(*read.term, *member->right(), te.engine);
      if (!exact.empty()) ADD_FAILURE() << replay << member->termToText() << ": " << exact;
    }
  }
}

}  // namespace
}  // namespace quillo
