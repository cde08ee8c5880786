// The domain of a function: poles and gaps from its sub-terms, sorted
// insertion with merging, and the clean-up of its gaps.
#include <cmath>
#include <string>

#include "engine/analysis/fkt_analysis.h"
#include "engine/rules/context.h"
#include "storage/io.h"

namespace quillo {

namespace {

// A is below 0 at x: the argument of a root or logarithm is out of range.
bool isNegative(Fkt& a, double x) {
  const double v = getY(a, x);
  return v != kErrorValue && v < -kFktSameX;
}

void addGap(Fkt& f, const Pkt& from, double toX, double toY, int32_t endType) {
  addPkt(Pkt::gen(Pkt::kStart, from.x, from.y), f.domain);
  addPkt(Pkt::gen(endType, toX, toY), f.domain);
}

// Whether f grows without bound towards r from a side where it is defined:
// its values cease to exist on the way (they pass every bound), or its
// change over the last decades before r outweighs the change before them.
// A logarithm's end qualifies (ln at 0), a bounded end does not (x*ln(x)
// at 0), nor a lifted gap ((x^2-1)/(x-1) at 1).
bool blowsUp(Fkt& f, double r) {
  const double s = std::max(1.0, std::fabs(r));
  for (double side : {-1.0, 1.0}) {
    double v[4];
    int defined = 0;
    for (double d : {1e-1, 1e-3, 1e-5, 1e-9}) {
      v[defined] = getY(f, r + side * d * s);
      if (v[defined] == kErrorValue) break;
      ++defined;
    }
    if (defined == 0) continue;  // a gap on this side
    if (defined < 4) return true;
    if (std::fabs(v[3] - v[2]) > 1.5 * std::fabs(v[2] - v[1])) return true;
  }
  return false;
}

}  // namespace

void genDomain(Fkt& f, EngineContext& cx) {
  if (f.term) genDomain(f, *f.term, cx);
}

void genDomain(Fkt& f, const Term& q, EngineContext& cx) {
  if (!q.containsX(f.name)) return;
  if (!q.isVariable()) {
    for (const TermPtr& o : q._operands) genDomain(f, *o, cx);
  }
  analyzeTermDomain(f, q, cx);
}

void analyzeTermDomain(Fkt& f, const Term& q, EngineContext& cx) {
  EngineContext local = cx;
  local.setTempUnknown(f.name);
  if (q.isFraction() && q.opCount() == 2) {
    if (!q.nenner()->containsX(f.name)) return;
    FktPtr d = initWithTerm(q.copyNenner(), local);
    // Where f stays bounded it only lacks the one value: no asymptote.
    for (const PktPtr& p : computeRoots(*d, local)) {
      p->types = blowsUp(f, p->x) ? Pkt::kAsympt : Pkt::kOver;
      addPkt(p, f.domain);
    }
    return;
  }
  if (!(q.isSqrt() || q.isLog()) || q.isEmpty()) return;
  FktPtr a = initWithTerm(q.copyFirst(), local);
  PktPtr c = Pkt::gen(Pkt::kStart, -kFktInfinity, 0);
  for (const PktPtr& d : computeRoots(*a, local)) {
    if (q.isSqrt()) {
      computeY(f, d, local);
      // The end of the gap lies on the axis where f has no value there.
      if (d->y == kErrorValue) d->y = 0;
    }
    // A logarithm tends to minus infinity at the end of its gap, unless a
    // factor holds f back.
    const bool pole = q.isLog() && blowsUp(f, d->x);
    if (isNegative(*a, d->x - 1))
      addGap(f, *c, d->x, d->y, pole ? Pkt::kEnd | Pkt::kAsympt : Pkt::kEnd);
    c = d;
  }
  if (isNegative(*a, c->x + 1)) addGap(f, *c, kFktInfinity, 0, Pkt::kEnd);
}

void addPkt(const PktPtr& p, PktList& list) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    Pkt& q = **it;
    if (std::fabs(p->x - q.x) < kFktSameX) {
      q.addPktTypes(p->types);
      return;
    }
    if (p->x < q.x - kFktSameX) {
      list.insert(it, p);
      return;
    }
  }
  list.push_back(p);
}

void addPktList(Fkt& f, const PktList& list, int32_t type) {
  for (const PktPtr& p : list) {
    p->types = type;
    addPkt(p, f.domain);
  }
}

int findLastEnd(const Fkt& f, int i) {
  const int count = static_cast<int>(f.domain.size());
  if (i < 0 || i >= count) return -1;
  int last = -1;
  for (int k = i; k < count; ++k) {
    const Pkt& p = *f.domain[static_cast<size_t>(k)];
    if (p.isPktType(Pkt::kEnd)) last = k;
    if (p.isPktType(Pkt::kStart)) {
      IO::assertTrue(last >= 0, "Fkt.checkDomain.findLastEnd\n\t" + description(f));
      return last;
    }
  }
  return last;
}

void bereinigeDomain(Fkt& f) {
  PktList& d = f.domain;
  std::erase_if(
      d, [](const PktPtr& p) { return p->isPktType(Pkt::kStart) && p->isPktType(Pkt::kEnd); });
  for (size_t k = 0; k < d.size();) {
    if (!d[k]->isPktType(Pkt::kStart)) {
      ++k;
      continue;
    }
    const int e = findLastEnd(f, static_cast<int>(k) + 1);
    if (e > static_cast<int>(k) + 1) {
      d.erase(d.begin() + static_cast<std::ptrdiff_t>(k) + 1,
              d.begin() + static_cast<std::ptrdiff_t>(e));
    }
    k += 2;
  }
}

}  // namespace quillo
