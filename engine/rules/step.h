// A node of the solution tree: a label, the successive forms of the term,
// nested steps and notification texts, in the order they were recorded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/random.h"
#include "engine/term/term.h"

namespace quillo {

class Step;
using StepPtr = std::unique_ptr<Step>;

class Step {
 public:
  // One element of the content: a term, a nested step or a text.
  using Element = std::variant<TermPtr, StepPtr, std::string>;

  std::string stepId;
  std::string choice;
  std::optional<std::string> unknown;
  bool show = false;
  bool contextChange = false;
  int32_t startTermNr = -1;
  std::vector<Element> subSteps;

  // The step's id is drawn from `random`.
  static StepPtr initStep(const Term& term, std::string choice, bool contextChange, bool show,
                          Random& random);
  // Appends a new nested step and returns it; a false context change is
  // decided here from the terms.
  Step* addStep(const Term& term, std::string choice, bool contextChange, bool show,
                int32_t startTermNr, Random& random);
  // Appends a copy unless the last element is an equal term.
  void addTerm(const Term& term);
  void addText(std::string text);

  bool hasSteps() const;
  Term* getFirstTerm() const;
  Term* getLastTerm() const;
  Step* getLastStep() const;
  static bool isSame(const Term& a, const Term* b);
  Step* findStep(std::string_view id);
  void deleteStepFrom(std::string_view id);
  void deleteAllSteps();
  static bool isNotification(const Element& element);
  void deleteNotifications();
  void cleanUpSteps(int depth);
  void setShowAttribute(int depth);
  int countTerms() const;
  int countSteps() const;
  std::string stepToString(int depth) const;
  std::string description() const { return stepToString(0); }
};

}  // namespace quillo
