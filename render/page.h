// The solution page of a document: its problem, the step tree and the
// recommendation buttons, drawn from a read-only model.
#pragma once

#include <cstdint>
#include <string>

#include "engine/rules/context.h"
#include "render/context.h"
#include "render/html.h"

namespace quillo {

class Model;
class Step;
class Term;

// What a page needs besides its document.
struct PageContext {
  const Display& display;
  const Texts& texts;
  // The decimals, the budget of the values worked out while the input is
  // typed and the random source of the element ids.
  Engine& engine;
  // The member being typed in the input line.
  int32_t selectedMember = -1;
  const GlyphTable& glyphs = GlyphTable::shipped();

  // The drawing context of a document with that unknown.
  RenderContext render(std::string unknown) const {
    return RenderContext{display,        texts, std::move(unknown), engine.settings.decimals,
                         selectedMember, glyphs};
  }
};

// The complete page: problem, steps and recommendations.
std::string modelToHTML(const Model& model, const PageContext& ctx);
// The problem block; empty for a document without input.
std::string problemToHTML(const Model& model, const Term& problem, const PageContext& ctx);
// The button that adds a member to the system.
std::string changeUnknownToHTML(const Term& system, const HTML& html);
// The recommendation buttons, or the reasons why there are none.
std::string recommendationsToHTML(const Model& model, const Term& system, const PageContext& ctx);
// The step's header and, when it is unfolded, its body; level 0 is the root
// step.
std::string stepToHTML(const Step& step, int level, bool forEmail, bool hasSteps,
                       bool isNebenrechnung, const HTML& html);

}  // namespace quillo
