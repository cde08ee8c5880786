// The structural check of the strict reader: every operator has its operands,
// brackets close where they must, and the tree that will be built stays within
// the depth that every later recursion can afford.
#include <algorithm>

#include "engine/term/reader_internal.h"

namespace quillo::reader {

namespace {

enum class Kind { Operand, Open, Close, Binary, Minus, Function, Comma };

Kind kindOf(const Term& t) {
  if (isOperandItem(t)) return Kind::Operand;
  switch (t._type) {
    case TermType::BracketOpen:
      return Kind::Open;
    case TermType::BracketClose:
      return Kind::Close;
    case TermType::Subtraction:
      return Kind::Minus;
    case TermType::Sequence:
      return Kind::Comma;
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::System:
    case TermType::Equation:
    case TermType::Function:
    case TermType::Expression:
    case TermType::Integer:
    case TermType::Decimal:
    case TermType::Variable:
    case TermType::Sum:
    case TermType::Product:
    case TermType::Fraction:
    case TermType::Power:
    case TermType::Derivation:
      return Kind::Binary;
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
      return Kind::Function;
  }
  return Kind::Binary;
}

std::string symbolOf(const Term& t) {
  switch (t._type) {
    case TermType::Sum:
      return "+";
    case TermType::Product:
      return "*";
    case TermType::Fraction:
      return "/";
    case TermType::Power:
      return "^";
    case TermType::Equation:
      return "=";
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::System:
    case TermType::Function:
    case TermType::Expression:
    case TermType::Integer:
    case TermType::Decimal:
    case TermType::Variable:
    case TermType::Subtraction:
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
    case TermType::Derivation:
      return "#";
  }
  return "#";
}

std::string at(int position) {
  return " at character " + std::to_string(position + 1);
}

// A bracket level of the check: its depth bound and where it opened.
struct Level : DepthBound {
  int position = 0;
};

}  // namespace

std::string checkTokens(const std::vector<Lexeme>& tokens, int endPosition) {
  std::vector<Level> levels(1);
  int equations = 0;
  bool expectOperand = true;
  Kind previous = Kind::Open;  // the start of a member behaves like "("
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Term& t = *tokens[i].term;
    const int position = tokens[i].position;
    const Kind kind = kindOf(t);
    switch (kind) {
      case Kind::Operand:
      case Kind::Open:
      case Kind::Function:
        if (!expectOperand) return "an operator is missing" + at(position);
        if (kind == Kind::Open) {
          if (static_cast<int>(levels.size()) > kMaxBracketDepth) {
            return "brackets are nested deeper than " + std::to_string(kMaxBracketDepth) +
                   " levels" + at(position);
          }
          levels.push_back(Level{});
          levels.back().position = position;
        } else if (kind == Kind::Function) {
          ++levels.back().segmentOps;
        } else {
          expectOperand = false;
        }
        break;
      case Kind::Close:
        if (levels.size() == 1) return "')'" + at(position) + " has no matching '('";
        if (previous == Kind::Open) return "empty brackets" + at(position);
        if (expectOperand) return "')'" + at(position) + " follows an operator";
        {
          const int inner = levels.back().depth() + 1;
          levels.pop_back();
          levels.back().segmentInner = std::max(levels.back().segmentInner, inner);
        }
        break;
      case Kind::Minus: {
        // A leading "-" is fine after "=", never after another operator.
        const bool afterOperator = previous == Kind::Minus || previous == Kind::Function ||
                                   (previous == Kind::Binary && !tokens[i - 1].term->isEquation());
        if (afterOperator) {
          return "'-'" + at(position) + " follows another operator; use brackets, as in a*(-b)";
        }
        levels.back().closeSegment();
        expectOperand = true;
        break;
      }
      case Kind::Binary:
        if (expectOperand)
          return "'" + symbolOf(t) + "'" + at(position) + " has nothing on its left";
        if (t.isPower() || t.isFraction()) {
          ++levels.back().segmentOps;
        } else {
          levels.back().closeSegment();
        }
        if (t.isEquation()) {
          // The equation splits before brackets are resolved, so an "=" in
          // brackets would tear them apart.
          if (levels.size() > 1) return "'='" + at(position) + " cannot stand inside brackets";
          ++equations;
        }
        expectOperand = true;
        break;
      case Kind::Comma:
        return "','" + at(position) + " cannot be used in a term";
    }
    previous = kind;
  }
  if (expectOperand && !tokens.empty()) {
    // Only an operator (or a bracket left open) can leave the member wanting.
    const Term& last = *tokens.back().term;
    if (kindOf(last) == Kind::Open) return "'('" + at(tokens.back().position) + " is left empty";
    if (kindOf(last) == Kind::Minus)
      return "'-'" + at(tokens.back().position) + " has nothing on its right";
    if (kindOf(last) == Kind::Function) {
      return "the function" + at(tokens.back().position) + " has no argument";
    }
    return "'" + symbolOf(last) + "'" + at(tokens.back().position) + " has nothing on its right";
  }
  // The bare resolution drops a bracket left open, which would silently
  // change the meaning (2*(x+1 would become 2+x+1); the strict reader refuses.
  if (levels.size() > 1) return "'('" + at(levels.back().position) + " is never closed";
  if (isTooDeep(levels.back(), equations)) {
    return "the term is nested too deeply (more than " + std::to_string(kMaxTreeDepth) +
           " levels) before character " + std::to_string(endPosition + 1);
  }
  return {};
}

}  // namespace quillo::reader
