// Spoken labels of formulas. The words are formats of the texts ("%@ squared"), so that
// each language keeps its own word order. A picture groups by its shape (a fraction bar, a
// root's roof, a raised exponent); read out in a line, those groups need words of their own,
// and a group whose end no word marks is closed by a pause (a comma) when more follows.
#include "render/speech.h"

#include <optional>
#include <string_view>
#include <vector>

#include "engine/term/term.h"
#include "render/html.h"
#include "render/layout.h"
#include "storage/texts.h"

namespace quillo {

namespace {

// A part read so far; `open` when it ends in a group that a following word would seem to
// belong to ("the square root of x" before "plus 1").
struct Spoken {
  std::string text;
  bool open = false;
};

bool startsWithNumber(const Term& t) {
  if (t.isNumber()) return true;
  if ((t.isProduct() || t.isPower()) && !t.isEmpty()) return startsWithNumber(*t.first());
  return false;
}

// Said as one word or number: nothing inside it needs grouping.
bool isAtom(const Term& t) {
  return (t.isNumber() || t.isVariable()) && t.isPlus();
}

// What only a text with links or markup holds.
constexpr char kMarks[] = {'<', '&', kLinkStart, '\0'};

// Simple fractions are said as ordinals: "one half", "3 quarters".
constexpr int64_t kOrdinalDenominators = 10;
constexpr int64_t kOrdinalNumerators = 9;

class Speaker {
 public:
  explicit Speaker(const RenderContext& ctx) : ctx_(ctx) {}

  // Every picture of a page asks for its words: the plain lookup first, the one that strips
  // link marks and markup only for a text that has some (a phrase of the lexicon).
  std::string word(std::string_view key) const {
    std::string text = ctx_.texts.getText(key, true);
    if (text.find_first_of(kMarks) != std::string::npos) return ctx_.texts.getText(key);
    return text;
  }

  // A format filled in; it leaves a group open when its last value ends it ("the square
  // root of %@"), not when words of its own close it ("%@ squared", "Klammer auf %@ Klammer
  // zu"). An open value before words of the format gets its pause.
  Spoken format(std::string_view key, const std::vector<Spoken>& values) const {
    const std::string text = word(key);
    std::vector<std::string> filled;
    std::vector<std::string_view> views;
    filled.reserve(values.size());
    size_t at = 0;
    for (const Spoken& v : values) {
      at = text.find("%@", at);
      const bool wordsFollow =
          at != std::string::npos && text.find_first_not_of(' ', at + 2) != std::string::npos;
      if (at != std::string::npos) at += 2;
      filled.push_back(v.open && wordsFollow ? v.text + "," : v.text);
    }
    for (const std::string& f : filled) views.push_back(f);
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    return {HTML::fill(text, views), trimmed.ends_with("%@")};
  }

  std::string fill(std::string_view key, std::string_view a) const {
    return HTML::fill(word(key), {a});
  }
  std::string fill(std::string_view key, std::string_view a, std::string_view b) const {
    return HTML::fill(word(key), {a, b});
  }

  // The format's words without its value: "the square root of" of "the square root of %@".
  std::string bare(std::string_view key) const {
    std::string text = HTML::fill(word(key), {});
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    const size_t end = text.find_last_not_of(' ');
    return text.substr(start, end - start + 1);
  }

  // a, then the joining word, then b; an open a is closed by a pause first.
  // Appends to a, so that a long sum is read in linear time.
  static Spoken join(Spoken a, std::string_view joiner, const Spoken& b) {
    Spoken out = std::move(a);
    if (out.open) out.text += ',';
    if (!joiner.empty()) {
      out.text += ' ';
      out.text += joiner;
    }
    out.text += ' ';
    out.text += b.text;
    out.open = b.open;
    return out;
  }

  Spoken quantity(const Spoken& s) const { return format("SPEECH_QUANTITY", {s}); }

  // The term as an operand of `parent` (the first one when `first`).
  Spoken speak(const Term& t, const Term* parent, bool first) const {
    const Term::Brackets brackets = t.genBrackets(parent, first, false);
    Spoken s = body(t);
    if (brackets.inner) s = quantity(s);
    // In a sum the sign of a later summand is its joining word.
    if (t.isMinus() && !(parent && parent->isSum() && !first)) {
      s.text = word("SPEECH_MINUS") + " " + s.text;
    }
    if (brackets.outer) s = quantity(s);
    if (!t.isFunction() && t._derivation > 0) s.text = primes(s.text, t._derivation);
    return s;
  }

