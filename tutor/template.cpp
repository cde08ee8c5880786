/*
 * Reads exercise templates from a resource, checks them and fills them with random values.
 * getTemplates parses the resource once through xmlToTemplates, which keeps the templates that
 * checkProblem does not object to. genExerciseTextFromTemplate picks one of a topic and lets
 * instantiate fill a copy, so the list it draws from stays unchanged. Malformed parameters are
 * carried along in a list of their own, so that the check can name them and templateToXML can
 * write them back.
 */
#include "tutor/template.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>

#include "base/utf8.h"
#include "engine/rules/catalogue.h"
#include "storage/data_files.h"
#include "storage/io.h"

namespace quillo {
namespace {

std::optional<int> readInt(std::string_view text) {
  // from_chars accepts a minus sign but no plus sign, so a leading plus is removed first: "+5"
  // reads as 5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string> splitAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty pieces are kept: "a__3" gives "a", "" and "3", so a doubled separator changes the number
  // of parts.
  for (size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + 1)
    parts.emplace_back(text.substr(start, at - start));
  parts.emplace_back(text.substr(start));
  return parts;
}

bool isOperator(char32_t c) {
  return c == U'+' || c == U'-' || c == U'*' || c == U'/' || c == U'^' || c == U'±';
}

// The position of the name in the text from `from` on, letter case ignored.
size_t findIgnoringCase(std::string_view text, std::string_view name, size_t from) {
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  if (name.empty() || from > text.size()) return std::string_view::npos;
  auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                           name.begin(), name.end(), same);
  return found == text.end() ? std::string_view::npos : static_cast<size_t>(found - text.begin());
}

}  // namespace

std::optional<Parameter> Parameter::init(std::string_view text) {
  auto parts = splitAt(text, '_');
  // Exactly three parts are required, so a name cannot contain an underscore itself. "k_-2_3" is k
  // from -2 to 3.
  if (parts.size() != 3 || parts[0].empty()) return std::nullopt;
  auto von = readInt(parts[1]);
  auto bis = readInt(parts[2]);
  // An empty range would leave nothing to draw from.
  if (!von || !bis || *von > *bis) return std::nullopt;
  return Parameter{parts[0], *von, *bis};
}

std::string Parameter::toShortText() const {
  return name + "_" + std::to_string(von) + "_" + std::to_string(bis);
}

int Parameter::genRandomParameter(Random& random) const {
  // Both ends belong to the range: -2 to 3 spans 6 values. The sum is done in 64 bits because the
  // widest int range would overflow an int.
  int64_t span = static_cast<int64_t>(bis) - von + 1;
  return static_cast<int>(von + random.below(span));
}

std::string Parameter::getRandomFrom(std::string_view text, Random& random) {
  // Decoding first lets a character of several bytes be drawn whole.
  std::u32string chars = utf8::decode(text);
  if (chars.empty()) return {};
  return utf8::encode(chars[static_cast<size_t>(random.below(static_cast<int64_t>(chars.size())))]);
}

Template Template::xmlToTemplate(std::string_view content) {
  Template result;
  for (const Tag& tag : IO::readTags(content)) {
    if (tag.name == "text") {
      result.text = tag.content;
    } else if (tag.name == "topic") {
      result.topicText = tag.content;
    } else if (tag.name == "main") {
      result.mainRule = tag.content;
    } else if (tag.name == "pars") {
      // A second "pars" element replaces the first, so both lists are emptied together.
      result.parameters.clear();
      result.badParameters.clear();
      for (const std::string& text : IO::readTagContents(tag.content, "par")) {
        if (auto parameter = Parameter::init(text))
          result.parameters.push_back(*parameter);
        else
          result.badParameters.push_back(text);
      }
    } else if (tag.name == "rules") {
      result.rules = IO::readTagContents(tag.content, "rule");
    }
  }
  return result;
}

std::vector<Template> Template::xmlToTemplates(std::string_view text,
                                               std::vector<std::string>* rejected) {
  std::vector<Template> templates;
  for (const std::string& content : IO::readTagContents(text, "template")) {
    Template candidate = xmlToTemplate(content);
    if (auto problem = candidate.checkProblem()) {
      if (rejected) rejected->push_back(*problem + ":" + candidate.description());
    } else {
      templates.push_back(std::move(candidate));
    }
  }
  return templates;
}

