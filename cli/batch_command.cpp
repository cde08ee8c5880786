// Each line gets a document of its own, built and computed as `quillo apply` does, and
// the same random seed, so that its output does not depend on the lines before it.
#include "cli/batch_command.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "app/world.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/model.h"

namespace quillo::cli {

namespace {

using Json = nlohmann::ordered_json;

// The self-check's sample points and the step ids come from here.
constexpr uint32_t kLineSeed = 1;

struct Line {
  std::string text;
  std::vector<std::string> rules;
};

// The reason when the line is not TEXT<TAB>RULE[ RULE...] with known rules (the rules
// may also be parted by tabs).
std::optional<std::string> splitLine(const std::string& raw, Line& line) {
  // The text is set before the checks, so that a refused line can still be reported with its
  // input.
  const size_t tab = raw.find('\t');
  line.text = raw.substr(0, tab);
  if (raw.empty()) return "an empty line";
  if (tab == std::string::npos) return "no tab between the text and the rules";
  size_t at = tab + 1;
  while (at < raw.size()) {
    // Two separators in a row give end == at and add no rule; the min turns a missing separator
    // into the end of the line, which ends the loop.
    const size_t end = std::min(raw.find_first_of(" \t", at), raw.size());
    if (end > at) line.rules.push_back(raw.substr(at, end - at));
    at = end + 1;
  }
  if (line.rules.empty()) return "no rule after the tab";
  // The book the document will apply them from.
  const Engine& engine = World::engine();
  const RuleBook& book = engine.rules ? *engine.rules : ruleCatalogue();
  // All names are checked before the document is built, so a line with one unknown rule applies
  // none of them.
  for (const std::string& rule : line.rules) {
    if (!book.getRule(rule)) return "unknown rule " + rule;
  }
  return std::nullopt;
}

// Counts steps at every depth, leaving out the terms and texts between them: a step holding two
// plain steps adds 3.
int countSteps(const Step& step) {
  int n = 0;
  for (const Step::Element& e : step.subSteps) {
    if (const StepPtr* s = std::get_if<StepPtr>(&e)) n += 1 + countSteps(**s);
  }
  return n;
}

// Only the last element of the root is looked at, so the result has to be read before another rule
// is applied.
bool timedOut(const Step& root) {
  if (root.subSteps.empty()) return false;
  const std::string* text = std::get_if<std::string>(&root.subSteps.back());
  return text && text->starts_with("INFO_TIMEOUT__");
}

// The outcome of one pass over a line's rules: bugs is the sum over the rules, and timeout stays
// set once one rule has run out of time.
struct Run {
  ModelPtr model;
  size_t bugs = 0;
  bool timeout = false;
  double micros = 0;
};

// Reading, the document and the rules: what is timed.
std::optional<Run> runLine(const Line& line, std::string& error) {
  // The engine is shared by all lines and repetitions; seeding it here, ahead of the clock, starts
  // each run from the same random state.
  Engine& engine = World::engine();
  engine.random.seed(kLineSeed);
  Run run;
  const auto start = std::chrono::steady_clock::now();
  ReadResult read = Term::readText(line.text);
  if (!read) {
    error = read.error;
    return std::nullopt;
  }
  run.model = Model::initModel(engine, read.term);
  for (const std::string& rule : line.rules) {
    run.model->prop(engine, rule);
    // Each application starts a new store.
    run.bugs += engine.bugs.count();
    run.timeout = run.timeout || timedOut(*run.model->step);
  }
  run.micros =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  return run;
}

// One JSON object for each member or branch of the result; no result gives an empty list.
Json members(Term* system) {
  Json list = Json::array();
  if (!system) return list;
  auto add = [&list](Term& member, const Term& outer) {
    // The set drops codes that member and outer share and puts the rest in sorted order; for a
    // single term both are the same object.
    std::set<std::string> found;
    for (const Term* t : {static_cast<const Term*>(&member), &outer})
      if (t->_errors) found.insert(t->_errors->codes.begin(), t->_errors->codes.end());
    Json codes = Json::array();
    for (const std::string& code : found) codes.push_back(code);
    list.push_back({{"text", member.termToText()},
                    {"problem", member._eqProblem.empty() ? Json() : Json(member._eqProblem)},
                    {"errors", std::move(codes)}});
  };
  // The branches of a solution are members too: x=0_(x1=1_x2=-1) has three.
  // They carry the codes of the member they split from (not linear).
  if (!system->isSystem()) add(*system, *system);
  for (const TermPtr& member : system->isSystem() ? system->_operands : TermList{}) {
    if (member->isWildcard()) continue;
    for (const TermPtr& branch : member->getStandardTerms(false)) add(*branch, *member);
  }
  return list;
}

// Sets failed on an error but does not reset it, so one flag can gather the outcome of a whole
// input.
Json lineResult(const std::string& raw, int reps, bool& failed) {
  Line line;
  std::string error;
  std::optional<Run> first;
  if (std::optional<std::string> reason = splitLine(raw, line)) {
    error = *reason;
  } else {
    first = runLine(line, error);
  }
  if (!first) {
    failed = true;
    return {{"input", line.text}, {"error", error}};
  }
  double best = first->micros;
  // Repetitions serve the timing alone: the fastest time is kept, while result, steps, bugs and
  // timeout come from the first run.
  for (int i = 1; i < reps; ++i) {
    if (std::optional<Run> again = runLine(line, error)) best = std::min(best, again->micros);
  }
  const TermPtr result = first->model->getLastCleanSystem();
  // The ordered JSON type keeps the keys as written here. Adding 0.5 before the cast rounds to
  // whole microseconds: 12.6 becomes 13.
  return {{"input", line.text},
          {"rules", line.rules},
          {"result", result ? result->termToText() : ""},
          {"members", members(result.get())},
          {"steps", countSteps(*first->model->step)},
          {"bugs", first->bugs},
          {"timeout", first->timeout},
          {"us", static_cast<int64_t>(best + 0.5)}};
}

}  // namespace

int batchCommand(const std::vector<std::string>& args, Io& io) {
  int reps = 1;
  std::optional<std::string> file;
  bool operandsOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // After "--" each word counts as a file name, so a file called --reps can be read.
    if (!operandsOnly && args[i] == "--") {
      operandsOnly = true;
    } else if (!operandsOnly && args[i] == "--reps") {
      if (i + 1 >= args.size()) return usageError(io, "--reps needs a number");
      const std::string& value = args[++i];
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), reps);
      // from_chars stops at the first character that does not fit, so comparing end refuses 3x; 0
      // and negative numbers fail the last test.
      if (ec != std::errc() || end != value.data() + value.size() || reps < 1) {
        return usageError(io, "--reps takes a whole number from 1, not " + value);
      }
    } else if (!file) {
      file = args[i];
    } else {
      return usageError(io, "batch takes at most one file");
    }
  }
  std::ifstream opened;
  std::istream* in = &io.in;
  if (file && *file != "-") {
    opened.open(*file, std::ios::binary);
    if (!opened) {
      io.err << "quillo: cannot read " << *file << "\n";
      return 1;
    }
    in = &opened;
  }
  bool failed = false;
  for (std::string raw; std::getline(*in, raw);) {
    // Input with CRLF line ends leaves a carriage return that would otherwise become part of the
    // last rule's name.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Without the replace handler, dump throws on invalid UTF-8, which the echoed input may hold.
    // The flush hands over each result before the next line is computed.
    io.out << lineResult(raw, reps, failed).dump(-1, ' ', false, Json::error_handler_t::replace)
           << "\n"
           << std::flush;
  }
  // The end of the input also stops getline, but only a real read error sets bad.
  if (in->bad()) {
    io.err << "quillo: reading " << (file ? *file : std::string("standard input")) << " failed\n";
    return 1;
  }
  // A line with an error does not stop the batch; it shows in the exit status once the other lines
  // are done.
  return failed ? 1 : 0;
}

}  // namespace quillo::cli
