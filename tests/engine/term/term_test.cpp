// The term record: constructors, numbers in place, copies and their shared
// error set, replacement in place and the resetting of marks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/term/term.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::dump;
using testing::n;
using testing::op;
using testing::v;
using T = TermType;

// Pins down how a single term record behaves: how a number is held as sign, magnitude, fraction
// and text, and what copying, replacing and resetting do to a node and its operands. Trees are
// built by hand and compared by dump, which shows structure and sign; fields that dump leaves out,
// such as _errors, _value, _sort and _flag, are checked directly. Pointer comparisons show whether
// a node or an error set is shared or separate.
TEST(Term, IntegerConstructors) {
  const struct {
    TermPtr term;
    int sign;
    int64_t magnitude;
    const char* text;
  } cases[] = {
      {Term::initInteger(-7), -1, 7, "7"},    {Term::initInteger(-7, 1), 1, 7, "7"},
      {Term::initInteger(7, -1), -1, 7, "7"}, {Term::init0(), 1, 0, "0"},
      {Term::init10(), 1, 10, "10"},          {Term::initM1(), -1, 1, "1"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.term->isInteger());
    // A sign passed in replaces that of the value: initInteger(-7, 1) is plus 7. The magnitude is
    // held without a sign, so _integer is 7 either way.
    EXPECT_EQ(c.term->_sign, c.sign);
    EXPECT_EQ(c.term->_integer, c.magnitude);
    EXPECT_EQ(c.term->_variable, c.text);
    EXPECT_TRUE(c.term->isEmpty());
  }
  EXPECT_FALSE(Term::initM1()->is1());
  EXPECT_TRUE(Term::initInteger(0, -1)->is0()) << "is0 ignores the sign";
  // The most negative value has no 64-bit magnitude; it saturates.
  EXPECT_EQ(Term::initInteger(std::numeric_limits<int64_t>::min())->_integer,
            std::numeric_limits<int64_t>::max());
}

TEST(Term, DecimalConstructors) {
  const struct {
    double value;
    TermType type;
    int sign;
    int64_t integer;
    double fraction;
    const char* text;
  } cases[] = {
      {2.5, T::Decimal, 1, 2, 0.5, "2.5"},
      {-0.25, T::Decimal, -1, 0, 0.25, "0.25"},
      {3.0, T::Integer, 1, 3, 0, "3"},
      {2.9999999999999, T::Integer, 1, 3, 0, "3"},
      {4.000000000000001, T::Integer, 1, 4, 4.000000000000001 - 4, "4"},
      {-12.0, T::Integer, -1, 12, 0, "12"},
  };
  for (const auto& c : cases) {
    TermPtr t = Term::initDecimal(c.value);
    EXPECT_EQ(t->_type, c.type) << c.value;
    EXPECT_EQ(t->_sign, c.sign) << c.value;
    EXPECT_EQ(t->_integer, c.integer) << c.value;
    // Two near-whole rows differ: 2.9999999999999 rounds up to 3 with fraction 0, while
    // 4.000000000000001 becomes an Integer with text 4 but keeps its tiny rest in _fraction.
    EXPECT_DOUBLE_EQ(t->_fraction, c.fraction) << c.value;
    EXPECT_EQ(t->_variable, c.text) << c.value;
  }
  // The text is kept as typed only for a true decimal: 3.50 keeps its trailing zero, but 7.0 turns
  // into 7.
  TermPtr kept = Term::initDecimalByText("3.50");
  EXPECT_TRUE(kept->isDecimal());
  EXPECT_EQ(kept->_variable, "3.50");
  EXPECT_EQ(Term::initDecimalByText("7.0")->_variable, "7");
}

TEST(Term, SetNumberNeverOverflows) {
  // Values beyond 64 bits, infinity and NaN all end at the largest magnitude; converting them to
  // int64_t directly would be undefined behaviour in C++.
  for (double value : {1e300, -1e300, HUGE_VAL, std::nan("")}) {
    TermPtr t = Term::initDecimal(value);
    EXPECT_TRUE(t->isInteger()) << value;
    EXPECT_EQ(t->_integer, std::numeric_limits<int64_t>::max()) << value;
  }
}

TEST(Term, SetNumberClearsOperandsAndState) {
  TermPtr t = op(T::Sum, {v("a"), v("b")});
  t->addError("ERROR_DIV_0");
  t->_eqProblem = "PROBLEM_NO_SOLUTION";
  t->_flag = true;
  t->setNumber(1.5, nullptr, true);
  EXPECT_TRUE(t->isDecimal());
  EXPECT_TRUE(t->isEmpty());
  EXPECT_TRUE(t->isOK());
  EXPECT_TRUE(t->_eqProblem.empty());
  EXPECT_FALSE(t->_flag);
}

TEST(Term, CopiesShareTheErrorSet) {
  TermPtr ok = op(T::Sum, {v("a"), n(1)});
  TermPtr okCopy = ok->copyTerm();
  okCopy->addError("ERROR_OVERFLOW");
  EXPECT_TRUE(ok->isOK()) << "an OK term gets its own set when an error is added to a copy";

  TermPtr bad = op(T::Fraction, {n(1), n(0)});
  bad->addError("ERROR_DIV_0");
  TermPtr badCopy = bad->copyTerm();
  badCopy->addError("ERROR_OVERFLOW");
  EXPECT_TRUE(bad->isError("ERROR_OVERFLOW")) << "the set is shared with the source";
  EXPECT_EQ(bad->_errors, badCopy->_errors);
}

