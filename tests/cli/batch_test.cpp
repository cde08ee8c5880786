// quillo batch: one JSON object per line, as apply computes it, lines independent of each
// other, bad lines reported in place.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/world.h"
#include "engine/rules/binding.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/rule.h"
#include "tests/cli/cli_run.h"

namespace quillo {
namespace {

using nlohmann::json;

// A line that is not valid JSON makes parse throw and fails the test, so each use also checks the
// format of the output.
std::vector<json> lines(const std::string& out) {
  std::vector<json> parsed;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) parsed.push_back(json::parse(line));
  return parsed;
}

// What apply prints after "prefix: " on its own line.
std::string field(const std::string& out, const std::string& prefix) {
  // Takes the last line with this prefix. The leading line feed keeps the prefix from matching in
  // the middle of a line.
  const size_t at = out.rfind("\n" + prefix + ": ");
  if (at == std::string::npos) return "<none>";
  // Skips the line feed, the prefix, the colon and the space: 1 + size + 2.
  const size_t from = at + prefix.size() + 3;
  return out.substr(from, out.find('\n', from) - from);
}

class Batch : public FreshProcess {};

TEST_F(Batch, GivesWhatApplyGives) {
  const std::vector<std::vector<std::string>> cases = {
      {"3*x+5*x", "NORMALIZE"},
      {"2*3+x", "CALC", "N"},
      {"1/(x-x)", "NORMALIZE", "CALCULATE"},
      {"2*x+4=10", "SOLVE_EQ"},
      {"x+y=3_x-y=1", "SOLVE_LIN_EQ_SYS"},
      {"#ln(-e)", "NORMALIZE"},
      {"x", "CALCULATE"},
  };
  std::string input;
  for (const auto& c : cases) {
    // A tab ends the text and spaces separate the rules, the form that batch reads.
    input += c[0] + "\t" + c[1];
    for (size_t i = 2; i < c.size(); ++i) input += " " + c[i];
    input += "\n";
  }
  // One batch run answers all the cases; below, each case gets an apply run of its own, and line i
  // must agree with it.
  CliRun batch = invoke({"batch"}, input);
  EXPECT_EQ(batch.status, 0) << batch.err;
  const std::vector<json> out = lines(batch.out);
  ASSERT_EQ(out.size(), cases.size()) << batch.out;
  for (size_t i = 0; i < cases.size(); ++i) {
    const json& line = out[i];
    std::vector<std::string> args = {"apply"};
    args.insert(args.end(), cases[i].begin(), cases[i].end());
    CliRun apply = invoke(args);
    ASSERT_EQ(apply.status, 0) << apply.err;
    EXPECT_EQ(line["input"], cases[i][0]);
    EXPECT_EQ(line["rules"], std::vector<std::string>(cases[i].begin() + 1, cases[i].end()));
    EXPECT_EQ(line["result"], field(apply.out, "result")) << cases[i][0];
    // The count is a number in the JSON but text in apply's output, hence the conversion.
    EXPECT_EQ(std::to_string(line["bugs"].get<int>()), field(apply.out, "bugs")) << cases[i][0];
    EXPECT_EQ(line["timeout"], false);
    EXPECT_GE(line["us"].get<double>(), 0);
    // The members written one after the other are the result.
    std::string joined;
    for (const json& m : line["members"]) {
      // "_" is also what separates the equations in an input such as x+y=3_x-y=1.
      joined += (joined.empty() ? "" : "_") + m["text"].get<std::string>();
      EXPECT_TRUE(m["problem"].is_null() || m["problem"].is_string());
      EXPECT_TRUE(m["errors"].is_array());
    }
    EXPECT_EQ(joined, line["result"]) << cases[i][0];
    // apply's listing shows one "v" or ">" head per recorded step.
    int heads = -1;  // the root
    std::istringstream listing(apply.out);
    for (std::string l; std::getline(listing, l);) {
      // Tabs only indent the listing, so a head is recognised by the first two characters behind
      // them. Starting at -1 takes the root's own head out of the count.
      const size_t text = l.find_first_not_of('\t');
      if (text != std::string::npos && l.compare(text, 2, "v ") == 0) ++heads;
      if (text != std::string::npos && l.compare(text, 2, "> ") == 0) ++heads;
    }
    EXPECT_EQ(line["steps"], heads) << cases[i][0] << "\n" << apply.out;
  }
  EXPECT_EQ(out[0]["steps"], 2) << "NORMALIZE with its merge";
  EXPECT_EQ(out[2]["members"][0]["errors"], json::array({"ERROR_DIV_0"}));
  // The two equations of the system come back as two members, even though the result is one text.
  EXPECT_EQ(out[4]["members"].size(), 2u);
  EXPECT_EQ(out[5]["members"][0]["errors"], json::array({"ERROR_LN_UNDEF"}))
      << "an input in error stays as it is, with its errors";
  EXPECT_EQ(out[5]["steps"], 0);
}

// x^3-x=0 ends as x=0_(x1=1_x2=-1): the nested branches were one member
// without an outcome.
TEST_F(Batch, TheBranchesOfASolutionAreMembersWithTheirOutcome) {
  // Only the member list is flat: the pair nested in the result appears as two members beside x=0,
  // each with its own outcome.
  const std::vector<json> out = lines(invoke({"batch"}, "x^3-x=0\tSOLVE_EQ\n").out);
  ASSERT_EQ(out.size(), 1u);
  std::vector<std::string> texts;
  for (const json& m : out[0]["members"]) {
    texts.push_back(m["text"]);
    EXPECT_EQ(m["problem"], "PROBLEM_ONE_SOLUTION") << m["text"];
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"x=0", "x1=1", "x2=-1"}));
  CliRun apply = invoke({"apply", "x^3-x=0", "SOLVE_EQ"});
  // apply has to name the same outcome for the nested branches, one "member:" line for each.
  EXPECT_NE(apply.out.find("member: x1=1 PROBLEM_ONE_SOLUTION\n"), std::string::npos) << apply.out;
  EXPECT_NE(apply.out.find("member: x2=-1 PROBLEM_ONE_SOLUTION\n"), std::string::npos);
}

