// Writing terms: brackets in text and layout mode, the text forms and the
// token list.
#include <gtest/gtest.h>

#include "engine/term/errors.h"
#include "engine/term/term.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::n;
using testing::op;
using testing::v;
using T = TermType;

// Checks the ways a term is written out: plain text, the bracket decision in layout mode, the
// debugging description, the text hash and the token list. Text and tokens are input for the
// reader as well, so brackets must stand wherever their absence would make it build another tree;
// several tests therefore read the result back and compare dumps. Layout mode gets by with fewer
// brackets, so genBrackets is asked for it directly.
struct WriteCase {
  const char* what;
  TermPtr term;
  const char* text;
};

// Without brackets a*b/c is the product of a and b/c, so a product as numerator is written
// (a*b)/c. In the same way -x^2 is a negated power, and a negative basis needs (-x)^2. A positive
// sum inside a sum needs no brackets, a negative one does: x-(y+z).
TEST(Writer, WritesBracketsWhereTheReaderNeedsThem) {
  const WriteCase cases[] = {
      {"minus summand", op(T::Sum, {v("a"), v("b", -1), v("c")}), "a-b+c"},
      {"leading minus summand", op(T::Sum, {v("a", -1), v("b")}), "-a+b"},
      {"negative factor", op(T::Product, {v("a"), v("b", -1)}), "a*(-b)"},
      {"negative basis", op(T::Power, {v("x", -1), n(2)}), "(-x)^2"},
      {"negative power", op(T::Power, {v("x"), n(2)}, -1), "-x^2"},
      {"negative exponent", op(T::Power, {v("x"), n(-2)}), "x^(-2)"},
      {"negative denominator", op(T::Fraction, {v("a"), v("b", -1)}), "a/(-b)"},
      {"negative sum in product", op(T::Product, {op(T::Sum, {v("a"), v("b")}, -1), v("c")}),
       "(-(a+b))*c"},
      {"sum in product", op(T::Product, {op(T::Sum, {v("a"), v("b")}), v("c")}), "(a+b)*c"},
      {"product in fraction", op(T::Fraction, {op(T::Product, {v("a"), v("b")}), v("c")}),
       "(a*b)/c"},
      {"fraction as factor", op(T::Product, {v("a"), op(T::Fraction, {v("b"), v("c")})}), "a*b/c"},
      {"fraction in fraction", op(T::Fraction, {op(T::Fraction, {v("a"), v("b")}), v("c")}),
       "(a/b)/c"},
      {"negative sum in sum", op(T::Sum, {v("x"), op(T::Sum, {v("y"), v("z")}, -1)}), "x-(y+z)"},
      // The input line nests sums: "1+" then "(-" gives 1+(-x) with no brackets to write.
      {"sum leading with a minus in sum", op(T::Sum, {n(1), op(T::Sum, {v("x", -1)})}), "1-x"},
      {"deeper sum leading with a minus",
       op(T::Sum, {v("a"), op(T::Sum, {op(T::Sum, {v("b", -1), v("c")}), v("d")})}), "a-b+c+d"},
      {"root as basis", op(T::Power, {op(T::Sqrt, {v("x")}), n(2)}), "(#sq(x))^2"},
      {"power in power", op(T::Power, {v("a"), op(T::Power, {v("b"), v("c")})}), "a^(b^c)"},
      {"functions",
       op(T::Sum, {op(T::Ln, {v("x")}), op(T::Lg, {v("x")}), op(T::Sin, {v("x")}),
                   op(T::Cos, {v("x")}), op(T::Tan, {v("x")})}),
       "#ln(x)+#lg(x)+#si(x)+#co(x)+#ta(x)"},
      {"derivative", op(T::Derivation, {op(T::Power, {v("x"), n(2)})}), "(x^2)'"},
      {"function term", op(T::Function, {v("x")}), "y'=x"},
      {"equation", op(T::Equation, {v("x"), n(-1)}), "x=-1"},
      {"system", op(T::System, {op(T::Equation, {v("a"), v("b")}), v("c")}), "a=b_c"},
      {"sequence", Term::initListSequence({n(12), n(18)}, n(6)), "12 , 18 -> 6"},
      {"calculation sequence", op(T::CalcSequence, {n(1), n(2)}), "1  =2"},
      {"initM1", Term::initM1(), "-1"},
  };
  for (const WriteCase& c : cases) EXPECT_EQ(c.term->termToText(), c.text) << c.what;
}

