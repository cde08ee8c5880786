// Subcommands of quillo. Each prints exactly the documented lines so that
// scripts can rely on them; errors go to stderr.
#include "cli/commands.h"

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>

#include "engine/term/term.h"
#include "storage/paths.h"

namespace quillo {

namespace {

constexpr const char* kUsage =
    "usage: quillo [--data-dir DIR] COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  prompt            read terms line by line and show how they are read\n"
    "  text TEXT         the term's text as the writer writes it\n"
    "  tokens TEXT       the term's token list, tokens separated by one space\n"
    "  describe TEXT     the term's debugging description\n"
    "  signed TEXT       the term's text with its check number\n"
    "  unsigned SIGNED   the term text of a signed text\n"
    "\n"
    "options:\n"
    "  --data-dir DIR    where documents are stored (also QUILLO_DATA_DIR)\n"
    "  --help            show this help\n"
    "  --version         show the version\n";

// A token as the input syntax writes it.
std::string tokenText(Term& t) {
  switch (t._type) {
    case TermType::Integer:
    case TermType::Decimal:
      return t._variable;
    case TermType::Variable: {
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

std::string tokenLine(Term& term) {
  TermPtr list = term.termToExpression(nullptr);
  std::string line;
  for (const TermPtr& t : list->_operands) {
    if (!line.empty()) line += ' ';
    line += tokenText(*t);
  }
  return line;
}

struct Io {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// Reads the term or reports why there is none.
TermPtr readOrReport(const std::string& text, Io& io) {
  ReadResult read = Term::readText(text);
  if (!read) io.err << "quillo: " << read.error << "\n";
  return read.term;
}

int prompt(Io& io) {
  const bool interactive = isatty(STDIN_FILENO) != 0;
  std::string line;
  for (;;) {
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
    io.out << "description: " << read.term->description() << "\n";
  }
  if (interactive) io.out << "\n";
  return 0;
}

using TermCommand = std::function<std::string(Term&)>;

const std::map<std::string, TermCommand>& termCommands() {
  static const std::map<std::string, TermCommand> commands = {
      {"text", [](Term& t) { return t.termToText(); }},
      {"tokens", [](Term& t) { return tokenLine(t); }},
      {"describe", [](Term& t) { return t.description(); }},
      {"signed", [](Term& t) { return t.termToSignedText(true); }},
  };
  return commands;
}

int usageError(Io& io, const std::string& why) {
  io.err << "quillo: " << why << "\n" << kUsage;
  return 2;
}

}  // namespace

int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
  Io io{in, out, err};
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    }
    if (a == "--version") {
      out << "quillo " << QUILLO_VERSION << "\n";
      return 0;
    }
    if (a == "--data-dir") {
      if (i + 1 >= args.size()) return usageError(io, "--data-dir needs a directory");
      Paths::setDocumentsDirectory(args[++i]);
      continue;
    }
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) return usageError(io, "unknown option " + a);
    rest.push_back(a);
  }
  if (rest.empty()) return usageError(io, "no command given");
  const std::string& command = rest[0];
  if (command == "prompt") {
    if (rest.size() != 1) return usageError(io, "prompt takes no arguments");
    return prompt(io);
  }
  const auto found = termCommands().find(command);
  if (found != termCommands().end() || command == "unsigned") {
    if (rest.size() != 2) return usageError(io, command + " takes exactly one argument");
    TermPtr term;
    if (command == "unsigned") {
      ReadResult read = Term::readSignedText(rest[1], nullptr);
      if (!read) {
        err << "quillo: " << read.error << "\n";
        return 1;
      }
      out << read.term->termToText() << "\n";
      return 0;
    }
    term = readOrReport(rest[1], io);
    if (!term) return 1;
    out << found->second(*term) << "\n";
    return 0;
  }
  return usageError(io, "unknown command " + command);
}

}  // namespace quillo
