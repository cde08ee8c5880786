// The transformation driver (driver.h).
#include "engine/rules/driver.h"

#include <array>
#include <cmath>
#include <map>

#include "engine/rules/rounding.h"
#include "engine/rules/timeout.h"
#include "engine/term/depth.h"
#include "engine/term/errors.h"
#include "storage/io.h"

namespace quillo {

namespace {

// A word that no family binds never applies: it has no function.
ConditionFn conditionOf(const Rule& rule, EngineContext& cx) {
  if (!rule.condition) return nullptr;
  if (rule.wordsBound) return rule.conditionFn;
  const RuleBook* book = cx.rules();
  IO::assertTrue(book != nullptr, "transformTerm: no rule book");
  return book ? book->findCondition(*rule.condition) : nullptr;
}

// The kinds of node at which the rule's condition may hold.
uint64_t kindsOf(const Rule& rule) {
  return rule.wordsBound ? rule.conditionKinds : kAnyKind;
}

ActionFn actionOf(const Rule& rule, EngineContext& cx) {
  if (rule.wordsBound) return rule.actionFn;
  return cx.rules() ? cx.rules()->findAction(*rule.action) : nullptr;
}

// Every kind of node there is.
constexpr TermType kTermTypes[] = {
#define QUILLO_TERM_TYPE(name, code, predicate, word) TermType::name,
    QUILLO_TERM_TYPES(QUILLO_TERM_TYPE)
#undef QUILLO_TERM_TYPE
};

// The step to record into, or none once the computation's budget is spent.
Step* recording(Step* step) {
  return step && step->canRecord() ? step : nullptr;
}

void checkTime(EngineContext& cx) {
  if (cx.isTimeOut()) throw TimeoutError();
}

class Descent {
 public:
  explicit Descent(EngineContext& cx) : cx_(cx) { ++cx_.descent; }
  ~Descent() { --cx_.descent; }
  Descent(const Descent&) = delete;
  Descent& operator=(const Descent&) = delete;

