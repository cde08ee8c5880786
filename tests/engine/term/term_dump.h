// A compact, exact picture of a tree for test expectations: every node with
// its sign, type and fields, operands in order.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/term/term.h"

namespace quillo::testing {

// "-" for sign -1, then: numbers as i:TEXT or d:TEXT, variables as v:NAME
// (index in [], primes as '), operations as (+ ...), (* ...), (/ a b),
// (^ a b), (= a b), (_ ...), functions as (sq a) …, tokens as <name>.
inline std::string dump(const Term& t) {
  std::string s = t.isMinus() ? "-" : "";
  auto children = [&t](std::string head) {
    std::string out = "(" + head;
    for (const TermPtr& o : t._operands) out += " " + dump(*o);
    return out + ")";
  };
  switch (t._type) {
    case TermType::Integer:
      return s + "i:" + t._variable;
    case TermType::Decimal:
      return s + "d:" + t._variable;
    case TermType::Variable: {
      s += "v:" + t._variable;
      if (!t.isEmpty()) s += "[" + t.op(0)->_variable + "]";
      return s + std::string(static_cast<size_t>(t._derivation), '\'');
    }
    case TermType::Sum:
      return s + children("+");
    case TermType::Product:
      return s + children("*");
    case TermType::Fraction:
      return s + children("/");
    case TermType::Power:
      return s + children("^");
    case TermType::Equation:
      return s + children("=");
    case TermType::System:
      return s + children("_");
    case TermType::Sqrt:
      return s + children("sq");
    case TermType::Ln:
      return s + children("ln");
    case TermType::Lg:
      return s + children("lg");
    case TermType::Sin:
      return s + children("si");
    case TermType::Cos:
      return s + children("co");
    case TermType::Tan:
      return s + children("ta");
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::Function:
    case TermType::Expression:
    case TermType::Subtraction:
    case TermType::Derivation:
      break;
  }
  return s + (t.isEmpty() ? "<" + std::string(termTypeName(t._type)) + ">"
                          : children(termTypeName(t._type)));
}

// Reads a text that must be a term.
inline TermPtr read(const char* text) {
  ReadResult r = Term::readText(text);
  EXPECT_TRUE(r) << text << ": " << r.error;
  return r.term;
}

// Parses with the reader's two halves but without the trivial pass.
inline TermPtr resolveOnly(std::string_view text) {
  TermPtr t = Term::textToExpression(text);
  t->expressionToTerm();
  return t;
}

inline TermPtr v(const char* name, int sign = 1) {
  return Term::initVariable(name, sign);
}
inline TermPtr n(int64_t value) {
  return Term::initInteger(value);
}
inline TermPtr op(TermType type, TermList operands, int sign = 1) {
  return Term::initFunc(type, sign, std::move(operands));
}

}  // namespace quillo::testing
