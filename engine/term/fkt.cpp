// The names of the function types.
#include "engine/term/fkt_type.h"

namespace quillo {

// Translates a function type code into two fixed strings, a short label and an upper-case text
// key, through two separate switches that share no state. Both return string literals, so callers
// must not free or change them.
const char* fktTypeName(int32_t type) {
  switch (type) {
    case kFktConst:
      return "Const";
    case kFktPolynomial:
      return "Polynom";
    case kFktRational:
      return "Gebr. rat. Fkt";
    case kFktRoot:
      return "Wurzel Fkt";
    case kFktLogarithmic:
      return "Ln Fkt";
    case kFktExponential:
      return "Exp Fkt";
    case kFktTrigonometric:
      return "Trig Fkt";
    default:
      return "";
  }
}

// Its cases match those of fktTypeName one for one; a type added to only one switch would come
// back empty from the other.
const char* fktTypeKey(int32_t type) {
  switch (type) {
    case kFktConst:
      return "FKT_CONST";
    case kFktPolynomial:
      return "FKT_POLYNOMIAL";
    case kFktRational:
      return "FKT_RATIONAL";
    case kFktRoot:
      return "FKT_ROOT";
    case kFktLogarithmic:
      return "FKT_LOG";
    case kFktExponential:
      return "FKT_EXP";
    case kFktTrigonometric:
      return "FKT_TRIG";
    default:
      return "";
  }
}

}  // namespace quillo
