// The command line: exact output lines, exit codes and usage errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "cli/commands.h"

namespace quillo {
namespace {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

CliRun invoke(std::vector<std::string> args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = runCli(args, in, out, err);
  return {status, out.str(), err.str()};
}

TEST(Cli, PrintsOneItemPerLine) {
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
      {{"describe", "x+1"}, "x+1\n"},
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

TEST(Cli, InputWithoutATermExitsOne) {
  const std::vector<std::vector<std::string>> cases = {
      {"text", "x+"},           {"tokens", "*"},           {"describe", "2x"},
      {"signed", "(a)(b)"},     {"unsigned", "x+1__1"},    {"unsigned", "x+1__47668143__1"},
      {"unsigned", "__123"},    {"unsigned", "x+1"},
  };
  for (const auto& args : cases) {
    CliRun r = invoke(args);
    EXPECT_EQ(r.status, 1) << args[1];
    EXPECT_EQ(r.out, "") << args[1];
    EXPECT_NE(r.err.find("quillo: "), std::string::npos) << args[1];
  }
}

TEST(Cli, UsageErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"frobnicate"}, {"text"}, {"text", "a", "b"}, {"--bogus", "text", "x"}, {"--data-dir"},
  };
  for (const auto& args : cases) {
    CliRun r = invoke(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: quillo"), std::string::npos);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(invoke({"--help"}).status, 0);
  EXPECT_NE(invoke({"--help"}).out.find("usage: quillo"), std::string::npos);
  EXPECT_EQ(invoke({"--version"}).out.rfind("quillo ", 0), 0u);
}

TEST(Cli, PromptShowsEachLine) {
  CliRun r = invoke({"prompt"}, "x+1\n\n2*\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "text:        x+1\n"
            "tokens:      x + 1\n"
            "description: x+1\n"
            "error: '*' at character 2 has nothing on its right\n");
}

TEST(Cli, TheBinaryKeepsErrorsOffStdout) {
  const char* binary = std::getenv("QUILLO_BINARY");
  if (!binary) GTEST_SKIP() << "QUILLO_BINARY is not set";
  const std::string command = std::string(binary) + " text 'x+' 2>/dev/null; echo \"status $?\"";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  EXPECT_EQ(out, "status 1\n");
}

}  // namespace
}  // namespace quillo
