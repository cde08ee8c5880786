// A document: deriving it from its input, recommendations, applying rules
// with time-out rollback, deleting and folding steps, and its stored form.
#include "engine/rules/model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "storage/io.h"
#include "tests/engine/rules/test_engine.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::read;

// Gives the names on the top level of the offer only, in the order of the offer, so front() is the
// rule offered first. Sub-rules of an offered rule are not listed.
std::vector<std::string> offered(const Model& m) {
  std::vector<std::string> names;
  for (const RulePtr& r : m.recommendations()->subRules) names.push_back(r->name);
  return names;
}

// An element of subSteps is a term, a nested step or a text. The result is empty when the last one
// is no text, so a comparison with a notice then fails instead of throwing. The list must not be
// empty, which holds because a step starts with its first term.
std::string lastText(const Step& s) {
  const std::string* t = std::get_if<std::string>(&s.subSteps.back());
  return t ? *t : "";
}

// Searches the node itself and then its operands, depth first, and stops at the first hit. The
// walk is needed because the code can sit deep in a member while the system above it shows only
// that something is in error.
bool carries(const Term& t, const char* code) {
  if (t.isError(code)) return true;
  for (const TermPtr& o : t._operands)
    if (carries(*o, code)) return true;
  return false;
}

// GoogleTest builds a new fixture object for every test, so a clock, a record limit or bug entries
// set on te in one test do not reach the next.
class ModelTest : public ::testing::Test {
 protected:
  testing::TestEngine te;
};

TEST_F(ModelTest, IsDerivedFromItsInput) {
  ModelPtr m = Model::initModel(te.engine, read("x^2=4"));
  // Even a single equation is wrapped in a system, here with one member, so the code working on a
  // document finds its members as operands in every case.
  EXPECT_TRUE(m->term->isSystem());
  EXPECT_EQ(m->term->opCount(), 1);
  EXPECT_EQ(m->unknown, "x");
  EXPECT_EQ(m->step->choice, "GROUP_STEP");
  EXPECT_TRUE(m->step->contextChange);
  EXPECT_TRUE(m->step->show);
  EXPECT_FALSE(m->errors);
  ASSERT_TRUE(m->recommendations());
  // Without a given unknown it is taken from the term, here a out of a*b+a. The third argument
  // overrides that choice, as b does in the next line.
  EXPECT_EQ(Model::initModel(te.engine, read("a*b+a"))->unknown, "a");
  EXPECT_EQ(Model::initModel(te.engine, read("a*b"), "b")->unknown, "b");
}

TEST_F(ModelTest, InputErrorsOfferNothing) {
  ModelPtr m = Model::initModel(te.engine, read("x+5/0"));
  ASSERT_TRUE(m->errors) << "the system is in error";
  EXPECT_TRUE(m->term->first()->isError("ERROR_DIV_0")) << "its member holds the code";
  EXPECT_TRUE(m->recommendations()->subRules.empty());
  EXPECT_TRUE(Model::initModel(te.engine, read("▯"))->recommendations()->subRules.empty())
      << "empty input";
}

// ln(-e) became 1 and 0/0 became 0: the rules ran over the error.
TEST_F(ModelTest, ARuleTransformedAnInputInError) {
  // Each input is paired with the code that must still be found in it afterwards. The last one has
  // a sound member on the left: one member in error is enough to keep the rules off the whole
  // system.
  const struct {
    const char* input;
    const char* code;
  } cases[] = {
      {"#ln(-e)", "ERROR_LN_UNDEF"},
      {"0/0", "ERROR_DIV_0"},
      {"x+5/0", "ERROR_DIV_0"},
      {"x=1_2/0=y", "ERROR_DIV_0"},
  };
  for (const auto& c : cases) {
    ModelPtr m = Model::initModel(te.engine, read(c.input));
    ASSERT_TRUE(m->errors) << c.input;
    for (const char* rule : {"NORMALIZE", "CALCULATE", "SOLVE_LIN_EQ_SYS"}) {
      // An entry is put in first, so a count of 0 afterwards proves that prop emptied the store
      // even though it refused to run the rule.
      te.engine.bugs.add({"left by an earlier document"});
      EXPECT_FALSE(m->prop(te.engine, rule)) << c.input << " " << rule;
      EXPECT_EQ(te.engine.bugs.count(), 0u) << "the store is counted per application";
    }
    // The one element is the start term. A rule that had run would have added at least a time
    // notice behind it.
    EXPECT_EQ(m->step->subSteps.size(), 1u) << c.input << ": no step and no time";
    TermPtr last = m->getLastCleanSystem();
    EXPECT_EQ(last->termToText(), c.input);
    EXPECT_TRUE(carries(*last, c.code)) << c.input << ": the shown form keeps its errors";
    EXPECT_TRUE(m->recommendations()->subRules.empty()) << c.input;
  }
}

