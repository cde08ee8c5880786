// The node of every expression tree: numbers, variables, operations,
// functions, equations, systems, side-calculation sequences and the flat token
// lists of the reader all share this one record.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/term/fkt_type.h"
#include "engine/term/list_pool.h"
#include "engine/term/ref.h"
#include "engine/term/term_types.h"

namespace quillo {

class Random;
class Step;
class Term;
class Texts;

// Ownership of terms goes through this alias only.
using TermPtr = Ref<Term>;
using TermList = PooledVector<TermPtr>;

// The error codes of a term. A term and its copies refer to the same set.
class ErrorSet : public RefCounted {
 public:
  std::set<std::string> codes;
};

// Markers in the value of a term: no numeric value, and a failed evaluation
// (also the argument meaning "no value for the unknown").
inline constexpr double kNoValue = 112358132134.55;
inline constexpr double kErrorValue = 221991489644.95;

// What the reader made of a text: a term, or no term and why.
struct ReadResult {
  TermPtr term;
  std::string error;  // empty when a term was read
  explicit operator bool() const { return static_cast<bool>(term); }
};

class Term : public RefCounted {
 public:
  // Fields, in the record's order. The layout keeps its own boxes (render/).
  int32_t _sign = 1;
  TermType _type = TermType::Expression;
  int32_t _derivation = 0;
  TermList _operands;
  std::string _variable;
  // The interned name of a variable (internSymbol of _variable), 0 for other
  // nodes. Set together with the name by setVariableName.
  uint32_t _symbol = 0;
  int64_t _integer = 0;
  double _fraction = 0;
  mutable std::unique_ptr<FktMap> _vars;       // absent until built
  mutable std::unique_ptr<std::string> _sort;  // absent until built
  mutable int32_t _depth = 0;                  // levels of the subtree; 0 until counted
  bool _highlight = false;
  Ref<ErrorSet> _errors;  // absent means OK
  // The outcome key of a solved equation: one of the engine's constant keys.
  std::string_view _eqProblem;
  mutable bool _flag = false;  // scratch mark of the matching algorithms
  double _value = 0;

  Term() = default;
  // The node's own fields of `source` (no operands, no caches): what a copy
  // starts from, made in one go rather than default and then assigned.
  struct FieldsOf {};
  Term(FieldsOf, const Term& source)
      : _sign(source._sign),
        _type(source._type),
        _derivation(source._derivation),
        _variable(source._variable),
        _symbol(source._symbol),
        _integer(source._integer),
        _fraction(source._fraction),
        _highlight(source._highlight),
        _errors(source._errors),
        _eqProblem(source._eqProblem),
        _flag(source._flag) {}
  // A fresh node whose text is `text` (a number's digits, a name), the
  // string built in place rather than assigned after.
  struct WithText {};
  [[gnu::always_inline]] Term(WithText, TermType type, std::string_view text)
      : _type(type), _variable(text) {}
  // A fresh node with the given operands, taken over as they are: the
  // caller keeps them within the depth bound.
  struct WithOperands {};
  Term(WithOperands, TermType type, TermList&& operands)
      : _type(type), _operands(std::move(operands)) {}
#ifndef QUILLO_CHECKED_REFS
  // Terms come and go by the thousand; a free list beats the general heap.
  // Checked builds use the heap so that the sanitizers see every term.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
#endif
  Term(const Term&) = delete;
  Term& operator=(const Term&) = delete;
  ~Term();

