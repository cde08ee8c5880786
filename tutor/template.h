// Exercise templates: an exercise text in the input syntax with named integer parameters and
// wildcards, the rules that prepare it and the rule that solves it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/random.h"

namespace quillo {

class DataFiles;

// One integer parameter, written "name_von_bis".
struct Parameter {
  std::string name;
  int von = 0;
  int bis = 0;

  // None unless the text is three parts joined by "_", the last two integers with von <= bis.
  static std::optional<Parameter> init(std::string_view text);
  std::string toShortText() const;
  // von <= value <= bis, uniformly.
  int genRandomParameter(Random& random) const;
  // One character (code point) of the text, uniformly; empty for an empty text.
  static std::string getRandomFrom(std::string_view text, Random& random);

  bool operator==(const Parameter&) const = default;
};

struct Template {
  std::string text;
  std::string topicText;
  std::vector<Parameter> parameters;
  std::string mainRule;
  std::vector<std::string> rules;
  std::string concreteExercise;
  // "par" elements that are no parameter; a template with any fails the check.
  std::vector<std::string> badParameters;

  // Every top-level "template" element of the text; those the check rejects are left out and
  // their reasons, with the template's description, appended to `rejected` when given.
  static std::vector<Template> xmlToTemplates(std::string_view text,
                                              std::vector<std::string>* rejected = nullptr);
  // A template from the children of one "template" element; later children of one name win.
  static Template xmlToTemplate(std::string_view content);

  // Why the template cannot be used, or none when it can.
  std::optional<std::string> checkProblem() const;
  bool checkTemplate() const { return !checkProblem(); }

  // A template of that topic, chosen uniformly, with its parameters and wildcards filled in
  // `concreteExercise`; none when the topic has no template.
  static std::optional<Template> genExerciseTextFromTemplate(const std::vector<Template>& templates,
                                                             std::string_view topic,
                                                             Random& random);
  // Fills `concreteExercise` from this template's text.
  void instantiate(Random& random);

  std::string templateToXML() const;
  std::string description() const { return templateToXML(); }
};

// The templates of the resource "templates.xml", loaded on first use and kept; a rejected
// template goes to the log.
const std::vector<Template>& getTemplates(const DataFiles& files);

}  // namespace quillo
