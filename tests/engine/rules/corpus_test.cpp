// Every document of the benchmark corpus normalises without a single wrong
// transformation in the bug store, and its result keeps the input's value.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/rules/driver.h"
#include "engine/rules/model.h"
#include "tests/engine/rules/test_engine.h"

namespace quillo {
namespace {

TEST(Corpus, NormalizingLeavesTheBugStoreEmpty) {
  testing::TestEngine e("x", 11);
  std::ifstream in(QUILLO_CORPUS);
  int read = 0;
  for (std::string line; std::getline(in, line);) {
    TermPtr t = Term::textToTerm(line);
    ASSERT_TRUE(t) << line;
    ++read;
    ModelPtr m = Model::initModel(e.engine, t);
    m->prop(e.engine, "NORMALIZE");
    EXPECT_EQ(e.engine.bugs.count(), 0u) << line << "\n" << e.engine.bugs.text().value_or("");
    TermPtr result = m->getLastCleanSystem();
    ASSERT_TRUE(result) << line;
    if (result->isEquation() || result->isSystem() || m->errors) continue;
    // The whole chain of steps, compared at one random point.
    TermPtr before = t->copyTerm();
    TermPtr after = result->copyTerm();
    EngineContext cx = m->context(e.engine);
    EXPECT_TRUE(testTransformationPre(*before, *after, cx))
        << line << " became " << result->termToText();
  }
  EXPECT_GT(read, 0) << "the corpus was not found at " << QUILLO_CORPUS;
}

}  // namespace
}  // namespace quillo