// The moves leave problem codes on the members of a system; a member that
// split into branches is not linear, and its branches say so too.
TEST_F(Batch, TheMembersOfASystemCarryItsProblemCodes) {
  const std::vector<json> out = lines(
      invoke({"batch"}, "x+y=1_x+y=2\tSOLVE_LIN_EQ_SYS\nx*y=2_x+y=3\tSOLVE_LIN_EQ_SYS\n").out);
  ASSERT_EQ(out.size(), 2u);
  std::vector<std::pair<std::string, json>> members;
  // Gathers the members of both answers into one list, so a single comparison checks their texts,
  // their codes and their order.
  for (const json& line : out)
    for (const json& m : line["members"]) members.emplace_back(m["text"], m["errors"]);
  // In the first system x=-y+1 put into x+y=2 leaves 1=2, a contradiction. In the second x=2/y put
  // into x+y=3 gives 2/y+y=3, which has the solutions 2 and 1, so that member splits into y1 and
  // y2.
  const std::vector<std::pair<std::string, json>> expected = {
      {"x=-y+1", json::array({"PROBLEM_LGS_UNDER_DETERMINED"})},
      {"1=2", json::array({"PROBLEM_LGS_OVER_DETERMINED"})},
      {"x=2/y", json::array({"PROBLEM_LGS_UNDER_DETERMINED"})},
      {"y1=2", json::array({"PROBLEM_NO_LGS"})},
      {"y2=1", json::array({"PROBLEM_NO_LGS"})},
  };
  EXPECT_EQ(members, expected);
}

TEST_F(Batch, ABadLineIsReportedInPlace) {
  CliRun r = invoke({"batch"},
                    "x+x\tNORMALIZE\n"
                    "x+\tNORMALIZE\n"
                    "x+x\tNO_SUCH_RULE\n"
                    "x+x NORMALIZE\n"
                    "x+x\t\n"
                    "\n"
                    "3*x+5*x\tNORMALIZE\r\n");
  // Errors are part of the regular output, so the error stream stays empty and only the status
  // tells that some line failed.
  EXPECT_EQ(r.status, 1) << "a line failed";
  EXPECT_EQ(r.err, "");
  const std::vector<json> out = lines(r.out);
  ASSERT_EQ(out.size(), 7u) << r.out;
  EXPECT_EQ(out[0]["result"], "2*x");
  const struct {
    const char* input;
    const char* error;
  } bad[] = {
      {"x+", "'+' at character 2 has nothing on its right"},
      {"x+x", "unknown rule NO_SUCH_RULE"},
      {"x+x NORMALIZE", "no tab between the text and the rules"},
      {"x+x", "no rule after the tab"},
      {"", "an empty line"},
  };
  for (size_t i = 0; i < std::size(bad); ++i) {
    // Compares the whole object: a failed line has just these two keys and no result. The offset
    // of 1 skips the good first line.
    EXPECT_EQ(out[i + 1], json({{"input", bad[i].input}, {"error", bad[i].error}})) << i + 1;
  }
  EXPECT_EQ(out[6]["result"], "8*x") << "the batch goes on; a Windows line end is no part";

  // Tabs separate rules just as spaces do, and a trailing space adds no empty rule name.
  CliRun good = invoke({"batch"}, "x+x\tNORMALIZE\n#ln(-e)\tN\n2*3+x\tCALC\tN \n");
  EXPECT_EQ(good.status, 0) << "an input in error is a result, not a failed line";
  EXPECT_EQ(lines(good.out).back()["rules"], json::array({"CALC", "N"})) << good.out;
  // Input without any line is fine and prints nothing, unlike an empty line, which is an error.
  EXPECT_EQ(invoke({"batch"}, "").status, 0);
  EXPECT_EQ(invoke({"batch"}, "").out, "");
}