TEST_F(ModelTest, ASystemOffersOnlyTheSystemRules) {
  // The underscore separates members, so this is a system of two equations, 2+3=x and x=y.
  ModelPtr m = Model::initModel(te.engine, read("2+3=x_x=y"));
  for (const std::string& name : offered(*m)) {
    EXPECT_TRUE(name == "SOLVE_LIN_EQ_SYS" || name == "CALCULATE") << name;
  }
  EXPECT_TRUE(m->isCalculate());
  EXPECT_EQ(offered(*Model::initModel(te.engine, read("3*x+5*x"))).front(), "NORMALIZE");
}

TEST_F(ModelTest, AppliesARuleIntoTheStepTree) {
  ModelPtr m = Model::initModel(te.engine, read("3*x+5*x+2*3+1"));
  // The rule is asked for by a short name here. It merges 3*x+5*x to 8*x and 2*3+1 to 7.
  EXPECT_TRUE(m->prop(te.engine, "N"));
  EXPECT_EQ(m->getLastCleanSystem()->termToText(), "8*x+7");
  EXPECT_EQ(m->term->termToText(), "3*x+5*x+2*3+1") << "the input is never changed";
  EXPECT_TRUE(m->modelHasSteps());
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with the prefix. What follows the prefix depends on the run and is not compared.
  EXPECT_EQ(lastText(*m->step).rfind("INFO_TIME__", 0), 0u);
  EXPECT_TRUE(m->step->getLastStep()->show);
  EXPECT_EQ(te.engine.bugs.count(), 0u) << "no wrong transformation";
  EXPECT_FALSE(m->prop(te.engine, "NO_SUCH_RULE"));
}

TEST_F(ModelTest, ARuleThatDoesNotApplyAddsOnlyTheTime) {
  ModelPtr m = Model::initModel(te.engine, read("x"));
  m->prop(te.engine, "CALCULATE");
  EXPECT_FALSE(m->modelHasSteps());
  // The two elements are the start term and the time notice, with no step between them.
  EXPECT_EQ(m->step->subSteps.size(), 2u);
  m->prop(te.engine, "CALCULATE");
  EXPECT_EQ(m->step->subSteps.size(), 2u) << "the old notification went first";
}

TEST_F(ModelTest, ATimeOutLeavesNoPartialSteps) {
  // Each look at the clock is four seconds later than the one before, so the time limit is passed
  // after a few looks, while the rule is still at work, and without any real waiting.
  auto now = std::chrono::steady_clock::now();
  te.engine.time.setClock([&now] {
    now += std::chrono::seconds(4);
    return now;
  });
  ModelPtr m = Model::initModel(te.engine, read("3*x+5*x+2*3+4*y+5*y"));
  m->prop(te.engine, "NORMALIZE");
  // Steps recorded before the limit was hit are taken out again, and the notice is then the last
  // element of the root step.
  EXPECT_FALSE(m->modelHasSteps());
  EXPECT_EQ(lastText(*m->step).rfind("INFO_TIMEOUT__", 0), 0u) << lastText(*m->step);
  // The lambda refers to the local variable now, while the engine lives on in the fixture, so it
  // has to be removed before the test returns. The second application also needs a clock that does
  // not run out.
  te.engine.time.setClock(nullptr);
  m->prop(te.engine, "NORMALIZE");
  EXPECT_TRUE(m->modelHasSteps()) << "the document stays usable";
}

// Only the clock's time-out reads as one: any other failure of the rules (here thrown where
// the driver asks the clock) is reported as what it is, and the steps it left go.
TEST_F(ModelTest, AFailureThatIsNoTimeOutIsReportedAsSuch) {
  ModelPtr m = Model::initModel(te.engine, read("3*x+5*x+2*3+4*y+5*y"));
  // Counts looks at the clock from setClock on; the document is built before that and adds none.
  // The first look passes and the second throws, so the exception comes up once the application is
  // under way.
  int calls = 0;
  te.engine.time.setClock([&calls] {
    if (++calls == 2) throw std::length_error("vector too long");
    return std::chrono::steady_clock::now();
  });
  m->prop(te.engine, "NORMALIZE");
  EXPECT_FALSE(m->modelHasSteps());
  EXPECT_EQ(lastText(*m->step), "INFO_FAILED");
  ASSERT_EQ(te.engine.bugs.count(), 1u);
  // The entry names the place, the rule and the message of the exception, one to a line, with a
  // tab before all but the first.
  EXPECT_EQ(te.engine.bugs.text().value_or(""), "prop\n\tNORMALIZE\n\tvector too long\n");
  te.engine.time.setClock(nullptr);
  m->prop(te.engine, "NORMALIZE");
  EXPECT_TRUE(m->modelHasSteps()) << "the document stays usable";
  EXPECT_EQ(lastText(*m->step).rfind("INFO_TIME__", 0), 0u) << "the failure's notice went";
  EXPECT_EQ(te.engine.bugs.count(), 0u);
}

