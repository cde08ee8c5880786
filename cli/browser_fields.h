// The fields of a browser call's JSON body. The browser is ours, but what arrives is still
// outside input: a field of the wrong kind or out of range gives the fallback.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace quillo::cli {

// A number within int (a fraction is cut towards zero); otherwise the fallback.
int intField(const nlohmann::json& j, const char* key, int fallback);
// A finite number; otherwise the fallback.
double numberField(const nlohmann::json& j, const char* key, double fallback);
// True only for the boolean true.
bool flagField(const nlohmann::json& j, const char* key);
// A string; otherwise empty.
std::string textField(const nlohmann::json& j, const char* key);

}  // namespace quillo::cli
