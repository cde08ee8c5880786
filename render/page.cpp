// The solution page of a document: its problem, the step tree and the
// recommendation buttons, assembled from the building blocks of HTML.
#include "app/world.h"
#include "engine/rules/model.h"
#include "engine/rules/step.h"
#include "render/html.h"
#include "storage/texts.h"

namespace quillo {

namespace {

const std::string kFormulaColor = "#000000";
const std::string kAuxColor = "#888888";
const std::string kHighColor = "#FF4826";
constexpr std::string_view kRecommendationColor = "#20A0FF";
constexpr std::string_view kSecondaryColor = "#888888";
constexpr std::string_view kPlaceholderColor = "#1878C0";
const std::optional<std::string> kEqualPre = "= ";

std::string code(std::string_view action, std::string_view field) {
  std::string out(action);
  out += "__";
  out += field;
  return out;
}

// A fresh element id for every page, so that the web view never anchors at a
// button of an earlier page.
std::string randomElementId() {
  return std::to_string(1000000 + World::engine().random.below(8999997));
}

// The label of a recommendation; those that name the unknown get the
// current one.
std::string recommendationText(std::string_view name) {
  std::string label = Text::getText(name);
  if (name == "CURVE_SKETCHING" || name == "SOLVE_EQ") {
    label = HTML::fill(label, {World::getUnknown()});
  }
  return label;
}

}  // namespace

// --- Formula lines ----------------------------------------------------------------

std::string HTML::formulaLine(Term& term, const std::optional<std::string>& link, int space,
                              int indent, const std::string& color, const std::string& highColor,
                              const std::optional<std::string>& preText, bool isPreSpace,
                              const std::optional<std::string>& postText) {
  return line(term.toSVG(link, false, true, color, highColor, preText, isPreSpace, postText), space,
              indent);
}

std::string HTML::tutorChoiceLine(Term& term, std::string_view letter, std::string_view link,
                                  const std::string& color, int space, int indent) {
  std::string choice = "<div style='display:inline-block'>";
  choice += fixButton(color, link, letter);
  choice += "</div>";
  std::string formula = "<div style='display:inline-block;vertical-align:middle;'>";
  formula +=
      term.toSVG(std::string(link), true, true, color, color, std::nullopt, false, std::nullopt);
  formula += "</div>";
  return line(std::vector<std::string>{std::move(choice), HTML::indent(1), std::move(formula)},
              space, indent);
}

// --- Document -------------------------------------------------------------------

std::string Model::modelToHTML() const {
  const Term& system = getInitialSystem();
  std::string content;
  TermPtr problem = system.copyTerm();
  content += problemToHTML(*problem);
  const bool hasSteps = modelHasSteps();
  if (!hasSteps && (system.isEmpty() || !system.op(system.opCount() - 1)->isWildcard())) {
    if (World::getTermIndex() == system.opCount()) {
      // A new member is being typed in the input line.
      content += HTML::buttonAlignedText("NEW_TERM_FIRST", kPlaceholderColor, true, false);
    } else {
      content += changeUnknownToHTML(system);
    }
  }
  content += step->stepToHTML(0, false, step->subSteps.size() > 1, false);
  content += recommendationsToHTML(system);
  return HTML::css(content);
}

std::string Model::problemToHTML(Term& problem) const {
  // A new document shows nothing until its first member is typed.
  if (problem.isEmpty() || problem.isSystemIsWildcard()) return "";
  std::string formula;
  if (modelHasSteps()) {
    formula = problem.toSVG(std::nullopt, true, true, kFormulaColor, kHighColor, kEqualPre, true,
                            std::nullopt);
  } else {
    // The page is rebuilt while the input is typed, and nobody asked for its
    // values: they get a short budget, the input stays as typed after it.
    bool timedOut = false;
    TermPtr sequence;
    {
      const World::Budget budget(World::getPageBudget());
      EngineContext cx = context(World::engine());
      sequence = genCalcSequence(problem, true, cx, &timedOut);
    }
    // While the input is edited its members keep their own links and the
    // selected one is marked, so the formulas are drawn as without steps.
    formula = sequence->toSVG(std::nullopt, true, false, kFormulaColor, kHighColor, std::nullopt,
                              true, std::nullopt);
    if (timedOut) {
      return HTML::line(formula, 3, 0) + HTML::textLine("INFO_PAGE_TIMEOUT", true, "", false, 1, 0);
    }
  }
  return HTML::line(formula, 3, 0);
}

std::string Model::changeUnknownToHTML(const Term& system) const {
  std::string link = "TS__";
  link += std::to_string(system.opCount());
  return HTML::line(HTML::button(kSecondaryColor, link, Text::getText("NEW_TERM_SECOND")), 1, 0);
}

std::string Model::recommendationsToHTML(const Term& system) const {
  std::string out;
  if (errors) {
    static constexpr std::pair<std::string_view, std::string_view> kProblems[] = {
        {"PROBLEM_NO_LGS", "ERROR_NO_RECOMMENDATIONS_NO_LGS"},
        {"PROBLEM_LGS_UNDER_DETERMINED", "PROBLEM_LGS_UNDER_DETERMINED"},
        {"PROBLEM_LGS_OVER_DETERMINED", "PROBLEM_LGS_OVER_DETERMINED"},
    };
    for (const auto& [problemKey, textKey] : kProblems) {
      if (errors->codes.count(std::string(problemKey)) > 0) {
        out += HTML::textLine(textKey, true, "", true, 1, 0);
      }
    }
    return out;
  }
  if (!recommendations) return out;
  const bool firstIsEquation = !system.isEmpty() && system.first()->isEquation();
  for (const RulePtr& rule : recommendations->subRules) {
    const bool solve = rule->name == "SOLVE_EQ";
    if (solve && !firstIsEquation) continue;
    std::vector<std::string> row{
        HTML::button(kRecommendationColor, code("P", rule->name), recommendationText(rule->name))};
    if (solve && system.opCount() == 1) {
      const std::vector<std::string> variables =
          system.first()->getAllVarsSorted(true, false, false, unknown);
      if (!variables.empty()) {
        const std::string id = randomElementId();
        std::string link = "CU_";
        for (const std::string& variable : variables) {
          link += '_';
          link += variable;
        }
        link += "__";
        link += id;
        row.push_back(HTML::indent(1));
        row.push_back(HTML::button(kSecondaryColor, id, link, Text::getText("CHANGE_UNKNOWN")));
      }
    }
    out += HTML::line(row, 2, 0);
    for (const RulePtr& sub : rule->subRules) {
      out += HTML::buttonLine(code("P", sub->name), sub->name, kRecommendationColor, 2, 2,
                              std::nullopt);
    }
  }
  return out;
}

// --- Step tree ------------------------------------------------------------------

std::string Step::stepToHTML(int level, bool forEmail, bool hasSteps, bool isNebenrechnung) const {
  const bool aux = level >= 2 && (isNebenrechnung || contextChange);
  const size_t count = subSteps.size();
  const bool foldable = contextChange ? count > 0 : count > 2;
  std::string out;
  if (level >= 1) {
    if (forEmail) {
      out += HTML::stepEmail(choice, contextChange, 0, 0);
    } else {
      const bool deletable = level == 1 && startTermNr == 0;
      const std::optional<std::string_view> stepUnknown =
          unknown ? std::optional<std::string_view>(*unknown) : std::nullopt;
      out += HTML::step(choice, stepId, foldable, show, contextChange, deletable,
                        level <= 2 ? 3 : 0, 0, stepUnknown);
    }
  }
  if (level != 0 && !(show && foldable)) return out;

  const int terms = countTerms();
  const std::string& color = aux ? kAuxColor : kFormulaColor;
  std::string body;
  int termNr = 0;
  for (const Element& element : subSteps) {
    if (const TermPtr* term = std::get_if<TermPtr>(&element)) {
      ++termNr;
      const bool drawn =
          contextChange ? !(level == 0 && termNr == 1) : termNr >= 2 && termNr <= terms - 1;
      if (!drawn) continue;
      const int space = level == 0 ? (termNr == 1 ? 2 : 3) : 0;
      body += HTML::formulaLine(**term, std::nullopt, space, 0, color, kHighColor, kEqualPre,
                                termNr == 1, std::nullopt);
    } else if (const StepPtr* sub = std::get_if<StepPtr>(&element)) {
      body += (*sub)->stepToHTML(level + 1, forEmail, hasSteps, aux);
    } else if (const std::string* info = std::get_if<std::string>(&element)) {
      const size_t split = info->find("__");
      if (split == std::string::npos) {
        body += HTML::textLine(*info, true, "", true, 2, 0);
      } else {
        const std::string_view key = std::string_view(*info).substr(0, split);
        if (key == "INFO_TIME" || key == "INFO_TIMEOUT") {
          std::string_view parameter = std::string_view(*info).substr(split + 2);
          parameter = parameter.substr(0, parameter.find("__"));
          body += HTML::textLine(key, true, parameter, true, 2, 0);
        }
      }
    }
  }
  out += level == 0 ? body : HTML::indentAll(body, 4);
  return out;
}

}  // namespace quillo