  // A part of a fraction, an exponent or a function's argument: a group of its own unless
  // it is said as one word.
  Spoken group(const Term& t, const Term& parent, bool first) const {
    Spoken s = speak(t, &parent, first);
    const Term::Brackets brackets = t.genBrackets(&parent, first, false);
    if (brackets.outer || brackets.inner) return s;
    if (t.isSum() || t.isEquation() || (t.isFraction() && !ordinal(t)) ||
        (t.isMinus() && !t.isNumber() && !t.isVariable())) {
      return quantity(s);
    }
    return s;
  }

  std::string primes(const std::string& name, int32_t count) const {
    if (count == 1) return fill("SPEECH_PRIME", name);
    if (count == 2) return fill("SPEECH_PRIME_2", name);
    return fill("SPEECH_PRIMES", name, std::to_string(count));
  }

  std::string variable(const Term& t) const {
    if (t.isWildcard()) return word("SPEECH_PLACEHOLDER");
    if (t.isPi()) return word("SPEECH_PI");
    if (t.isEmpty()) return t._variable;
    return fill("SPEECH_SUB", t._variable, t.first()->_variable);
  }

  // "one half", "3 quarters"; none for another fraction.
  std::optional<std::string> ordinal(const Term& t) const {
    if (t.opCount() != 2) return std::nullopt;
    const Term& z = *t.zaehler();
    const Term& n = *t.nenner();
    if (!z.isInteger() || !z.isPlus() || !n.isInteger() || !n.isPlus()) return std::nullopt;
    if (z._integer < 1 || z._integer > kOrdinalNumerators) return std::nullopt;
    if (n._integer < 2 || n._integer > kOrdinalDenominators) return std::nullopt;
    const std::string key = "SPEECH_FRACTION_" + std::to_string(n._integer);
    if (z._integer == 1) return word(key + "_ONE");
    return fill(key + "_MANY", std::to_string(z._integer));
  }

  Spoken joinAll(const Term& t, std::string_view joiner, bool skipWildcards = false) const {
    Spoken out;
    bool any = false;
    for (int i = 0; i < t.opCount(); ++i) {
      const Term& o = *t.op(i);
      if (skipWildcards && o.isWildcard()) continue;
      const Spoken s = speak(o, &t, true);
      out = any ? join(std::move(out), joiner, s) : s;
      any = true;
    }
    return out;
  }

  Spoken sum(const Term& t) const {
    Spoken out;
    for (int i = 0; i < t.opCount(); ++i) {
      const Term& o = *t.op(i);
      const Spoken s = speak(o, &t, i == 0);
      out = i == 0 ? s : join(std::move(out), word(o.isPlus() ? "SPEECH_PLUS" : "SPEECH_MINUS"), s);
    }
    return out;
  }

  Spoken product(const Term& t) const {
    Spoken out;
    for (int i = 0; i < t.opCount(); ++i) {
      const Term& o = *t.op(i);
      const Spoken s = speak(o, &t, i == 0);
      if (i == 0) {
        out = s;
        continue;
      }
      // Said as it is drawn: "2 x", but "2 times 3", "x times the quantity …" and
      // "3 times the square root of x".
      const Term& before = *t.op(i - 1);
      const bool times = o.isMinus() || startsWithNumber(o) || before.isFraction() ||
                         o.isFraction() || o.isFunc() || o.genBrackets(&t, false, false).outer ||
                         out.open;
      out = join(std::move(out), times ? word("SPEECH_TIMES") : "", s);
    }
    return out;
  }

  Spoken fraction(const Term& t) const {
    if (t.opCount() < 2) return {};
    if (const std::optional<std::string> o = ordinal(t)) return {*o, false};
    return join(group(*t.zaehler(), t, true), word("SPEECH_OVER"), group(*t.nenner(), t, false));
  }

  Spoken power(const Term& t) const {
    if (t.opCount() < 2) return {};
    const Spoken base = group(*t.basis(), t, true);
    const Term& e = *t.exponent();
    if (e.isInteger() && e.isPlus() && (e._integer == 2 || e._integer == 3)) {
      return format(e._integer == 2 ? "SPEECH_SQUARED" : "SPEECH_CUBED", {base});
    }
    return format("SPEECH_POWER", {base, group(e, t, false)});
  }

  Spoken function(const Term& t, std::string_view key) const {
    if (t.isEmpty()) return {bare(key), false};
    const Term& a = *t.first();
    // Under a root's roof the argument ends where the pause comes; the other functions
    // hold their argument in brackets.
    const Spoken arg = speak(a, &t, true);
    if (t.isSqrt() || isAtom(a)) return format(key, {arg});
    return format(key, {quantity(arg)});
  }

