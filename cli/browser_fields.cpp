// The fields of a browser call's JSON body.
#include "cli/browser_fields.h"

#include <cmath>
#include <limits>

namespace quillo::cli {

// A number outside int is never converted: that would be undefined.
int intField(const nlohmann::json& j, const char* key, int fallback) {
  // On a body that is not an object, find gives end(), so an array or a bare number also yields
  // the fallback.
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return fallback;
  // Read as double first so that the range check sees the true size: 3000000000 is over the limit
  // and gives the fallback instead of wrapping.
  const double value = it->get<double>();
  if (!std::isfinite(value) || value < std::numeric_limits<int>::min() ||
      value > std::numeric_limits<int>::max()) {
    return fallback;
  }
  return static_cast<int>(value);
}

double numberField(const nlohmann::json& j, const char* key, double fallback) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return fallback;
  const double value = it->get<double>();
  return std::isfinite(value) ? value : fallback;
}

bool flagField(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  // The number 1 and the string "true" both count as false.
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

std::string textField(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace quillo::cli
