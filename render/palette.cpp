// The two themes and the contrast they keep.
#include "render/palette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace quillo {

// The returned reference stays valid for the whole run: the theme is a static constant, and its
// views point at string literals. These colours are not bound by the minimums in colourPairs().
// For example, body text #888888 on white reaches only about 3.5:1, where the table asks 4.5.
const Palette& Palette::standard() {
  // Designated initialisers have to follow the declaration order of the struct, so moving a field
  // in the header means moving it in both themes too. A colour left out still compiles as an empty
  // view, which luminance() treats like black.
  static constexpr Palette kPalette{
      .background = "#FFFFFF",
      .text = "#888888",
      .formula = "#000000",
      .heading = "#FF4826",
      .action = "#20A0FF",
      .selected = "#1878C0",
      .faint = "#BBBBBB",
      .border = "#BBBBBB",
      .inputArea = "#F4F4F4",
      .currentRow = "#F0F8FF",
      .numPadKey = "#20A0FF",
      .panelKey = "#38C038",
      .rightKey = "#AAAAAA",
      .keyTitle = "#000000",
      .keyTitleLight = "#FFFFFF",
      .keyOutline = "#F4F4F4",
      .scoreLow = "#FF4826",
      .scoreMiddle = "#FFA000",
      .scoreHigh = "#38C038",
      .tutorAction = "#FF4826",
      .tutorText = "#333333",
      .rightAnswer = "#38C038",
      .wrongAnswer = "#FF4826",
      .otherAnswer = "#BBBBBB",
      .openSlot = "#BBBBBB",
      .comingSlot = "#EEEEEE",
      .onScore = "#FFFFFF",
      .themeHeading = "#111111",
      .chartGrid = "#EEEEEE",
      .series = {"#1F77B4", "#FF7F0E", "#2CA02C", "#D62728", "#9467BD", "#8C564B", "#E377C2"},
      .grid = "#CCCCCC",
      .axis = "#000000",
      .xAxis = "#38C038",
      .pole = "#FF0000",
      .curves = {"#000000", "#FF8C16", "#9437FF", "#AFBE34", "#20B2FF", "#2ABBA7", "#FF5373"},
      .fadedOpacity = 0.4,
  };
  return kPalette;
}

// Some greys here sit right at their limit. #949494 on white gives about 3.03:1, while one step
// lighter, #959595, gives about 2.995 and misses the 3 asked of grid lines and coming slots. Check
// a changed colour with contrastRatio() against each pair that uses it. The opacity of 1.0 leaves
// choices not taken at full strength, so fading cannot lower their contrast.
const Palette& Palette::highContrast() {
  static constexpr Palette kPalette{
      .background = "#FFFFFF",
      .text = "#4A4A4A",
      .formula = "#000000",
      .heading = "#B52000",
      .action = "#0058A8",
      .selected = "#0B5394",
      .faint = "#6B6B6B",
      .border = "#6B6B6B",
      .inputArea = "#F4F4F4",
      .currentRow = "#E3F0FF",
      .numPadKey = "#0058A8",
      .panelKey = "#1A6E1A",
      .rightKey = "#545454",
      .keyTitle = "#000000",
      .keyTitleLight = "#FFFFFF",
      .keyOutline = "#545454",
      .scoreLow = "#B52000",
      .scoreMiddle = "#8A5A00",
      .scoreHigh = "#1A6E1A",
      .tutorAction = "#B52000",
      .tutorText = "#333333",
      .rightAnswer = "#1A6E1A",
      .wrongAnswer = "#B52000",
      .otherAnswer = "#6B6B6B",
      .openSlot = "#6B6B6B",
      .comingSlot = "#949494",
      .onScore = "#FFFFFF",
      .themeHeading = "#111111",
      .chartGrid = "#949494",
      .series = {"#1F77B4", "#B85600", "#2CA02C", "#D62728", "#9467BD", "#8C564B", "#B03A8E"},
      .grid = "#949494",
      .axis = "#000000",
      .xAxis = "#1A6E1A",
      .pole = "#C80000",
      .curves = {"#000000", "#A84500", "#6A1FCC", "#566600", "#0058A8", "#00706A", "#B8133A"},
      .fadedOpacity = 1.0,
  };
  return kPalette;
}

// The list is kept by hand, so a new colour field has to be added here as well. Colours shared by
// several fields appear repeatedly: white comes from background, keyTitleLight and onScore in both
// themes.
std::vector<std::string_view> Palette::colours() const {
  std::vector<std::string_view> out = {
      background,    text,       formula,     heading,      action,      selected,    faint,
      border,        inputArea,  currentRow,  numPadKey,    panelKey,    rightKey,    keyTitle,
      keyTitleLight, keyOutline, scoreLow,    scoreMiddle,  scoreHigh,   grid,        axis,
      xAxis,         pole,       tutorAction, tutorText,    rightAnswer, wrongAnswer, otherAnswer,
      openSlot,      comingSlot, onScore,     themeHeading, chartGrid};
  // The 33 single colours come first, then the seven curves, then the seven series, 47 entries in
  // all.
  out.insert(out.end(), curves.begin(), curves.end());
  out.insert(out.end(), series.begin(), series.end());
  return out;
}

