// The debugging text of an analysed function.
#include <algorithm>
#include <string>

#include "engine/analysis/fkt_analysis.h"

namespace quillo {

// Recurses into the zero functions and the derivative with depth + 2, so from depth 0 their lines
// carry two tabs; a negative depth counts as 0.
std::string toString(const Fkt& f, int depth) {
  const std::string line = "\n" + std::string(static_cast<size_t>(std::max(depth, 0)), '\t');
  std::string s;
  if (f.term) s += line + "Term: " + f.term->termToText();
  const char* typeName = fktTypeName(f.type);
  if (*typeName == '\0') {
    s += line + "... Unbekannter Typ ...";
  } else if (f.type == kFktConst) {
    s += line + typeName;
  } else {
    s += line + typeName + " (" + f.name + ")";
  }
  if (f.poly) s += line + "Poly: " + f.poly->description();
  s += line + "Domain:";
  for (const PktPtr& p : f.domain) s += line + "\t\t" + p->description();
  if (f.zeroFkts) {
    for (const FktPtr& z : *f.zeroFkts) s += line + "Zero Fkt:" + toString(*z, depth + 2);
  }
  // Shows a derivative only if one is already stored in f; getDerivation would compute and keep
  // one, which a const f rules out.
  if (f.derivation) s += line + "Ableitung:" + toString(*f.derivation, depth + 2);
  return s;
}

// Even at depth 0 the text begins with a line break.
std::string description(const Fkt& f) {
  return toString(f, 0);
}

}  // namespace quillo
