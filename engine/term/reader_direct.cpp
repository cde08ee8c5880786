// The direct reading of a term text: one pass over the characters checks the
// syntax, climbs the precedence levels and builds each node once, cleaned as
// the trivial pass leaves it. A text it cannot take for certain goes to the
// reading by tokens and passes, which also gives every refusal its reason.
#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "base/utf8.h"
#include "engine/term/numeral.h"
#include "engine/term/reader_internal.h"
#include "engine/term/symbols.h"
#include "engine/term/trivial.h"

namespace quillo::reader {

namespace {

// A node with the height its subtree has before cleaning, where every level
// is a sum of its own: the passes cut a tree that reaches the depth bound,
// and such trees are left to them.
struct Built {
  TermPtr term;
  int height = 0;
};

// is0 and is1, kept inline in the reader's one large function.
[[gnu::always_inline]] inline bool isZero(const Term& t) {
  return t.isInteger() && t._integer == 0;
}
[[gnu::always_inline]] inline bool isOne(const Term& t) {
  return t.isInteger() && t._integer == 1 && t.isPlus();
}

// Whether a word of the trivial pass holds on the node: their conditions in
// one look, so that most nodes skip the pass.
[[gnu::always_inline]] inline bool maySettle(const Term& t) {
  // Without operands only the integer -0 changes.
  if (t.isEmpty()) return t.isInteger() && t._integer == 0 && t.isMinus();
  if (t.isSum() || t.isProduct()) {
    if (t.opCount() == 1) return true;
    for (const TermPtr& o : t._operands) {
      if ((o->isSum() || o->isProduct()) && o->isEmpty()) return true;
      if (o->_type == t._type && o->isPlus()) return true;
      if (t.isSum() ? isZero(*o) : isOne(*o)) return true;
    }
    return false;
  }
  if (t.isFraction()) return t.opCount() == 2 && isOne(*t.nenner());
  if (t.isPower()) return t.opCount() == 2 && isOne(*t.exponent());
  if (t.isSqrt()) return t.opCount() >= 1 && (isOne(*t.first()) || isZero(*t.first()));
  return t.isSystem() && t.opCount() == 1;
}

[[gnu::always_inline]] inline void settle(Term& t) {
  if (maySettle(t)) settleTrivial(t);
}

// The characters that end a primitive, looked up by byte; NUL too, which
// ends it only as the terminator past the text.
constexpr std::array<bool, 256> kEndsPrimitive = [] {
  std::array<bool, 256> ends{};
  for (const char c : std::string_view("=,()#+-*/^_")) ends[static_cast<unsigned char>(c)] = true;
  ends[0] = true;
  return ends;
}();

bool functionName(char a, char b, TermType* type) {
  const auto is = [a, b](const char* name) { return a == name[0] && b == name[1]; };
  if (is("sq")) {
    *type = TermType::Sqrt;
  } else if (is("ln")) {
    *type = TermType::Ln;
  } else if (is("lg")) {
    *type = TermType::Lg;
  } else if (is("si")) {
    *type = TermType::Sin;
  } else if (is("co")) {
    *type = TermType::Cos;
  } else if (is("ta")) {
    *type = TermType::Tan;
  } else {
    return false;
  }
  return true;
}

// One character of a name: its code point and bytes (U+FFFD, no letter, for
// a malformed sequence).
utf8::Unit characterAt(std::string_view s, size_t at) {
  if (static_cast<unsigned char>(s[at]) < 0x80) return {static_cast<unsigned char>(s[at]), 1};
  return utf8::decodeAt(s, at);
}

// Moves the terms out of a run of items, for an operand list made in one go.
// Random access only so far as the list's constructor counts the run in one
// step rather than by walking it.
struct TakeTerm {
  using iterator_category = std::random_access_iterator_tag;
  using value_type = TermPtr;
  using difference_type = std::ptrdiff_t;
  using pointer = TermPtr*;
  using reference = TermPtr&&;
  Built* at;
  TermPtr&& operator*() const { return std::move(at->term); }
  TakeTerm& operator++() {
    ++at;
    return *this;
  }
  TakeTerm operator++(int) { return {at++}; }
  bool operator==(const TakeTerm&) const = default;
  std::ptrdiff_t operator-(const TakeTerm& other) const { return at - other.at; }
};

// A stack whose push stays inline; it grows rarely, by doubling.
class BuiltStack {
 public:
  BuiltStack() = default;
  BuiltStack(const BuiltStack&) = delete;
  BuiltStack& operator=(const BuiltStack&) = delete;
  ~BuiltStack() { delete[] data_; }

