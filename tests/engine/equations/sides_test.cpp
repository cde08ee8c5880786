// Side operations of equations: moving terms across, one operation on both
// sides, the recorded forms with their arriving terms highlighted, and the
// questions the strategies ask.
#include "engine/equations/sides.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/random.h"
#include "engine/rules/step.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::dump;
using testing::read;

// The written forms of the highlighted nodes, outermost first.
void collectHighlighted(const Term& t, std::vector<std::string>& out) {
  // Stops at a highlighted node, so a highlighted product is listed once and not again through its
  // factors.
  if (t._highlight) {
    out.push_back(t.copyTerm()->termToText());
    return;
  }
  for (const TermPtr& o : t._operands) collectHighlighted(*o, out);
}

std::vector<std::string> highlighted(const Term& t) {
  std::vector<std::string> out;
  collectHighlighted(t, out);
  return out;
}

// The terms a step recorded, in order.
std::vector<TermPtr> recorded(const Step& s) {
  // Only terms are picked out; notes and nested steps among the elements are skipped. The tests
  // below expect two terms and look at the second, the form that shows the arriving terms.
  std::vector<TermPtr> out;
  for (const Step::Element& e : s.subSteps)
    if (const TermPtr* t = std::get_if<TermPtr>(&e)) out.push_back(*t);
  return out;
}

// The fixed seed makes every step start from the same random state.
StepPtr stepFor(const Term& t) {
  Random random(1);
  return Step::initStep(t, "SE_SEPARATE", false, true, random);
}

// The flag marks what leaves, and the expected dumps hold only what stays, set behind the neutral
// element of the operation: 0 for a sum, 1 for a product. In -(x+3) the minus belongs to the whole
// sum, so it remains on the x that is left.
TEST(NewSide, KeepsTheOperandsThatStay) {
  struct Case {
    const char* side;
    TermType type;
    int flagged;  // operand index, -1 for the whole side
    const char* result;
  };
  const Case cases[] = {
      // The only summand leaves: the neutral element remains.
      {"3", TermType::Sum, -1, "(+ i:0)"},
      {"2*x+3", TermType::Sum, 1, "(+ i:0 (+ (* i:2 v:x)))"},
      {"-(x+3)", TermType::Sum, 1, "(+ i:0 -(+ v:x))"},
      // A denominator leaves its fraction: the numerator is the only factor.
      {"(x+1)/x", TermType::Product, 1, "(* i:1 (* (+ v:x i:1)))"},
      {"x", TermType::Product, -1, "(* i:1)"},
  };
  for (const Case& c : cases) {
    TermPtr side = read(c.side);
    // Old flags are cleared first, so that the one set below is the only mark on this side.
    side->resetFlags();
    const Term& leaving = c.flagged < 0 ? *side : *side->op(c.flagged);
    leaving._flag = true;
    // The copy carries the opposite sign, as a summand does when it crosses: 3 is passed as -3.
    // The terms in this list do not show up in the expected side.
    const TermList moving{leaving.copyTerm(-leaving._sign)};
    EXPECT_EQ(dump(*newSide(*side, c.type, moving)), c.result) << c.side;
  }
}

TEST(NewSide, AnEmptyMovingListKeepsTheSideWrapped) {
  EXPECT_EQ(dump(*newSide(*read("x+1"), TermType::Sum, {})), "(+ i:0 (+ v:x i:1))");
  EXPECT_EQ(dump(*newSide(*read("3*x"), TermType::Product, {})), "(* i:1 (* i:3 v:x))");
  TermPtr flagged = read("x");
  // The flag alone must not remove anything. With an empty list x stays although it is marked,
  // unlike the whole-side cases above.
  flagged->_flag = true;
  EXPECT_EQ(dump(*newSide(*flagged, TermType::Sum, {})), "(+ i:0 v:x)")
      << "nothing leaves a side whose list is empty";
}

// The first list arrives on the left and the second on the right, each term already with its new
// sign. The caller flags the originals as well: here 3 and x are flagged, while -3 and -x are
// passed in. Flagging without passing, or the reverse, would not describe a balanced move.
TEST(ToTheOtherSide, RecordsTheArrivingTermsOnBothSides) {
  TermPtr eq = read("2*x+3=x+5");
  eq->resetFlags();
  eq->left()->op(1)->_flag = true;
  eq->right()->op(0)->_flag = true;
  const std::string before = dump(*eq);
  StepPtr step = stepFor(*eq);
  TermPtr r = toTheOtherSide(*eq, step.get(), TermType::Sum, {read("-x")}, {read("-3")});
  EXPECT_EQ(r->termToText(), "2*x-x=5-3");
  // Highlighting belongs to the recorded form only; the returned equation goes on without it.
  EXPECT_FALSE(r->isDeepHighlight());
  EXPECT_EQ(dump(*eq), before) << "the equation itself stays";

  const std::vector<TermPtr> forms = recorded(*step);
  ASSERT_EQ(forms.size(), 2u);
  // Those arriving on the right come first, on both sides.
  EXPECT_EQ(forms[1]->termToText(), "2*x+3-3-x=x+5-3-x");
  // Outermost nodes are collected from left to right, so the first pair comes from the left side
  // and the second pair from the right.
  EXPECT_EQ(highlighted(*forms[1]), (std::vector<std::string>{"-3", "-x", "-3", "-x"}));

  TermPtr quiet = toTheOtherSide(*eq, nullptr, TermType::Sum, {read("-x")}, {read("-3")});
  EXPECT_EQ(quiet->termToText(), "2*x-x=5-3") << "without a step nothing is recorded";
}

