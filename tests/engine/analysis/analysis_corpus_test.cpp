// The corpus of school functions with their special points worked out by
// hand: every point the analysis reports must be one of them. Prints how
// many match, how many it misses and how many are false.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/analysis/fkt_analysis.h"
#include "tests/engine/analysis/analysis_corpus.h"
#include "tests/engine/analysis/analysis_fixture.h"

namespace quillo {
namespace {

using testing::CorpusLine;
using testing::Special;

// MAX or MIN by the derivative's change of sign; "EXTREMUM" when it tells
// neither.
std::string extremumType(Fkt& f, double x, EngineContext& cx) {
  Fkt& d = *getDerivation(f, cx);
  const double h = 1e-4 * std::max(1.0, std::fabs(x));
  const double left = getY(d, x - h), right = getY(d, x + h);
  if (left == kErrorValue || right == kErrorValue) return "EXTREMUM";
  if (left > 0 && right < 0) return "MAX";
  if (left < 0 && right > 0) return "MIN";
  return "EXTREMUM";
}

std::vector<Special> reported(Fkt& f, EngineContext& cx) {
  const struct {
    int32_t flag;
    const char* type;
  } names[] = {
      {Pkt::kYAxis, "Y_AXIS"},     {Pkt::kRoot, "ROOT"},       {Pkt::kInflex, "INFLEXION"},
      {Pkt::kAsympt, "ASYMPTOTE"}, {Pkt::kStart, "GAP_START"}, {Pkt::kEnd, "GAP_END"},
  };
  std::vector<Special> out;
  for (const PktPtr& p : f.domain) {
    for (const auto& n : names)
      if (p->isPktType(n.flag)) out.push_back({n.type, p->x});
    if (p->isPktType(Pkt::kMax | Pkt::kMin)) out.push_back({extremumType(f, p->x, cx), p->x});
  }
  return out;
}

TEST(AnalysisCorpus, EveryReportedPointIsReal) {
  const std::vector<CorpusLine> lines = testing::readAnalysisCorpus();
  ASSERT_FALSE(lines.empty()) << QUILLO_ANALYSIS_CORPUS;
  int matching = 0, missing = 0, falsePoints = 0;
  for (const CorpusLine& line : lines) {
    testing::TestEngine e;
    FktPtr f = testing::analysed(line.text.c_str(), e.cx);
    const testing::Comparison c = testing::compare(line, reported(*f, e.cx));
    matching += static_cast<int>(c.matching.size());
    falsePoints += static_cast<int>(c.falsePoints.size());
    missing += static_cast<int>(c.missing.size());
    for (const Special& g : c.falsePoints)
      ADD_FAILURE() << line.text << ": false " << g.type << " at " << g.x << description(*f);
    if (!c.missing.empty()) std::printf("%s: %zu missing\n", line.text.c_str(), c.missing.size());
  }
  std::printf("analysis corpus: %zu functions, %d points match, %d missing, %d false\n",
              lines.size(), matching, missing, falsePoints);
  EXPECT_EQ(falsePoints, 0);
}

}  // namespace
}  // namespace quillo
