// Reading the one-line term text: tokenising into a flat list, then resolving
// the list level by level in a fixed order of operator passes.
#include <algorithm>

#include "base/text_utils.h"
#include "base/utf8.h"
#include "engine/term/numeral.h"
#include "engine/term/reader_internal.h"

namespace quillo {

using reader::Lexeme;

namespace {

bool isDelimiter(char c) {
  switch (c) {
    case '=':
    case ',':
    case '(':
    case ')':
    case '#':
    case '+':
    case '-':
    case '*':
    case '/':
    case '^':
      return true;
    default:
      return false;
  }
}

// Malformed UTF-8 reads as one U+FFFD unit per broken sequence, so a stray
// lead byte never swallows the delimiter after it.
// ASCII, nearly every byte of a term text, is one character of one byte.
bool isAscii(char c) {
  return static_cast<unsigned char>(c) < 0x80;
}

size_t nextCharacter(std::string_view s, size_t at) {
  if (at < s.size() && isAscii(s[at])) return at + 1;
  return at + std::max<size_t>(1, utf8::decodeAt(s, at).size);
}

int countCharacters(std::string_view s) {
  for (char c : s) {
    if (!isAscii(c)) return static_cast<int>(utf8::length(s));
  }
  return static_cast<int>(s.size());
}

char32_t decodeAt(std::string_view s, size_t at) {
  if (at < s.size() && isAscii(s[at])) return static_cast<unsigned char>(s[at]);
  return utf8::decodeAt(s, at).codePoint;
}

// Position (in characters) of the first malformed sequence, or -1.
int firstMalformed(std::string_view s) {
  int position = 0;
  for (size_t i = 0; i < s.size(); ++position) {
    if (isAscii(s[i])) {
      ++i;
      continue;
    }
    const utf8::Unit u = utf8::decodeAt(s, i);
    if (u.codePoint == utf8::kReplacement && s.substr(i, u.size) != "\xEF\xBF\xBD") return position;
    i += std::max<size_t>(1, u.size);
  }
  return -1;
}

TermType operatorType(char c) {
  switch (c) {
    case '(':
      return TermType::BracketOpen;
    case ')':
      return TermType::BracketClose;
    case '*':
      return TermType::Product;
    case '+':
      return TermType::Sum;
    case ',':
      return TermType::Sequence;
    case '-':
      return TermType::Subtraction;
    case '/':
      return TermType::Fraction;
    case '=':
      return TermType::Equation;
    default:
      return TermType::Power;
  }
}

bool functionType(std::string_view name, TermType* type) {
  // Every type that is no function has the empty word.
  if (name.empty()) return false;
#define QUILLO_TERM_FUNCTION(tname, code, predicate, word) \
  if (name == word) {                                      \
    *type = TermType::tname;                               \
    return true;                                           \
  }
  QUILLO_TERM_TYPES(QUILLO_TERM_FUNCTION)
#undef QUILLO_TERM_FUNCTION
  return false;
}

bool isFunctionToken(const Term& t) {
  return t.isFunc() && t.isEmpty();
}

using reader::isDigit;
using reader::isLetter;

// The strict reading refuses primitives the writer never writes.
std::string checkPrimitive(std::string_view text, int position) {
  auto at = [position](int offset) {
    return " at character " + std::to_string(position + offset + 1);
  };
  int offset = 0;
  for (size_t i = 0; i < text.size(); i = nextCharacter(text, i), ++offset) {
    const char32_t c = decodeAt(text, i);
    if (c <= ' ' || c == 0x7F) return "unexpected space or control character" + at(offset);
  }
  const auto c0 = static_cast<unsigned char>(text[0]);
  if (isDigit(c0) || c0 == '.') {
    const Numeral n = numeralValue(text);
    if (n.length == 0) return "'" + std::string(text) + "'" + at(0) + " is not a number";
    if (n.length < text.size()) {
      return "'" + std::string(text) + "'" + at(0) +
             ": a number cannot be followed by other characters (write 2*x for 2 times x)";
    }
    if (!(n.value < 1e18)) return "the number" + at(0) + " is too large";
    return {};
  }
  const size_t prime = text.find('\'');
  const std::string_view name = text.substr(0, prime);
  if (name.empty()) return "the prime" + at(0) + " must follow a variable";
  int count = 0;
  size_t second = name.size();  // where the index character starts
  for (size_t i = 0; i < name.size(); i = nextCharacter(name, i), ++count) {
    const char32_t c = decodeAt(name, i);
    if (!(isLetter(c) || (count == 1 && isDigit(c)))) {
      return "the character '" + std::string(name.substr(i, nextCharacter(name, i) - i)) + "'" +
             at(count) + " cannot be used in a term";
    }
    if (count == 1) second = i;
  }
  if (count > 2) {
    return "'" + std::string(name) + "'" + at(0) +
           ": a variable is one letter with at most one index character (write a*b for a times b)";
  }
  // The primes end the primitive: what follows them would be dropped.
  if (prime != std::string_view::npos) {
    int column = count;
    for (size_t i = prime; i < text.size(); i = nextCharacter(text, i), ++column) {
      if (text[i] == '\'') continue;
      return "the character '" + std::string(text.substr(i, nextCharacter(text, i) - i)) + "'" +
             at(column) + " cannot follow a prime (write " + std::string(text.substr(0, i)) + "*" +
             std::string(text.substr(i)) + " for a product)";
    }
  }
  // π, e and ▯ mean what their name says; an index would be lost.
  const std::string_view first = name.substr(0, second);
  if (count == 2 && (first == "π" || first == "e" || first == "▯")) {
    const std::string product = std::string(first) + "*" + std::string(name.substr(second));
    return "'" + std::string(name) + "'" + at(0) + ": " + std::string(first) +
           (first == "▯" ? " is the placeholder" : " is a constant") +
           " and takes no index (write " + product + " for a product)";
  }
  return {};
}

// "1e-5" is cut at its sign, so the primitive is "1e". The reader keeps to
// unsigned exponents; the hint gives the number as it can be written.
std::string signedExponent(std::string_view text, std::string_view after, int position) {
  const auto c0 = static_cast<unsigned char>(text[0]);
  if (!(isDigit(c0) || c0 == '.') || (text.back() != 'e' && text.back() != 'E')) return {};
  if (numeralValue(text).length + 1 != text.size()) return {};
  if (after.size() < 2 || (after[0] != '-' && after[0] != '+') ||
      !isDigit(static_cast<unsigned char>(after[1]))) {
    return {};
  }
  size_t digits = 1;
  while (digits < after.size() && isDigit(static_cast<unsigned char>(after[digits]))) ++digits;
  const std::string numeral = std::string(text) + std::string(after.substr(0, digits));
  const double value = numeralValue(numeral).value;
  std::string full = value > 0 && value < 1e18 ? TextUtils::getDecimalString(value) : "";
  if (!full.empty() && full.back() == '.') full.pop_back();
  // Only a hint that means the same number (12 decimals may not be enough).
  if (full == "0" || numeralValue(full).value != value) full.clear();
  return "'" + numeral + "' at character " + std::to_string(position + 1) +
         ": an exponent with a sign cannot be read; write the number in full" +
         (full.empty() ? "" : ", as " + full);
}

// The function names in lower case; "#SQ" is a misspelt "#sq".
std::string unknownFunction(std::string_view name, int position) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  TermType type;
  const std::string shown =
      "'#" + std::string(name) + "' at character " + std::to_string(position + 1);
  if (functionType(lower, &type)) {
    return shown + ": function names are written in lower case (#" + lower + ")";
  }
  return shown + " is not a function (the functions are #sq, #ln, #lg, #si, #co and #ta)";
}

}  // namespace

