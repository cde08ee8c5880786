// Shared checks for the tests of rule families: applying a condition and its
// action as the driver would, and comparing values at random points.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>

#include "base/random.h"
#include "engine/rules/binding.h"
#include "engine/term/term.h"
#include "tests/engine/rules/test_engine.h"
#include "tests/engine/term/term_dump.h"

namespace quillo::testing {

struct RuleFns {
  const char* name;
  ConditionFn condition;
  ActionFn action;
};

// A family's table names its words in the order of `expected`, and each
// word's example satisfies its condition and yields a result.
inline void expectWordTable(std::span<const RuleWord> words, std::span<const RuleFns> expected,
                            EngineContext& cx) {
  ASSERT_EQ(words.size(), expected.size());
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(words[i].word, expected[i].name);
    TermPtr t = read(std::string(words[i].example).c_str());
    ASSERT_TRUE(words[i].condition(*t, 0, cx)) << words[i].word;
    EXPECT_TRUE(words[i].action(*t, nullptr, cx)) << words[i].word;
  }
}

// Applies the rule to the text; nullptr as result means the condition must
// not hold. The input must stay as it was and the result carry no marks.
inline void expectRule(const RuleFns& rule, const char* text, const char* result,
                       EngineContext& cx) {
  TermPtr t = read(text);
  const std::string before = dump(*t);
  if (!result) {
    EXPECT_FALSE(rule.condition(*t, 0, cx)) << rule.name << " " << text;
    return;
  }
  ASSERT_TRUE(rule.condition(*t, 0, cx)) << rule.name << " " << text;
  TermPtr r = rule.action(*t, nullptr, cx);
  ASSERT_TRUE(r) << rule.name << " " << text;
  EXPECT_EQ(r->termToText(), result) << rule.name << " " << text;
  EXPECT_TRUE(r->isOK()) << rule.name << " " << text;
  EXPECT_FALSE(r->isDeepHighlight()) << rule.name << " " << text;
  EXPECT_EQ(dump(*t), before) << rule.name << " " << text << ": the input changed";
}

inline void expectRule(const RuleFns& rule, const char* text, const char* result) {
  TestEngine e;
  expectRule(rule, text, result, e.cx);
}

// The value for x, or none where it is undefined.
inline std::optional<double> valueAt(const Term& t, double x) {
  TermPtr c = t.copyTerm();
  c->calculateTerm(x, "x");
  if (c->isError() || c->_value == kErrorValue || c->_value == kNoValue) return std::nullopt;
  if (!std::isfinite(c->_value)) return std::nullopt;
  return c->_value;
}

// Every action whose condition holds on a text keeps its value at random
// points in [-range, range).
inline void expectValuesKept(std::span<const RuleFns> rules, std::span<const char* const> texts,
                             uint32_t seed, double range, EngineContext& cx) {
  Random random(seed);
  const auto scaled = static_cast<int64_t>(range * 100000);
  for (const char* text : texts) {
    for (const RuleFns& rule : rules) {
      TermPtr t = read(text);
      if (!rule.condition(*t, 0, cx)) continue;
      TermPtr r = rule.action(*t, nullptr, cx);
      int compared = 0;
      for (int i = 0; i < 20; ++i) {
        const double x = static_cast<double>(random.fromTo(-scaled, scaled)) / 100000;
        const std::optional<double> a = valueAt(*t, x);
        const std::optional<double> b = valueAt(*r, x);
        if (!a || !b) continue;
        ++compared;
        EXPECT_NEAR(*a, *b, 1e-9 * std::max(1.0, std::fabs(*a)))
            << rule.name << " " << text << " at " << x;
      }
      EXPECT_GT(compared, 0) << rule.name << " " << text << ": never defined";
    }
  }
}

inline void expectValuesKept(std::span<const RuleFns> rules, std::span<const char* const> texts,
                             uint32_t seed, double range) {
  TestEngine e;
  expectValuesKept(rules, texts, seed, range, e.cx);
}

}  // namespace quillo::testing
