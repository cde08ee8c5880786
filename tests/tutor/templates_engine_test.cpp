// The shipped templates against the engine: prepared and solved by their own rules, each
// gives a result without errors, an equation ends solved, and no rule runs idle.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/equations/probe.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/context.h"
#include "engine/rules/driver.h"
#include "engine/term/term.h"
#include "storage/io.h"
#include "tutor/template.h"

namespace quillo {
namespace {

// Why the instantiated exercise gives no usable result, or empty when it does.
std::string solveProblem(const Template& t) {
  Engine engine;
  engine.rules = &ruleCatalogue();
  engine.random.seed(1);
  ReadResult read = Term::readText(t.concreteExercise);
  if (!read) return "unreadable: " + read.error;
  Term& term = *read.term;
  EngineContext cx(engine, term.determineUnknown());
  try {
    for (const std::string& name : t.rules) {
      if (name.empty()) continue;
      engine.time.resetTime();
      if (!transformTerm(term, *getRule(name), nullptr, 0, true, false, cx))
        return name + " changes nothing in " + term.termToText();
    }
    std::string prepared = term.termToText();
    engine.time.resetTime();
    bool changed = transformTerm(term, *getRule(t.mainRule), nullptr, 0, false, false, cx);
    if (!changed) return "the main rule changes nothing in " + prepared;
  } catch (const std::exception& e) {
    return std::string("failed: ") + e.what();
  }
  if (term.isEquation() && !isSolved(term)) return "unsolved: " + term.termToText();
  term.checkMathDeep(cx.getUnknown());
  if (term.isError()) return "errors in " + term.termToText();
  return {};
}

TEST(ShippedTemplates, TheEngineSolvesWhatTheyGive) {
  auto text = IO::readText(std::filesystem::path(QUILLO_SOURCE_RESOURCES) / "templates.xml");
  ASSERT_TRUE(text.has_value());
  Random random(5);
  for (Template t : Template::xmlToTemplates(*text)) {
    int failures = 0;
    std::string example;
    for (int i = 0; i < 8; ++i) {
      t.instantiate(random);
      std::string problem = solveProblem(t);
      if (!problem.empty()) {
        ++failures;
        example = t.concreteExercise + ": " + problem;
      }
    }
    EXPECT_EQ(failures, 0) << t.topicText << " " << t.text << "\n  " << example;
  }
}

}  // namespace
}  // namespace quillo