// Adds up the nodes of all terms kept in a step and in the steps nested in it. Texts count
// nothing, so notices do not disturb the comparison with the record limit.
size_t recordedNodes(const Step& s) {
  size_t n = 0;
  for (const Step::Element& e : s.subSteps) {
    if (const TermPtr* t = std::get_if<TermPtr>(&e)) n += (*t)->countNodes();
    if (const StepPtr* sub = std::get_if<StepPtr>(&e)) n += recordedNodes(**sub);
  }
  return n;
}

// Looks for exactly this text at any depth. lastText would not do for a notice that can stand
// inside a nested step or before other elements.
bool holdsText(const Step& s, const std::string& text) {
  for (const Step::Element& e : s.subSteps) {
    if (const std::string* t = std::get_if<std::string>(&e); t && *t == text) return true;
    if (const StepPtr* sub = std::get_if<StepPtr>(&e); sub && holdsText(**sub, text)) return true;
  }
  return false;
}

// A long sum kept a full copy of itself per merge until the memory ran out.
TEST_F(ModelTest, ALongInputKeptACopyOfItselfPerStep) {
  std::string text;
  // Builds 60 summands, beginning 2*x^1/2+3*x^2/3+4*x^3/4+5*x^1/5. Only three powers of x occur,
  // so 20 summands share each of them and normalizing needs many merges on a long sum.
  for (int i = 0; i < 60; ++i)
    text += (i ? "+" : "") + std::to_string(i % 7 + 2) + "*x^" + std::to_string(i % 3 + 1) + "/" +
            std::to_string(i % 4 + 2);
  te.engine.recordLimit = 2000;
  ModelPtr bounded = Model::initModel(te.engine, read(text.c_str()));
  ASSERT_TRUE(bounded->prop(te.engine, "NORMALIZE"));
  // High enough that the second run records everything. It gives both the complete result to
  // compare with and the proof that this input goes far past 2000 nodes.
  te.engine.recordLimit = 100000000;
  ModelPtr full = Model::initModel(te.engine, read(text.c_str()));
  ASSERT_TRUE(full->prop(te.engine, "NORMALIZE"));
  ASSERT_GT(recordedNodes(*full->step), 10000u) << "the case must need the bound";
  EXPECT_EQ(bounded->getLastCleanSystem()->termToText(), full->getLastCleanSystem()->termToText())
      << "the result is complete";
  // One last action and the result may go past the limit, no more.
  EXPECT_LT(recordedNodes(*bounded->step), 2000u + 4 * bounded->term->countNodes());
  EXPECT_TRUE(holdsText(*bounded->step, "INFO_STEPS_LIMIT"));
  EXPECT_FALSE(holdsText(*full->step, "INFO_STEPS_LIMIT"));
  EXPECT_EQ(te.engine.bugs.count(), 0u);
}

TEST_F(ModelTest, DeletesAndFoldsSteps) {
  ModelPtr m = Model::initModel(te.engine, read("3*x+5*x"));
  m->prop(te.engine, "NORMALIZE");
  ASSERT_TRUE(m->modelHasSteps());
  // A plain pointer into the step tree, which the document owns. It must not be used after
  // deleteStepFrom has taken the step out, and the flag is copied first because fold changes it in
  // place.
  Step* first = m->step->getLastStep();
  const bool shown = first->show;
  m->fold(first->stepId);
  EXPECT_NE(first->show, shown);
  m->deleteStepFrom(te.engine, first->stepId);
  EXPECT_FALSE(m->modelHasSteps());
  m->prop(te.engine, "NORMALIZE");
  m->deleteAllSteps(te.engine);
  // Only the start term is left: the time notice goes together with the steps.
  EXPECT_EQ(m->step->subSteps.size(), 1u);
}

