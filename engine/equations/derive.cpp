// The differentiation rules (derivation.h).
#include "engine/equations/derivation.h"

#include "engine/rules/step.h"

namespace quillo {

namespace k = derive_keys;

namespace {

TermPtr product(int32_t sign, TermList factors) {
  return Term::initFunc(TermType::Product, sign, std::move(factors));
}

TermPtr fraction(int32_t sign, TermPtr p, TermPtr q) {
  return Term::initOp2(TermType::Fraction, sign, std::move(p), std::move(q));
}

TermPtr squared(TermPtr t) {
  return Term::initOp2(TermType::Power, 1, std::move(t), Term::init2());
}

TermPtr lnOf(TermPtr t) {
  return Term::initOp1(TermType::Ln, 1, std::move(t));
}

}  // namespace

// Searches the operands in preorder, left to right, so an outer derivation is returned before one
// nested inside it. The pointer leads into the tree of `t` and owns nothing; it is null when no
// derivation is left.
Term* findNextDerivation(Term& t) {
  if (t.isDerivation()) return &t;
  for (const TermPtr& o : t._operands)
    if (Term* found = findNextDerivation(*o)) return found;
  return nullptr;
}

// Settles just the two immediate cases, no x giving 0 and a signed x giving its sign (-x -> -1).
// Anything else is wrapped in a derivation node still to be worked out, so each rule below
// differentiates one level only. The sign of `u` stays on the copy inside the node.
TermPtr createDerivation(const Term& u, std::string_view x) {
  if (!u.containsX(x)) return Term::init0();
  if (u.isXSigned(false, x)) return Term::initInteger(1, u._sign);
  return Term::initOp1(TermType::Derivation, 1, u.copyTerm());
}

// `step` may be null when nothing is recorded; the rules call this without checking first.
void setChoice(Step* step, std::string_view key) {
  if (step) step->choice = std::string(key);
}

// `h` is the outer derivative and must already carry the sign of `u`, because the product built
// here is positive. The inner function is the first operand: basis, radicand or argument. With x
// itself there, `h` is the whole result; sin(2*x) instead gives cos(2*x)*(2*x)'.
TermPtr applyChainRule(const Term& u, Step* step, TermPtr h, std::string_view plain,
                       std::string_view chain, std::string_view x) {
  if (u.first()->isXSigned(true, x)) {
    setChoice(step, plain);
    return h;
  }
  setChoice(step, chain);
  return product(1, {std::move(h), createDerivation(*u.first(), x)});
}

// A summand without x stays in the result as 0, and the sign goes to the whole sum: -(x^2+3) ->
// -((x^2)'+0).
TermPtr deriveSum(const Term& u, std::string_view x) {
  TermList summands;
  for (const TermPtr& o : u._operands) summands.push_back(createDerivation(*o, x));
  return Term::initFunc(TermType::Sum, u._sign, std::move(summands));
}

TermPtr deriveProduct(const Term& u, Step* step, std::string_view x) {
  TermList summands;
  // By position, not by equality: x*x gives two summands.
  for (int i = 0; i < u.opCount(); ++i) {
    // A factor without x would only add a summand that is 0. For 3*x*sin(x) the result is
    // 3*1*sin(x) + 3*x*(sin(x))'.
    if (!u.op(i)->containsX(x)) continue;
    TermList factors;
    for (int j = 0; j < u.opCount(); ++j)
      factors.push_back(j == i ? createDerivation(*u.op(j), x) : u.copyOperand(j));
    summands.push_back(product(1, std::move(factors)));
  }
  // One summand means the other factors were constants. The result is a sum even then, and it
  // carries the sign of the product. At least one factor must hold x, or the sum has no summands.
  setChoice(step, summands.size() < 2 ? k::kFactor : k::kProduct);
  return Term::initFunc(TermType::Sum, u._sign, std::move(summands));
}

TermPtr deriveFraction(const Term& u, Step* step, std::string_view x) {
  const Term& p = *u.zaehler();
  const Term& q = *u.nenner();
  const bool inP = p.containsX(x);
  const bool inQ = q.containsX(x);
  if (inQ && !inP) {
    setChoice(step, k::kReciprocal);
    // The minus of the reciprocal rule is merged into the sign of the fraction: -3/x -> (3*1)/x^2.
    return fraction(-u._sign, product(1, {p.copyTerm(), createDerivation(q, x)}),
                    squared(q.copyTerm()));
  }
  if (inP && inQ) {
    setChoice(step, k::kQuotient);
    // One minus only: (p'q - pq')/q².
    TermPtr numerator = Term::initFunc(TermType::Sum, 1,
                                       {product(1, {createDerivation(p, x), q.copyTerm()}),
                                        product(-1, {p.copyTerm(), createDerivation(q, x)})});
    return fraction(u._sign, std::move(numerator), squared(q.copyTerm()));
  }
  if (inP) {
    setChoice(step, k::kTrivialQuotient);
    // The denominator is constant here, so it is kept and not squared: x^2/5 -> (x^2)'/5.
    return fraction(u._sign, createDerivation(p, x), q.copyTerm());
  }
  // Reached when x occurs in neither part; no choice is set then.
  return nullptr;
}

TermPtr derivePower(const Term& u, Step* step, std::string_view x) {
  const Term& b = *u.basis();
  const Term& n = *u.exponent();
  const bool inB = b.containsX(x);
  const bool inN = n.containsX(x);
  if (inN && !inB) {
    setChoice(step, k::kCommonPowerConst);
    // The copy of `u` brings its own sign, so the product is positive: -2^x -> 1*ln(2)*(-2^x).
    return product(1, {createDerivation(n, x), lnOf(b.copyTerm()), u.copyTerm()});
  }
  if (inN && inB) {
    setChoice(step, k::kCommonPower);
    // x in both places follows from b^n = e^(n*ln(b)): the derivative is (n'*ln(b) + n*b'/b)*u. So
    // x^x gives (1*ln(x) + x*(1/x))*x^x, the sign again coming with the copy of `u`.
    TermPtr inner = Term::initFunc(
        TermType::Sum, 1,
        {product(1, {createDerivation(n, x), lnOf(b.copyTerm())}),
         product(1, {n.copyTerm(), fraction(1, createDerivation(b, x), b.copyTerm())})});
    return product(1, {std::move(inner), u.copyTerm()});
  }
  if (inB) {
    // The lowered exponent is left as a sum, not calculated: x^3 -> 3*x^(3-1).
    TermPtr lowered = Term::initFunc(TermType::Sum, 1, {n.copyTerm(), Term::initM1()});
    TermPtr h = product(u._sign, {n.copyTerm(), Term::initOp2(TermType::Power, 1, b.copyTerm(),
                                                              std::move(lowered))});
    return applyChainRule(u, step, std::move(h), k::kExponent, k::kExponentChain, x);
  }
  return nullptr;
}

TermPtr deriveSqrt(const Term& u, Step* step, std::string_view x) {
  // The root is copied with a plus, since the product already has the sign; -√x would otherwise
  // lose its minus.
  TermPtr h = product(u._sign, {fraction(1, Term::init1(), Term::init2()),
                                fraction(1, Term::init1(), u.copyTerm(1))});
  return applyChainRule(u, step, std::move(h), k::kSqrt, k::kSqrtChain, x);
}

TermPtr deriveLn(const Term& u, Step* step, std::string_view x) {
  TermPtr h = fraction(u._sign, Term::init1(), u.copyFirst());
  return applyChainRule(u, step, std::move(h), k::kLn, k::kLnChain, x);
}

TermPtr deriveLog(const Term& u, Step* step, std::string_view x) {
  // The logarithm has base 10, hence the factor ln(10) in the denominator. It reports the same
  // choice keys as ln.
  TermPtr h = fraction(u._sign, Term::init1(), product(1, {u.copyFirst(), lnOf(Term::init10())}));
  return applyChainRule(u, step, std::move(h), k::kLn, k::kLnChain, x);
}

TermPtr deriveSin(const Term& u, Step* step, std::string_view x) {
  TermPtr h = Term::initOp1(TermType::Cos, u._sign, u.copyFirst());
  return applyChainRule(u, step, std::move(h), k::kSin, k::kSinChain, x);
}

TermPtr deriveCos(const Term& u, Step* step, std::string_view x) {
  // The minus of the rule is joined with the sign of `u`: -cos(x) -> sin(x).
  TermPtr h = Term::initOp1(TermType::Sin, -u._sign, u.copyFirst());
  return applyChainRule(u, step, std::move(h), k::kCos, k::kCosChain, x);
}

// Uses 1/cos^2 of the argument. The cosine is built positive, as the fraction holds the sign.
TermPtr deriveTan(const Term& u, Step* step, std::string_view x) {
  TermPtr h =
      fraction(u._sign, Term::init1(), squared(Term::initOp1(TermType::Cos, 1, u.copyFirst())));
  return applyChainRule(u, step, std::move(h), k::kTan, k::kTanChain, x);
}

}  // namespace quillo
