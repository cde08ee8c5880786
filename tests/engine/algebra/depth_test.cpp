// The depth bound of term trees: constructors never build past it, counting
// and cutting work on trees of any depth, a long chain is released without
// recursing, the lenient reader cuts an input line, and every walk of the
// term and its algebra runs on the deepest trees that can exist. The
// sanitizer build, with its larger stack frames, is where these matter.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <map>

#include "base/random.h"
#include "engine/algebra/sort.h"
#include "engine/term/depth.h"
#include "engine/term/errors.h"
#include "engine/term/term.h"
#include "tests/engine/term/deep_terms.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::buildChain;
using testing::deepChains;
using testing::rawChain;

constexpr int kAttempt = 20000;

TEST(DepthBound, ConstructorsNeverBuildPastTheBound) {
  for (const testing::DeepChain& chain : deepChains()) {
    // Well below the bound nothing is cut.
    TermPtr shallow = buildChain(chain, 500);
    EXPECT_FALSE(shallow->isDeeperThan(kMaxBuiltDepth)) << chain.name;
    EXPECT_TRUE(shallow->checkMathDeep("x").isOK()) << chain.name;

    TermPtr t = buildChain(chain, kAttempt);
    EXPECT_LE(t->depth(), kMaxBuiltDepth) << chain.name;
    EXPECT_FALSE(t->isDeeperThan(kMaxBuiltDepth)) << chain.name;
    EXPECT_TRUE(t->checkMathDeep("x").isError(errors::kTooDeep))
        << chain.name << ": the cut shows at the root";
  }
}

TEST(DepthBound, InsertAndSortInAreBoundToo) {
  TermPtr deep = buildChain(deepChains()[0], kMaxBuiltDepth - 1);
  ASSERT_EQ(deep->depth(), kMaxBuiltDepth);
  TermPtr sum = Term::initEmpty(TermType::Sum);
  sum->insert(Term::init1());
  sum->insert(deep);
  EXPECT_EQ(sum->depth(), 2);
  EXPECT_TRUE(sum->isError(errors::kTooDeep));
  EXPECT_TRUE(sum->op(1)->isWildcard() && sum->op(1)->isError(errors::kTooDeep));
  EXPECT_EQ(deep->depth(), kMaxBuiltDepth) << "the operand itself is left as it was";

  TermPtr product = Term::initOp2(TermType::Product, 1, Term::init2(), Term::initVariable("y", 1));
  sortIn(*product, deep);
  EXPECT_FALSE(product->isDeeperThan(kMaxBuiltDepth));
  EXPECT_TRUE(product->isError(errors::kTooDeep));
}

TEST(DepthBound, CountsAndCutsTreesOfAnyDepth) {
  TermPtr t = rawChain(200000);
  EXPECT_TRUE(t->isDeeperThan(199999));
  EXPECT_FALSE(t->isDeeperThan(200000));
  EXPECT_EQ(t->depth(), 200000);

  EXPECT_TRUE(t->limitDepth(kMaxTermDepth));
  EXPECT_EQ(t->depth(), kMaxTermDepth) << "the count above the cut is taken afresh";
  EXPECT_FALSE(t->limitDepth(kMaxTermDepth)) << "nothing more to cut";
  const Term* bottom = t.get();
  while (!bottom->isEmpty()) bottom = bottom->first().get();
  EXPECT_TRUE(bottom->isWildcard());
  EXPECT_TRUE(bottom->isError(errors::kTooDeep));
  EXPECT_TRUE(t->checkMathDeep("x").isError(errors::kTooDeep));

  // A wide tree keeps every branch that fits.
  TermPtr wide = testing::read("a+b*(c+d^2)");
  EXPECT_FALSE(wide->limitDepth(5));
  EXPECT_EQ(wide->termToText(), "a+b*(c+d^2)");
  EXPECT_TRUE(wide->limitDepth(4));
  EXPECT_EQ(wide->termToText(), "a+b*(c+▯)");
}

TEST(DepthBound, ReleasesALongChainWithoutRecursing) {
  // Released node by node, a million levels would take the stack many
  // times over; the node kept outside the chain survives it.
  TermPtr kept = Term::initVariable("y", 1);
  TermPtr t = rawChain(1000000);
  t->_operands.push_back(kept);
  t = nullptr;
  EXPECT_EQ(kept->useCount(), 1);
  EXPECT_EQ(kept->termToText(), "y");

  // Shared parts stay alive for their other owner.
  TermPtr shared = rawChain(100000);
  TermPtr owner = Term::initOp1(TermType::Ln, 1, Term::init2());
  owner->_operands.push_back(shared);
  shared = nullptr;
  EXPECT_EQ(owner->op(1)->depth(), 100000);
  owner = nullptr;
}