 private:
  EngineContext& cx_;
};

// A result that would take the tree past the depth bound at this node. The
// start term is a member of a system, which takes one level more.
bool isTooDeepHere(const Term& result, const EngineContext& cx) {
  return result.isDeeperThan(kMaxTermDepth - 1 - cx.descent);
}

// Every summand and factor counted positive, so that a cancelling sum keeps
// the size its rounding noise comes from (y-3*y+y+y at a negative y too).
void makeSummandsPositive(Term& t) {
  for (const TermPtr& o : t._operands) {
    if (t.isSum() || t.isProduct() || t.isFraction()) o->_sign = 1;
    makeSummandsPositive(*o);
  }
}

// An overflow inside counts as 0 (a/overflow), which is no value to judge by.
bool hasErrorInside(const Term& t) {
  if (t.isError()) return true;
  for (const TermPtr& o : t._operands)
    if (hasErrorInside(*o)) return true;
  return false;
}

// The largest argument of a sine, cosine or tangent in the evaluated term: the rounding
// of π in sin(π) leaves 1.2e-16 for an exact 0, tiny against the argument only.
double periodicArgumentSize(const Term& evaluated) {
  double size = 0;
  if (evaluated.isTrig() && !evaluated.isEmpty()) {
    const double a = evaluated.first()->_value;
    if (std::isfinite(a) && a != kNoValue && a != kErrorValue) size = std::fabs(a);
  }
  for (const TermPtr& o : evaluated._operands) size = std::max(size, periodicArgumentSize(*o));
  return size;
}

// The size of the summands of an evaluated term; infinite when that does not
// evaluate, so that nothing is judged against it.
double summandSize(const Term& t, std::string_view unknown) {
  TermPtr c = t.copyTerm();
  makeSummandsPositive(*c);
  // Sizes past the engine's bound are sizes all the same.
  if (c->calculateTermUnbounded(kErrorValue, unknown).isError()) return INFINITY;
  if (!std::isfinite(c->_value) || c->_value == kNoValue || c->_value == kErrorValue)
    return INFINITY;
  return std::max(std::fabs(c->_value), periodicArgumentSize(*c));
}

// A negative basis under an exponent written as no integer (x^(2/2), x^(0.5*2))
// evaluates to a whole power here, though it is undefined or of the other sign
// elsewhere: only then may a correct transformation flip the sign of the value.
bool hasAmbiguousPower(const Term& evaluated) {
  if (evaluated.isPower() && evaluated.opCount() == 2 && evaluated.first()->_value < 0 &&
      !evaluated.exponent()->isInteger()) {
    return true;
  }
  for (const TermPtr& o : evaluated._operands)
    if (hasAmbiguousPower(*o)) return true;
  return false;
}

// 0 to a power that is 0 up to 1e-11 is 1 by the rules (0^0, N_NEUTRAL_POW_B_0), though the
// doubles give 0 for 0^(1e-32): the evaluation cannot judge it.
bool hasZeroToNearZeroPower(const Term& evaluated) {
  if (evaluated.isPower() && evaluated.opCount() == 2 && evaluated.first()->_value == 0 &&
      std::fabs(evaluated.exponent()->_value) <= 1e-11) {
    return true;
  }
  for (const TermPtr& o : evaluated._operands)
    if (hasZeroToNearZeroPower(*o)) return true;
  return false;
}

// The values a check starts from: the constants; the variables are drawn.
std::map<std::string, double> checkValues() {
  // Copied rather than built: a check runs for every change a rule makes.
  static const std::map<std::string, double> kConstants{{"π", 3.141592653589793},
                                                        {"e", 2.718281828459045}};
  return kConstants;
}

// Whether both sides, their variables put in, have values that agree.
bool judgeValues(Term& pre, Term& post, EngineContext& cx);

}  // namespace

void setStartTerm(const Term& term, EngineContext& cx) {
  cx.startTerm = term.copyTerm();
}

TermPtr getStartTerm(const EngineContext& cx) {
  return cx.startTerm;
}

TermList getStartTermsFor(Term& t, const Rule& rule) {
  if (rule.hasFlag(kRuleForSystem)) {
    if (t.isSystem()) return {TermPtr(&t)};
    return {};
  }
  return t.getStandardTerms(false);
}

namespace {

// Whether a rule applies at or below a term, asked for the term's own level
// and for level 1 at once (the level the sub-rules of a group are run at):
// only the question at the node itself differs, the walk below is shared.
struct Applies {
  bool atLevel = false;
  bool atOne = false;
};

Applies isApplyDeepTermTwice(const Term& t, const Rule& rule, int level, EngineContext& cx);

Applies isApplyDeepRuleDeepTermTwice(const Term& t, const Rule& rule, int level,
                                     EngineContext& cx) {
  if (level == 1) {
    const bool a = isApplyDeepRuleDeepTerm(t, rule, 1, cx);
    return {a, a};
  }
  if (!t.isOK()) return {};
  Applies own{true, true};
  if (rule.condition) {
    own = isApplyDeepTermTwice(t, rule, level, cx);
    if (!own.atLevel && !own.atOne) return {};
    if (rule.action) return own;
  }
  Applies below;
  for (const RulePtr& sub : rule.subRules) {
    const Applies a = isApplyDeepRuleDeepTermTwice(t, *sub, level, cx);
    below.atLevel = below.atLevel || a.atLevel;
    below.atOne = below.atOne || a.atOne;
    if (below.atLevel && below.atOne) break;
  }
  return {own.atLevel && below.atLevel, own.atOne && below.atOne};
}

}  // namespace

// A group's sub-rules as the driver searches them: the leaves of every
// sub-rule that is a leaf or a group of such, in the order the group tries
// them, and the other sub-rules, asked one by one.
struct GroupPlan {
  struct Leaf {
    ConditionFn condition;
    bool deep;
    bool readsLevel;
    uint32_t sub;  // the group's sub-rule the leaf belongs to
    uint64_t kinds;
  };
  std::vector<Leaf> leaves;
  std::vector<uint32_t> others;
  size_t firstDeep = 0;  // the first leaf that looks below a node; the count when none
  // Per kind of node (typeIndex), the leaves whose condition may hold there,
  // and those of them that look below a node, in the plan's order.
  std::array<std::vector<uint32_t>, 64> atKind;
  std::array<std::vector<uint32_t>, 64> deepAtKind;
};

namespace {

bool addLeaves(const Rule& rule, uint32_t sub, std::vector<GroupPlan::Leaf>& leaves) {
  if (rule.condition && rule.action) {
    if (!rule.wordsBound || !rule.conditionFn) return false;
    leaves.push_back({rule.conditionFn, rule.hasFlag(kRuleCheckSubterms), rule.conditionReadsLevel,
                      sub, rule.conditionKinds});
    return true;
  }
  if (rule.condition || rule.action || rule.subRules.empty()) return false;
  const size_t mark = leaves.size();
  for (const RulePtr& r : rule.subRules) {
    if (!addLeaves(*r, sub, leaves)) {
      leaves.resize(mark);
      return false;
    }
  }
  return true;
}

const GroupPlan& planOf(const Rule& rule) {
  if (!rule.plan) {
    auto plan = std::make_shared<GroupPlan>();
    for (uint32_t i = 0; i < rule.subRules.size(); ++i)
      if (!addLeaves(*rule.subRules[i], i, plan->leaves)) plan->others.push_back(i);
    plan->firstDeep = plan->leaves.size();
    for (size_t k = 0; k < plan->leaves.size() && plan->firstDeep == plan->leaves.size(); ++k)
      if (plan->leaves[k].deep) plan->firstDeep = k;
    for (const TermType type : kTermTypes) {
      const size_t kind = typeIndex(type);
      for (size_t k = 0; k < plan->leaves.size(); ++k) {
        const GroupPlan::Leaf& leaf = plan->leaves[k];
        if (!(leaf.kinds & typeBit(type))) continue;
        plan->atKind[kind].push_back(static_cast<uint32_t>(k));
        if (leaf.deep) plan->deepAtKind[kind].push_back(static_cast<uint32_t>(k));
      }
    }
    rule.plan = std::move(plan);
  }
  return *rule.plan;
}

// The first leaf of the plan that applies at or below a term, for the
// term's own level and for level 1 at once, in one walk over the tree.
class LeafSearch {
 public:
  LeafSearch(const GroupPlan& plan, EngineContext& cx)
      : plan_(plan),
        leaves_(plan.leaves),
        firstDeep_(plan.firstDeep),
        cx_(cx),
        atLevel_(leaves_.size()),
        atOne_(leaves_.size()) {}