namespace reader {

bool isOperandItem(const Term& t) {
  if (!t.isEmpty()) return true;
  switch (t._type) {
    case TermType::BracketOpen:
    case TermType::BracketClose:
    case TermType::Sequence:
    case TermType::Equation:
    case TermType::Function:
    case TermType::Sum:
    case TermType::Subtraction:
    case TermType::Product:
    case TermType::Fraction:
    case TermType::Power:
    case TermType::Sqrt:
    case TermType::Ln:
    case TermType::Lg:
    case TermType::Sin:
    case TermType::Cos:
    case TermType::Tan:
      return false;
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::System:
    case TermType::Expression:
    case TermType::Integer:
    case TermType::Decimal:
    case TermType::Variable:
    case TermType::Derivation:
      return true;
  }
  return true;
}

std::vector<Lexeme> lexMember(std::string_view member, int firstPosition, bool strict,
                              std::string* error) {
  std::vector<Lexeme> tokens;
  // No more tokens than characters.
  tokens.reserve(member.size() + 1);
  int position = firstPosition;
  size_t start = 0;
  auto primitive = [&](size_t end) {
    if (end <= start) return true;
    const std::string_view text = member.substr(start, end - start);
    if (strict) {
      std::string problem = signedExponent(text, member.substr(end), position);
      if (problem.empty()) problem = checkPrimitive(text, position);
      if (!problem.empty()) {
        *error = std::move(problem);
        return false;
      }
    }
    tokens.push_back({Term::extractPrimitive(text), position, text});
    position += countCharacters(text);
    return true;
  };
  size_t i = 0;
  while (i < member.size()) {
    const char c = member[i];
    if (!isDelimiter(c)) {
      i = nextCharacter(member, i);
      continue;
    }
    if (!primitive(i)) return tokens;
    if (c == '#') {
      size_t name = i + 1;
      int got = 0;
      while (got < 2 && name < member.size()) {
        name = nextCharacter(member, name);
        ++got;
      }
      TermType type;
      const std::string_view letters = member.substr(i + 1, name - i - 1);
      if (got == 2 && functionType(letters, &type)) {
        tokens.push_back({Term::initEmpty(type), position, {}});
      } else if (strict && got < 2) {
        *error = "'#' at character " + std::to_string(position + 1) +
                 " needs a two-letter function name after it";
        return tokens;
      } else if (strict) {
        // The lenient reading skips an unknown name, which would drop it.
        *error = unknownFunction(letters, position);
        return tokens;
      }
      position += 1 + got;
      i = name;
    } else {
      tokens.push_back({Term::initEmpty(operatorType(c)), position, {}});
      ++position;
      ++i;
    }
    start = i;
  }
  primitive(member.size());
  return tokens;
}

}  // namespace reader

