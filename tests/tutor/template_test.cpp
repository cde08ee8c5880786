/*
 * Checks exercise templates from their stored XML to a concrete exercise text. Parameters are read
 * and drawn first, then whole templates are checked for broken rules, parameters and formulas. The
 * later tests fill in parameters and wildcards and draw templates by topic. Randomness comes from
 * seeded generators, so a failure can be repeated.
 */
#include "tutor/template.h"

#include <gtest/gtest.h>

#include <set>

namespace quillo {
namespace {

TEST(Parameter, InitReadsNameAndBounds) {
  struct Case {
    const char* text;
    std::optional<Parameter> expected;
  };
  // The form is name, lower and upper bound joined by underscores. Equal bounds are allowed and
  // leave a single value; reversed or oversized bounds and trailing characters are refused.
  const Case cases[] = {
      {"a_1_9", Parameter{"a", 1, 9}},
      {"n_-3_3", Parameter{"n", -3, 3}},
      {"B_5_5", Parameter{"B", 5, 5}},
      {"b_+2_4", Parameter{"b", 2, 4}},
      {"a_1", std::nullopt},
      {"a_1_2_3", std::nullopt},
      {"_1_2", std::nullopt},
      {"a_x_2", std::nullopt},
      {"a_1_2z", std::nullopt},
      {"a__2", std::nullopt},
      {"a_5_1", std::nullopt},  // nothing to draw from
      {"a_1_99999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parameter::init(c.text), c.expected) << c.text;
    if (c.expected) {
      // Compared as parameters, not as text, so the plus sign in b_+2_4 need not be written back.
      EXPECT_EQ(Parameter::init(c.expected->toShortText()), c.expected);
    }
  }
}

TEST(Parameter, DrawsEveryValueOfItsRangeAndNoOther) {
  Random random(7);
  std::set<int> seen;
  Parameter range{"n", -3, 3};
  // 500 draws for seven values make a missing one practically impossible, so an absent bound
  // points to an error in the range.
  for (int i = 0; i < 500; ++i) seen.insert(range.genRandomParameter(random));
  EXPECT_EQ(seen, (std::set<int>{-3, -2, -1, 0, 1, 2, 3}));
  Parameter fixed{"n", 5, 5};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(fixed.genRandomParameter(random), 5);

  std::set<std::string> letters;
  // The sign ± takes two bytes in UTF-8. Choosing by byte would return broken halves, so the
  // choice has to be made among whole characters.
  for (int i = 0; i < 200; ++i) letters.insert(Parameter::getRandomFrom("a±c", random));
  EXPECT_EQ(letters, (std::set<std::string>{"a", "±", "c"}));
  EXPECT_EQ(Parameter::getRandomFrom("", random), "");
}

// Builds the content of a template element with a valid topic and main rule by default, so that a
// case can vary just the part it is about.
std::string element(const std::string& text, const std::string& pars = "",
                    const std::string& main = "SIMPLIFY", const std::string& rules = "") {
  return "<text>" + text + "</text><topic>SIMPLIFY__EASY</topic><pars>" + pars + "</pars><main>" +
         main + "</main><rules>" + rules + "</rules>";
}

TEST(Template, CheckAcceptsWellFormedTemplates) {
  // A minus directly after the equals sign is fine, unlike one after an operator. An empty text
  // and an empty entry among the further rules are accepted too, but the main rule may not be
  // empty.
  const std::string cases[] = {
      element("a*x+b*x", "<par>a_1_9</par><par>b_1_9</par>"),
      element("#sq(a*x)", "<par>a_2_5</par>"),
      element("#ln(x)+#lg(x)+#si(x)+#co(x)+#ta(x)"),
      element("(x±a)^2", "<par>a_1_9</par>", "N_EXPAND", "<rule>SIMPLIFY</rule><rule></rule>"),
      element("a*x=-b", "<par>a_1_9</par><par>b_1_9</par>", "SOLVE_EQ"),
      element(""),
      element("@^2+@", "", "SE"),  // short names are rule names too
  };
  for (const std::string& xml : cases) {
    Template t = Template::xmlToTemplate(xml);
    EXPECT_EQ(t.checkProblem(), std::nullopt) << xml;
  }
}

TEST(Template, CheckRejectsBrokenTemplates) {
  struct Case {
    std::string xml;
    const char* reason;
  };
  // The sign ± counts as an operator, since it becomes plus or minus when filled in. A capital A
  // alone does not count as a use of parameter a.
  const Case cases[] = {
      {element("x", "", ""), "no main rule"},
      {element("x", "", "NO_SUCH_RULE"), "unknown main rule"},
      {element("x", "", "SIMPLIFY", "<rule>SIMPLIFY</rule><rule>BOGUS</rule>"), "unknown rule"},
      {element("a*x", "<par>a_1_9</par><par>b_1_9</par>"), "parameter b not in the text"},
      {element("A*x", "<par>a_1_9</par>"), "parameter a not in the text"},
      {element("a*x", "<par>a_9_1</par>"), "malformed parameter"},
      {element("a*x", "<par>a_1</par>"), "malformed parameter"},
      {element("x+-1"), "two operators"},
      {element("x*/2"), "two operators"},
      {element("x±-1"), "two operators"},
      {element("x^±2"), "two operators"},
      {element("2*#sq("), "unknown function"},
      {element("#sq(x"), "unbalanced"},
      {element("x^-2"), "two operators"},  // negative powers go in brackets
      {element("#ab(x)"), "unknown function"},
      {element("x#"), "unknown function"},
      {element("(x+1"), "unbalanced"},
      {element("x+1)"), "unbalanced"},
      {element("((x+1)*2"), "unbalanced"},
  };
  for (const Case& c : cases) {
    auto problem = Template::xmlToTemplate(c.xml).checkProblem();
    ASSERT_TRUE(problem.has_value()) << c.xml;
    // Only a fragment is compared, which leaves the message free to add details such as the
    // offending name.
    EXPECT_NE(problem->find(c.reason), std::string::npos) << c.xml << ": " << *problem;
  }
}

TEST(Template, ReadsChildrenByNameAndKeepsOnlyValidOnes) {
  // Of two text elements the later one wins, and the unknown colour element is skipped. The empty
  // rule stays in the list as an empty string.
  Template t = Template::xmlToTemplate(
      "<text>1</text><colour>red</colour><text>a+b</text><topic>BINOM__HARD</topic>"
      "<pars><par>a_1_2</par><par>b_3_4</par></pars><main>SIMPLIFY</main>"
      "<rules><rule>N_EXPAND</rule><rule></rule></rules>");
  EXPECT_EQ(t.text, "a+b");
  EXPECT_EQ(t.topicText, "BINOM__HARD");
  EXPECT_EQ(t.parameters, (std::vector<Parameter>{{"a", 1, 2}, {"b", 3, 4}}));
  EXPECT_EQ(t.mainRule, "SIMPLIFY");
  EXPECT_EQ(t.rules, (std::vector<std::string>{"N_EXPAND", ""}));

  Template back = Template::xmlToTemplate(t.templateToXML());
  EXPECT_EQ(back.text, t.text);
  EXPECT_EQ(back.topicText, t.topicText);
  EXPECT_EQ(back.parameters, t.parameters);
  EXPECT_EQ(back.mainRule, t.mainRule);
  EXPECT_EQ(back.rules, t.rules);

  std::vector<std::string> rejected;
  // Only the template with the open bracket is reported as rejected. An element with another name
  // is passed over without being kept or reported.
  auto kept =
      Template::xmlToTemplates("<template>" + element("x+1") + "</template>\n" + "<template>" +
                                   element("(x") + "</template>\n" + "<other>" + element("y") +
                                   "</other>" + "<template>" + element("y") + "</template>",
                               &rejected);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].text, "x+1");
  EXPECT_EQ(kept[1].text, "y");
  ASSERT_EQ(rejected.size(), 1u);
  EXPECT_NE(rejected[0].find("(x"), std::string::npos) << rejected[0];
  // Input that breaks off inside an element gives no templates at all.
  EXPECT_TRUE(Template::xmlToTemplates("<template><text>x").empty());
}

// Sets the fields directly, bypassing XML and its checks, so a case can use a parameter named 1.
Template withText(std::string text, std::vector<Parameter> parameters = {}) {
  Template t;
  t.text = std::move(text);
  t.topicText = "SIMPLIFY__EASY";
  t.parameters = std::move(parameters);
  t.mainRule = "SIMPLIFY";
  return t;
}

TEST(Template, InstantiationFillsParametersAndWildcards) {
  struct Case {
    Template t;
    const char* expected;
  };
  // Lower and upper bounds are equal, so the results do not depend on the seed. Parameter a also
  // fills the capital: a*x+A with 4 becomes 4*x+4.
  const Case cases[] = {
      {withText("a*x+A", {{"a", 4, 4}}), "4*x+4"},
      // The search goes on behind the inserted number, so a value holding the name stays.
      {withText("1+1", {{"1", 10, 10}}), "10+10"},
      {withText("k*x+m", {{"k", -2, -2}, {"m", 0, 0}}), "-2*x+0"},
      // An earlier name inside a later one changes that one as well.
      {withText("a+ab", {{"a", 3, 3}, {"ab", 7, 7}}), "3+3b"},
  };
  for (const Case& c : cases) {
    Random random(1);
    Template t = c.t;
    t.instantiate(random);
    EXPECT_EQ(t.concreteExercise, c.expected) << c.t.text;
    // The filled text goes into concreteExercise; the pattern stays as it was and can be filled
    // again.
    EXPECT_EQ(t.text, c.t.text);
  }

  std::set<std::string> signs, letters;
  for (uint32_t seed = 0; seed < 60; ++seed) {
    Random random(seed);
    Template t = withText("x±1±2+@*@^2");
    t.instantiate(random);
    const std::string& e = t.concreteExercise;
    // Eleven characters, because each ± has become a one-byte sign. The signs therefore sit at 1
    // and 3 and the letters at 6 and 8.
    ASSERT_EQ(e.size(), 11u) << e;
    EXPECT_TRUE(e[1] == '+' || e[1] == '-') << e;
    EXPECT_TRUE(e[3] == '+' || e[3] == '-') << e;
    signs.insert(e.substr(1, 1) + e.substr(3, 1));
    // Within one exercise both @ become the same letter, whereas the two signs are drawn
    // independently, as the four pairs below show.
    EXPECT_EQ(e[6], e[8]) << e;
    letters.insert(e.substr(6, 1));
  }
  EXPECT_EQ(signs, (std::set<std::string>{"++", "+-", "-+", "--"}));
  EXPECT_EQ(letters, (std::set<std::string>{"a", "b", "c", "d"}));
}

TEST(Template, GenerationDrawsFromTheTopicAndRepeatsWithTheSeed) {
  // The final digit reveals which template was used: 1 and 2 belong to the requested topic, and a
  // 3 would come from the other one.
  std::vector<Template> templates = {withText("a+1", {{"a", 1, 50}}),
                                     withText("a+2", {{"a", 1, 50}}),
                                     withText("a*3", {{"a", 1, 50}})};
  templates[2].topicText = "BINOM__EASY";
  // A new generator for each run makes the sequence depend on the seed alone. The runs share the
  // template list, so a draw that changed it could spoil the repetition.
  auto run = [&](uint32_t seed) {
    Random random(seed);
    std::vector<std::string> texts;
    for (int i = 0; i < 30; ++i) {
      auto t = Template::genExerciseTextFromTemplate(templates, "SIMPLIFY__EASY", random);
      EXPECT_TRUE(t.has_value());
      if (t) texts.push_back(t->concreteExercise);
    }
    return texts;
  };
  auto first = run(42);
  EXPECT_EQ(first, run(42));
  EXPECT_NE(first, run(43));
  std::set<char> lastChars;
  for (const std::string& text : first) lastChars.insert(text.back());
  EXPECT_EQ(lastChars, (std::set<char>{'1', '2'}));

  Random random(1);
  // A topic without templates gives nothing rather than falling back on another topic.
  EXPECT_EQ(Template::genExerciseTextFromTemplate(templates, "LIN_EQ__EASY", random), std::nullopt);
  // A draw fills in a copy, so the templates in the list keep an empty concrete text.
  EXPECT_EQ(templates[0].concreteExercise, "");
}

}  // namespace
}  // namespace quillo
