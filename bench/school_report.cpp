// How close NORMALIZE comes to a teacher's answers on the school worksheet: every exercise
// is computed by a document as `quillo apply` does, and its result reaches the teacher's
// form when it has no more nodes. Prints the count, each miss with both counts, and the
// results that reach the count in a form other than the teacher's text.
//   quillo_school_report [CORPUS]
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <variant>

#include "app/world.h"
#include "bench/school_corpus.h"
#include "engine/rules/model.h"

namespace {

using quillo::Term;

// Nodes of the tree the reader makes of a text, counted the same way for the result and
// the teacher's form: every number, variable, operation and function is one node (a
// variable with its index and primes is one), sums and products are n-ary (a+b+c is 4),
// and a minus carried by a node counts one more, as a unary minus would (x-1 is 4,
// -(a+b) is 5). -1 when the text cannot be read.
int nodes(const Term& t) {
  int n = t.isMinus() ? 2 : 1;
  if (!t.isVariable())
    for (const quillo::TermPtr& o : t._operands) n += nodes(*o);
  return n;
}

int nodes(const std::string& text) {
  quillo::ReadResult read = Term::readText(text);
  return read ? nodes(*read.term) : -1;
}

bool timedOut(const quillo::Step& root) {
  if (root.subSteps.empty()) return false;
  const std::string* text = std::get_if<std::string>(&root.subSteps.back());
  return text && text->starts_with("INFO_TIMEOUT__");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : QUILLO_BENCH_SCHOOL_CORPUS;
  const auto exercises = quillo::bench::readSchoolCorpus(path);
  if (exercises.empty()) {
    std::cerr << "quillo_school_report: no exercises in " << path << "\n";
    return 1;
  }
  quillo::Engine& engine = quillo::World::engine();
  std::map<std::string, std::pair<int, int>> byKind;  // reached, total
  std::string misses;
  std::string otherForms;
  int reached = 0;
  for (const quillo::bench::Exercise& ex : exercises) {
    // As `quillo batch`: the same seed for every line.
    engine.random.seed(1);
    std::string result = "(unreadable)";
    std::string notes;
    if (quillo::ReadResult read = Term::readText(ex.text)) {
      quillo::ModelPtr m = quillo::Model::initModel(engine, read.term);
      m->prop(engine, "NORMALIZE");
      if (engine.bugs.count() > 0) notes += "  bugs: " + std::to_string(engine.bugs.count());
      if (timedOut(*m->step)) notes += "  timed out";
      if (quillo::TermPtr last = m->getLastCleanSystem()) result = last->termToText();
    }
    const int mine = nodes(result);
    const int teacher = nodes(ex.teacher);
    const bool ok = mine >= 0 && teacher >= 0 && mine <= teacher && notes.empty();
    auto& [kindReached, kindTotal] = byKind[ex.kind];
    ++kindTotal;
    if (ok) {
      ++reached;
      ++kindReached;
      if (result != ex.teacher)
        otherForms += "  " + ex.text + "  ->  " + result + " (" + std::to_string(mine) +
                      ")  teacher: " + ex.teacher + " (" + std::to_string(teacher) + ")\n";
      continue;
    }
    misses += "  " + ex.text + "  ->  " + result + " (" + std::to_string(mine) +
              ")  teacher: " + ex.teacher + " (" + std::to_string(teacher) + ")  [" + ex.kind +
              "]" + notes + "\n";
  }
  std::cout << "reached: " << reached << " / " << exercises.size() << "\n";
  for (const auto& [kind, counts] : byKind)
    std::cout << "  " << kind << ": " << counts.first << " / " << counts.second << "\n";
  std::cout << "misses (input -> NORMALIZE (nodes)  teacher: form (nodes)):\n" << misses;
  std::cout << "reached in another form than the teacher's:\n" << otherForms;
  return 0;
}