TermPtr Term::extractPrimitive(std::string_view text) {
  if (!text.empty() && (isDigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) {
    return initDecimalByText(text);
  }
  TermPtr t = initEmpty(TermType::Variable, 1);
  std::string_view name = text;
  const size_t prime = text.find('\'');
  if (prime != std::string_view::npos) {
    name = text.substr(0, prime);
    t->_derivation = countCharacters(text.substr(prime));
  }
  if (name.empty()) {
    t->setVariableName({});
    return t;
  }
  const size_t second = nextCharacter(name, 0);
  t->setVariableName(std::string(name.substr(0, second)));
  if (second < name.size()) {
    t->_operands.push_back(
        initVariable(std::string(name.substr(second, nextCharacter(name, second) - second)), 1));
  }
  return t;
}

TermPtr Term::textToExpression(std::string_view text) {
  TermPtr list = initEmpty(TermType::Expression);
  for (Lexeme& l : reader::lexMember(text, 0, false, nullptr)) {
    list->_operands.push_back(std::move(l.term));
  }
  return list;
}

namespace {

using reader::isOperandItem;

// The passes rewrite the list in place: each keeps a write position that
// never overtakes the read position, so no pass allocates a new list.

// (a) Each "(" with its matching ")" and everything between becomes one group.
// An unmatched "(" becomes an empty group; a stray ")" stays a token.
void resolveBrackets(TermList& items) {
  std::vector<size_t> open;  // write positions of unmatched "(" tokens
  size_t w = 0;
  for (size_t r = 0; r < items.size(); ++r) {
    TermPtr t = std::move(items[r]);
    if (t->isBracketOpen()) {
      open.push_back(w);
    } else if (t->isBracketClose() && !open.empty()) {
      const size_t at = open.back();
      open.pop_back();
      TermPtr group = Term::initEmpty(TermType::Expression);
      group->_operands.assign(std::make_move_iterator(items.begin() + static_cast<long>(at) + 1),
                              std::make_move_iterator(items.begin() + static_cast<long>(w)));
      w = at;
      t = std::move(group);
    }
    items[w++] = std::move(t);
  }
  items.resize(w);
  for (size_t at : open) items[at] = Term::initEmpty(TermType::Expression);
}

// Right-to-left passes write from the end; what is left before the write
// position afterwards is moved-from and cut off.
void cutFront(TermList& items, size_t w) {
  items.erase(items.begin(), items.begin() + static_cast<long>(w));
}

// (b) A function token takes the item after it as its argument. Working from
// the right lets a function take an argument that is itself a function.
void resolveFunctions(TermList& items) {
  const size_t n = items.size();
  size_t w = n;
  for (size_t r = n; r-- > 0;) {
    TermPtr t = std::move(items[r]);
    if (isFunctionToken(*t) && w < n && isOperandItem(*items[w])) {
      t->_operands.push_back(std::move(items[w++]));
    }
    items[--w] = std::move(t);
  }
  cutFront(items, w);
}

// (c) a^b^c is a^(b^c).
void resolvePowers(TermList& items) {
  const size_t n = items.size();
  size_t w = n;
  for (size_t r = n; r-- > 0;) {
    TermPtr t = std::move(items[r]);
    if (t->isPower() && t->isEmpty() && r > 0 && isOperandItem(*items[r - 1]) && w < n &&
        isOperandItem(*items[w])) {
      t->_operands.reserve(2);
      t->_operands.push_back(std::move(items[--r]));
      t->_operands.push_back(std::move(items[w++]));
    }
    items[--w] = std::move(t);
  }
  cutFront(items, w);
}

// (d) a/b/c is (a/b)/c; (e) a*b*c is one product of three factors.
void resolveLeftToRight(TermList& items, TermType type) {
  size_t w = 0;
  bool lastIsBuiltProduct = false;
  for (size_t r = 0; r < items.size(); ++r) {
    TermPtr t = std::move(items[r]);
    if (t->_type == type && t->isEmpty() && w > 0 && isOperandItem(*items[w - 1]) &&
        r + 1 < items.size() && isOperandItem(*items[r + 1])) {
      TermPtr after = std::move(items[++r]);
      if (type == TermType::Product && lastIsBuiltProduct) {
        items[w - 1]->_operands.push_back(std::move(after));
      } else {
        t->_operands.reserve(2);
        t->_operands.push_back(std::move(items[w - 1]));
        t->_operands.push_back(std::move(after));
        items[w - 1] = std::move(t);
      }
      lastIsBuiltProduct = type == TermType::Product;
      continue;
    }
    lastIsBuiltProduct = false;
    items[w++] = std::move(t);
  }
  items.resize(w);
}

// (f) "+" tokens go; "-" gives the next item the sign -1.
void resolveSigns(TermList& items) {
  size_t w = 0;
  for (size_t r = 0; r < items.size(); ++r) {
    TermPtr t = std::move(items[r]);
    if (t->isEmpty() && t->isSum()) continue;
    if (t->isEmpty() && t->isSubtraction()) {
      if (r + 1 < items.size()) items[r + 1]->_sign = -1;
      continue;
    }
    items[w++] = std::move(t);
  }
  items.resize(w);
}

}  // namespace

void Term::resolveLevel() {
  if (isExpression()) {
    const auto equals = std::find_if(_operands.begin(), _operands.end(), [](const TermPtr& t) {
      return t->isEquation() && t->isEmpty();
    });
    if (equals != _operands.end()) {
      TermPtr leftSide = initEmpty(TermType::Expression);
      TermPtr rightSide = initEmpty(TermType::Expression);
      leftSide->_operands.assign(std::make_move_iterator(_operands.begin()),
                                 std::make_move_iterator(equals));
      rightSide->_operands.assign(std::make_move_iterator(equals + 1),
                                  std::make_move_iterator(_operands.end()));
      _operands.clear();
      _operands.push_back(std::move(leftSide));
      _operands.push_back(std::move(rightSide));
      _type = TermType::Equation;
    } else {
      // A pass acts on its own tokens only; one look at the level tells which it has.
      bool brackets = false, functions = false, powers = false, fractions = false, products = false,
           signs = false;
      for (const TermPtr& t : _operands) {
        if (!t->isEmpty()) continue;
        brackets = brackets || t->isBracketOpen() || t->isBracketClose();
        functions = functions || t->isFunc();
        powers = powers || t->isPower();
        fractions = fractions || t->isFraction();
        products = products || t->isProduct();
        signs = signs || t->isSum() || t->isSubtraction();
      }
      if (brackets) resolveBrackets(_operands);
      if (functions) resolveFunctions(_operands);
      if (powers) resolvePowers(_operands);
      if (fractions) resolveLeftToRight(_operands, TermType::Fraction);
      if (products) resolveLeftToRight(_operands, TermType::Product);
      if (signs) resolveSigns(_operands);
      _type = TermType::Sum;
    }
    _vars.reset();
    _sort.reset();
  }
}

Term& Term::expressionToTerm() {
  // Level by level from a list of its own: an input line can nest as deeply
  // as it is long, which recursion could not follow. It has no depth limit
  // of its own either; its member, with the system that will hold it, is
  // cut to the bound of the text.
  constexpr int32_t kLevels = kMaxTermDepth - 1;
  std::vector<std::pair<Term*, int32_t>> pending{{this, 1}};
  while (!pending.empty()) {
    const auto [t, level] = pending.back();
    pending.pop_back();
    t->resolveLevel();
    if (level == kLevels) {
      t->limitDepth(1);
      continue;
    }
    for (const TermPtr& o : t->_operands) pending.emplace_back(o.get(), level + 1);
  }
  return *this;
}

namespace reader {

bool writesTooDeep(Term& term, int height) {
  // A level of the tree writes at most two brackets around it: (-(a+b))*c.
  if (2 * (height >= 0 ? height : term.depth()) <= kMaxBracketDepth) return false;
  int depth = 0;
  for (const char c : term.termToText()) {
    if (c == '(' && ++depth > kMaxBracketDepth) return true;
    if (c == ')') --depth;
  }
  return false;
}

ReadResult readByPasses(std::string_view text, int maxLength) {
  ReadResult result;
  if (std::count(text.begin(), text.end(), '_') >= reader::kMaxMembers) {
    result.error = "the system has more than " + std::to_string(reader::kMaxMembers) + " members";
    return result;
  }
  if (const int bad = firstMalformed(text); bad >= 0) {
    result.error = "the text is not valid UTF-8 at character " + std::to_string(bad + 1);
    return result;
  }
  TermPtr system = Term::initEmpty(TermType::System);
  int position = 0;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(text.find('_', start), text.size());
    const std::string_view member = text.substr(start, end - start);
    std::string error;
    if (countCharacters(member) > maxLength) {
      result.error = (end < text.size() || start > 0 ? "a member is longer than "
                                                     : "the text is longer than ") +
                     std::to_string(maxLength) + " characters";
      return result;
    }
    std::vector<Lexeme> tokens = reader::lexMember(member, position, true, &error);
    const int endPosition = position + countCharacters(member);
    if (error.empty() && tokens.empty()) {
      // An empty member would be written as nothing, which cannot be read back.
      if (text.empty()) {
        error = "the text is empty";
      } else if (end < text.size()) {
        error = "the system has an empty member before '_' at character " +
                std::to_string(endPosition + 1);
      } else {
        error = "the system has an empty member after '_' at character " + std::to_string(position);
      }
    }
    if (error.empty()) error = reader::checkTokens(tokens, endPosition);
    if (!error.empty()) {
      result.error = std::move(error);
      return result;
    }
    TermPtr expression = Term::initEmpty(TermType::Expression);
    expression->_operands.reserve(tokens.size());
    for (Lexeme& l : tokens) expression->_operands.push_back(std::move(l.term));
    expression->expressionToTerm();
    system->_operands.push_back(std::move(expression));
    if (end >= text.size()) break;
    position = endPosition + 1;
    start = end + 1;
  }
  system->transformTermTrivial();
  if (text.size() > static_cast<size_t>(kMaxBracketDepth / 2) && writesTooDeep(*system)) {
    result.error = "written, the brackets would be nested deeper than " +
                   std::to_string(kMaxBracketDepth) + " levels";
    return result;
  }
  result.term = std::move(system);
  return result;
}

}  // namespace reader

