// The corpus of school functions with their special points worked out by
// hand, plotted: every point the plot shows, with its extremum candidates
// decided as maximum, minimum or inflexion, must be one of them. Prints how
// many match, how many are missing and how many are false. Trigonometric
// functions are sampled without an analysis and are left out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/analysis/plot.h"
#include "engine/analysis/plot_json.h"
#include "tests/engine/analysis/analysis_corpus.h"
#include "tests/engine/rules/test_engine.h"

namespace quillo {
namespace {

using testing::CorpusLine;
using testing::Special;

std::vector<Special> shown(const Plot& plot) {
  std::vector<Special> out;
  for (const PktPtr& p : plot.graphList.at(0))
    for (const char* key : pktShownKeys(*p)) out.push_back({key, p->x});
  return out;
}

TEST(PlotCorpus, EveryShownPointIsReal) {
  const std::vector<CorpusLine> lines = testing::readAnalysisCorpus();
  ASSERT_FALSE(lines.empty()) << QUILLO_ANALYSIS_CORPUS;
  int functions = 0, matching = 0, missing = 0, falsePoints = 0;
  for (const CorpusLine& line : lines) {
    const TermPtr term = Term::textToTerm(line.text);
    ASSERT_TRUE(term) << line.text;
    if (term->containsTrig()) continue;
    ++functions;
    testing::TestEngine e;
    const Plot plot = Plot::genPlot(*term, -3.0, 3.0, false, e.cx);
    ASSERT_EQ(plot.graphList.size(), 1u) << line.text;
    const testing::Comparison c = testing::compare(line, shown(plot));
    matching += static_cast<int>(c.matching.size());
    falsePoints += static_cast<int>(c.falsePoints.size());
    missing += static_cast<int>(c.missing.size());
    for (const Special& g : c.falsePoints)
      ADD_FAILURE() << line.text << ": false " << g.type << " at " << g.x;
    for (const Special& w : c.missing)
      std::printf("%s: %s at %g missing\n", line.text.c_str(), w.type.c_str(), w.x);
  }
  std::printf("plot corpus: %d functions, %d points match, %d missing, %d false\n", functions,
              matching, missing, falsePoints);
  EXPECT_EQ(falsePoints, 0);
}

}  // namespace
}  // namespace quillo