// Multiplying by x is recorded as (x+1)/x*x=3*x, while the result has the denominator already
// gone. The left side comes out as x+1, without the factor 1 that newSide puts in front.
TEST(ToTheOtherSide, MovesADenominatorAsAFactor) {
  TermPtr eq = read("(x+1)/x=3");
  eq->resetFlags();
  eq->left()->nenner()->_flag = true;
  StepPtr step = stepFor(*eq);
  TermPtr r = toTheOtherSide(*eq, step.get(), TermType::Product, {}, {read("x")});
  EXPECT_EQ(r->termToText(), "x+1=3*x");
  const std::vector<TermPtr> forms = recorded(*step);
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[1]->termToText(), "(x+1)/x*x=3*x");
  EXPECT_EQ(highlighted(*forms[1]), (std::vector<std::string>{"x", "x"}));
}

// When -x arrives, the 0 left by the departing 3 is dropped and the side is just -x. When nothing
// arrives, the 0 has to stay, or the equation would have no left side.
TEST(ToTheOtherSide, TheWholeSideLeavesAndZeroRemains) {
  TermPtr eq = read("3=x");
  eq->resetFlags();
  eq->left()->_flag = true;
  eq->right()->_flag = true;
  TermPtr r = toTheOtherSide(*eq, nullptr, TermType::Sum, {read("-x")}, {read("-3")});
  EXPECT_EQ(r->termToText(), "-x=-3");
  // The same equation is used again, so the mark on the right side must go before only the left
  // one is set.
  eq->resetFlags();
  eq->left()->_flag = true;
  EXPECT_EQ(toTheOtherSide(*eq, nullptr, TermType::Sum, {}, {read("-3")})->termToText(), "0=x-3");
}

// Unlike toTheOtherSide, no flags are set and no term leaves: the same operand is applied to both
// sides. A product is spread over the summands, so x+1=3 times 2 highlights three copies, two on
// the left and one on the right. A sum appends its operand once per side, and a fraction divides
// each side as a whole.
TEST(ToBothSides, DistributesAFactorOverASum) {
  const struct {
    const char* eq;
    TermType type;
    const char* both;
    const char* result;
    std::vector<std::string> high;
  } cases[] = {
      // The factor goes into each summand of the left, not over the right.
      {"x+1=3", TermType::Product, "2", "x*2+1*2=3*2", {"2", "2", "2"}},
      {"-(x+1)=3", TermType::Product, "2", "-(x*2+1*2)=3*2", {"2", "2", "2"}},
      {"x^2+4*x=-3",
       TermType::Sum,
       "(4/2)^2",
       "x^2+4*x+(4/2)^2=-3+(4/2)^2",
       {"(4/2)^2", "(4/2)^2"}},
      {"2*x=3", TermType::Fraction, "2", "(2*x)/2=3/2", {"2", "2"}},
  };
  for (const auto& c : cases) {
    TermPtr eq = read(c.eq);
    const std::string before = dump(*eq);
    StepPtr step = stepFor(*eq);
    TermPtr r = toBothSides(*eq, step.get(), c.type, *read(c.both));
    EXPECT_EQ(r->termToText(), c.result) << c.eq;
    EXPECT_FALSE(r->isDeepHighlight()) << c.eq;
    EXPECT_EQ(dump(*eq), before) << c.eq;
    const std::vector<TermPtr> forms = recorded(*step);
    ASSERT_EQ(forms.size(), 2u) << c.eq;
    // The recorded form reads the same as the result, and the highlights checked next are what
    // sets it apart.
    EXPECT_EQ(forms[1]->termToText(), c.result) << c.eq;
    EXPECT_EQ(highlighted(*forms[1]), c.high) << c.eq;
  }
}

using Predicate = bool (*)(const Term&, std::string_view);

