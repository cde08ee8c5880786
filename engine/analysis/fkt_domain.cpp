// The domain list of a function: sorted insertion with merging, and the
// clean-up of its gaps.
#include <cmath>
#include <string>

#include "engine/analysis/fkt_analysis.h"
#include "storage/io.h"

namespace quillo {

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
