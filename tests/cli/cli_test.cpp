// The command line: exact output lines, exit codes and usage errors.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_state.h"
#include "app/world.h"
#include "cli/commands.h"
#include "engine/term/term.h"
#include "render/html.h"
#include "storage/texts.h"
#include "tests/cli/cli_run.h"

namespace quillo {
namespace {

// Adds nothing to the fixture; it names the suite and brings the reset of the global state before
// and after each test.
class Cli : public FreshProcess {};

TEST_F(Cli, PrintsOneItemPerLine) {
  // A function raised to a power gets brackets of its own in the token line: -#sq(x1')^2 becomes -
  // ( #sq ( x1' ) ) ^ 2, while functions that are plain factors get none. 3.50 keeps its final
  // zero. The last two rows are inverses: signed appends "__" and a check number, unsigned takes
  // them off again.
  const struct {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"text", "2*(x+1)"}, "2*(x+1)\n"},
      {{"text", "a-(b+c)"}, "a-(b+c)\n"},
      {{"tokens", "2*(x+1)"}, "2 * ( x + 1 )\n"},
      {{"tokens", "-#sq(x1')^2/3.50"}, "- ( #sq ( x1' ) ) ^ 2 / 3.50\n"},
      {{"tokens", "#ln(x)*#lg(x)*#si(x)*#co(x)*#ta(x)=y"},
       "#ln ( x ) * #lg ( x ) * #si ( x ) * #co ( x ) * #ta ( x ) = y\n"},
      {{"describe", "x+1"}, "x+1   \tx\n"},
      {{"signed", "x+1"}, "x+1__47668143\n"},
      {{"unsigned", "x+1__47668143"}, "x+1\n"},
  };
  for (const auto& c : cases) {
    CliRun r = invoke(c.args);
    EXPECT_EQ(r.status, 0) << c.args[0] << " " << c.args[1] << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Cli, InputWithoutATermExitsOne) {
  // A product needs its sign, so 2x and (a)(b) are refused. unsigned wants a term, one "__" and
  // the number that belongs to the term: 47668143 is right for x+1, so x+1__1, a second suffix, a
  // missing term and a missing suffix all fail.
  const std::vector<std::vector<std::string>> cases = {
      {"text", "x+"},        {"tokens", "*"},        {"describe", "2x"},
      {"signed", "(a)(b)"},  {"unsigned", "x+1__1"}, {"unsigned", "x+1__47668143__1"},
      {"unsigned", "__123"}, {"unsigned", "x+1"},
  };
  for (const auto& args : cases) {
    CliRun r = invoke(args);
    EXPECT_EQ(r.status, 1) << args[1];
    EXPECT_EQ(r.out, "") << args[1];
    EXPECT_NE(r.err.find("quillo: "), std::string::npos) << args[1];
  }
}

// Status 2 means the call itself is wrong, status 1 that a well-formed call could not be carried
// out. Scripts can tell the two apart, so a new check has to pick the right one.
TEST_F(Cli, UsageErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"text"},
      {"text", "a", "b"},
      {"--bogus", "text", "x"},
      {"text", "x", "--bogus"},
      {"text", "--bogus=1", "x"},
      {"--data-dir"},
      {"text", "x", "--data-dir"},
      {"text", "x", "--data-dir="},
      {"text", "x", "--lang", "en"},  // an option of another command
      {"serve", "--x", "1"},
      {"page", "x", "--tablet=yes"},
      {"info", "x", "--x"},
      {"info", "x", "--lang"},
  };
  for (const auto& args : cases) {
    CliRun r = invoke(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: quillo"), std::string::npos);
    EXPECT_EQ(r.out, "");
  }
  // Help and version are answers and not errors, so they go to the normal output. They also win
  // when they follow a command: serve --help has to return with the usage text, since a server
  // that started here would block the test.
  EXPECT_EQ(invoke({"--help"}).status, 0);
  EXPECT_NE(invoke({"--help"}).out.find("usage: quillo"), std::string::npos);
  EXPECT_EQ(invoke({"--version"}).out.rfind("quillo ", 0), 0u);
  EXPECT_EQ(invoke({"text", "x", "--version"}).out.rfind("quillo ", 0), 0u);
  EXPECT_NE(invoke({"serve", "--help"}).out.find("usage: quillo"), std::string::npos);
}

