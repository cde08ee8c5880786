// Request and response values passed between the HTTP server and the application's handlers.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillo {

struct Request {
  std::string method;  // "GET", "HEAD" or "POST"
  std::string path;    // decoded path, starts with '/'
  // Decoded query parameters; the access token is never among them.
  std::map<std::string, std::string> query;
  // Header names in lower case; the Cookie header is withheld because it carries the token.
  std::map<std::string, std::string> headers;
  std::string body;
};

struct Response {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

using Handler = std::function<Response(const Request&)>;

// A request from this machine refused for want of this start's token: a tab left open from
// an earlier start, or an address without its token. What the user is told is the
// application's; the status stays.
struct Refusal {
  std::string_view path;
  std::string_view acceptLanguage;  // the Accept-Language header
  bool document = false;            // a page or a frame is being loaded, not a call
};
using RefusalPage = std::function<Response(const Refusal&)>;

// A plain-text response whose body is a fixed text for the status, never request input.
Response errorResponse(int status);

}  // namespace quillo
