// The corpus of school functions with their special points worked out by
// hand (bench/analysis_corpus.tsv), as the analysis and the plot tests read
// it: FUNCTION<tab>TYPE:X ...; "# " starts a note ("#sq(x)" is a function),
// -inf and inf are the ends of the real line.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/term/fkt_type.h"

namespace quillo::testing {

struct Special {
  std::string type;
  double x;
};

struct CorpusLine {
  std::string text;
  std::vector<Special> points;
};

inline std::vector<CorpusLine> readAnalysisCorpus() {
  std::ifstream in(QUILLO_ANALYSIS_CORPUS);
  std::vector<CorpusLine> lines;
  for (std::string row; std::getline(in, row);) {
    if (row.empty() || row.rfind("# ", 0) == 0) continue;
    const size_t tab = row.find('\t');
    CorpusLine line{row.substr(0, tab), {}};
    std::istringstream points(tab == std::string::npos ? "" : row.substr(tab + 1));
    for (std::string point; points >> point;) {
      const size_t colon = point.find(':');
      const std::string x = point.substr(colon + 1);
      const double value = x == "inf" ? kFktInfinity : x == "-inf" ? -kFktInfinity : std::stod(x);
      line.points.push_back({point.substr(0, colon), value});
    }
    lines.push_back(line);
  }
  return lines;
}

// The same kind of point at the same x, within the analysis's tolerance.
inline bool samePoint(const Special& a, const Special& b) {
  return a.type == b.type && std::fabs(a.x - b.x) <= kFktSameX;
}

// The points found against the ones worked out by hand.
struct Comparison {
  std::vector<Special> matching;
  std::vector<Special> falsePoints;  // found, not worked out
  std::vector<Special> missing;      // worked out, not found
};

inline Comparison compare(const CorpusLine& line, const std::vector<Special>& found) {
  Comparison c;
  for (const Special& g : found) {
    bool known = false;
    for (const Special& w : line.points) known = known || samePoint(g, w);
    (known ? c.matching : c.falsePoints).push_back(g);
  }
  for (const Special& w : line.points) {
    bool seen = false;
    for (const Special& g : found) seen = seen || samePoint(g, w);
    if (!seen) c.missing.push_back(w);
  }
  return c;
}

}  // namespace quillo::testing