TEST_F(Cli, OptionsStandAnywhere) {
  char pattern[] = "/tmp/quillo-options-XXXXXX";
  // mkdtemp replaces the six X in the array itself. The pattern therefore has to be a writable
  // array, and the path may be taken from it only after the call.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  // Keeps the documents directory of the current state and points only the resources at the
  // build's, where the texts are found.
  appState().files = DataFiles({appState().files.directories().documents, QUILLO_BUILD_RESOURCES});
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a command reads it. Language 2 is French, which is why the runs below expect "Erreur".
  std::ofstream(dir / "PREFERENCES.xml") << "<language>2</language>";
  const std::string d = dir.string();
  // The stored language shows which documents directory was used.
  const std::vector<std::vector<std::string>> french = {
      {"--data-dir", d, "texts", "ERROR_ERROR"},
      {"texts", "--data-dir", d, "ERROR_ERROR"},
      {"texts", "ERROR_ERROR", "--data-dir", d},
      {"texts", "ERROR_ERROR", "--data-dir=" + d},
      {"--data-dir=" + d, "--", "texts", "ERROR_ERROR"},
  };
  for (const auto& args : french) {
    // A run leaves its data directory in the global state. Without this reset, a form whose
    // --data-dir was ignored could still find the French preference through the run before it. The
    // resources have to be set again afterwards.
    resetForTests();
    appState().files =
        DataFiles({appState().files.directories().documents, QUILLO_BUILD_RESOURCES});
    CliRun r = invoke(args);
    EXPECT_EQ(r.status, 0) << args[1] << " " << args[2] << ": " << r.err;
    EXPECT_EQ(r.out, "Erreur\n") << args[1] << " " << args[2];
  }
  // The command gets its own options wherever they stand, also in the
  // --name=value form, and a value may begin with "-".
  const struct {
    std::vector<std::string> args;
    const char* line;
  } placed[] = {
      {{"--x", "3", "info", "x^2-1"}, "value: 8\n"},
      {{"info", "--x=3", "x^2-1"}, "value: 8\n"},
      {{"info", "x^2-1", "--x", "-3"}, "value: 8\n"},
      {{"--lang=en", "info", "5/0"}, "message: Error: You cannot divide by zero.\n"},
  };
  for (const auto& c : placed) {
    CliRun r = invoke(c.args);
    EXPECT_EQ(r.status, 0) << c.args[0] << " " << c.args[1] << ": " << r.err;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.args[0] << " " << c.args[1] << "\n"
                                                     << r.out;
  }
  // serve reads its options after a global one (it stops at the bad port).
  resetForTests();
  // 99999 is above 65535, the highest port, so serve ends with status 2 instead of waiting for
  // connections. The data directory has been taken over by then, which the check after it relies
  // on.
  CliRun serve = invoke({"serve", "--data-dir", d, "--no-browser", "--port", "99999"});
  EXPECT_EQ(serve.status, 2);
  EXPECT_NE(serve.err.find("--port takes a port number"), std::string::npos) << serve.err;
  EXPECT_EQ(World::files().documentsDirectory(), dir);
  // A command that stores nothing makes no data directory, not even for its log.
  resetForTests();
  // The directory is only named and never created by the test, so its existence after the run
  // could only come from the command.
  const std::filesystem::path unused = dir / "unused";
  EXPECT_EQ(invoke({"--data-dir", unused.string(), "text", "1+1"}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(unused));

  std::filesystem::remove_all(dir);
}

TEST_F(Cli, TheEndOfOptions) {
  // A null output means that only the status is compared in the loop; the value of that row is
  // checked after it. In the row with status 2, "--x" and "2" follow "--" and count as operands,
  // so info gets three of them where it takes one.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out;
  } cases[] = {
      {{"text", "--", "-h"}, 0, "-h\n"},
      {{"text", "--", "-x"}, 0, "-x\n"},
      {{"--", "text", "-x"}, 0, "-x\n"},
      {{"text", "-x+1"}, 0, "-x+1\n"},  // one "-" begins a term, not an option
      {{"tokens", "--", "-(a+b)"}, 0, "- ( a + b )\n"},
      {{"info", "--", "-x", "--x", "2"}, 2, ""},  // after "--" nothing is an option
      {{"info", "--x", "2", "--", "-x"}, 0, nullptr},
      {{"text", "--", "--x"}, 1, ""},  // read as a term, and refused as one
      {{"page", "--", "--tablet"}, 1, ""},
  };
  for (const auto& c : cases) {
    std::string line;
    // Joins the arguments only to label a failure.
    for (const std::string& a : c.args) line += a + " ";
    CliRun r = invoke(c.args);
    EXPECT_EQ(r.status, c.status) << line << ": " << r.err;
    if (c.out) {
      EXPECT_EQ(r.out, c.out) << line;
    }
  }
  EXPECT_NE(invoke({"info", "--x", "2", "--", "-x"}).out.find("value: -2\n"), std::string::npos);
  // Without "--" in front, -h asks for help, although a single "-" otherwise begins a term, as in
  // -x+1.
  EXPECT_NE(invoke({"text", "-h"}).out.find("usage: quillo"), std::string::npos);
}

