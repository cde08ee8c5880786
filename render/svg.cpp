// SVG element builders and the formula and input-line frames.
#include "render/svg.h"

#include <charconv>

namespace quillo {

namespace {

// Builds SVG markup as strings: text, line and rect elements, then the block or document around
// them. The svg functions return an element in a new string, while appendGlyph and appendLine add
// to a string the caller owns; both routes share the same appending helpers. Numbers go through
// appendInt, which drops the fraction, so 2.9 is written as 2, and turns NaN into 0. The frames
// insert their content as it is, so it must be finished markup whose texts have been through
// appendEscaped.
void appendInt(std::string& out, double v) {
  char buf[24];
  const long long i = v != v ? 0 : static_cast<long long>(v);
  const auto r = std::to_chars(buf, buf + sizeof buf, i);
  out.append(buf, r.ptr);
}

// The result is a view, not a copy, so the caller's text must outlive it. A colour that is present
// but empty stays empty.
std::string_view orBlack(std::optional<std::string_view> color) {
  return color ? *color : std::string_view("#000000");
}

// Optional style parts bring their own closing separator, so leaving one out leaves no gap. With
// styleHead "font-style:", style italic, size 12.7, no anchor and black, the prefix is followed by
// "font-style:italic; font-size:12; fill:#000000;". Prefix, styleHead and anchor are not escaped
// and must be constants free of quotes.
void appendTextElement(std::string& out, std::string_view prefix, std::string_view text, double x,
                       double y, std::string_view styleHead, std::string_view style, double size,
                       std::string_view anchor, std::string_view color) {
  out += "\n\t\t<text x='";
  appendInt(out, x);
  out += "' y='";
  appendInt(out, y);
  out += "' style='";
  out += prefix;
  if (!styleHead.empty()) {
    out += styleHead;
    SVG::appendEscaped(out, style);
    out += "; ";
  }
  out += "font-size:";
  appendInt(out, size);
  out += "; ";
  if (!anchor.empty()) {
    out += "text-anchor:";
    out += anchor;
    out += "; ";
  }
  out += "fill:";
  SVG::appendEscaped(out, color);
  out += ";'>";
  SVG::appendEscaped(out, text);
  out += "</text>";
}

}  // namespace

// One pass over the bytes, so the ampersand of a reference just added is not escaped again. Quotes
// are replaced because the builders put values into single-quoted attributes, which a bare quote
// would end. UTF-8 needs no decoding: the bytes of a multi-byte character are 0x80 or above and
// reach the default case.
void SVG::appendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&#38;";
        break;
      case '<':
        out += "&#60;";
        break;
      case '>':
        out += "&#62;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '"':
        out += "&#34;";
        break;
      default:
        out += c;
    }
  }
}

void SVG::appendGlyph(std::string& out, bool bracket, std::string_view text, double x, double y,
                      std::string_view style, double size, std::string_view color) {
  // Built on first use and kept, so the view passed on stays valid. Other glyphs name no family
  // and inherit one, in the input line from the text rule of cssInputLine.
  static const std::string bracketFamily = "font-family:" + std::string(kFormulaFamily) + "; ";
  appendTextElement(out, bracket ? std::string_view(bracketFamily) : std::string_view(), text, x, y,
                    "font-style:", style, size, {}, color);
}

std::string SVG::svgNumVarOp(std::string_view text, double x, double y, std::string_view style,
                             double size, std::optional<std::string_view> color) {
  std::string out;
  appendGlyph(out, false, text, x, y, style, size, orBlack(color));
  return out;
}

std::string SVG::svgBracket(std::string_view text, double x, double y, std::string_view style,
                            double size, std::optional<std::string_view> color) {
  std::string out;
  appendGlyph(out, true, text, x, y, style, size, orBlack(color));
  return out;
}

std::string SVG::svgText(std::string_view text, double x, double y, double size,
                         std::optional<std::string_view> color) {
  static const std::string family = "font-family:" + std::string(kTextFamily) + "; ";
  std::string out;
  appendTextElement(out, family, text, x, y, {}, {}, size, {}, orBlack(color));
  return out;
}

std::string SVG::svgText(std::string_view text, double x, double y, double size, int align,
                         std::optional<std::string_view> color) {
  static const std::string family = "font-family:" + std::string(kTextFamily) + "; ";
  // Decides which point of the text x marks: with align 0 and x 50 the text is centred on 50.
  const std::string_view anchor = align == -1 ? "start" : align == 0 ? "middle" : "end";
  std::string out;
  appendTextElement(out, family, text, x, y, {}, {}, size, anchor, orBlack(color));
  return out;
}

void SVG::appendLine(std::string& out, double x1, double y1, double x2, double y2,
                     std::string_view color, int strokeWidth) {
  out += "\n\t\t<line x1='";
  appendInt(out, x1);
  out += "' y1='";
  appendInt(out, y1);
  out += "' x2='";
  appendInt(out, x2);
  out += "' y2='";
  appendInt(out, y2);
  out += "' style='stroke:";
  appendEscaped(out, color);
  out += "; stroke-width:";
  appendInt(out, strokeWidth);
  out += ".0' />";
}

