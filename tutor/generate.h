// Generating a tutor exercise: a template of the topic filled in, prepared and solved by the
// engine with the template's rules, three wrong answers made from the right one, and the
// four shown in random order. Everything it needs is passed in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/random.h"
#include "engine/rules/context.h"
#include "engine/rules/rule.h"
#include "engine/term/term.h"
#include "tutor/exercise.h"
#include "tutor/template.h"

namespace quillo {

class Texts;

struct ExerciseSource {
  // Rules, time limit and the engine's own random source; its rule book must be set.
  Engine& engine;
  const std::vector<Template>& templates;
  // Templates, parameters, mutations and the position of the right answer.
  Random& random;
  // Whole seconds since 1970-01-01 UTC.
  std::function<int32_t()> now;
  // An attempt that takes longer than this fails, however often the engine's clock is reset.
  double attemptSeconds = 2.0;
};

// What an exercise was made with, for the instruction shown with it.
struct ExerciseOrigin {
  std::string mainRule;  // the rule that solved it, e.g. SOLVE_EQ
  std::string unknown;   // the unknown of its text
};

// The instruction shown with the exercise: the text of its main rule, the unknown in place
// of the placeholder ("Solve the equation for x").
std::string exerciseTask(const Texts& texts, const ExerciseOrigin& origin);

// One attempt at an exercise of the topic (a file name such as LIN_EQ__EASY); none when the
// attempt failed: no template, an unreadable text, the engine timing out or raising, a result
// with errors or unsolved, or no three distinct wrong answers.
std::optional<Exercise> genExercise(std::string_view topic, ExerciseSource& source,
                                    ExerciseOrigin* origin = nullptr);
// Attempts until one succeeds, at most `attempts` of them; none when every one failed (the
// topic's templates give no usable exercise) or the topic has no template.
std::optional<Exercise> drawExercise(std::string_view topic, ExerciseSource& source,
                                     ExerciseOrigin* origin = nullptr, int attempts = 50);

// Transforms the term in place into its result by the rule; true when the result is usable:
// without errors and, for an equation, solved (every member of a system).
bool genResult(Term& term, const Rule& rule, EngineContext& cx);
// Appends one wrong answer made from the first (the right one); false when 20 tries gave
// nothing new.
bool genAnswer(std::vector<TermPtr>& answers, EngineContext& cx, Random& random);
// True when the term means none of the listed ones (isSameAnswer) and shows as none of them.
bool isNotInTerms(const std::vector<TermPtr>& terms, Term& term, EngineContext& cx);

}  // namespace quillo
