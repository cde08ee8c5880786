// Commands of quillo that run the engine on a term: its properties, the rule
// catalogue, recommendations, applying rules and the stored form.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/term/term.h"

namespace quillo::cli {

struct Io {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// Each takes the words after the command name; returns the exit status.
int usageError(Io& io, const std::string& why);
int textsCommand(const std::vector<std::string>& args, Io& io);
int infoCommand(const std::vector<std::string>& args, Io& io);
int rulesCommand(const std::vector<std::string>& args, Io& io);
int recommendCommand(const std::vector<std::string>& args, Io& io);
int applyCommand(const std::vector<std::string>& args, Io& io);
int serveCommand(const std::vector<std::string>& args, Io& io);
int modelCommand(const std::vector<std::string>& args, Io& io);
// The document's page after the rules; with --out also written to a file
// with the fonts beside it.
int pageCommand(const std::vector<std::string>& args, Io& io);
// The formula block of one term, as a page shows it.
int svgCommand(const std::vector<std::string>& args, Io& io);

// Sets the language from --lang, else from the preferences (or the system);
// false after a usage error for a code it does not know.
bool chooseLanguage(const std::optional<std::string>& code, Io& io);
// Reads exactly one operand and an optional `--lang CODE` ("--" makes the rest
// operands) and chooses the language; the exit status of a usage error, or
// none. `command` and `what` name them in the messages ("texts", "a key").
std::optional<int> readOperandAndLanguage(const std::vector<std::string>& args,
                                          const std::string& command, const std::string& what,
                                          Io& io, std::string& operand);

// Reads the term or reports on stderr why there is none.
TermPtr readOrReport(const std::string& text, Io& io);

}  // namespace quillo::cli
