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

// How many term nodes the steps of one computation may record. A long input
// would otherwise keep a full copy of itself per merge: a 10 000-character
// sum grew to gigabytes. Past the limit the driver records no more steps;
// the result is still computed and recorded.
struct RecordBudget {
  size_t limit = 0;
  size_t used = 0;
  bool exceeded() const { return used >= limit; }
};

class Step {
 public:
  // One element of the content: a term, a nested step or a text.
  using Element = std::variant<TermPtr, StepPtr, std::string>;

#ifndef QUILLO_CHECKED_REFS
  // Steps come and go with every rule that applies, as terms do.
  static void* operator new(std::size_t size) {
    return list_pool::allocate(size);
  }
  static void operator delete(void* p, std::size_t size) noexcept {
    list_pool::deallocate(p, size);
  }
#endif

  std::string stepId;
  std::string choice;
  std::optional<std::string> unknown;
  bool show = false;
  bool contextChange = false;
  int32_t startTermNr = -1;
  PooledVector<Element> subSteps;
  // Shared by the steps added under this one; absent means unbounded.
  std::shared_ptr<RecordBudget> budget;

  // The step's id is drawn from `random`.
  static StepPtr initStep(const Term& term, std::string choice, bool contextChange, bool show,
                          Random& random);
  // Appends a new nested step and returns it; a false context change is
  // decided here from the terms.
  Step* addStep(const Term& term, std::string choice, bool contextChange, bool show,
                int32_t startTermNr, Random& random);
  // The same, starting from a form recorded already: recorded forms are not
  // changed afterwards, so the new step shares it instead of a copy.
  Step* addStep(const TermPtr& recorded, std::string choice, bool contextChange, bool show,
                int32_t startTermNr, Random& random);
  // Appends a copy unless the last element is an equal term.
  void addTerm(const Term& term);
  void addText(std::string text);
  // False once the budget is spent: nothing more should be recorded here.
  bool canRecord() const {
    return !budget || !budget->exceeded();
  }

  bool hasSteps() const;
  Term* getFirstTerm() const;
  Term* getLastTerm() const;
  TermPtr getLastTermRef() const;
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
  std::string description() const {
    return stepToString(0);
  }

 private:
  static StepPtr startStep(TermPtr first, std::string choice, bool contextChange, bool show,
                           Random& random);
  Step* addStepWith(const Term& term, const TermPtr& recorded, std::string choice,
                    bool contextChange, bool show, int32_t startTermNr, Random& random);
};

}  // namespace quillo