TEST_F(Cli, DescribeShowsErrorMarksAndVariables) {
  // A mark stands directly before the part in error, so in x+5/0 it comes after "x+". Variables
  // follow the term, each after a tab and in alphabetical order: b*a+a^3 lists a before b. With no
  // variables the line ends at the term, without trailing blanks.
  const struct {
    const char* text;
    const char* out;
  } cases[] = {
      {"5/0", " !/! 5/0\n"},
      {"x+5/0", " !/! x+ !/! 5/0   \tx\n"},
      {"#sq(-3)", " !√! #sq(-3)\n"},
      {"(-2)^x", " !^! (-2)^x   \tx\n"},
      // a system in error has an empty set: "!!"
      {"x=1_1/0=y", " !! x=1_ !/!  !/! 1/0=y   \tx   \ty\n"},
      {"b*a+a^3", "b*a+a^3   \ta   \tb\n"},
      {"2+3", "2+3\n"},
  };
  for (const auto& c : cases) {
    CliRun r = invoke({"describe", c.text});
    EXPECT_EQ(r.status, 0) << c.text << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.text;
  }
  // The description begins with the blank of its mark, hence two blanks after "description:" here.
  EXPECT_EQ(invoke({"prompt"}, "5/0\n").out,
            "text:        5/0\ntokens:      5 / 0\ndescription:  !/! 5/0\n");
}

TEST_F(Cli, PromptShowsEachLine) {
  // The empty second line prints nothing. The unfinished third one is reported among the normal
  // output and leaves the status at 0, since a bad line does not make the session fail. Characters
  // are counted from 1: in "2*" the star is character 2.
  CliRun r = invoke({"prompt"}, "x+1\n\n2*\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "text:        x+1\n"
            "tokens:      x + 1\n"
            "description: x+1   \tx\n"
            "error: '*' at character 2 has nothing on its right\n");
}

TEST_F(Cli, TheBinaryKeepsErrorsOffStdout) {
  const char* binary = std::getenv("QUILLO_BINARY");
  if (!binary) GTEST_SKIP() << "QUILLO_BINARY is not set";
  // The shell drops the error stream and then prints the exit status into the same pipe. Reading
  // exactly "status 1" therefore proves two things at once: the message did not go to stdout, and
  // the status reached the shell.
  const std::string command = std::string(binary) + " text 'x+' 2>/dev/null; echo \"status $?\"";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  EXPECT_EQ(out, "status 1\n");
}

