// Plot generation (plot.h): the functions of a term, their sampled graphs in
// the fast or the full mode, the intersections and the framing box.
#include "engine/analysis/plot.h"

#include <cmath>
#include <cstdio>

#include "engine/analysis/fkt_analysis.h"
#include "engine/analysis/jumps.h"
#include "engine/rules/driver.h"
#include "engine/rules/timeout.h"

namespace quillo {

namespace {

// One degree in radians: neighbouring slopes that differ by more are split.
constexpr double kBend = 0.017453292519943295;
// The seeds of the full mode run from -10000 towards 0, halved each time.
constexpr double kSeedStart = -10000;
constexpr double kSeedEnd = -0.1;
// Insertions between two looks at the clock while a graph is refined.
constexpr int kClockEvery = 64;

bool isGapStart(const Pkt& p) {
  return p.isPktType(Pkt::kStart);
}
bool isGapEnd(const Pkt& p) {
  return p.isPktType(Pkt::kEnd);
}
bool isSample(const Pkt& p) {
  return p.isPktType(Pkt::kSample);
}

// Whether the interval between neighbours p and q gets a sample in its middle.
bool isSplit(const Pkt& p, const Pkt& q) {
  const bool pOk = p.isPktOk();
  const bool qOk = q.isPktOk();
  // A far undefined point beside a pole: the curve in between is unknown.
  if (q.x - p.x > 5 && ((p.isPktType(Pkt::kOver) && q.isPktType(Pkt::kAsympt)) ||
                        (q.isPktType(Pkt::kOver) && p.isPktType(Pkt::kAsympt)))) {
    return true;
  }
  // The definedness changes in between.
  if (pOk != qOk) return true;
  if (!pOk) return false;
  if (!isSample(p) && !isSample(q)) return true;
  return std::fabs(std::atan(p.yD1) - std::atan(q.yD1)) > kBend;
}

void becomes(Pkt& p, int32_t kind) {
  for (const int32_t k : {Pkt::kMax, Pkt::kMin, Pkt::kInflex}) {
    if (k == kind) {
      p.addPktTypes(k);
    } else {
      p.delPktType(k);
    }
  }
}

// An extremum candidate is a maximum where both neighbours lie lower, a
// minimum where both lie higher, else an inflexion point. Where the values
// tie in floating point (1/(x^100-1) is -1 around 0) the slopes of the
// neighbours decide; an undefined neighbour decides nothing.
void decideExtremum(Pkt& p, const Pkt& prev, const Pkt& next) {
  if (!prev.isPktOk() || !next.isPktOk()) return;
  if (prev.y < p.y && next.y < p.y) {
    becomes(p, Pkt::kMax);
  } else if (prev.y > p.y && next.y > p.y) {
    becomes(p, Pkt::kMin);
  } else if (prev.y == p.y && next.y == p.y && prev.yD1 > 0 && next.yD1 < 0) {
    becomes(p, Pkt::kMax);
  } else if (prev.y == p.y && next.y == p.y && prev.yD1 < 0 && next.yD1 > 0) {
    becomes(p, Pkt::kMin);
  } else {
    becomes(p, Pkt::kInflex);
  }
}

void mergeInto(Pkt& existing, const Pkt& p) {
  if (!isSample(p)) existing.addPktTypes(p.types);
}

}  // namespace

Plot Plot::genPlot(const Term& term, double left, double right, bool isFast, EngineContext& cx) {
  cx.engine.time.resetTime();
  // A plot starts without remembered answers, as every computation does.
  cx.engine.memo.clear();
  Plot plot = initPlot();
  TermPtr t = term.copyTerm();
  t->reduceWildcards(0, true);
  TermList functions;
  plot.genGraphs(*t, left, right, isFast, functions, cx);
  if (functions.size() > 1) {
    const std::string& x = cx.getUnknown();
    const RulePtr normalize = cx.rules() ? cx.rules()->getRule("NORMALIZE") : nullptr;
    Graph intersections;
    for (size_t i = 0; i < functions.size(); ++i) {
      for (size_t j = i + 1; j < functions.size(); ++j) {
        // Li - Lj = 0 where the two meet.
        TermPtr d = Term::initOp2(TermType::Sum, 1, functions[i]->copyTerm(),
                                  functions[j]->copyTerm(-functions[j]->_sign));
        if (normalize) transformTerm(*d, *normalize, nullptr, 1, true, false, cx);
        FktPtr difference = initWithTerm(d, cx);
        for (const PktPtr& r : computeRoots(*difference, cx)) {
          r->y = functions[i]->calculateTerm(r->x, x)._value;
          r->types = Pkt::kInters;
          if (r->y != kErrorValue) intersections.push_back(r);
        }
      }
    }
    plot.graphList.push_back(std::move(intersections));
  }
  plot.fast = isFast || t->containsTrig();
  if (plot.fast) {
    plot.box = Box::gen0();
    plot.box->expandWorldCoordinatesBy(Pkt(0, left, left, 0));
    plot.box->expandWorldCoordinatesBy(Pkt(0, right, right, 0));
  } else {
    plot.genBox();
  }
  return plot;
}

void Plot::genGraphs(Term& term, double left, double right, bool isFast, TermList& termList,
                     EngineContext& cx) {
  if (term.isSystem()) {
    for (const TermPtr& member : term._operands)
      genGraphs(*member, left, right, isFast, termList, cx);
    return;
  }
  if (term.isEquation()) {
    const std::vector<std::string> vars = term.getAllVarsSorted(true, true, true, cx.getUnknown());
    if (vars == std::vector<std::string>{"x", "y"}) {
      TermPtr solved = term.copyTerm();
      const std::optional<std::string> saved = cx.tempUnknown;
      cx.setTempUnknown("y");
      try {
        const RulePtr solve = cx.rules() ? cx.rules()->getRule("SOLVE_EQ") : nullptr;
        if (solve) transformTerm(*solved, *solve, nullptr, 2, false, false, cx);
        // y = f(x) alone; two branches or an implicit form give no graph.
        if (solved->isEquation() && solved->first()->isVariable() &&
            solved->first()->_variable == "y" && solved->first()->isEmpty() &&
            solved->first()->isPlus()) {
          cx.setTempUnknown("x");
          genGraphs(*solved->op(1), left, right, isFast, termList, cx);
        }
      } catch (...) {
        cx.setTempUnknown(saved);
        throw;
      }
      cx.setTempUnknown(saved);
      return;
    }
    genGraphs(*term.op(0), left, right, isFast, termList, cx);
    genGraphs(*term.op(1), left, right, isFast, termList, cx);
    return;
  }
  if (term.isEvaluable(cx.getUnknown())) {
    termList.push_back(term.copyTerm());
    genGraph(term, left, right, isFast, cx);
  }
}

void Plot::genGraph(const Term& term, double left, double right, bool isFast, EngineContext& cx) {
  FktPtr fkt = initWithTerm(term.copyTerm(), cx);
  functionList.push_back({fkt->term, term.copyTerm()->termToText(), fkt->type, fkt->grade});
  Graph graph;
  if (isFast || term.containsTrig()) {
    // Evenly over [left, right], both ends included.
    const double h = (right - left) / (kFastSamples - 1);
    for (int k = 0; k < kFastSamples; ++k)
      graph.push_back(getCompletePkt(*fkt, Pkt::kSample, left + k * h, cx));
    splitJumps(*fkt, graph, cx);
    graphList.push_back(std::move(graph));
    return;
  }
  // The special points, their y computed.
  analyse(*fkt, cx);
  for (const PktPtr& p : fkt->domain) {
    graph.push_back(p);
    specialPktList.push_back(p);
  }
  genCompleteGraph(*fkt, graph, cx);
  graphList.push_back(std::move(graph));
}

void Plot::genCompleteGraph(Fkt& fkt, Graph& graph, EngineContext& cx) {
  for (double x0 = kSeedStart; x0 < kSeedEnd; x0 /= 2) {
    addNewPkt(getCompletePkt(fkt, Pkt::kSample, x0, cx), graph, -1);
    addNewPkt(getCompletePkt(fkt, Pkt::kSample, -x0, cx), graph, -1);
  }
  if (fkt.type == kFktConst) box->expandWorldCoordinatesBy(Pkt(0, 0, getY(fkt, 0), 0));
  if (graph.size() == 1) return;
  bool inside = true;
  int insertions = 0;
  size_t i = 0;
  while (i + 1 < graph.size()) {
    Pkt& p = *graph[i];
    if (isGapStart(p)) inside = false;
    if (isGapEnd(p)) inside = true;
    if (!inside) {
      // Nothing of the curve lies inside a gap but its ends.
      if (isGapStart(p) || isGapEnd(p)) {
        ++i;
      } else {
        graph.erase(graph.begin() + static_cast<std::ptrdiff_t>(i));
      }
      continue;
    }
    const Pkt& q = *graph[i + 1];
    if (q.x - p.x <= kSameX || !isSplit(p, q)) {
      ++i;
      continue;
    }
    if (++insertions % kClockEvery == 0 && cx.isTimeOut()) throw TimeoutError();
    graph.insert(graph.begin() + static_cast<std::ptrdiff_t>(i + 1),
                 getCompletePkt(fkt, Pkt::kSample, (p.x + q.x) / 2, cx));
  }
  splitJumps(fkt, graph, cx);
}

PktPtr Plot::addNewPkt(PktPtr p, Graph& graph, int index) {
  if (index < 0) {
    addSortPkt(p, graph);
  } else {
    graph.insert(graph.begin() + std::min<std::ptrdiff_t>(index, std::ssize(graph)), p);
  }
  return p;
}

void Plot::addSortPkt(PktPtr p, Graph& graph) {
  if (graph.empty() || p->x > graph.back()->x + kSameX) {
    graph.push_back(std::move(p));
    return;
  }
  size_t lo = 0;
  size_t hi = graph.size() - 1;
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (p->x > graph[mid]->x) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  if (!(p->x < graph[lo]->x)) ++lo;
  // lo is now the first point right of p (or the end); either neighbour may be p's own.
  if (lo > 0 && p->x - graph[lo - 1]->x < kSameX) {
    mergeInto(*graph[lo - 1], *p);
  } else if (lo < graph.size() && graph[lo]->x - p->x < kSameX) {
    mergeInto(*graph[lo], *p);
  } else {
    graph.insert(graph.begin() + static_cast<std::ptrdiff_t>(lo), std::move(p));
  }
}

void Plot::genBox() {
  for (const Graph& graph : graphList) {
    for (size_t i = 0; i < graph.size(); ++i) {
      Pkt& p = *graph[i];
      const Pkt* prev = i > 0 ? graph[i - 1].get() : nullptr;
      const Pkt* next = i + 1 < graph.size() ? graph[i + 1].get() : nullptr;
      if (p.isPktSpecial()) {
        box->pktToBox(p);
        specialPktList.push_back(graph[i]);
        if (p.isPktExtrem() && prev && next) decideExtremum(p, *prev, *next);
        continue;
      }
      if (!prev || !next || !prev->isPktOk() || !next->isPktOk()) continue;
      const double o = std::fabs(p.x - prev->x);
      const double u = std::fabs(p.y - prev->y);
      const double w = std::fabs(p.x - next->x);
      const double b = std::fabs(p.y - next->y);
      if (o > 0.5 || u > 0.5 || w > 0.5 || b > 0.5) continue;
      // Where the curve bends: the two slopes (or their inverses) differ.
      const bool bends = o > u ? w > 0 && std::fabs(u / o - b / w) > 1e-4
                               : u > 0 && b > 0 && std::fabs(o / u - w / b) > 1e-4;
      if (bends) box->pktToBox(p);
    }
  }
  expandBox(*box);
}

void Plot::expandBox(Box& b) {
  const double w = b.width();
  const double h = b.height();
  double m = 1;
  if (w >= 1e-11 || h >= 1e-11) {
    const double widen = std::fabs(w - h) / 2;
    if (w < h) {
      b.von->x -= widen;
      b.nach->x += widen;
    } else if (w > h) {
      b.von->y -= widen;
      b.nach->y += widen;
    }
    m = 0.2 * std::max(w, h);
  }
  b.von->x -= m;
  b.von->y -= m;
  b.nach->x += m;
  b.nach->y += m;
  genxyFactor(w, h);
}

void Plot::genxyFactor(double xDelta, double yDelta) {
  xFactor = 1;
  yFactor = 1;
  if (xDelta > 1e-11 && yDelta > 1e-11) {
    if (yDelta > xDelta) {
      xFactor = yDelta / xDelta;
    } else {
      yFactor = xDelta / yDelta;
    }
  }
}

std::string Plot::description() const {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "\nxFactor: %f yFactor: %f", xFactor, yFactor);
  std::string out = "Plot\nbox: " + box->description() + buffer + "\nspecial:";
  for (const PktPtr& p : specialPktList) out += "\n\t" + p->description();
  for (size_t g = 0; g < graphList.size(); ++g) {
    std::snprintf(buffer, sizeof buffer, "\ngraph %zu: %zu points", g, graphList[g].size());
    out += buffer;
    for (const PktPtr& p : graphList[g]) out += "\n\t" + p->description();
  }
  return out;
}

}  // namespace quillo