  // --- Constructors -------------------------------------------------------
  static TermPtr initEmpty(TermType type, int32_t sign);
  static TermPtr initEmpty(TermType type);
  static TermPtr initVariable(std::string name, int32_t sign);
  static TermPtr initWildcard();
  static TermPtr initE();
  static TermPtr initInteger(int64_t value);
  static TermPtr initInteger(int64_t value, int32_t sign);
  static TermPtr init0();
  static TermPtr init1();
  static TermPtr init2();
  static TermPtr init10();
  static TermPtr initM1();
  static TermPtr initDecimal(double value);
  static TermPtr initDecimalByText(std::string_view text);
  static TermPtr initFunc(TermType type, int32_t sign, TermList operands);
  static TermPtr initOp1(TermType type, int32_t sign, TermPtr operand);
  static TermPtr initOp2(TermType type, int32_t sign, TermPtr operand1, TermPtr operand2);
  static TermPtr initOp3(TermType type, int32_t sign, TermPtr operand1, TermPtr operand2,
                         TermPtr operand3);
  static TermPtr initSequenceWithList(TermList list, TermType termType);
  static TermPtr initListSequence(TermList list, TermPtr result);

  // A variable's name; keeps _symbol in step.
  void setVariableName(std::string name);

  // --- Numbers in place ---------------------------------------------------
  void setInteger(int64_t value);
  void setNumber(double value, const std::string* decimalText, bool resetIntegerText);

  // --- Structure ----------------------------------------------------------
  int opCount() const {
    return static_cast<int>(_operands.size());
  }
  bool isEmpty() const {
    return _operands.empty();
  }
  const TermPtr& op(int index) const {
    return _operands[static_cast<size_t>(index)];
  }
  const TermPtr& first() const {
    return op(0);
  }
  const TermPtr& second() const {
    return op(1);
  }
  const TermPtr& left() const {
    return op(0);
  }
  const TermPtr& right() const {
    return op(1);
  }
  const TermPtr& zaehler() const {
    return op(0);
  }
  const TermPtr& nenner() const {
    return op(1);
  }
  const TermPtr& basis() const {
    return op(0);
  }
  const TermPtr& exponent() const {
    return op(1);
  }
  const TermPtr& functionTerm() const {
    return op(0);
  }

  Term& insert(TermPtr term);
  // The constructors' bound: an operand as deep as kMaxBuiltDepth is
  // replaced by initTooDeep, and this node carries the error.
  void boundOperand(TermPtr& operand);
  // Inserts before position `place` (at the end past the last), within the
  // depth bound like insert.
  Term& insertAt(size_t place, TermPtr term);
  void replaceByTerm(const Term& other);
  // Overwrites this node with a fresh node's state, keeping layout fields and
  // value, as replaceByTerm does with a newly built term.
  void becomeFresh(TermType type, int32_t sign);
  // replaceByTerm, sharing the other term's operand nodes instead of copying.
  void takeContent(const Term& other);
  TermList copyOperands() const;

  // --- Copies -------------------------------------------------------------
  TermPtr copyTerm() const;
  // A copy that adds the number of its nodes to `nodes`.
  TermPtr copyTermCounting(size_t& nodes) const;
  TermPtr copyTerm(int32_t sign) const;
  TermPtr copyTermHigh() const;
  TermPtr copyTermHigh(int32_t sign) const;
  TermPtr copyFirst() const {
    return op(0)->copyTerm();
  }
  TermPtr copyFirst(int32_t sign) const {
    return op(0)->copyTerm(sign);
  }
  TermPtr copySecond() const {
    return op(1)->copyTerm();
  }
  TermPtr copySecond(int32_t sign) const {
    return op(1)->copyTerm(sign);
  }
  TermPtr copyOperand(int index) const {
    return op(index)->copyTerm();
  }
  TermPtr copyZaehler() const {
    return copyFirst();
  }
  TermPtr copyNenner() const {
    return copySecond();
  }
  TermPtr copyBasis() const {
    return copyFirst();
  }
  TermPtr copyExponent() const {
    return copySecond();
  }
  static TermList copyTerms(const TermList& list);
  static TermList copyTermsPlus(const TermList& list);