namespace {

ReadResult readWithin(std::string_view text, int maxLength) {
  ReadResult result;
  result.term = reader::readDirect(text, maxLength);
  if (!result.term) result = reader::readByPasses(text, maxLength);
  return result;
}

}  // namespace

ReadResult Term::readText(std::string_view text) {
  return readWithin(text, reader::kMaxTextLength);
}

TermPtr Term::textToTerm(std::string_view text) {
  return readText(text).term;
}

ReadResult Term::readSignedText(std::string_view text,
                                std::unordered_set<std::string>* duplicates) {
  ReadResult result;
  const size_t cut = text.find("__");
  const std::string_view termText = text.substr(0, cut);
  if (termText.empty()) {
    result.error = "the signed text has no term before \"__\"";
    return result;
  }
  if (cut == std::string_view::npos) {
    result.error = "the signed text has no check number";
    return result;
  }
  const std::string_view number = text.substr(cut + 2);
  if (number.find("__") != std::string_view::npos) {
    result.error = "the signed text has more than one \"__\"";
    return result;
  }
  const std::string expected = checkNumber(termText);
  // Only what the writer wrote may be longer than a typed text.
  ReadResult read =
      readWithin(termText, number == expected ? reader::kMaxWrittenLength : reader::kMaxTextLength);
  if (!read) return read;
  if (number != expected) {
    result.error = "the check number does not match the term text";
    return result;
  }
  if (duplicates) {
    if (!duplicates->insert(expected).second) {
      result.error = "the term was already read (same check number)";
      return result;
    }
  }
  return read;
}

TermPtr Term::signedTextToTerm(std::string_view text, std::unordered_set<std::string>* duplicates) {
  return readSignedText(text, duplicates).term;
}

}  // namespace quillo