  size_t size() const { return size_; }
  Built& operator[](size_t i) { return data_[i]; }
  Built& back() { return data_[size_ - 1]; }
  Built* begin() { return data_; }
  Built* end() { return data_ + size_; }
  [[gnu::always_inline]] void push_back(Built&& b) {
    if (size_ == capacity_) [[unlikely]]
      grow();
    data_[size_++] = std::move(b);
  }
  // The top item, taken off.
  [[gnu::always_inline]] Built take() { return std::move(data_[--size_]); }
  // The terms of the items above `base` as an operand list; the items go.
  [[gnu::always_inline]] TermList takeFrom(size_t base) {
    TermList list(TakeTerm{data_ + base}, TakeTerm{data_ + size_});
    size_ = base;
    return list;
  }
  void resize(size_t size) {
    while (size_ > size) data_[--size_].term = nullptr;
  }

 private:
  [[gnu::noinline]] void grow() {
    capacity_ = capacity_ ? 2 * capacity_ : 64;
    auto* more = new Built[capacity_];
    for (size_t i = 0; i < size_; ++i) more[i] = std::move(data_[i]);
    delete[] data_;
    data_ = more;
  }

  Built* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// A fresh node, as Term::initEmpty makes it.
[[gnu::always_inline]] inline TermPtr fresh(TermType type) {
  TermPtr t = makeRef<Term>();
  t->_type = type;
  return t;
}

// A fresh node with its operands.
[[gnu::always_inline]] inline TermPtr fresh(TermType type, TermList&& operands) {
  return TermPtr(new Term(Term::WithOperands{}, type, std::move(operands)));
}

// A fresh number or variable with its text.
[[gnu::always_inline]] inline TermPtr fresh(TermType type, std::string_view text) {
  return TermPtr(new Term(Term::WithText{}, type, text));
}

// The number of a one-letter ASCII name, kept by its byte.
uint32_t asciiSymbols[128] = {};
[[gnu::always_inline]] inline uint32_t asciiSymbol(char c) {
  uint32_t& s = asciiSymbols[static_cast<unsigned char>(c)];
  if (!s) [[unlikely]]
    s = internSymbol(std::string_view(&c, 1));
  return s;
}

// A variable of the given name, as Term::initVariable makes it.
[[gnu::always_inline]] inline TermPtr variableNamed(std::string_view name) {
  TermPtr t = fresh(TermType::Variable, name);
  const auto c = static_cast<unsigned char>(name[0]);
  t->_symbol = name.size() == 1 && c < 0x80 ? asciiSymbol(name[0]) : internSymbol(name);
  return t;
}

[[gnu::always_inline]] inline TermPtr node(TermType type, Built& a, Built& b) {
  TermList pair(2);
  pair[0].swap(a.term);
  pair[1].swap(b.term);
  return fresh(type, std::move(pair));
}

// The grammar, loosest first: member = level ("=" level)*; level = ["-"]
// product (("+" | "-") product)*; product = fraction ("*" fraction)*;
// fraction = power ("/" power)*; power = unary ("^" unary)*, from the right;
// unary = function* atom; atom = primitive | "(" level ")". Each rule
// returns its node with clean operands; the caller gives it its sign and
// cleans it. The syntax check's bound on the depth is kept on the way.
class DirectReader {
 public:
  DirectReader(std::string_view text, int maxLength, BuiltStack& stack,
               std::vector<TermType>& functions)
      : text_(text),
        maxLength_(static_cast<size_t>(maxLength)),
        stack_(stack),
        functions_(functions) {}

  TermPtr read() {
    int members = 0;
    for (;;) {
      const size_t start = at_;
      Built m = member();
      if (!m.term || m.height >= kMaxTreeDepth - 1 || ++members > kMaxMembers) return nullptr;
      // Left to the reading by passes, which refuses it.
      if (2 * m.height > kMaxBracketDepth && writesTooDeep(*m.term, m.height)) return nullptr;
      if (at_ - start > maxLength_ && utf8::length(text_.substr(start, at_ - start)) > maxLength_) {
        return nullptr;
      }
      stack_.push_back(std::move(m));
      if (at_ == text_.size()) break;
      if (text_[at_] != '_') return nullptr;
      ++at_;
    }
    if (stack_.size() == 1) return std::move(stack_[0].term);
    return fresh(TermType::System, stack_.takeFrom(0));
  }

 private:
  // The character at the reading position; '\0' at the end, as the text is
  // read from a copy that ends in one (a NUL of the text is never read here:
  // primitives take it, and it is refused there).
  char peek() const { return text_.data()[at_]; }

  Built member() {
    DepthBound bound;
    int equations = 0;
    const size_t base = stack_.size();
    for (;;) {
      Built side = level(bound);
      if (!side.term) return {};
      settle(*side.term);
      stack_.push_back(std::move(side));
      if (peek() != '=') break;
      ++at_;
      bound.closeSegment();
      ++equations;
    }
    if (isTooDeep(bound, equations)) return {};
    // a=b=c is a=(b=c).
    Built right = stack_.take();
    while (stack_.size() > base) {
      Built left = stack_.take();
      const int height = 1 + std::max(left.height, right.height);
      right.term = node(TermType::Equation, left, right);
      right.height = height;
    }
    return right;
  }