  // --- Depth (depth.cpp) -----------------------------------------------------
  // Levels of the subtree, this node included (a leaf is 1). Counted without
  // recursing and kept until the node changes; constructors read it to keep
  // every node they build within kMaxBuiltDepth.
  int32_t depth() const;
  // Whether some path from this node down has more than `levels` nodes;
  // counted afresh, without recursing.
  bool isDeeperThan(int32_t levels) const;
  // Nodes of the subtree, this one included; counted without recursing.
  size_t countNodes() const;
  // Cuts the tree to `levels` levels: a node on the last level that still
  // has operands becomes a placeholder "▯" carrying ERROR_TOO_DEEP (which
  // checkMathDeep carries upwards). True when anything was cut.
  bool limitDepth(int32_t levels);
  // The placeholder that stands for a part cut off at the depth bound.
  static TermPtr initTooDeep();

  // --- Marks --------------------------------------------------------------
  void resetFlags() const;
  static void resetListFlags(const TermList& list);
  void resetHigh();
  void resetLazyTypes();
  void deleteDeepIndices();

  // --- Kind predicates (queries.cpp) ---------------------------------------
#define QUILLO_TERM_PREDICATE(name, code, predicate, word) \
  bool predicate() const {                                 \
    return _type == TermType::name;                        \
  }
  QUILLO_TERM_TYPES(QUILLO_TERM_PREDICATE)
#undef QUILLO_TERM_PREDICATE
  bool isNumber() const {
    return isInteger() || isDecimal();
  }
  bool isPrimitive() const {
    return isNumber() || isVariable();
  }
  bool isOperation() const;
  bool isFunc() const;
  bool isIOFunction() const {
    return isFunc();
  }
  bool isLog() const {
    return isLn() || isLg();
  }
  bool isTrig() const {
    return isSin() || isCos() || isTan();
  }
  bool isStandardTerm() const {
    return typeCode(_type) > 100;
  }
  bool isDependentTerm() const {
    return isStandardTerm() || isEquation();
  }
  bool isMinus() const {
    return _sign == -1;
  }
  bool isPlus() const {
    return _sign == 1;
  }
  bool isVariable(std::string_view name) const {
    return isVariable() && _variable == name;
  }
  bool isPi() const {
    return isVariable("π");
  }
  bool isE() const {
    return isVariable("e");
  }
  bool isRealVariable() const {
    return isVariable() && !isPi() && !isE();
  }
  bool isWildcard() const;
  bool isPosInteger() const {
    return isInteger() && isPlus();
  }
  bool is0() const {
    return isInteger() && _integer == 0;
  }
  bool is1() const {
    return isInteger() && _integer == 1 && isPlus();
  }
  bool is2() const {
    return isInteger() && _integer == 2 && isPlus();
  }
  bool is10() const {
    return isInteger() && _integer == 10 && isPlus();
  }
  bool isEven() const;
  bool isDecimalWithFractionPart() const;
  bool isFirstLevelComputable() const {
    return isNumber() || isPi() || isE();
  }
  bool isDeepComputable() const;
  bool containsEqual() const;
  bool containsSqrt() const;
  bool containsAnyVariable() const;
  bool containsPower() const;
  bool containsTrig() const;
  bool containsFraction() const;
  bool containsPrimitive() const;
  bool isDeepHighlight() const;
  bool isSystemIsWildcard() const;
  bool hasSystemWildcard() const;
  int removeWildcardsFromSystem(int k);
  bool isVirtualSum() const;
  int countOpSigns() const;

  // --- Simple views (queries.cpp) -------------------------------------------
  TermPtr getBasis() const;
  TermPtr getExponent() const;
  int64_t getIntegerExp() const;
  TermList getProdFactors(bool copy) const;
  double getDecimal() const {
    return static_cast<double>(_integer) + _fraction;
  }
  double getFirstLevelNumber() const;
  TermPtr getSimpleRoot() const;
  bool isSumFactor() const;

