// Rule words bound to the term operations that implement them. Each family of
// rules exposes a table of its words; the registry joins the tables.
#pragma once

#include <span>
#include <string_view>

namespace quillo {

class Step;
class Term;
template <class T>
class Ref;
using TermPtr = Ref<Term>;

using ConditionFn = bool (*)(Term& term, int level);
using ActionFn = TermPtr (*)(Term& term, Step* step);

struct RuleWord {
  std::string_view word;
  ConditionFn condition;  // null when the family has no condition of this word
  ActionFn action;        // null when the word names a condition only
  std::string_view example;
};

// The condition and action of a word, or nulls when no family binds it.
ConditionFn findCondition(std::string_view word);
ActionFn findAction(std::string_view word);

// Binds further words while it lives: fake rules for tests of the driver.
class ScopedTestWords {
 public:
  explicit ScopedTestWords(std::span<const RuleWord> words);
  ~ScopedTestWords();
  ScopedTestWords(const ScopedTestWords&) = delete;
  ScopedTestWords& operator=(const ScopedTestWords&) = delete;

 private:
  std::span<const RuleWord> words_;
};

}  // namespace quillo

// A table row binding word W to conditionW and actionW of Term.
#define QUILLO_RULE_WORD(W, example)                                                                   \
  ::quillo::RuleWord {                                                                                 \
#W, [](::quillo::Term & t,                                                                         \
           int level) { return t.condition##W(level); },                                               \
                                                      [](::quillo::Term & t,                           \
                                                         ::quillo::Step *                              \
                                                             step) { return t.action##W(step); },      \
                                                                                               example \
  }
// A row for a word that names a condition only.
#define QUILLO_CONDITION_WORD(W, example)                                                     \
  ::quillo::RuleWord {                                                                        \
#W, [](::quillo::Term & t, int level) { return t.condition##W(level); }, nullptr, example \
  }
