// One document: the input as a system, the unknown, the tree of solution
// steps, the recommendations on offer and the errors of the input.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/term.h"

namespace quillo {

class Model;
using ModelPtr = std::unique_ptr<Model>;

class Model {
 public:
  TermPtr term;
  std::string unknown;
  StepPtr step;
  RulePtr recommendations;  // absent until first computed
  Ref<ErrorSet> errors;     // absent when the input is OK

  static ModelPtr initModel(TermPtr input);
  static ModelPtr initModel(TermPtr input, std::optional<std::string> unknownName);

  void modelChanged(std::optional<std::string> unknownName);
  void replaceTermAtIndex(int index, TermPtr member);
  void addTerm();
  void changeUnknown(std::string name);
  void checkMath();

  Term& getInitialSystem() const { return *term; }
  Term* getLastSystem() const;
  TermPtr getLastCleanSystem() const;
  bool isEmpty() const;
  bool modelHasSteps() const;
  bool isCalculate() const;
  bool isModelDrawable() const;
  std::string description() const;

  void genModelRecommendations();
  // Applies the rule of that name or short name; false when there is none.
  bool prop(std::string_view ruleName);
  void deleteStepFrom(std::string_view stepId);
  void deleteAllSteps();
  void fold(std::string_view stepId);

  // --- The solution page (defined in render/page.cpp) ----------------------
  // The complete page: problem, steps and recommendations.
  std::string modelToHTML() const;
  // The problem block; empty for a document without input.
  std::string problemToHTML(Term& problem) const;
  // The button that adds a member to the system.
  std::string changeUnknownToHTML(const Term& system) const;
  // The recommendation buttons, or the reasons why there are none.
  std::string recommendationsToHTML(const Term& system) const;
  // --- End of the solution page ---------------------------------------------

  std::string modelToXML() const;
  static ModelPtr modelFromXML(std::string_view content,
                               std::unordered_set<std::string>* duplicates);
};

}  // namespace quillo