  // --- Variables and dependency (dependency.cpp) ----------------------------
  // The cache is built on demand by the queries below that need it.
  void genFktTypes() const;
  std::vector<std::string> getAllVars() const;
  // The queries named after X refer to the unknown given as their last
  // argument.
  std::vector<std::string> getAllVarsSorted(bool sorted, bool justXYZ, bool withUnknown,
                                            std::string_view unknown) const;
  bool containsVariable(std::string_view name) const;
  int variableCount() const;
  std::string determineUnknown() const;
  int32_t getFktType(std::string_view unknown) const;
  bool containsX(std::string_view unknown) const {
    return getFktType(unknown) != kFktConst;
  }
  bool isFktConst(std::string_view unknown) const {
    return getFktType(unknown) == kFktConst;
  }
  bool isFktType(int32_t type, std::string_view unknown) const {
    return getFktType(unknown) == type;
  }
  Fkt getXFktOfTerm(std::string_view unknown) const;
  int32_t getPolyGrade(std::string_view unknown) const;
  bool isXSigned(bool requirePlus, std::string_view unknown) const;
  bool isEvaluable(std::string_view unknown) const;
  bool isDrawable(std::string_view unknown) const;
  bool isMixed() const;
  // The first argument is not read.
  TermPtr getFunction(const Term* unused, bool copy) const;

  // --- Equality and matching (equality.cpp) ---------------------------------
  // Summands and factors match in any order; uses and leaves `flag` marks on
  // the other term's operands.
  bool isTermEqual(const Term& other, bool checkSign) const;
  // isTermEqual(*this, true), with the marks it leaves, mostly without the search.
  bool isTermEqualToItself() const;
  // Equal in every field that a page or a stored document shows, operands in
  // their order: one may stand for the other in a recorded step.
  bool isIdentical(const Term& other) const;
  bool isInTerms(const TermList& list, bool checkSign) const;
  bool isInTerms(const TermList& list) const;
  bool isVariablePartEqual(const Term& other) const;
  bool isBasisTermEqual(const Term& other) const;

  // --- Searches: nodes inside the tree, or none (searches.cpp) --------------
  bool isSumInX(std::string_view unknown) const;
  bool isProdExpand() const;
  TermPtr findProdXSum(std::string_view unknown) const;
  TermPtr findSumProdXSum(std::string_view unknown) const;
  TermPtr findDeepProdXSum(std::string_view unknown) const;
  TermPtr getMixedPolyTerm(std::string_view unknown) const;

  // --- Polynomial and number views (views.cpp) ------------------------------
  TermList getAllSumTerms() const;
  TermPtr getHighestXTerm(std::string_view unknown) const;
  TermPtr getXTermForGrade(int32_t grade, std::string_view unknown) const;
  int32_t findMultiGrade(std::string_view unknown) const;
  TermPtr getXCoeff(std::string_view unknown) const;
  TermPtr getCoeffForGrade(int32_t grade, std::string_view unknown) const;
  std::vector<double> getPolyKoeffs(int degree, std::string_view unknown) const;
  TermPtr numVarZerlegung() const;
  void addNumberTerm(const Term& number);
  bool isDeepInteger() const;
  bool isDeepProdInteger() const;
  int64_t getDeepInteger();
  int64_t getMergedInteger();
  TermPtr getPrimeFactors() const;
  TermPtr getFactors() const;
  TermList getStandardTerms(bool keepWildcards) const;
  Term& reduceWildcards(int level, bool reduceEquation);

  // --- Errors (errors.cpp) ----------------------------------------------------
  bool isOK() const {
    return !_errors;
  }
  bool isError() const {
    return static_cast<bool>(_errors);
  }
  bool isError(std::string_view code) const;
  void addError(const std::string& code);
  void unionErrors(const Term& other);
  void intersectErrors(const Term& other);
  void checkMath(std::string_view unknown);
  Term& checkMathDeep(std::string_view unknown);
  // The message in the given texts' language.
  std::string errorToString(const Texts& texts) const;
  std::string errorToDebugString() const;

