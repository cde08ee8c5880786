// SVG element builders of the formula pictures and the frames around them.
// Every element is one line starting with a newline and two tabs; numbers
// are written as integers truncated towards zero; texts are escaped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillo {

class SVG {
 public:
  SVG() = delete;

  // Font families standing in for the platform fonts of the templates.
  static constexpr std::string_view kFormulaFamily = "TeX Gyre Termes, DejaVu Sans";
  static constexpr std::string_view kTextFamily = "TeX Gyre Heros Cn, DejaVu Sans Condensed";

  // An absent colour is written as "#000000".
  static std::string svgNumVarOp(std::string_view text, double x, double y, std::string_view style,
                                 double size, std::optional<std::string_view> color);
  static std::string svgBracket(std::string_view text, double x, double y, std::string_view style,
                                double size, std::optional<std::string_view> color);
  static std::string svgText(std::string_view text, double x, double y, double size,
                             std::optional<std::string_view> color);
  // align -1 start, 0 middle, anything else end.
  static std::string svgText(std::string_view text, double x, double y, double size, int align,
                             std::optional<std::string_view> color);
  static std::string svgLine(double x1, double y1, double x2, double y2,
                             std::optional<std::string_view> color, int strokeWidth);
  static std::string svgRect(double x, double y, double width, double height,
                             std::string_view color, double cornerRadius);
  static std::string svgRect(double x, double y, double width, double height,
                             std::string_view color, double cornerRadius, int borderWidth,
                             std::string_view borderColor);

  // Appending forms of the glyph and line elements for the layout's hot path.
  static void appendGlyph(std::string& out, bool bracket, std::string_view text, double x, double y,
                          std::string_view style, double size, std::string_view color);
  static void appendLine(std::string& out, double x1, double y1, double x2, double y2,
                         std::string_view color, int strokeWidth);

  // A formula block of the given size; with a link the content is one link.
  // A block with a top margin (pixels) is wrapped in a spacer. With a label the
  // picture is an image of that name for screen readers (inside the link).
  static std::string cssSVG(std::string_view content, int width, int height,
                            const std::optional<std::string>& link, int marginTop,
                            std::string_view label = {});
  // The input line's complete document, with a blinking cursor line.
  static std::string cssInputLine(std::string_view content);

  // Text as XML character data or attribute value.
  static void appendEscaped(std::string& out, std::string_view text);
};

}  // namespace quillo
