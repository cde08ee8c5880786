// Term queries: kind groups, equality up to order, dependency on the
// variables, functions of x, simple roots and the searches.
#include <gtest/gtest.h>

#include "engine/term/term.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::dump;

using testing::read;

// Reads terms from text, asks them about equality, grades, variables, roots, functions of x and
// sub-terms, and compares each answer with a literal or with the text that dump gives for a tree.
// The fixture holds no state: each test reads its own trees, so the tests can run in any order.
// Some calls do write to a tree, namely those that mark operands or remove wildcards, and there
// the order of the lines matters.
class Queries : public ::testing::Test {};

// Operands are paired one to one. For x+x+2 against x+2+2 each summand occurs somewhere in the
// other sum, so a plain membership test would call them equal; pairing leaves one x without a
// partner.
TEST_F(Queries, EqualityIgnoresOrderButCountsRepetitions) {
  const struct {
    const char* a;
    const char* b;
    // With false only the sign in front of the whole term is ignored: -x equals x, while a-b and
    // a+b still differ.
    bool checkSign;
    bool equal;
  } cases[] = {
      {"x+2", "2+x", true, true},
      {"x+x", "x+2*x", true, false},
      {"x+x", "x", true, false},
      {"x+x+2", "x+2+2", true, false},
      {"2*x*x", "x*2*x", true, true},
      {"-x", "x", true, false},
      {"-x", "x", false, true},
      {"a-b", "a+b", false, false},  // summand signs are always checked
      {"x1", "x2", true, false},     // an index or a prime makes another variable
      {"x1", "x1", true, true},
      {"x1", "x", true, false},
      {"x'", "x", true, false},
      {"y''", "y'", true, false},
      {"y1''", "y1''", true, true},
      {"x^2", "x^2", true, true},
      {"2^x", "x^2", true, false},
      {"a/b", "b/a", true, false},
      {"a=b", "b=a", true, false},
      {"a=b_c", "a=b_c", true, true},
      {"a=b_c", "c_a=b", true, false},
      {"#sq(x+1)", "#sq(1+x)", true, true},
      {"#sq(x)", "#ln(x)", true, false},
      {"2.5", "2.50", true, true},
      {"2.5", "2.25", true, false},
      {"3", "3.0", true, true},
      {"(a+b)*(c+d)", "(d+c)*(b+a)", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.a)->isTermEqual(*read(c.b), c.checkSign), c.equal)
        << c.a << " vs " << c.b << (c.checkSign ? " (signs)" : "");
  }
}

// A recorded step may share a form only with one that shows the same: the
// order of summands, a highlight, an outcome key or an error all show.
TEST_F(Queries, IdenticalFormsShowTheSame) {
  struct Case {
    const char* a;
    const char* b;
    bool identical;
  };
  const Case texts[] = {
      {"2*x+3=5_y=1", "2*x+3=5_y=1", true},
      {"x+1", "1+x", false},
      {"-x", "x", false},
      {"x1", "x2", false},
      {"2.5", "2.25", false},
      {"#sq(x)", "#ln(x)", false},
  };
  for (const Case& c : texts) {
    EXPECT_EQ(read(c.a)->isIdentical(*read(c.b)), c.identical) << c.a << " vs " << c.b;
    EXPECT_TRUE(read(c.a)->isIdentical(*read(c.a)->copyTerm())) << c.a;
  }
  // Each copy below differs from plain in one mark. The copies must be deep: if high shared its
  // right side with plain, the highlight would appear in both and they would be identical again.
  const TermPtr plain = read("x=2");
  TermPtr high = plain->copyTerm();
  high->right()->_highlight = true;
  TermPtr solved = plain->copyTerm();
  solved->_eqProblem = "PROBLEM_ONE_SOLUTION";
  TermPtr wrong = plain->copyTerm();
  wrong->right()->addError("ERROR_DIV_BY_ZERO");
  for (const TermPtr& other : {high, solved, wrong}) {
    EXPECT_FALSE(plain->isIdentical(*other)) << other->termToText();
    EXPECT_TRUE(plain->isTermEqual(*other, true)) << "equal as terms all the same";
  }
}