TEST_F(Cli, TextsPrintsTheTextWithItsLinks) {
  char pattern[] = "/tmp/quillo-cli-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  appState().files = DataFiles({appState().files.directories().documents, QUILLO_BUILD_RESOURCES});
  // A key that does not exist gives status 1, as the call is well formed; a language that is not
  // offered, such as "it", is a usage error. Links inside a text are printed as they are stored,
  // with their markup.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{"texts", "ERROR_DIV_0", "--lang", "de"}, 0, "Durch null kann man nicht teilen.\n"},
      {{"texts", "--lang", "fr", "ERROR_DIV_0"}, 0, "On ne peut pas diviser par zéro.\n"},
      {{"texts", "ERROR_DIV_0", "--lang", "es"}, 0, "No se puede dividir entre cero.\n"},
      {{"texts", "ERROR_SQRT_UNDEF", "--lang", "en"},
       0,
       "The <a class='_inlineLink' href='D__DEF_SQUARE_ROOT'>square root</a> of a negative "
       "number is not defined.\n"},
      {{"texts", "NO_SUCH_KEY", "--lang", "en"}, 1, ""},
      {{"texts"}, 2, ""},
      {{"texts", "A", "B"}, 2, ""},
      {{"texts", "ERROR_DIV_0", "--lang"}, 2, ""},
      {{"texts", "ERROR_DIV_0", "--lang", "it"}, 2, ""},
  };
  for (const auto& c : cases) {
    // The directory is still empty here, so no stored preference can decide the language of a row.
    std::vector<std::string> args = {"--data-dir", dir.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliRun r = invoke(args);
    EXPECT_EQ(r.status, c.status) << c.args.size() << " " << c.args.back() << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args.back();
    if (c.status == 2) {
      EXPECT_NE(r.err.find("usage: quillo"), std::string::npos);
    }
  }

  // Without --lang: the stored preference, else the system's language.
  World::setPreferredSystemLanguage("de");
  // This call has to come before the file is written: only while there is no preference does the
  // system's German count.
  EXPECT_EQ(invoke({"--data-dir", dir.string(), "texts", "ERROR_ERROR"}).out, "Fehler\n");
  // There is no reset in between, so the next run also shows that a preference written after an
  // earlier run is picked up, and that it outranks the system language, which is still German.
  std::ofstream(dir / "PREFERENCES.xml") << "<language>2</language>";
  EXPECT_EQ(invoke({"--data-dir", dir.string(), "texts", "ERROR_ERROR"}).out, "Erreur\n");

  std::filesystem::remove_all(dir);
}

TEST_F(Cli, TheBinaryFindsItsTexts) {
  const char* binary = std::getenv("QUILLO_BINARY");
  if (!binary) GTEST_SKIP() << "QUILLO_BINARY is not set";
  // The tests that run in-process set the resources directory by hand. The binary gets none here
  // and has to locate its texts itself; otherwise the output or the status below is wrong.
  const std::string command = std::string(binary) + " texts ERROR_ERROR --lang fr";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(out, "Erreur\n");
}

TEST_F(Cli, InfoDescribesATerm) {
  appState().files = DataFiles({appState().files.directories().documents, QUILLO_BUILD_RESOURCES});
  CliRun r = invoke({"info", "x^2+5/0", "--lang", "en"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The whole output is compared once, which fixes the order of the fields. The value is "none"
  // and not "error" because no --x was given, although the division by zero is already reported.
  EXPECT_EQ(r.out,
            "text: x^2+5/0\n"
            "unknown: x\n"
            "type: 1\n"
            "grade: 2\n"
            "vars: x\n"
            "errors: ERROR_DIV_0\n"
            "message: Error: You cannot divide by zero.\n"
            "value: none\n"
            "drawable: yes\n");
  // Rows are searched for in the output, so the line break at the end matters: "errors: \n"
  // matches only an empty list. A term without variables needs no --x, so 1/4 gives 0.25. The
  // unknown need not be called x: a^3+a with 2 gives 8+2 = 10. The same 1/x is an error at 0 and
  // gives 0.5 at 2.
  const struct {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"info", "x^2-1", "--x", "3"}, "value: 8\n"},
      {{"info", "x^2-1"}, "value: none\n"},
      {{"info", "1/4"}, "value: 0.25\n"},
      {{"info", "a^3+a", "--x", "2"}, "value: 10\n"},  // the unknown is a
      {{"info", "b*a+a^3"}, "vars: a,b\n"},
      {{"info", "b*a+a^3"}, "grade: 3\n"},
      {{"info", "b*a+a^3"}, "drawable: no\n"},
      {{"info", "#sq(x)"}, "type: 3\n"},
      {{"info", "x+1"}, "errors: \n"},
      {{"info", "x+1"}, "message: \n"},
      {{"info", "5/0+x", "--x", "1"}, "value: error\n"},
      // errors the evaluation finds, which the structural check cannot
      {{"info", "400000*400000"}, "errors: ERROR_OVERFLOW\n"},
      {{"info", "400000*400000"},
       "message: Error: This number is too large to calculate with.\nvalue: error\n"},
      {{"info", "1/(2-2)"}, "errors: ERROR_DIV_0\n"},
      {{"info", "1/x", "--x", "0"}, "errors: ERROR_DIV_0\n"},
      {{"info", "1/x", "--x", "2"}, "errors: \nmessage: \nvalue: 0.5\n"},
      {{"info", "#sq(x)", "--x", "-4"}, "errors: ERROR_SQRT_UNDEF\n"},
  };
  for (const auto& c : cases) {
    CliRun run = invoke(c.args);
    EXPECT_EQ(run.status, 0) << c.args[1] << ": " << run.err;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << c.args[1] << "\n" << run.out;
  }
  // A value for --x that is no number is a usage error, while an operand that is no term gives
  // status 1.
  EXPECT_EQ(invoke({"info", "x", "--x", "two"}).status, 2);
  EXPECT_EQ(invoke({"info", "x+"}).status, 1);
}

