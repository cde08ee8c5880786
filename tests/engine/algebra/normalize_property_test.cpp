// NORMALIZE over generated school terms, applied to a document as `quillo
// apply` does: the result keeps the input's value at random points, the
// self-check stays silent, no run times out, and normalising the result once
// more changes nothing.
//
// The count of terms is small enough for the sanitizer build; for a long run
// set QUILLO_SCHOOL_TERMS (for example 20000). QUILLO_SCHOOL_SEED sets the
// first seed, so that one failing case is replayed with
// QUILLO_SCHOOL_SEED=<seed> QUILLO_SCHOOL_TERMS=1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "engine/rules/model.h"
#include "engine/term/term.h"
#include "tests/engine/algebra/rule_support.h"
#include "tests/engine/algebra/school_terms.h"
#include "tests/engine/rules/test_engine.h"

namespace quillo {
namespace {

constexpr uint32_t kFirstSeed = 1;
constexpr int kTerms = 150;
constexpr int kPoints = 8;
constexpr double kTolerance = 1e-7;

uint32_t fromEnvironment(const char* name, uint32_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

bool timedOut(const Step& root) {
  if (root.subSteps.empty()) return false;
  const std::string* text = std::get_if<std::string>(&root.subSteps.back());
  return text && text->starts_with("INFO_TIMEOUT__");
}

struct Outcome {
  TermPtr result;  // the member of the last clean system
  size_t bugs = 0;
  bool timeout = false;
  bool inError = false;
  bool resultInError = false;
};

Outcome normalize(const std::string& text, Engine& engine) {
  Outcome out;
  TermPtr input = Term::textToTerm(text);
  ModelPtr model = Model::initModel(engine, input);
  out.inError = model->term->isError();
  model->prop(engine, "NORMALIZE");
  out.bugs = engine.bugs.count();
  out.timeout = timedOut(*model->step);
  out.resultInError = model->errors != nullptr;
  TermPtr last = model->getLastCleanSystem();
  out.result = last && last->isSystem() && last->opCount() == 1 ? last->first() : last;
  return out;
}

bool hasErrorInside(const Term& t) {
  if (t.isError()) return true;
  for (const TermPtr& o : t._operands)
    if (hasErrorInside(*o)) return true;
  return false;
}

// The value at one point, or none where the term is undefined there or
// overflows somewhere inside (a fraction over an overflow counts as 0).
std::optional<double> valueAt(const Term& t, std::map<std::string, double> values, Random& r) {
  TermPtr c = t.copyTerm();
  c->replaceVarsByValues(values, r);
  c->calculateTerm(0, "x");
  if (hasErrorInside(*c) || !std::isfinite(c->_value)) return std::nullopt;
  if (c->_value == kErrorValue || c->_value == kNoValue) return std::nullopt;
  return c->_value;
}

bool near(double a, double b) {
  return std::fabs(a - b) <= kTolerance * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Distinct values for every variable, index and prime of both terms; every
// other point has only positive ones, so that roots and logarithms are
// defined somewhere.
std::map<std::string, double> point(const Term& a, const Term& b, bool positive, Random& random) {
  std::map<std::string, double> values;
  for (const Term* t : {&a, &b}) {
    TermPtr c = t->copyTerm();
    c->replaceVarsByValues(values, random);
  }
  std::vector<double> taken;
  for (auto& [name, value] : values) {
    do {
      value = static_cast<double>(random.fromTo(positive ? 1000 : -30000, 30000)) / 10000;
    } while (std::fabs(value) < 0.05 ||
             std::find(taken.begin(), taken.end(), value) != taken.end());
    taken.push_back(value);
  }
  values["π"] = 3.141592653589793;
  values["e"] = 2.718281828459045;
  return values;
}

// The first difference found, or an empty text.
std::string differs(const Term& input, const Term& result, Random& random) {
  for (int i = 0; i < kPoints; ++i) {
    const std::map<std::string, double> values = point(input, result, i % 2 == 1, random);
    const std::optional<double> a = valueAt(input, values, random);
    const std::optional<double> b = valueAt(result, values, random);
    if (!a || !b || near(*a, *b)) continue;
    // Where rounding noise decides the input's value (the root of a sum that
    // cancels), points close by give others: no point to judge by.
    bool steady = true;
    for (double shift : {1e-9, -2.3e-9, 4.1e-9}) {
      std::map<std::string, double> close = values;
      for (auto& [name, value] : close) value *= 1 + shift;
      const std::optional<double> again = valueAt(input, close, random);
      steady = steady && again && near(*a, *again);
    }
    if (!steady) continue;
    std::string at;
    for (const auto& [name, value] : values)
      if (name != "π" && name != "e") at += " " + name + "=" + std::to_string(value);
    return "values " + std::to_string(*a) + " and " + std::to_string(*b) + " at" + at;
  }
  return "";
}

TEST(NormalizeProperty, SchoolTermsKeepTheirValueAndStayNormal) {
  const uint32_t first = fromEnvironment("QUILLO_SCHOOL_SEED", kFirstSeed);
  const uint32_t count = fromEnvironment("QUILLO_SCHOOL_TERMS", kTerms);
  for (uint32_t seed = first; seed < first + count; ++seed) {
    const std::string text = testing::SchoolTerms(seed).next();
    testing::TestEngine te("x", seed);
    const Outcome once = normalize(text, te.engine);
    // An input in error is left as it is; its errors are the answer.
    if (once.inError) continue;
    const std::string written = once.result->termToText();
    const std::string replay =
        "seed " + std::to_string(seed) + ": " + text + "  ->  " + written + "\n";
    if (once.timeout) {
      ADD_FAILURE() << replay << "timed out";
      continue;
    }
    if (once.bugs) ADD_FAILURE() << replay << te.engine.bugs.text().value_or("");
    TermPtr input = Term::textToTerm(text);
    const std::string difference = differs(*input, *once.result, te.engine.random);
    if (!difference.empty()) ADD_FAILURE() << replay << difference;
    // A result in error (1/0) is where the rules stop, no normal form.
    if (once.resultInError) continue;
    const Outcome twice = normalize(written, te.engine);
    if (twice.timeout) ADD_FAILURE() << replay << "timed out on the result";
    if (twice.bugs) ADD_FAILURE() << replay << te.engine.bugs.text().value_or("");
    const std::string again = twice.result->termToText();
    if (again != written) ADD_FAILURE() << replay << "normalised again: " << again;
  }
}

}  // namespace
}  // namespace quillo
