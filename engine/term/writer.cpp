// Writing terms: the one-line text the reader reads back, its signed form,
// the debugging description and the flat token list of the input line. All
// share one bracket decision.
#include <algorithm>

#include "engine/term/term.h"

namespace quillo {

namespace {

// Inline: the writer asks it for most nodes.
[[gnu::always_inline]] inline const char* separator(TermType type) {
  switch (type) {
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
    case TermType::System:
      return "_";
    case TermType::Sequence:
      return " -> ";
    case TermType::Listing:
      return " , ";
    case TermType::CalcSequence:
      return "  =";
    case TermType::BracketOpen:
    case TermType::BracketClose:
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
      return "";
  }
  return "";
}

// Integer, Decimal or Variable, in one comparison.
[[gnu::always_inline]] inline bool isNumberOrVariable(TermType type) {
  constexpr auto kInteger = static_cast<int32_t>(TermType::Integer);
  static_assert(static_cast<int32_t>(TermType::Decimal) == kInteger + 1 &&
                static_cast<int32_t>(TermType::Variable) == kInteger + 2);
  return static_cast<uint32_t>(static_cast<int32_t>(type) - kInteger) < 3;
}

// Brackets of a node inside a power: always in text; in the layout only
// around the basis.
bool bracketInPower(bool first, bool textMode) {
  return textMode || first;
}

[[gnu::always_inline]] inline bool typeBrackets(const Term& n, const Term& p, bool first,
                                                bool textMode) {
  switch (n._type) {
    case TermType::Sum:
      if (p.isProduct()) return true;
      [[fallthrough]];
    case TermType::Product:
      if (p.isDerivation()) return true;
      if (p.isFraction()) return textMode;
      if (p.isPower()) return bracketInPower(first, textMode);
      return false;
    case TermType::Fraction:
      if (p.isFraction()) return true;
      [[fallthrough]];
    case TermType::Power:
      if (p.isDerivation()) return true;
      if (p.isPower()) return bracketInPower(first, textMode);
      return false;
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
      return p.isPower() || p.isDerivation();
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::System:
    case TermType::Equation:
    case TermType::Function:
    case TermType::Expression:
    case TermType::Integer:
    case TermType::Decimal:
    case TermType::Variable:
    case TermType::Subtraction:
    case TermType::Derivation:
      return false;
  }
  return false;
}

// Appends to a string through a pointer into its reserved room: the writer
// adds one or two characters at a time, many thousands of times.
class TextSink {
 public:
  explicit TextSink(std::string& text) : text_(text) {
    const size_t used = text_.size();
    text_.resize(std::max<size_t>(256, 2 * used));
    at_ = text_.data() + used;
    end_ = text_.data() + text_.size();
  }
  ~TextSink() { text_.resize(static_cast<size_t>(at_ - text_.data())); }
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;

  [[gnu::always_inline]] TextSink& operator+=(char c) {
    if (at_ == end_) [[unlikely]]
      grow(1);
    *at_++ = c;
    return *this;
  }
  [[gnu::always_inline]] TextSink& operator+=(std::string_view text) {
    if (static_cast<size_t>(end_ - at_) < text.size()) [[unlikely]]
      grow(text.size());
    // Most names and numbers are one character.
    if (text.size() == 1) {
      *at_++ = text[0];
      return *this;
    }
    char* out = at_;
    for (const char c : text) *out++ = c;
    at_ = out;
    return *this;
  }

 private:
  [[gnu::noinline]] void grow(size_t more) {
    const size_t used = static_cast<size_t>(at_ - text_.data());
    text_.resize(std::max(2 * text_.size(), used + more));
    at_ = text_.data() + used;
    end_ = text_.data() + text_.size();
  }