TEST(Writer, PrimesAndIndices) {
  TermPtr x = v("x");
  x->_derivation = 2;
  EXPECT_EQ(x->termToText(), "x''") << "every prime is written";
  TermPtr x1 = v("x");
  // The index is an operand of the variable, not part of its name; the writer puts it behind the
  // name and before the primes.
  x1->insert(v("1"));
  x1->_derivation = 1;
  EXPECT_EQ(x1->termToText(), "x1'");
  // The prime stays on the variable inside the brackets, so it reads back.
  TermPtr negative = v("x", -1);
  negative->_derivation = 1;
  TermPtr product = op(T::Product, {v("a"), negative});
  EXPECT_EQ(product->termToText(), "a*(-x')");
  EXPECT_EQ(testing::dump(*Term::textToTerm(product->termToText())), "(* v:a -v:x')");
}

TEST(Writer, LayoutModeBracketsLess) {
  // In the layout a product in a fraction and a negative denominator need no
  // brackets; a fraction in a fraction and a negative basis still do.
  struct Case {
    TermPtr parent;
    int child;
    bool outer;
  } cases[] = {
      {op(T::Fraction, {op(T::Product, {v("a"), v("b")}), v("c")}), 0, false},
      {op(T::Fraction, {v("a"), v("b", -1)}), 1, false},
      {op(T::Fraction, {op(T::Fraction, {v("a"), v("b")}), v("c")}), 0, true},
      {op(T::Power, {v("x", -1), n(2)}), 0, true},
      {op(T::Power, {v("x"), n(-2)}), 1, false},
      {op(T::Power, {op(T::Sum, {v("a"), v("b")}), v("c")}), 0, true},
      {op(T::Power, {v("c"), op(T::Sum, {v("a"), v("b")})}), 1, false},
      {op(T::Product, {v("a"), v("b", -1)}), 1, true},
  };
  for (const Case& c : cases) {
    const Term& child = *c.parent->op(c.child);
    // The child decides with its parent in view, and the second argument tells it whether it is
    // the first operand. An exponent needs no outer brackets here even when it is negative or a
    // sum, though as text x^(-2) has them.
    EXPECT_EQ(child.genBrackets(c.parent.get(), c.child == 0, false).outer, c.outer)
        << c.parent->termToText() << " operand " << c.child;
  }
}

TEST(Writer, DescriptionShowsErrorsAndVariables) {
  TermPtr fraction = op(T::Fraction, {n(5), n(0)});
  fraction->addError(errors::kDiv0);
  TermPtr sum = op(T::Sum, {v("x"), fraction});
  // The mark !/! stands before the faulty fraction, not before the whole sum, and termToText
  // leaves it out.
  EXPECT_EQ(sum->description(), "x+ !/! 5/0");
  EXPECT_EQ(sum->termToText(), "x+5/0");

  sum->_vars = std::make_unique<FktMap>();
  (*sum->_vars)["y"] = Fkt::initFkt("y", 1, 1);
  (*sum->_vars)["x"] = Fkt::initFkt("x", 1, 1);
  // y was put in first but x is listed first, so the order of the names does not follow insertion.
  EXPECT_EQ(sum->description(), "x+ !/! 5/0   \tx   \ty");
}