// One row of the table test: a predicate with the texts it is asked about and the answer expected
// for each.
struct Question {
  const char* name;
  Predicate predicate;
  bool onLeftSide;  // asked of the left side rather than the equation
  std::vector<std::pair<const char*, bool>> cases;
};

// Each list pairs accepted forms with near misses that show where the line runs. For isPolyNorm,
// 2*x^2+4*x has a leading factor 2 to remove, while x^2+4*x has none. For isExpand, (x+1)*(x-2)=0
// is refused although the same product against 3 is accepted, since a product equal to 0 can be
// split into its factors, as isEqReduceToFactors does for x*(x-1)=0.
TEST(EquationQuestions, Table) {
  const Question questions[] = {
      {"isEqCrossMultiply",
       isEqCrossMultiply,
       false,
       {{"(x+1)/x=3", true},
        {"3=1/(x-1)", true},
        {"x/2=1", true},
        {"1/2=x", false},
        {"1/x+2=3", false},
        {"x+1", false}}},
      {"isEqSeparate",
       isEqSeparate,
       false,
       {{"x=5", false},
        {"2*x=0", false},
        {"x+1=2", true},
        {"0=x", true},
        {"3=x", true},
        {"0=5", false},
        {"2*x=x+1", true},
        {"x^2+4*x=-3", false},
        {"x^2=y", false},
        {"x^2=y+x", true}}},
      {"isSumXFraction",
       isSumXFraction,
       true,
       {{"1/x+1=2", true},
        {"1/(x+1)+1/x=1", true},
        {"x/2+1=2", false},
        {"1/x=2", false},
        {"1/y+x=2", false}}},
      {"isEqReduceToFactors",
       isEqReduceToFactors,
       false,
       {{"x^(1/2)=0", false},
        {"x^(-2)=0", false},
        {"x^2=0", true},
        {"x*(x-1)=0", true},
        {"x*(x-1)=1", false},
        {"x+1=0", false}}},
      {"isEqApplyUF",
       isEqApplyUF,
       false,
       {{"x^2=4", true},
        {"2^x=8", true},
        {"#sq(x)=3", true},
        {"#ln(x)=2", true},
        {"#lg(x)=2", true},
        {"x^2=x", false},
        {"-#sq(x)=3", false},
        {"x+1=2", false},
        {"x^2", false}}},
      {"isExpand",
       isExpand,
       false,
       {{"(x+1)*(x-2)=3", true},
        {"(x+1)*(x-2)=0", false},
        {"(x+1)*(x-2)+1=0", true},
        {"(x+1)/2=3", true},
        {"2*(a+b)=x", false},
        // Outside a sum only the operands are searched.
        {"(x+1)^2", false},
        {"(x+1)^2+1", true},
        {"x^2+1", false}}},
      {"isPolyGroup",
       isPolyGroup,
       true,
       {{"x^2+2*x+3*x=1", true},
        {"2*x+x=1", true},
        {"x^2+2*x=1", false},
        {"x+1+y=0", false},
        {"x*x=1", false}}},
      {"isPolyNorm",
       isPolyNorm,
       true,
       {{"2*x^2+4*x=6", true},
        {"x^2+4*x=6", false},
        {"-x=3", true},
        {"x=3", false},
        {"x/2=3", true},
        {"4*x+x^2=6", false}}},
      {"isCompleteSquare",
       isCompleteSquare,
       true,
       {{"x^2+4*x=-3", true},
        {"x^2+a*x=1", true},
        {"x^2=1", false},
        {"2*x^2+4*x=6", false},
        {"x^3+x=1", false}}},
  };
  for (const Question& q : questions) {
    for (const auto& [text, expected] : q.cases) {
      TermPtr t = read(text);
      // Rows asked of the left side must be equations, because left() is taken from the term read.
      // Their right side only completes the text. The other rows may hold a plain term such as
      // x+1, to show that it is answered with false or judged by itself.
      const Term& asked = q.onLeftSide ? *t->left() : *t;
      EXPECT_EQ(q.predicate(asked, "x"), expected) << q.name << " " << text;
    }
  }
}

// The questions name their unknown: another one sees other equations.
TEST(EquationQuestions, AskForTheGivenUnknown) {
  // For x the summand y has to move away, so there is something to separate. In x*y=2 no summand
  // stands beside the product with y, so the answer is no.
  EXPECT_TRUE(isEqSeparate(*read("x+y=2"), "x"));
  EXPECT_FALSE(isEqSeparate(*read("x*y=2"), "y"));
  // What counts is whether the fraction holds the unknown: y is the denominator of x/y, but y/2
  // has no x in it.
  EXPECT_TRUE(isEqCrossMultiply(*read("x/y=2"), "y"));
  EXPECT_FALSE(isEqCrossMultiply(*read("y/2=x"), "x"));
}

}  // namespace
}  // namespace quillo
