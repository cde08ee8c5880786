// The search for poles between defined samples (jumps.h).
#include "engine/analysis/jumps.h"

#include <algorithm>
#include <cmath>

#include "engine/analysis/fkt_analysis.h"

namespace quillo {

namespace {

// Halvings before a stretch counts as smooth: past the spacing of doubles of
// any school interval.
constexpr int kMaxHalvings = 64;

// The chord of a smooth stretch whose slope changes monotonically lies between
// the slopes at its ends (mean value theorem); over an odd pole (1/x) it does
// not.
bool chordMisfits(const Pkt& p, const Pkt& q) {
  const double dx = q.x - p.x;
  if (!(dx > 0)) return false;
  const double chord = (q.y - p.y) / dx;
  const double lo = std::min(p.yD1, q.yD1);
  const double hi = std::max(p.yD1, q.yD1);
  const double tolerance = 1e-7 * (std::fabs(lo) + std::fabs(hi) + std::fabs(chord)) + 1e-9;
  return chord < lo - tolerance || chord > hi + tolerance;
}

// The slope changes its sign in between: an extremum, or an even pole (1/x^2).
bool slopeTurns(const Pkt& p, const Pkt& q) {
  return (p.yD1 > 0 && q.yD1 < 0) || (p.yD1 < 0 && q.yD1 > 0);
}

bool isSuspect(const Pkt& p, const Pkt& q) {
  return chordMisfits(p, q) || slopeTurns(p, q);
}

// An undefined sample strictly between p and q, or none. The bisection
// follows a half whose chord misfits, else one where the slope turns; a
// smooth extremum is narrowed down without an undefined value on the way.
PktPtr findUndefined(Fkt& fkt, PktPtr p, PktPtr q, EngineContext& cx) {
  for (int k = 0; k < kMaxHalvings; ++k) {
    const double m = p->x + (q->x - p->x) / 2;
    if (!(m > p->x && m < q->x)) return nullptr;
    PktPtr mid = getCompletePkt(fkt, Pkt::kSample, m, cx);
    if (!mid->isPktOk()) return mid;
    if (chordMisfits(*p, *mid)) {
      q = mid;
    } else if (chordMisfits(*mid, *q)) {
      p = mid;
    } else if (slopeTurns(*p, *mid)) {
      q = mid;
    } else if (slopeTurns(*mid, *q)) {
      p = mid;
    } else {
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace

void splitJumps(Fkt& fkt, Graph& graph, EngineContext& cx) {
  for (size_t i = 0; i + 1 < graph.size(); ++i) {
    const PktPtr& p = graph[i];
    const PktPtr& q = graph[i + 1];
    if (!p->isPktOk() || !q->isPktOk() || !isSuspect(*p, *q)) continue;
    if (PktPtr hole = findUndefined(fkt, p, q, cx)) {
      graph.insert(graph.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(hole));
      ++i;
    }
  }
}

}  // namespace quillo