// The driver stops a repetition when the hash of the written form stays: it
// must change exactly when the text changes, errors shown or not.
TEST(Writer, TheTextHashFollowsTheText) {
  TermPtr divided = op(T::Fraction, {n(5), n(0)});
  divided->addError(errors::kDiv0);
  TermPtr rootOfError = op(T::Sqrt, {divided->copyTerm()});
  const TermPtr terms[] = {
      op(T::Sum, {v("a"), v("b"), v("c")}),
      // the same text from another tree
      op(T::Sum, {op(T::Sum, {v("a"), v("b")}), v("c")}),
      op(T::Sum, {v("a"), v("b"), v("c", -1)}),
      op(T::Product, {v("a"), v("b"), v("c")}),
      n(2),
      Term::initDecimalByText("2"),
      Term::initDecimalByText("2.5"),
      op(T::Sum, {v("x"), divided}),
      op(T::Sum, {v("x"), op(T::Fraction, {n(5), n(0)})}),
      // a function shows no errors of its argument
      rootOfError,
      op(T::Sqrt, {op(T::Fraction, {n(5), n(0)})}),
      op(T::Power, {v("x", -1), n(2)}),
      op(T::Power, {v("x"), n(2)}, -1),
      Term::initEmpty(T::Expression),
  };
  for (const bool flags : {false, true}) {
    // Both directions count: a+b+c from a flat and from a nested sum must hash alike, and two
    // different texts must not. x+5/0 with and without its error match while errors are hidden and
    // differ once they are shown.
    for (const TermPtr& a : terms) {
      for (const TermPtr& b : terms) {
        const std::string ta = a->termToText(nullptr, true, flags);
        const std::string tb = b->termToText(nullptr, true, flags);
        EXPECT_EQ(a->textHash(flags) == b->textHash(flags), ta == tb)
            << "'" << ta << "' and '" << tb << "', errors shown: " << flags;
      }
    }
  }
}

TEST(Writer, ErrorDebugStringHasAFixedOrder) {
  TermPtr t = n(1);
  EXPECT_EQ(t->errorToDebugString(), "");
  t->_errors = makeRef<ErrorSet>();
  // A term is fine only while it has no set at all, so an empty set must not be created just in
  // case.
  EXPECT_EQ(t->errorToDebugString(), "!!") << "an empty set is an error too";
  t->addError(errors::kDiv0);
  t->addError(errors::kOverflow);
  // Division by zero was added first, yet its sign / comes after ∞, so the order is not that of
  // adding.
  EXPECT_EQ(t->errorToDebugString(), "!∞/!");
}

TEST(Writer, TokenListReadsBackIntoTheSameTree) {
  const char* texts[] = {"2*(x+1)", "-(a+b)*c",      "(-x)^2", "a*(-b)", "#sq(x)^2",
                         "x=-1",    "a/(b*c)-d^e^f", "x1'",    "-3.50"};
  for (const char* text : texts) {
    TermPtr t = Term::textToTerm(text);
    TermPtr tokens = t->termToExpression(nullptr);
    // The expression is resolved in place and then cleaned, because t came from the reader in
    // cleaned form.
    tokens->expressionToTerm().transformTermTrivial();
    EXPECT_EQ(testing::dump(*tokens), testing::dump(*t)) << text;
  }
}

TEST(Writer, TokenListOfANestedSumLeadingWithAMinus) {
  // As the input line nests it: 1+(-x), and 1+((-x)+y).
  const WriteCase cases[] = {
      {"one summand", op(T::Sum, {n(1), op(T::Sum, {v("x", -1)})}), "1-x"},
      {"two summands", op(T::Sum, {n(1), op(T::Sum, {v("x", -1), v("y")})}), "1-x+y"},
  };
  for (const WriteCase& c : cases) {
    TermPtr tokens = c.term->termToExpression(nullptr);
    tokens->expressionToTerm().transformTermTrivial();
    // The expected tree is read from the text, since c.term is still nested: after the pass 1+(-x)
    // is the flat sum of 1 and -x, which the nested source would not equal.
    EXPECT_EQ(testing::dump(*tokens), testing::dump(*Term::textToTerm(c.text))) << c.what;
  }
}

TEST(Writer, TokenListOfAFunctionAndAFunctionTerm) {
  TermPtr root = op(T::Sqrt, {v("x")});
  // A function becomes a token of its own type without operands, followed by its argument between
  // bracket tokens.
  EXPECT_EQ(testing::dump(*root->termToExpression(nullptr)),
            "(Expression (sq) <BracketOpen> v:x <BracketClose>)");
  TermPtr f = op(T::Function, {v("x")});
  f->_derivation = 1;
  TermPtr tokens = f->termToExpression(nullptr);
  // Stops the test on a wrong count, so that op(0) is not read from an empty list.
  ASSERT_EQ(tokens->opCount(), 2);
  EXPECT_TRUE(tokens->op(0)->isFunction());
  EXPECT_EQ(tokens->op(0)->_derivation, 1);
  // An empty system gives an empty list rather than a lone operator token.
  EXPECT_EQ(Term::initEmpty(T::System)->termToExpression(nullptr)->opCount(), 0);
}

}  // namespace
}  // namespace quillo