// Pairs name fields through member pointers instead of holding colours, so one table serves both
// themes: apply `foreground` and `background` to a Palette and pass the two results to
// contrastRatio(). The array elements of curves and series cannot be named by such a pointer, so
// they have no rows here.
const std::vector<ColourPair>& colourPairs() {
  using P = Palette;
  static const std::vector<ColourPair> kPairs = {
      {"body text", &P::text, &P::background, 4.5},
      {"text beside the keys", &P::text, &P::inputArea, 4.5},
      {"text of the current row", &P::text, &P::currentRow, 4.5},
      {"formula", &P::formula, &P::background, 4.5},
      {"formula of the current row", &P::formula, &P::currentRow, 4.5},
      {"heading", &P::heading, &P::background, 4.5},
      {"button and link", &P::action, &P::background, 4.5},
      {"button beside the keys", &P::action, &P::inputArea, 4.5},
      {"placeholder", &P::selected, &P::background, 4.5},
      {"brackets still to close", &P::faint, &P::background, 4.5},
      {"outline of buttons and fields", &P::border, &P::background, 3.0},
      {"outline beside the keys", &P::border, &P::inputArea, 3.0},
      {"number key title", &P::keyTitleLight, &P::numPadKey, 4.5},
      {"panel key title", &P::keyTitleLight, &P::panelKey, 4.5},
      {"delete and arrow key title", &P::keyTitleLight, &P::rightKey, 4.5},
      {"white key title", &P::keyTitle, &P::background, 4.5},
      {"equal key title", &P::heading, &P::background, 4.5},
      {"number key", &P::numPadKey, &P::inputArea, 3.0},
      {"panel key", &P::panelKey, &P::inputArea, 3.0},
      {"delete and arrow key", &P::rightKey, &P::inputArea, 3.0},
      {"white key outline", &P::keyOutline, &P::inputArea, 3.0},
      {"white key outline on the key", &P::keyOutline, &P::background, 3.0},
      {"low score", &P::scoreLow, &P::background, 4.5},
      {"middle score", &P::scoreMiddle, &P::background, 4.5},
      {"high score", &P::scoreHigh, &P::background, 4.5},
      {"graph grid", &P::grid, &P::background, 3.0},
      {"graph axes", &P::axis, &P::background, 3.0},
      {"graph x axis", &P::xAxis, &P::background, 3.0},
      {"graph pole", &P::pole, &P::background, 3.0},
      {"tutor button and title", &P::tutorAction, &P::background, 4.5},
      {"chosen tutor mode", &P::background, &P::tutorAction, 4.5},
      {"tutor list and confirmation text", &P::tutorText, &P::background, 4.5},
      {"right answer", &P::rightAnswer, &P::background, 4.5},
      {"wrong answer", &P::wrongAnswer, &P::background, 4.5},
      {"other answer", &P::otherAnswer, &P::background, 4.5},
      {"open slot of a test", &P::openSlot, &P::background, 3.0},
      {"slot still to come", &P::comingSlot, &P::background, 3.0},
      {"percentage on a low score", &P::onScore, &P::scoreLow, 4.5},
      {"percentage on a middle score", &P::onScore, &P::scoreMiddle, 4.5},
      {"percentage on a high score", &P::onScore, &P::scoreHigh, 4.5},
      {"percentage beside the score", &P::onScore, &P::openSlot, 4.5},
      {"theme heading of the scores", &P::themeHeading, &P::background, 4.5},
      {"chart grid line", &P::chartGrid, &P::background, 3.0},
  };
  return kPairs;
}

namespace {

// Turns an sRGB byte into linear light from 0 to 1. Values up to 10 take the straight segment near
// black, 11 and above the power curve; 136 (hex 88) becomes about 0.246.
double channel(int value) {
  // Dividing by 255.0 keeps the fraction; an integer division would give 0 for every value below
  // 255.
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A character that is no hex digit counts as 0, so a mistyped colour yields a darker value and no
// error.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

double luminance(std::string_view colour) {
  // Only the seven-character form is read; anything else, such as "#FFF", counts as black. The
  // length check also keeps the digit reads below, up to index 6, inside the view.
  if (colour.size() != 7 || colour[0] != '#') return 0;
  // Two digits make one byte: "F4" is 15 * 16 + 4 = 244.
  auto byte = [&](size_t at) { return hex(colour[at]) * 16 + hex(colour[at + 1]); };
  return 0.2126 * channel(byte(1)) + 0.7152 * channel(byte(3)) + 0.0722 * channel(byte(5));
}

}  // namespace

// The order of the arguments does not matter, since the lighter colour always goes on top.
double contrastRatio(std::string_view a, std::string_view b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // The 0.05 keeps the divisor above zero for black. White on black gives 1.05 / 0.05 = 21, and
  // equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string paletteCss(const Palette& p) {
  // The property names are what style sheets refer to, and some differ from the field names:
  // `tutor-line` carries chartGrid. Colours not listed here do not reach the CSS.
  const std::pair<const char*, std::string_view> properties[] = {
      {"background", p.background},
      {"text", p.text},
      {"formula", p.formula},
      {"heading", p.heading},
      {"action", p.action},
      {"selected", p.selected},
      {"faint", p.faint},
      {"border", p.border},
      {"input-area", p.inputArea},
      {"current-row", p.currentRow},
      {"key-outline", p.keyOutline},
      {"tutor", p.tutorAction},
      {"tutor-text", p.tutorText},
      {"tutor-line", p.chartGrid},
  };
  std::string out = ":root {\n";
  for (const auto& [name, value] : properties) {
    out += "  --";
    out += name;
    out += ": ";
    out += value;
    out += ";\n";
  }
  // %g drops trailing zeros, so 0.4 is written as "0.4" and 1.0 as "1". The longest line it can
  // produce fits in the 32 bytes.
  char faded[32];
  std::snprintf(faded, sizeof faded, "  --faded: %g;\n", p.fadedOpacity);
  out += faded;
  out += "}\n";
  return out;
}

}  // namespace quillo
