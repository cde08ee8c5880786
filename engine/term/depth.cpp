// The depth bound of term trees: counting levels without recursing, cutting a
// tree at the bound, and the bound on every node that a constructor builds.
#include "engine/term/depth.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/term/errors.h"
#include "engine/term/term.h"

namespace quillo {

int32_t Term::depth() const {
  if (_depth > 0) return _depth;
  // Most nodes are leaves or sit over counted operands: no stack needed.
  int32_t deepest = 0;
  bool counted = true;
  for (const TermPtr& o : _operands) {
    if (o->_depth == 0) {
      counted = false;
      break;
    }
    deepest = std::max(deepest, o->_depth);
  }
  if (counted) return _depth = deepest + 1;

  struct Frame {
    const Term* term;
    size_t next;
    int32_t deepest;
  };
  std::vector<Frame> stack{{this, 0, 0}};
  for (;;) {
    Frame& f = stack.back();
    if (f.next < f.term->_operands.size()) {
      const Term* child = f.term->_operands[f.next++].get();
      if (child->_depth > 0) {
        f.deepest = std::max(f.deepest, child->_depth);
      } else {
        stack.push_back({child, 0, 0});
      }
      continue;
    }
    const int32_t levels = f.deepest + 1;
    f.term->_depth = levels;
    stack.pop_back();
    if (stack.empty()) return levels;
    stack.back().deepest = std::max(stack.back().deepest, levels);
  }
}

bool Term::isDeeperThan(int32_t levels) const {
  if (levels < 1) return true;
  if (_operands.empty()) return false;
  // The stack is kept between calls: the driver asks after every step.
  thread_local std::vector<std::pair<const Term*, int32_t>> stack;
  stack.clear();
  stack.emplace_back(this, 1);
  while (!stack.empty()) {
    const auto [t, level] = stack.back();
    stack.pop_back();
    if (t->_operands.empty()) continue;
    if (level == levels) return true;
    for (const TermPtr& o : t->_operands) stack.emplace_back(o.get(), level + 1);
  }
  return false;
}

size_t Term::countNodes() const {
  size_t nodes = 0;
  thread_local std::vector<const Term*> stack;
  stack.clear();
  stack.push_back(this);
  while (!stack.empty()) {
    const Term* t = stack.back();
    stack.pop_back();
    ++nodes;
    for (const TermPtr& o : t->_operands) stack.push_back(o.get());
  }
  return nodes;
}

TermPtr Term::initTooDeep() {
  TermPtr t = initWildcard();
  t->addError(errors::kTooDeep);
  return t;
}

bool Term::limitDepth(int32_t levels) {
  levels = std::max(levels, 1);
  bool cut = false;
  std::vector<std::pair<Term*, int32_t>> stack{{this, 1}};
  while (!stack.empty()) {
    const auto [t, level] = stack.back();
    stack.pop_back();
    if (t->_operands.empty()) continue;
    // Counts above a cut are too high now.
    t->_depth = 0;
    if (level < levels) {
      for (const TermPtr& o : t->_operands) stack.emplace_back(o.get(), level + 1);
      continue;
    }
    t->_operands.clear();
    t->becomeFresh(TermType::Variable, 1);
    t->setVariableName("▯");
    t->addError(errors::kTooDeep);
    cut = true;
  }
  return cut;
}

void Term::boundOperand(TermPtr& operand) {
  if (!operand || operand->depth() < kMaxBuiltDepth) return;
  operand = initTooDeep();
  addError(errors::kTooDeep);
}

void Term::boundOperands() {
  for (TermPtr& o : _operands) boundOperand(o);
}

}  // namespace quillo
