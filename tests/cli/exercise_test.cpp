// quillo exercise: generated tutor exercises as JSON Lines, the same for the same seed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/term/term.h"
#include "tests/cli/cli_run.h"
#include "tutor/topics.h"

namespace quillo {
namespace {

using json = nlohmann::ordered_json;

// A line that is not JSON makes the parser throw, which fails the test. The ordered JSON type
// keeps the keys as printed; the plain one would sort them, and the check of the key order would
// mean nothing.
std::vector<json> lines(const std::string& out) {
  std::vector<json> parsed;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) parsed.push_back(json::parse(line));
  return parsed;
}

class ExerciseCommand : public FreshProcess {
 protected:
  void SetUp() override {
    // The base class resets the global state, so it has to run before the resources are set; the
    // other way round they would be lost.
    FreshProcess::SetUp();
    appState().files =
        DataFiles({appState().files.directories().documents, QUILLO_BUILD_RESOURCES});
  }
};

TEST_F(ExerciseCommand, PrintsEachExerciseWithItsTaskAndFourAnswers) {
  const CliRun run =
      invoke({"exercise", "LIN_EQ__EASY", "--count", "3", "--seed", "5", "--lang", "en"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<json> out = lines(run.out);
  ASSERT_EQ(out.size(), 3u) << run.out;
  for (const json& e : out) {
    std::vector<std::string> keys;
    for (const auto& item : e.items()) keys.push_back(item.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"topic", "text", "task", "answers", "right", "rule"}));
    EXPECT_EQ(e["topic"], "LIN_EQ__EASY");
    EXPECT_EQ(e["rule"], "SOLVE_EQ");
    const std::string text = e["text"];
    ReadResult question = Term::readText(text);
    ASSERT_TRUE(question) << text;
    // The unknown is worked out from the question itself, so the task has to name the variable
    // that this equation really has.
    EXPECT_EQ(e["task"], "Solve the equation for " + question.term->determineUnknown()) << e;
    const std::vector<std::string> answers = e["answers"];
    // The set drops duplicates, so four entries left means four different texts. They are compared
    // as written, not by value.
    EXPECT_EQ(std::set<std::string>(answers.begin(), answers.end()).size(), 4u) << e;
    for (const std::string& a : answers) EXPECT_TRUE(Term::readText(a)) << a;
    // The index counts from 0, so with four answers it goes from 0 to 3.
    EXPECT_TRUE(e["right"].is_number_integer() && e["right"] >= 0 && e["right"] < 4) << e;
  }
}

TEST_F(ExerciseCommand, TheSameSeedGivesTheSameExercisesInEveryLanguage) {
  const std::vector<std::string> args = {"exercise", "all", "--seed", "42", "--lang", "en"};
  const CliRun first = invoke(args);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(invoke(args).out, first.out);

  const std::vector<json> out = lines(first.out);
  // "all" gives one exercise for each topic, in the order of the topic list, when --count is
  // missing.
  ASSERT_EQ(out.size(), getTopicFileNames().size());
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i]["topic"], getTopicFileNames()[i]);

  const CliRun other = invoke({"exercise", "all", "--seed", "43", "--lang", "en"});
  EXPECT_NE(other.out, first.out);

  // Only the instruction is translated.
  const std::vector<json> german =
      lines(invoke({"exercise", "all", "--seed", "42", "--lang", "de"}).out);
  ASSERT_EQ(german.size(), out.size());
  // Comparing the answers and the index of the right one shows that the language does not disturb
  // the random sequence. The wording of the task is checked for equations only.
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(german[i]["answers"], out[i]["answers"]);
    EXPECT_EQ(german[i]["right"], out[i]["right"]);
    if (out[i]["rule"] == "SOLVE_EQ") {
      EXPECT_TRUE(german[i]["task"].get<std::string>().starts_with("Gleichung nach")) << german[i];
    }
  }
}

TEST_F(ExerciseCommand, AnUnknownTopicListsTheTopics) {
  // The name is close to a real topic, so a lenient match would show up here.
  const CliRun run = invoke({"exercise", "LIN_EQ__EASIER"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.out.empty());
  EXPECT_NE(run.err.find("LIN_EQ__EASIER"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\n  all\n"), std::string::npos) << run.err;
  for (const std::string& topic : getTopicFileNames())
    EXPECT_NE(run.err.find("  " + topic + "\n"), std::string::npos) << topic;
}

TEST_F(ExerciseCommand, RefusesBadCountsSeedsAndOperands) {
  // 4294967296 is 2^32, one more than a 32-bit unsigned seed can hold. "3x" shows that a number
  // with something after it is refused and not cut to 3. Topic names are case-sensitive:
  // binom__easy is unknown although BINOM__EASY exists.
  const std::vector<std::vector<std::string>> cases = {
      {"exercise"},
      {"exercise", "BINOM__EASY", "QUAD_EQ__EASY"},
      {"exercise", "BINOM__EASY", "--count", "0"},
      {"exercise", "BINOM__EASY", "--count", "-2"},
      {"exercise", "BINOM__EASY", "--count", "3x"},
      {"exercise", "BINOM__EASY", "--count"},
      {"exercise", "BINOM__EASY", "--seed", "-1"},
      {"exercise", "BINOM__EASY", "--seed", "4294967296"},
      {"exercise", "BINOM__EASY", "--lang", "it"},
      {"exercise", "binom__easy"},
  };
  for (const auto& args : cases) {
    const CliRun run = invoke(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_TRUE(run.out.empty()) << args.back() << ": " << run.out;
    EXPECT_FALSE(run.err.empty()) << args.back();
  }
}

}  // namespace
}  // namespace quillo
