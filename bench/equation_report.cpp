// How SOLVE_EQ does on the equation worksheet: every equation is solved by a document as
// `quillo apply` does, and its final members are judged against the worksheet's solutions.
// Prints how many end fully solved (every member carries an outcome and none is wrong), how
// many end unsolved (some member carries none), how many carry a wrong outcome, per kind
// too, and lists the unsolved and the wrong ones. Exits with 1 when an outcome is wrong.
//   quillo_equation_report [CORPUS]
#include <iostream>
#include <map>
#include <string>
#include <variant>

#include "app/world.h"
#include "bench/equation_corpus.h"
#include "engine/rules/model.h"
#include "tests/engine/equations/solution_check.h"

namespace {

using quillo::Term;

bool timedOut(const quillo::Step& root) {
  if (root.subSteps.empty()) return false;
  const std::string* text = std::get_if<std::string>(&root.subSteps.back());
  return text && text->starts_with("INFO_TIMEOUT__");
}

std::string joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += (all.empty() ? "" : ", ") + t;
  return all;
}

struct Counts {
  int solved = 0, unsolved = 0, wrong = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : QUILLO_BENCH_EQUATION_CORPUS;
  const auto equations = quillo::bench::readEquationCorpus(path);
  if (equations.empty()) {
    std::cerr << "quillo_equation_report: no equations in " << path << "\n";
    return 1;
  }
  quillo::Engine& engine = quillo::World::engine();
  std::map<std::string, Counts> byKind;
  Counts all;
  std::string unsolved, wrong;
  for (const quillo::bench::Equation& eq : equations) {
    const std::string where = "  " + std::to_string(eq.line) + ": " + eq.text;
    std::string error;
    const auto expected = quillo::testing::readSolutions(eq.solutions, error);
    quillo::ReadResult read = Term::readText(eq.text);
    if (!expected || !read) {
      std::cerr << "quillo_equation_report: line " << eq.line << ": " << (read ? error : read.error)
                << "\n";
      return 1;
    }
    // As `quillo batch`: the same seed for every line.
    engine.random.seed(1);
    quillo::ModelPtr m = quillo::Model::initModel(engine, read.term->copyTerm());
    m->prop(engine, "SOLVE_EQ");
    std::string notes;
    if (engine.bugs.count() > 0) notes += "  bugs: " + std::to_string(engine.bugs.count());
    if (timedOut(*m->step)) notes += "  timed out";
    quillo::TermPtr last = m->getLastCleanSystem();
    const std::string result = last ? last->termToText() : "(nothing)";
    const quillo::testing::Judgement j =
        last ? quillo::testing::judge(*read.term, *last, *expected, m->unknown)
             : quillo::testing::Judgement{{"(nothing)"}, {}};
    Counts& kind = byKind[eq.kind];
    if (!j.wrong.empty()) {
      ++all.wrong;
      ++kind.wrong;
      wrong += where + "  ->  " + result + "  [" + eq.kind + "]" + notes + "\n    " +
               joined(j.wrong) + "\n";
    } else if (!j.unmarked.empty() || !notes.empty()) {
      ++all.unsolved;
      ++kind.unsolved;
      unsolved += where + "  ->  " + result + "  [" + eq.kind + "]" + notes + "\n";
    } else {
      ++all.solved;
      ++kind.solved;
    }
  }
  std::cout << "equations: " << equations.size() << "  solved: " << all.solved
            << "  unsolved: " << all.unsolved << "  wrong: " << all.wrong << "\n";
  for (const auto& [kind, c] : byKind)
    std::cout << "  " << kind << ": solved " << c.solved << ", unsolved " << c.unsolved
              << ", wrong " << c.wrong << "\n";
  std::cout << "unsolved (input -> final members):\n" << unsolved;
  std::cout << "wrong (input -> final members, then what is wrong):\n" << wrong;
  return all.wrong > 0 ? 1 : 0;
}