// The offer is searched when first asked: it is the one a search at the change finds,
// also when other documents computed in between (other answers kept, other draws made).
TEST_F(ModelTest, TheOfferAskedLaterIsTheOfferOfTheChange) {
  // Flattens two levels of the offer into one list. The indent keeps a sub-rule apart from a
  // top-level rule of the same name, and comparing lists also compares the order.
  auto offer = [](const Model& m) {
    std::vector<std::string> names;
    for (const RulePtr& r : m.recommendations()->subRules) {
      names.push_back(r->name);
      for (const RulePtr& sub : r->subRules) names.push_back("  " + sub->name);
    }
    return names;
  };
  // Works on the same engine as the documents under test, which is what could disturb a search
  // made later. The offer is asked for only to make that search run; its result is dropped.
  auto otherWork = [this] {
    ModelPtr other = Model::initModel(te.engine, read("x^3-x=0"));
    other->prop(te.engine, "SOLVE_EQ");
    other->recommendations();
  };
  const struct {
    const char* input;
    const char* rule;  // none: the offer of the input
    bool offers;       // a solved equation or system offers nothing more
  } cases[] = {
      {"x^2-4=0", nullptr, true},           {"x^2-4=0", "SOLVE_EQ", false},
      {"3*x+5*x+2*3+1", "NORMALIZE", true}, {"(x^2-1)/(x-1)", "NORMALIZE", true},
      {"x+y=3_x-y=1", nullptr, true},       {"x+y=3_x-y=1", "SOLVE_LIN_EQ_SYS", false},
      {"2*(3+4)", "CALCULATE", true},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.input) + " " + (c.rule ? c.rule : "-");
    ModelPtr later = Model::initModel(te.engine, read(c.input));
    ModelPtr now = Model::initModel(te.engine, read(c.input));
    if (c.rule) {
      later->prop(te.engine, c.rule);
      now->prop(te.engine, c.rule);
    }
    // Up to here both documents have had the same treatment. This one searches its offer at once,
    // while the other is first asked after otherWork has used the engine.
    now->genModelRecommendations(te.engine);
    otherWork();
    EXPECT_EQ(!offer(*now).empty(), c.offers) << name;
    EXPECT_EQ(offer(*later), offer(*now)) << name;
    // Taking the steps back offers what the input offers.
    later->deleteAllSteps(te.engine);
    otherWork();
    EXPECT_EQ(offer(*later), offer(*Model::initModel(te.engine, read(c.input)))) << name;
  }
  // A new empty member is no part of the offer made before it.
  ModelPtr m = Model::initModel(te.engine, read("x+1"));
  // The offer of m has not been asked for yet, so its search runs only after the empty member is
  // there and must still match that of plain x+1.
  m->addTerm();
  ModelPtr before = Model::initModel(te.engine, read("x+1"));
  EXPECT_EQ(offer(*m), offer(*before));
}

TEST_F(ModelTest, ChangingTheInput) {
  ModelPtr m = Model::initModel(te.engine, read("x+1"));
  m->replaceTermAtIndex(te.engine, 1, read("y=2"));
  EXPECT_EQ(m->term->termToText(), "x+1_y=2") << "an index at the count appends";
  m->replaceTermAtIndex(te.engine, 0, read("a"));
  EXPECT_EQ(m->term->termToText(), "a_y=2");
  m->addTerm();
  // The last member is already empty, so this second call adds nothing.
  m->addTerm();
  EXPECT_EQ(m->term->termToText(), "a_y=2_▯") << "one empty line at most";
  m->changeUnknown(te.engine, "y");
  EXPECT_EQ(m->unknown, "y");
}

// The plot works on a copy in the document's own unknown; an empty line draws nothing.
TEST_F(ModelTest, TheGraphOfTheInput) {
  ModelPtr m = Model::initModel(te.engine, read("t^2-1"));
  m->addTerm();
  const std::string before = m->term->termToText(nullptr, true, true);
  const Plot plot = m->getModelGraph(te.engine, -3, 3, false);
  EXPECT_EQ(m->term->termToText(nullptr, true, true), before);
  // The document has two members, but the empty one yields no function.
  ASSERT_EQ(plot.functionList.size(), 1u);
  std::vector<double> roots;
  // The check above covers functionList only. at() throws on an empty graphList, which fails the
  // test instead of reading past the end. The roots of t^2-1 are -1 and 1, both inside the range
  // from -3 to 3.
  for (const PktPtr& p : plot.graphList.at(0))
    if (p->isPktType(Pkt::kRoot)) roots.push_back(p->x);
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_NEAR(roots[0], -1, 1e-9);
  EXPECT_NEAR(roots[1], 1, 1e-9);
  const Plot fast = m->getModelGraph(te.engine, -3, 3, true);
  ASSERT_EQ(fast.graphList.size(), 1u);
  // The curve of the fast plot has to reach both ends of the requested range, and its box starts
  // at the left end.
  EXPECT_DOUBLE_EQ(fast.graphList[0].front()->x, -3);
  EXPECT_DOUBLE_EQ(fast.graphList[0].back()->x, 3);
  EXPECT_DOUBLE_EQ(fast.box->von->x, -3);
}

