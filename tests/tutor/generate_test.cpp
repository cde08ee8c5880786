// Generated exercises of every topic against the engine: four answers that mean four
// different things, the right one what a document computes from the question.
#include "tutor/generate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "engine/rules/catalogue.h"
#include "engine/rules/model.h"
#include "storage/io.h"
#include "storage/texts.h"
#include "tutor/topics.h"

namespace quillo {
namespace {

// A fixed clock reading, so that the date stamped on an exercise can be compared exactly.
constexpr int32_t kNow = 1766400000;

// An unreadable file is reported as a failure and then treated as empty text, so the fixture can
// still be built.
std::vector<Template> shippedTemplates() {
  auto text = IO::readText(std::filesystem::path(QUILLO_SOURCE_RESOURCES) / "templates.xml");
  EXPECT_TRUE(text.has_value());
  return Template::xmlToTemplates(text.value_or(""));
}

// A text that cannot be read fails the test without ending it. The substitute term lets callers
// dereference the result regardless.
TermPtr read(std::string_view text) {
  ReadResult r = Term::readText(text);
  EXPECT_TRUE(r) << text << ": " << r.error;
  return r ? r.term : Term::init0();
}

// Expected texts pass through the same reader and printer as the results, so a comparison does not
// depend on how the literal is spelled.
std::string shownText(std::string_view text) {
  return read(text)->termToText();
}

// What an answer stands for at one point of its variables: the left sides it names and
// the values of its right sides (solutions in any order), or the value of a term. NaN where
// there is none.
struct Meaning {
  // First letters of the left sides, sorted, with a comma after each: x1=2_x2=3 gives "x,x," and a
  // bare term gives just ",".
  std::string names;
  std::vector<double> values;
};

// The result is left in the term's own _value, so callers pass a copy. The two marker values are
// finite numbers as far as isfinite can tell and have to be ruled out by comparison.
double valueOf(Term& t) {
  t.checkMathDeep("x");
  t.calculateTerm(kErrorValue, "x");
  const double v = t._value;
  if (t.isError() || !std::isfinite(v) || v == kNoValue || v == kErrorValue) return NAN;
  return v;
}

// Splits the answer into left and right sides, then puts the point's values into copies of the
// right sides. The originals stay intact because the same answer is evaluated again at the next
// point.
Meaning meaningAt(const Term& answer, std::map<std::string, double>& point, Random& random) {
  Meaning m;
  std::vector<std::pair<std::string, TermPtr>> parts;  // left side text, right side
  if (answer.isSystem()) {
    for (const TermPtr& member : answer._operands) {
      EXPECT_TRUE(member->isEquation() && member->opCount() == 2) << member->termToText();
      if (member->opCount() == 2)
        parts.emplace_back(member->first()->termToText(), member->second()->copyTerm());
    }
  } else if (answer.isEquation() && answer.opCount() == 2) {
    parts.emplace_back(answer.first()->termToText(), answer.second()->copyTerm());
  } else if (answer.isFunction() && answer.opCount() == 1) {
    // The operand of a function is treated like the right side of an equation for y', whose name
    // is cut to y below.
    parts.emplace_back("y'", answer.first()->copyTerm());
  } else {
    parts.emplace_back("", answer.copyTerm());
  }
  // A multiset keeps repeated names, so two solutions for x differ from a single one.
  std::multiset<std::string> names;
  for (auto& [name, right] : parts) {
    names.insert(name.substr(0, 1));  // x1 and x2 name the same unknown
    right->replaceVarsByValues(point, random);
    m.values.push_back(valueOf(*right));
  }
  for (const std::string& n : names) m.names += n + ",";
  // Sorting removes the order of the solutions: x1=3_x2=2 and x1=2_x2=3 both end up as 2, 3.
  std::sort(m.values.begin(), m.values.end());
  return m;
}

bool sameValue(double a, double b) {
  // Having no value at a point counts as agreement only if both sides have none there.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // The tolerance is absolute up to 1 and relative above it: 1e-9 near 0.5, but 1e-6 near 1000.
  return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
}

// Whether the two answers mean the same at every one of a few fixed points.
bool sameMeaning(const Term& a, const Term& b) {
  // One differing point is enough to tell answers apart; several points make it unlikely that
  // different terms agree by chance. The seeds 100 to 104 make the verdict repeatable.
  for (uint32_t p = 0; p < 5; ++p) {
    // Both answers share this map, so a variable has the same value in each. The constants are
    // preset to keep them from being given arbitrary values.
    std::map<std::string, double> point{{"π", M_PI}, {"e", M_E}};
    Random random(100 + p);
    const Meaning ma = meaningAt(a, point, random);
    const Meaning mb = meaningAt(b, point, random);
    if (ma.names != mb.names || ma.values.size() != mb.values.size()) return false;
    for (size_t i = 0; i < ma.values.size(); ++i)
      if (!sameValue(ma.values[i], mb.values[i])) return false;
  }
  return true;
}

// The question solved as a document solves it, by an engine of its own.
TermPtr documentSolution(const std::string& question, const std::string& rule) {
  // A separate engine with its own seed keeps the check independent of whatever state generation
  // left behind.
  Engine engine;
  engine.rules = &ruleCatalogue();
  engine.random.seed(7);
  ModelPtr model = Model::initModel(engine, read(question));
  EXPECT_TRUE(model->prop(engine, rule)) << question << " " << rule;
  TermPtr result = model->getLastCleanSystem();
  if (!result) return Term::init0();
  // A single result stands alone; a document wraps it in a system of one.
  return result->isSystem() && result->opCount() == 1 ? result->first() : result;
}

// The source works on the engine, templates and generator declared before it. Keep that order,
// because members are initialised in order of declaration. A test may replace the templates
// afterwards and the source sees the new ones.
class Generation : public ::testing::Test {
 protected:
  Generation() { engine.rules = &ruleCatalogue(); }
  // Exercise drawing and the engine have separate generators. Both must be reseeded for a draw to
  // be repeatable on its own.
  void seed(uint32_t s) {
    random.seed(s);
    engine.random.seed(s + 1);
  }
  std::vector<Template> templates = shippedTemplates();
  Engine engine;
  Random random;
  ExerciseSource source{engine, templates, random, [] { return kNow; }};
};

TEST_F(Generation, EveryTopicGivesFourDifferentAnswersAndTheEnginesSolutionIsTheRightOne) {
  for (const std::string& topic : getTopicFileNames()) {
    std::set<int> positions;
    for (uint32_t s = 1; s <= 20; ++s) {
      seed(s);
      ExerciseOrigin origin;
      const std::optional<Exercise> e = drawExercise(topic, source, &origin);
      ASSERT_TRUE(e) << topic << " seed " << s;
      const std::string where = topic + " seed " + std::to_string(s) + ": " + e->text;
      EXPECT_EQ(e->givenAnswer, -1) << where;
      EXPECT_EQ(e->time, -1) << where;
      EXPECT_TRUE(e->counts) << where;
      EXPECT_EQ(e->date, kNow) << where;
      ASSERT_EQ(e->answers.size(), 4u) << where;
      ASSERT_TRUE(e->rightAnswer >= 0 && e->rightAnswer < 4) << where;
      positions.insert(e->rightAnswer);

      std::vector<TermPtr> answers;
      for (const std::string& a : e->answers) answers.push_back(read(a));
      // The origin filled in by drawExercise names the rule that leads from the question to its
      // solution; the exercise itself does not carry it.
      const TermPtr solution = documentSolution(e->text, origin.mainRule);
      for (int i = 0; i < 4; ++i) {
        const bool right = i == e->rightAnswer;
        // Tests both directions: the answer marked right must match the solution, and the other
        // three must not.
        EXPECT_EQ(sameMeaning(*answers[static_cast<size_t>(i)], *solution), right)
            << where << "\n  answer " << i << " " << e->answers[static_cast<size_t>(i)]
            << (right ? " (right)" : " (wrong)") << "\n  solution " << solution->termToText();
        // Starting at i + 1 compares each of the six pairs once. Two wrong answers with equal
        // meaning would also be a failure.
        for (int j = i + 1; j < 4; ++j) {
          EXPECT_FALSE(
              sameMeaning(*answers[static_cast<size_t>(i)], *answers[static_cast<size_t>(j)]))
              << where << "\n  " << e->answers[static_cast<size_t>(i)] << " and "
              << e->answers[static_cast<size_t>(j)];
        }
      }
    }
    // Not always in the same place.
    EXPECT_GE(positions.size(), 2u) << topic;
  }
}

// The generated list starts with the right answer, and the number is its target index. Swapping
// instead of moving would give W2, W1, R, W3 for index 2.
TEST(RightAnswerPlace, MovesTheFirstAndKeepsTheOthersInOrder) {
  const std::vector<std::string> generated = {"R", "W1", "W2", "W3"};
  const std::pair<int, std::vector<std::string>> cases[] = {
      {0, {"R", "W1", "W2", "W3"}},
      {1, {"W1", "R", "W2", "W3"}},
      {2, {"W1", "W2", "R", "W3"}},
      {3, {"W1", "W2", "W3", "R"}},
  };
  for (const auto& [right, shown] : cases) EXPECT_EQ(placeRightAnswer(generated, right), shown);
}

// The context is built from the engine, so it has to be declared after it. Its unknown is x, which
// the equations below are solved for.
class Results : public ::testing::Test {
 protected:
  Results() {
    engine.rules = &ruleCatalogue();
    engine.random.seed(3);
  }
  Engine engine;
  EngineContext cx{engine, "x"};
};

TEST_F(Results, UsableOnlyWhenSolvedAndWithoutErrors) {
  struct Case {
    const char* text;
    const char* rule;
    bool usable;
    const char* result;  // when usable
  };
  const Case cases[] = {
      {"2*x+4=10", "SOLVE_EQ", true, "x=3"},
      {"3*a+5*a", "SIMPLIFY", true, "8*a"},
      {"x^2-5*x+6=0", "SOLVE_EQ", true, nullptr},  // a system of two solutions
      {"x=x+1", "SOLVE_EQ", false, nullptr},       // no solution: never solved
      {"x^2=-4", "SOLVE_EQ", false, nullptr},
      {"1/(x-x)", "SIMPLIFY", false, nullptr},  // a division by zero
  };
  for (const Case& c : cases) {
    TermPtr t = read(c.text);
    // genResult rewrites the term in place, so on success t holds the result that is compared
    // below.
    EXPECT_EQ(genResult(*t, *ruleCatalogue().getRule(c.rule), cx), c.usable)
        << c.text << " -> " << t->termToText();
    // The context is shared by all cases. A temporary unknown left behind, even by a failed one,
    // would carry over into the next.
    EXPECT_FALSE(cx.tempUnknown.has_value()) << c.text;
    if (c.usable && c.result) {
      EXPECT_EQ(t->termToText(), shownText(c.result)) << c.text;
    }
  }
  TermPtr quad = read("x^2-5*x+6=0");
  ASSERT_TRUE(genResult(*quad, *ruleCatalogue().getRule("SOLVE_EQ"), cx));
  ASSERT_TRUE(quad->isSystem()) << quad->termToText();
  // Compared by meaning, since neither the order of the two solutions nor their printed form
  // matters here.
  EXPECT_TRUE(sameMeaning(*quad, *read("x1=2_x2=3"))) << quad->termToText();
}

TEST_F(Results, WrongAnswersAreNewUntilNoneIsLeft) {
  Random random(4);
  std::vector<TermPtr> answers{read("2*x+3")};
  // The list starts with the right answer, and a successful call appends one wrong answer that
  // differs in meaning from those already there.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(genAnswer(answers, cx, random)) << i;
  ASSERT_EQ(answers.size(), 4u);
  for (size_t i = 0; i < answers.size(); ++i)
    for (size_t j = i + 1; j < answers.size(); ++j)
      EXPECT_FALSE(sameMeaning(*answers[i], *answers[j]))
          << answers[i]->termToText() << " " << answers[j]->termToText();

  // The unknown alone can only change its sign: one wrong answer, then no more.
  std::vector<TermPtr> unknown{read("x")};
  EXPECT_TRUE(genAnswer(unknown, cx, random));
  EXPECT_EQ(unknown.back()->termToText(), "-x");
  // With x and -x both listed nothing new remains, so the call reports failure and leaves the list
  // at two.
  EXPECT_FALSE(genAnswer(unknown, cx, random));
  EXPECT_EQ(unknown.size(), 2u);
}

TEST_F(Results, ACandidateMeaningAListedAnswerIsRejected) {
  const std::vector<TermPtr> listed{read("2*x+3"), read("x1=2_x2=3")};
  // 2*(x+1)+1 expands to 2*x+3, and swapped solutions form the same set. A changed sign or one
  // changed solution makes a candidate new.
  const std::pair<const char*, bool> cases[] = {
      {"3+2*x", false},      // equal
      {"2*(x+1)+1", false},  // the same values
      {"x1=3_x2=2", false},  // crossed
      {"2*x+4", true},      {"-(2*x+3)", true}, {"x1=2_x2=4", true},
  };
  for (const auto& [text, isNew] : cases) {
    TermPtr candidate = read(text);
    EXPECT_EQ(isNotInTerms(listed, *candidate, cx), isNew) << text;
  }
}

TEST_F(Generation, ATopicWhoseExercisesAllFailGivesNoneInsteadOfHanging) {
  // Never solvable, and always divided by zero.
  templates = Template::xmlToTemplates(
      "<template><text>x=x+PA</text><topic>LIN_EQ__EASY</topic><pars><par>PA_1_9</par></pars>"
      "<main>SOLVE_EQ</main><rules></rules></template>"
      "<template><text>PA/(x-x)</text><topic>SIMPLIFY__EASY</topic><pars><par>PA_1_9</par></pars>"
      "<main>SIMPLIFY</main><rules></rules></template>");
  // The reader drops malformed templates. Both must have been kept, or the failures below would
  // merely come from an empty list.
  ASSERT_EQ(templates.size(), 2u);
  seed(1);
  // The third topic has no template at all, which must end the same way as templates that never
  // give a usable result.
  for (const char* topic : {"LIN_EQ__EASY", "SIMPLIFY__EASY", "QUAD_EQ__EASY"}) {
    EXPECT_FALSE(genExercise(topic, source)) << topic;
    EXPECT_FALSE(drawExercise(topic, source, nullptr, 20)) << topic;
  }
}

TEST_F(Generation, AnEngineThatTimesOutGivesNoExercise) {
  // Every reading of the clock is 20 seconds after the one before.
  auto at = std::chrono::steady_clock::now();
  // The clock advances whenever it is read, so the engine runs out of time without the test having
  // to wait.
  engine.time.setClock([&at] { return at += std::chrono::seconds(20); });
  seed(2);
  for (const char* topic : {"LIN_EQ__EASY", "DERIVATION__HARD"})
    EXPECT_FALSE(drawExercise(topic, source, nullptr, 5)) << topic;
  // An empty function removes the stepping clock. The draw that follows shows that a timeout does
  // not leave the engine unusable.
  engine.time.setClock({});
  EXPECT_TRUE(drawExercise("LIN_EQ__EASY", source));
}

}  // namespace
}  // namespace quillo