std::string SVG::svgLine(double x1, double y1, double x2, double y2,
                         std::optional<std::string_view> color, int strokeWidth) {
  std::string out;
  appendLine(out, x1, y1, x2, y2, orBlack(color), strokeWidth);
  return out;
}

namespace {

// Leaves the element open after the fill, so that one svgRect overload can close it at once and
// the other can add its stroke first. One radius serves both axes.
void appendRectHead(std::string& out, double x, double y, double width, double height,
                    std::string_view color, double cornerRadius) {
  out += "\n\t\t<rect x='";
  appendInt(out, x);
  out += "' y='";
  appendInt(out, y);
  out += "' width='";
  appendInt(out, width);
  out += "' height='";
  appendInt(out, height);
  out += "' rx='";
  appendInt(out, cornerRadius);
  out += "' ry='";
  appendInt(out, cornerRadius);
  out += "' fill='";
  SVG::appendEscaped(out, color);
  out += "'";
}

}  // namespace

std::string SVG::svgRect(double x, double y, double width, double height, std::string_view color,
                         double cornerRadius) {
  std::string out;
  appendRectHead(out, x, y, width, height, color, cornerRadius);
  out += "/>";
  return out;
}

std::string SVG::svgRect(double x, double y, double width, double height, std::string_view color,
                         double cornerRadius, int borderWidth, std::string_view borderColor) {
  std::string out;
  appendRectHead(out, x, y, width, height, color, cornerRadius);
  out += " stroke='";
  appendEscaped(out, borderColor);
  out += "' stroke-width='";
  appendInt(out, borderWidth);
  out += "'/>";
  return out;
}

std::string SVG::cssSVG(std::string_view content, int width, int height,
                        const std::optional<std::string>& link, int marginTop,
                        std::string_view label) {
  std::string out =
      "\n\t<div class='_formula'>\n\t\t<svg xmlns='http://www.w3.org/2000/svg' "
      "xmlns:xlink='http://www.w3.org/1999/xlink' width='";
  appendInt(out, width);
  out += "' height='";
  appendInt(out, height);
  out += "'";
  // An image hides what is inside it from screen readers: a link keeps its own place and
  // holds the image.
  const bool named = !label.empty();
  if (named && !link) {
    out += " role='img' aria-label='";
    appendEscaped(out, label);
    out += "'";
  } else if (named) {
    // With a link the name sits on the group inside it, so the outer svg gives up its own role and
    // the picture is not announced twice.
    out += " role='none'";
  }
  out += ">";
  if (link) {
    out += "<a xlink:href='";
    appendEscaped(out, *link);
    out += "'>";
    if (named) {
      out += "<g role='img' aria-label='";
      appendEscaped(out, label);
      out += "'>";
    }
    out += content;
    // Closed before the link, in reverse order of opening, and under the same condition as the
    // opening, or the markup would be unbalanced.
    if (named) out += "</g>";
    out += "</a>";
  } else {
    out += content;
  }
  out += "\n\t\t</svg>\n\t</div>";
  if (marginTop == 0) return out;
  std::string wrapped = "\n\n<div style='margin-top:";
  appendInt(wrapped, marginTop);
  wrapped += "px;'>";
  wrapped += out;
  wrapped += "</div>";
  return wrapped;
}

// The line rule applies to each line element in content. A running CSS animation overrides the
// inline stroke that appendLine writes, so the keyframes decide the colour: in a round of one
// second the line is transparent from 0.25 s to 0.75 s. The prefixed and the plain keyframes must
// be changed together.
std::string SVG::cssInputLine(std::string_view content) {
  std::string out =
      "<html xmlns='http://www.w3.org/1999/xhtml'>\n<head>\n<meta charset='UTF-8'/>\n"
      "<style type='text/css'>\n"
      "body {\n\tbackground-color: transparent;\n\tpadding-top: 2px;\n\tmargin: 0px;\n}\n"
      "text {\n\tfont-family: ";
  out += kFormulaFamily;
  out +=
      ";\n}\n"
      "line {\n\t-webkit-animation: blink 1s linear infinite;\n"
      "\tanimation: blink 1s linear infinite;\n}\n"
      "@-webkit-keyframes blink {\n\t0% { stroke: blue; }\n\t25% { stroke: transparent; }\n"
      "\t75% { stroke: transparent; }\n\t90% { stroke: blue; }\n}\n"
      "@keyframes blink {\n\t0% { stroke: blue; }\n\t25% { stroke: transparent; }\n"
      "\t75% { stroke: transparent; }\n\t90% { stroke: blue; }\n}\n"
      "</style>\n</head>\n<body>";
  out += content;
  out += "\n</body>\n</html>";
  return out;
}

}  // namespace quillo
