// Judging what SOLVE_EQ ends with against the real solutions of the equation it started
// from: which final members carry no outcome yet, and which outcome is wrong. A member's
// value is its right side, evaluated; values are compared to 1e-9.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/term/term.h"

namespace quillo::testing {

inline constexpr double kSolutionTolerance = 1e-9;

inline constexpr std::string_view kOneSolutionKey = "PROBLEM_ONE_SOLUTION";
inline constexpr std::string_view kNoLegalSolutionKey = "PROBLEM_NO_LEGAL_SOLUTION";
inline constexpr std::string_view kNoSolutionKey = "PROBLEM_NO_SOLUTION";
inline constexpr std::string_view kManySolutionsKey = "PROBLEM_MANY_SOLUTIONS";

// The real solutions of an equation: some values, none, or every x where both sides are
// defined (`all`).
struct Solutions {
  bool all = false;
  std::vector<double> values;
};

inline bool nearValue(double a, double b) {
  return std::fabs(a - b) <= kSolutionTolerance * std::max({1.0, std::fabs(a), std::fabs(b)});
}

inline std::string written(double v) {
  std::ostringstream out;
  out.precision(12);
  out << v;
  return out.str();
}

inline bool hasErrorInside(const Term& t) {
  if (t.isError()) return true;
  for (const TermPtr& o : t._operands)
    if (hasErrorInside(*o)) return true;
  return false;
}

// The value at x (kErrorValue for a term without the unknown), or none where some part
// of the term is undefined there.
inline std::optional<double> valueAt(const Term& t, double x, std::string_view unknown) {
  TermPtr c = t.copyTerm();
  c->calculateTerm(x, unknown);
  if (hasErrorInside(*c) || !std::isfinite(c->_value)) return std::nullopt;
  if (c->_value == kErrorValue || c->_value == kNoValue) return std::nullopt;
  return c->_value;
}

inline std::optional<double> constantValue(const Term& t) {
  return valueAt(t, kErrorValue, "x");
}

// "2", "-3;3", "1-#sq(2);1+#sq(2)", "none" or "all"; none for any other text, with the
// reason in `error`.
inline std::optional<Solutions> readSolutions(std::string_view text, std::string& error) {
  Solutions s;
  if (text == "all") {
    s.all = true;
    return s;
  }
  if (text == "none") return s;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t to = std::min(text.find(';', from), text.size());
    const std::string item(text.substr(from, to - from));
    const ReadResult read = Term::readText(item);
    const std::optional<double> v = read ? constantValue(*read.term) : std::nullopt;
    if (!v) {
      error = "\"" + item + "\" is no value";
      return std::nullopt;
    }
    s.values.push_back(*v);
    from = to + 1;
  }
  return s;
}

// Whether x = value solves the equation: both sides are defined there and agree.
inline bool solves(const Term& equation, double value, std::string_view unknown) {
  if (!equation.isEquation() || equation.opCount() != 2) return false;
  const std::optional<double> l = valueAt(*equation.left(), value, unknown);
  const std::optional<double> r = valueAt(*equation.right(), value, unknown);
  return l && r && nearValue(*l, *r);
}

// The value of a member that reads x = value (x may carry an index).
inline std::optional<double> memberValue(const Term& member, std::string_view unknown) {
  if (!member.isEquation() || member.opCount() != 2) return std::nullopt;
  const Term& left = *member.left();
  if (!left.isVariable(unknown) || !left.isPlus()) return std::nullopt;
  return constantValue(*member.right());
}

struct Judgement {
  std::vector<std::string> unmarked;  // members without an outcome
  std::vector<std::string> wrong;     // each wrong outcome, with what is wrong
  bool solved() const { return unmarked.empty() && wrong.empty(); }
};

// The final members of `last` (nested systems taken apart) against the solutions of
// `start`. A solution counts as lost only when every member carries an outcome.
inline Judgement judge(const Term& start, const Term& last, const Solutions& expected,
                       std::string_view unknown) {
  Judgement j;
  auto isSolution = [&](double v) {
    if (expected.all) return solves(start, v, unknown);
    return std::any_of(expected.values.begin(), expected.values.end(),
                       [v](double s) { return nearValue(s, v); });
  };
  std::vector<double> confirmed;
  bool many = false;
  for (const TermPtr& member : last.getStandardTerms(false)) {
    const std::string text = member->termToText();
    const std::string_view key = member->_eqProblem;
    const std::optional<double> v = memberValue(*member, unknown);
    if (key.empty()) {
      j.unmarked.push_back(text);
    } else if (key == kOneSolutionKey) {
      if (!v) {
        j.wrong.push_back(text + " is confirmed, but has no value for " + std::string(unknown));
      } else if (!isSolution(*v)) {
        j.wrong.push_back(text + " is confirmed, but is no solution");
      } else {
        confirmed.push_back(*v);
      }
    } else if (key == kNoLegalSolutionKey) {
      if (v && isSolution(*v)) j.wrong.push_back(text + " is a solution, but marked not legal");
    } else if (key == kNoSolutionKey) {
      if (expected.all) j.wrong.push_back(text + ": no solution, but every x solves it");
    } else if (key == kManySolutionsKey) {
      many = true;
      if (!expected.all) j.wrong.push_back(text + ": every x, but it has not that many");
    } else {
      j.wrong.push_back(text + " carries the unknown outcome " + std::string(key));
    }
  }
  if (!j.unmarked.empty()) return j;
  if (expected.all && !many) j.wrong.push_back("every x solves it, but no member says so");
  for (double s : expected.all ? std::vector<double>{} : expected.values) {
    if (std::none_of(confirmed.begin(), confirmed.end(), [s](double v) { return nearValue(s, v); }))
      j.wrong.push_back("the solution " + written(s) + " is lost");
  }
  return j;
}

}  // namespace quillo::testing