TEST_F(Cli, EngineCommands) {
  CliRun apply = invoke({"apply", "3*x+5*x", "NORMALIZE"});
  EXPECT_EQ(apply.status, 0) << apply.err;
  EXPECT_NE(apply.out.find("v (contextChange) GROUP_STEP   -1"), std::string::npos) << apply.out;
  EXPECT_NE(apply.out.find("\nresult: 8*x\nbugs: 0\n"), std::string::npos) << apply.out;
  // Several rules may follow the term, by full or short name: N is the short form that the rules
  // listing shows beside NORMALIZE.
  CliRun twice = invoke({"apply", "2*3+x", "CALC", "N"});
  EXPECT_NE(twice.out.find("result: x+6\n"), std::string::npos) << twice.out;
  EXPECT_EQ(invoke({"apply", "x", "NO_SUCH_RULE"}).status, 2);
  EXPECT_EQ(invoke({"apply", "x"}).status, 2);
  // ln(-e) came out as 1 and 0/0 as 0; the page showed the result instead of the error.
  for (const char* input : {"#ln(-e)", "0/0"}) {
    CliRun inError = invoke({"apply", input, "NORMALIZE"});
    EXPECT_EQ(inError.status, 0) << inError.err;
    // For a term in error the result line has to repeat the input unchanged. The page is held to
    // the same: with the rule it must equal, character for character, the page drawn without one.
    EXPECT_NE(inError.out.find(std::string("\nresult: ") + input + "\nbugs: 0\n"),
              std::string::npos)
        << inError.out;
    EXPECT_EQ(inError.out.find("INFO_TIME"), std::string::npos) << inError.out;
    CliRun page = invoke({"page", input, "NORMALIZE"});
    ASSERT_EQ(page.status, 0) << page.err;
    EXPECT_NE(page.out.find("</html>"), std::string::npos);
    EXPECT_EQ(page.out, invoke({"page", input}).out) << input << ": as typed";
  }

  CliRun recommend = invoke({"recommend", "3*x+5*x"});
  // Searching backwards from position 0 can match only at the start, so NORMALIZE has to be the
  // first recommendation, with N_MERGE indented below it.
  EXPECT_EQ(recommend.out.rfind("NORMALIZE\n\tN_MERGE\n", 0), 0u) << recommend.out;
  EXPECT_EQ(invoke({"recommend", "5/0"}).out, "") << "a term in error offers nothing";

  CliRun model = invoke({"model", "x^2=4"});
  // The check number is computed here as well, so the expected text follows the function if its
  // result changes.
  EXPECT_EQ(model.out, "<model>\n\t<term>x^2=4__" + checkNumber("x^2=4") +
                           "</term>\n\t<unknown>x</unknown>\n</model>\n");

  CliRun rules = invoke({"rules"});
  EXPECT_NE(rules.out.find("\nNORMALIZE \tN \taType: 1 \tCheck_SubTerms"), std::string::npos);
  EXPECT_NE(rules.out.find("\n\t\tN_MERGE_SUM \tNMS"), std::string::npos);
  EXPECT_EQ(invoke({"rules", "x"}).status, 2);
}

