// The solution step tree: recording terms, nesting, deleting, collapsing.
#include "engine/rules/step.h"
#include "tests/engine/rules/test_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::read;

TEST(Step, RecordsAFormOnlyOnceInARow) {
  testing::TestEngine e;
  // The starting term is recorded at once, so the count is 1 before the first addTerm.
  StepPtr s = Step::initStep(*read("x"), "GROUP_STEP", true, true, e.engine.random);
  s->addTerm(*read("x+1"));
  s->addTerm(*read("1+x"));
  EXPECT_EQ(s->countTerms(), 2) << "x+1 and 1+x are one form";
  s->addTerm(*read("-(x+1)"));
  // The sign counts: -(x+1) is another form than x+1, although the order of the summands made no
  // difference.
  EXPECT_EQ(s->countTerms(), 3);
  // The nested step keeps its term 2 to itself, so countTerms of the outer step does not include
  // it. It does end the row, which is why the same -(x+1) is accepted next: x, x+1, -(x+1),
  // -(x+1).
  s->addStep(*read("2"), "N_SIGN", false, false, 0, e.engine.random);
  s->addTerm(*read("-(x+1)"));
  EXPECT_EQ(s->countTerms(), 4) << "after a nested step the term is recorded again";
  EXPECT_EQ(s->getFirstTerm()->termToText(), "x");
  EXPECT_EQ(s->getLastTerm()->termToText(), "-(x+1)");
  EXPECT_EQ(s->getLastStep()->choice, "N_SIGN");
}

TEST(Step, TermsAreCopies) {
  testing::TestEngine e;
  TermPtr t = read("x+1");
  StepPtr s = Step::initStep(*t, "GROUP_STEP", true, true, e.engine.random);
  // The operand is changed in place, so a step that shared its nodes with the caller would show
  // the change in its recorded form.
  t->op(0)->setInteger(5);
  EXPECT_EQ(s->getFirstTerm()->termToText(), "x+1");
}

// A nested step changes the context when it does not start from the form reached so far, or when
// the third argument of addStep demands it. The calls build on each other, since each adds a step
// to s, so their order matters.
TEST(Step, DecidesTheContextChange) {
  testing::TestEngine e;
  StepPtr s = Step::initStep(*read("a+b"), "GROUP_STEP", true, true, e.engine.random);
  EXPECT_FALSE(s->addStep(*read("b+a"), "X", false, false, 0, e.engine.random)->contextChange)
      << "it starts from the last term";
  EXPECT_TRUE(s->addStep(*read("c"), "X", false, false, 0, e.engine.random)->contextChange);
  EXPECT_TRUE(s->addStep(*read("b+a"), "X", true, false, 0, e.engine.random)->contextChange)
      << "asked for";
  Step* nested = s->addStep(*read("a+b"), "Y", false, false, 0, e.engine.random);
  // The nested step ends at d while the last term s itself holds is still a+b. A following step
  // from d is therefore no change only if the end of the nested step is looked at.
  nested->addTerm(*read("d"));
  EXPECT_FALSE(s->addStep(*read("d"), "X", false, false, 0, e.engine.random)->contextChange)
      << "it continues from the last nested step";
  TermPtr highlighted = read("a+b");
  highlighted->op(0)->_highlight = true;
  EXPECT_TRUE(s->addStep(*highlighted, "X", false, false, 0, e.engine.random)->contextChange);
  // A system of one member is its member.
  EXPECT_TRUE(Step::isSame(*Term::initOp1(TermType::System, 1, read("x")), read("x").get()));
  // A null second term means there is nothing to compare with, and the answer is that the forms
  // differ.
  EXPECT_FALSE(Step::isSame(*read("x"), nullptr));
}

// Every node's mark, in the order of a walk; the index of a variable included.
void collectMarks(const Term& t, std::vector<bool>& marks) {
  // A node held in two places is visited twice and its mark listed twice, so the lists of two
  // trees of the same shape line up.
  marks.push_back(t._flag);
  for (const TermPtr& o : t._operands) collectMarks(*o, marks);
}

// Marks left by earlier matching, so that what a comparison leaves alone shows too.
void scatterMarks(const Term& t, bool& next) {
  // Marks alternate in the order of the walk, starting with the caller's value. A node held twice
  // keeps the mark of its last visit.
  t._flag = next;
  next = !next;
  for (const TermPtr& o : t._operands) scatterMarks(*o, next);
}

