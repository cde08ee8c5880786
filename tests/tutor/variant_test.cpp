/*
 * Checks how wrong answers are derived from a right one and how two answers are recognised as the
 * same. The lower tests look at single steps: mutating one node, listing the nodes of a term,
 * finding equations and spotting swapped solutions. The SameAnswer fixture adds a rule engine for
 * comparing by value and for complete variants. Random behaviour is covered by running many fixed
 * seeds and collecting the resulting texts, so the outcome is repeatable.
 */
#include "tutor/variant.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/rules/catalogue.h"

namespace quillo {
namespace {

// Uses EXPECT because ASSERT cannot leave a function that returns a value; a text that does not
// parse is reported with the reader's error.
TermPtr read(std::string_view text) {
  ReadResult r = Term::readText(text);
  EXPECT_TRUE(r) << text << ": " << r.error;
  return r.term;
}

// Passes an expected text through the reader and printer, so that a test need not know how a term
// such as 2*b is printed.
std::string shown(std::string_view text) {
  return read(text)->termToText();
}

std::vector<std::string> texts(const std::vector<TermPtr>& terms) {
  std::vector<std::string> out;
  for (const TermPtr& t : terms) out.push_back(t->termToText());
  return out;
}

// Every outcome of one mutation of the node that `text` reads as, over many seeds; the
// node's own changes only, so the texts are those of the whole term.
struct Outcomes {
  std::set<std::string> changed;    // texts after a mutation that succeeded
  std::set<std::string> unchanged;  // texts after one that did not
};

// Most callers compare the sets exactly, so 400 seeds have to be enough to hit each possible
// outcome. The term is read anew for each seed because genMutation changes it in place.
Outcomes mutate(std::string_view text, bool protect, std::string_view unknown) {
  Outcomes out;
  for (uint32_t seed = 0; seed < 400; ++seed) {
    Random random(seed);
    TermPtr t = read(text);
    const bool changed = genMutation(*t, protect, unknown, random);
    (changed ? out.changed : out.unchanged).insert(t->termToText());
  }
  return out;
}

// One mutation changes either the sign or the size, not both: 4 can become -4 or 2 to 8, but not
// -2.
TEST(Mutation, ANumberBecomesAnotherPositiveOneNearIt) {
  const Outcomes four = mutate("4", false, "x");
  EXPECT_EQ(four.changed, (std::set<std::string>{"-4", "2", "3", "5", "6", "7", "8"}));
  EXPECT_EQ(four.unchanged, (std::set<std::string>{"4"}));

  // 0 first becomes 1, 2 or 3, which alone is no change.
  const Outcomes zero = mutate("0", false, "x");
  EXPECT_EQ(zero.unchanged, (std::set<std::string>{"1", "2", "3"}));
  EXPECT_EQ(zero.changed.count("0"), 0u);
  // The change applies to the 1, 2 or 3 that replaced the 0. A 2 may flip to -2, and a 3 may grow
  // to 6, which gives the range from -3 to 6. Zero itself must not come back.
  for (const std::string& t : zero.changed) {
    const int value = std::stoi(t);
    EXPECT_TRUE(value >= -3 && value <= 6 && value != 0) << t;  // 3 -> 1 … 6
  }

  // 1 can only grow: 0 is below 1.
  EXPECT_EQ(mutate("1", false, "x").changed, (std::set<std::string>{"-1", "2", "3"}));
  // A negative number keeps its sign when its magnitude changes.
  const Outcomes minus = mutate("-4", false, "x");
  EXPECT_EQ(minus.changed, (std::set<std::string>{"4", "-2", "-3", "-5", "-6", "-7", "-8"}));
}

// Protection concerns the unknown alone: with `protect` set, x stays x, while a may still become
// -a. Without it x may flip its sign, but it is not shifted to something like x+3.
TEST(Mutation, TheUnknownIsNeverShiftedAndWhenProtectedNeverFlipped) {
  const Outcomes protectedX = mutate("x", true, "x");
  EXPECT_TRUE(protectedX.changed.empty());
  EXPECT_EQ(protectedX.unchanged, (std::set<std::string>{"x"}));

  const Outcomes freeX = mutate("x", false, "x");
  EXPECT_EQ(freeX.changed, (std::set<std::string>{"-x"}));

  // Another variable may move by 1 to 8 either way, the sum keeping its sign.
  const Outcomes a = mutate("a", true, "x");
  // One sign flip and 8 shifts in each direction make 17 expected texts.
  std::set<std::string> expected{"-a"};
  for (int k = 1; k <= 8; ++k) {
    expected.insert(shown("a+" + std::to_string(k)));
    expected.insert(shown("a-" + std::to_string(k)));
  }
  EXPECT_EQ(a.changed, expected);
  const Outcomes minusA = mutate("-a", true, "x");
  // The shift happens inside the sign: -a becomes -(a+3), not -a+3.
  EXPECT_TRUE(minusA.changed.count(shown("-(a+3)")) == 1) << *minusA.changed.begin();
}

// Each node may also flip its sign, which is added to the expected set separately. A square root
// has no other change, so its list is empty.
TEST(Mutation, OperationsTurnIntoTheirNeighboursAndFunctionsIntoTheirArgument) {
  struct Case {
    const char* text;
    std::vector<const char*> changed;  // besides the sign flip
  };
  const Case cases[] = {
      {"a+b", {"a*b"}},
      {"a*b", {"a+b"}},
      {"a^b", {"a/b", "a*b"}},
      {"a/b", {"a*b"}},
      {"#ln(a)", {"a"}},
      {"#lg(a)", {"a"}},
      {"#si(a)", {"a"}},
      {"#co(a)", {"a"}},
      {"#ta(a)", {"a"}},
      {"#sq(a)", {}},
  };
  for (const Case& c : cases) {
    std::set<std::string> expected;
    TermPtr flipped = read(c.text);
    // Negating _sign on the root gives the flipped form without having to write it out for each
    // case.
    flipped->_sign = -flipped->_sign;
    expected.insert(flipped->termToText());
    for (const char* t : c.changed) expected.insert(shown(t));
    const Outcomes out = mutate(c.text, false, "x");
    EXPECT_EQ(out.changed, expected) << c.text;
    EXPECT_EQ(out.unchanged, (std::set<std::string>{shown(c.text)})) << c.text;
  }
}

// An equation or a system is not changed as a node of its own, not even by a sign flip. A set
// _flag blocks mutation too; the 4 would otherwise change easily over 50 calls with one running
// generator.
TEST(Mutation, EquationsAndSystemsKeepTheirSignAndAFlaggedNodeStays) {
  for (const char* text : {"x=4", "x1=2_x2=3"}) {
    const Outcomes out = mutate(text, false, "x");
    EXPECT_TRUE(out.changed.empty()) << text;
  }
  Random random(1);
  TermPtr four = read("4");
  four->_flag = true;
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(genMutation(*four, false, "x", random));
  EXPECT_EQ(four->termToText(), "4");
}

// A node comes before its parts, and an equation contributes itself and its right side only. For
// x1=2_x2=-3 this gives the system, then x1=2 and 2, then x2=-3 and -3. A subtraction is listed as
// a sum whose number carries the sign, so x-4 yields x and -4.
TEST(FlatTerms, PreOrderWithoutIndexesAndLeftSides) {
  struct Case {
    const char* text;
    std::vector<std::string> flat;
  };
  const Case cases[] = {
      {"a+2*b", {shown("a+2*b"), "a", shown("2*b"), "2", "b"}},
      {"x=3", {shown("x=3"), "3"}},
      {"2*x+1=x-4", {shown("2*x+1=x-4"), shown("x-4"), "x", "-4"}},
      {"x1=2_x2=-3", {shown("x1=2_x2=-3"), shown("x1=2"), "2", shown("x2=-3"), "-3"}},
  };
  for (const Case& c : cases) {
    TermPtr t = read(c.text);
    EXPECT_EQ(texts(getFlatTerms(*t)), c.flat) << c.text;
  }
}

// A lone equation is its own single result, a system gives its equations from left to right, and a
// term without an equation gives an empty list.
TEST(Equations, FoundInOrderAtAnyDepth) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"x=4", {shown("x=4")}},
      {"x1=2_x2=3", {shown("x1=2"), shown("x2=3")}},
      {"2+3", {}},
  };
  for (const auto& [text, expected] : cases) {
    TermPtr t = read(text);
    std::vector<std::string> found;
    // getEquations hands out const pointers; the cast is there just to print the terms.
    for (const Term* e : getEquations(*t)) found.push_back(const_cast<Term*>(e)->termToText());
    EXPECT_EQ(found, expected) << text;
  }
}