  void run(const Term& t, int level) {
    if (!t.isOK()) return;
    for (const size_t k : plan_.atKind[typeIndex(t._type)]) {
      const GroupPlan::Leaf& leaf = leaves_[k];
      const bool askLevel = k < atLevel_;
      const bool askOne = k < atOne_;
      if (!askLevel && !askOne) break;
      if (level == 1 || !leaf.readsLevel) {
        // One answer serves both levels.
        if (leaf.condition(t, level, cx_)) {
          if (askLevel) atLevel_ = k;
          if (askOne) atOne_ = k;
        }
      } else {
        if (askLevel && leaf.condition(t, level, cx_)) atLevel_ = k;
        if (askOne && leaf.condition(t, 1, cx_)) atOne_ = k;
      }
    }
    if (t.isVariable()) return;
    for (const TermPtr& o : t._operands) {
      if (firstDeep_ >= std::max(atLevel_, atOne_)) return;
      below(*o);
    }
  }

  // Leaf indices; the count of leaves when none applies.
  size_t atLevel() const { return atLevel_; }
  size_t atOne() const { return atOne_; }

 private:
  void below(const Term& t) {
    if (!t.isOK()) return;
    const size_t limit = std::max(atLevel_, atOne_);
    for (const size_t k : plan_.deepAtKind[typeIndex(t._type)]) {
      if (k >= limit) break;
      if (leaves_[k].condition(t, 2, cx_)) {
        atLevel_ = std::min(atLevel_, k);
        atOne_ = std::min(atOne_, k);
        break;
      }
    }
    if (t.isVariable()) return;
    for (const TermPtr& o : t._operands) {
      if (firstDeep_ >= std::max(atLevel_, atOne_)) return;
      below(*o);
    }
  }

