// The check number of a signed term text: 32-bit FNV-1a over the UTF-8 bytes,
// written in decimal. Stored documents carry it: never change it.
#include <cstdint>

#include "engine/term/term.h"

namespace quillo {

std::string checkNumber(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return std::to_string(hash);
}

}  // namespace quillo
