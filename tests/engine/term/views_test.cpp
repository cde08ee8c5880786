// Views of a term: coefficients of the unknown, number and variable parts,
// integer values, prime factors, members and the reduction of wildcards.
#include <gtest/gtest.h>

#include "engine/term/term.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::dump;

using testing::read;

// Asks questions of finished terms: what stands before x, which parts are numbers, what integer a
// term amounts to and how it splits into factors. Nearly all terms come from text through read, so
// they are already cleaned when a view is taken. Results that are terms are compared by dump.
// Where a view finds nothing it has its own answer, such as a null pointer, -1 or an empty
// product, and the cases pin these down.
TEST(Views, CoefficientOfTheUnknown) {
  const struct {
    const char* text;
    const char* coefficient;  // nullptr: none
  } cases[] = {
      {"-3*x", "-i:3"},           {"x^2", "i:1"},     {"5", "i:5"},   {"(2*x)/3", "(/ i:2 i:3)"},
      {"2*x/3", "i:2"},           {"x+1", nullptr},   {"-x", "-i:1"}, {"a*x*b", "(* v:a v:b)"},
      {"(3*x)^2", "(^ i:3 i:2)"}, {"-(x^2)", "-i:1"},
  };
  // A term without x is its own coefficient, as 5 shows, and the grade does not matter: x^2 gives
  // 1. A sum such as x+1 has no single coefficient, so the result is null.
  for (const auto& c : cases) {
    TermPtr k = read(c.text)->getXCoeff("x");
    if (!c.coefficient) {
      EXPECT_FALSE(k) << c.text;
      continue;
    }
    ASSERT_TRUE(k) << c.text;
    EXPECT_EQ(dump(*k), c.coefficient) << c.text;
  }
}

TEST(Views, PolynomialCoefficients) {
  // The entries run from grade 0 upwards, one more than the grade asked for: 3*x^2-2*x+7 gives 7,
  // -2, 3. Grades that do not occur are filled with 0.
  EXPECT_EQ(read("3*x^2-2*x+7")->getPolyKoeffs(2, "x"), (std::vector<double>{7, -2, 3}));
  EXPECT_EQ(read("4*x^3")->getPolyKoeffs(3, "x"), (std::vector<double>{0, 0, 0, 4}));
  EXPECT_EQ(read("x^2+x^2+x^5")->getPolyKoeffs(2, "x"), (std::vector<double>{0, 0, 2}))
      << "like grades add up, higher grades are skipped";
  // Constants that are no numbers keep their value.
  const double pi = 3.141592653589793;
  EXPECT_EQ(read("x-π")->getPolyKoeffs(1, "x"), (std::vector<double>{-pi, 1}));
  EXPECT_EQ(read("2*x-π/2")->getPolyKoeffs(1, "x"), (std::vector<double>{-pi / 2, 2}));
  EXPECT_EQ(read("e")->getPolyKoeffs(0, "x"), (std::vector<double>{2.718281828459045}));
  EXPECT_EQ(dump(*read("x^2+5")->getCoeffForGrade(0, "x")), "i:5");
  EXPECT_FALSE(read("x^2+5")->getCoeffForGrade(1, "x"));
  EXPECT_EQ(dump(*read("3*x^2+5=0")->getCoeffForGrade(2, "x")), "i:3");
  EXPECT_EQ(dump(*read("x^2+2*x+1")->getHighestXTerm("x")), "(^ v:x i:2)");
  EXPECT_EQ(dump(*read("x^2+2*x+1")->getXTermForGrade(1, "x")), "(* i:2 v:x)");
  // 3*x and x share grade 1, which is reported; -1 means that no grade was found twice.
  EXPECT_EQ(read("x^2+3*x+x+1")->findMultiGrade("x"), 1);
  EXPECT_EQ(read("x^2+3*x+1")->findMultiGrade("x"), -1);
  EXPECT_EQ(read("#sq(x)+1+2")->findMultiGrade("x"), -1) << "not a polynomial";
  TermList all = read("a+b=c")->getAllSumTerms();
  EXPECT_EQ(all.size(), 3u);
}

TEST(Views, NumberAndVariableParts) {
  // The result is a product of two products, numbers first and variables second, with the overall
  // sign outside. A sum like x+1 is not taken apart and goes to the variables, while the root of a
  // number counts as a number.
  EXPECT_EQ(dump(*read("-3*a*2")->numVarZerlegung()), "-(* (* i:1 i:3 i:2) (* v:a))");
  EXPECT_EQ(dump(*read("x+1")->numVarZerlegung()), "(* (* i:1) (* (+ v:x i:1)))");
  EXPECT_EQ(dump(*read("-#sq(2)")->numVarZerlegung()), "-(* (* i:1 (sq i:2)) (*))");
  TermPtr a = read("3*x*y")->numVarZerlegung();
  EXPECT_TRUE(a->isVariablePartEqual(*read("5*y*x")->numVarZerlegung()));
  EXPECT_TRUE(a->isVariablePartEqual(*read("-y*x")->numVarZerlegung()));
  EXPECT_FALSE(a->isVariablePartEqual(*read("5*y*y")->numVarZerlegung()));
  EXPECT_FALSE(read("7")->numVarZerlegung()->isVariablePartEqual(*read("8")->numVarZerlegung()))
      << "an empty variable part never matches";
}

