// Analysing a function text, and the points of its domain by type.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/analysis/fkt_analysis.h"
#include "tests/engine/rules/test_engine.h"
#include "tests/engine/term/term_dump.h"

namespace quillo::testing {

inline FktPtr analysed(const char* text, EngineContext& cx) {
  FktPtr f = initWithTerm(read(text), cx);
  analyse(*f, cx);
  return f;
}

// The x of every domain point that has the type, in domain order.
inline std::vector<double> xsOf(const Fkt& f, int32_t type) {
  std::vector<double> xs;
  for (const PktPtr& p : f.domain)
    if (p->isPktType(type)) xs.push_back(p->x);
  return xs;
}

inline std::vector<double> xsOf(const PktList& list) {
  std::vector<double> xs;
  for (const PktPtr& p : list) xs.push_back(p->x);
  return xs;
}

// Equal lengths and each x within the tolerance, with the lists shown.
inline ::testing::AssertionResult sameXs(const std::vector<double>& got,
                                         const std::vector<double>& want, double tolerance) {
  auto show = [](const std::vector<double>& xs) {
    std::string s = "[";
    for (double x : xs) s += " " + std::to_string(x);
    return s + " ]";
  };
  bool same = got.size() == want.size();
  for (size_t i = 0; same && i < got.size(); ++i) same = std::fabs(got[i] - want[i]) <= tolerance;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(got) << ", want " << show(want);
}

}  // namespace quillo::testing
