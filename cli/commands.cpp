// Subcommands of quillo. Each prints exactly the documented lines so that
// scripts can rely on them; errors go to stderr.
#include "cli/commands.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>

#include "app/app_state.h"
#include "app/world.h"
#include "cli/arguments.h"
#include "cli/batch_command.h"
#include "cli/engine_commands.h"
#include "cli/exercise_command.h"
#include "cli/keys_command.h"
#include "cli/open_command.h"
#include "cli/plot_command.h"
#include "cli/solve_command.h"
#include "engine/term/term.h"
#include "storage/io.h"

namespace quillo {

using cli::ArgumentLine;
using cli::Io;
using cli::Option;
using cli::OptionSpec;

namespace {

// Turns a command line into one run of a command and an exit status. runCli has the words sorted
// into options and operands, answers help and version at once, and looks the first operand up in
// the table that commands() builds. It checks the options against those the command accepts,
// applies the data directory to the shared application state, and hands the rest over in a fixed
// order: options with their values, an optional "--", then operands. The small term commands share
// termCommand, which reads one term and prints one line.
constexpr const char* kUsage =
    "usage: quillo COMMAND [ARGS] [OPTIONS]\n"
    "\n"
    "Options may stand anywhere on the line, as --name VALUE or --name=VALUE;\n"
    "\"--\" ends them, so that a term such as -h after it is read as a term.\n"
    "\n"
    "commands:\n"
    "  prompt            read terms line by line and show how they are read\n"
    "  text TEXT         the term's text as the writer writes it\n"
    "  tokens TEXT       the term's token list, tokens separated by one space\n"
    "  describe TEXT     the term's debugging description\n"
    "  signed TEXT       the term's text with its check number\n"
    "  unsigned SIGNED   the term text of a signed text\n"
    "  info TEXT [--x VALUE] [--lang de|en|fr|es]\n"
    "                    unknown, dependency, errors and value of a term\n"
    "  texts KEY [--lang de|en|fr|es]\n"
    "                    the localised text of a key, with its links\n"
    "  rules             the rule catalogue\n"
    "  recommend TEXT    what can be done with a term\n"
    "  apply TEXT RULE [RULE...]\n"
    "                    apply rules in turn; the steps and the result\n"
    "  solve TEXT [--second] [--lang de|en|fr|es]\n"
    "                    solve an equation step by step (SOLVE_EQ); the steps, then\n"
    "                    a line \"solution: TEXT KEY\" per final equation, KEY its\n"
    "                    outcome (PROBLEM_...) or - when it is not decided; a\n"
    "                    function is differentiated (CURVE_SKETCHING), with\n"
    "                    --second twice, and the solution line is the derivative\n"
    "  plot TEXT [--fast] [--json]\n"
    "                    the plot of a function (or y = f(x), or several): its\n"
    "                    function types, a line \"point: TYPE X Y\" per special\n"
    "                    point sorted by x, each graph's samples and x range and\n"
    "                    the box; --fast samples evenly from -pi to pi; --json\n"
    "                    the whole plot\n"
    "  batch [--reps N] [FILE]\n"
    "                    lines TEXT<tab>RULE[ RULE...] from FILE or standard input,\n"
    "                    each applied as by apply; one JSON object per line with\n"
    "                    the result, the steps, the bugs and the time (the least\n"
    "                    of N runs)\n"
    "  model TEXT        the stored form of a document of TEXT\n"
    "  serve [--port N] [--no-browser] [--open LINK]\n"
    "                    the web application on 127.0.0.1\n"
    "  open LINK [--no-browser]\n"
    "                    a quillo:// link as a new document in the running web\n"
    "                    application, or in a new one\n"
    "  install-desktop [--register]\n"
    "                    a desktop entry that opens quillo:// links here\n"
    "  page TEXT [RULE...] [--lang CODE] [--size INDEX] [--tablet] [--out FILE.xhtml]\n"
    "                    the solution page (XHTML) of a document of TEXT after the\n"
    "                    rules; size 0 tiny to 4 huge; --out also writes the page\n"
    "                    and its fonts\n"
    "  svg TEXT          the formula block of the term as SVG\n"
    "  keys CODE [CODE...]\n"
    "                    the input line after the key codes: row, cursor, virtual\n"
    "                    brackets, enabled keys and the term handed over\n"
    "  exercise TOPIC [--count N] [--seed S] [--lang de|en|fr|es]\n"
    "                    N generated tutor exercises of the topic (such as\n"
    "                    LIN_EQ__EASY, or all) as JSON Lines: topic, text, task,\n"
    "                    answers, right (the index of the right answer) and rule;\n"
    "                    the same seed gives the same exercises\n"
    "\n"
    "options:\n"
    "  --data-dir DIR    where documents are stored (also QUILLO_DATA_DIR)\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n";

// A token as the input syntax writes it.
std::string tokenText(Term& t) {
  // There is no default: a type without a case drops out of the switch and gives an empty token.
  switch (t._type) {
    case TermType::Integer:
    case TermType::Decimal:
      return t._variable;
    case TermType::Variable: {
      // A variable "x" whose first operand holds "1" is written x1. A positive _derivation adds a
      // single apostrophe, whatever its number.
      std::string s = t._variable;
      if (!t.isEmpty()) s += t.op(0)->_variable;
      if (t._derivation > 0) s += '\'';
      return s;
    }
    case TermType::Sum:
      return "+";
    case TermType::Subtraction:
      return "-";
    case TermType::Product:
      return "*";
    case TermType::Fraction:
      return "/";
    case TermType::Power:
      return "^";
    case TermType::BracketOpen:
      return "(";
    case TermType::BracketClose:
      return ")";
    case TermType::Equation:
      return "=";
    case TermType::Sqrt:
      return "#sq";
    case TermType::Ln:
      return "#ln";
    case TermType::Lg:
      return "#lg";
    case TermType::Sin:
      return "#si";
    case TermType::Cos:
      return "#co";
    case TermType::Tan:
      return "#ta";
    case TermType::Function:
      return "y'=";
    // These have no short token of their own, so the writer's text for the term stands in.
    case TermType::Derivation:
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::System:
    case TermType::Expression:
      return t.termToText();
  }
  return {};
}

// Flattens the term with termToExpression and writes the operands of that list in order, each
// through tokenText.
std::string tokenLine(Term& term) {
  TermPtr list = term.termToExpression(nullptr);
  std::string line;
  for (const TermPtr& t : list->_operands) {
    // The space goes before a token once something is on the line, so none trails.
    if (!line.empty()) line += ' ';
    line += tokenText(*t);
  }
  return line;
}

// The description after the checks a document runs on its term, so that it
// shows the error marks and the variables.
std::string describe(Term& term) {
  // The unknown is shared state in World, set only while the checks and the description run. Left
  // set, it would carry over to the next line of prompt, which calls this for each line it can
  // read.
  World::setTempUnknown(term.determineUnknown());
  term.checkMathDeep(term.determineUnknown());
  term.genFktTypes();
  std::string text = term.description();
  World::setTempUnknown(std::nullopt);
  return text;
}

// Runs until io.in ends. A line that cannot be read prints its error among the results and the
// loop goes on, so bad input still ends with status 0.
int prompt(const std::vector<std::string>& args, Io& io) {
  if (!args.empty()) return cli::usageError(io, "prompt takes no arguments");
  // Only a terminal gets the "quillo> " text, so that the output for piped input holds results and
  // errors alone.
  const bool interactive = isatty(STDIN_FILENO) != 0;
  std::string line;
  for (;;) {
    // No newline follows, so the text has to be flushed to be seen before getline waits.
    if (interactive) io.out << "quillo> " << std::flush;
    if (!std::getline(io.in, line)) break;
    if (line.empty()) continue;
    ReadResult read = Term::readText(line);
    if (!read) {
      io.out << "error: " << read.error << "\n";
      continue;
    }
    io.out << "text:        " << read.term->termToText() << "\n";
    io.out << "tokens:      " << tokenLine(*read.term) << "\n";
    // This comes last because describe runs its checks on this very term, not on a copy; the two
    // lines above show the term as it was read.
    io.out << "description: " << describe(*read.term) << "\n";
  }
  // End of input leaves the cursor behind "quillo> "; the newline lets the shell start on a line
  // of its own.
  if (interactive) io.out << "\n";
  return 0;
}

// text, tokens, describe, signed: one line about the term of one text.
using TermLine = std::function<std::string(Term&)>;
// The name serves only the usage error; line turns the term into the text to print. The status is
// 2 for a wrong number of arguments and 1 for a term that cannot be read, and neither case writes
// to io.out.
int termCommand(const char* name, const TermLine& line, const std::vector<std::string>& args,
                Io& io) {
  if (args.size() != 1) return cli::usageError(io, std::string(name) + " takes exactly one term");
  TermPtr term = cli::readOrReport(args[0], io);
  if (!term) return 1;
  io.out << line(*term) << "\n";
  return 0;
}

int unsignedCommand(const std::vector<std::string>& args, Io& io) {
  if (args.size() != 1) return cli::usageError(io, "unsigned takes exactly one signed text");
  // readOrReport takes plain text, so the signed form is read directly and its error printed here
  // in the same style.
  ReadResult read = Term::readSignedText(args[0], nullptr);
  if (!read) {
    io.err << "quillo: " << read.error << "\n";
    return 1;
  }
  io.out << read.term->termToText() << "\n";
  return 0;
}

using Run = std::function<int(const std::vector<std::string>&, Io&)>;

// One row of the command table. The constructor is not explicit and has defaults, so that a row
// can be as short as {prompt} or carry an option list and the flag for "--".
struct Command {
  Command(Run r, std::vector<std::string_view> own = {}, bool endOfOptions = false)
      : run(std::move(r)), options(std::move(own)), readsEndOfOptions(endOfOptions) {}
  Run run;
  // These are views, so the names must outlive the table, as the string literals in commands() do.
  std::vector<std::string_view> options;  // the command's own, besides the global ones
  // The command reads "--" in its words as the end of its options; others get
  // their operands alone.
  bool readsEndOfOptions;
};

// Every option of any command, with whether a value follows it.
constexpr OptionSpec kOptions[] = {
    {"--data-dir", true}, {"--version", false},    {"--x", true},         {"--lang", true},
    {"--size", true},     {"--out", true},         {"--tablet", false},   {"--port", true},
    {"--open", true},     {"--no-browser", false}, {"--register", false}, {"--reps", true},
    {"--second", false},  {"--fast", false},       {"--json", false},     {"--count", true},
    {"--seed", true},
};

// The table is built on the first call and stays unchanged, so the reference runCli takes into it
// remains valid. An option listed here needs an entry in kOptions too, because runCli looks up
// there whether a value follows it.
const std::map<std::string, Command>& commands() {
  static const std::map<std::string, Command> table = {
      {"prompt", {prompt}},
      {"text", {[](const auto& a, Io& io) {
         return termCommand(
             "text", [](Term& t) { return t.termToText(); }, a, io);
       }}},
      {"tokens", {[](const auto& a, Io& io) { return termCommand("tokens", tokenLine, a, io); }}},
      {"describe",
       {[](const auto& a, Io& io) { return termCommand("describe", describe, a, io); }}},
      {"signed", {[](const auto& a, Io& io) {
         return termCommand(
             "signed", [](Term& t) { return t.termToSignedText(true); }, a, io);
       }}},
      {"unsigned", {unsignedCommand}},
      {"info", {cli::infoCommand, {"--x", "--lang"}, true}},
      {"texts", {cli::textsCommand, {"--lang"}, true}},
      {"rules", {cli::rulesCommand}},
      {"recommend", {cli::recommendCommand}},
      {"apply", {cli::applyCommand}},
      {"solve", {cli::solveCommand, {"--lang", "--second"}, true}},
      {"plot", {cli::plotCommand, {"--fast", "--json"}, true}},
      {"batch", {cli::batchCommand, {"--reps"}, true}},
      {"model", {cli::modelCommand}},
      {"page", {cli::pageCommand, {"--lang", "--size", "--tablet", "--out"}, true}},
      {"svg", {cli::svgCommand}},
      {"keys", {cli::keysCommand}},
      {"exercise", {cli::exerciseCommand, {"--count", "--seed", "--lang"}, true}},
      {"serve", {cli::serveCommand, {"--port", "--no-browser", "--open"}}},
      {"open", {cli::openCommand, {"--no-browser"}}},
      {"install-desktop", {cli::installDesktopCommand, {"--register"}}},
  };
  return table;
}

}  // namespace

namespace cli {

// Returns the status, so that a command can end with "return usageError(...)". All of it goes to
// io.err, which keeps the output stream for results.
int usageError(Io& io, const std::string& why) {
  io.err << "quillo: " << why << "\n" << kUsage;
  return 2;
}

}  // namespace cli

int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
  Io io{in, out, err};
  // The option table is needed at this point: without it the "de" of "--lang de" could not be told
  // from an operand.
  ArgumentLine line = cli::sortArguments(args, kOptions);
  if (!line.error.empty()) return cli::usageError(io, line.error);
  // Tested before the search for a command, so help also works with no command or an unknown one.
  if (line.help) {
    out << kUsage;
    return 0;
  }
  std::vector<std::string> own;  // the command's options, as its parser reads them
  // This pass comes before the command is looked up, so --version needs no command and may stand
  // anywhere among the options.
  for (const Option& option : line.options) {
    if (option.name == "--version") {
      out << "quillo " << QUILLO_VERSION << "\n";
      return 0;
    }
  }
  if (line.operands.empty()) return cli::usageError(io, "no command given");
  // The first operand names the command, even when options stand before it, as in "--lang de info
  // 2x".
  const std::string name = line.operands.front();
  const auto found = commands().find(name);
  if (found == commands().end()) return cli::usageError(io, "unknown command " + name);
  const Command& command = found->second;
  for (const Option& option : line.options) {
    // A global option, so it is handled before the command's own list is consulted and is not
    // passed on. The new DataFiles keeps the resource directory of the old one. When the option is
    // given twice, the last one stays in effect.
    if (option.name == "--data-dir") {
      if (option.value.empty()) return cli::usageError(io, "--data-dir needs a directory");
      AppState& app = appState();
      app.files = DataFiles(locateDataDirectories(std::filesystem::path(option.value),
                                                  app.files.directories().resources));
      continue;
    }
    if (std::find(command.options.begin(), command.options.end(), option.name) ==
        command.options.end()) {
      return cli::usageError(io, name + " takes no option " + option.name);
    }
    own.push_back(option.name);
    // The name has just been found in the command's list, and each name in those lists also stands
    // in kOptions, so spec can be dereferenced.
    const auto spec =
        std::find_if(std::begin(kOptions), std::end(kOptions),
                     [&option](const OptionSpec& s) { return s.name == option.name; });
    // An option with a value is passed on as two words, a flag as one; the command parsers expect
    // the value in the next word.
    if (spec->takesValue) own.push_back(option.value);
  }
  // Not made for the log: a command that stores nothing leaves no data directory behind.
  IO::setLogDirectory(appState().files.directories().documents);
  // For example, "info 2x --x 3" reaches infoCommand as --x 3 -- 2x. Without the marker, an
  // operand that looks like an option would be taken for one by the command's parser.
  if (command.readsEndOfOptions) own.push_back("--");
  // Leaves out the command's name. The operands keep their order, which apply and page depend on:
  // the first is the term, the rest are rules applied in turn.
  own.insert(own.end(), line.operands.begin() + 1, line.operands.end());
  return command.run(own, io);
}

}  // namespace quillo
