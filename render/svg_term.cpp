// Formula pictures of terms: one picture per system member, wrapped as
// formula blocks on page lines, with error and problem texts below.
#include <algorithm>
#include <cmath>

#include "app/world.h"
#include "base/utf8.h"
#include "engine/term/term.h"
#include "render/geometry.h"
#include "render/html.h"
#include "render/svg.h"
#include "storage/texts.h"

namespace quillo {

namespace {

constexpr const char* kError = "#FF4826";
constexpr const char* kGreyed = "#888888";
constexpr const char* kSelected = "#1878C0";

}  // namespace

void Term::singleTermToSVG(std::string& svg, const std::string& color, const std::string& highColor,
                           const std::optional<std::string>& preText, bool isPreSpace,
                           const std::optional<std::string>& postText) {
  const float s = World::getFTextSize();
  drawTerm(nullptr, Pkt(), s, nullptr, true, false, color, highColor, preText, isPreSpace,
           postText);
  const Pkt origin(0, 4 - _box->von->x, -_box->von->y, 0);
  _box->nach->x += 6;
  const bool greyed = isError() || _eqProblem == "PROBLEM_NO_LEGAL_SOLUTION";
  const std::string drawColor = greyed ? std::string(kGreyed) : color;
  drawTerm(&svg, origin, s, nullptr, true, false, drawColor, highColor, preText, isPreSpace,
           postText);
  _box->nach->subPkt(*_box->von);
  _box->von->x = 0;
  _box->von->y = 0;
  if (isError()) addText(svg, errorToString(Text::current()), kError);
  if (!_eqProblem.empty() && _eqProblem != "PROBLEM_ONE_SOLUTION") {
    addText(svg, Text::getText(_eqProblem, false), kError);
  }
}

void Term::addText(std::string& svg, std::string_view text, const std::string& color) {
  const int f = static_cast<int>(_size * World::get_HEADLINE_FACTOR());
  svg += SVG::svgText(text, 0, _box->nach->y + f / 1.66, f, color);
  _box->nach->y += _size;
  const double estimate = _box->von->x + f * static_cast<double>(utf8::length(text)) / 2.5;
  _box->nach->x = std::max(_box->nach->x, estimate);
}

std::string Term::toSVG(const std::optional<std::string>& link, bool withSingleLinks, bool hasSteps,
                        const std::string& color, const std::string& highColor,
                        const std::optional<std::string>& preText, bool isPreSpace,
                        const std::optional<std::string>& postText) {
  const TermList members = getStandardTerms(!hasSteps);
  _box = Box::gen0();
  const int selected = World::getTermIndex();
  const bool several = members.size() > 1;
  std::string out;
  for (size_t k = 0; k < members.size(); ++k) {
    Term& m = *members[k];
    if (!hasSteps && m.isWildcard()) {
      out += HTML::buttonAlignedText("NEW_TERM_FIRST", kSelected, true, false);
      continue;
    }
    const bool isSelected = !hasSteps && several && static_cast<int>(k) == selected;
    std::string svg;
    m.singleTermToSVG(svg, isSelected ? std::string(kSelected) : color, highColor,
                      several ? std::nullopt : preText, isPreSpace, postText);
    if (several) {
      _box->addVerticalBox(*m._box);
    } else {
      _box = m._box->copyBox();
    }
    std::optional<std::string> target = link;
    if (!target && withSingleLinks) target = "TS__" + std::to_string(k);
    const std::string block = SVG::cssSVG(svg, static_cast<int>(m.getWidth()),
                                          static_cast<int>(m.getHeight()), target, 0);
    out += HTML::line(block, 0, 0);
  }
  return out;
}

}  // namespace quillo
