// Spoken labels of formulas for screen readers: the term tree read out in words of the
// language shown ("2 x squared plus 3 x equals 5"), grouped where a linear reading needs it.
#pragma once

#include <string>

#include "render/context.h"

namespace quillo {

class Term;

// The term as a screen reader should say it, in the words of the context's texts.
std::string spokenTerm(const Term& term, const RenderContext& ctx);

// One token of the input line's row: a number, a variable, an operator, a bracket or a
// function name, as said when the cursor stands after it.
std::string spokenToken(const Term& token, const RenderContext& ctx);

// Where the cursor of the input line stands: `cursor` gaps after the row's start (0 before
// the first token) of a row of `tokens`; `before` the token it follows, if any.
std::string spokenCursor(int cursor, int tokens, const Term* before, const RenderContext& ctx);

}  // namespace quillo