TEST_F(Cli, SvgWritesTheFormulaBlock) {
  appState().files = DataFiles({appState().files.directories().documents, QUILLO_BUILD_RESOURCES});
  CliRun svg = invoke({"svg", "x^2-1/2"});
  EXPECT_EQ(svg.status, 0) << svg.err;
  EXPECT_EQ(svg.err, "");
  EXPECT_NE(svg.out.find("<div class='_formula'>\n\t\t<svg xmlns='http://www.w3.org/2000/svg'"),
            std::string::npos)
      << svg.out;
  EXPECT_EQ(svg.out.find("<a "), std::string::npos) << "no link";
  // The 2 occurs twice in the term, as exponent and as denominator; one of them has to be drawn at
  // size 15.
  EXPECT_NE(svg.out.find("font-style:normal; font-size:15; fill:#000000;'>2</text>"),
            std::string::npos)
      << svg.out;
  EXPECT_NE(svg.out.find(">2</text>"), std::string::npos);
  EXPECT_NE(svg.out.find("<line "), std::string::npos) << "the fraction bar";
  EXPECT_EQ(invoke({"svg"}).status, 2);
  EXPECT_EQ(invoke({"svg", "x+"}).status, 1);

  // A variable shows each of its primes.
  const std::string primes = invoke({"svg", "y''+y'"}).out;
  size_t count = 0;
  // Going on one byte after a match is enough: a prime takes three bytes in UTF-8, and its later
  // bytes cannot begin another match.
  for (size_t at = primes.find("\u2032"); at != std::string::npos;
       at = primes.find("\u2032", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 3u) << primes;
}

TEST_F(Cli, PageWritesTheDocumentPage) {
  char pattern[] = "/tmp/quillo-page-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  appState().files = DataFiles({appState().files.directories().documents, QUILLO_BUILD_RESOURCES});
  // Takes the arguments by value, because the common prefix is inserted into them.
  auto page = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-dir", dir.string(), "page"});
    return invoke(args);
  };

  CliRun solved = page({"3*x+5*x", "NORMALIZE", "--lang", "de"});
  ASSERT_EQ(solved.status, 0) << solved.err;
  EXPECT_TRUE(
      solved.out.starts_with("<html xmlns='http://www.w3.org/1999/xhtml' lang='de' xml:lang='de'>"))
      << solved.out;
  EXPECT_TRUE(solved.out.ends_with("\n</body>\n</html>\n"));
  EXPECT_NE(solved.out.find("href='SX__"), std::string::npos) << "the applied step";
  // The expected label is looked up after the run, so this holds only while World::texts() gives
  // the language of the page. Do not put a reset between the two.
  EXPECT_NE(solved.out.find("<div class='_text'>" +
                            HTML::links(World::texts().getText("NORMALIZE", true)) + "</div>"),
            std::string::npos)
      << "German labels";
  EXPECT_NE(solved.out.find("\nmargin-left:8px;\n"), std::string::npos);

  // Device and size are this page's only.
  CliRun tablet = page({"x+1", "--tablet", "--size", "4"});
  ASSERT_EQ(tablet.status, 0) << tablet.err;
  EXPECT_NE(tablet.out.find("\nmargin-left:16px;\n"), std::string::npos);
  // The product is 40.625 and the page has 40px: the fraction is cut off, not rounded up to 41.
  EXPECT_NE(tablet.out.find("\nfont-size:40px;\nfill:#000000;\n"), std::string::npos);  // 31.25*1.3
  resetForTests();
  appState().files = DataFiles({appState().files.directories().documents, QUILLO_BUILD_RESOURCES});
  // Uses the same data directory as the tablet page. Getting 8px and 20px after the reset shows
  // that --tablet and --size were not stored there.
  CliRun plain = page({"x+1"});
  EXPECT_NE(plain.out.find("\nmargin-left:8px;\n"), std::string::npos);
  EXPECT_NE(plain.out.find("\nfont-size:20px;\nfill:#000000;\n"), std::string::npos);

  // With --out the page and its fonts are written side by side.
  const std::filesystem::path file = dir / "out" / "page.xhtml";
  std::filesystem::create_directories(file.parent_path());
  CliRun written = page({"x+1", "--out", file.string()});
  ASSERT_EQ(written.status, 0) << written.err;
  std::ifstream in(file);
  std::stringstream content;
  content << in.rdbuf();
  // The page goes to the file and to the output; the printed copy has one line break more.
  EXPECT_EQ(content.str() + "\n", written.out);
  for (const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(QUILLO_BUILD_RESOURCES) / "fonts")) {
    EXPECT_TRUE(std::filesystem::exists(file.parent_path() / "fonts" / entry.path().filename()))
        << entry.path().filename();
  }
  // Missing folders are made; a file in the way of one is an error.
  CliRun nested = page({"x", "--out", (dir / "new" / "folder" / "p.xhtml").string()});
  EXPECT_EQ(nested.status, 0) << nested.err;
  // A regular file stands where the path needs a folder, so the folder cannot be made. The run
  // then ends with status 1 and prints no page either.
  std::ofstream(dir / "plain-file") << "x";
  CliRun unwritable = page({"x", "--out", (dir / "plain-file" / "p.xhtml").string()});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.out, "");

  // Size 4 was accepted above and 5 is refused, as is a size that is no number. Only the last row
  // has a call in good form, so it alone gives status 1.
  const struct {
    std::vector<std::string> args;
    int status;
  } errors[] = {
      {{}, 2},
      {{"x", "NO_SUCH_RULE"}, 2},
      {{"x", "--size", "5"}, 2},
      {{"x", "--size", "big"}, 2},
      {{"x", "--lang", "it"}, 2},
      {{"x", "--lang"}, 2},
      {{"x", "--colour", "red"}, 2},
      {{"x+"}, 1},
  };
  for (const auto& e : errors) {
    CliRun r = page(e.args);
    EXPECT_EQ(r.status, e.status) << (e.args.empty() ? "" : e.args.back());
    EXPECT_EQ(r.out, "");
  }
  // Other commands still refuse options.
  EXPECT_EQ(invoke({"model", "x", "--tablet"}).status, 2);

  std::filesystem::remove_all(dir);
}

