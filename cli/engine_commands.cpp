// Engine commands of quillo: info, rules, recommend, apply, model, page.
#include "cli/engine_commands.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "app/world.h"
#include "base/text_utils.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/model.h"
#include "engine/rules/rule.h"
#include "render/formula.h"
#include "render/html.h"
#include "render/page.h"

namespace quillo::cli {

// Runs the engine's commands on a term or a key and prints the results. Commands that take a term
// read it with readOrReport, and those that need a document make a fresh Model from it. Language,
// text size and unknown live in World, shared by the whole process: chooseLanguage loads the
// stored preferences and then sets the language, and info, texts and page call it before they take
// texts from World. Wrong arguments end with 2 before a term is read, an unreadable term with 1.
bool chooseLanguage(const std::optional<std::string>& code, Io& io) {
  // The numbers are not consecutive: es is 4, and no code here maps to 3.
  static const std::map<std::string, int32_t> kLanguages = {
      {"de", 0}, {"en", 1}, {"fr", 2}, {"es", 4}};
  // Loaded first so that, without a code, getLanguage gives the stored choice.
  World::loadPreferences();
  int32_t language = World::getLanguage();
  if (code) {
    const auto found = kLanguages.find(*code);
    if (found == kLanguages.end()) {
      // The status is dropped here; callers return 2 themselves when they get false.
      usageError(io, "--lang takes de, en, fr or es");
      return false;
    }
    language = found->second;
  }
  World::setLanguage(language);
  return true;
}

namespace {

std::string join(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  // For "a" and "b" with ",", the first part finds out empty and goes in bare, the second adds
  // ",b".
  for (const std::string& p : parts) out += (out.empty() ? "" : separator) + p;
  return out;
}

// Up to 12 decimals, without a trailing point.
std::string number(double v) {
  std::string s = TextUtils::getDecimalString(v);
  // The point has to go before the test below: "-0." becomes "-0" and then "0". In the other order
  // the sign would stay.
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

// A null term means that the error is already on io.err, so callers just return 1.
TermPtr readOrReport(const std::string& text, Io& io) {
  ReadResult read = Term::readText(text);
  if (!read) io.err << "quillo: " << read.error << "\n";
  return read.term;
}

int infoCommand(const std::vector<std::string>& args, Io& io) {
  std::optional<std::string> text, lang;
  std::optional<double> x;
  bool operandsOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // After "--" each word counts as an operand, so a term may look like an option. A second "--"
    // is itself an operand.
    if (!operandsOnly && args[i] == "--") {
      operandsOnly = true;
    } else if (!operandsOnly && (args[i] == "--x" || args[i] == "--lang")) {
      if (i + 1 >= args.size()) return usageError(io, args[i] + " needs a value");
      const std::string& value = args[++i];
      // The index has moved on to the value, so the option's name is now at i - 1.
      if (args[i - 1] == "--lang") {
        lang = value;
        continue;
      }
      double v = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      // The whole word must be a number: for "2x" from_chars reads 2 without an error, and only
      // the end pointer shows that something is left.
      if (ec != std::errc() || end != value.data() + value.size()) {
        return usageError(io, "--x takes a number, not " + value);
      }
      x = v;
    } else if (!text) {
      text = args[i];
    } else {
      return usageError(io, "info takes one term");
    }
  }
  if (!text) return usageError(io, "info needs a term");
  if (!chooseLanguage(lang, io)) return 2;
  TermPtr term = readOrReport(*text, io);
  if (!term) return 1;
  const std::string unknown = term->determineUnknown();
  // Set for the checks and the output below and cleared at the end; there is no return in between
  // that would leave it set.
  World::setTempUnknown(unknown);
  const Fkt fkt = term->getXFktOfTerm(unknown);
  std::vector<std::string> vars = term->getAllVars();
  // Sorted so that the printed list does not depend on the order getAllVars gives.
  std::sort(vars.begin(), vars.end());
  // The errors are those the structural check finds and those of the
  // evaluation (an overflow, or a division by zero at the given x).
  TermPtr checked = term->copyTerm();
  checked->checkMathDeep(unknown);
  // A second copy, because the evaluation writes its value and errors into the term it runs on.
  // The original stays as read for the text and drawable lines.
  TermPtr evaluated = term->copyTerm();
  // Without --x, kErrorValue is passed in place of a number.
  evaluated->calculateTerm(x.value_or(kErrorValue), unknown);
  if (evaluated->isError()) checked->unionErrors(*evaluated);
  std::vector<std::string> codes;
  if (checked->_errors)
    codes.assign(checked->_errors->codes.begin(), checked->_errors->codes.end());
  const double v = evaluated->_value;
  // The order matters: a marked error wins over whatever _value holds, and both marker values are
  // caught before number() could print them as ordinary numbers.
  const std::string value = evaluated->isError() || v == kErrorValue ? "error"
                            : v == kNoValue                          ? "none"
                                                                     : number(v);
  io.out << "text: " << term->termToText() << "\n"
         << "unknown: " << unknown << "\n"
         << "type: " << fkt.type << "\n"
         << "grade: " << fkt.grade << "\n"
         << "vars: " << join(vars, ",") << "\n"
         << "errors: " << join(codes, ",") << "\n"
         << "message: " << checked->errorToString(World::texts()) << "\n"
         << "value: " << value << "\n"
         << "drawable: " << (term->isDrawable(unknown) ? "yes" : "no") << "\n";
  World::setTempUnknown(std::nullopt);
  return 0;
}

// An empty result means go on, with the operand filled in; otherwise it holds the exit status to
// return, the message being already printed. The command and what are used only for messages.
std::optional<int> readOperandAndLanguage(const std::vector<std::string>& args,
                                          const std::string& command, const std::string& what,
                                          Io& io, std::string& operand) {
  std::optional<std::string> found, lang;
  bool operandsOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!operandsOnly && args[i] == "--") {
      operandsOnly = true;
    } else if (!operandsOnly && args[i] == "--lang") {
      if (i + 1 >= args.size()) return usageError(io, "--lang needs a language code");
      lang = args[++i];
    } else if (!found) {
      found = args[i];
    } else {
      // Drops the article: "a key" has its space at 1, so substr(2) leaves "key". Without a space,
      // npos + 1 is 0 and the whole text stays.
      return usageError(io, command + " takes exactly one " + what.substr(what.find(' ') + 1));
    }
  }
  if (!found) return usageError(io, command + " needs " + what);
  if (!chooseLanguage(lang, io)) return 2;
  operand = *found;
  return std::nullopt;
}

