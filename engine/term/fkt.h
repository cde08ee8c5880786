// A function of one variable: the function type and, for a polynomial, its
// degree (what a term's classification holds per variable) and, once it is
// analysed (engine/analysis), its term, coefficients, derivative, zero
// functions and points of interest.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "engine/term/ref.h"

namespace quillo {

class Poly;
class Term;
struct Fkt;
using FktPtr = std::shared_ptr<Fkt>;
using FktList = std::vector<FktPtr>;
using PktList = std::vector<PktPtr>;

// Function types, lowest to highest; a higher type dominates a lower one.
enum FktType : int32_t {
  kFktConst = 0,
  kFktPolynomial = 1,
  kFktRational = 2,
  kFktRoot = 3,
  kFktLogarithmic = 4,
  kFktExponential = 5,
  kFktTrigonometric = 6,
};

// The ends of the real line in a domain.
inline constexpr double kFktInfinity = 1e11;
// Two points closer than this in x are the same point.
inline constexpr double kFktSameX = 1e-4;

struct Fkt {
  std::string name;
  int32_t type = kFktConst;
  int32_t grade = 0;

  // The analysis. A classification entry leaves them empty, so that it
  // allocates nothing for them.
  Ref<Term> term;
  std::shared_ptr<Poly> poly;  // a polynomial's coefficients
  FktPtr derivation;           // made on first use
  std::optional<FktList> zeroFkts;
  PktList domain;  // sorted by x

  // The special members live with Term (fkt.cpp), which they need whole.
  Fkt();
  Fkt(std::string fktName, int32_t fktType, int32_t fktGrade);
  Fkt(const Fkt& other);
  Fkt(Fkt&& other) noexcept;
  Fkt& operator=(const Fkt& other);
  Fkt& operator=(Fkt&& other) noexcept;
  ~Fkt();

  // A linear polynomial in `name`.
  static Fkt initFkt(std::string name) { return Fkt(std::move(name), kFktPolynomial, 1); }
  static Fkt initFkt(std::string name, int32_t type, int32_t grade) {
    return Fkt(std::move(name), type, grade);
  }
  // Name, type and grade only.
  Fkt copyFkt() const { return Fkt(name, type, grade); }
  bool isConst() const { return type == kFktConst || (type == kFktPolynomial && grade == 0); }
};

// Sorted by name, so the first key is the alphabetically first variable.
using FktMap = std::map<std::string, Fkt>;

// "Const", "Polynom" …: the debugging name of a function type; empty for
// another code.
const char* fktTypeName(int32_t type);
// "FKT_CONST" … "FKT_TRIG": the text key of a function type; empty for
// another code.
const char* fktTypeKey(int32_t type);

}  // namespace quillo
