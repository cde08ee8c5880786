// Text forms of a term's error set.
#include "engine/algebra/errors.h"

#include "engine/term/term.h"

namespace quillo {

std::string Term::errorToDebugString() const {
  if (!_errors) return {};
  // A fixed order, whatever the order of the set.
  static constexpr std::pair<const char*, const char*> kSymbols[] = {
      {errors::kOverflow, "∞"},
      {errors::kDiv0, "/"},
      {errors::kSqrtUndef, "√"},
      {errors::kPowerUndef, "^"},
      {errors::kLnUndef, "ln"},
      {errors::kTanUndef, "tan"},
      {errors::kNoLgs, "lgs-non-linear"},
      {errors::kLgsOverDetermined, "lgs-over-determined"},
      {errors::kLgsUnderDetermined, "lgs-under-determined"},
  };
  std::string out = "!";
  for (const auto& [code, symbol] : kSymbols) {
    if (isError(code)) out += symbol;
  }
  out += "!";
  return out;
}

}  // namespace quillo