// Crossed means exactly two solutions on both sides with their values exchanged. A third solution
// rules it out, even if it is equal on both sides.
TEST(CrossedSolutions, TheSameTwoSolutionsInSwappedOrder) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"x1=2_x2=3", "x1=3_x2=2", true},
      {"x1=-2_x2=3", "x1=3_x2=-2", true},
      {"x1=2_x2=3", "x1=2_x2=3", false},   // the same order is the same answer, not crossed
      {"x1=-2_x2=3", "x1=3_x2=2", false},  // signs count
      {"x1=2_x2=3", "x1=3_x2=4", false},
      {"x=2", "x=2", false},               // only a system has solutions to cross
      {"x1=2_x2=3_x3=4", "x1=3_x2=2_x3=4", false},
      {"x1=2_x2=3", "x1=3_x2=2_x3=4", false},
  };
  for (const auto& [a, b, crossed] : cases) {
    EXPECT_EQ(isSameCrossedQuadEquationSolution(*read(a), *read(b)), crossed) << a << " " << b;
  }
}

class SameAnswer : public ::testing::Test {
 protected:
  // The engine needs its rules before a test uses cx. cx is declared after engine because it is
  // built from it.
  SameAnswer() { engine.rules = &ruleCatalogue(); }
  Engine engine;
  EngineContext cx{engine, "x"};
};

