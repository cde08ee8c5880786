// A generator of school terms in the reader's syntax for randomised tests:
// sums, products, fractions, powers with integer and simple fractional
// exponents, square roots and logarithms over one to three variables (now
// and then an indexed or primed one), small integer coefficients, now and
// then a decimal, e or π, nesting depth 1 to 4. The same seed gives the same terms on
// every platform.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/random.h"

namespace quillo::testing {

class SchoolTerms {
 public:
  explicit SchoolTerms(uint32_t seed) : random_(seed) {}

  // A new term; its variables are chosen afresh each time.
  std::string next() {
    chooseVariables();
    // Depth 1 once in ten; 2, 3 and 4 alike.
    const int64_t roll = random_.below(10);
    return term(roll == 0 ? 1 : 2 + static_cast<int>(roll % 3));
  }

 private:
  // A term of at most that depth; depth 1 is a number, a variable or a
  // monomial such as 3*x^2.
  std::string term(int depth) {
    if (depth <= 1) return leaf();
    switch (random_.below(12)) {
      case 0:
      case 1:
      case 2:
        return sum(depth);
      case 3:
      case 4:
        return product(depth);
      case 5:
      case 6:
        return fraction(depth);
      case 7:
      case 8:
        return power(depth);
      case 9:
        return "#sq(" + term(depth - 1) + ")";
      case 10:
        return (chance(2) ? "#ln(" : "#lg(") + term(depth - 1) + ")";
      default:
        return pattern();
    }
  }

  // 3+x-2*y, with 2 to 4 summands.
  std::string sum(int depth) {
    const int n = 2 + static_cast<int>(random_.below(3));
    std::string s = chance(6) ? "-" + factor(depth - 1) : term(depth - 1);
    for (int i = 1; i < n; ++i) s += (chance(2) ? "-" : "+") + factor(depth - 1);
    return s;
  }

  // 2*x*(x+1), with 2 or 3 factors.
  std::string product(int depth) {
    const int n = 2 + static_cast<int>(random_.below(2));
    std::string s = factor(depth - 1);
    for (int i = 1; i < n; ++i) s += "*" + factor(depth - 1);
    return s;
  }

  std::string fraction(int depth) { return factor(depth - 1) + "/" + factor(depth - 1); }

  // (x+1)^2, x^(-1), (2*x)^(1/2), y^(3/2).
  std::string power(int depth) {
    static constexpr std::array<const char*, 16> kExponents = {
        "2",     "2",     "3",     "4",     "(-1)",  "(-2)",   "(-3)",  "0",
        "(1/2)", "(1/2)", "(1/3)", "(2/3)", "(3/2)", "(-1/2)", "(3/4)", "(5/2)"};
    std::string base = factor(depth - 1);
    return base + "^" + kExponents[random_.below(kExponents.size())];
  }

  // A term that may stand as a factor, in brackets unless it is a leaf or a
  // function.
  std::string factor(int depth) {
    std::string t = term(depth);
    if (!isAtom(t)) t = "(" + t + ")";
    return chance(10) ? "(-" + t + ")" : t;
  }

  // Shapes of exercises, in the variables of the term.
  std::string pattern() {
    const std::string a = variable();
    const std::string b = variable();
    const std::string k = std::to_string(1 + random_.below(5));
    switch (random_.below(22)) {
      case 16:
        return "#ln(e^" + a + ")+10^#lg(" + b + ")";
      case 17:
        return k + "/(" + a + "-" + a + ")";
      case 18:
        return a + "^2-" + b + "^2";
      case 19:
        return "(" + a + "+" + b + ")^3";
      case 20:
        return "(" + a + "*" + b + ")/(" + b + "*" + a + "^" + k + ")";
      case 21:
        return "0*(" + a + "/(" + b + "-" + b + "))";
      case 10:
        return k + "*" + a + "+" + k + "*" + b;
      case 11:
        return "(" + a + "^2+2*" + a + "*" + b + "+" + b + "^2)/(" + a + "+" + b + ")";
      case 12:
        return "#sq(" + k + "*" + a + "^3)";
      case 13:
        return "#lg(10*" + a + ")+#ln(" + a + "^" + k + ")";
      case 14:
        return a + "^(1/2)*" + a + "^(1/2)";
      case 15:
        return "(" + a + "-" + a + ")/(" + b + "+" + k + ")";
      case 0:
        return "(" + a + "+" + k + ")^2";
      case 1:
        return "(" + a + "-" + b + ")*(" + a + "+" + b + ")";
      case 2:
        return a + "^2-" + k + "*" + a;
      case 3:
        return "1/" + a + "+1/" + b;
      case 4:
        return "(" + a + "^2-" + k + "^2)/(" + a + "-" + k + ")";
      case 5:
        return "#sq(" + a + "^2)";
      case 6:
        return k + "*" + a + "/(" + k + "*" + b + ")";
      case 7:
        return "#ln(" + a + "*" + b + ")-#ln(" + a + ")";
      case 8:
        return "(" + a + "^" + k + ")^(1/2)";
      default:
        return a + "^" + k + "*" + a + "^(-" + k + ")";
    }
  }

  // 0 to 9, a variable, or a monomial 3*x, x^2, 2*x^3; now and then a
  // decimal, e or π.
  std::string leaf() {
    switch (random_.below(9)) {
      case 8: {
        static constexpr std::array<const char*, 5> kRare = {"0.5", "1.5", "2.5", "e", "π"};
        return kRare[random_.below(kRare.size())];
      }
      case 0:
      case 1:
        return std::to_string(random_.below(10));
      case 2:
      case 3:
      case 4:
        return variable();
      case 5:
        return std::to_string(2 + random_.below(8)) + "*" + variable();
      case 6:
        return variable() + "^" + std::to_string(2 + random_.below(2));
      default:
        return std::to_string(2 + random_.below(4)) + "*" + variable() + "^" +
               std::to_string(2 + random_.below(2));
    }
  }

  std::string variable() { return variables_[random_.below(variables_.size())]; }

  // One to three of x, y, a, b, t; one term in eight has x1 and x2 instead,
  // one in sixteen y, y' and y'', one in sixteen x, x1, x' and x1'.
  void chooseVariables() {
    static constexpr std::array<const char*, 5> kNames = {"x", "y", "a", "b", "t"};
    variables_.clear();
    const size_t n = 1 + random_.below(3);
    while (variables_.size() < n) {
      std::string name = kNames[random_.below(kNames.size())];
      bool known = false;
      for (const std::string& v : variables_) known = known || v == name;
      if (!known) variables_.push_back(name);
    }
    if (chance(8)) variables_ = {"x1", "x2"};
    if (chance(16)) variables_ = {"y", "y'", "y''"};
    if (chance(16)) variables_ = {"x", "x1", "x'", "x1'"};
  }

  // Numbers, variables (with index or primes) and functions need no brackets.
  static bool isAtom(const std::string& t) {
    if (t.starts_with("#") && t.ends_with(")")) {
      int open = 0;
      for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '(') ++open;
        if (t[i] == ')' && --open == 0 && i + 1 < t.size()) return false;
      }
      return true;
    }
    for (char c : t)
      if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^') return false;
    return true;
  }

  bool chance(int n) { return random_.below(n) == 0; }

  Random random_;
  std::vector<std::string> variables_;
};

}  // namespace quillo::testing
