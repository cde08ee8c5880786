// The query condition words (query_words.h).
#include "engine/algebra/query_words.h"

#include "engine/term/term.h"

namespace quillo {

bool conditionIsFunctionOfX(const Term& t, int, EngineContext&) {
  t.genFktTypes();
  return static_cast<bool>(t.getFunction(nullptr, false));
}

}  // namespace quillo
