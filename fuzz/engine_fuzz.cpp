// Fuzz entry for the engine: a generated term goes through NORMALIZE or CURVE_SKETCHING, an
// equation through SOLVE_EQ, a linear system through SOLVE_LIN_EQ_SYS, each with a short
// time limit. Beside the sanitizers it checks what the rules promise: no failed self-check
// in the bug store and no assertion in the log; a normalised term keeps its value and a
// derivative matches the difference quotient at random points; every solution marked
// PROBLEM_ONE_SOLUTION satisfies its equation, and the values of a solved system satisfy
// every equation of the system.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/rules/catalogue.h"
#include "engine/rules/model.h"
#include "engine/term/term.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/term_generator.h"
#include "storage/io.h"

namespace quillo {
namespace {

constexpr double kLimitSeconds = 1.0;
using Values = std::map<std::string, double>;

std::string textOf(const Term& t) {
  return t.copyTerm()->termToText();
}

bool isMarker(double v) {
  return !std::isfinite(v) || v == kNoValue || v == kErrorValue;
}

// The largest value of a node of the calculated tree: how much rounding the result carries.
double largest(const Term& t) {
  double m = isMarker(t._value) ? 0 : std::fabs(t._value);
  for (const TermPtr& o : t._operands) m = std::max(m, largest(*o));
  return m;
}

// 0 to a power that is 0 up to 1e-11 is 1 by the rules (0^0), 0 in doubles: no value.
bool zeroToNearZeroPower(const Term& t) {
  if (t.isPower() && t.opCount() == 2 && t.first()->_value == 0 &&
      std::fabs(t.exponent()->_value) <= 1e-11) {
    return true;
  }
  for (const TermPtr& o : t._operands)
    if (zeroToNearZeroPower(*o)) return true;
  return false;
}

// A part in error gives no value, though the whole may have one: 5/(1^(8560^4)) is 0,
// the overflow below the denominator counting as 0.
bool errorInside(const Term& t) {
  if (t.isError()) return true;
  for (const TermPtr& o : t._operands)
    if (errorInside(*o)) return true;
  return false;
}

struct Value {
  double value = NAN;
  double scale = 1;
  bool defined() const { return !std::isnan(value); }
};

// The term's value with these values for its variables (others get random ones, added to
// `values`), NaN where it has none.
Value valueAt(const Term& t, Values& values, Random& random, const std::string& unknown) {
  TermPtr c = Term::readText(textOf(t)).term;
  if (!c) return {};
  c->replaceVarsByValues(values, random);
  if (c->checkMathDeep(unknown).isError()) return {};
  if (c->calculateTerm(kErrorValue, unknown).isError() || isMarker(c->_value)) return {};
  if (zeroToNearZeroPower(*c) || errorInside(*c)) return {};
  return {c->_value, std::max(1.0, largest(*c))};
}

bool close(const Value& a, const Value& b, double tolerance) {
  return std::fabs(a.value - b.value) <= tolerance * std::max(a.scale, b.scale);
}

Values startValues(Random& random) {
  Values v{{"π", 3.141592653589793}, {"e", 2.718281828459045}};
  // Positive values keep roots and logarithms defined more often.
  for (const char* name : {"x", "y", "z", "a", "b"}) {
    v[name] = 0.3 + static_cast<double>(random.value() % 20000) / 10000.0;
  }
  return v;
}

std::string loggedAssertions() {
  std::ifstream in(fuzz::scratchDirectory() / "quillo.log");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool timedOut(const Step& root, double* seconds) {
  if (root.subSteps.empty()) return false;
  const std::string* text = std::get_if<std::string>(&root.subSteps.back());
  if (!text || !text->starts_with("INFO_TIMEOUT__")) return false;
  *seconds = std::atof(text->c_str() + 14);
  return true;
}

// The members of the result, each branch of a solution by itself.
TermList members(const Term& system) {
  if (!system.isSystem()) return {system.copyTerm()};
  TermList all;
  for (const TermPtr& member : system._operands) {
    if (member->isWildcard()) continue;
    for (const TermPtr& branch : member->getStandardTerms(false)) all.push_back(branch);
  }
  return all;
}

void checkNormalized(const Term& input, const Term& result, Random& random,
                     const std::string& unknown) {
  for (int i = 0; i < 3; ++i) {
    Values values = startValues(random);
    const Value before = valueAt(input, values, random, unknown);
    const Value after = valueAt(result, values, random, unknown);
    if (!before.defined() || !after.defined()) continue;
    fuzz::check(close(before, after, 1e-6), "NORMALIZE changed the value",
                textOf(input) + "  ->  " + textOf(result));
  }
}

void checkDerivative(const Term& input, const Term& result, Random& random,
                     const std::string& unknown) {
  if (!result.isEquation() || input.isEquation() || input.isSystem()) return;
  const Term& derivative = *result.right();
  for (int i = 0; i < 3; ++i) {
    Values values = startValues(random);
    const Value slope = valueAt(derivative, values, random, unknown);
    if (!slope.defined()) continue;
    const double x = values[unknown];
    // Two difference quotients that agree show the function is smooth there.
    double quotient[2];
    bool defined = true;
    for (int k = 0; k < 2 && defined; ++k) {
      const double h = k == 0 ? 1e-4 : 1e-5;
      Values lo = values, hi = values;
      lo[unknown] = x - h;
      hi[unknown] = x + h;
      const Value a = valueAt(input, lo, random, unknown);
      const Value b = valueAt(input, hi, random, unknown);
      defined = a.defined() && b.defined();
      quotient[k] = (b.value - a.value) / (2 * h);
    }
    if (!defined) continue;
    const double scale = std::max({1.0, std::fabs(quotient[0]), std::fabs(slope.value)});
    if (std::fabs(quotient[0] - quotient[1]) > 1e-4 * scale) continue;
    fuzz::check(std::fabs(quotient[1] - slope.value) <= 1e-3 * scale,
                "the derivative differs from the difference quotient",
                textOf(input) + "  ->  " + textOf(result) + " at " + std::to_string(x));
  }
}

// The base name of a solution's variable: x1 and x2 are solutions for x.
bool solves(const Term& member, const std::string& unknown) {
  return member.isEquation() && member.opCount() == 2 && member.left()->isVariable() &&
         member.left()->_variable.starts_with(unknown);
}

void checkSolutions(const Term& equation, const TermList& result, Random& random,
                    const std::string& unknown) {
  if (!equation.isEquation() || equation.opCount() != 2) return;
  for (const TermPtr& member : result) {
    if (member->_eqProblem != "PROBLEM_ONE_SOLUTION" || !solves(*member, unknown)) continue;
    for (int i = 0; i < 3; ++i) {
      Values values = startValues(random);
      const Value x = valueAt(*member->right(), values, random, unknown);
      if (!x.defined()) continue;
      values[unknown] = x.value;
      const Value left = valueAt(*equation.left(), values, random, unknown);
      const Value right = valueAt(*equation.right(), values, random, unknown);
      if (!left.defined() || !right.defined()) continue;
      fuzz::check(close(left, right, 1e-6),
                  "a solution marked PROBLEM_ONE_SOLUTION does not satisfy its equation",
                  textOf(equation) + "  with  " + textOf(*member));
    }
  }
}

// x=…_y=…: a number for every unknown, none of them marked as failing the check.
void checkSystem(const Term& input, const TermList& result, Random& random) {
  std::map<std::string, TermPtr> solved;
  for (const TermPtr& member : result) {
    if (!member->isEquation() || member->opCount() != 2 || !member->left()->isVariable() ||
        !member->right()->isNumber() || member->isError()) {
      return;
    }
    // A value the check found wrong is shown as such.
    if (!member->_eqProblem.empty() && member->_eqProblem != "PROBLEM_ONE_SOLUTION") return;
    solved[member->left()->_variable] = member->right();
  }
  if (solved.empty()) return;
  Values values = startValues(random);
  for (const auto& [name, value] : solved) {
    const Value v = valueAt(*value, values, random, "x");
    if (!v.defined()) return;
    values[name] = v.value;
  }
  for (const TermPtr& equation : input.isSystem() ? input._operands : TermList{}) {
    if (!equation->isEquation() || equation->opCount() != 2) continue;
    const Value left = valueAt(*equation->left(), values, random, "x");
    const Value right = valueAt(*equation->right(), values, random, "x");
    if (!left.defined() || !right.defined()) continue;
    std::string solution;
    for (const TermPtr& m : result) solution += " " + textOf(*m);
    fuzz::check(close(left, right, 1e-6), "the values of a solved system miss an equation",
                textOf(input) + "  with" + solution);
  }
}

}  // namespace
}  // namespace quillo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  static Engine engine;
  static const bool ready = [] {
    initRules();
    fuzz::emptyScratch();
    IO::setLogDirectory(fuzz::scratchDirectory());
    return true;
  }();
  (void)ready;
  fuzz::Bytes bytes(data, size);
  const uint8_t mode = bytes.next() % 5;
  std::string text;
  const char* rule = "NORMALIZE";
  switch (mode) {
    case 0:
      text = fuzz::generateTerm(bytes, 5);
      break;
    case 1:
      text = fuzz::generateTerm(bytes, 4);
      rule = "CURVE_SKETCHING";
      break;
    case 2:
      text = fuzz::generateTerm(bytes, 4) + "=";
      text += fuzz::generateTerm(bytes, 3);
      rule = "SOLVE_EQ";
      break;
    case 3:
      text = fuzz::generateTermInX(bytes, 4) + "=";
      text += fuzz::generateTermInX(bytes, 3);
      rule = "SOLVE_EQ";
      break;
    default:
      text = fuzz::generateSystem(bytes);
      rule = "SOLVE_LIN_EQ_SYS";
      break;
  }
  ReadResult read = Term::readText(text);
  fuzz::check(bool(read), "a generated text is refused: " + read.error, text);
  engine.random.seed(1);
  Random checks(2);
  // Building the document searches its recommendations: under the same limit as the rule.
  ModelPtr model;
  {
    TimeLimit::Budget budget(engine.time, kLimitSeconds);
    model = Model::initModel(engine, read.term);
  }
  const TermPtr input = model->getInitialSystem().copyTerm();
  {
    TimeLimit::Budget budget(engine.time, kLimitSeconds);
    model->prop(engine, rule);
    // The offer of the result is searched as a page would ask it, its checks counted too.
    model->recommendations();
  }
  fuzz::check(engine.bugs.count() == 0, "a failed self-check",
              text + " " + rule + "\n" + engine.bugs.text().value_or(""));
  const std::string log = loggedAssertions();
  fuzz::check(log.empty(), "an assertion", text + " " + rule + "\n" + log);
  double seconds = 0;
  if (timedOut(*model->step, &seconds)) {
    // Whatever else is thrown is caught the same way.
    fuzz::check(seconds >= kLimitSeconds * 0.9, "the computation stopped early",
                text + " " + rule + " after " + std::to_string(seconds) + " s");
    return 0;
  }
  const TermPtr result = model->getLastCleanSystem();
  if (!result || model->errors) return 0;
  const std::string& unknown = model->unknown;
  const Term& first = input->isSystem() && input->opCount() == 1 ? *input->first() : *input;
  const TermList found = members(*result);
  if (mode == 0 && found.size() == 1) checkNormalized(first, *found.front(), checks, unknown);
  if (mode == 1 && found.size() == 1) checkDerivative(first, *found.front(), checks, unknown);
  if (mode == 2 || mode == 3) checkSolutions(first, found, checks, unknown);
  if (mode == 4) checkSystem(*input, found, checks);
  return 0;
}
