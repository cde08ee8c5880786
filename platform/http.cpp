// Request and response values passed between the HTTP server and the handlers.
#include "platform/http.h"

namespace quillo {

namespace {

const char* reasonFor(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Content Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

}  // namespace

Response errorResponse(int status) {
  Response r;
  r.status = status;
  r.body = std::to_string(status) + " " + reasonFor(status) + "\n";
  return r;
}

}  // namespace quillo