int textsCommand(const std::vector<std::string>& args, Io& io) {
  std::string key;
  if (const std::optional<int> status = readOperandAndLanguage(args, "texts", "a key", io, key)) {
    return *status;
  }
  // Checked in the language just chosen, so a missing key ends with status 1 instead of printed
  // output.
  if (!World::texts().hasText(key)) {
    io.err << "quillo: no text for " << key << " in "
           << World::getLanguageCode().value_or("this language") << "\n";
    return 1;
  }
  io.out << HTML::links(World::texts().getText(key, true)) << "\n";
  return 0;
}

int rulesCommand(const std::vector<std::string>& args, Io& io) {
  if (!args.empty()) return usageError(io, "rules takes no arguments");
  // The catalogue as trees: every rule that is no other rule's sub-rule,
  // with everything below it.
  std::set<std::string> below;
  // The set must be complete before anything is printed, since a rule may be listed before the one
  // that has it as a sub-rule.
  for (const RulePtr& r : allRules())
    for (const RulePtr& sub : r->subRules) below.insert(sub->name);
  for (const RulePtr& r : allRules())
    if (!below.count(r->name)) io.out << r->description();
  io.out << "\n";
  return 0;
}

int recommendCommand(const std::vector<std::string>& args, Io& io) {
  if (args.size() != 1) return usageError(io, "recommend takes exactly one term");
  TermPtr term = readOrReport(args[0], io);
  if (!term) return 1;
  ModelPtr model = Model::initModel(World::engine(), term);
  // Prints two levels, the groups and their rules after a tab; anything deeper is not shown.
  for (const RulePtr& r : model->recommendations()->subRules) {
    io.out << r->name << "\n";
    for (const RulePtr& sub : r->subRules) io.out << "\t" << sub->name << "\n";
  }
  return 0;
}

int applyCommand(const std::vector<std::string>& args, Io& io) {
  if (args.size() < 2) return usageError(io, "apply takes a term and at least one rule");
  for (size_t i = 1; i < args.size(); ++i) {
    // All rule names are checked before the term is read, so a misspelt last rule gives a usage
    // error and no partial output.
    if (!getRule(args[i])) return usageError(io, "unknown rule " + args[i]);
  }
  TermPtr term = readOrReport(args[0], io);
  if (!term) return 1;
  ModelPtr model = Model::initModel(World::engine(), term);
  size_t bugs = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    // The rules run on one model, so each one works on the document as the rules before it left
    // it.
    model->prop(World::engine(), args[i]);
    bugs += World::getBugStoreCount();
  }
  io.out << model->step->stepToString(0) << "\n";
  // This may be null; the result line is then left empty, no members are listed and the status is
  // still 0.
  TermPtr result = model->getLastCleanSystem();
  io.out << "result: " << (result ? result->termToText() : "") << "\n";
  // A solved equation's members with the outcome of their check.
  for (const TermPtr& member : result ? result->getStandardTerms(false) : TermList{}) {
    if (!member->_eqProblem.empty()) {
      io.out << "member: " << member->termToText() << " " << member->_eqProblem << "\n";
    }
  }
  io.out << "bugs: " << bugs << "\n";
  return 0;
}

int modelCommand(const std::vector<std::string>& args, Io& io) {
  if (args.size() != 1) return usageError(io, "model takes exactly one term");
  TermPtr term = readOrReport(args[0], io);
  if (!term) return 1;
  io.out << Model::initModel(World::engine(), term)->modelToXML() << "\n";
  return 0;
}