// A document of more members than the reader takes would be lost at the next start.
TEST_F(ModelTest, NoMoreMembersThanTheStoredFormReadsBack) {
  std::string text = "x1=1";
  // Adds the members x=2 to x=100, 99 of them, which makes 100 with x1=1. That is the limit, so
  // the addTerm below must leave the count as it is.
  for (int i = 2; i <= 100; ++i) text += "_x=" + std::to_string(i);
  ModelPtr m = Model::initModel(te.engine, read(text.c_str()));
  ASSERT_EQ(m->term->opCount(), 100);
  m->addTerm();
  EXPECT_EQ(m->term->opCount(), 100);
  std::unordered_set<std::string> seen;
  // Reading the document back shows that the limit on adding members does not exceed the one of
  // the reader.
  EXPECT_TRUE(Model::modelFromXML(te.engine, *IO::readTag(m->modelToXML(), "model"), &seen));
}

TEST_F(ModelTest, StoredForm) {
  ModelPtr m = Model::initModel(te.engine, read("x^2=4"));
  const std::string xml = m->modelToXML();
  // The check number is computed from the term text alone and follows it after two underscores.
  EXPECT_EQ(xml, "<model>\n\t<term>x^2=4__" + checkNumber("x^2=4") +
                     "</term>\n\t<unknown>x</unknown>\n</model>");
  // Remembers what has been read. The first reading of the content enters it here, so a second one
  // with the same set returns nothing.
  std::unordered_set<std::string> seen;
  const std::string content = *IO::readTag(xml, "model");
  ModelPtr back = Model::modelFromXML(te.engine, content, &seen);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->term->termToText(), "x^2=4");
  EXPECT_EQ(back->unknown, "x");
  EXPECT_FALSE(Model::modelFromXML(te.engine, content, &seen)) << "read once per collection";
  // Without a term there is no document, even if an unknown is given. No set is passed here, so
  // the refusal cannot come from an earlier reading.
  EXPECT_FALSE(Model::modelFromXML(te.engine, "\n\t<unknown>x</unknown>\n", nullptr));
  EXPECT_FALSE(Model::modelFromXML(te.engine, "<term>x^2=5__1</term>", nullptr))
      << "wrong check number";
  // The check number covers the text as stored, with the empty member in it. That member is
  // dropped after reading, and the empty unknown is replaced by one taken from the term, here a.
  ModelPtr withWildcard = Model::modelFromXML(
      te.engine, "<term>a_▯__" + checkNumber("a_▯") + "</term><unknown></unknown>", nullptr);
  ASSERT_TRUE(withWildcard);
  EXPECT_EQ(withWildcard->term->termToText(), "a");
  EXPECT_EQ(withWildcard->unknown, "a");
}

TEST_F(ModelTest, CalculationSequence) {
  // A calculation gives the same sequence with or without a trailing =▯. A lone number, an
  // equation in x and a system have nothing to calculate and come back as they are.
  const struct {
    const char* input;
    const char* sequence;
  } cases[] = {
      {"2+3=▯", "2+3  =▯  =5"}, {"2+3", "2+3  =▯  =5"}, {"7", "7"},
      {"x+1=2", "x+1=2"},       {"a_b", "a_b"},
  };
  for (const auto& c : cases) {
    ModelPtr m = Model::initModel(te.engine, read(c.input));
    EngineContext cx = m->context(te.engine);
    EXPECT_EQ(genCalcSequence(*m->term, true, cx)->termToText(), c.sequence) << c.input;
  }
  ModelPtr sum = Model::initModel(te.engine, read("2+3"));
  EngineContext cx = sum->context(te.engine);
  // With the flag off, the same sum that gave a sequence above is left as it was entered.
  EXPECT_EQ(genCalcSequence(*sum->term, false, cx)->termToText(), "2+3");
}

}  // namespace
}  // namespace quillo