TEST(DepthBound, TheLenientReaderCutsAnInputLine) {
  // The input line has no length limit: its rows go through the second half
  // of the reader, which follows any nesting and cuts what is too deep.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"roots",
       [] {
         std::string s;
         for (int i = 0; i < kAttempt; ++i) s += "#sq";
         return s + "x";
       }()},
      {"brackets", std::string(kAttempt, '(') + "x" + std::string(kAttempt, ')')},
      {"powers",
       [] {
         std::string s = "x";
         for (int i = 0; i < kAttempt; ++i) s += "^x";
         return s;
       }()},
      {"negations",
       [] {
         std::string s;
         for (int i = 0; i < kAttempt; ++i) s += "1-(";
         return s + "x" + std::string(kAttempt, ')');
       }()},
  };
  for (const auto& c : cases) {
    TermPtr t = Term::textToExpression(c.text);
    t->expressionToTerm();
    EXPECT_FALSE(t->isDeeperThan(kMaxTermDepth - 1)) << c.name;
    EXPECT_TRUE(t->checkMathDeep("x").isError(errors::kTooDeep)) << c.name;
    EXPECT_FALSE(Term::readText(c.text)) << c.name << ": the strict reader refuses it";
  }
  // What fits is read as before.
  EXPECT_EQ(testing::dump(*testing::resolveOnly("#sq#sqx")), "(+ (sq (sq v:x)))");
}

// --- Every walk on the deepest trees --------------------------------------------

struct Operation {
  const char* name;
  std::function<void(Term&)> run;
};

const std::vector<Operation>& operations() {
  static const std::vector<Operation> ops = {
      {"copy and equality", [](Term& t) { EXPECT_TRUE(t.copyTerm()->isTermEqual(t, true)); }},
      {"replace in place",
       [](Term& t) {
         TermPtr n = Term::init0();
         n->replaceByTerm(t);
         EXPECT_TRUE(n->isTermEqual(t, true));
       }},
      {"trivial pass", [](Term& t) { t.copyTerm()->transformTermTrivial(); }},
      {"error check", [](Term& t) { t.copyTerm()->checkMathDeep("x"); }},
      {"evaluation",
       [](Term& t) {
         TermPtr c = t.copyTerm();
         std::map<std::string, double> values{{"x", 0.5}};
         Random random(3);
         c->replaceVarsByValues(values, random);
         c->calculateTerm(kErrorValue, "x");
         t.copyTerm()->calculateTerm(0.5, "x");
       }},
      {"writer",
       [](Term& t) {
         EXPECT_FALSE(t.termToText().empty());
         EXPECT_FALSE(t.termToText(nullptr, true, true).empty());
         EXPECT_FALSE(t.description().empty());
         EXPECT_FALSE(t.termToSignedText(true).empty());
         EXPECT_FALSE(t.termToExpression(nullptr)->isEmpty());
       }},
      {"read back",
       [](Term& t) {
         // Refused or read; either way without a crash.
         ReadResult r = Term::readText(t.termToText());
         if (r) {
           EXPECT_FALSE(r.term->isDeeperThan(kMaxTermDepth));
         }
       }},
      {"variables",
       [](Term& t) {
         t.resetLazyTypes();
         t.getAllVarsSorted(true, false, true, "x");
         t.determineUnknown();
         t.getPolyGrade("x");
         t.isDrawable("x");
         t.isMixed();
       }},
      {"order key", [](Term& t) { EXPECT_FALSE(getPrio(*t.copyTerm(), false).empty()); }},
      {"searches and views",
       [](Term& t) {
         t.containsSqrt();
         t.containsAnyVariable();
         t.isDeepComputable();
         t.isDeepHighlight();
         t.findDeepProdXSum("x");
         t.getMixedPolyTerm("x");
         t.getStandardTerms(false);
         t.copyTerm()->reduceWildcards(0, true);
       }},
      {"marks",
       [](Term& t) {
         TermPtr c = t.copyTermHigh();
         c->resetFlags();
         c->resetHigh();
         c->deleteDeepIndices();
         EXPECT_FALSE(c->isDeepHighlight());
       }},
  };
  return ops;
}

// The deepest trees that constructors make, alone and after 20 000 wraps.
std::vector<std::pair<std::string, TermPtr>> deepestTerms() {
  std::vector<std::pair<std::string, TermPtr>> terms;
  for (const testing::DeepChain& chain : deepChains()) {
    terms.emplace_back(std::string(chain.name) + " at the bound",
                       buildChain(chain, kMaxBuiltDepth - 1));
    terms.emplace_back(std::string(chain.name) + " after 20000", buildChain(chain, kAttempt));
  }
  return terms;
}

// Runs the function on a thread of its own with a stack of `bytes`, whatever
// the limit of the process.
void onStackOf(size_t bytes, void (*function)()) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
  pthread_t thread;
  auto body = [](void* f) -> void* {
    reinterpret_cast<void (*)()>(f)();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, body, reinterpret_cast<void*>(function)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(DepthBound, EveryWalkRunsOnTheDeepestTreesInHalfAThreadStack) {
  // The engine thread gets the default 8 MB; the walks must not need more
  // than half of it, even with the sanitizers' larger frames.
  onStackOf(4 << 20, [] {
    for (const auto& [name, term] : deepestTerms()) {
      ASSERT_FALSE(term->isDeeperThan(kMaxBuiltDepth)) << name;
      for (const Operation& op : operations()) {
        SCOPED_TRACE(name + ": " + op.name);
        op.run(*term);
      }
    }
  });
}

}  // namespace
}  // namespace quillo
