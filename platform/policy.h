// The access rules of the local server: who may talk to it and what a request may do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

struct HostPort {
  std::string host;  // lower case; IPv6 literals without brackets
  std::optional<uint16_t> port;
};

// Splits a Host header value ("localhost:8384", "[::1]:8384"); nullopt when malformed.
std::optional<HostPort> parseHost(std::string_view value);

// True when the Host header names this machine's loopback with our port.
bool hostAllowed(std::string_view host, uint16_t port);

// True when an Origin header is exactly one of our own origins.
bool originAllowed(std::string_view origin, uint16_t port);

// A missing Sec-Fetch-Site is allowed (not every client sends it); otherwise only "same-origin"
// and "none". "same-site" is refused too: any other port on localhost is the same site.
bool fetchSiteAllowed(std::string_view value);

// The cookie that carries the token; cookies are not separated by port, so its name is.
std::string tokenCookieName(uint16_t port);

// The values of the named cookie in a Cookie header, in order: a name may come more than once
// (another page on localhost can set a cookie of the same name for a wider path).
std::vector<std::string_view> cookieValues(std::string_view header, std::string_view name);

// Compares without an early exit, so the time taken tells nothing about the token.
bool tokenEquals(std::string_view a, std::string_view b);

// 32 hex digits (128 bits) from the kernel's random source; nullopt if it fails.
std::optional<std::string> randomToken();

// Escapes & < > " ' for text that goes into markup.
std::string htmlEscape(std::string_view text);

// The Content-Type for a file name by its extension.
std::string contentTypeFor(std::string_view fileName);

// The Content-Security-Policy of every answer. The pages and the formula frames (blob:
// documents, which take the policy of the page that made them) bring style sheets and style
// attributes of their own, and fonts and frames from this origin; script comes only from the
// application's own files.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:; frame-src 'self' blob:; object-src 'none'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'self'";

struct Framing {
  int status = 0;  // 0: sound; 400 unclear framing, 415 a coded body
  std::optional<uint64_t> contentLength;
};

// Checks how a request body is framed. Each argument holds every header of that name, joined
// with ","; empty when there is none. Content-Length values must agree, Transfer-Encoding may
// only be "chunked" (and not beside a Content-Length), Content-Encoding only "identity".
Framing checkFraming(std::string_view contentLength, std::string_view transferEncoding,
                     std::string_view contentEncoding);

struct RequestHead {
  std::string_view method;
  std::string_view host;              // Host header, empty when absent
  std::string_view origin;            // Origin header, empty when absent
  std::string_view fetchSite;         // Sec-Fetch-Site header, empty when absent
  std::string_view queryToken;        // ?token=, empty when absent
  std::string_view cookies;           // every Cookie header, joined with "; "
  bool launchCode = false;            // ?launch= held a code that had not been used yet
  std::string_view contentLength;     // every Content-Length header, joined with ","
  std::string_view transferEncoding;  // likewise
  std::string_view contentEncoding;   // likewise
};

struct Verdict {
  int status = 0;  // 0: go on; otherwise the status to answer with
  bool setCookie = false;
  // Refused because it carried no token of this start (none, or one of an earlier start).
  bool noToken = false;
};

// Decides on a request from its head alone, before any body is read or any work is done.
Verdict checkRequest(const RequestHead& head, std::string_view token, uint16_t port,
                     uint64_t bodyCap);

}  // namespace quillo
