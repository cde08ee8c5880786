// The analysis of a function of the unknown: classification, the y-axis
// point, the roots (Newton from fixed start values, deflation for
// polynomials), the candidates for extrema and inflexion points through the
// derivatives, and the domain's gaps and poles, collected in `domain`
// sorted by x.
//
// Order of use: initWithTerm, then genYAxis, genRoots, genMinimaMaxima,
// genInflexions, genDomain, bereinigeDomain and computeY for every domain
// point (analyse does all of it).
#pragma once

#include <cstdint>
#include <string>

#include "base/geometry.h"
#include "engine/algebra/poly.h"
#include "engine/term/fkt.h"
#include "engine/term/term.h"

namespace quillo {

class EngineContext;

// --- Creation ----------------------------------------------------------------

// An analysable Fkt of t in the context's unknown (type 0 when t does not
// hold it); shares t, which the analysis evaluates in place.
FktPtr initWithTerm(TermPtr t, EngineContext& cx);
// Made once and kept: the derivative of a constant is 0; a polynomial and a
// fraction of polynomials are differentiated by their coefficients, any
// other term by the differentiation rules.
const FktPtr& getDerivation(Fkt& f, EngineContext& cx);
// The zero functions of q (appended to f.zeroFkts): the parts whose roots
// are the roots of q.
void genZeroTerms(Fkt& f, const Term& q, EngineContext& cx);
// Appends the analysable Fkt of t when t holds the unknown.
void addEvtZeroFkt(Fkt& f, TermPtr t, EngineContext& cx);

// --- Values ------------------------------------------------------------------

// f at x; kErrorValue where it is undefined or too large.
double getY(Fkt& f, double x);
// Sets y and the slope yD1 when the point's types ask for a y value; a value
// that does not exist adds Pkt::kOver. Returns p.
const PktPtr& computeY(Fkt& f, const PktPtr& p, EngineContext& cx);
PktPtr getCompletePkt(Fkt& f, int32_t type, double x, EngineContext& cx);

// --- Roots -------------------------------------------------------------------

// Newton's method from the start values; kNoValue when no start reaches a
// root. On a term, the slope comes from the derivative's term `d`.
double newtonTerm(Term& t, Term& d, const std::string& name);
double newtonPoly(const Poly& p);
// The roots of f as points of type Pkt::kRoot with y 0; a value at which f
// is undefined or not near 0 for its scale is no root.
PktList computeRoots(Fkt& f, EngineContext& cx);

// --- Points of interest ------------------------------------------------------

void genYAxis(Fkt& f, EngineContext& cx);
void genRoots(Fkt& f, EngineContext& cx);
// The roots of the derivative where it changes its sign, as kMax | kMin
// (the plot tells which).
void genMinimaMaxima(Fkt& f, EngineContext& cx);
// The roots of the second derivative where it changes its sign.
void genInflexions(Fkt& f, EngineContext& cx);
void genDomain(Fkt& f, EngineContext& cx);
// Every sub-term of q that holds the unknown, innermost first.
void genDomain(Fkt& f, const Term& q, EngineContext& cx);
// The poles of a fraction, the gaps of a square root or logarithm.
void analyzeTermDomain(Fkt& f, const Term& q, EngineContext& cx);
// Sorted insertion; a point within kFktSameX of one in the list gives it its
// types instead.
void addPkt(const PktPtr& p, PktList& list);
// Every point gets `type` and is inserted into f's domain.
void addPktList(Fkt& f, const PktList& list, int32_t type);
// From index i: the index of the last gap end before the next gap start, -1
// when there is none.
int findLastEnd(const Fkt& f, int i);
// Drops what lies inside a gap and the points that both start and end one.
void bereinigeDomain(Fkt& f);
// The whole analysis in the order above.
void analyse(Fkt& f, EngineContext& cx);

// --- Debugging ---------------------------------------------------------------

// Every line starts with a line break and `depth` tabs.
std::string toString(const Fkt& f, int depth);
std::string description(const Fkt& f);

}  // namespace quillo