// Each case is a function that builds its term, since the comparison needs two separate trees of
// one shape: one goes through isSame with its own address, the other through the full matching.
TEST(Step, ComparesAFormWithItselfAsTheMatchingDoes) {
  // A form compared with itself (a step started from the shared last form) must give
  // the matching's answer and leave its marks.
  const std::vector<std::pair<const char*, std::function<TermPtr()>>> cases = {
      {"sum", [] { return read("a+b+a"); }},
      {"nested", [] { return read("2*(x+1)^2/(x-1)+#sq(x*y+1)"); }},
      {"equation", [] { return read("x*(a+b)=(a+b)*x"); }},
      {"system", [] { return read("x+y=10_x-y=2"); }},
      {"indexed", [] { return read("x1+x2*x1"); }},
      {"sequence inside",
       [] {
         return Term::initOp2(TermType::Sum, 1, read("x+1"),
                              Term::initOp2(TermType::Sequence, 1, read("a*b"), read("c")));
       }},
      {"NaN",
       [] {
         TermPtr t = read("x+0.5");
         // NaN is unequal to itself, so a shortcut that answers yes from the address alone could
         // differ from the matching here.
         t->op(1)->_fraction = std::nan("");
         return t;
       }},
      {"node held twice",
       [] {
         // The same node is the first and the last operand of the sum, so marks set on the first
         // visit are met again on the second.
         TermPtr shared = read("a*b");
         TermPtr t = Term::initOp2(TermType::Sum, 1, shared, read("c"));
         t->insert(shared);
         return t;
       }},
      {"held twice deeper",
       [] {
         // Here the shared node lies at two depths, once inside the product and once directly in
         // the sum.
         TermPtr shared = read("y");
         TermPtr t = Term::initOp2(TermType::Sum, 1,
                                   Term::initOp2(TermType::Product, 1, read("x"), shared), shared);
         return t;
       }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    TermPtr shortcut = make();
    TermPtr matched = make();
    bool next = true;
    scatterMarks(*shortcut, next);
    // The start value is reset so that both trees carry the same marks before they are compared;
    // otherwise the lists could differ for that reason alone.
    next = true;
    scatterMarks(*matched, next);
    EXPECT_EQ(Step::isSame(*shortcut, shortcut.get()), matched->isTermEqual(*matched, true));
    std::vector<bool> a;
    std::vector<bool> b;
    collectMarks(*shortcut, a);
    collectMarks(*matched, b);
    EXPECT_EQ(a, b);
  }
}

TEST(Step, DeletesFromAStepOn) {
  testing::TestEngine e;
  StepPtr s = Step::initStep(*read("x"), "GROUP_STEP", true, true, e.engine.random);
  Step* first = s->addStep(*read("x"), "A", false, false, 0, e.engine.random);
  // The id is copied as a string because later deletions may destroy the step that first points
  // to.
  const std::string firstId = first->stepId;
  Step* second = s->addStep(*read("x"), "B", false, false, 0, e.engine.random);
  second->stepId = "second";
  s->addStep(*read("x"), "C", false, false, 0, e.engine.random)->stepId = "third";
  s->addTerm(*read("y"));
  s->addText("INFO_TIME__0.001");
  // Everything from the named step on goes, including the term y and the text added to s after it;
  // what stays is the starting term x and step A.
  s->deleteStepFrom("second");
  ASSERT_EQ(s->countSteps(), 1);
  EXPECT_EQ(s->getLastStep()->stepId, firstId);
  // An id that is not found is not ignored: step A is deleted as well and only the starting term
  // is left.
  s->deleteStepFrom("absent");
  EXPECT_EQ(s->subSteps.size(), 1u) << "everything but the first element";
  s->deleteAllSteps();
  EXPECT_EQ(s->subSteps.size(), 1u);
  // The search includes the step it is called on, and this still works once its nested steps are
  // gone.
  EXPECT_EQ(s->findStep(s->stepId), s.get());
}

TEST(Step, FindsNestedStepsDepthFirst) {
  testing::TestEngine e;
  StepPtr s = Step::initStep(*read("x"), "GROUP_STEP", true, true, e.engine.random);
  Step* a = s->addStep(*read("x"), "A", false, false, 0, e.engine.random);
  Step* deep = a->addStep(*read("x"), "D", false, false, 0, e.engine.random);
  // The pointer stays valid while the tree stands, since the parent holds the step; only its id is
  // replaced, to have a known one to search for.
  deep->stepId = "deep";
  EXPECT_EQ(s->findStep("deep"), deep);
  EXPECT_EQ(s->findStep("nowhere"), nullptr);
}

TEST(Step, RemovesTrailingNotifications) {
  testing::TestEngine e;
  StepPtr s = Step::initStep(*read("x"), "GROUP_STEP", true, true, e.engine.random);
  // This text is no notification, so the removal from the end stops at it. Of the four elements,
  // the starting term and this text remain.
  s->addText("CHECK_SOMETHING");
  s->addText("INFO_TIME__0.002");
  s->addText("INFO_TIMEOUT__15.001");
  EXPECT_TRUE(Step::isNotification(s->subSteps.back()));
  s->deleteNotifications();
  EXPECT_EQ(s->subSteps.size(), 2u);
  EXPECT_FALSE(Step::isNotification(s->subSteps.back()));
}

TEST(Step, CollapsesAStepThatOnlyWrapsOne) {
  testing::TestEngine e;
  StepPtr root = Step::initStep(*read("x"), "GROUP_STEP", true, true, e.engine.random);
  Step* wrapper = root->addStep(*read("x"), "NORMALIZE", false, false, 0, e.engine.random);
  Step* inner = wrapper->addStep(*read("x"), "N_MERGE", false, false, 0, e.engine.random);
  // Wrapper and inner step both run from x to y, so the wrapper adds nothing of its own. This is
  // the shape that cleanUpSteps replaces by the inner step.
  inner->addTerm(*read("y"));
  inner->stepId = "inner";
  wrapper->addTerm(*read("y"));
  root->cleanUpSteps(0);
  ASSERT_EQ(root->countSteps(), 1) << "the root itself never collapses";
  // The step is fetched anew because the cleaning may have replaced the one wrapper pointed to.
  // Label and id must be those of the inner step, and the two terms are x and y.
  Step* collapsed = root->getLastStep();
  EXPECT_EQ(collapsed->choice, "N_MERGE");
  EXPECT_EQ(collapsed->stepId, "inner");
  EXPECT_EQ(collapsed->countTerms(), 2);

  // A context-changing inner step with another label stays nested.
  StepPtr other = Step::initStep(*read("x"), "GROUP_STEP", true, true, e.engine.random);
  Step* w = other->addStep(*read("x"), "SOLVE_EQ", false, false, 0, e.engine.random);
  w->addStep(*read("z"), "SE_PROBE", true, false, 0, e.engine.random);
  other->cleanUpSteps(0);
  EXPECT_EQ(other->getLastStep()->choice, "SOLVE_EQ");
}

TEST(Step, ShowsOneLevel) {
  testing::TestEngine e;
  StepPtr root = Step::initStep(*read("x"), "GROUP_STEP", true, true, e.engine.random);
  Step* a = root->addStep(*read("x"), "A", false, false, 0, e.engine.random);
  // The step is created as shown, so the false below proves that setShowAttribute(1) clears the
  // attribute beneath the first level and does not merely leave it.
  Step* b = a->addStep(*read("x"), "B", false, true, 0, e.engine.random);
  a->setShowAttribute(1);
  EXPECT_TRUE(a->show);
  EXPECT_FALSE(b->show);
}

TEST(Step, Listing) {
  testing::TestEngine e;
  StepPtr root = Step::initStep(*read("x+1"), "GROUP_STEP", true, true, e.engine.random);
  // addStep returns the nested step, so 1+x is offered to N_SORT and not to the root, whereas the
  // text on the next line belongs to the root.
  root->addStep(*read("x+1"), "N_SORT", false, false, 0, e.engine.random)->addTerm(*read("1+x"));
  root->addText("INFO_TIME__0.001");
  const std::string listing = root->stepToString(0);
  // The root was created as shown and is listed with v, the nested step as not shown and is listed
  // with a closing angle bracket.
  EXPECT_EQ(listing.rfind("\nv (contextChange) GROUP_STEP   -1", 0), 0u) << listing;
  EXPECT_NE(listing.find("> N_SORT   0"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\n\tINFO_TIME__0.001"), std::string::npos) << listing;
}

}  // namespace
}  // namespace quillo
