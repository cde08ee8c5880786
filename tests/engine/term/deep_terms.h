// Deep trees built through the term API, as a rule would build them: one
// kind of node wrapped around the term again and again.
#pragma once

#include <string>
#include <vector>

#include "engine/term/term.h"

namespace quillo::testing {

struct DeepChain {
  const char* name;
  TermPtr (*wrap)(TermPtr inner);
};

// Kinds that the trivial pass leaves as they are, so the depth stays.
inline const std::vector<DeepChain>& deepChains() {
  static const std::vector<DeepChain> chains = {
      {"roots", [](TermPtr t) { return Term::initOp1(TermType::Sqrt, 1, std::move(t)); }},
      {"exponents",
       [](TermPtr t) {
         return Term::initOp2(TermType::Power, 1, Term::initVariable("x", 1), std::move(t));
       }},
      {"numerators",
       [](TermPtr t) { return Term::initOp2(TermType::Fraction, 1, std::move(t), Term::init2()); }},
      {"negated sums",
       [](TermPtr t) {
         TermPtr sum = Term::initEmpty(TermType::Sum, -1);
         sum->insert(Term::init1());
         sum->insert(std::move(t));
         return sum;
       }},
      {"negated products",
       [](TermPtr t) {
         TermList factors;
         factors.push_back(Term::init2());
         factors.push_back(std::move(t));
         return Term::initFunc(TermType::Product, -1, std::move(factors));
       }},
      {"functions",
       [](TermPtr t) {
         static constexpr TermType kTypes[] = {TermType::Ln, TermType::Sin, TermType::Cos,
                                               TermType::Lg, TermType::Tan};
         static int next = 0;
         return Term::initOp1(kTypes[next++ % 5], 1, std::move(t));
       }},
  };
  return chains;
}

// `levels` wraps around the variable x.
inline TermPtr buildChain(const DeepChain& chain, int levels) {
  TermPtr t = Term::initVariable("x", 1);
  for (int i = 0; i < levels; ++i) t = chain.wrap(std::move(t));
  return t;
}

// A chain of `levels` nodes linked by hand, past every constructor's bound:
// the shape only a careless builder could make.
inline TermPtr rawChain(int levels) {
  TermPtr root = Term::initVariable("x", 1);
  for (int i = 1; i < levels; ++i) {
    TermPtr node = Term::initEmpty(TermType::Sqrt);
    node->_operands.push_back(std::move(root));
    root = std::move(node);
  }
  return root;
}

}  // namespace quillo::testing
