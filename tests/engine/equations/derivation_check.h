// Differentiating as the driver does, and checking a derivative against a
// central difference quotient of its function.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/random.h"
#include "engine/equations/derivation.h"
#include "engine/equations/probe.h"
#include "engine/rules/step.h"
#include "tests/engine/algebra/rule_support.h"

namespace quillo::testing {

struct Derived {
  TermPtr result;
  StepPtr step;
  // The rule keys of the sub-steps, in order.
  std::vector<std::string> keys;
};

// The action on `text` (nullptr when its condition does not hold).
inline Derived derive(const char* text, EngineContext& cx) {
  Derived d;
  TermPtr t = read(text);
  if (!conditionDerivation(*t, 1, cx)) return d;
  d.step = Step::initStep(*t, "CS_DERIVATION", false, false, cx.random());
  d.result = actionDerivation(*t, d.step.get(), cx);
  for (const Step::Element& e : d.step->subSteps) {
    if (const StepPtr* s = std::get_if<StepPtr>(&e)) {
      if ((*s)->choice.starts_with("CS_DERIVE_")) d.keys.push_back((*s)->choice);
    }
  }
  return d;
}

// The slope of f at x by central differences; none where f is undefined
// nearby or the quotient is not yet steady (a pole or a kink close by).
inline std::optional<double> slopeAt(const Term& f, double x) {
  auto quotient = [&](double h) -> std::optional<double> {
    const std::optional<double> a = valueAt(f, x + h);
    const std::optional<double> b = valueAt(f, x - h);
    if (!a || !b) return std::nullopt;
    return (*a - *b) / (2 * h);
  };
  const double h = 1e-4 * std::max(1.0, std::fabs(x));
  const std::optional<double> coarse = quotient(h);
  const std::optional<double> fine = quotient(h / 4);
  if (!coarse || !fine) return std::nullopt;
  if (std::fabs(*coarse - *fine) > 1e-5 * std::max(1.0, std::fabs(*fine))) return std::nullopt;
  return *fine;
}

// Every variable but x becomes a number of its own: a*x^2 -> 1.5*x^2.
inline TermPtr withParameters(const Term& t) {
  TermPtr c = t.copyTerm();
  double value = 1.5;
  for (const std::string& name : t.getAllVars()) {
    if (name == "x") continue;
    replaceVariable(*c, name, *Term::initDecimal(value));
    value += 0.75;
  }
  c->resetHigh();
  return c;
}

// The derivative agrees with the slope of the function wherever both exist;
// returns at how many of the points they were compared.
inline int expectSlopes(const Term& functionIn, const Term& derivativeIn, Random& random,
                        const std::string& what, int points = 12) {
  const TermPtr functionP = withParameters(functionIn);
  const TermPtr derivativeP = withParameters(derivativeIn);
  const Term& function = *functionP;
  const Term& derivative = *derivativeP;
  int compared = 0;
  for (int i = 0; i < points; ++i) {
    const double x = static_cast<double>(random.fromTo(-300000, 300000)) / 100000;
    const std::optional<double> slope = slopeAt(function, x);
    const std::optional<double> value = valueAt(derivative, x);
    if (!slope || !value) continue;
    ++compared;
    EXPECT_NEAR(*value, *slope, 1e-5 * std::max(1.0, std::fabs(*slope)))
        << what << " at x = " << x << ": " << derivative.copyTerm()->termToText();
  }
  return compared;
}

}  // namespace quillo::testing
