// The page and the notice for a tab whose token belongs to an earlier start.
#include "cli/restart_notice.h"

#include <nlohmann/json.hpp>

#include "platform/policy.h"
#include "storage/texts.h"

namespace quillo::cli {

namespace {

// The position in this list is the index into texts_ and the value kept in own_, so order and
// length must match that array. "en" has to stay, since pickLanguage falls back on it.
constexpr std::array<std::string_view, 4> kLanguages = {"de", "en", "fr", "es"};

int indexOf(std::string_view code) {
  for (size_t i = 0; i < kLanguages.size(); ++i) {
    if (kLanguages[i] == code) return static_cast<int>(i);
  }
  return -1;
}

// Returns a view into the caller's characters, not a copy, so it is valid only as long as they
// are.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Changes only ASCII letters, whatever the locale, which is enough to match "FR" with "fr".
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

RestartNotice::RestartNotice(const std::filesystem::path& resources) {
  for (size_t i = 0; i < kLanguages.size(); ++i) {
    const std::optional<quillo::Texts> t = quillo::Texts::load(kLanguages[i], resources);
    // Without the dictionaries the keys stand for themselves, as everywhere else.
    const quillo::Texts none;
    const quillo::Texts& from = t ? *t : none;
    // The texts are stored as strings of their own, because the loaded dictionary is gone at the
    // end of each round.
    texts_[i] = {from.getText("GUI_RESTARTED"), from.getText("GUI_RESTARTED_LONG")};
  }
}

void RestartNotice::setLanguage(std::string_view code) {
  // An unknown or empty code is stored as -1, which means no language of its own. Relaxed order is
  // enough: the index is the only thing handed between threads, and texts_ does not change after
  // construction.
  own_.store(indexOf(code), std::memory_order_relaxed);
}

std::string_view RestartNotice::pickLanguage(std::string_view acceptLanguage, int own) {
  if (own >= 0 && own < static_cast<int>(kLanguages.size())) {
    return kLanguages[static_cast<size_t>(own)];
  }
  // Browsers list their languages best first; the weights are not needed to find the first.
  while (!acceptLanguage.empty()) {
    // For "pt-BR, FR-ca;q=0.8, en" the first item is cut to "pt", which is not in the list; the
    // second loses its weight and region, becomes "fr" and is returned. Without a comma the item
    // is the whole rest, and the loop ends after it.
    const size_t comma = acceptLanguage.find(',');
    std::string_view item = trim(acceptLanguage.substr(0, comma));
    acceptLanguage = comma == std::string_view::npos ? "" : acceptLanguage.substr(comma + 1);
    item = item.substr(0, item.find(';'));
    const std::string primary = lower(trim(item.substr(0, item.find_first_of("-_"))));
    if (indexOf(primary) >= 0) return kLanguages[static_cast<size_t>(indexOf(primary))];
  }
  // Reached for an empty header, for "*" and for a list with none of the four languages.
  return "en";
}

Response RestartNotice::answer(const Refusal& refusal) const {
  const std::string_view language =
      pickLanguage(refusal.acceptLanguage, own_.load(std::memory_order_relaxed));
  // The index can't be -1 here, as pickLanguage returns only entries of kLanguages or "en", which
  // is one of them.
  const Texts& t = texts_[static_cast<size_t>(indexOf(language))];
  Response r;
  if (refusal.document) {
    r.contentType = "text/html; charset=utf-8";
    // The language code comes from the fixed list and goes in as it is; title and message come
    // from the dictionaries and are escaped for HTML.
    r.body = "<!DOCTYPE html>\n<html lang=\"" + std::string(language) +
             "\">\n<head>\n<meta charset=\"utf-8\">\n"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
             "<title>" +
             htmlEscape(t.title) +
             "</title>\n<style>body { font-family: 'TeX Gyre Heros Cn', 'DejaVu Sans Condensed', "
             "Helvetica, sans-serif; margin: 2em; color: #333333; max-width: 36em; } "
             "h1 { color: #B8300F; font-size: 1.5em; } p { font-size: 1.1em; line-height: 1.4; "
             "}</style>\n</head>\n<body>\n<h1>" +
             htmlEscape(t.title) + "</h1>\n<p>" + htmlEscape(t.message) +
             "</p>\n</body>\n</html>\n";
    return r;
  }
  r.contentType = "application/json; charset=utf-8";
  // dump does the quoting for JSON, so the texts go in without HTML escaping.
  r.body = nlohmann::json{{"error", "restarted"},
                          {"notice", {{"title", t.title}, {"message", t.message}}}}
               .dump();
  return r;
}

}  // namespace quillo::cli