TEST_F(Queries, InTermsUsesEachPartnerOnce) {
  TermPtr sum = read("x+x+y");
  TermPtr x = read("x");
  // The form with true marks the partner it finds and passes over marked ones, and the marks stay
  // on the operands between calls. They are cleared first so that the count starts afresh: two
  // calls use up the two x, and the third finds only y.
  Term::resetListFlags(sum->_operands);
  EXPECT_TRUE(x->isInTerms(sum->_operands, true));
  EXPECT_TRUE(x->isInTerms(sum->_operands, true));
  EXPECT_FALSE(x->isInTerms(sum->_operands, true)) << "both x are used up";
  EXPECT_TRUE(x->isInTerms(sum->_operands)) << "the flagless form ignores marks";
  EXPECT_FALSE(read("-x")->isInTerms(sum->_operands));
}

// A product adds grades (2+3 gives 5), a power multiplies them (1*3 gives 3) and a sum takes the
// largest. Outside the polynomials the grade is 0, even for x^2/x, which is judged as written and
// not reduced to x.
TEST_F(Queries, GradesAndFunctionTypes) {
  const struct {
    const char* text;
    int32_t type;
    int32_t grade;
  } cases[] = {
      {"x^2*x^3", kFktPolynomial, 5},
      {"(x+1)^3", kFktPolynomial, 3},
      {"x*x", kFktPolynomial, 2},
      {"x+x^3", kFktPolynomial, 3},
      {"x^2/x", kFktRational, 0},
      {"x/2", kFktPolynomial, 1},
      {"2/x", kFktRational, 0},
      {"x^(-1)", kFktRational, 0},
      {"x^0.5", kFktRoot, 0},
      {"2^x", kFktExponential, 0},
      {"#sq(x^2)", kFktRoot, 0},
      {"#ln(x)+x", kFktLogarithmic, 0},
      {"#si(x)+x^2", kFktTrigonometric, 0},
      {"#sq(#si(x))", kFktTrigonometric, 0},
      {"a*b+3", kFktConst, 0},
      {"x=y^2", kFktPolynomial, 1},
  };
  for (const auto& c : cases) {
    const Fkt f = read(c.text)->getXFktOfTerm("x");
    EXPECT_EQ(f.type, c.type) << c.text;
    EXPECT_EQ(f.grade, c.grade) << c.text;
    EXPECT_EQ(f.name, "x");
  }
  // Here -1 sets a term that is no polynomial apart from a constant, whose grade is 0; the grade
  // in Fkt is 0 for both.
  EXPECT_EQ(read("#sq(x)")->getPolyGrade("x"), -1);
  EXPECT_EQ(read("5")->getPolyGrade("x"), 0);
}

TEST_F(Queries, TheCacheFollowsTheUnknown) {
  // One tree is asked about x and then about y. Were the first answer reused whatever the
  // variable, the second would be 1 instead of 3.
  TermPtr t = read("y^3+x");
  EXPECT_EQ(t->getPolyGrade("x"), 1);
  EXPECT_EQ(t->getPolyGrade("y"), 3) << "the cache holds every variable";
  EXPECT_TRUE(t->op(0)->isFktType(kFktPolynomial, "y"));
  EXPECT_FALSE(t->op(1)->containsX("y"));
  EXPECT_TRUE(t->op(1)->containsX("x"));
}

