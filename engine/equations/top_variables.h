// The variables a term's dependency map holds at its top, found by a walk: where a
// member's maps would be built only to be asked once or twice, the walk gives the same
// answers and allocates nothing.
#pragma once

#include <string_view>

#include "engine/term/term.h"

namespace quillo {

// The placeholder of unfinished input: a variable to the maps, none to getAllVars.
inline constexpr std::string_view kWildcardName = "▯";

// Whether `holds` is true of the name of some real variable of `t`, as its map holds
// them: a function passes on only what its argument holds, and the index of a variable
// is none. Stops at the first name that holds.
template <class Holds>
bool anyTopVariable(const Term& t, Holds&& holds) {
  if (t.isVariable()) return t.isRealVariable() && holds(std::string_view(t._variable));
  if (t.isSqrt() || t.isLog() || t.isTrig())
    return !t.isEmpty() && anyTopVariable(*t.first(), holds);
  for (const TermPtr& o : t._operands)
    if (anyTopVariable(*o, holds)) return true;
  return false;
}

}  // namespace quillo
