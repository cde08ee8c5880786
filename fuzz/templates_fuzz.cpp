// Fuzz entry for the tutor's templates: any text is read as a templates file. Every template
// the check lets through writes a form that reads back as the same template, fills in its
// parameters, and gives, through the engine with a short limit, either no exercise or one
// with four different answers that read, the right one among them, whose stored form reads
// back the same.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/rules/catalogue.h"
#include "engine/rules/context.h"
#include "engine/term/term.h"
#include "fuzz/fuzz_support.h"
#include "tutor/exercise.h"
#include "tutor/generate.h"
#include "tutor/template.h"

namespace quillo {
namespace {

bool sameTemplate(const Template& a, const Template& b) {
  return a.text == b.text && a.topicText == b.topicText && a.parameters == b.parameters &&
         a.mainRule == b.mainRule && a.rules == b.rules && a.badParameters == b.badParameters;
}

void checkExercise(const Exercise& e, const Template& t) {
  const std::string where = t.templateToXML() + "\n" + e.exerciseToXML();
  fuzz::check(e.answers.size() == Exercise::kAnswerCount && e.rightAnswer >= 0 &&
                  e.rightAnswer < Exercise::kAnswerCount,
              "an exercise without four answers and the right one among them", where);
  fuzz::check(std::set<std::string>(e.answers.begin(), e.answers.end()).size() == e.answers.size(),
              "two answers of an exercise are alike", where);
  fuzz::check(bool(Term::readText(e.text)), "the question does not read", where);
  for (const std::string& answer : e.answers) {
    fuzz::check(bool(Term::readText(answer)), "an answer does not read", where);
  }
  const std::vector<Exercise> back = xmlToExercises(exercisesToXml({e}));
  fuzz::check(back.size() == 1 && back.front() == e, "the stored exercise reads back otherwise",
              where);
}

}  // namespace
}  // namespace quillo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  static Engine engine;
  static const bool ready = [] {
    initRules();
    engine.rules = &ruleCatalogue();
    return true;
  }();
  (void)ready;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> rejected;
  const std::vector<Template> templates = Template::xmlToTemplates(text, &rejected);
  for (const Template& t : templates) {
    fuzz::check(t.checkTemplate(), "a template that fails the check was kept",
                t.templateToXML() + "\n" + t.checkProblem().value_or(""));
    const Template again = Template::xmlToTemplate(t.templateToXML());
    fuzz::check(sameTemplate(t, again), "a written template reads back otherwise",
                t.templateToXML() + "\n---\n" + again.templateToXML());
  }
  if (templates.empty()) return 0;
  // One exercise of the first template's topic.
  Random random(static_cast<uint32_t>(size));
  engine.random.seed(1);
  ExerciseSource source{engine, templates, random, [] { return int32_t{1766400000}; }, 0.5};
  if (std::optional<Exercise> e = genExercise(templates.front().topicText, source)) {
    checkExercise(*e, templates.front());
  }
  return 0;
}
