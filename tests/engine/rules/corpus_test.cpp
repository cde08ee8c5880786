// Every document of the benchmark corpus normalises without a single wrong
// transformation in the bug store, and its result keeps the input's value.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/term/math_support.h"
#include "engine/rules/model.h"
#include "engine/rules/world.h"

namespace quillo {
namespace {

TEST(Corpus, NormalizingLeavesTheBugStoreEmpty) {
  MathSupport::seedRandom(11);
  std::ifstream in(QUILLO_CORPUS);
  int read = 0;
  for (std::string line; std::getline(in, line);) {
    TermPtr t = Term::textToTerm(line);
    ASSERT_TRUE(t) << line;
    ++read;
    ModelPtr m = Model::initModel(t);
    m->prop("NORMALIZE");
    EXPECT_FALSE(World::getBugStoreText(false)) << line << "\n" << *World::getBugStoreText(false);
    TermPtr result = m->getLastCleanSystem();
    ASSERT_TRUE(result) << line;
    if (result->isEquation() || result->isSystem() || m->errors) continue;
    // The whole chain of steps, compared at one random point.
    TermPtr before = t->copyTerm();
    TermPtr after = result->copyTerm();
    EXPECT_TRUE(Term::testTransformationPre(*before, *after))
        << line << " became " << result->termToText();
  }
  EXPECT_GT(read, 0) << "the corpus was not found at " << QUILLO_CORPUS;
}

}  // namespace
}  // namespace quillo
