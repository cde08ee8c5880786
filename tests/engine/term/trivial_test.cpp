// The trivial pass and its rules.
#include <gtest/gtest.h>

#include "engine/term/term.h"
#include "engine/term/trivial.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::dump;
using testing::n;
using testing::op;
using testing::v;
using T = TermType;

// Checks the clean-up pass at three levels: whole trees through transformTermTrivial, single
// rebuilding actions, and the short conditions that decide whether a rule applies. In
// kTrivialWords a condition is tied to a set of node types; isTrivialNodeClean answers for one
// node and isTrivialClean for a whole tree. A row of the main table holds a hand-built tree and
// the dump expected after the pass. The pass rewrites nodes in place, so whatever must be known
// about the source is taken beforehand.
struct TrivialCase {
  const char* what;
  TermPtr term;
  const char* cleaned;
};

// Signs multiply when a node gives way to its operand: for a sum with sign -1 around -x, (-1)*(-1)
// gives plus x. A factor or denominator of 1 is dropped only when positive, so x/(-1) stays. A
// zero outside an index ends up without a minus.
TEST(Trivial, CleansOnlyTheArtefacts) {
  TermPtr x1 = v("x");
  x1->insert(Term::initInteger(0, -1));  // an index is never visited
  const TrivialCase cases[] = {
      {"one summand, signs multiply", op(T::Sum, {v("x", -1)}, -1), "v:x"},
      {"0+0", op(T::Sum, {n(0), n(0)}), "i:0"},
      {"-(0+0) keeps no -0", op(T::Sum, {n(0), Term::initInteger(0, -1)}, -1), "i:0"},
      {"1*1", op(T::Product, {n(1), n(1)}), "i:1"},
      {"-(1*1)", op(T::Product, {n(1), n(1)}, -1), "-i:1"},
      {"-0", Term::initInteger(0, -1), "i:0"},
      {"nested sum", op(T::Sum, {v("x"), op(T::Sum, {v("y"), v("z")})}), "(+ v:x v:y v:z)"},
      {"negative nested sum stays", op(T::Sum, {v("x"), op(T::Sum, {v("y"), v("z")}, -1)}),
       "(+ v:x -(+ v:y v:z))"},
      {"nested product", op(T::Product, {n(2), op(T::Product, {n(3), v("x")})}), "(* i:2 i:3 v:x)"},
      {"x/1", op(T::Fraction, {v("x"), n(1)}), "v:x"},
      {"-(x/1)", op(T::Fraction, {v("x"), n(1)}, -1), "-v:x"},
      {"x/(-1) stays", op(T::Fraction, {v("x"), Term::initM1()}), "(/ v:x -i:1)"},
      {"x^1", op(T::Power, {v("x", -1), n(1)}, -1), "v:x"},
      {"sqrt 1", op(T::Sqrt, {n(1)}, -1), "-i:1"},
      {"sqrt 0", op(T::Sqrt, {Term::initInteger(0, -1)}, -1), "i:0"},
      {"-1 is not neutral", op(T::Product, {Term::initM1(), v("x")}), "(* -i:1 v:x)"},
      {"empty product dropped", op(T::Sum, {Term::initEmpty(T::Product), v("x")}), "v:x"},
      {"x+0 and 1*y", op(T::Sum, {v("x"), n(0), op(T::Product, {n(1), v("y")})}), "(+ v:x v:y)"},
      {"one-member system", op(T::System, {op(T::Equation, {v("a"), v("b")})}), "(= v:a v:b)"},
      {"two-member system stays", op(T::System, {v("a"), v("b")}), "(_ v:a v:b)"},
      {"index untouched", x1, "v:x[0]"},
      {"deep chain",
       op(T::Sum, {op(T::Sum, {op(T::Sum, {op(T::Product, {op(T::Product, {v("a")})})})})}), "v:a"},
  };
  for (const TrivialCase& c : cases) {
    // The question whether the pass would change anything answers as the pass does.
    const bool unchanged = dump(*c.term) == c.cleaned;
    // Has to be asked before the pass, because afterwards the tree is already rewritten.
    EXPECT_EQ(c.term->isTrivialClean(), unchanged) << c.what;
    c.term->transformTermTrivial();
    EXPECT_EQ(dump(*c.term), c.cleaned) << c.what;
    // One run has to reach the end state, even for the deep chain of five nested nodes, so a
    // second run would find nothing to do.
    EXPECT_TRUE(c.term->isTrivialClean()) << c.what;
  }
  // dump prints just the name of an index, v:x[0] here, so its sign has to be checked on the node.
  EXPECT_TRUE(x1->op(0)->isMinus()) << "the index keeps its -0";
}

