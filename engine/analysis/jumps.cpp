// The search for poles between defined samples (jumps.h).
#include "engine/analysis/jumps.h"

#include <algorithm>
#include <cmath>

#include "engine/analysis/fkt_analysis.h"

namespace quillo {

namespace {

// Halvings before a stretch counts as smooth: far below the spacing of doubles
// of any school interval.
constexpr int kMaxHalvings = 64;

// The chord of a smooth stretch whose slope changes monotonically lies between
// the slopes at its ends (mean value theorem); over a pole it does not.
bool chordMisfits(const Pkt& p, const Pkt& q) {
  const double dx = q.x - p.x;
  if (!(dx > 0)) return false;
  const double chord = (q.y - p.y) / dx;
  const double lo = std::min(p.yD1, q.yD1);
  const double hi = std::max(p.yD1, q.yD1);
  const double tolerance = 1e-7 * (std::fabs(lo) + std::fabs(hi) + std::fabs(chord)) + 1e-9;
  return chord < lo - tolerance || chord > hi + tolerance;
}

// An undefined sample strictly between p and q, or none.
PktPtr findUndefined(Fkt& fkt, PktPtr p, PktPtr q, EngineContext& cx) {
  for (int k = 0; k < kMaxHalvings && chordMisfits(*p, *q); ++k) {
    const double m = p->x + (q->x - p->x) / 2;
    if (!(m > p->x && m < q->x)) return nullptr;
    PktPtr mid = getCompletePkt(fkt, Pkt::kSample, m, cx);
    if (!mid->isPktOk()) return mid;
    // Follow the half that still misfits; an inflexion makes the whole
    // stretch misfit while both halves fit.
    if (chordMisfits(*p, *mid)) {
      q = mid;
    } else {
      p = mid;
    }
  }
  return nullptr;
}

}  // namespace

void splitJumps(Fkt& fkt, Graph& graph, EngineContext& cx) {
  for (size_t i = 0; i + 1 < graph.size(); ++i) {
    const PktPtr& p = graph[i];
    const PktPtr& q = graph[i + 1];
    if (!p->isPktOk() || !q->isPktOk() || !chordMisfits(*p, *q)) continue;
    if (PktPtr hole = findUndefined(fkt, p, q, cx)) {
      graph.insert(graph.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(hole));
      ++i;
    }
  }
}

}  // namespace quillo
