// How rule words reach their code: every word W of a family is a pair of
// free functions conditionW / actionW, listed in the family's table of
// RuleWord rows. The driver looks words and rules up through a RuleBook,
// which the catalogue implements above the families.
#pragma once

#include <string_view>

#include <cstddef>
#include <cstdint>

#include "engine/term/ref.h"
#include "engine/term/term_types.h"

namespace quillo {

class EngineContext;
class Rule;
class Step;
class Term;
using TermPtr = Ref<Term>;
using RulePtr = Ref<Rule>;

// Whether the word applies to the node at that level (1 for a start term,
// 2 below it).
using ConditionFn = bool (*)(const Term& term, int level, EngineContext& cx);
// A new term for the node, which stays unchanged: the driver installs the
// result. Side calculations go into `step` when there is one.
using ActionFn = TermPtr (*)(Term& term, Step* step, EngineContext& cx);

struct RuleWord {
  std::string_view word;
  ConditionFn condition;     // null when the family has no condition of this word
  ActionFn action;           // null when the word names a condition only
  std::string_view example;  // a term the word applies to
  // The condition's answer depends on the level it is asked at; the driver
  // asks every other condition once for a node whatever the level.
  bool readsLevel = false;
};

// A set of node kinds as bits (typeBit): every kind.
inline constexpr uint64_t kAnyKind = ~uint64_t{0};

// The rules and words a computation can use.
class RuleBook {
 public:
  virtual ~RuleBook() = default;
  // The rule of that name or short name, or none.
  virtual RulePtr getRule(std::string_view nameOrShortName) const = 0;
  // The condition and action of a word, or null when no family binds it.
  virtual ConditionFn findCondition(std::string_view word) const = 0;
  virtual ActionFn findAction(std::string_view word) const = 0;
};

}  // namespace quillo
