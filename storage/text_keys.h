// Every text key the program looks up. Each one must have a text in all four
// prepared dictionaries; add the keys of new code here.
#pragma once

#include <string_view>

namespace quillo {

inline constexpr std::string_view kTextKeys[] = {
    // Errors and problems of a term or an equation.
    "ERROR_ERROR",
    "ERROR_OVERFLOW",
    "ERROR_DIV_0",
    "ERROR_POWER_UNDEF",
    "ERROR_SQRT_UNDEF",
    "ERROR_LN_UNDEF",
    "ERROR_TAN_UNDEF",
    "PROBLEM_NO_LGS",
    "PROBLEM_LGS_UNDER_DETERMINED",
    "PROBLEM_LGS_OVER_DETERMINED",
    "ERROR_TIMEOUT",
    "ERROR_NO_RECOMMENDATIONS_NO_LGS",
    "PROBLEM_ONE_SOLUTION",
    "PROBLEM_MANY_SOLUTIONS",
    "PROBLEM_NO_SOLUTION",
    "PROBLEM_NO_LEGAL_SOLUTION",
    // Names of the text sizes.
    "FONTSIZE_TINY_LABEL",
    "FONTSIZE_SMALL_LABEL",
    "FONTSIZE_MEDIUM_LABEL",
    "FONTSIZE_LARGE_LABEL",
    "FONTSIZE_HUGE_LABEL",
    // The notice after a definition taken from the encyclopaedia.
    "WIKIPEDIA_COPYRIGHT",
};

}  // namespace quillo
