// One document: the input as a system, the unknown, the tree of solution
// steps, the recommendations on offer and the errors of the input.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "engine/analysis/plot.h"
#include "engine/rules/context.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/term.h"

namespace quillo {

class Model;
using ModelPtr = std::unique_ptr<Model>;

// A document computes with its own unknown and the engine it is given: its
// settings, clock, bug store and random source, and its rule book (the
// catalogue when the engine has none).
class Model {
 public:
  TermPtr term;
  std::string unknown;
  StepPtr step;
  Ref<ErrorSet> errors;  // absent when the input is OK

  static ModelPtr initModel(Engine& engine, TermPtr input);
  static ModelPtr initModel(Engine& engine, TermPtr input, std::optional<std::string> unknownName);

  // Derives the document from its input (derive) and searches its recommendations.
  void modelChanged(Engine& engine, std::optional<std::string> unknownName);
  // The trivial pass, the system, the unknown, the check and a new root step.
  void derive(Engine& engine, std::optional<std::string> unknownName);
  void replaceTermAtIndex(Engine& engine, int index, TermPtr member);
  void addTerm();
  void changeUnknown(Engine& engine, std::string name);
  void checkMath();

  Term& getInitialSystem() const { return *term; }
  Term* getLastSystem() const;
  TermPtr getLastCleanSystem() const;
  bool isEmpty() const;
  bool modelHasSteps() const;
  bool isCalculate() const;
  bool isModelDrawable() const;
  // The plot of a copy of the input between the bounds; the fast mode samples
  // evenly between them. Raises TimeoutError past the time limit.
  Plot getModelGraph(Engine& engine, double left, double right, bool isFast) const;
  std::string description() const;

  // The offered rules. A change of the document leaves the search to the first reader
  // (most computations are never shown); absent for a stored document until it is shown.
  const RulePtr& recommendations() const;
  void setRecommendations(RulePtr offered);
  // Searches them now.
  void genModelRecommendations(Engine& engine);
  // Applies the rule of that name or short name; false when there is none, or
  // when the input is in error and nothing is applied.
  bool prop(Engine& engine, std::string_view ruleName);
  void deleteStepFrom(Engine& engine, std::string_view stepId);
  void deleteAllSteps(Engine& engine);
  void fold(std::string_view stepId);

  std::string modelToXML() const;
  // A stored document, its recommendations absent until it is shown.
  static ModelPtr modelFromXML(Engine& engine, std::string_view content,
                               std::unordered_set<std::string>* duplicates);
  // The context of one computation on this document.
  EngineContext context(Engine& engine) const;

 private:
  enum class Search { None, Fresh, FromMemo };
  // FromMemo searches with the answers the computation before it kept.
  void searchLater(Engine& engine, Search kind);
  void search(Engine& engine, Search kind) const;

  mutable RulePtr recommendations_;
  // The search a reader still has to run, with the engine of the change.
  mutable Search pending_ = Search::None;
  mutable Engine* searchEngine_ = nullptr;
};

// The calculation sequence of an input system for the head of its page, or
// a copy of the input when no sequence applies. A sequence that ran out of
// time gives a copy of the input as typed, with `timedOut` set when given.
TermPtr genCalcSequence(const Term& input, bool full, EngineContext& cx, bool* timedOut = nullptr);

}  // namespace quillo