TEST_F(Queries, VariablesAndTheUnknown) {
  EXPECT_EQ(read("2+3")->determineUnknown(), "x");
  EXPECT_EQ(read("a+b*y")->determineUnknown(), "a");
  EXPECT_EQ(read("z+x")->determineUnknown(), "x");
  EXPECT_EQ(read("3+4=▯")->determineUnknown(), "x") << "the placeholder is no unknown";
  EXPECT_EQ(read("▯*b")->determineUnknown(), "b");
  TermPtr t = read("b*Y+a+x+▯+π");
  // Byte order puts the capital Y first; the sorted form below ignores case and here leaves out x,
  // which gives a, b, Y.
  EXPECT_EQ(t->getAllVars(), (std::vector<std::string>{"Y", "a", "b", "x"}));
  EXPECT_EQ(t->getAllVarsSorted(true, false, false, "x"),
            (std::vector<std::string>{"a", "b", "Y"}));
  EXPECT_EQ(read("x+y+z+w")->getAllVarsSorted(true, true, true, "x"),
            (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(read("β+α+B+a+Α")->getAllVarsSorted(true, false, true, "x"),
            (std::vector<std::string>{"a", "B", "Α", "α", "β"}))
      << "by folded code points; equal ones keep their order (Α before α)";
  EXPECT_EQ(t->variableCount(), 5) << "the wildcard counts, π does not";
  EXPECT_TRUE(t->containsVariable("▯"));
  EXPECT_FALSE(t->containsVariable("π"));
  EXPECT_TRUE(read("x")->isXSigned(true, "x"));
  EXPECT_FALSE(read("-x")->isXSigned(true, "x"));
  EXPECT_TRUE(read("-x")->isXSigned(false, "x"));
}

TEST_F(Queries, EvaluableAndDrawable) {
  EXPECT_TRUE(read("2+3")->isEvaluable("x"));
  EXPECT_TRUE(read("x^2")->isEvaluable("x"));
  EXPECT_FALSE(read("x*y")->isEvaluable("x"));
  // Two variables are fine when one stands alone on its side, as y does here. In a*x below, a is
  // left without a value.
  EXPECT_TRUE(read("y=x^2")->isDrawable("x"));
  EXPECT_FALSE(read("▯")->isDrawable("x"));
  EXPECT_TRUE(read("a=b_x^2")->isDrawable("x"));
  EXPECT_FALSE(read("a*x")->isDrawable("x"));
}

TEST_F(Queries, FunctionOfX) {
  // The result is a Function node around the side that depends on x. The refusals below show the
  // conditions: y must stand alone, without a minus, and may not occur on the other side.
  EXPECT_EQ(dump(*read("y=x^2")->getFunction(nullptr, true)), "(Function (^ v:x i:2))");
  EXPECT_FALSE(read("x^2=4")->getFunction(nullptr, true)) << "one variable in an equation";
  EXPECT_FALSE(read("5")->getFunction(nullptr, true));
  EXPECT_FALSE(read("y=y+x")->getFunction(nullptr, true));
  EXPECT_FALSE(read("-y=x")->getFunction(nullptr, true));
  // Without the copy flag the new node holds t itself, so a change made through one is seen
  // through the other.
  TermPtr t = read("x+1");
  TermPtr shared = t->getFunction(nullptr, false);
  EXPECT_EQ(shared->first().get(), t.get()) << "not copied unless asked";
  EXPECT_NE(t->getFunction(nullptr, true)->first().get(), t.get());
}

// The root is taken part by part: 4*x^2 gives 2*x, x^6 halves its exponent to x^3, and 9/4 gives
// 3/2. One part without an exact root, such as the 2 in 2*x, refuses the whole. The sign stays
// outside, so -9 gives -3.
TEST_F(Queries, SimpleRoots) {
  const struct {
    const char* text;
    const char* root;  // nullptr: none
  } cases[] = {
      {"49", "i:7"},      {"48", nullptr},  {"4*x^2", "(* i:2 v:x)"}, {"x^6", "(^ v:x i:3)"},
      {"-9", "-i:3"},     {"0", "i:0"},     {"9/4", "(/ i:3 i:2)"},   {"x^3", nullptr},
      {"-(x^2)", "-v:x"}, {"2*x", nullptr},
  };
  for (const auto& c : cases) {
    TermPtr r = read(c.text)->getSimpleRoot();
    if (c.root) {
      ASSERT_TRUE(r) << c.text;
      EXPECT_EQ(dump(*r), c.root) << c.text;
    } else {
      // The message dereferences r only if the expectation fails, which means that r is not null.
      EXPECT_FALSE(r) << c.text << " gave " << dump(*r);
    }
  }
}

TEST_F(Queries, KindsAndValues) {
  EXPECT_TRUE(read("π")->isFirstLevelComputable());
  EXPECT_TRUE(read("2*π+#sq(2)")->isDeepComputable());
  EXPECT_FALSE(read("2*x")->isDeepComputable());
  EXPECT_TRUE(read("π")->isDecimalWithFractionPart());
  EXPECT_FALSE(read("2.0")->isDecimalWithFractionPart());
  EXPECT_DOUBLE_EQ(read("-e")->getFirstLevelNumber(), -2.718281828459045);
  EXPECT_DOUBLE_EQ(read("x")->getFirstLevelNumber(), 1);
  EXPECT_EQ(read("x^3")->getIntegerExp(), 3);
  EXPECT_EQ(read("x^(-3)")->getIntegerExp(), 0);
  EXPECT_EQ(read("x")->getIntegerExp(), 1);
  EXPECT_TRUE(read("(a+b)^2")->isSumFactor());
  EXPECT_TRUE(read("a=b")->isVirtualSum());
  EXPECT_FALSE(read("a=0")->isVirtualSum());
  EXPECT_EQ(read("a-b-c+d")->countOpSigns(), 2);
  EXPECT_TRUE(read("2*(a+b)^2")->isProdExpand());
  EXPECT_FALSE(read("(a+b)^x")->isProdExpand());
}

TEST_F(Queries, SystemsAndWildcards) {
  TermPtr s = read("▯_x_▯_▯");
  EXPECT_TRUE(s->hasSystemWildcard());
  EXPECT_FALSE(s->isSystemIsWildcard());
  // Positions shift after each removal; k is compared with the current one.
  EXPECT_EQ(s->removeWildcardsFromSystem(2), 1);
  // Counted from the front, wildcards go at positions 0, 1 and 1, none of which is 2, so only x is
  // left; the last removal was at the 1 returned above.
  EXPECT_EQ(dump(*s), "(_ v:x)");
  TermPtr kept = read("x_▯_▯");
  EXPECT_EQ(kept->removeWildcardsFromSystem(1), 2);
  EXPECT_EQ(dump(*kept), "(_ v:x v:▯)") << "the member at position 1 stays";
  EXPECT_EQ(read("a_b")->removeWildcardsFromSystem(0), -1);
  EXPECT_TRUE(Term::initEmpty(TermType::System)->isSystemIsWildcard());
  EXPECT_TRUE(Term::initOp1(TermType::System, 1, Term::initWildcard())->isWildcard());
}

TEST_F(Queries, Searches) {
  TermPtr t = read("3+2*(x+1)");
  TermPtr found = t->findProdXSum("x");
  ASSERT_TRUE(found);
  EXPECT_EQ(found.get(), t->op(1).get()) << "a node inside the tree";
  EXPECT_FALSE(read("2*(a+1)")->findProdXSum("x")) << "no unknown";
  // A quotient counts as a product here, and the search enters the sides of an equation. The
  // temporary tree lives until the end of the statement, so the node is still valid while dump
  // reads it.
  EXPECT_EQ(dump(*read("(x+1)/2=3")->findProdXSum("x")), "(/ (+ v:x i:1) i:2)");
  EXPECT_EQ(dump(*read("a*(b+x)+c=0")->findSumProdXSum("x")), "(* v:a (+ v:b v:x))");
  EXPECT_EQ(dump(*read("(x+1)^2")->findDeepProdXSum("x")), "(^ (+ v:x i:1) i:2)");
  EXPECT_EQ(dump(*read("2*(x+x^2)")->getMixedPolyTerm("x")), "(* i:2 (+ v:x (^ v:x i:2)))");
  // 3*x has the same grade as x, so this sum does not mix powers of x.
  EXPECT_FALSE(read("2*(x+3*x)")->getMixedPolyTerm("x"));
}

}  // namespace
}  // namespace quillo