TEST_F(Batch, RepetitionsFileAndUsage) {
  const std::string input = "3*x+5*x+2*3\tNORMALIZE\nx^5/x^2\tN\n";
  const std::vector<json> once = lines(invoke({"batch"}, input).out);
  CliRun five = invoke({"batch", "--reps", "5"}, input);
  ASSERT_EQ(five.status, 0) << five.err;
  std::vector<json> repeated = lines(five.out);
  ASSERT_EQ(repeated.size(), once.size());
  for (size_t i = 0; i < once.size(); ++i) {
    EXPECT_TRUE(repeated[i]["us"].is_number_integer());
    // us is a measured time and differs from run to run, so it is removed from copies before the
    // rest is compared.
    json a = once[i], b = repeated[i];
    a.erase("us");
    b.erase("us");
    EXPECT_EQ(a, b) << "repetitions change nothing but the time";
  }

  // mkdtemp writes the name it has chosen over the X characters, so this must be a writable array
  // and not a pointer to a literal.
  char pattern[] = "/tmp/quillo-batch-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // batch opens it.
  std::ofstream(dir / "items.txt") << input;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"batch", (dir / "items.txt").string()},
        std::vector<std::string>{"batch", "--reps=2", (dir / "items.txt").string()}}) {
    // Standard input holds one line and the file two, so two results show that the file was read.
    CliRun file = invoke(args, "ignored\tN\n");
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(lines(file.out).size(), 2u) << file.out;
  }
  EXPECT_EQ(lines(invoke({"batch", "-"}, input).out).size(), 2u) << "- is standard input";
  // A file that can't be read gives status 1, as a failed line does; status 2 is kept for wrong
  // arguments.
  CliRun missing = invoke({"batch", (dir / "none.txt").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
  std::filesystem::remove_all(dir);

  for (const std::vector<std::string>& args : {
           std::vector<std::string>{"batch", "--reps", "0"},
           std::vector<std::string>{"batch", "--reps", "-1"},
           std::vector<std::string>{"batch", "--reps", "two"},
           std::vector<std::string>{"batch", "--reps"},
           std::vector<std::string>{"batch", "a.txt", "b.txt"},
           std::vector<std::string>{"batch", "--lang", "de"},
       }) {
    // The input is valid, so the empty output shows that wrong arguments keep every line from
    // being computed.
    CliRun r = invoke(args, input);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_EQ(r.out, "") << args.back();
  }
}

// x -> x+1: a wrong transformation the self-check catches.
bool conditionWrong(const Term& t, int, EngineContext&) {
  return t.isVariable("x");
}
TermPtr actionWrong(Term& t, Step*, EngineContext&) {
  // The sum gets a copy of the term, so the new tree shares no node with t.
  return Term::initOp2(TermType::Sum, 1, t.copyTerm(), Term::init1());
}

// Adds TEST_WRONG to the real catalogue and passes every other name on to it, so the ordinary
// rules keep working beside it. The word "TestWrong" in the rule has to equal the one that the two
// find methods compare with, since that ties the rule to its functions.
class WrongBook final : public RuleBook {
 public:
  RulePtr getRule(std::string_view name) const override {
    if (name == "TEST_WRONG")
      return Rule::initRule("TEST_WRONG", "TW", 1, {}, {}, "TestWrong", "TestWrong", 5);
    return ruleCatalogue().getRule(name);
  }
  ConditionFn findCondition(std::string_view word) const override {
    return word == "TestWrong" ? conditionWrong : ruleCatalogue().findCondition(word);
  }
  ActionFn findAction(std::string_view word) const override {
    return word == "TestWrong" ? actionWrong : ruleCatalogue().findAction(word);
  }
};

TEST_F(Batch, EveryLineStandsAlone) {
  const WrongBook book;
  World::engine().rules = &book;
  // Puts an entry into the engine's list beforehand; the first line must still report 0, so its
  // count cannot simply be the size of what has piled up.
  World::engine().bugs.add({"left by an earlier computation"});
  CliRun r = invoke({"batch"},
                    "3*x+5*x\tNORMALIZE\n"
                    "x\tTEST_WRONG\n"
                    "3*x+5*x\tNORMALIZE\n"
                    "x\tNORMALIZE TEST_WRONG\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<json> out = lines(r.out);
  ASSERT_EQ(out.size(), 4u) << r.out;
  EXPECT_EQ(out[0]["bugs"], 0) << "nothing of what came before";
  // The exact number is left open; the last line has to reach the same one after an ordinary rule
  // has run first.
  const int wrong = out[1]["bugs"].get<int>();
  EXPECT_GE(wrong, 1) << r.out;
  EXPECT_EQ(out[1]["result"], "x+1");
  EXPECT_EQ(out[2]["bugs"], 0) << "nothing of the line before";
  EXPECT_EQ(out[3]["bugs"], wrong) << "a later rule of the line counts too";
  for (json& line : out) line.erase("us");
  EXPECT_EQ(out[0], out[2]) << "the same line gives the same wherever it stands";
  // The engine holds only the address of book, a local of this test, so the pointer must not
  // outlive it.
  World::engine().rules = nullptr;
}

TEST_F(Batch, ATimeOutIsAResultAndTheBatchGoesOn) {
  // Every look at the clock is four seconds later: NORMALIZE runs out of time.
  auto now = std::chrono::steady_clock::now();
  // The lambda refers to the local now and moves it on with each call, so the limit is reached
  // without real waiting.
  World::engine().time.setClock([&now] {
    now += std::chrono::seconds(4);
    return now;
  });
  CliRun r = invoke({"batch"}, "3*x+5*x+2*3+4*y+5*y\tNORMALIZE\nx+x\tNORMALIZE\n");
  // Takes the clock away again before now goes out of scope.
  World::engine().time.setClock(nullptr);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<json> out = lines(r.out);
  ASSERT_EQ(out.size(), 2u) << r.out;
  EXPECT_EQ(out[0]["timeout"], true);
  EXPECT_EQ(out[0]["steps"], 0) << "the partial steps went";
  // On a time-out the result is the input as it was, not a half-finished form of it.
  EXPECT_EQ(out[0]["result"], "3*x+5*x+2*3+4*y+5*y");
  EXPECT_EQ(out[1]["timeout"], true) << "the clock races on";
}

// The binary, fed on standard input as a script would.
TEST(BatchBinary, ReadsStandardInput) {
  // The path comes from the environment, and without it the test is skipped, not failed.
  const char* binary = std::getenv("QUILLO_BINARY");
  if (!binary) GTEST_SKIP() << "QUILLO_BINARY is not set";
  char pattern[] = "/tmp/quillo-batch-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // The doubled backslashes reach the shell as \t and \n, which printf turns into a tab and line
  // feeds. $? is the status of the last command in the pipe, the binary itself, and 2>&1 brings
  // its error output into the text checked below. The data directory lies in the temporary one,
  // which is removed afterwards.
  const std::string command =
      "printf '3*x+5*x\\tNORMALIZE\\nx+\\tN\\n' | QUILLO_DATA_DIR=" + std::string(pattern) +
      "/docs " + binary + " batch --reps 2 2>&1; echo \"status $?\"";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  std::filesystem::remove_all(pattern);
  std::istringstream in(out);
  std::string first, second, status;
  // The order is fixed: one answer per input line, then the status from echo. Anything printed
  // besides would shift these lines and fail the checks.
  std::getline(in, first);
  std::getline(in, second);
  std::getline(in, status);
  // Parsing loses the order of the keys, because the library's json type keeps them sorted. That
  // is why the last check compares the raw text, and only up to us, whose value varies.
  const json line = json::parse(first);
  EXPECT_EQ(line["result"], "8*x") << out;
  EXPECT_EQ(json::parse(second)["error"], "'+' at character 2 has nothing on its right");
  EXPECT_EQ(status, "status 1") << out;
  // The keys in the documented order.
  EXPECT_EQ(first.rfind("{\"input\":\"3*x+5*x\",\"rules\":[\"NORMALIZE\"],\"result\":\"8*x\","
                        "\"members\":[{\"text\":\"8*x\",\"problem\":null,\"errors\":[]}],"
                        "\"steps\":2,\"bugs\":0,\"timeout\":false,\"us\":",
                        0),
            0u)
      << first;
}

}  // namespace
}  // namespace quillo