namespace {

// The page refers to its fonts as "fonts/<file>", so they go next to it.
bool writePage(const std::string& page, const std::filesystem::path& file, Io& io) {
  {
    std::error_code made;
    // An error here is not looked at: if the folder is missing, opening the file fails and is
    // reported below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), made);
    std::ofstream out(file, std::ios::binary);
    out << page;
    if (!out) {
      io.err << "quillo: cannot write " << file.string() << "\n";
      return false;
    }
  }
  const std::optional<std::filesystem::path> resources = World::files().resourceDirectory();
  std::error_code ec;
  // With ec, a path that cannot be examined counts as no directory instead of throwing.
  if (!resources || !std::filesystem::is_directory(*resources / "fonts", ec)) {
    io.err << "quillo: no fonts among the resources\n";
    return false;
  }
  // For "out/page.xhtml" this is "out/fonts"; for a bare "page.xhtml" the parent is empty and
  // "fonts" lands in the working directory.
  const std::filesystem::path target = file.parent_path() / "fonts";
  // Without overwrite_existing, a second page written to the same folder would fail on the fonts
  // already there.
  std::filesystem::copy(
      *resources / "fonts", target,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
      ec);
  if (ec) {
    io.err << "quillo: cannot copy the fonts to " << target.string() << ": " << ec.message()
           << "\n";
    return false;
  }
  return true;
}

}  // namespace

int pageCommand(const std::vector<std::string>& args, Io& io) {
  std::optional<std::string> text, lang, out;
  std::optional<int> size;
  bool tablet = false;
  std::vector<std::string> rules;
  bool operandsOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only words that begin with two dashes count as options, so a term such as -x needs no "--"
    // before it.
    const bool option = !operandsOnly && a.size() > 1 && a.compare(0, 2, "--") == 0;
    if (option && a == "--") {
      operandsOnly = true;
    } else if (option && a == "--tablet") {
      tablet = true;
    } else if (option && (a == "--lang" || a == "--size" || a == "--out")) {
      if (i + 1 >= args.size()) return usageError(io, a + " needs a value");
      const std::string& value = args[++i];
      if (a == "--lang") {
        lang = value;
      } else if (a == "--out") {
        out = value;
      } else {
        int index = -1;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
        // Both "4a", which leaves a rest, and "5", which is out of range, are refused.
        if (ec != std::errc() || end != value.data() + value.size() || index < 0 || index > 4) {
          return usageError(io, "--size takes 0 to 4, not " + value);
        }
        size = index;
      }
    } else if (option) {
      return usageError(io, "unknown option " + a);
    } else if (!text) {
      text = a;
    } else {
      // The first operand is the term, later ones are rules. Checking them here stops a wrong name
      // before preferences are touched.
      if (!getRule(a)) return usageError(io, "unknown rule " + a);
      rules.push_back(a);
    }
  }
  if (!text) return usageError(io, "page needs a term");
  // The size is for this page only. Choosing it by index stores the
  // preferences, so they are put back as they were loaded.
  std::optional<float> chosen;
  if (size) {
    World::loadPreferences();
    const float stored = World::getFTextSizeWithoutFactor();
    World::setFTextSizeByIndex(*size);
    chosen = World::getFTextSizeWithoutFactor();
    World::setFTextSize(stored);
    World::storePreferences();
  }
  if (!chooseLanguage(lang, io)) return 2;
  // Set only now because chooseLanguage has loaded the preferences again, and not stored, so the
  // chosen size stays out of them.
  if (chosen) World::setFTextSize(*chosen);
  if (tablet) {
    // The device is read from the environment; the caller's stays as it was.
    const char* before = std::getenv("QUILLO_TABLET");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    setenv("QUILLO_TABLET", "1", 1);
    World::initDeviceSizes();
    if (saved) {
      setenv("QUILLO_TABLET", saved->c_str(), 1);
    } else {
      unsetenv("QUILLO_TABLET");
    }
  } else {
    World::initDeviceSizes();
  }
  TermPtr term = readOrReport(*text, io);
  if (!term) return 1;
  ModelPtr model = Model::initModel(World::engine(), term);
  for (const std::string& rule : rules) model->prop(World::engine(), rule);
  const std::string page = modelToHTML(*model, PageContext{World::display(), World::texts(),
                                                           World::engine(), World::getTermIndex()});
  // The file comes first: if the page or its fonts cannot be written, nothing goes to io.out.
  if (out && !writePage(page, *out, io)) return 1;
  io.out << page << "\n";
  return 0;
}

int svgCommand(const std::vector<std::string>& args, Io& io) {
  if (args.size() != 1) return usageError(io, "svg takes exactly one term");
  TermPtr term = readOrReport(args[0], io);
  if (!term) return 1;
  const RenderContext ctx{World::display(), World::texts(), World::getUnknown(),
                          World::getDecimals()};
  io.out << toSVG(*term, std::nullopt, false, true, LayoutStyle{"#000000", "#FF4826"}, ctx).html
         << "\n";
  return 0;
}

}  // namespace quillo::cli
