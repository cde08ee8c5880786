// Formula pictures of terms: one picture per system member, wrapped as
// formula blocks on page lines, with error and problem texts below.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "engine/term/term.h"
#include "render/formula.h"
#include "render/html.h"
#include "render/speech.h"
#include "render/svg.h"

namespace quillo {

namespace {

// A picture's text does not wrap, and a phone is narrow: longer texts are
// broken between words into lines of about this many characters.
constexpr size_t kTextLineChars = 40;

// Fills lines greedily, splitting at each space. Lengths come from utf8::length, plus one for the
// joining space: a line of 35 and a word of 4 make 40 and stay together, a word of 5 makes 41 and
// starts a new line. A word longer than the limit is not cut. An empty text gives one empty line,
// so the result has at least one entry.
std::vector<std::string> wrapWords(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    if (!line.empty() && utf8::length(line) + 1 + utf8::length(word) > kTextLineChars) {
      lines.push_back(std::move(line));
      // A moved-from string has no specified value; clearing it gives the next line a defined
      // start.
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    start = end + 1;
  }
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

// The label of a picture: the text drawn before the term (a step's "= "), the term.
std::string spokenLabel(const Term& term, const LayoutStyle& style, const RenderContext& ctx) {
  std::string label = spokenTerm(term, ctx);
  // Equations and functions are labelled without the texts before and after the term.
  const bool textsApply = !term.isEquation() && !term.isFunction();
  if (style.preText && !style.isPreSpace && textsApply) {
    std::string pre = *style.preText;
    while (!pre.empty() && pre.back() == ' ') pre.pop_back();
    // The trailing blanks are gone by now, so a "= " matches here and is spoken as a word; other
    // texts are said as they stand.
    label = (pre == "=" ? ctx.texts.getText("SPEECH_EQUALS") : pre) + " " + label;
  }
  if (style.postText && textsApply) label += " " + *style.postText;
  return label;
}

// Text lines below the picture, which grows to hold them; the label says them too.
void addText(FormulaPicture& picture, float size, std::string_view text, const std::string& color) {
  picture.label += ". ";
  picture.label += text;
  const int f = static_cast<int>(size * Display::kHeadlineFactor);
  for (const std::string& line : wrapWords(text)) {
    // Uses the height before it grows: at f 20 the baseline lies 20 / 1.66, about 12, below the
    // old bottom edge.
    picture.svg += SVG::svgText(line, 0, picture.height + f / 1.66, f, color);
    picture.height += size;
    // Takes a character to be f / 2.5 wide, so 30 characters at f 20 count as 240. The picture can
    // only widen here.
    const double estimate = f * static_cast<double>(utf8::length(line)) / 2.5;
    picture.width = std::max(picture.width, estimate);
  }
}

}  // namespace

FormulaPicture singleTermToSVG(const Term& term, const LayoutStyle& style,
                               const RenderContext& ctx) {
  const float s = ctx.display.getFTextSize();
  FormulaLayout layout = measureFormula(term, s, style, ctx);
  const LayoutBox& box = layout.root();
  // Cancels the offset of the measured box and leaves 4 on the left: a von.x of -3 gives a shift
  // of 7.
  const Pkt origin(0, 4 - box.von.x, -box.von.y, 0);
  const bool greyed = term.isError() || term._eqProblem == "PROBLEM_NO_LEGAL_SOLUTION";
  const Palette& palette = ctx.display.palette();
  // Changes the layout's own copy of the setting, and has to happen before the formula is placed
  // and drawn.
  if (greyed) layout.style.color = palette.text;
  placeFormula(layout, origin, ctx);
  FormulaPicture picture;
  picture.label = spokenLabel(term, style, ctx);
  appendSvg(picture.svg, layout);
  const LayoutBox& placed = layout.root();
  // Of the extra 6, the origin has put 4 on the left: a box 20 wide makes a picture 26 wide.
  picture.width = placed.nach.x + 6 - placed.von.x;
  picture.height = placed.nach.y - placed.von.y;
  const std::string error(palette.heading);
  // Both texts can appear, the error above the problem, since each call of addText starts at the
  // height the last one left.
  if (term.isError()) addText(picture, s, term.errorToString(ctx.texts), error);
  if (!term._eqProblem.empty() && term._eqProblem != "PROBLEM_ONE_SOLUTION") {
    addText(picture, s, ctx.texts.getText(term._eqProblem, false), error);
  }
  return picture;
}

FormulaBlocks toSVG(const Term& term, const std::optional<std::string>& link, bool withSingleLinks,
                    bool hasSteps, const LayoutStyle& style, const RenderContext& ctx) {
  const HTML html(ctx);
  const TermList members = term.getStandardTerms(!hasSteps);
  const bool several = members.size() > 1;
  FormulaBlocks out;
  // Skipped wildcards still count in k, so it stays the position in members for the selection and
  // the link names. They get no entry in out.members, which may therefore be shorter.
  for (size_t k = 0; k < members.size(); ++k) {
    const Term& m = *members[k];
    if (!hasSteps && m.isWildcard()) {
      out.html +=
          html.buttonAlignedText("NEW_TERM_FIRST", ctx.display.palette().selected, true, false);
      continue;
    }
    const bool isSelected = !hasSteps && several && static_cast<int>(k) == ctx.selectedMember;
    LayoutStyle memberStyle = style;
    if (isSelected) memberStyle.color = ctx.display.palette().selected;
    if (several) memberStyle.preText.reset();
    FormulaPicture picture = singleTermToSVG(m, memberStyle, ctx);
    // Blocks are stacked: members of 80 by 20 and 120 by 30 give 120 by 50.
    if (several) {
      out.width = std::max(out.width, static_cast<double>(picture.getWidth()));
      out.height += picture.getHeight();
    } else {
      out.width = picture.width;
      out.height = picture.height;
    }
    std::optional<std::string> target = link;
    // A link passed in wins over this one; without it the third member gets TS__2.
    if (!target && withSingleLinks) target = "TS__" + std::to_string(k);
    const std::string block =
        SVG::cssSVG(picture.svg, static_cast<int>(picture.getWidth()),
                    static_cast<int>(picture.getHeight()), target, 0, picture.label);
    out.html += html.line(block, 0, 0);
    // The markup is already part of the block; the stored picture keeps its size and label without
    // a second copy.
    picture.svg.clear();
    out.members.push_back(std::move(picture));
  }
  return out;
}

}  // namespace quillo
