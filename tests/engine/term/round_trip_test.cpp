// Randomised consistency: for any cleaned tree of numbers, variables,
// operations, functions and equations, the writer's text and the token list
// read back into the same tree.
#include <gtest/gtest.h>

#include <random>

#include "engine/term/term.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::dump;
using T = TermType;

// Builds random trees from a seeded generator, cleans them with the trivial pass, writes them out,
// reads the result back and compares both trees by their dump. RandomTerms supplies the input; the
// tests differ in the written form they use: plain text, token list or signed text. Cleaning has
// to come before writing, since the tree read back is cleaned too and a source such as x+0 could
// not match it.
class RandomTerms {
 public:
  explicit RandomTerms(uint32_t seed) : rng_(seed) {}

  TermPtr member() {
    if (pick(4) == 0) {
      return Term::initOp2(T::Equation, 1, term(3), term(3));
    }
    return term(4);
  }

  // depth bounds the recursion: at 0 a leaf is forced, and above it a leaf still comes up one time
  // in four. Of the nine draws two give a sum, two a product, one a fraction, one a power and
  // three a function.
  TermPtr term(int depth) {
    const int sign = pick(3) == 0 ? -1 : 1;
    if (depth == 0 || pick(4) == 0) return primitive(sign);
    switch (pick(9)) {
      case 0:
      case 1:
        return list(T::Sum, depth, sign);
      case 2:
      case 3:
        return list(T::Product, depth, sign);
      case 4:
        return Term::initOp2(T::Fraction, sign, term(depth - 1), term(depth - 1));
      case 5:
        return Term::initOp2(T::Power, sign, term(depth - 1), term(depth - 1));
      default: {
        static constexpr T kFunctions[] = {T::Sqrt, T::Ln, T::Lg, T::Sin, T::Cos, T::Tan};
        return Term::initOp1(kFunctions[pick(6)], sign, term(depth - 1));
      }
    }
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  TermPtr list(T type, int depth, int sign) {
    TermPtr t = Term::initEmpty(type, sign);
    const int count = 2 + pick(3);
    for (int i = 0; i < count; ++i) t->insert(term(depth - 1));
    return t;
  }

  TermPtr primitive(int sign) {
    switch (pick(4)) {
      case 0:
        return Term::initInteger(pick(1000), sign);
      case 1: {
        // The draw plus one runs from 1 to 100000, so the value lies between 0.001 and 100 and is
        // never 0. A whole value such as 3000 / 1000 becomes an Integer inside initDecimal.
        TermPtr d = Term::initDecimal((pick(100000) + 1) / 1000.0);
        d->_sign = sign;
        return d;
      }
      default: {
        static const char* kNames[] = {"x", "y", "a", "b", "π", "e", "▯", "ä"};
        TermPtr var = Term::initVariable(kNames[pick(8)], sign);
        // π, e and ▯ take no index in the text.
        if (pick(5) == 0 && !var->isPi() && !var->isE() && !var->isWildcard()) {
          var->insert(Term::initVariable(pick(2) ? "1" : "k", 1));
        }
        if (pick(6) == 0) var->_derivation = 1;
        return var;
      }
    }
  }

  std::mt19937 rng_;
};

TEST(RoundTrip, WriterTextReadsBackIntoTheSameTree) {
  RandomTerms random(20261222);
  for (int i = 0; i < 3000; ++i) {
    TermPtr t = random.member();
    if (i % 5 == 0) t = Term::initOp2(T::System, 1, t, random.member());
    t->transformTermTrivial();
    const std::string text = t->termToText();
    ReadResult read = Term::readText(text);
    ASSERT_TRUE(read) << text << ": " << read.error;
    ASSERT_EQ(dump(*read.term), dump(*t)) << text;
    ASSERT_TRUE(read.term->isTermEqual(*t, true)) << text;
    // Writing the tree that was read must give the same text again, so a second trip changes
    // nothing.
    ASSERT_EQ(read.term->termToText(), text);
  }
}

TEST(RoundTrip, TokenListReadsBackIntoTheSameTree) {
  RandomTerms random(7);
  for (int i = 0; i < 3000; ++i) {
    TermPtr t = random.member();
    t->transformTermTrivial();
    TermPtr tokens = t->termToExpression(nullptr);
    // expressionToTerm rebuilds the token list in place, so tokens itself becomes the tree that is
    // compared.
    tokens->expressionToTerm().transformTermTrivial();
    ASSERT_EQ(dump(*tokens), dump(*t)) << t->termToText();
  }
}

TEST(RoundTrip, SignedTextReadsBack) {
  RandomTerms random(99);
  std::unordered_set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    TermPtr t = random.member();
    t->transformTermTrivial();
    const std::string signedText = t->termToSignedText(true);
    TermPtr back = Term::signedTextToTerm(signedText, nullptr);
    ASSERT_TRUE(back) << signedText;
    ASSERT_EQ(dump(*back), dump(*t)) << signedText;
  }
}

}  // namespace
}  // namespace quillo