// Preferences no setting could have stored, as an editor or a damaged disk leaves them: the
// page is drawn with the defaults, in a language, and at once.
TEST_F(Cli, PageWithStoredValuesOutOfRange) {
  char pattern[] = "/tmp/quillo-prefs-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  appState().files = DataFiles({appState().files.directories().documents, QUILLO_BUILD_RESOURCES});
  // Each text replaces the whole file, so one bad value is tried at a time and the other settings
  // are absent.
  for (const char* stored : {"<size>nan</size>", "<size>1e30</size>", "<size>-5</size>",
                             "<decimals>2000000000</decimals>", "<language>7</language>"}) {
    SCOPED_TRACE(stored);
    std::ofstream(dir / "PREFERENCES.xml") << stored;
    // Clears what the previous value left in the global state; the resources directory is lost
    // with it and set again below.
    resetForTests();
    appState().files =
        DataFiles({appState().files.directories().documents, QUILLO_BUILD_RESOURCES});
    CliRun r = invoke({"--data-dir", dir.string(), "page", "2.5*x+1/3", "NORMALIZE"});
    ASSERT_EQ(r.status, 0) << r.err;
    // This is the smallest int, a common result of converting nan or a value like 1e30 to int
    // without a range check.
    EXPECT_EQ(r.out.find("-2147483648"), std::string::npos);
    EXPECT_NE(r.out.find("\nfont-size:20px;\n"), std::string::npos) << "the medium size";
    EXPECT_EQ(r.out.find("NEW_TERM_SECOND"), std::string::npos) << "a text, not its key";
    // 1/3 with two decimals is 0.33 at most, so a third 3 means that the stored count was used.
    EXPECT_EQ(r.out.find("0.333"), std::string::npos) << "two decimals, not two billion";
    // Removes whatever the run left behind, so the next value starts from an empty directory.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::filesystem::remove(entry.path());
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quillo