  const GroupPlan& plan_;
  const std::vector<GroupPlan::Leaf>& leaves_;
  size_t firstDeep_;
  EngineContext& cx_;
  size_t atLevel_;
  size_t atOne_;
};

// The first sub-rule of a group that applies to its term, as the group's own
// question asks it (at the group's level) and as the run of the sub-rules
// finds it (at level 1, from the sub-rule's start terms). Where a sub-rule
// starts from other terms than the group's (the members of a system), the
// run's answer is not known and the run asks from there on.
struct FirstSub {
  bool groupApplies = false;
  size_t runFrom = 0;
  // The sub-rule the run will find first, when it starts from the group's
  // own term; the count of sub-rules otherwise.
  size_t found = 0;
};

bool startsFromTerm(const Term& t, const Rule& sub) {
  return sub.hasFlag(kRuleForSystem) == t.isSystem();
}

FirstSub firstSub(const Term& t, const Rule& rule, int level, bool askGroup, EngineContext& cx) {
  FirstSub first;
  const size_t n = rule.subRules.size();
  if (!t.isOK()) return first;
  if (askGroup && rule.condition) {
    if (!isApplyDeepTerm(t, rule, level, cx)) return first;
    if (rule.action) {
      first.groupApplies = true;
      return first;
    }
  }
  const GroupPlan& plan = planOf(rule);
  LeafSearch search(plan, cx);
  search.run(t, askGroup ? level : 1);
  const size_t leafAtLevel = askGroup ? search.atLevel() : search.atOne();
  const size_t leafAtOne = search.atOne();
  size_t subAtLevel = leafAtLevel < plan.leaves.size() ? plan.leaves[leafAtLevel].sub : n;
  size_t subAtOne = leafAtOne < plan.leaves.size() ? plan.leaves[leafAtOne].sub : n;
  // The sub-rules of other shapes, asked in order before the leaves found.
  for (const uint32_t i : plan.others) {
    if (i >= std::max(subAtLevel, subAtOne)) break;
    const Applies a = isApplyDeepRuleDeepTermTwice(t, *rule.subRules[i], askGroup ? level : 1, cx);
    if (a.atLevel && i < subAtLevel) subAtLevel = i;
    if (a.atOne && i < subAtOne) subAtOne = i;
  }
  first.groupApplies = askGroup ? subAtLevel < n : true;
  // The run passes over the sub-rules before the first one it would find,
  // as far as their start terms are the group's own term.
  size_t from = 0;
  while (from < std::min(subAtOne, n)) {
    const Rule& sub = *rule.subRules[from];
    if (!startsFromTerm(t, sub) && !(sub.hasFlag(kRuleForSystem) && !t.isSystem())) break;
    ++from;
  }
  first.runFrom = from;
  first.found = subAtOne < n && startsFromTerm(t, *rule.subRules[subAtOne]) ? subAtOne : n;
  return first;
}

// A group of a single leaf that the run of its caller's sub-rules just found
// to apply from this term: its own first search would find that leaf again.
bool isKnownSingleLeaf(const Term& t, const Rule& rule, int level, bool knownToApply) {
  if (!knownToApply || level != 1 || rule.condition || rule.action || rule.subRules.size() != 1) {
    return false;
  }
  const GroupPlan& plan = planOf(rule);
  return plan.leaves.size() == 1 && plan.others.empty() && startsFromTerm(t, *rule.subRules[0]);
}

bool startTerm(Term& t, const Rule& rule, Step* superStep, int level, int startTermNr,
               bool contextChange, bool knownToApply, EngineContext& cx);

// transformTerm for a term that may already be clean of the trivial pass: a
// group rule hands its term to one sub-rule after the other, and it stays
// clean while they do not apply.
bool transformTermFrom(Term& t, const Rule& rule, Step* superStep, int level, bool contextChange,
                       bool clean, EngineContext& cx, bool knownToApply = false) {
  if (!t.isOK()) return false;
  if (!clean && level == 1 && rule.name != "TRIVIAL") t.transformTermTrivial();
  bool changed = false;
  if (rule.hasFlag(kRuleForSystem) == t.isSystem()) {
    // The term is its own start term: no list to make.
    if (!clean) t.transformTermTrivial();
    changed = startTerm(t, rule, superStep, level, 0, contextChange, knownToApply, cx);
  } else {
    const TermList starts = getStartTermsFor(t, rule);
    for (size_t i = 0; i < starts.size(); ++i) {
      if (!clean) starts[i]->transformTermTrivial();
      if (transformStartTerm(*starts[i], rule, superStep, level, static_cast<int>(i), contextChange,
                             cx)) {
        changed = true;
      }
    }
  }
  if (changed) t._depth = 0;
  // The outermost call records the result even past the budget.
  if (changed && superStep && !contextChange && (level == 0 || superStep->canRecord())) {
    superStep->addTerm(t);
  }
  return changed;
}

}  // namespace

bool transformTerm(Term& t, const Rule& rule, Step* superStep, int level, bool contextChange,
                   bool /*show: for callers only*/, EngineContext& cx) {
  return transformTermFrom(t, rule, superStep, level, contextChange, false, cx);
}

bool transformStartTerm(Term& t, const Rule& rule, Step* superStep, int level, int startTermNr,
                        bool contextChange, EngineContext& cx) {
  return startTerm(t, rule, superStep, level, startTermNr, contextChange, false, cx);
}

namespace {

// transformStartTerm; `knownToApply` says that the rule's own words (or, for
// a group, its sub-rules at level 1) were just found to apply to the term, so
// that the first pass need not ask again.
bool startTerm(Term& t, const Rule& rule, Step* superStep, int level, int startTermNr,
               bool contextChange, bool knownToApply, EngineContext& cx) {
  if (level == 0) setStartTerm(t, cx);
  checkTime(cx);
  if (!t.isOK()) return false;
  Step* ruleStep = nullptr;
  bool stepMade = false;
  bool result = false;
  // The written form (errors shown) before the pass, as its hash.
  uint64_t before = 0;
  // The first sub-rule that the run of a group's sub-rules may apply, and
  // the one it will find first when that is known.
  size_t runFrom = 0;
  size_t found = rule.subRules.size();
  for (bool firstPass = true;; firstPass = false) {
    if (!firstPass) {
      if (!rule.hasFlag(kRuleMultiple)) break;
      // A rule that keeps applying must not outrun the time limit.
      checkTime(cx);
    }
    // For a rule of its own words both questions are one walk over the tree.
    const bool ownWords = rule.condition && rule.action;
    const bool appliesHere =
        ownWords && ((firstPass && knownToApply) || isApplyDeepTerm(t, rule, level, cx));
    if (ownWords) {
      if (!appliesHere) break;
    } else {
      const bool askGroup = firstPass || rule.condition;
      const FirstSub first = firstPass && isKnownSingleLeaf(t, rule, level, knownToApply)
                                 ? FirstSub{true, 0, 0}
                                 : firstSub(t, rule, level, askGroup, cx);
      if (askGroup && !first.groupApplies) break;
      // A later pass in which no sub-rule can apply changes nothing: the last
      // pass left the term trivial and checked.
      if (!askGroup && first.runFrom == rule.subRules.size()) break;
      runFrom = first.runFrom;
      found = first.found;
    }
    // Only a rule that repeats compares its passes, and only while it still
    // applies: a pass that left the term as it was would do so again and
    // again. Nothing below changes the term before the pass starts.
    if (rule.hasFlag(kRuleMultiple)) {
      const uint64_t now = t.textHash(true);
      if (!firstPass && now == before) break;
      before = now;
    }
    if (!stepMade) {
      stepMade = true;
      if (rule.actionType != 1) {
        ruleStep = superStep;
      } else if (recording(superStep)) {
        const TermPtr last = contextChange ? nullptr : superStep->getLastTermRef();
        ruleStep =
            last ? superStep->addStep(last, rule.name, contextChange, false, startTermNr,
                                      cx.random())
                 : superStep->addStep(t, rule.name, contextChange, false, startTermNr, cx.random());
      }
    }
    bool changedInPass = false;
    if (ownWords ? appliesHere : isApplyDeepTerm(t, rule, level, cx)) {
      changedInPass = transformDeep(t, rule, recording(ruleStep), level, t, cx);
    }
    if (!changedInPass) {
      // The term is clean: trivial at the start or at the end of the last
      // pass, and a sub-rule that does not apply leaves it so.
      for (size_t i = runFrom; i < rule.subRules.size(); ++i) {
        if (transformTermFrom(t, *rule.subRules[i], recording(ruleStep), 1, false, true, cx,
                              i == found)) {
          changedInPass = true;
          break;
        }
      }
    }
    result = result || changedInPass;
    t.transformTermTrivial();
    t.checkMathDeep(cx.getUnknown());
    if (t.isSystem() && !rule.hasFlag(kRuleForSystem)) {
      // Every member of the new system (each solution branch) goes on,
      // whether or not the steps are recorded.
      Step* into = recording(ruleStep);
      if (into) into->addTerm(t);
      transformTerm(t, rule, into, 2, false, false, cx);
    }
    if (!changedInPass || !t.isOK()) break;
  }
  // A step of its own that recorded no change is taken back.
  if (!result && ruleStep && ruleStep != superStep && superStep->getLastStep() == ruleStep &&
      !ruleStep->hasSteps() && ruleStep->countTerms() <= 1) {
    superStep->subSteps.pop_back();
  }
  return result;
}

// Whether nothing else holds a node of the tree: a result made for the node
// it replaces may then give it its operands. A node held twice (a subterm
// shared by two places, or a part of the term being changed) is copied.
bool isSoleOwner(const Term& t) {
  if (t.useCount() != 1) return false;
  for (const TermPtr& o : t._operands)
    if (!isSoleOwner(*o)) return false;
  return true;
}

// What transformDeep asks of its rule at every node, asked once.
struct DeepWalk {
  const Rule& rule;
  Step* step;
  Term& rootTerm;
  ConditionFn condition;
  uint64_t kinds;
  ActionFn action;
  bool deep;
  bool compare;  // the numerical check of each result
  bool recordRoot;
};

bool deepAt(Term& t, const DeepWalk& w, int level, EngineContext& cx) {
  bool changed = false;
  // The index of a variable is not a part of the term.
  if (w.deep && !t.isVariable()) {
    const Descent below(cx);
    for (const TermPtr& o : t._operands) {
      if (deepAt(*o, w, 2, cx)) changed = true;
    }
    if (changed) {
      // The count of levels above a replaced node is taken afresh.
      t._depth = 0;
      t.transformTermTrivial();
      t.checkMathDeep(cx.getUnknown());
      if (t.isError()) return true;
    }
  }
  if (!w.condition || !(w.kinds & typeBit(t._type)) || !w.condition(t, level, cx) || !w.action) {
    return changed;
  }
  TermPtr result = w.action(t, recording(w.step), cx);
  if (!result) return changed;
  // Past the bound the node keeps its content and carries the error.
  if (result.get() != &t && result->isOK() && isTooDeepHere(*result, cx)) {
    result->addError(errors::kTooDeep);
  }
  if (result->isOK()) {
    result->checkMathDeep(cx.getUnknown());
    if (w.compare && !result->isEquation() && !result->isSystem()) {
      std::map<std::string, double> values = checkValues();
      TermPtr before = t.copyWithValues(values, cx.random());
      TermPtr after = result->copyWithValues(values, cx.random());
      if (!judgeValues(*before, *after, cx)) {
        cx.engine.bugs.add(
            {"transformTerm", w.rule.name, t.termToText() + "  ≠  " + result->termToText()});
        IO::assertTrue(false, cx.engine.bugs.text().value_or(""));
      }
    }
    if (result.get() != &t) {
      if (isSoleOwner(*result)) {
        t.takeContent(*result);
      } else {
        t.replaceByTerm(*result);
      }
    }
  } else {
    t.unionErrors(*result);
  }
  if (w.recordRoot && recording(w.step)) w.step->addTerm(w.rootTerm);
  return true;
}

}  // namespace

bool transformDeep(Term& t, const Rule& rule, Step* step, int level, Term& rootTerm,
                   EngineContext& cx) {
  // Without an action nothing changes, and nothing is asked.
  const DeepWalk walk{rule, step, rootTerm, rule.action ? conditionOf(rule, cx) : nullptr,
                      kindsOf(rule), rule.action ? actionOf(rule, cx) : nullptr,
                      rule.hasFlag(kRuleCheckSubterms),
                      // A derivative is not equal to its function.
                      rule.name != "CS_DERIVATION", rule.name == "CALCULATE"};
  return deepAt(t, walk, level, cx);
}

namespace {

// The walk below a node; the rule's flag is read once, not at every node.
bool appliesBelow(const Term& t, ConditionFn condition, uint64_t kinds, bool deep, int level,
                  EngineContext& cx) {
  if (!t.isOK()) return false;
  if ((kinds & typeBit(t._type)) && condition(t, level, cx)) return true;
  if (deep && !t.isVariable()) {
    for (const TermPtr& o : t._operands)
      if (appliesBelow(*o, condition, kinds, deep, 2, cx)) return true;
  }
  return false;
}

Applies isApplyDeepTermTwice(const Term& t, const Rule& rule, int level, EngineContext& cx) {
  const ConditionFn condition = conditionOf(rule, cx);
  if (!condition || !t.isOK()) return {};
  const uint64_t kinds = kindsOf(rule);
  const bool here = (kinds & typeBit(t._type)) != 0;
  const bool atLevel = here && condition(t, level, cx);
  // A word not bound by the book may read the level.
  const bool readsLevel = !rule.wordsBound || rule.conditionReadsLevel;
  const bool atOne = level == 1 || !readsLevel ? atLevel : here && condition(t, 1, cx);
  if (atLevel && atOne) return {true, true};
  if (rule.hasFlag(kRuleCheckSubterms) && !t.isVariable()) {
    for (const TermPtr& o : t._operands)
      if (appliesBelow(*o, condition, kinds, true, 2, cx)) return {true, true};
  }
  return {atLevel, atOne};
}

}  // namespace

bool isApplyDeepTerm(const Term& t, const Rule& rule, int level, EngineContext& cx) {
  const ConditionFn condition = conditionOf(rule, cx);
  const bool deep = rule.hasFlag(kRuleCheckSubterms);
  // Without a condition nothing below can hold either.
  if (!condition) return false;
  return appliesBelow(t, condition, kindsOf(rule), deep, level, cx);
}

bool isApplyDeepRuleDeepTerm(const Term& t, const Rule& rule, int level, EngineContext& cx) {
  if (!t.isOK()) return false;
  if (rule.condition) {
    if (!isApplyDeepTerm(t, rule, level, cx)) return false;
    if (rule.action) return true;
  }
  for (const RulePtr& sub : rule.subRules)
    if (isApplyDeepRuleDeepTerm(t, *sub, level, cx)) return true;
  return false;
}

namespace {

// Which of a group's sub-rules apply at or below a term, in one walk over
// the tree for the sub-rules made of leaves: a sub-rule is asked until one
// of its leaves holds somewhere.
class AllLeaves {
 public:
  AllLeaves(const GroupPlan& plan, size_t subs, EngineContext& cx)
      : plan_(plan), leaves_(plan.leaves), cx_(cx), found_(subs, 1), deep_(subs, 0) {
    for (const GroupPlan::Leaf& leaf : leaves_) {
      found_[leaf.sub] = 0;
      if (leaf.deep && !deep_[leaf.sub]) {
        deep_[leaf.sub] = 1;
        ++openDeep_;
      }
    }
  }

