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

// The front end's screens, as the workspace drives them. Empty functions do
// nothing, as long as no front end has set them.
struct ModelHooks {
  // Draw the current document's page again (modelToHTML of render/page.h,
  // the graph button after isModelDrawable()).
  std::function<void()> refreshPage;
  // Show World::getInputLineTerm() in the input line.
  std::function<void()> refreshInputLine;
  std::function<void()> hideKeyboard;
  std::function<void()> showKeyboard;
  // A notice of the texts by key; `link`, when not empty, is what its action
  // button opens.
  std::function<void(const std::string& key, const std::string& link)> showNotice;
  // Open a link outside the page, such as a mailto: link.
  std::function<void(const std::string& url)> openUrl;
};

class Model {
 public:
  TermPtr term;
  std::string unknown;
  StepPtr step;
  RulePtr recommendations;  // absent until first computed
  Ref<ErrorSet> errors;     // absent when the input is OK

  static ModelPtr initModel(TermPtr input);
  static ModelPtr initModel(TermPtr input, std::optional<std::string> unknownName);
  static void setHooks(ModelHooks hooks);
  static const ModelHooks& getHooks();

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

  std::string modelToXML() const;
  static ModelPtr modelFromXML(std::string_view content,
                               std::unordered_set<std::string>* duplicates);
  // Adds a document of the signed text to the workspace; false when the text
  // fails its check.
  static bool addModelFromMail(std::string_view signedText);
};

}  // namespace quillo
