// The transformation driver: applies a rule to a term where its condition
// holds, repeats while the rule allows, descends into sub-rules, records
// every form in the step tree, checks each change numerically, and stops a
// computation that runs past its time limit. Rules and words come from the
// context's rule book.
#pragma once

#include <string_view>

#include <string>
#include <vector>

#include "engine/rules/context.h"
#include "engine/rules/rule.h"
#include "engine/rules/step.h"
#include "engine/term/term.h"

namespace quillo {

// Applies the rule in place; true when the term changed. Raises
// TimeoutError when the computation runs past its time limit.
bool transformTerm(Term& t, const Rule& rule, Step* superStep, int level, bool contextChange,
                   bool show, EngineContext& cx);
bool transformStartTerm(Term& t, const Rule& rule, Step* superStep, int level, int startTermNr,
                        bool contextChange, EngineContext& cx);
bool transformDeep(Term& t, const Rule& rule, Step* step, int level, Term& rootTerm,
                   EngineContext& cx);
bool isApplyDeepTerm(const Term& t, const Rule& rule, int level, EngineContext& cx);
bool isApplyDeepRuleDeepTerm(const Term& t, const Rule& rule, int level, EngineContext& cx);
// The members of a system, or the system itself for a rule that works on
// whole systems.
TermList getStartTermsFor(Term& t, const Rule& rule);
RulePtr genTermRecommendations(Term& t, const std::vector<std::string>& ruleNames, int level,
                               EngineContext& cx);
// Whether a transformation kept the value; both terms may be changed.
bool testTransformationPre(Term& pre, Term& post, EngineContext& cx);
// The rule of that name run on a part of the term a rule is working on (level
// 2); false when the book has no such rule or it changed nothing.
bool runNestedRule(Term& t, std::string_view ruleName, Step* step, bool contextChange,
                   EngineContext& cx);
void setStartTerm(const Term& term, EngineContext& cx);
TermPtr getStartTerm(const EngineContext& cx);

}  // namespace quillo
