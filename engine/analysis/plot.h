// What the graph view draws of a term: one sampled, refined polyline per
// function of the unknown, the intersections of several functions, the
// special points and a world box that frames the interesting part.
#pragma once

#include <string>
#include <vector>

#include "base/geometry.h"
#include "engine/rules/context.h"
#include "engine/term/fkt.h"
#include "engine/term/term.h"

namespace quillo {

// Points sorted by x; neighbours closer than kSameX are one point.
using Graph = std::vector<PktPtr>;

// A function drawn, with its classification in the unknown.
struct PlotFunction {
  TermPtr term;
  std::string text;
  int32_t type = 0;
  int32_t grade = 0;
};

class Plot {
 public:
  // Two points closer than this in x are the same point.
  static constexpr double kSameX = kFktSameX;
  // Points of the fast mode over the given interval.
  static constexpr int kFastSamples = 321;

  BoxPtr box = Box::gen0();
  double xFactor = 1;
  double yFactor = 1;
  // The points to mark; a point may stand here twice.
  std::vector<PktPtr> specialPktList;
  // One graph per function; with several functions the last one holds their
  // intersections.
  std::vector<Graph> graphList;
  // The functions drawn, in the order of their graphs.
  std::vector<PlotFunction> functionList;
  // Whether the graphs were sampled evenly over the interval.
  bool fast = false;

  // The plot of the term (a copy is taken) between left and right. The fast
  // mode, forced for trigonometric terms, samples evenly over the interval;
  // the full mode analyses each function and frames what it found. Raises
  // TimeoutError when it runs past the workspace's time limit.
  static Plot genPlot(const Term& term, double left, double right, bool isFast, EngineContext& cx);
  static Plot initPlot() { return Plot(); }

  // The functions of the term: the members of a system, both sides of an
  // equation (or its right side once it is solved for y), or the term itself
  // when it can be evaluated. Each one drawn is appended to termList.
  void genGraphs(Term& term, double left, double right, bool isFast, TermList& termList,
                 EngineContext& cx);
  // Appends the graph of one function term.
  void genGraph(const Term& term, double left, double right, bool isFast, EngineContext& cx);
  // The seeds from -10000 to 10000, the removal of what lies inside a gap and
  // the refinement where the curve bends or changes definedness.
  void genCompleteGraph(Fkt& fkt, Graph& graph, EngineContext& cx);

  // A negative index inserts sorted (addSortPkt). Returns the point.
  static PktPtr addNewPkt(PktPtr p, Graph& graph, int index);
  // Inserts by x; a point within kSameX of another merges into it: a special
  // point adds its types, a sample is dropped.
  static void addSortPkt(PktPtr p, Graph& graph);

  // Frames the special points and the bends, decides the extremum candidates
  // by their neighbours, fills specialPktList and the factors.
  void genBox();
  // Squares the box around its centre and adds a 20 % margin.
  void expandBox(Box& b);
  void genxyFactor(double xDelta, double yDelta);

  std::string description() const;
};

}  // namespace quillo