TEST(Trivial, KeepsTheNodeIdentity) {
  TermPtr inner = op(T::Sum, {op(T::Product, {v("x")})});
  TermPtr parent = op(T::Equation, {inner, n(0)});
  parent->transformTermTrivial();
  // Two levels collapse into x, yet the parent still points to the same node: its content is
  // overwritten, so pointers held elsewhere stay valid.
  EXPECT_EQ(parent->op(0).get(), inner.get());
  EXPECT_EQ(dump(*parent), "(= v:x i:0)");
}

TEST(Trivial, ActionsLeaveTheReceiverUnchanged) {
  TermPtr sum = op(T::Sum, {v("x"), op(T::Sum, {v("y"), n(0)}), n(0)});
  const std::string before = dump(*sum);
  // An action does one step on the top node. Flattening lifts y and 0 out of the inner sum and
  // leaves both zeros standing; dropping zeros, in the next check, removes the outer one and not
  // the one inside.
  EXPECT_EQ(dump(*actionSimilarSumProd(*sum, nullptr)), "(+ v:x v:y i:0 i:0)");
  EXPECT_EQ(dump(*actionNeutralSum0(*sum, nullptr)), "(+ v:x (+ v:y i:0))");
  EXPECT_EQ(dump(*actionCount1(*op(T::Sum, {v("x", -1)}, -1), nullptr)), "v:x");
  EXPECT_EQ(dump(*actionMinus0(*Term::initInteger(0, -1), nullptr)), "i:0");
  EXPECT_EQ(dump(*actionNeutralSqrt1(*op(T::Sqrt, {n(1)}, -1), nullptr)), "-i:1");
  EXPECT_EQ(dump(*sum), before);
}

TEST(Trivial, ShortConditions) {
  EXPECT_TRUE(shortConditionCount1(*op(T::Sum, {v("x")})));
  EXPECT_FALSE(shortConditionCount1(*op(T::Sum, {v("x"), v("y")})));
  EXPECT_TRUE(shortConditionDeleteEmpty(*op(T::Sum, {v("x"), Term::initEmpty(T::Sum)})));
  // A negative inner sum may not be lifted out, since x-(y) would lose its minus.
  EXPECT_FALSE(shortConditionSimilarSumProd(*op(T::Sum, {v("x"), op(T::Sum, {v("y")}, -1)})));
  // The sign of a zero is ignored, whereas a 1 has to be positive: x*(-1) is not x.
  EXPECT_TRUE(shortConditionNeutralSum0(*op(T::Sum, {v("x"), Term::initInteger(0, -1)})));
  EXPECT_FALSE(shortConditionNeutralProd1(*op(T::Product, {v("x"), Term::initM1()})));
  EXPECT_FALSE(shortConditionNeutralFrac1(*op(T::Fraction, {v("x"), Term::initM1()})));
  EXPECT_TRUE(shortConditionNeutralPowE1(*op(T::Power, {v("x"), n(1)})));
  EXPECT_TRUE(shortConditionNeutralSqrt0(*op(T::Sqrt, {Term::initInteger(0, -1)})));
  EXPECT_FALSE(shortConditionNeutralSqrt1(*op(T::Sqrt, {Term::initM1()})));
  EXPECT_FALSE(shortConditionMinus0(*Term::init0()));
  // Operator tokens without operands are left alone rather than read out of range.
  EXPECT_FALSE(shortConditionNeutralFrac1(*Term::initEmpty(T::Fraction)));
  EXPECT_FALSE(shortConditionNeutralSqrt0(*Term::initEmpty(T::Sqrt)));
}

