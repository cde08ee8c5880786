// The codes of the error set of a term. They are localisation keys as well.
#pragma once

namespace quillo::errors {

inline constexpr const char* kOverflow = "ERROR_OVERFLOW";
inline constexpr const char* kDiv0 = "ERROR_DIV_0";
inline constexpr const char* kPowerUndef = "ERROR_POWER_UNDEF";
inline constexpr const char* kSqrtUndef = "ERROR_SQRT_UNDEF";
inline constexpr const char* kLnUndef = "ERROR_LN_UNDEF";
inline constexpr const char* kTanUndef = "ERROR_TAN_UNDEF";
// The tree would nest deeper than the engine's walks can follow.
inline constexpr const char* kTooDeep = "ERROR_TOO_DEEP";
inline constexpr const char* kNoLgs = "PROBLEM_NO_LGS";
inline constexpr const char* kLgsUnderDetermined = "PROBLEM_LGS_UNDER_DETERMINED";
inline constexpr const char* kLgsOverDetermined = "PROBLEM_LGS_OVER_DETERMINED";

}  // namespace quillo::errors
