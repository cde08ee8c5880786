// The registry of rule words: joins the word tables of the rule families, in
// catalogue order, into one lookup built on first use.
#include <map>
#include <string>

#include "engine/rules/word_tables.h"

namespace quillo {

namespace {

struct Bindings {
  // The transparent comparator std::less<> lets find take a string_view without building a
  // std::string for each lookup.
  std::map<std::string, ConditionFn, std::less<>> conditions;
  std::map<std::string, ActionFn, std::less<>> actions;
};

Bindings& bindings() {
  // Filled inside the initialiser, so the first caller already gets complete maps. The reference
  // is not const because ScopedTestWords edits this same object.
  static Bindings b = [] {
    Bindings built;
    const std::span<const RuleWord> families[] = {
        queryWords(),   calculateWords(), neutralWords(), signWords(),
        similarWords(), mergeWords(),     sortWords(),
    };
    for (const std::span<const RuleWord>& family : families) {
      for (const RuleWord& w : family) {
        // emplace keeps an entry that is already there, so of two families with the same word the
        // earlier one in the list wins. A null function makes no entry.
        if (w.condition) built.conditions.emplace(std::string(w.word), w.condition);
        if (w.action) built.actions.emplace(std::string(w.word), w.action);
      }
    }
    return built;
  }();
  return b;
}

}  // namespace

ScopedTestWords::ScopedTestWords(std::span<const RuleWord> words) : words_(words) {
  for (const RuleWord& w : words_) {
    // Assignment replaces an existing entry, where the emplace above would keep it.
    if (w.condition) bindings().conditions[std::string(w.word)] = w.condition;
    if (w.action) bindings().actions[std::string(w.word)] = w.action;
  }
}

ScopedTestWords::~ScopedTestWords() {
  for (const RuleWord& w : words_) {
    const auto condition = bindings().conditions.find(w.word);
    // The end check covers a word that brought only an action and so has no entry here.
    if (condition != bindings().conditions.end()) bindings().conditions.erase(condition);
    const auto action = bindings().actions.find(w.word);
    if (action != bindings().actions.end()) bindings().actions.erase(action);
  }
}

ConditionFn findCondition(std::string_view word) {
  const auto found = bindings().conditions.find(word);
  return found == bindings().conditions.end() ? nullptr : found->second;
}

ActionFn findAction(std::string_view word) {
  const auto found = bindings().actions.find(word);
  return found == bindings().actions.end() ? nullptr : found->second;
}

}  // namespace quillo
