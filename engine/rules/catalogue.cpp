// The rule catalogue: the table of every rule in registry order, and the
// registry built from it once, which joins the word tables of the rule
// families in catalogue order and serves them as the driver's rule book.
#include "engine/rules/catalogue.h"

#include <map>
#include <span>
#include <sstream>
#include <string>

#include "engine/algebra/calculate.h"
#include "engine/algebra/expand.h"
#include "engine/algebra/fractions.h"
#include "engine/algebra/merge.h"
#include "engine/algebra/neutral.h"
#include "engine/algebra/poly_rules.h"
#include "engine/algebra/query_words.h"
#include "engine/algebra/reshape.h"
#include "engine/algebra/signs.h"
#include "engine/algebra/similar.h"
#include "engine/algebra/sort.h"
#include "engine/equations/branches.h"
#include "engine/equations/derivation.h"
#include "engine/equations/probe.h"
#include "engine/equations/solve.h"
#include "engine/equations/systems.h"
#include "engine/rules/word_kinds.h"
#include "engine/term/trivial.h"
#include "storage/io.h"

namespace quillo {

namespace {

// The sub-rules of TRIVIAL are the words of the trivial pass, in its order
// (kTrivialWords).
constexpr char kTrivialPass[] = "";

// One row of the catalogue. Flags: M multiple, S check sub-terms, Y for a
// system. Sub-rules are names separated by spaces.
struct Row {
  // Key of the rule in the registry and in the sub-rule lists. The driver also compares the names
  // TRIVIAL, CALCULATE and CS_DERIVATION as text to treat those rules differently, so renaming one
  // of these rows changes how it runs.
  const char* name;
  // Shares one lookup with the long names, so it must differ from every name and short name in the
  // table.
  const char* shortName;
  // With 1 the driver opens a recorded step for the rule; with other values it records into the
  // caller's step. N_SIMILAR_SUM has 2, so run from N_SIMILAR (1) its changes appear in the step
  // of N_SIMILAR.
  int32_t actionType;
  // M lets the driver repeat the rule while it still changes the term, S lets the condition look
  // below the node, and Y starts from the system itself instead of its members. Must not be null,
  // since the constructor reads it up to the terminator; a rule with none of the flags has an
  // empty string.
  const char* flags;
  // Word of the condition, or null. With a condition but no action, as in SOLVE_EQ, the condition
  // is a gate: the sub-rules are tried only where IsEquation holds.
  const char* condition;
  // Word of the action, or null. A row with neither word is a group, such as N_SIGN, and applies
  // when one of its sub-rules does.
  const char* action;
  // Passed on to the rule without filtering: CS_DERIVATION with 11 is registered although the
  // default grade in EngineSettings is 9.
  int32_t grade;
  // The order is a priority: the first sub-rule that changes the term ends the pass, and a rule
  // with M then begins again at the front. No row may reach itself through its sub-rules, because
  // the driver walks them recursively without a check for cycles.
  const char* subRules;
};

// clang-format off
constexpr Row kCatalogue[] = {
    {"TRIVIAL", "T", 3, "MS", nullptr, nullptr, 0, kTrivialPass},
    {"NORMALIZE", "N", 1, "MS", nullptr, nullptr, 8, "N_NEUTRAL N_NEUTRAL_LN N_SIGN N_SIMILAR N_RESHAPE N_RESHAPE_LN N_RESHAPE_POW N_RESHAPE_TRIG_S2C2 N_POW_INV N_FRAC_REDUCE N_MERGE N_FACTORIZE N_BINOMIAL_DECOMPOSITION N_FRAC_ADD N_EXPAND N_SORT"},
    {"SIMPLIFY", "SIM", 1, "MS", nullptr, nullptr, 8, "N_NEUTRAL N_NEUTRAL_LN N_SIGN N_SIMILAR N_RESHAPE N_RESHAPE_LN N_RESHAPE_POW N_RESHAPE_TRIG_S2C2 N_POW_INV N_FRAC_REDUCE N_MERGE N_SORT"},
    {"SIMPLIFY_POLY", "SIMPO", 1, "MS", nullptr, nullptr, 8, "N_NEUTRAL N_NEUTRAL_LN N_SIGN N_SIMILAR N_RESHAPE N_RESHAPE_LN N_RESHAPE_POW N_RESHAPE_TRIG_S2C2 N_POW_INV N_FRAC_REDUCE N_MERGE N_FRAC_ADD N_EXPAND N_SORT"},
    {"CALCULATE", "CALC", 1, "MS", "Calculate", "Calculate", 6, nullptr},
    {"ANALYZE", "A", 1, "MS", nullptr, nullptr, 8, "PRIME_FACTORIZATION POLY_DIVISION POLY_EXPAND"},
    {"SOLVE_EQ", "SE", 1, "M", "IsEquation", nullptr, 9, "N_SIGN SE_CROSS_MULTIPLY SE_REDUCE_FRACTIONS SE_SEPARATE SE_FACTORIZE SE_EXPAND SE_GROUP SE_NORM SE_COMPLETE_SQUARE SE_REDUCE_TO_FACTORS SE_APPLY_U_FKT SE_PROBE"},
    {"SOLVE_LIN_EQ_SYS", "SLES", 1, "MY", nullptr, nullptr, 9, "SLES_SOLVE_SINGLE SLES_REPLACE SLES_REDUCE"},
    {"CURVE_SKETCHING", "CS", 1, "", "IsFunctionOfX", nullptr, 9, "CS_DERIVATION"},
    {"T_COUNT_1", "TC1", 3, "MS", "Count1", "Count1", 0, nullptr},
    {"T_DELETE_EMPTY", "TC0", 3, "MS", "DeleteEmpty", "DeleteEmpty", 0, nullptr},
    {"T_SIMILAR_SUM_PROD", "TS", 3, "MS", "SimilarSumProd", "SimilarSumProd", 0, nullptr},
    {"T_NEUTRAL_SUM_0", "TNS", 3, "MS", "NeutralSum0", "NeutralSum0", 0, nullptr},
    {"T_NEUTRAL_PROD_1", "TNP", 3, "MS", "NeutralProd1", "NeutralProd1", 0, nullptr},
    {"T_NEUTRAL_FRAC_1", "TNF", 3, "MS", "NeutralFrac1", "NeutralFrac1", 0, nullptr},
    {"T_NEUTRAL_POW_E_1", "TNE", 3, "MS", "NeutralPowE1", "NeutralPowE1", 0, nullptr},
    {"T_NEUTRAL_SQRT_1", "TNQ1", 3, "MS", "NeutralSqrt1", "NeutralSqrt1", 0, nullptr},
    {"T_NEUTRAL_SQRT_0", "TNQ0", 3, "MS", "NeutralSqrt0", "NeutralSqrt0", 0, nullptr},
    {"T_MINUS_0", "TM0", 3, "MS", "Minus0", "Minus0", 0, nullptr},
    {"N_NEUTRAL", "NN", 1, "MS", nullptr, nullptr, 5, "N_NEUTRAL_PROD_0 N_NEUTRAL_FRAC_0 N_NEUTRAL_POW_B_0 N_NEUTRAL_POW_B_1 N_NEUTRAL_POW_E_0"},
    {"N_NEUTRAL_PROD_0", "NNP", 2, "MS", "NeutralProd0", "NeutralProd0", 5, nullptr},
    {"N_NEUTRAL_FRAC_0", "NNF", 2, "MS", "NeutralFrac0", "NeutralFrac0", 5, nullptr},
    {"N_NEUTRAL_POW_B_0", "NNE0", 2, "MS", "NeutralPowB0", "NeutralPowB0", 6, nullptr},
    {"N_NEUTRAL_POW_B_1", "NNEB", 2, "MS", "NeutralPowB1", "NeutralPowB1", 6, nullptr},
    {"N_NEUTRAL_POW_E_0", "NNEE", 2, "MS", "NeutralPowE0", "NeutralPowE0", 6, nullptr},
    {"N_NEUTRAL_LN", "NNL", 1, "MS", "NeutralLn", "NeutralLn", 10, nullptr},
    {"N_SIGN", "NI", 1, "MS", nullptr, nullptr, 6, "N_SIGN_SUM N_SIGN_PROD_FRAC N_SIGN_POW"},
    {"N_SIGN_SUM", "NIS", 2, "MS", "SignSum", "SignSum", 6, nullptr},
    {"N_SIGN_PROD_FRAC", "NIPF", 2, "MS", "SignProdFrac", "SignProdFrac", 6, nullptr},
    {"N_SIGN_POW", "NIP", 2, "MS", "SignPower", "SignPower", 8, nullptr},
    {"N_SIMILAR", "NS", 1, "MS", nullptr, nullptr, 6, "N_SIMILAR_SUM N_SIMILAR_PROD_FRAC N_SIMILAR_FRAC_NENNER N_SIMILAR_FRAC_ZAEHLER N_SIMILAR_POW"},
    {"N_SIMILAR_SUM", "NSS", 2, "MS", "SimilarSumMinus", "SimilarSumMinus", 6, nullptr},
    {"N_SIMILAR_PROD_FRAC", "NSP", 2, "MS", "SimilarProdFrac", "SimilarProdFrac", 6, nullptr},
    {"N_SIMILAR_FRAC_NENNER", "NSFN", 2, "MS", "SimilarFracNenner", "SimilarFracNenner", 6, nullptr},
    {"N_SIMILAR_FRAC_ZAEHLER", "NSFZ", 2, "MS", "SimilarFracZaehler", "SimilarFracZaehler", 6, nullptr},
    {"N_SIMILAR_POW", "NSE", 2, "MS", "SimilarPow", "SimilarPow", 7, nullptr},
    {"N_RESHAPE", "NR", 1, "MS", nullptr, nullptr, 7, "N_RESHAPE_EXP_MINUS N_RESHAPE_SQRT_POW N_RESHAPE_PROD_POW N_RESHAPE_FRAC_EXP N_RESHAPE_SQRT_EXCLUDE"},
    {"N_RESHAPE_EXP_MINUS", "NRE", 2, "MS", "ReshapeExpMinus", "ReshapeExpMinus", 8, nullptr},
    {"N_RESHAPE_SQRT_POW", "NRS", 2, "MS", "ReshapeSqrtPow", "ReshapeSqrtPow", 7, nullptr},
    {"N_RESHAPE_PROD_POW", "NRPP", 2, "MS", "ReshapeProdPow", "ReshapeProdPow", 7, nullptr},
    {"N_RESHAPE_FRAC_EXP", "NRF", 2, "MS", "ReshapeFractionExp", "ReshapeFractionExp", 8, nullptr},
    {"N_RESHAPE_SQRT_EXCLUDE", "NRSE", 2, "MS", "ReshapeSqrtExclude", "ReshapeSqrtExclude", 8, nullptr},
    {"N_RESHAPE_LN", "NRLN", 1, "MS", "ReshapeLn", "ReshapeLn", 10, ""},
    {"N_RESHAPE_POW", "NRP", 1, "MS", "ReshapePow", "ReshapePow", 10, ""},
    {"N_RESHAPE_TRIG_S2C2", "NTR2", 1, "MS", "ReshapeTrigS2C2", "ReshapeTrigS2C2", 10, ""},
    {"N_POW_INV", "NPI", 1, "MS", "PowInv", "PowInv", 10, ""},
    {"N_MERGE", "NM", 1, "MS", nullptr, nullptr, 7, "N_MERGE_SUM N_MERGE_PROD N_MERGE_FRAC N_MERGE_NUMBERS"},
    {"N_MERGE_SUM", "NMS", 2, "MS", "MergeSum", "MergeSum", 7, nullptr},
    {"N_MERGE_PROD", "NMP", 2, "MS", "MergeProd", "MergeProd", 7, nullptr},
    {"N_MERGE_FRAC", "NMF", 2, "MS", "MergeFrac", "MergeFrac", 8, nullptr},
    {"N_MERGE_NUMBERS", "NMN", 2, "MS", "MergeNumbers", "MergeNumbers", 5, nullptr},
    {"N_FRAC_REDUCE", "NBR", 1, "MS", nullptr, nullptr, 7, "N_FRAC_REDUCE_1"},
    {"N_FRAC_REDUCE_1", "NBR1", 2, "MS", "FracReduce", "FracReduce", 8, nullptr},
    {"N_FRAC_ADD", "NBA", 1, "MS", nullptr, nullptr, 7, "N_FRAC_ADD_1"},
    {"N_FRAC_ADD_1", "NBA1", 2, "MS", "FracAdd", "FracAdd", 8, nullptr},
    {"N_EXPAND", "NE", 1, "MS", nullptr, nullptr, 7, "N_EXPAND_1"},
    {"N_EXPAND_1", "NE1", 2, "MS", "ProdExpand", "ProdExpand", 7, nullptr},
    {"TUTOR_PROD_EXPAND", "TUTPE", 1, "MS", "TutorProdExpand", "TutorProdExpand", 7, nullptr},
    {"TUTOR_MUL_NUMBERS", "TUTMN", 1, "MS", "TutorMulNumbers", "TutorMulNumbers", 7, nullptr},
    {"N_FACTORIZE", "NF", 1, "MS", nullptr, nullptr, 7, "N_FACTORIZE_1"},
    {"N_FACTORIZE_1", "NF1", 2, "MS", "Factorize", "Factorize", 7, nullptr},
    {"N_BINOMIAL_DECOMPOSITION", "ND", 1, "MS", nullptr, nullptr, 8, "N_BINOMIAL_DECOMPOSITION_1"},
    {"N_BINOMIAL_DECOMPOSITION_1", "ND1", 2, "MS", "BinomialDecomposition", "BinomialDecomposition", 8, nullptr},
    {"N_SORT", "NO", 1, "MS", nullptr, nullptr, 7, "N_SORT_1"},
    {"N_SORT_1", "NO1", 2, "MS", "Sort", "Sort", 6, nullptr},
    {"SE_CROSS_MULTIPLY", "SECM", 1, "M", "SolveEqCrossMultiply", "SolveEqCrossMultiply", 8, nullptr},
    {"SE_REDUCE_FRACTIONS", "SERFR", 1, "M", "SolveEqReduceFractions", "SolveEqReduceFractions", 8, nullptr},
    {"SE_EXPAND", "SEE", 1, "M", "SolveEqExpand", "SolveEqExpand", 8, nullptr},
    {"SE_FACTORIZE", "SEF", 1, "M", "SolveEqFactorize", "SolveEqFactorize", 8, nullptr},
    {"SE_SEPARATE", "SES", 1, "M", "SolveEqSeparate", "SolveEqSeparate", 8, nullptr},
    {"SE_GROUP", "SEG", 1, "M", "SolveEqGroup", "SolveEqGroup", 8, nullptr},
    {"SE_NORM", "SEN", 1, "M", "SolveEqNorm", "SolveEqNorm", 8, nullptr},
    {"SE_COMPLETE_SQUARE", "SECS", 1, "M", "SolveEqCompleteSquare", "SolveEqCompleteSquare", 9, nullptr},
    {"SE_REDUCE_TO_FACTORS", "SERF", 1, "M", "SolveEqReduceToFactors", "SolveEqReduceToFactors", 8, nullptr},
    {"SE_APPLY_U_FKT", "SAUF", 1, "M", "SolveEqApplyUF", "SolveEqApplyUF", 9, nullptr},
    {"SE_PROBE", "SEPR", 1, "", "SolveEqProbe", "SolveEqProbe", 8, nullptr},
    {"SLES_SOLVE_SINGLE", "SLESSS", 1, "Y", "SLESSolveSingle", "SLESSolveSingle", 9, nullptr},
    {"SLES_REPLACE", "SLESREP", 1, "Y", "SLESReplaceVar", "SLESReplaceVar", 9, nullptr},
    {"SLES_REDUCE", "SLESRED", 1, "Y", "SLESReduceVar", "SLESReduceVar", 9, nullptr},
    {"PRIME_FACTORIZATION", "APF", 1, "", "PrimeFactorization", "PrimeFactorization", 6, nullptr},
    {"POLY_NORMALFORM", "PON", 1, "M", "IsPolynom", nullptr, 9, "SIMPLIFY POLY_EXPAND POLY_GROUP"},
    {"POLY_EXPAND", "POE", 1, "M", "PolyExpand", "PolyExpand", 9, nullptr},
    {"POLY_GROUP", "POG", 1, "M", "PolyGroup", "PolyGroup", 9, nullptr},
    {"POLY_DIVISION", "POD", 1, "", "PolyDivision", "PolyDivision", 10, nullptr},
    {"CS_DERIVATION", "CS_DER", 1, "", "Derivation", "Derivation", 11, nullptr},
};
// clang-format on

std::vector<std::string> subRuleNames(const Row& row) {
  std::vector<std::string> names;
  // Compares addresses, not text: only a row given this very array takes its names from the
  // trivial pass.
  if (row.subRules == kTrivialPass) {
    // Reading the names from kTrivialWords keeps the rule and the pass in the same order without a
    // second list.
    for (const TrivialWord& w : kTrivialWords) names.emplace_back(w.rule);
    return names;
  }
  // A stream must not be built from a null pointer, so rows without sub-rules leave here.
  if (!row.subRules) return names;
  std::istringstream in(row.subRules);
  // Extraction skips runs of white space, so no empty name arises. "SIMPLIFY POLY_EXPAND
  // POLY_GROUP" gives three names in that order.
  for (std::string w; in >> w;) names.push_back(w);
  return names;
}

// The families' tables in catalogue order. The trivial words are called by
// the pass itself and are bound to no rule here.
constexpr std::span<const RuleWord> kFamilies[] = {
    kQueryWords, kCalculateWords,  kNeutralWords, kSignWords,   kSimilarWords, kReshapeWords,
    kMergeWords, kFractionWords,   kExpandWords,  kSortWords,   kSolveWords,   kBranchWords,
    kProbeWords, kDerivationWords, kPolyWords,    kSystemWords,
};

class Catalogue final : public RuleBook {
 public:
  // Works in three stages that must keep their order: the words are collected, then each row
  // becomes a rule that looks its words up, and last the sub-rule names are resolved against the
  // finished name index.
  Catalogue() {
    for (const std::span<const RuleWord>& family : kFamilies) {
      for (const RuleWord& w : family) {
        // The first family to bind a word keeps it, since emplace does not overwrite; the order of
        // kFamilies therefore decides between duplicates.
        if (w.condition) conditions_.emplace(std::string(w.word), w.condition);
        // Marks conditions whose answer depends on the level. For the others the driver uses one
        // answer both for the group's own level and for level 1, so a condition that reads the
        // level without this mark could be given the wrong one.
        if (w.readsLevel) readingLevel_.insert(std::string(w.word));
        if (w.action) actions_.emplace(std::string(w.word), w.action);
      }
    }
    for (const Row& row : kCatalogue) {
      std::set<std::string> flags;
      for (const char* f = row.flags; *f; ++f) {
        // Every letter other than M and S ends up as kRuleForSystem, so a new flag needs a branch
        // of its own. "MY" gives kRuleMultiple and kRuleForSystem.
        flags.insert(*f == 'M' ? kRuleMultiple : *f == 'S' ? kRuleCheckSubterms : kRuleForSystem);
      }
      // Turns a null word into an empty optional, which the driver tests to tell leaves, gates and
      // groups apart; a std::string must not be built from null.
      auto optional = [](const char* w) {
        return w ? std::optional<std::string>(w) : std::nullopt;
      };
      RulePtr r = Rule::initRule(row.name, row.shortName, row.actionType, std::move(flags),
                                 subRuleNames(row), optional(row.condition), optional(row.action),
                                 row.grade);
      // From here on the driver uses the functions stored in the rule and no longer asks the rule
      // book. A word that no family binds leaves a null function, and such a rule never applies.
      r->wordsBound = true;
      if (r->condition) {
        // This is the member function, which reads the map filled above. The free function of the
        // same name would call catalogue() again while its static object is still being built.
        r->conditionFn = findCondition(*r->condition);
        r->conditionReadsLevel = readingLevel_.count(*r->condition) > 0;
        // A mask of node kinds. The driver does not even ask the condition at a node whose kind is
        // not in it, so a mask that is too narrow silently stops the rule there.
        r->conditionKinds = conditionKinds(*r->condition);
      }
      if (r->action) r->actionFn = findAction(*r->action);
      rules_.push_back(r);
      // Both keys lead to the same object, so "CALCULATE" and "CALC" return one rule. Assignment
      // overwrites: a repeated name would hand the lookup to the later row, while rules_ would
      // still hold both.
      byName_[r->name] = r;
      byName_[r->shortName] = r;
    }
    // Sub-rules by name become the registered rules once all exist.
    for (const RulePtr& r : rules_) {
      // Rows may name rules that stand further down, as NORMALIZE in the second row names N_SORT,
      // which is why this needs a loop of its own.
      for (const std::string& sub : r->subRuleNames) {
        const auto found = byName_.find(sub);
        IO::assertTrue(found != byName_.end(), "Rule.initRules: no rule " + sub);
        // Tested again so that the end iterator is not dereferenced if the assertion returns. The
        // rule is shared, not copied: NORMALIZE and SIMPLIFY hold the same N_SORT. The list must
        // stay fixed afterwards, because the driver caches a plan in the rule that refers to
        // sub-rules by index.
        if (found != byName_.end()) r->subRules.push_back(found->second);
      }
    }
  }