  Built level(DepthBound& bound) {
    const size_t base = stack_.size();
    bool minus = false;
    if (peek() == '-') {
      ++at_;
      bound.closeSegment();
      minus = true;
    }
    int height = 0;
    for (;;) {
      Built item = product(bound);
      if (!item.term) return {};
      if (minus) item.term->_sign = -item.term->_sign;
      settle(*item.term);
      height = std::max(height, item.height);
      stack_.push_back(std::move(item));
      const char c = peek();
      if (c != '+' && c != '-') break;
      ++at_;
      bound.closeSegment();
      minus = c == '-';
    }
    // A single item stands for its sum, which the trivial pass would replace
    // by it: the sign the sum gets multiplies the item's.
    Built result;
    result.height = height + 1;
    const size_t count = stack_.size() - base;
    if (count == 1) {
      result.term = stack_.take().term;
    } else {
      result.term = fresh(TermType::Sum, stack_.takeFrom(base));
    }
    return result;
  }

  [[gnu::always_inline]] Built product(DepthBound& bound) {
    Built first = fraction(bound);
    if (!first.term || peek() != '*') return first;
    const size_t base = stack_.size();
    int height = first.height;
    settle(*first.term);
    stack_.push_back(std::move(first));
    while (peek() == '*') {
      ++at_;
      bound.closeSegment();
      Built factor = fraction(bound);
      if (!factor.term) return {};
      settle(*factor.term);
      height = std::max(height, factor.height);
      stack_.push_back(std::move(factor));
    }
    return {fresh(TermType::Product, stack_.takeFrom(base)), height + 1};
  }

  [[gnu::always_inline]] Built fraction(DepthBound& bound) {
    Built left = power(bound);
    while (left.term && peek() == '/') {
      ++at_;
      ++bound.segmentOps;
      Built right = power(bound);
      if (!right.term) return {};
      settle(*left.term);
      settle(*right.term);
      const int height = 1 + std::max(left.height, right.height);
      left.term = node(TermType::Fraction, left, right);
      left.height = height;
    }
    return left;
  }

  // One call of unary for the basis and every exponent: the reader recurses
  // once per bracket, so each inlined copy would widen every level's frame.
  [[gnu::always_inline]] Built power(DepthBound& bound) {
    const size_t base = stack_.size();
    for (;;) {
      Built item = unary(bound);
      if (!item.term) return {};
      if (peek() != '^') {
        if (stack_.size() == base) return item;
        // Most powers have one exponent: built at once.
        if (stack_.size() == base + 1) {
          Built basis = stack_.take();
          settle(*basis.term);
          settle(*item.term);
          const int height = 1 + std::max(basis.height, item.height);
          return {node(TermType::Power, basis, item), height};
        }
        stack_.push_back(std::move(item));
        break;
      }
      stack_.push_back(std::move(item));
      ++at_;
      ++bound.segmentOps;
    }
    // a^b^c is a^(b^c).
    Built right = stack_.take();
    while (stack_.size() > base) {
      Built left = stack_.take();
      settle(*left.term);
      settle(*right.term);
      const int height = 1 + std::max(left.height, right.height);
      right.term = node(TermType::Power, left, right);
      right.height = height;
    }
    return right;
  }

  [[gnu::always_inline]] Built unary(DepthBound& bound) {
    // Without functions the stack of them is not touched.
    const bool functions = peek() == '#';
    size_t base = 0;
    if (functions) [[unlikely]] {
      base = functions_.size();
      while (peek() == '#') {
        TermType type;
        if (at_ + 2 >= text_.size() || !functionName(text_[at_ + 1], text_[at_ + 2], &type)) {
          return {};
        }
        at_ += 3;
        ++bound.segmentOps;
        functions_.push_back(type);
      }
    }
    Built argument = atom(bound);
    if (!argument.term || !functions) return argument;
    // #sq#lnx is #sq(#ln(x)).
    while (functions_.size() > base) {
      settle(*argument.term);
      TermPtr* const only = &argument.term;
      TermList operand(std::make_move_iterator(only), std::make_move_iterator(only + 1));
      argument.term = fresh(functions_.back(), std::move(operand));
      functions_.pop_back();
      ++argument.height;
    }
    return argument;
  }

  [[gnu::always_inline]] Built atom(DepthBound& bound) {
    if (peek() != '(') return primitive();
    if (brackets_ >= kMaxBracketDepth) return {};
    ++at_;
    ++brackets_;
    DepthBound inner;
    Built group = level(inner);
    if (!group.term || peek() != ')') return {};
    ++at_;
    --brackets_;
    bound.segmentInner = std::max(bound.segmentInner, inner.depth() + 1);
    return group;
  }