TEST(Trivial, NodeCleanAgreesWithTheWords) {
  // The one-look test must say "clean" exactly where no word of the table
  // tried on the node's type holds: a word it missed would never be applied.
  const TermPtr nodes[] = {
      op(T::Sum, {v("x"), v("y")}),
      op(T::Sum, {v("x")}),
      op(T::Sum, {v("x"), Term::initEmpty(T::Product)}),
      op(T::Sum, {v("x"), op(T::Sum, {v("y"), v("z")})}),
      op(T::Sum, {v("x"), op(T::Sum, {v("y"), v("z")}, -1)}),
      op(T::Sum, {v("x"), Term::initInteger(0, -1)}),
      op(T::Sum, {v("x"), n(1)}),
      op(T::Product, {v("x"), n(1)}),
      op(T::Product, {v("x"), Term::initM1()}),
      op(T::Product, {v("x"), n(0)}),
      op(T::Product, {v("x"), op(T::Product, {v("y"), v("z")})}),
      op(T::Product, {v("x"), Term::initEmpty(T::Sum)}),
      Term::initEmpty(T::Sum),
      Term::initEmpty(T::Product),
      op(T::System, {v("a")}),
      op(T::System, {v("a"), v("b")}),
      op(T::Fraction, {v("x"), n(1)}),
      op(T::Fraction, {v("x"), Term::initM1()}),
      Term::initEmpty(T::Fraction),
      op(T::Power, {v("x"), n(1)}),
      op(T::Power, {n(1), v("x")}),
      op(T::Sqrt, {n(1)}),
      op(T::Sqrt, {Term::initInteger(0, -1)}),
      op(T::Sqrt, {n(2)}),
      Term::initEmpty(T::Sqrt),
      Term::initInteger(0, -1),
      Term::initInteger(0, 1),
      Term::initM1(),
      v("x", -1),
      op(T::Equation, {v("x"), n(0)}),
      op(T::Sin, {n(0)}),
  };
  for (const TermPtr& t : nodes) {
    bool wordHolds = false;
    // A word counts only when its type mask holds the node's type; otherwise its condition is not
    // even asked.
    for (const TrivialWord& w : kTrivialWords)
      if ((w.types & typeBit(t->_type)) && w.condition(*t)) wordHolds = true;
    // The check runs both ways: calling a node unclean although no word applies would fail too.
    EXPECT_EQ(isTrivialNodeClean(*t), !wordHolds) << dump(*t);
  }
}

TEST(Trivial, ClearsErrorsOfARebuiltNode) {
  // A rebuilt node is a new term: its old error set and marks go.
  TermPtr sum = op(T::Sum, {v("x"), n(0)});
  sum->addError("ERROR_DIV_0");
  sum->_highlight = true;
  sum->transformTermTrivial();
  EXPECT_EQ(dump(*sum), "v:x");
  EXPECT_TRUE(sum->isOK());

  // Taking an operand's place takes the operand's error set.
  TermPtr bad = op(T::Fraction, {n(1), n(0)});
  bad->addError("ERROR_DIV_0");
  // With a single factor the product is replaced by that factor, here 1/0 with its error. The
  // pointer comparison below shows that the set is shared, not rebuilt.
  TermPtr wrapper = op(T::Product, {bad});
  wrapper->transformTermTrivial();
  EXPECT_EQ(wrapper->_errors, bad->_errors);
}

}  // namespace
}  // namespace quillo
