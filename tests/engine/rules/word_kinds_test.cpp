// The driver asks a condition only at the kinds of node its word lists: a
// listed condition that holds at another kind would never be asked there and
// a rule would silently stop applying.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "engine/rules/binding.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/model.h"
#include "tests/engine/rules/test_engine.h"

namespace quillo {
namespace {

// Shapes every listed word works on, and near misses of other kinds.
const char* const kShapes[] = {
    "-(a-b)",        "(-a)*(-b)",   "(-x)^3",      "a-(b-c)",
    "a*(b/c)*d",     "a/(b/c)",     "(a/b)/c",     "(a^b)^2",
    "x*0",           "0/x",         "0^2",         "1^x",
    "x^0",           "#ln(e)",      "#lg(10)",     "#ln(1)",
    "x^(-2)",        "(#sq(a))^4",  "#sq(a^4)",    "(2*x)^3",
    "(a/b)^2",       "#sq(a/b)",    "#sq(12)",     "#ln(a*b)",
    "#lg(a/b)",      "#ln(a^2)",    "x^x",         "3+#si(x)^2+#co(x)^2",
    "#ln(e^x)",      "e^(#ln(x))",  "10^(#lg(x))", "(6*x)/(9*x^2)",
    "1/2+1/3",       "3*x+y+5*x",   "x*y*x^2",     "(x^5*y)/(x^2*z)",
    "3+x+4",         "2*3*x",       "2^3",         "6*x^2+9*x",
    "x^2-2*x+1",     "x^2-9",       "x*(x+1)+1",   "x+1+x^2",
    "y*x*2",         "-(2)",        "-x",          "2.5*x-0.5",
    "#ta(x)*#si(x)", "#co(0)",      "x=2*x+1",     "2*x+3*y=12_x-y=1",
    "(x-1)/(x-1)",   "#sq(-(x^2))", "#ln(-(x^2))", "(-8)^(1/3)",
};

// Every form a rule writes down on the way: the steps of NORMALIZE and
// SOLVE_EQ over the shapes and the corpora.
void collectForms(const Step& step, std::vector<TermPtr>& forms) {
  for (const Step::Element& e : step.subSteps) {
    if (const TermPtr* t = std::get_if<TermPtr>(&e)) forms.push_back(*t);
    if (const StepPtr* s = std::get_if<StepPtr>(&e)) collectForms(**s, forms);
  }
}

std::vector<std::string> texts() {
  std::vector<std::string> all(std::begin(kShapes), std::end(kShapes));
  for (const char* path : {QUILLO_CORPUS, QUILLO_SCHOOL_CORPUS}) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line.rfind("# ", 0) == 0) continue;
      all.push_back(line.substr(0, line.find('\t')));
    }
  }
  return all;
}

void eachNode(const Term& t, const std::function<void(const Term&)>& visit) {
  visit(t);
  if (t.isVariable()) return;
  for (const TermPtr& o : t._operands) eachNode(*o, visit);
}

TEST(WordKinds, NoListedConditionHoldsAtAKindItsWordLeavesOut) {
  testing::TestEngine e("x", 7);
  std::vector<TermPtr> forms;
  for (const std::string& text : texts()) {
    const TermPtr t = Term::textToTerm(text);
    ASSERT_TRUE(t) << text;
    forms.push_back(t->copyTerm());
    for (const char* rule : {"NORMALIZE", "SOLVE_EQ"}) {
      ModelPtr m = Model::initModel(e.engine, t->copyTerm());
      m->prop(e.engine, rule);
      collectForms(*m->step, forms);
    }
  }
  // The listed words as the catalogue binds them, each once.
  std::map<std::string, const Rule*> listed;
  for (const RulePtr& rule : allRules()) {
    if (rule->condition && rule->conditionFn && rule->conditionKinds != kAnyKind) {
      listed.emplace(*rule->condition, rule.get());
    }
  }
  // Each listed word holds somewhere among the forms, so that its list is
  // put to the test at all.
  std::set<std::string> held;
  for (const auto& [word, rule] : listed) {
    for (const TermPtr& form : forms) {
      eachNode(*form, [&](const Term& node) {
        for (const int level : {1, 2}) {
          const bool holds = rule->conditionFn(node, level, e.cx);
          if (holds) held.insert(word);
          EXPECT_FALSE(holds && !(rule->conditionKinds & typeBit(node._type)))
              << word << " holds at the " << termTypeName(node._type) << " "
              << node.copyTerm()->termToText() << " in " << form->termToText();
        }
      });
    }
  }
  EXPECT_FALSE(listed.empty());
  for (const auto& [word, rule] : listed) EXPECT_TRUE(held.count(word)) << word << " never held";
}

}  // namespace
}  // namespace quillo