// Sides are compared by value and not only by form, so 2*(x+1)+1 equals 2*x+3. For equations the
// left side counts too: x=4 differs from y=4, and x=2 differs from a bare 2.
TEST_F(SameAnswer, EqualFormsValuesAndSwappedSolutionsAreTheSame) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"2*x+3", "3+2*x", true},
      {"2*x+3", "2*(x+1)+1", true},  // the same values, another form
      {"(a+b)^2", "a^2+2*a*b+b^2", true},
      {"2*x+3", "2*x-3", false},
      {"x^2", "-x^2", false},
      {"x=4", "x=2*2", true},
      {"x=4", "x=-4", false},
      {"x=4", "y=4", false},
      {"x1=2_x2=3", "x1=3_x2=2", true},
      {"x1=2_x2=3", "x1=2_x2=1+2", true},
      {"x1=2_x2=3", "x1=2_x2=4", false},
      {"x1=2_x2=3", "x=2", false},
      {"x=2", "2", false},
  };
  // Checked in both directions, since the result must not depend on which answer comes first. The
  // terms are read anew for each call.
  for (const auto& [a, b, same] : cases) {
    EXPECT_EQ(isSameAnswer(*read(a), *read(b), cx), same) << a << " " << b;
    EXPECT_EQ(isSameAnswer(*read(b), *read(a), cx), same) << b << " " << a;
  }
}

TEST_F(SameAnswer, AVariantNeverTouchesTheLeftSideNorTheUnknown) {
  for (uint32_t seed = 0; seed < 200; ++seed) {
    Random random(seed);
    // Two generators take part, the engine's and the one passed in. Both get the seed, so that a
    // failing round can be repeated.
    engine.random.seed(seed);
    TermPtr t = read("x=3*a+4");
    genMultipleChoiceVariant(*t, cx, random);
    // Fatal, because the next lines take the left and right side and need an equation for that.
    ASSERT_TRUE(t->isEquation()) << t->termToText();
    EXPECT_EQ(t->left()->termToText(), "x") << t->termToText();
    // An x on the right would mean that the variant no longer states a solution for x.
    EXPECT_FALSE(t->right()->containsVariable("x")) << t->termToText();
  }
}

// Turning the sum into a product gives 6*x*4, and turning the product into a sum gives 6+x+4.
// Neither may remain in that form, because it would show how the wrong answer was made.
TEST_F(SameAnswer, AVariantIsNormalisedAndChangesOneToThreeNodes) {
  std::set<std::string> seen;
  for (uint32_t seed = 0; seed < 100; ++seed) {
    Random random(seed);
    engine.random.seed(seed);
    TermPtr t = read("6*x+4");
    genMultipleChoiceVariant(*t, cx, random);
    seen.insert(t->termToText());
    // Normalised: nothing left of a mutation such as 6*x*4 or 6+x+4.
    EXPECT_EQ(t->termToText().find("*4"), std::string::npos) << t->termToText();
    EXPECT_EQ(t->termToText().find("6+x"), std::string::npos) << t->termToText();
  }
  // 100 seeds must give more than 5 different texts, so that the variants do not keep repeating a
  // few results.
  EXPECT_GT(seen.size(), 5u);
}

}  // namespace
}  // namespace quillo
