// What a browser tab left open from an earlier start of `quillo serve` is told: a page or a
// notice in the user's language saying how to open Quillo again, never a bare status.
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/http.h"

namespace quillo::cli {

class RestartNotice {
 public:
  // The texts of every language, read once before the server starts.
  explicit RestartNotice(const std::filesystem::path& resources);

  // Quillo's own language ("de", "en", "fr" or "es"); empty while it follows the system.
  // Any thread.
  void setLanguage(std::string_view code);

  // An HTML page for a page or a frame, else JSON {"error": "restarted", "notice": {title,
  // message}} for the application's calls.
  Response answer(const Refusal& refusal) const;

  // Quillo's own language first, then the first of Accept-Language that Quillo speaks, else
  // English.
  static std::string_view pickLanguage(std::string_view acceptLanguage, int own);

 private:
  struct Texts {
    std::string title;
    std::string message;
  };
  std::array<Texts, 4> texts_;  // de, en, fr, es
  std::atomic<int> own_{-1};    // index into texts_, -1 while Quillo follows the system
};

}  // namespace quillo::cli
