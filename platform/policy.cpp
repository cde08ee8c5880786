// The access rules of the local server.
#include "platform/policy.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>

namespace quillo {

namespace {

// Decides from a request's head whether the local server goes on with it, and holds the parsing,
// token and text helpers around that. checkRequest() takes the Host first, then the token, cookie
// or launch code, then where the request came from, the method and the body's framing; the first
// failure sets the status. The host, number and framing parsers refuse a malformed value instead
// of using part of it. The functions share no state, but cookieValues() and listItems() return
// views into the caller's text, which must outlive them.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool isLoopbackName(std::string_view host) {
  return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The items of a header list ("a, b,c"); an empty item stays, so that "5,,5" is not "5,5".
std::vector<std::string_view> listItems(std::string_view list) {
  std::vector<std::string_view> items;
  if (list.empty()) return items;
  for (;;) {
    size_t comma = list.find(',');
    items.push_back(trim(list.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return items;
}

std::optional<uint64_t> decimal(std::string_view s) {
  // This is what turns an empty list item, as in "5,,5", into a 400 in checkFraming().
  if (s.empty()) return std::nullopt;
  uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    // Past any body we would read; the exact figure no longer matters.
    if (n > (UINT64_MAX - 9) / 10) return UINT64_MAX;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

}  // namespace

// Cuts the value into a host and a rest that must be empty or a colon with a port: "[::1]:8384"
// gives "::1" and ":8384". Without a port the value is still well formed, and port stays empty.
std::optional<HostPort> parseHost(std::string_view value) {
  if (value.empty()) return std::nullopt;
  HostPort out;
  std::string_view rest;
  if (value.front() == '[') {
    size_t close = value.find(']');
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    std::string_view inner = value.substr(1, close - 1);
    if (inner.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos) {
      return std::nullopt;
    }
    out.host = lower(inner);
    rest = value.substr(close + 1);
  } else {
    size_t colon = value.find(':');
    std::string_view name = value.substr(0, colon);
    if (name.empty()) return std::nullopt;
    for (char c : name) {
      bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '.';
      if (!ok) return std::nullopt;
    }
    out.host = lower(name);
    rest = colon == std::string_view::npos ? std::string_view() : value.substr(colon);
  }
  if (rest.empty()) return out;
  // At most five characters follow the colon, so the number fits an unsigned before the range
  // check: 99999 parses and is then refused.
  if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) return std::nullopt;
  rest.remove_prefix(1);
  unsigned port = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), port);
  // from_chars stops at the first non-digit, so end tells "80a" from "80".
  if (ec != std::errc() || end != rest.data() + rest.size() || port == 0 || port > 65535) {
    return std::nullopt;
  }
  out.port = static_cast<uint16_t>(port);
  return out;
}

bool hostAllowed(std::string_view host, uint16_t port) {
  std::optional<HostPort> parsed = parseHost(host);
  // An empty port equals no number, so a Host without a port is refused.
  return parsed && parsed->port == port && isLoopbackName(parsed->host);
}

bool originAllowed(std::string_view origin, uint16_t port) {
  constexpr std::string_view kScheme = "http://";
  if (origin.size() <= kScheme.size() || lower(origin.substr(0, kScheme.size())) != kScheme) {
    return false;
  }
  // parseHost() accepts no slash, so an origin with a path or a trailing slash fails here.
  return hostAllowed(origin.substr(kScheme.size()), port);
}

bool fetchSiteAllowed(std::string_view value) {
  std::string v = lower(trim(value));
  return v.empty() || v == "same-origin" || v == "none";
}

std::string tokenCookieName(uint16_t port) {
  return "quillo_token_" + std::to_string(port);
}

std::vector<std::string_view> cookieValues(std::string_view header, std::string_view name) {
  std::vector<std::string_view> values;
  while (!header.empty()) {
    size_t semi = header.find(';');
    std::string_view pair = trim(header.substr(0, semi));
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    // Only the first "=" divides name from value, so a value may hold more of them.
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    if (trim(pair.substr(0, eq)) == name) values.push_back(trim(pair.substr(eq + 1)));
  }
  return values;
}

bool tokenEquals(std::string_view a, std::string_view b) {
  // Only a difference in length returns early; otherwise each XOR is gathered in diff, which stays
  // 0 only if all bytes match.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

std::optional<std::string> randomToken() {
  std::array<unsigned char, 16> bytes{};
  size_t got = 0;
  while (got < bytes.size()) {
    // getrandom() may be interrupted by a signal or give fewer bytes than asked, so got advances
    // until all 16 are filled.
    ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    got += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// Works character by character, so text that is already escaped has its ampersands escaped again.
// Both quotes are covered, so the result fits inside a quoted attribute, as launchPage() uses it.
std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string contentTypeFor(std::string_view fileName) {
  struct Entry {
    std::string_view ext, type;
  };
  static constexpr Entry kTypes[] = {
      {"xhtml", "application/xhtml+xml"},
      {"html", "text/html; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"json", "application/json"},
      {"svg", "image/svg+xml"},
      {"xml", "application/xml"},
      {"txt", "text/plain; charset=utf-8"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"ico", "image/x-icon"},
      {"wasm", "application/wasm"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
  };
  size_t dot = fileName.rfind('.');
  size_t slash = fileName.rfind('/');
  // A dot before the last slash belongs to a directory: "a.b/c" has no extension and gets the
  // fallback type.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string ext = lower(fileName.substr(dot + 1));
    for (const Entry& e : kTypes) {
      if (e.ext == ext) return std::string(e.type);
    }
  }
  return "application/octet-stream";
}

Framing checkFraming(std::string_view contentLength, std::string_view transferEncoding,
                     std::string_view contentEncoding) {
  Framing out;
  for (std::string_view item : listItems(contentLength)) {
    std::optional<uint64_t> n = decimal(item);
    // Repeats must agree: "5, 5" passes as 5, "5,6" is a 400.
    if (!n || (out.contentLength && *out.contentLength != *n)) return {400, std::nullopt};
    out.contentLength = n;
  }
  std::vector<std::string_view> codings = listItems(transferEncoding);
  if (!transferEncoding.empty()) {
    bool chunked = codings.size() == 1 && lower(codings[0]) == "chunked";
    // Both lengths at once is how requests are smuggled past a proxy; nobody honest sends it.
    if (!chunked || out.contentLength) return {400, std::nullopt};
  }
  for (std::string_view item : listItems(contentEncoding)) {
    if (lower(item) != "identity") return {415, std::nullopt};
  }
  return out;
}

Verdict checkRequest(const RequestHead& head, std::string_view token, uint16_t port,
                     uint64_t bodyCap) {
  if (!hostAllowed(head.host, port)) return {403};
  bool byQuery = !head.queryToken.empty() && tokenEquals(head.queryToken, token);
  // Every value is compared, whole, so that neither a second cookie of our name nor the time
  // taken tells anything.
  bool byCookie = false;
  for (std::string_view value : cookieValues(head.cookies, tokenCookieName(port))) {
    byCookie |= tokenEquals(value, token);
  }
  bool read = head.method == "GET" || head.method == "HEAD";
  // A launch code counts only for reading; a POST needs the token by query or cookie.
  bool byLaunch = head.launchCode && read;
  // noToken is set in this refusal alone, so the caller can tell it from the other 403s.
  if (!byQuery && !byCookie && !byLaunch) return {403, false, true};
  // The browser comes from our launch page, a file: to it that is a cross-site navigation.
  // The one-time code lets it in, not a cookie, so no other site can make use of it.
  if (!byLaunch && !fetchSiteAllowed(head.fetchSite)) return {403};
  if (!read && head.method != "POST") return {405};
  // An absent Origin is empty and fails too, so a POST must bring one of ours.
  if (!read && !originAllowed(head.origin, port)) return {403};
  Framing framing = checkFraming(head.contentLength, head.transferEncoding, head.contentEncoding);
  if (framing.status != 0) return {framing.status};
  // A chunked body states no length, so only a declared one is measured here; a length equal to
  // bodyCap passes.
  if (framing.contentLength && *framing.contentLength > bodyCap) return {413};
  // The cookie is asked for when the visit came by query token or launch code, and not when the
  // cookie alone let it in.
  return {0, byQuery || byLaunch};
}

}  // namespace quillo