  // --- Evaluation (evaluation.cpp) --------------------------------------------
  // x is the value of the unknown, or kErrorValue when there is none.
  Term& calculateTerm(double x, std::string_view unknown);
  // The same without the engine's bound on products and powers, where only the double's
  // range ends a value: 5^13*108/9765625 is 13500, though 5^13*108 is past 1e11.
  Term& calculateTermUnbounded(double x, std::string_view unknown);
  // Variables not in `values` get a random value in [-2, 2) there first.
  void replaceVarsByValues(std::map<std::string, double>& values, Random& random);
  // copyTerm and then replaceVarsByValues, in one walk: the same values drawn in the same
  // order, the same tree.
  TermPtr copyWithValues(std::map<std::string, double>& values, Random& random) const;

  // --- Trivial normalisation (trivial.cpp, the words in trivial.h) -----------
  // Cleans this term and its whole subtree in place; returns the term itself.
  Term& transformTermTrivial();
  // Whether transformTermTrivial would leave the term as it is.
  bool isTrivialClean() const;

  // --- Reading text ---------------------------------------------------------
  static TermPtr textToTerm(std::string_view text);
  // As textToTerm, but text outside the syntax yields no term and a reason.
  static ReadResult readText(std::string_view text);
  static TermPtr signedTextToTerm(std::string_view text,
                                  std::unordered_set<std::string>* duplicates);
  static ReadResult readSignedText(std::string_view text,
                                   std::unordered_set<std::string>* duplicates);
  static TermPtr textToExpression(std::string_view text);
  Term& expressionToTerm();
  static TermPtr extractPrimitive(std::string_view text);

  // --- Writing text -------------------------------------------------------
  // Brackets around this node as operand of `parent` (the first one when
  // `first`): in text mode for text and tokens, else for the layout.
  struct Brackets {
    bool inner = false;  // around the content, inside the sign
    bool outer = false;  // around the node and its sign
  };
  Brackets genBrackets(const Term* parent, bool first, bool textMode) const;
  std::string termToText(Term* parent, bool first, bool showFlags);
  std::string termToText();
  // The hash of termToText(nullptr, true, showFlags), without building the
  // text: equal texts give equal hashes.
  uint64_t textHash(bool showFlags) const;
  std::string functionToText(std::string_view name);
  std::string termToSignedText(bool isSigned);
  std::string description();
  TermPtr termToExpression(Term* parent);

 private:
  void boundOperands();
  // One level of expressionToTerm: resolves this node's own token list.
  void resolveLevel();
  template <class Out>
  void writeText(Out& out, const Term* parent, bool first, bool showFlags) const;
  void writeTokens(Term& list, Term* parent, bool first);
};

#ifndef QUILLO_CHECKED_REFS
// The free list of term nodes (term_pool.cpp), inline: a node is taken and
// given back for nearly every step of the engine.
namespace term_pool {
struct FreeNode {
  FreeNode* next;
};
inline thread_local FreeNode* freeList = nullptr;
// Adds a fresh chunk of nodes to this thread's list.
void refill();
}  // namespace term_pool

inline void* Term::operator new(std::size_t size) {
  if (size != sizeof(Term)) return ::operator new(size);
  if (!term_pool::freeList) term_pool::refill();
  term_pool::FreeNode* node = term_pool::freeList;
  term_pool::freeList = node->next;
  return node;
}

inline void Term::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size != sizeof(Term)) {
    ::operator delete(p);
    return;
  }
  auto* node = static_cast<term_pool::FreeNode*>(p);
  node->next = term_pool::freeList;
  term_pool::freeList = node;
}
#endif

// Variable names in the order getAllVarsSorted gives them.
void sortVariableNames(std::vector<std::string>& names);

// The check number of a term text: a decimal number derived from its UTF-8
// bytes. Stored documents carry it, so the computation never changes.
std::string checkNumber(std::string_view text);

}  // namespace quillo

// Fkt holds a TermPtr and so needs the whole Term (see fkt.h).
#include "engine/term/fkt.h"