TEST(Term, CopyIsDeepAndDropsCachesAndLayout) {
  TermPtr t = op(T::Product, {v("a", -1), op(T::Power, {v("x"), n(2)})}, -1);
  t->_highlight = true;
  // _value, _sort and _vars are filled only to show that the copy starts without them; _highlight,
  // by contrast, goes along.
  t->_value = 4;
  t->_sort = std::make_unique<std::string>("key");
  t->_vars = std::make_unique<FktMap>();
  TermPtr c = t->copyTerm();
  EXPECT_EQ(dump(*c), dump(*t));
  EXPECT_NE(c->op(1).get(), t->op(1).get());
  EXPECT_TRUE(c->_highlight);
  EXPECT_EQ(c->_value, 0);
  EXPECT_FALSE(c->_sort);
  EXPECT_FALSE(c->_vars);

  // An argument to copyTerm replaces the sign of the copy's root: t is negative, this copy
  // positive.
  EXPECT_EQ(t->copyTerm(1)->_sign, 1);
  EXPECT_TRUE(v("y")->copyTermHigh()->_highlight);
  EXPECT_EQ(dump(*t->copySecond(-1)), "-(^ v:x i:2)");
  // copyTermsPlus makes fresh copies positive, so the -a inside t keeps its sign.
  TermList plus = Term::copyTermsPlus(t->_operands);
  EXPECT_EQ(plus[0]->_sign, 1);
  EXPECT_EQ(t->op(0)->_sign, -1);
}

TEST(Term, ReplaceByTermKeepsTheNode) {
  TermPtr node = v("a");
  TermPtr parent = op(T::Sum, {node, v("b")});
  TermPtr source = op(T::Product, {n(2), v("x")}, -1);
  source->addError("ERROR_DIV_0");
  node->_value = 9;
  node->replaceByTerm(*source);
  EXPECT_EQ(parent->op(0).get(), node.get());
  EXPECT_EQ(dump(*parent), "(+ -(* i:2 v:x) v:b)");
  EXPECT_EQ(node->_errors, source->_errors);
  EXPECT_EQ(node->_value, 9) << "value is not taken over";
  node->op(0)->setInteger(3);
  EXPECT_EQ(dump(*source), "-(* i:2 v:x)") << "the operands were copied";

  // A term can take the content of its own operand.
  TermPtr outer = op(T::Sum, {op(T::Product, {v("p"), v("q")})});
  // The source is owned by the receiver's own operand list here, so it must be copied before that
  // list is replaced, or it would be destroyed while still being read.
  outer->replaceByTerm(*outer->op(0));
  EXPECT_EQ(dump(*outer), "(* v:p v:q)");
}

TEST(Term, ResettingMarks) {
  TermPtr x1 = v("x");
  x1->insert(v("1"));
  TermPtr t = op(T::Sum, {x1, op(T::Product, {n(2), x1->copyTerm()})});
  t->_flag = t->op(1)->_flag = t->op(1)->op(0)->_flag = true;
  // Reaches just the terms handed over, neither the parent above nor the factor below; resetFlags
  // further down walks the whole tree.
  Term::resetListFlags(t->_operands);
  EXPECT_TRUE(t->_flag);
  EXPECT_TRUE(t->op(1)->op(0)->_flag) << "only the listed terms";
  t->resetFlags();
  EXPECT_FALSE(t->_flag || t->op(1)->op(0)->_flag);

  t->op(1)->op(1)->_highlight = true;
  t->resetHigh();
  EXPECT_FALSE(t->op(1)->op(1)->_highlight);

  t->op(1)->_sort = std::make_unique<std::string>("k");
  t->resetLazyTypes();
  EXPECT_FALSE(t->op(1)->_sort);

  t->deleteDeepIndices();
  EXPECT_EQ(dump(*t), "(+ v:x (* i:2 v:x))");
}

TEST(Term, InsertChainsAndClearsCaches) {
  TermPtr s = Term::initEmpty(T::Sum);
  s->_sort = std::make_unique<std::string>("k");
  // insert returns the node, which allows the chain, and drops the cached sort key, since a key
  // built from the old operands would no longer fit.
  s->insert(v("a")).insert(v("b"));
  EXPECT_EQ(dump(*s), "(+ v:a v:b)");
  EXPECT_FALSE(s->_sort);
}

TEST(Term, SequencesAndTypeNames) {
  // The numbers 12 and 18 are gathered in one Listing, which becomes the first operand of the
  // sequence.
  TermPtr seq = Term::initListSequence({n(12), n(18)}, n(6));
  EXPECT_TRUE(seq->isSequence());
  EXPECT_TRUE(seq->first()->isListing());
  EXPECT_EQ(seq->first()->opCount(), 2);
  EXPECT_TRUE(Term::initSequenceWithList({n(1)}, T::CalcSequence)->isCalcSequence());
  EXPECT_STREQ(termTypeName(T::Derivation), "Derivation");
  TermType type;
  // A code without a type gives false, so the return value has to be looked at before type is
  // used.
  EXPECT_TRUE(termTypeFromCode(114, &type));
  EXPECT_EQ(type, T::Power);
  EXPECT_FALSE(termTypeFromCode(115, &type));
}

}  // namespace
}  // namespace quillo
