// The access rules of the local server: who may talk to it and what a request may do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The value of the named cookie in a Cookie header.
std::optional<std::string> cookieValue(std::string_view header, std::string_view name);

// Compares without an early exit, so the time taken tells nothing about the token.
bool tokenEquals(std::string_view a, std::string_view b);

// 32 hex digits (128 bits) from the kernel's random source; nullopt if it fails.
std::optional<std::string> randomToken();

// Escapes & < > " ' for text that goes into markup.
std::string htmlEscape(std::string_view text);

// The Content-Type for a file name by its extension.
std::string contentTypeFor(std::string_view fileName);

struct RequestHead {
  std::string_view method;
  std::string_view host;         // Host header, empty when absent
  std::string_view origin;       // Origin header, empty when absent
  std::string_view fetchSite;    // Sec-Fetch-Site header, empty when absent
  std::string_view queryToken;   // ?token=, empty when absent
  std::string_view cookieToken;  // our cookie's value, empty when absent
  std::optional<uint64_t> contentLength;
};

struct Verdict {
  int status = 0;  // 0: go on; otherwise the status to answer with
  bool setCookie = false;
};

// Decides on a request from its head alone, before any body is read or any work is done.
Verdict checkRequest(const RequestHead& head, std::string_view token, uint16_t port,
                     uint64_t bodyCap);

}  // namespace quillo