  RulePtr getRule(std::string_view nameOrShortName) const override {
    // An unknown name gives null rather than an error; the driver's recommendations skip such a
    // name, and runNestedRule reports no change.
    const auto found = byName_.find(nameOrShortName);
    return found == byName_.end() ? nullptr : found->second;
  }
  ConditionFn findCondition(std::string_view word) const override {
    const auto found = conditions_.find(word);
    return found == conditions_.end() ? nullptr : found->second;
  }
  ActionFn findAction(std::string_view word) const override {
    const auto found = actions_.find(word);
    return found == actions_.end() ? nullptr : found->second;
  }
  const std::vector<RulePtr>& rules() const { return rules_; }

 private:
  // Holds the rules in table order, whereas byName_ is sorted by key and has two entries for each
  // rule.
  std::vector<RulePtr> rules_;
  std::map<std::string, RulePtr, std::less<>> byName_;
  std::map<std::string, ConditionFn, std::less<>> conditions_;
  // Needed only while the rules are built, when each answer is copied into conditionReadsLevel.
  std::set<std::string, std::less<>> readingLevel_;
  std::map<std::string, ActionFn, std::less<>> actions_;
};

const Catalogue& catalogue() {
  // Built once and never changed: every engine may share it.
  static const Catalogue c;
  return c;
}

}  // namespace

const RuleBook& ruleCatalogue() {
  // The reference stays valid until static objects are destroyed, so its address can be kept in
  // Engine::rules, which starts as null.
  return catalogue();
}

void initRules() {
  // Called only for its side effect: the cost of building, and a failed check on a sub-rule name,
  // then come here instead of at the first lookup.
  catalogue();
}

RulePtr getRule(std::string_view nameOrShortName) {
  return catalogue().getRule(nameOrShortName);
}

const std::vector<RulePtr>& allRules() {
  // Refers to the registry's own list, so nothing is copied and the pointers are the same ones
  // that getRule returns.
  return catalogue().rules();
}

ConditionFn findCondition(std::string_view word) {
  // Answers for every word of the families, including words that no row of the table uses.
  return catalogue().findCondition(word);
}

ActionFn findAction(std::string_view word) {
  return catalogue().findAction(word);
}

}  // namespace quillo
