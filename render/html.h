// Building blocks of the HTML pages: page metrics, the style sheet and the
// frames, text lines, buttons, formula lines, step headers and indents.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/context.h"

namespace quillo {

class Term;

// The building blocks at the sizes and in the language of one context; the
// parts that depend on neither are class-level.
class HTML {
 public:
  // Keeps a copy of the context; its display and texts must outlive it.
  explicit HTML(const RenderContext& ctx) : ctx_(ctx) {}

  const RenderContext& context() const { return ctx_; }

  // --- Page metrics (pixels, from the formula size and the device) ---------
  int getTextSize() const;
  int getBorder() const;
  int getVSpace() const;
  int getHSpace() const;
  int getButtonRadius() const;
  int getAbsButtonRadius() const;
  int getButtonLrPadding() const;
  int getButtonTbPadding() const;
  int getFixButtonCorrection() const;

  // --- Colours ---------------------------------------------------------------
  struct Color {
    double red, green, blue, alpha;
  };
  // "#RGB" or "#RRGGBB"; anything else gives middle grey.
  static Color colorFromHex(std::string_view hex);
  static Color getSYS_COLOR_BACK() { return {1.0, 1.0, 1.0, 1.0}; }
  static std::string_view getTutorMainColor() { return "#FF4826"; }
  // The colour of a score from 0 to 1.
  static std::string_view getResultColor(double score,
                                         const Palette& palette = Palette::standard());

  // --- Frames: each returns a complete page around the body content ---------
  std::string css(std::string_view content) const;
  std::string cssNoMargin(std::string_view content) const;
  std::string cssCentered(std::string_view content) const;
  std::string cssList(std::string_view content) const;

  // --- Building blocks -------------------------------------------------------
  // With byRef `text` is a key of the localised texts; otherwise it is
  // written as given and must already be markup.
  std::string text(std::string_view text, bool byRef, bool withLinks) const;
  std::string text(std::string_view text, std::string_view color, bool byRef, bool withLinks) const;
  std::string buttonAlignedText(std::string_view text, std::string_view color, bool byRef,
                                bool withLinks) const;
  std::string indent(int n) const;
  static std::string h1(std::string_view text);
  // A link to the definition `target` showing `linkText`; the page acts on
  // its address "D__<target>".
  static std::string inlineLink(std::string_view target, std::string_view linkText);
  // The text with its definition link marks turned into inline links.
  static std::string links(std::string_view text);
  static std::string button(std::string_view color, std::string_view link, std::string_view text);
  static std::string button(std::string_view color, std::string_view idString,
                            std::string_view link, std::string_view text);
  // With a label screen readers say it instead of the text.
  static std::string fixButton(std::string_view color, std::optional<std::string_view> link,
                               std::string_view text, std::string_view label = {});
  // A block of the parts, s vertical units below the previous one and
  // indented by n units.
  std::string line(const std::vector<std::string>& parts, int space, int indent) const;
  std::string line(std::string_view content, int space, int indent) const;
  std::string buttons(const std::vector<std::string>& buttons, int space, int indent) const;
  std::string indentAll(std::string_view content, int indentFactor) const;
  // The text's "%@" is filled with parameterText.
  std::string textLine(std::string_view text, bool byRef, std::string_view parameterText,
                       bool withLinks, int space, int indent) const;
  std::string textLine(std::string_view text, std::string_view color, bool byRef,
                       std::string_view parameterText, bool withLinks, int space, int indent) const;
  // The term's formula blocks as a line.
  std::string formulaLine(const Term& term, const std::optional<std::string>& link, int space,
                          int indent, const std::string& color, const std::string& highColor,
                          const std::optional<std::string>& preText, bool isPreSpace,
                          const std::optional<std::string>& postText) const;
  // One recommendation button; `text` is a rule key.
  std::string buttonLine(std::string_view link, std::string_view text, std::string_view color,
                         int space, int indent, std::optional<std::string_view> stepUnknown) const;
  // The header line of a step: fold arrow, labels and delete cross.
  std::string step(std::string_view choice, std::string_view stepID, bool showAufklapper,
                   bool showAufgeklappt, bool auxCalculation, bool canBeDeleted, int space,
                   int indent, std::optional<std::string_view> stepUnknown) const;
  // A step header without controls.
  std::string stepEmail(std::string_view choice, bool auxCalculation, int space, int indent) const;
  // A tutor's answer: a letter button and the term; without a link neither can be pressed.
  // Screen readers get one name for both, "A, x equals 4" (`spokenLetter` in place of the
  // letter when given, for a mark).
  std::string tutorChoiceLine(const Term& term, std::string_view letter,
                              std::optional<std::string_view> link, const std::string& color,
                              int space, int indent, std::string_view spokenLetter = {}) const;

  // The rule's label; the labels of "CS_DERIVATION" and "SOLVE_EQ" name the
  // unknown (the context's when none is given).
  std::string ruleText(std::string_view key, bool withLinks,
                       std::optional<std::string_view> unknown) const;
  // Each "%@" of the format in turn is replaced by the next value.
  static std::string fill(std::string_view format, const std::vector<std::string_view>& values);

 private:
  RenderContext ctx_;
};

}  // namespace quillo
