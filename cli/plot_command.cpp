// quillo plot (plot_command.h).
#include "cli/plot_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <numbers>

#include "app/world.h"
#include "engine/analysis/plot_json.h"
#include "engine/rules/model.h"
#include "engine/rules/timeout.h"

namespace quillo::cli {

namespace {

const char* typeName(int32_t type) {
  switch (type) {
    case kFktConst:
      return "const";
    case kFktPolynomial:
      return "polynomial";
    case kFktRational:
      return "rational";
    case kFktRoot:
      return "root";
    case kFktLogarithmic:
      return "logarithmic";
    case kFktExponential:
      return "exponential";
    case kFktTrigonometric:
      return "trigonometric";
    default:
      return "unknown";
  }
}

// The bound is half of the last printed digit: -0.0000004 gives "0.000000", while -0.0000006 still
// gives "-0.000001".
std::string fixed(double v) {
  char buffer[64];
  // No "-0.000000" for a value that rounds to 0.
  std::snprintf(buffer, sizeof buffer, "%.6f", std::fabs(v) < 5e-7 ? 0.0 : v);
  return buffer;
}

// Keeps x as a number beside the finished text, because sorting the texts would not give numeric
// order.
struct PointLine {
  double x;
  std::string text;
};

void printPlot(const Plot& plot, Io& io) {
  for (const PlotFunction& f : plot.functionList) {
    io.out << "function: " << f.text << " " << typeName(f.type);
    if (f.type == kFktPolynomial) io.out << " " << f.grade;
    io.out << "\n";
  }
  std::vector<PointLine> lines;
  for (const Graph& graph : plot.graphList) {
    for (const PktPtr& p : graph) {
      // A point with several keys gets one line for each of them. Where it has no y, a "-" fills
      // the column, so the number of fields stays the same.
      for (const char* key : pktShownKeys(*p)) {
        const std::string y = pktHasY(*p) ? fixed(p->y) : "-";
        lines.push_back({p->x, std::string("point: ") + key + " " + fixed(p->x) + " " + y});
      }
    }
  }
  // The stable sort leaves points with equal x in the order in which the graphs and their keys
  // were walked.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const PointLine& a, const PointLine& b) { return a.x < b.x; });
  for (const PointLine& l : lines) io.out << l.text << "\n";
  for (size_t g = 0; g < plot.graphList.size(); ++g) {
    const Graph& graph = plot.graphList[g];
    // With two or more functions the last graph holds their intersections: for two functions and
    // three graphs that is index 2. A single function has none, so its last graph counts as
    // samples.
    const bool intersections = plot.functionList.size() > 1 && g + 1 == plot.graphList.size();
    io.out << "graph: " << graph.size() << (intersections ? " intersections" : " samples");
    // An empty graph has no front or back to read, so its line ends after the count.
    if (!graph.empty())
      io.out << " from " << fixed(graph.front()->x) << " to " << fixed(graph.back()->x);
    io.out << "\n";
  }
  io.out << "box: " << fixed(plot.box->von->x) << " " << fixed(plot.box->von->y) << " "
         << fixed(plot.box->nach->x) << " " << fixed(plot.box->nach->y) << "\n";
}

}  // namespace

int plotCommand(const std::vector<std::string>& arguments, Io& io) {
  std::vector<std::string> operands;
  bool fast = false;
  bool json = false;
  bool optionsEnded = false;
  for (const std::string& a : arguments) {
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && a == "--fast") {
      fast = true;
    } else if (!optionsEnded && a == "--json") {
      json = true;
    } else {
      operands.push_back(a);
    }
  }
  if (operands.size() != 1) return usageError(io, "plot takes exactly one term");
  TermPtr term = readOrReport(operands.front(), io);
  if (!term) return 1;
  ModelPtr model = Model::initModel(World::engine(), term);
  // The message comes from the model's own term, not from the one that was read.
  if (model->errors) {
    io.err << "quillo: nothing to plot: " << model->term->first()->errorToString(World::texts())
           << "\n";
    return 1;
  }
  Plot plot;
  try {
    // A term with trigonometric parts is sampled as if --fast had been given, even without the
    // option.
    plot = model->getModelGraph(World::engine(), -std::numbers::pi, std::numbers::pi,
                                fast || model->term->containsTrig());
  } catch (const TimeoutError&) {
    io.err << "quillo: the plot ran past the time limit\n";
    return 1;
  }
  // A term can be free of errors and still yield no function. Stopping here keeps both output
  // forms from reporting an empty plot as a success.
  if (plot.functionList.empty()) {
    io.err << "quillo: nothing to plot: the term is no function of " << model->unknown
           << " and no equation y = f(x)\n";
    return 1;
  }
  if (json) {
    io.out << plotToJson(plot) << "\n";
  } else {
    printPlot(plot, io);
  }
  return 0;
}

}  // namespace quillo::cli