TEST(Views, AddingNumbers) {
  TermPtr n = read("5");
  // The receiver changes in place and its type follows the value: 5-7 is -2, adding 0.5 gives the
  // decimal -1.5, and adding 1.5 gives the integer 0 without a minus.
  n->addNumberTerm(*read("-7"));
  EXPECT_EQ(dump(*n), "-i:2");
  n->addNumberTerm(*read("0.5"));
  EXPECT_EQ(dump(*n), "-d:1.5");
  n->addNumberTerm(*read("1.5"));
  EXPECT_EQ(dump(*n), "i:0");
}

TEST(Views, IntegerValues) {
  EXPECT_TRUE(read("2^3+4*5")->isDeepInteger());
  EXPECT_FALSE(read("2^(-3)")->isDeepInteger());
  EXPECT_TRUE(read("2*(3+4)")->isDeepProdInteger());
  EXPECT_FALSE(read("2+3")->isDeepProdInteger());
  EXPECT_EQ(read("2^3+4*5")->getDeepInteger(), 28);
  TermPtr bad = read("1/0");
  EXPECT_EQ(bad->getDeepInteger(), 2147483647);
  EXPECT_TRUE(bad->isOK()) << "the error set is removed again";
  EXPECT_EQ(read("6*x*5")->getMergedInteger(), 30);
  // 2147483647 marks a product that grew too large and is no upper bound: 300000*300000 =
  // 90000000000 is returned as it is, while 400000*300000 = 120000000000 is not.
  EXPECT_EQ(read("400000*400000*x")->getMergedInteger(), 2147483647);
  EXPECT_EQ(read("300000*300000*x")->getMergedInteger(), 90000000000);
  EXPECT_EQ(read("400000*300000*x")->getMergedInteger(), 2147483647);
  EXPECT_EQ(read("x")->getMergedInteger(), 1);
  EXPECT_EQ(read("12")->getMergedInteger(), 12);
}

TEST(Views, PrimeFactors) {
  const struct {
    const char* text;
    const char* factors;
  } cases[] = {
      {"12", "(* (^ i:2 i:2) i:3)"},
      {"8", "(* (^ i:2 i:3))"},
      {"7", "(* i:7)"},
      {"-360", "-(* (^ i:2 i:3) (^ i:3 i:2) i:5)"},
      {"1", "(*)"},
      {"0", "(*)"},
      {"99999999977", "(* i:99999999977)"},
  };
  // 360 is 2^3 * 3^2 * 5, and its minus goes to the product. Both 1 and 0 give an empty product,
  // so the factors alone do not tell them apart.
  for (const auto& c : cases)
    EXPECT_EQ(dump(*read(c.text)->getPrimeFactors()), c.factors) << c.text;
  EXPECT_EQ(dump(*read("12*x")->getFactors()), "(* (^ i:2 i:2) i:3 v:x)");
  EXPECT_EQ(dump(*read("x")->getFactors()), "(* v:x)");
  // A negative integer factor keeps the value: its sign moves to the product.
  TermPtr p =
      Term::initOp2(TermType::Product, 1, Term::initInteger(-6), Term::initVariable("x", 1));
  EXPECT_EQ(dump(*p->getFactors()), "-(* i:2 i:3 v:x)");
}

TEST(Views, Members) {
  // The lone ▯ is left out unless true is passed; a term that is no system counts as its own
  // single member.
  EXPECT_EQ(read("a=b_▯_c")->getStandardTerms(false).size(), 2u);
  EXPECT_EQ(read("a=b_▯_c")->getStandardTerms(true).size(), 3u);
  EXPECT_EQ(read("x+1")->getStandardTerms(false).size(), 1u);
}

TEST(Views, ReducingWildcards) {
  const struct {
    const char* text;
    bool equations;
    const char* reduced;
  } cases[] = {
      {"x+▯", true, "v:x"}, {"3*▯", true, "i:3"},          {"▯^2", true, "v:▯"},
      {"x^▯", true, "v:x"}, {"#sq(▯)+1", true, "i:1"},     {"x=▯", true, "v:x"},
      {"▯=x", true, "v:x"}, {"x=▯", false, "(= v:x v:▯)"}, {"x+1=▯_▯", true, "(+ v:x i:1)"},
      {"-▯", true, "v:▯"},  {"▯/2", true, "(/ i:1 i:2)"},
  };
  // A ▯ takes its operation along when nothing else is left in it: #sq(▯)+1 shrinks to 1. As a
  // numerator it becomes 1, so ▯/2 gives 1/2. The flag decides whether an equation with an empty
  // side collapses to the other side.
  for (const auto& c : cases) {
    TermPtr t = read(c.text);
    EXPECT_EQ(dump(t->reduceWildcards(0, c.equations)), c.reduced) << c.text;
  }
}

}  // namespace
}  // namespace quillo