std::optional<std::string> Template::checkProblem() const {
  if (mainRule.empty()) return "no main rule";
  if (!getRule(mainRule)) return "unknown main rule " + mainRule;
  // Empty rule names pass, as genExercise skips them.
  for (const std::string& rule : rules)
    if (!rule.empty() && !getRule(rule)) return "unknown rule " + rule;
  // Returns in its first pass, so only the first malformed parameter is reported.
  for (const std::string& bad : badParameters) return "malformed parameter " + bad;
  for (const Parameter& parameter : parameters)
    if (text.find(parameter.name) == std::string::npos)
      return "parameter " + parameter.name + " not in the text";

  std::u32string chars = utf8::decode(text);
  int open = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    // ± counts as an operator because instantiate turns it into a plus or a minus; "+±" is refused
    // like "+-".
    if (isOperator(c) && i + 1 < chars.size() && isOperator(chars[i + 1]))
      return "two operators in a row";
    if (c == U'#') {
      static const std::u32string kFunctions[] = {U"sq(", U"ln(", U"lg(", U"si(", U"co(", U"ta("};
      std::u32string name = chars.substr(i + 1, 3);
      // After # come three characters, the bracket included, and at least one more: "#sq(x"
      // passes, while "#sq(" at the end of the text is refused. The length is tested first, so a
      // short name is never looked up.
      if (chars.size() - i - 1 < 4 ||
          std::find(std::begin(kFunctions), std::end(kFunctions), name) == std::end(kFunctions))
        return "unknown function after #";
    }
    if (c == U'(') ++open;
    if (c == U')') --open;
  }
  if (open != 0) return "unbalanced brackets";
  return std::nullopt;
}

void Template::instantiate(Random& random) {
  std::string result = text;
  for (const Parameter& parameter : parameters) {
    // One value is drawn per parameter and used at all its places, so a k that occurs twice gets
    // the same number both times.
    std::string value = std::to_string(parameter.genRandomParameter(random));
    // The search resumes behind the inserted value, so the digits just written are not searched
    // again for the same name.
    for (size_t at = findIgnoringCase(result, parameter.name, 0); at != std::string::npos;
         at = findIgnoringCase(result, parameter.name, at + value.size()))
      result.replace(at, parameter.name.size(), value);
  }
  static const std::string kPlusMinus = "±";
  // Each ± draws its own sign. It is searched as a string because it takes two bytes in UTF-8, and
  // the one-byte sign put in its place lets the search go on at the next byte.
  for (size_t at = result.find(kPlusMinus); at != std::string::npos;
       at = result.find(kPlusMinus, at + 1))
    result.replace(at, kPlusMinus.size(), random.below(2) == 0 ? "+" : "-");
  // One letter serves every @ in the text. It goes in after the parameters, since a letter from a
  // to d could otherwise be taken for a parameter's name.
  std::string letter = Parameter::getRandomFrom("abcd", random);
  for (size_t at = result.find('@'); at != std::string::npos; at = result.find('@', at + 1))
    result.replace(at, 1, letter);
  concreteExercise = std::move(result);
}

std::optional<Template> Template::genExerciseTextFromTemplate(
    const std::vector<Template>& templates, std::string_view topic, Random& random) {
  std::vector<const Template*> candidates;
  for (const Template& candidate : templates)
    if (candidate.topicText == topic) candidates.push_back(&candidate);
  if (candidates.empty()) return std::nullopt;
  // This has to be a copy: instantiate writes into the template, and the list is shared by later
  // draws.
  Template chosen =
      *candidates[static_cast<size_t>(random.below(static_cast<int64_t>(candidates.size())))];
  chosen.instantiate(random);
  return chosen;
}

std::string Template::templateToXML() const {
  std::vector<std::string> pars;
  for (const Parameter& parameter : parameters) pars.push_back(parameter.toShortText());
  // Malformed parameters follow the good ones, so their original order among each other is not
  // kept. The filled-in text is not written at all.
  pars.insert(pars.end(), badParameters.begin(), badParameters.end());
  return "\n\t" + IO::genTag("text", text) + "\n\t" + IO::genTag("topic", topicText) + "\n" +
         IO::genTagList("pars", "par", pars, "\t") + "\n\t" + IO::genTag("main", mainRule) + "\n" +
         IO::genTagList("rules", "rule", rules, "\t");
}

const std::vector<Template>& getTemplates(const DataFiles& files) {
  static std::vector<Template> templates;
  static std::once_flag loaded;
  // call_once lets several threads ask at the same time; after a completed load the files argument
  // of later calls is ignored.
  std::call_once(loaded, [&] {
    auto text = files.loadResource("templates", "xml");
    IO::assertTrue(text.has_value(), "the templates resource is missing");
    // Returning here completes the load, so the list stays empty for later calls and drawExercise
    // finds no topic in it.
    if (!text) return;
    std::vector<std::string> rejected;
    templates = Template::xmlToTemplates(*text, &rejected);
    for (const std::string& problem : rejected)
      IO::assertTrue(false, "template skipped: " + problem);
  });
  return templates;
}

}  // namespace quillo
