// Building blocks of the HTML pages: metrics, colours, the style sheet and
// frames, text lines, buttons and step headers. Everything written here must
// stay well-formed XML: elements closed, attributes quoted, special characters
// only as numeric references.
#include "render/html.h"

#include <charconv>

#include "render/svg.h"

namespace quillo {

namespace {

void appendInt(std::string& out, int value) {
  // The longest 32-bit int, -2147483648, takes 11 characters, so the conversion cannot run out of
  // room and its error code can be ignored.
  char buffer[16];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  out.append(buffer, end);
}

// "\n\n<div style='...'>" for a line, or a bare "<div>" when it has no offsets.
void openLine(const HTML& html, std::string& out, int space, int indent) {
  // Both arguments count steps, not pixels. At text size 20 without the tablet factor the steps
  // are 5 and 10, so space 2 and indent 1 give "margin-top:10px;margin-left:10px;". The caller
  // writes the closing tag.
  const int top = space * html.getVSpace();
  const int left = indent * html.getHSpace();
  if (top == 0 && left == 0) {
    out += "\n\n<div>";
    return;
  }
  out += "\n\n<div style='";
  if (top != 0) {
    out += "margin-top:";
    appendInt(out, top);
    out += "px;";
  }
  if (left != 0) {
    out += "margin-left:";
    appendInt(out, left);
    out += "px;";
  }
  out += "'>";
}

// The shipped faces the formula layout measured come first (the same
// families as in the formula pictures); the platform names are the fallback.
const std::string kTextFamily =
    std::string(SVG::kTextFamily) + ", 'Avenir Next Condensed', Helvetica";
const std::string kFormulaFamily = std::string(SVG::kFormulaFamily) + ", Times";

// The faces in resources/fonts; the page is served with them in "fonts/".
// Headings are bold: without its own face the browser would smear the regular one.
struct FontFace {
  std::string_view family;
  std::string_view style;
  std::string_view weight;
  std::string_view file;
  std::string_view format;
};
constexpr FontFace kFontFaces[] = {
    {"TeX Gyre Termes", "normal", "normal", "texgyretermes-regular.otf", "opentype"},
    {"TeX Gyre Termes", "italic", "normal", "texgyretermes-italic.otf", "opentype"},
    {"TeX Gyre Heros Cn", "normal", "normal", "texgyreheroscn-regular.otf", "opentype"},
    {"TeX Gyre Heros Cn", "normal", "bold", "texgyreheroscn-bold.otf", "opentype"},
    {"DejaVu Sans", "normal", "normal", "DejaVuSans.ttf", "truetype"},
};

// Values go in as they are, in the order given. Each declaration gets its own semicolon, so a
// value must not bring one.
void rule(std::string& out, std::string_view selector,
          std::initializer_list<std::pair<std::string_view, std::string>> declarations) {
  out += selector;
  out += " {\n";
  for (const auto& [property, value] : declarations) {
    out += property;
    out += ':';
    out += value;
    out += ";\n";
  }
  out += "}\n";
}

std::string px(int value) {
  std::string out;
  appendInt(out, value);
  out += "px";
  return out;
}

// The style sheet with the given body rule; the classes are the same on
// every page.
std::string styleSheet(const HTML& html, std::string_view bodyRule) {
  const std::string textSize = px(html.getTextSize());
  const std::string tbPadding = px(html.getButtonTbPadding() - 2);
  const std::string radius = px(html.getButtonRadius());
  // Headings, texts, links and both kinds of button share this family; only ._formula uses the
  // other one.
  const std::string& family = kTextFamily;
  const Palette& palette = html.context().display.palette();
  // The colours are copied into strings because rule() takes its values as std::string.
  const std::string heading(palette.heading);
  const std::string formula(palette.formula);
  const std::string text(palette.text);
  const std::string action(palette.action);
  const std::string background(palette.background);
  const std::string border(palette.border);
  std::string out;
  out.reserve(3000);
  out += "<style type='text/css'>\n";
  // The style sheet stands inside the page, so the relative "fonts/" address is resolved against
  // the page's own address. A page under a deeper path would look for the fonts below that path.
  for (const FontFace& face : kFontFaces) {
    out += "@font-face {\nfont-family:'";
    out += face.family;
    out += "';\nfont-style:";
    out += face.style;
    out += ";\nfont-weight:";
    out += face.weight;
    out += ";\nsrc:url('fonts/";
    out += face.file;
    out += "') format('";
    out += face.format;
    out += "');\n}\n";
  }
  // This is a finished rule from bodyRule(), not a list of declarations; it is the only part that
  // differs between the frames.
  out += bodyRule;
  rule(out, "._h1",
       {{"font-family", family},
        {"font-weight", "bold"},
        {"text-decoration", "none"},
        {"font-size", textSize},
        {"color", heading}});
  // Formulas take the full text size while the texts take getTextSize(), 20px against 17px at size
  // 20. The colour is set as fill because SVG text is painted with that and not with color.
  rule(out, "._formula",
       {{"font-family", kFormulaFamily},
        {"font-weight", "normal"},
        {"font-style", "normal"},
        {"display", "inline-block"},
        {"vertical-align", "middle"},
        {"font-size", px(static_cast<int>(html.context().display.getFTextSize()))},
        {"fill", formula}});
  rule(out, "._text",
       {{"font-family", family},
        {"display", "inline-block"},
        {"font-size", textSize},
        {"color", text}});
  rule(out, "._inlineLink",
       {{"font-family", family},
        {"font-style", "italic"},
        {"text-decoration", "none"},
        {"font-size", textSize},
        {"color", formula}});
  rule(out, "._pfeilDelete",
       {{"text-decoration", "none"},
        {"display", "inline-block"},
        {"font-size", textSize},
        {"color", action}});
  // The width is fixed at three horizontal steps, 30px at text size 20, so a row of these buttons
  // lines up whatever each one shows. The top margin is negative and pulls the button up, by 8px
  // at that size.
  rule(out, "._fixButton",
       {{"font-family", family},
        {"text-align", "center"},
        {"text-decoration", "none"},
        {"display", "inline-block"},
        {"vertical-align", "middle"},
        {"background-color", background},
        {"font-size", textSize},
        {"color", text},
        {"width", px(3 * html.getHSpace())},
        {"padding-top", tbPadding},
        {"padding-bottom", tbPadding},
        {"border-style", "solid"},
        {"border-radius", radius},
        {"border-width", "1px"},
        {"border-color", border},
        {"margin-top", px(html.getFixButtonCorrection())}});
  // The font table has only normal and bold faces; by the CSS matching rules weight 500 tries the
  // normal one before the bold one.
  rule(out, "._button",
       {{"font-family", family},
        {"font-weight", "500"},
        {"text-decoration", "none"},
        {"display", "inline-block"},
        {"vertical-align", "middle"},
        {"background-color", background},
        {"font-size", textSize},
        {"color", text},
        {"padding-left", px(html.getButtonLrPadding())},
        {"padding-right", px(html.getButtonLrPadding())},
        {"padding-top", tbPadding},
        {"padding-bottom", tbPadding},
        {"border-style", "solid"},
        {"border-radius", radius},
        {"border-width", "1px"},
        {"border-color", border}});
  out += "</style>";
  return out;
}

// No long-press callout and no text selection in the web view.
constexpr std::string_view kOnload =
    "document.body.style.webkitTouchCallout='none'; "
    "document.body.style.KhtmlUserSelect='none';";

// Puts the style sheet, the body tag and the content together for the four css methods. The
// content is inserted unchanged, so it must already be well-formed markup with its special
// characters written as references.
std::string frame(const HTML& html, std::string_view bodyRule, std::string_view content) {
  std::string out = styleSheet(html, bodyRule);
  std::string page;
  page.reserve(out.size() + content.size() + 400);
  page += "<html xmlns='http://www.w3.org/1999/xhtml'";
  // Screen readers pick their voice by the page's language.
  if (const std::string& lang = html.context().texts.language(); !lang.empty()) {
    // An HTML parser reads lang and an XML parser reads xml:lang, so both are written; with an
    // empty language neither is.
    page += " lang='";
    page += lang;
    page += "' xml:lang='";
    page += lang;
    page += "'";
  }
  page += ">\n<head>\n";
  page += out;
  // The onload attribute is in double quotes because the script in it uses single ones.
  page += "\n</head>\n<body onload=\"";
  page += kOnload;
  page += "\">";
  page += content;
  page += "\n\n</body>\n</html>";
  return page;
}

std::string bodyRule(std::initializer_list<std::pair<std::string_view, std::string>> decls) {
  std::string out;
  rule(out, "body", decls);
  return out;
}

}  // namespace

// --- Page metrics -------------------------------------------------------------

int HTML::getTextSize() const {
  // The sizes here are cut to whole pixels, not rounded: text size 25 gives 21.25 and so 21.
  return static_cast<int>(ctx_.display.getFTextSize() * Display::kHeadlineFactor);
}
int HTML::getBorder() const {
  return ctx_.display.isIPad() ? 16 : 8;
}
int HTML::getVSpace() const {
  // Lines multiply this step after it has been cut, so the loss adds up: at text size 25 a step is
  // 6, and four of them are 24, not 25.
  return static_cast<int>(ctx_.display.getFTextSize() * 0.25f);
}
int HTML::getHSpace() const {
  // At text size 25 this is 12. It serves as the unit for indents, for the gaps between buttons
  // and for the width of ._fixButton.
  return static_cast<int>(ctx_.display.getFTextSize() * 0.5f);
}
int HTML::getButtonRadius() const {
  return static_cast<int>(ctx_.display.getFTextSize() / 6.0f);
}
int HTML::getAbsButtonRadius() const {
  return ctx_.display.isIPad() ? 4 : 3;
}
int HTML::getButtonLrPadding() const {
  return static_cast<int>(ctx_.display.getFTextSize() * 0.5f);
}
int HTML::getButtonTbPadding() const {
  return static_cast<int>(ctx_.display.getFTextSize() * 0.125f);
}
int HTML::getFixButtonCorrection() const {
  // Negative on purpose, as a top margin that lifts the button. The cast cuts towards zero, so
  // text size 16 gives -6.4 and then -6.
  return static_cast<int>(ctx_.display.getFTextSize() / -2.5f);
}

// --- Colours --------------------------------------------------------------------

std::string_view HTML::getResultColor(double score, const Palette& palette) {
  // The limits lie just below 0.5 and 0.75, so a score that rounding has left a hair under one
  // half still counts as one half. Exactly 0.5 gets the middle colour and exactly 0.75 the high
  // one.
  if (score <= 0.4999) return palette.scoreLow;
  if (score <= 0.7499) return palette.scoreMiddle;
  return palette.scoreHigh;
}

namespace {

// Takes both cases of the letters; -1 marks any other character and makes colorFromHex() fall back
// to grey.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

HTML::Color HTML::colorFromHex(std::string_view hex) {
  // The answer for whatever is not "#rgb" or "#rrggbb", so a caller gets a usable colour and no
  // error.
  const Color grey{0.5, 0.5, 0.5, 1.0};
  if (hex.empty() || hex[0] != '#' || (hex.size() != 4 && hex.size() != 7)) return grey;
  // Six places are enough because the length check above lets through at most seven characters,
  // the '#' included.
  int digits[6];
  for (size_t i = 1; i < hex.size(); ++i) {
    digits[i - 1] = hexDigit(hex[i]);
    if (digits[i - 1] < 0) return grey;
  }
  // One digit stands for the whole component, so 15 is the full value: "#f80" gives 1.0, 0.533 and
  // 0.
  if (hex.size() == 4) return {digits[0] / 15.0, digits[1] / 15.0, digits[2] / 15.0, 1.0};
  // The second digit is worth a fifteenth of a sixteenth, so "ff" is 15/16 + 15/240 = 1.0 exactly.
  // A doubled digit gives the same as the short form: "88" is 0.5 + 0.0333, which is 8/15.
  auto component = [&](int i) { return digits[2 * i] / 16.0 + digits[2 * i + 1] / 240.0; };
  return {component(0), component(1), component(2), 1.0};
}

// --- Frames -------------------------------------------------------------------

std::string HTML::css(std::string_view content) const {
  // The same margin on both sides, 16 pixels on a tablet and 8 otherwise. This is the one frame
  // that paints the theme's background; the other three are transparent and show what lies behind
  // them.
  const std::string border = px(getBorder());
  return frame(*this,
               bodyRule({{"background-color", std::string(ctx_.display.palette().background)},
                         {"color", std::string(ctx_.display.palette().text)},
                         {"margin-left", border},
                         {"margin-right", border}}),
               content);
}

std::string HTML::cssNoMargin(std::string_view content) const {
  return frame(
      *this, bodyRule({{"background-color", "transparent"}, {"padding", "0px"}, {"margin", "0px"}}),
      content);
}

std::string HTML::cssCentered(std::string_view content) const {
  // The four paddings are top, right, bottom and left, in the CSS order.
  return frame(
      *this,
      bodyRule(
          {{"background-color", "transparent"}, {"padding", "4px 0px 2px 3px"}, {"margin", "0px"}}),
      content);
}

std::string HTML::cssList(std::string_view content) const {
  return frame(*this, bodyRule({{"background-color", "transparent"}, {"padding-top", "2px"}}),
               content);
}

// --- Texts --------------------------------------------------------------------

std::string HTML::fill(std::string_view format, const std::vector<std::string_view>& values) {
  std::string out;
  out.reserve(format.size() + 32);
  // Each "%@" takes the next value in turn. When the values run out the mark is dropped, and
  // surplus values are ignored: "a %@ b %@" with the single value "x" becomes "a x b ".
  size_t next = 0;
  size_t from = 0;
  while (true) {
    const size_t at = format.find("%@", from);
    if (at == std::string_view::npos) break;
    out.append(format, from, at - from);
    if (next < values.size()) out += values[next++];
    // The search goes on in the format and not in the output, so a "%@" inside an inserted value
    // stays as it is.
    from = at + 2;
  }
  out.append(format, from);
  return out;
}

std::string HTML::ruleText(std::string_view key, bool withLinks,
                           std::optional<std::string_view> unknown) const {
  // Links are resolved before the unknown is filled in, so the unknown's own text is never
  // searched for links.
  std::string label = links(ctx_.texts.getText(key, withLinks));
  // Only these two texts get the unknown here: the step's own if the caller gives one, else the
  // document's. Any other text is returned with its "%@" marks still in it, for textLine() or
  // another caller to fill.
  if (key == "CS_DERIVATION" || key == "SOLVE_EQ") {
    label = fill(label, {unknown ? *unknown : std::string_view(ctx_.unknown)});
  }
  return label;
}

namespace {

std::string resolve(const Texts& texts, std::string_view text, bool byRef, bool withLinks) {
  // With byRef the text is a key of the language table; without it the text is finished markup and
  // withLinks has no effect. Nothing is escaped either way.
  return byRef ? HTML::links(texts.getText(text, withLinks)) : std::string(text);
}

}  // namespace

std::string HTML::text(std::string_view text, bool byRef, bool withLinks) const {
  std::string out = "\n\t<div class='_text'>";
  out += resolve(ctx_.texts, text, byRef, withLinks);
  out += "</div>";
  return out;
}

std::string HTML::text(std::string_view text, std::string_view color, bool byRef,
                       bool withLinks) const {
  // The colour goes unescaped into a single-quoted attribute, so it must not contain a single
  // quote.
  std::string out = "\n\t<div class='_text' style='color:";
  out += color;
  out += "'>";
  out += resolve(ctx_.texts, text, byRef, withLinks);
  out += "</div>";
  return out;
}

std::string HTML::buttonAlignedText(std::string_view text, std::string_view color, bool byRef,
                                    bool withLinks) const {
  // The top margin equals getButtonTbPadding() and the vertical alignment is that of the button
  // classes, so the text sits level with a button in the same line.
  std::string out = "\n\t<div class='_text' style='color:";
  out += color;
  out += ";margin-top:";
  appendInt(out, getButtonTbPadding());
  out += "px;vertical-align:middle;'>";
  out += resolve(ctx_.texts, text, byRef, withLinks);
  out += "</div>";
  return out;
}

std::string HTML::indent(int n) const {
  // An empty block whose left margin makes the gap, 20px for n = 2 at text size 20. It is closed
  // in the XML way; an HTML parser would ignore the slash and put what follows inside it, so the
  // page has to be parsed as XHTML.
  std::string out = "\n\n<div style='display:inline-block;vertical-align:middle;margin-left:";
  appendInt(out, n * getHSpace());
  out += "px;'/>";
  return out;
}

std::string HTML::h1(std::string_view text) {
  std::string out = "\n\n<div class='_h1'>";
  out += text;
  out += "</div>";
  return out;
}

std::string HTML::links(std::string_view text) {
  // inlineLink() is handed over as the function that turns a link's target and text into its
  // anchor.
  return resolveLinks(text, inlineLink);
}

std::string HTML::inlineLink(std::string_view target, std::string_view linkText) {
  // The target is put behind the prefix "D__" unchanged, so "abc" links to "D__abc".
  std::string link = "<a class='_inlineLink' href='D__";
  link += target;
  link += "'>";
  link += linkText;
  link += "</a>";
  return link;
}

// --- Buttons ------------------------------------------------------------------

std::string HTML::button(std::string_view color, std::string_view link, std::string_view text) {
  std::string out = "\n\t<a class='_button' style='color:";
  out += color;
  out += "' href='";
  out += link;
  out += "'>";
  out += text;
  // The space after the closing tag keeps inline neighbours apart; the other anchors and
  // fixButton() end the same way.
  out += "</a> ";
  return out;
}

std::string HTML::button(std::string_view color, std::string_view idString, std::string_view link,
                         std::string_view text) {
  // The id comes before the link in the argument list. All four arguments are views, so swapping
  // them still compiles.
  std::string out = "\n\t<a id='";
  out += idString;
  out += "' class='_button' style='color:";
  out += color;
  out += "' href='";
  out += link;
  out += "'>";
  out += text;
  out += "</a> ";
  return out;
}

std::string HTML::fixButton(std::string_view color, std::optional<std::string_view> link,
                            std::string_view text, std::string_view label) {
  std::string out;
  // What counts is whether a link is given, not whether it is empty: an empty one still makes an
  // anchor. Both branches leave the tag open so that the label can be added below.
  if (link) {
    out = "\n\t<a class='_fixButton' style='color:";
    out += color;
    out += "' href='";
    out += *link;
    out += "'";
  } else {
    out = "\n\t<div class='_fixButton' style='color:";
    out += color;
    out += "'";
    // A mark that cannot be pressed is a picture with a name, not a glyph to spell.
    if (!label.empty()) out += " role='img'";
  }
  if (!label.empty()) {
    out += " aria-label='";
    // The label is plain text and gets escaped. The visible text is written as it is and may
    // therefore be markup, such as a numeric reference.
    SVG::appendEscaped(out, label);
    out += "'";
  }
  out += ">";
  out += text;
  // The closing tag must follow the same condition as the opening one, or the page is no longer
  // well-formed.
  out += link ? "</a> " : "</div> ";
  return out;
}

// --- Lines --------------------------------------------------------------------

std::string HTML::line(const std::vector<std::string>& parts, int space, int indent) const {
  // The 64 bytes are room for the tags that openLine() and the end of this method add, so that
  // joining the parts seldom has to reallocate.
  size_t size = 64;
  for (const std::string& part : parts) size += part.size();
  std::string out;
  out.reserve(size);
  openLine(*this, out, space, indent);
  for (const std::string& part : parts) out += part;
  out += "\n</div>";
  return out;
}

std::string HTML::line(std::string_view content, int space, int indent) const {
  std::string out;
  out.reserve(content.size() + 64);
  openLine(*this, out, space, indent);
  out += content;
  out += "\n</div>";
  return out;
}

std::string HTML::buttons(const std::vector<std::string>& buttons, int space, int indent) const {
  std::string content;
  // The parameter indent hides the method of that name, hence this->. The gap also follows the
  // last button.
  const std::string gap = this->indent(1);
  for (const std::string& button : buttons) {
    content += button;
    content += gap;
  }
  return line(content, space, indent);
}

std::string HTML::indentAll(std::string_view content, int indentFactor) const {
  std::string out;
  out.reserve(content.size() + 48);
  out += "\n\n<div style='margin-left:";
  appendInt(out, indentFactor * getHSpace());
  out += "px;'>";
  out += content;
  out += "</div>";
  return out;
}

std::string HTML::textLine(std::string_view text, bool byRef, std::string_view parameterText,
                           bool withLinks, int space, int indent) const {
  // The parameter is filled in after the text has been looked up and wrapped, so it is neither
  // searched for links nor escaped. There is one value only: the first "%@" takes it and further
  // ones vanish.
  return line(fill(this->text(text, byRef, withLinks), {parameterText}), space, indent);
}

std::string HTML::textLine(std::string_view text, std::string_view color, bool byRef,
                           std::string_view parameterText, bool withLinks, int space,
                           int indent) const {
  // As in the method without a colour, but fill() runs over the whole element, its style attribute
  // included.
  return line(fill(this->text(text, color, byRef, withLinks), {parameterText}), space, indent);
}

std::string HTML::buttonLine(std::string_view link, std::string_view text, std::string_view color,
                             int space, int indent,
                             std::optional<std::string_view> stepUnknown) const {
  // A button is a link: its label carries no definition links of its own.
  return line(button(color, link, ruleText(text, false, stepUnknown)), space, indent);
}

// --- Step headers -------------------------------------------------------------

std::string HTML::step(std::string_view choice, std::string_view stepID, bool showAufklapper,
                       bool showAufgeklappt, bool auxCalculation, bool canBeDeleted, int space,
                       int indent, std::optional<std::string_view> stepUnknown) const {
  // The parts are collected in the order they appear: arrow, mark of an auxiliary calculation,
  // rule text, cross. Any but the rule text may be absent.
  std::vector<std::string> parts;
  // The arrows and the cross are symbols; screen readers say what they do, in the user's
  // language.
  auto spoken = [this](std::string& out, std::string_view key) {
    // Closes the href attribute the caller has left open and leaves its own label open in turn.
    // The next piece must therefore begin with a quote, as the title pieces below do.
    out += "' aria-label='";
    SVG::appendEscaped(out, ctx_.texts.getText(key));
  };
  if (showAufklapper) {
    std::string arrow = "\n\t<a class='_pfeilDelete' href='SF__";
    // Folding and unfolding use the same link, "SF__" and the step's id; only the spoken label,
    // the title and the symbol depend on the present state.
    arrow += stepID;
    spoken(arrow, showAufgeklappt ? "SPEECH_FOLD" : "SPEECH_UNFOLD");
    arrow += showAufgeklappt ? "' title='fold'>&#9660;</a> " : "' title='unfold'>&#9654;</a> ";
    parts.push_back(std::move(arrow));
  }
  if (auxCalculation) parts.push_back(text("AUX_CALCULATION", true, true));
  // ruleText() has already looked the key up and resolved its links, so the result is passed as
  // finished markup; with byRef it would be taken for a key again.
  parts.push_back(text(ruleText(choice, true, stepUnknown), false, true));
  if (canBeDeleted) {
    parts.push_back(this->indent(1));
    // Built like the arrow, but with its own prefix, so that the same step id leads to a different
    // action.
    std::string cross = "\n\t<a class='_pfeilDelete' href='SX__";
    cross += stepID;
    spoken(cross, "SPEECH_DELETE_STEP");
    cross += "' title='delete'>&#10005;</a> ";
    parts.push_back(std::move(cross));
  }
  return line(parts, space, indent);
}

std::string HTML::stepEmail(std::string_view choice, bool auxCalculation, int space,
                            int indent) const {
  std::vector<std::string> parts;
  if (auxCalculation) parts.push_back(text("AUX_CALCULATION", true, true));
  // The header without arrow and cross, whose links act on the step. No step unknown can be given
  // here, so the document's is always used; links to definitions are kept as in step().
  parts.push_back(text(ruleText(choice, true, std::nullopt), false, true));
  return line(parts, space, indent);
}

}  // namespace quillo
