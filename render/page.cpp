// The solution page of a document: its problem, the step tree and the
// recommendation buttons, assembled from the building blocks of HTML.
#include "render/page.h"

#include <set>

#include "engine/rules/model.h"
#include "engine/rules/step.h"
#include "render/formula.h"
#include "render/html.h"
#include "render/speech.h"

namespace quillo {

namespace {

// The page's colours by their use, in the theme of the display.
struct PageColors {
  // Takes the colours from the palette of the page's display, so a change of theme shows up when
  // the page is built again. Auxiliary formulas and secondary buttons share the text colour.
  explicit PageColors(const HTML& html)
      : formula(html.context().display.palette().formula),
        aux(html.context().display.palette().text),
        high(html.context().display.palette().heading),
        recommendation(html.context().display.palette().action),
        secondary(html.context().display.palette().text),
        placeholder(html.context().display.palette().selected) {}
  std::string formula;
  std::string aux;
  std::string high;
  std::string recommendation;
  std::string secondary;
  std::string placeholder;
};
// The pre text of formula lines. Where isPreSpace is set it only takes up its width, so a line
// without the sign still starts in the same column as the lines below it that show one.
const std::optional<std::string> kEqualPre = "= ";

// Builds the link of a button from an action and its field, for example P__SOLVE_EQ.
std::string code(std::string_view action, std::string_view field) {
  std::string out(action);
  out += "__";
  out += field;
  return out;
}

// A fresh element id for every page, so that the web view never anchors at a
// button of an earlier page.
std::string randomElementId(Random& random) {
  // The offset keeps the id at seven digits, 1000000 to 9999996, as long as below() stays under
  // its bound.
  return std::to_string(1000000 + random.below(8999997));
}

// The label of a recommendation; those that name the unknown get the
// document's.
std::string recommendationText(std::string_view name, const RenderContext& ctx) {
  std::string label = ctx.texts.getText(name);
  // Only these two labels have a place for the unknown; the others are returned as they are in the
  // text table.
  if (name == "CURVE_SKETCHING" || name == "SOLVE_EQ") {
    label = HTML::fill(label, {ctx.unknown});
  }
  return label;
}

LayoutStyle styleOf(const std::string& color, const std::string& highColor,
                    const std::optional<std::string>& preText, bool isPreSpace,
                    const std::optional<std::string>& postText) {
  return LayoutStyle{color, highColor, preText, isPreSpace, postText};
}

}  // namespace

// --- Formula lines ----------------------------------------------------------------

std::string HTML::formulaLine(const Term& term, const std::optional<std::string>& link, int space,
                              int indent, const std::string& color, const std::string& highColor,
                              const std::optional<std::string>& preText, bool isPreSpace,
                              const std::optional<std::string>& postText) const {
  const LayoutStyle style = styleOf(color, highColor, preText, isPreSpace, postText);
  return line(toSVG(term, link, false, true, style, ctx_).html, space, indent);
}

std::string HTML::tutorChoiceLine(const Term& term, std::string_view letter,
                                  std::optional<std::string_view> link, const std::string& color,
                                  int space, int indent, std::string_view spokenLetter) const {
  // The label is what is read out for the button: the spoken letter, or the shown letter if none
  // is given, followed by the spoken formula.
  const std::string label =
      std::string(spokenLetter.empty() ? letter : spokenLetter) + ", " + spokenTerm(term, ctx_);
  std::string choice = "<div style='display:inline-block'>";
  choice += fixButton(color, link, letter, label);
  choice += "</div>";
  // The letter's name says the formula too: the picture is not read a second time, and its
  // link is one for the pointer only.
  std::string formula =
      "<div style='display:inline-block;vertical-align:middle;' aria-hidden='true'>";
  const LayoutStyle style = styleOf(color, color, std::nullopt, false, std::nullopt);
  const std::optional<std::string> formulaLink =
      link ? std::optional<std::string>(std::string(*link)) : std::nullopt;
  // Without a link the members get none of their own either.
  std::string picture = toSVG(term, formulaLink, link.has_value(), true, style, ctx_).html;
  // Takes each link in the picture out of the keyboard order, since focus must not land inside an
  // element hidden from screen readers. The attribute goes right after "<a", and the step of 3
  // continues the search behind the start of the changed tag.
  for (size_t at = 0; (at = picture.find("<a xlink:href=", at)) != std::string::npos; at += 3) {
    picture.insert(at + 2, " tabindex='-1'");
  }
  formula += picture;
  formula += "</div>";
  return line(std::vector<std::string>{std::move(choice), this->indent(1), std::move(formula)},
              space, indent);
}

// --- Document -------------------------------------------------------------------

std::string modelToHTML(const Model& model, const PageContext& ctx) {
  const RenderContext render = ctx.render(model.unknown);
  const HTML html(render);
  const Term& system = model.getInitialSystem();
  std::string content;
  content += problemToHTML(model, system, ctx);
  const bool hasSteps = model.modelHasSteps();
  // The empty check must come first, as the index of the last member would otherwise be -1. A
  // wildcard as last member is already an open place, so nothing is offered to add another.
  if (!hasSteps && (system.isEmpty() || !system.op(system.opCount() - 1)->isWildcard())) {
    // An index equal to the number of members stands one past the last, which is the member about
    // to be added.
    if (ctx.selectedMember == system.opCount()) {
      // A new member is being typed in the input line.
      content +=
          html.buttonAlignedText("NEW_TERM_FIRST", PageColors(html).placeholder, true, false);
    } else {
      content += changeUnknownToHTML(system, html);
    }
  }
  // The model must have a root step even when nothing has been calculated yet; it is dereferenced
  // without a check.
  const Step& root = *model.step;
  content += stepToHTML(root, 0, false, root.subSteps.size() > 1, false, html);
  content += recommendationsToHTML(model, system, ctx);
  return html.css(content);
}

std::string problemToHTML(const Model& model, const Term& problem, const PageContext& ctx) {
  // A new document shows nothing until its first member is typed.
  if (problem.isEmpty() || problem.isSystemIsWildcard()) return "";
  const RenderContext render = ctx.render(model.unknown);
  const HTML html(render);
  std::string formula;
  if (model.modelHasSteps()) {
    // With steps the problem is the first line of a chain, so the equals sign only reserves its
    // space and the formula lines up with the results below.
    formula = toSVG(problem, std::nullopt, true, true,
                    styleOf(PageColors(html).formula, PageColors(html).high, kEqualPre, true,
                            std::nullopt),
                    render)
                  .html;
  } else {
    // The page is rebuilt while the input is typed, and nobody asked for its
    // values: they get a short budget, the input stays as typed after it.
    bool timedOut = false;
    // Declared outside the block because the sequence is still needed for drawing after the budget
    // has ended.
    TermPtr sequence;
    {
      const TimeLimit::Budget budget(ctx.engine.time, ctx.engine.time.pageBudget);
      EngineContext cx = model.context(ctx.engine);
      // The result is dereferenced below whether or not the time ran out, so a term has to come
      // back in both cases; timedOut only adds the notice.
      sequence = genCalcSequence(problem, true, cx, &timedOut);
    }
    // While the input is edited its members keep their own links and the
    // selected one is marked, so the formulas are drawn as without steps.
    formula = toSVG(*sequence, std::nullopt, true, false,
                    styleOf(PageColors(html).formula, PageColors(html).high, std::nullopt, true,
                            std::nullopt),
                    render)
                  .html;
    // The formula is still shown on a timeout, with the notice on a line of its own below it.
    if (timedOut) {
      return html.line(formula, 3, 0) + html.textLine("INFO_PAGE_TIMEOUT", true, "", false, 1, 0);
    }
  }
  return html.line(formula, 3, 0);
}

std::string changeUnknownToHTML(const Term& system, const HTML& html) {
  // The link carries the index the new member will get: with members 0 and 1 it is TS__2. This is
  // the same index modelToHTML compares with selectedMember.
  std::string link = "TS__";
  link += std::to_string(system.opCount());
  return html.line(HTML::button(PageColors(html).secondary, link,
                                html.context().texts.getText("NEW_TERM_SECOND")),
                   1, 0);
}

namespace {

// A system's own set stays empty while its members carry the codes (it is
// only marked erroneous by them), so the members' codes are collected too.
void collectCodes(const Term& t, std::set<std::string>& codes) {
  // Adds the codes to those already collected; the set drops duplicates, so a code found on
  // several members is reported once. Only systems are descended into, not the operands of a
  // member.
  if (t._errors) codes.insert(t._errors->codes.begin(), t._errors->codes.end());
  if (t.isSystem())
    for (const TermPtr& m : t._operands) collectCodes(*m, codes);
}

}  // namespace

// Shows either problems or buttons: once the model has an error set, no recommendation follows,
// even if none of its codes has a text here.
std::string recommendationsToHTML(const Model& model, const Term& system, const PageContext& ctx) {
  const RenderContext render = ctx.render(model.unknown);
  const HTML html(render);
  std::string out;
  if (const Ref<ErrorSet>& errors = model.errors) {
    // Works on a copy, so that collecting the members' codes leaves the model's own set unchanged.
    std::set<std::string> codes = errors->codes;
    if (const Term* last = model.getLastSystem()) collectCodes(*last, codes);
    static constexpr std::pair<std::string_view, std::string_view> kProblems[] = {
        {"PROBLEM_NO_LGS", "ERROR_NO_RECOMMENDATIONS_NO_LGS"},
        {"PROBLEM_LGS_UNDER_DETERMINED", "PROBLEM_LGS_UNDER_DETERMINED"},
        {"PROBLEM_LGS_OVER_DETERMINED", "PROBLEM_LGS_OVER_DETERMINED"},
    };
    // Messages appear in the order of the table, not of the set, and codes that are not listed are
    // passed over.
    for (const auto& [problemKey, textKey] : kProblems) {
      if (codes.count(std::string(problemKey)) > 0) {
        out += html.textLine(textKey, true, "", true, 1, 0);
      }
    }
    return out;
  }
  const RulePtr& recommendations = model.recommendations();
  if (!recommendations) return out;
  const bool firstIsEquation = !system.isEmpty() && system.first()->isEquation();
  for (const RulePtr& rule : recommendations->subRules) {
    const bool solve = rule->name == "SOLVE_EQ";
    // Solving is offered only if the first member is an equation; skipping the rule also skips its
    // sub rules.
    if (solve && !firstIsEquation) continue;
    std::vector<std::string> row{HTML::button(PageColors(html).recommendation,
                                              code("P", rule->name),
                                              recommendationText(rule->name, render))};
    // Another unknown can be chosen only for a single equation, and only if it yields at least one
    // variable.
    if (solve && system.opCount() == 1) {
      const std::vector<std::string> variables =
          system.first()->getAllVarsSorted(true, false, false, model.unknown);
      if (!variables.empty()) {
        const std::string id = randomElementId(ctx.engine.random);
        // Each variable brings its own leading underscore, so the first one completes the double
        // underscore after CU. Variables a and b with id 1234567 give CU__a_b__1234567.
        std::string link = "CU_";
        for (const std::string& variable : variables) {
          link += '_';
          link += variable;
        }
        link += "__";
        // The same id names the button and ends its link, so the link tells which element it came
        // from.
        link += id;
        row.push_back(html.indent(1));
        row.push_back(HTML::button(PageColors(html).secondary, id, link,
                                   render.texts.getText("CHANGE_UNKNOWN")));
      }
    }
    out += html.line(row, 2, 0);
    // Sub rules follow as indented lines below their rule, one level deep.
    for (const RulePtr& sub : rule->subRules) {
      out += html.buttonLine(code("P", sub->name), sub->name, PageColors(html).recommendation, 2, 2,
                             std::nullopt);
    }
  }
  return out;
}

// --- Step tree ------------------------------------------------------------------

std::string stepToHTML(const Step& step, int level, bool forEmail, bool hasSteps,
                       bool isNebenrechnung, const HTML& html) {
  const bool contextChange = step.contextChange;
  const bool show = step.show;
  // From the second level on, a side calculation or a context change switches to the auxiliary
  // colour. The result is handed down as isNebenrechnung, so everything nested below keeps it.
  const bool aux = level >= 2 && (isNebenrechnung || contextChange);
  const size_t count = step.subSteps.size();
  // An ordinary step leaves out its first and last term, so with only those two elements there is
  // nothing to unfold. A context change shows its terms in full, and one element is enough.
  const bool foldable = contextChange ? count > 0 : count > 2;
  std::string out;
  if (level >= 1) {
    if (forEmail) {
      out += html.stepEmail(step.choice, contextChange, 0, 0);
    } else {
      // Only a top-level step that starts at the very first term can be deleted.
      const bool deletable = level == 1 && step.startTermNr == 0;
      const std::optional<std::string_view> stepUnknown =
          step.unknown ? std::optional<std::string_view>(*step.unknown) : std::nullopt;
      out += html.step(step.choice, step.stepId, foldable, show, contextChange, deletable,
                       level <= 2 ? 3 : 0, 0, stepUnknown);
    }
  }
  // A closed step, or one with nothing to unfold, ends with its heading; this holds for e-mail as
  // well.
  if (level != 0 && !(show && foldable)) return out;

  const int terms = step.countTerms();
  const PageColors colors(html);
  const std::string& color = aux ? colors.aux : colors.formula;
  std::string body;
  int termNr = 0;
  for (const Step::Element& element : step.subSteps) {
    if (const TermPtr* term = std::get_if<TermPtr>(&element)) {
      // Terms are counted before the test below, so the ones left out still take a number.
      ++termNr;
      // In an ordinary step with four terms the second and third are drawn, with two none. A
      // context change draws all of them, except that the root leaves out its first, which
      // problemToHTML has already shown.
      const bool drawn =
          contextChange ? !(level == 0 && termNr == 1) : termNr >= 2 && termNr <= terms - 1;
      if (!drawn) continue;
      const int space = level == 0 ? (termNr == 1 ? 2 : 3) : 0;
      // The first term of a context change has nothing before it to equal, so its sign only
      // reserves the space.
      body += html.formulaLine(**term, std::nullopt, space, 0, color, colors.high, kEqualPre,
                               termNr == 1, std::nullopt);
    } else if (const StepPtr* sub = std::get_if<StepPtr>(&element)) {
      body += stepToHTML(**sub, level + 1, forEmail, hasSteps, aux, html);
    } else if (const std::string* info = std::get_if<std::string>(&element)) {
      // An info is a bare text key or a key with parameters, separated by double underscores.
      // INFO_TIME__12__3 gives the key INFO_TIME and the parameter 12; further parts are ignored.
      const size_t split = info->find("__");
      if (split == std::string::npos) {
        body += html.textLine(*info, true, "", true, 2, 0);
      } else {
        const std::string_view key = std::string_view(*info).substr(0, split);
        // Only these two keys are shown with a parameter; any other info that contains a separator
        // is left out of the page.
        if (key == "INFO_TIME" || key == "INFO_TIMEOUT") {
          std::string_view parameter = std::string_view(*info).substr(split + 2);
          // If no second separator follows, find returns npos and the rest is kept whole.
          parameter = parameter.substr(0, parameter.find("__"));
          body += html.textLine(key, true, parameter, true, 2, 0);
        }
      }
    }
  }
  // Each nested call indents its own body, so the indentation adds up with the depth; the root's
  // lines stay at the margin.
  out += level == 0 ? body : html.indentAll(body, 4);
  return out;
}

}  // namespace quillo