  [[gnu::always_inline]] Built primitive() {
    const size_t start = at_;
    const char* const chars = text_.data();
    for (;; ++at_) {
      const auto c = static_cast<unsigned char>(chars[at_]);
      if (kEndsPrimitive[c] && (c != 0 || at_ == text_.size())) break;
    }
    if (at_ == start) return {};
    const std::string_view text(chars + start, at_ - start);
    const auto c0 = static_cast<unsigned char>(text[0]);
    if (isDigit(c0) || c0 == '.') return {number(text), 1};
    return variable(text);
  }

  // The value of digits, a point and digits, at most 15 in all: their
  // integer over a power of ten, both exact, is the nearest double, as the
  // general reading gives it. -1 for any other numeral.
  static double plainDecimal(std::string_view text) {
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (text.size() > 16) return -1;
    int64_t digits = 0;
    size_t point = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '.' && point == text.size() && i > 0 && i + 1 < text.size()) {
        point = i;
      } else if (isDigit(static_cast<unsigned char>(c))) {
        digits = digits * 10 + (c - '0');
      } else {
        return -1;
      }
    }
    if (point == text.size()) return -1;
    return static_cast<double>(digits) / kTens[text.size() - point - 1];
  }

  [[gnu::always_inline]] static TermPtr number(std::string_view text) {
    // Up to 15 digits the integer is the double exactly, and without a
    // leading zero its text is the number's own.
    if (text.size() <= 15 && (text[0] != '0' || text.size() == 1)) {
      int64_t value = 0;
      size_t i = 0;
      while (i < text.size() && isDigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        ++i;
      }
      if (i == text.size()) {
        TermPtr t = fresh(TermType::Integer, text);
        t->_integer = value;
        return t;
      }
    }
    if (const double value = plainDecimal(text); value >= 0) return decimal(value, text);
    const Numeral n = numeralValue(text);
    if (n.length != text.size() || !(n.value < 1e18)) return nullptr;
    return Term::initDecimalByText(text);
  }

  // The number of a plain decimal numeral, as setNumber leaves a fresh node.
  static TermPtr decimal(double value, std::string_view text) {
    const auto integer = static_cast<int64_t>(value);
    const double fraction = value - static_cast<double>(integer);
    const double tolerance = std::max(1e-15, 1e-11 * std::min(1.0, value));
    if (fraction <= tolerance || 1 - fraction <= tolerance) {
      // Integral after all: setNumber gives it its integer's text.
      TermPtr t = fresh(TermType::Decimal);
      const std::string kept(text);
      t->setNumber(value, &kept, true);
      return t;
    }
    TermPtr t = fresh(TermType::Decimal, text);
    t->_integer = integer;
    t->_fraction = fraction;
    return t;
  }

  // A letter, an optional letter or digit as index, then only primes; the
  // constants and the placeholder take no index.
  [[gnu::always_inline]] static Built variable(std::string_view text) {
    const utf8::Unit first = characterAt(text, 0);
    if (!isLetter(first.codePoint)) return {};
    size_t end = first.size;
    std::string_view index;
    if (end < text.size() && text[end] != '\'') {
      const utf8::Unit second = characterAt(text, end);
      if (!isLetter(second.codePoint) && !isDigit(second.codePoint)) return {};
      index = text.substr(end, second.size);
      end += second.size;
      if (first.codePoint == U'π' || first.codePoint == 'e' || first.codePoint == U'▯') return {};
    }
    for (size_t i = end; i < text.size(); ++i) {
      if (text[i] != '\'') return {};
    }
    TermPtr t = variableNamed(std::string_view(text.data(), first.size));
    t->_derivation = static_cast<int32_t>(text.size() - end);
    if (index.empty()) return {std::move(t), 1};
    TermList operands(1);
    operands[0] = variableNamed(index);
    t->_operands.swap(operands);
    return {std::move(t), 2};
  }

  std::string_view text_;
  size_t maxLength_;  // characters per member
  size_t at_ = 0;
  int brackets_ = 0;                  // open brackets around the reading position
  BuiltStack& stack_;                 // items, factors, sides and members being gathered
  std::vector<TermType>& functions_;  // functions waiting for their argument
};

}  // namespace

TermPtr readDirect(std::string_view text, int maxLength) {
  // Kept from text to text, so that they need not grow again.
  thread_local BuiltStack stack;
  thread_local std::vector<TermType> functions;
  thread_local std::string copy;
  stack.resize(0);
  functions.clear();
  copy.assign(text);  // ends in '\0'
  TermPtr term = DirectReader(copy, maxLength, stack, functions).read();
  stack.resize(0);
  return term;
}

}  // namespace quillo::reader
