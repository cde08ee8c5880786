// A function of one variable: the function type and, for a polynomial, its
// degree (what a term's classification holds per variable) and, once it is
// analysed (engine/analysis), its term, coefficients, derivative, zero
// functions and points of interest.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "engine/term/fkt_type.h"
#include "engine/term/term.h"

namespace quillo {

class Poly;
using FktPtr = std::shared_ptr<Fkt>;
using FktList = std::vector<FktPtr>;
using PktList = std::vector<PktPtr>;

// Term includes this header after its own class, so that the shared term
// is a complete type here and every member stays inline: the classification
// builds and drops these entries all the time.
struct Fkt {
  std::string name;
  int32_t type = kFktConst;
  int32_t grade = 0;

  // The analysis. A classification entry leaves them empty, so that it
  // allocates nothing for them.
  TermPtr term;
  std::shared_ptr<Poly> poly;  // a polynomial's coefficients
  FktPtr derivation;           // made on first use
  std::optional<FktList> zeroFkts;
  PktList domain;  // sorted by x

  Fkt() = default;
  Fkt(std::string fktName, int32_t fktType, int32_t fktGrade)
      : name(std::move(fktName)), type(fktType), grade(fktGrade) {}

  // A linear polynomial in `name`.
  static Fkt initFkt(std::string name) { return Fkt(std::move(name), kFktPolynomial, 1); }
  static Fkt initFkt(std::string name, int32_t type, int32_t grade) {
    return Fkt(std::move(name), type, grade);
  }
  // Name, type and grade only.
  Fkt copyFkt() const { return Fkt(name, type, grade); }
  bool isConst() const { return type == kFktConst || (type == kFktPolynomial && grade == 0); }
};

}  // namespace quillo