  std::string& text_;
  char* at_ = nullptr;
  char* end_ = nullptr;
};

// Whether the text of a summand begins with "-": a nested sum (as the input line makes it)
// writes no brackets, so its first summand's sign comes first; "a+-b" would not read.
bool nestedSumLeadsWithMinus(const Term& t) {
  if (t.isMinus()) return true;
  return t.isSum() && !t.isEmpty() && nestedSumLeadsWithMinus(*t.op(0));
}

// Asked for every summand: its first level inline.
[[gnu::always_inline]] inline bool leadsWithMinus(const Term& t) {
  if (t.isMinus()) return true;
  return t.isSum() && !t.isEmpty() && nestedSumLeadsWithMinus(*t.op(0));
}

// Takes what the writer writes and keeps only its FNV-1a hash.
class HashSink {
 public:
  HashSink& operator+=(char c) {
    hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return *this;
  }
  HashSink& operator+=(std::string_view text) {
    for (const char c : text) *this += c;
    return *this;
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Inline, as the writer asks it for every node.
inline Term::Brackets bracketsOf(const Term& n, const Term* parent, bool first, bool textMode) {
  Term::Brackets b;
  // -(a+b)
  b.inner = n.isMinus() && n.isSum();
  if (!parent) return b;
  if (n.isMinus()) {
    // a*(-b), (-x)^2, a/(-b)
    if (parent->isProduct()) b.outer = true;
    if (parent->isPower()) b.outer = bracketInPower(first, textMode);
    if (parent->isFraction()) b.outer = textMode;
    if (b.outer) return b;
  }
  b.outer = typeBrackets(n, *parent, first, textMode);
  return b;
}

// The error codes that the description shows before a node; out of the way
// of the writer's common path.
template <class Out>
[[gnu::noinline]] void writeErrorFlags(Out& out, const Term& t) {
  out += " " + t.errorToDebugString() + " ";
}

}  // namespace

Term::Brackets Term::genBrackets(const Term* parent, bool first, bool textMode) const {
  return bracketsOf(*this, parent, first, textMode);
}

template <class Out>
void Term::writeText(Out& out, const Term* parent, bool first, bool showFlags) const {
  if (showFlags && isError()) [[unlikely]]
    writeErrorFlags(out, *this);
  const Brackets brackets = bracketsOf(*this, parent, first, true);
  if (brackets.outer) out += '(';
  if (isMinus()) out += '-';
  if (brackets.inner) out += '(';
  switch (_type) {
    case TermType::Integer:
    case TermType::Decimal:
    case TermType::Variable:
      out += _variable;
      if (isVariable() && !isEmpty()) out += op(0)->_variable;
      // The prime sits on the name, inside any brackets, so that the reader
      // finds it on the variable again.
      for (int32_t d = 0; d < _derivation; ++d) out += '\'';
      break;
    case TermType::Sum:
    case TermType::Product:
    case TermType::Fraction:
    case TermType::Power:
    case TermType::Equation:
    case TermType::System: {
      // One character between the operands.
      const char between = *separator(_type);
      // Held in locals: each character written might otherwise alias them.
      const TermPtr* const operands = _operands.data();
      const size_t count = _operands.size();
      const bool sum = isSum();
      for (size_t i = 0; i < count; ++i) {
        const Term& o = *operands[i];
        if (i > 0 && !(sum && leadsWithMinus(o))) out += between;
        // Most operands are numbers and variables with sign +1: no brackets,
        // no index, nothing but their text.
        if (o.isPlus() && o.isEmpty() && isNumberOrVariable(o._type) &&
            !(showFlags && o.isError())) {
          out += o._variable;
          if (o._derivation > 0) [[unlikely]] {
            for (int32_t d = 0; d < o._derivation; ++d) out += '\'';
          }
          continue;
        }
        o.writeText(out, this, i == 0, showFlags);
      }
      break;
    }
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
      for (size_t i = 0; i < _operands.size(); ++i) {
        const Term& o = *_operands[i];
        if (i > 0) out += separator(_type);
        o.writeText(out, this, i == 0, showFlags);
      }
      break;
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
      // As functionToText: the argument's errors are not shown.
      out += '#';
      out += functionWord(_type);
      out += '(';
      if (!isEmpty()) op(0)->writeText(out, this, true, false);
      out += ')';
      break;
    case TermType::Function:
      out += "y'=";
      if (!isEmpty()) op(0)->writeText(out, this, first, showFlags);
      break;
    case TermType::Derivation:
      if (!isEmpty()) op(0)->writeText(out, this, true, showFlags);
      out += '\'';
      break;
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::Expression:
    case TermType::Subtraction:
      break;
  }
  if (brackets.inner) out += ')';
  if (brackets.outer) out += ')';
}

std::string Term::termToText(Term* parent, bool first, bool showFlags) {
  std::string out;
  {
    TextSink sink(out);
    writeText(sink, parent, first, showFlags);
  }
  return out;
}

std::string Term::termToText() {
  return termToText(nullptr, true, false);
}

uint64_t Term::textHash(bool showFlags) const {
  HashSink sink;
  writeText(sink, nullptr, true, showFlags);
  return sink.value();
}

std::string Term::functionToText(std::string_view name) {
  std::string out;
  {
    TextSink sink(out);
    sink += '#';
    sink += name;
    sink += '(';
    if (!isEmpty()) op(0)->writeText(sink, this, true, false);
    sink += ')';
  }
  return out;
}

std::string Term::termToSignedText(bool isSigned) {
  std::string text = termToText();
  if (isSigned) {
    const std::string number = checkNumber(text);
    text += "__";
    text += number;
  }
  return text;
}

std::string Term::description() {
  std::string out = termToText(nullptr, true, true);
  if (_vars) {
    for (const auto& entry : *_vars) out += "   \t" + entry.first;
  }
  return out;
}

void Term::writeTokens(Term& list, Term* parent, bool first) {
  auto token = [&list](TermType type) { list._operands.push_back(initEmpty(type)); };
  const Brackets brackets = bracketsOf(*this, parent, first, true);
  if (brackets.outer) token(TermType::BracketOpen);
  if (isMinus()) token(TermType::Subtraction);
  if (brackets.inner) token(TermType::BracketOpen);
  switch (_type) {
    case TermType::Integer:
    case TermType::Decimal:
    case TermType::Variable:
      list._operands.push_back(copyTerm(1));
      break;
    case TermType::Sum:
    case TermType::Product:
    case TermType::Fraction:
    case TermType::Power:
    case TermType::Equation:
      for (size_t i = 0; i < _operands.size(); ++i) {
        Term& o = *_operands[i];
        if (i > 0 && !(isSum() && leadsWithMinus(o))) token(_type);
        o.writeTokens(list, this, i == 0);
      }
      break;
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
      token(_type);
      token(TermType::BracketOpen);
      if (!isEmpty()) op(0)->writeTokens(list, this, true);
      token(TermType::BracketClose);
      break;
    case TermType::Function: {
      TermPtr f = initEmpty(TermType::Function);
      f->_derivation = _derivation;
      list._operands.push_back(std::move(f));
      if (!isEmpty()) op(0)->writeTokens(list, this, true);
      break;
    }
    case TermType::Derivation:
      list._operands.push_back(copyTerm());
      break;
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::System:
    case TermType::Expression:
    case TermType::Subtraction:
      break;
  }
  if (brackets.inner) token(TermType::BracketClose);
  if (brackets.outer) token(TermType::BracketClose);
}

TermPtr Term::termToExpression(Term* parent) {
  TermPtr list = initEmpty(TermType::Expression);
  writeTokens(*list, parent, true);
  return list;
}

}  // namespace quillo