  Spoken body(const Term& t) const {
    switch (t._type) {
      case TermType::Integer:
      case TermType::Decimal:
        return {genNumberText(t, ctx_.decimals), false};
      case TermType::Variable:
        return {variable(t), false};
      case TermType::Sum:
        return sum(t);
      case TermType::Product:
        return product(t);
      case TermType::Fraction:
        return fraction(t);
      case TermType::Power:
        return power(t);
      case TermType::Sqrt:
        return function(t, "SPEECH_SQRT");
      case TermType::Ln:
        return function(t, "SPEECH_LN");
      case TermType::Lg:
        return function(t, "SPEECH_LG");
      case TermType::Sin:
        return function(t, "SPEECH_SIN");
      case TermType::Cos:
        return function(t, "SPEECH_COS");
      case TermType::Tan:
        return function(t, "SPEECH_TAN");
      case TermType::Equation:
        return joinAll(t, word("SPEECH_EQUALS"));
      case TermType::CalcSequence:
        return joinAll(t, word("SPEECH_EQUALS"), true);
      case TermType::Sequence:
        return joinAll(t, word("SPEECH_GIVES"));
      case TermType::Listing:
        return joinAll(t, "");
      case TermType::System: {
        std::string out;
        for (int i = 0; i < t.opCount(); ++i) {
          if (i > 0) out += "; ";
          out += speak(*t.op(i), &t, true).text;
        }
        return {out, false};
      }
      case TermType::Function: {
        // "y of x equals …", as the picture writes y(x) = …
        std::string name = t._derivation > 0 ? primes("y", t._derivation) : "y";
        if (t._variable != "y") name = fill("SPEECH_FUNCTION", name, ctx_.unknown);
        if (t.isEmpty()) return {name, false};
        return join({name, false}, word("SPEECH_EQUALS"), speak(*t.first(), &t, true));
      }
      case TermType::Derivation:
        if (t.isEmpty()) return {};
        // The picture's brackets show what the prime applies to; the words say it.
        return format("SPEECH_DERIVATIVE", {speak(*t.first(), nullptr, true)});
      case TermType::BracketOpen:
      case TermType::BracketClose:
      case TermType::Expression:
      case TermType::Subtraction:
        return {};
    }
    return {};
  }

 private:
  const RenderContext& ctx_;
};

}  // namespace

std::string spokenTerm(const Term& term, const RenderContext& ctx) {
  return Speaker(ctx).speak(term, nullptr, true).text;
}

std::string spokenToken(const Term& token, const RenderContext& ctx) {
  const Speaker s(ctx);
  switch (token._type) {
    case TermType::Integer:
    case TermType::Decimal:
      return token._variable;
    case TermType::Variable: {
      const std::string name = s.variable(token);
      return token._derivation > 0 ? s.primes(name, token._derivation) : name;
    }
    case TermType::BracketOpen:
      return s.word("SPEECH_BRACKET_OPEN");
    case TermType::BracketClose:
      return s.word("SPEECH_BRACKET_CLOSE");
    case TermType::Sum:
      return s.word("SPEECH_PLUS");
    case TermType::Subtraction:
      return s.word("SPEECH_MINUS");
    case TermType::Product:
      return s.word("SPEECH_TIMES");
    case TermType::Fraction:
      return s.word("SPEECH_OVER");
    case TermType::Equation:
      return s.word("SPEECH_EQUALS");
    case TermType::Power:
      return s.bare("SPEECH_POWER");
    case TermType::Sqrt:
      return s.bare("SPEECH_SQRT");
    case TermType::Ln:
      return s.bare("SPEECH_LN");
    case TermType::Lg:
      return s.bare("SPEECH_LG");
    case TermType::Sin:
      return s.bare("SPEECH_SIN");
    case TermType::Cos:
      return s.bare("SPEECH_COS");
    case TermType::Tan:
      return s.bare("SPEECH_TAN");
    case TermType::Sequence:
    case TermType::Listing:
    case TermType::CalcSequence:
    case TermType::System:
    case TermType::Function:
    case TermType::Expression:
    case TermType::Derivation:
      return spokenTerm(token, ctx);
  }
  return {};
}

std::string spokenCursor(int cursor, int tokens, const Term* before, const RenderContext& ctx) {
  const Speaker s(ctx);
  if (cursor <= 0 || tokens == 0 || !before) return s.word("SPEECH_CURSOR_START");
  if (cursor >= tokens) return s.fill("SPEECH_CURSOR_END", spokenToken(*before, ctx));
  return s.fill("SPEECH_CURSOR_AFTER", spokenToken(*before, ctx));
}

}  // namespace quillo