  void visit(const Term& t, int level) {
    if (!t.isOK()) return;
    for (const size_t k : plan_.atKind[typeIndex(t._type)]) {
      const GroupPlan::Leaf& leaf = leaves_[k];
      if (found_[leaf.sub] || (level == 2 && !leaf.deep)) continue;
      if (!leaf.condition(t, level, cx_)) continue;
      found_[leaf.sub] = 1;
      if (deep_[leaf.sub]) --openDeep_;
    }
    if (t.isVariable()) return;
    for (const TermPtr& o : t._operands) {
      if (openDeep_ == 0) return;
      visit(*o, 2);
    }
  }

  // Sub-rules without leaves are marked as not found.
  std::vector<char> found() const { return found_; }

 private:
  const GroupPlan& plan_;
  const std::vector<GroupPlan::Leaf>& leaves_;
  EngineContext& cx_;
  std::vector<char> found_;
  std::vector<char> deep_;  // the sub-rule has a leaf that looks below a node
  size_t openDeep_ = 0;     // sub-rules not found yet that look below a node
};

std::vector<char> subRulesApplying(const Term& t, const Rule& rule, int level, EngineContext& cx) {
  const GroupPlan& plan = planOf(rule);
  AllLeaves search(plan, rule.subRules.size(), cx);
  search.visit(t, level);
  std::vector<char> applies = search.found();
  for (const uint32_t i : plan.others)
    applies[i] = isApplyDeepRuleDeepTerm(t, *rule.subRules[i], level, cx);
  return applies;
}

}  // namespace

RulePtr genTermRecommendations(Term& t, const std::vector<std::string>& ruleNames, int level,
                               EngineContext& cx) {
  RulePtr tree = Rule::initRule("");
  const RuleBook* book = cx.rules();
  if (!book) return tree;
  for (const std::string& name : ruleNames) {
    const RulePtr rule = book->getRule(name);
    if (!rule) continue;
    for (const TermPtr& start : getStartTermsFor(t, *rule)) {
      // Only a rule that can do something here is offered: SOLVE_EQ on a
      // term that is no equation offers nothing, whatever its strategies.
      if (!start->isOK()) continue;
      // The rule's own condition gates its sub-rules; each is asked once.
      if (rule->condition) {
        if (!isApplyDeepTerm(*start, *rule, level, cx)) continue;
        if (rule->action) tree->addRecommendation(rule->name, std::nullopt);
      }
      const std::vector<char> applies = subRulesApplying(*start, *rule, level, cx);
      for (size_t i = 0; i < rule->subRules.size(); ++i) {
        if (applies[i]) tree->addRecommendation(rule->name, rule->subRules[i]->name);
      }
    }
  }
  return tree;
}

bool testTransformationPre(Term& pre, Term& post, EngineContext& cx) {
  std::map<std::string, double> values = checkValues();
  pre.replaceVarsByValues(values, cx.random());
  post.replaceVarsByValues(values, cx.random());
  return judgeValues(pre, post, cx);
}

namespace {

bool judgeValues(Term& pre, Term& post, EngineContext& cx) {
  for (Term* t : {&pre, &post}) {
    if (t->checkMathDeep(cx.getUnknown()).isError()) return true;
    if (t->calculateTerm(kErrorValue, cx.getUnknown()).isError()) return true;
    // Markers are not numbers to compare.
    if (!std::isfinite(t->_value) || t->_value == kNoValue || t->_value == kErrorValue) return true;
  }
  // An overflow inside counts as 0 (a/overflow): beyond the range of the numbers,
  // 5^16*x/5^16 -> x, neither side has a value to judge by.
  if (hasErrorInside(pre) || hasErrorInside(post)) return true;
  if (hasZeroToNearZeroPower(pre) || hasZeroToNearZeroPower(post)) return true;
  const double a = pre._value;
  const double b = post._value;
  // Both values may lie as far from the exact ones as their rounding carried them: a root
  // that cancels against a tangent, raised to powers, leaves 1e-4 where the exact value is 0.
  // Twice the bound, for what the bound's own doubles round away.
  const auto withinRounding = [&] {
    return std::fabs(a - b) <= 2 * (roundingBound(pre) + roundingBound(post));
  };
  // A small non-zero value that becomes 0 (or the reverse) is no rounding
  // noise unless it is tiny against its summands.
  if ((a == 0) != (b == 0)) {
    const Term& nonZero = a != 0 ? pre : post;
    // Below 1e-15 a number is 0 (setNumber): 5^(-114) calculates to 0.
    if (std::fabs(nonZero._value) > 1e-15 &&
        std::fabs(nonZero._value) > 1e-9 * summandSize(nonZero, cx.getUnknown())) {
      return withinRounding();
    }
  }
  double scale = 1;
  if (a != 0) scale = std::max(1.0, std::pow(10.0, std::floor(std::log10(std::fabs(a)))));
  if (std::fabs(a - b) / scale < 1e-4) return true;
  // Large summands that cancel leave their rounding: 1.16e14-1.16e14 is 0.03 in doubles.
  // Their sizes cost a copy and an evaluation each, so they are asked only here.
  const double noise =
      1e-14 * std::max(summandSize(pre, cx.getUnknown()), summandSize(post, cx.getUnknown()));
  if (std::isfinite(noise) && std::fabs(a - b) <= noise) return true;
  if (withinRounding()) return true;
  return (hasAmbiguousPower(pre) || hasAmbiguousPower(post)) && std::fabs(a + b) / scale < 1e-4;
}

}  // namespace

bool runNestedRule(Term& t, std::string_view ruleName, Step* step, bool contextChange,
                   EngineContext& cx) {
  const RulePtr rule = cx.rules() ? cx.rules()->getRule(ruleName) : nullptr;
  return rule && transformTerm(t, *rule, step, 2, contextChange, false, cx);
}

}  // namespace quillo
