// The access rules as tables: which Host, Origin, Sec-Fetch-Site and token combinations pass.
#include "platform/policy.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quillo {
namespace {

// Accepted rows show the normal form: the name in lower case, an IPv6 address without its
// brackets, and the port as a number from 1 to 65535. Refused rows fill host and port with
// placeholders that are not compared.
TEST(PlatformPolicy, ParseHost) {
  struct Case {
    const char* value;
    bool ok;
    const char* host;
    int port;  // -1: none
  };
  const Case cases[] = {
      {"127.0.0.1:8384", true, "127.0.0.1", 8384},
      {"LocalHost:80", true, "localhost", 80},
      {"[::1]:8384", true, "::1", 8384},
      {"[::1]", true, "::1", -1},
      {"localhost", true, "localhost", -1},
      {"example.com:65535", true, "example.com", 65535},
      {"", false, "", -1},
      {":8384", false, "", -1},
      {"localhost:", false, "", -1},
      {"localhost:0", false, "", -1},
      {"localhost:65536", false, "", -1},
      {"localhost:84a", false, "", -1},
      {"localhost:8384:1", false, "", -1},
      {"local host:8384", false, "", -1},
      {"user@localhost:8384", false, "", -1},
      {"[::1:8384", false, "", -1},
      {"[]:8384", false, "", -1},
      {"[::1]x", false, "", -1},
      {"[::1]8384", false, "", -1},
      {"[::g]:8384", false, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::optional<HostPort> parsed = parseHost(c.value);
    // Has to be an ASSERT: the lines below dereference the optional, which is empty when parsing
    // wrongly fails.
    ASSERT_EQ(parsed.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(parsed->host, c.host);
    // A missing port must stay empty and not turn into a default such as 80, so that callers can
    // tell "localhost" from "localhost:80".
    if (c.port < 0) {
      EXPECT_FALSE(parsed->port.has_value());
    } else {
      EXPECT_EQ(parsed->port, c.port);
    }
  }
}

TEST(PlatformPolicy, HostAllowedOnlyLoopbackWithOurPort) {
  struct Case {
    const char* host;
    bool allowed;
  };
  const Case cases[] = {
      {"127.0.0.1:8384", true},     {"localhost:8384", true},
      {"LOCALHOST:8384", true},     {"[::1]:8384", true},
      {"127.0.0.1", false},         {"localhost", false},
      {"127.0.0.1:8385", false},    {"127.0.0.2:8384", false},
      {"evil.example:8384", false}, {"localhost.evil.example:8384", false},
      {"localhost.:8384", false},   {"0.0.0.0:8384", false},
      {"[::2]:8384", false},        {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostAllowed(c.host, 8384), c.allowed) << c.host;
  }
}

// An origin is compared as a whole: http in any case, then a host and port that pass as ours, and
// nothing after them. Even a single trailing slash fails, and so does text that merely contains or
// begins with our origin. An empty value is refused here, so a caller that accepts requests
// without an Origin has to decide that before asking.
TEST(PlatformPolicy, OriginMustBeOurOwn) {
  struct Case {
    const char* origin;
    bool allowed;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8384", true},
      {"http://localhost:8384", true},
      {"http://[::1]:8384", true},
      {"HTTP://127.0.0.1:8384", true},
      {"", false},
      {"null", false},
      {"http://", false},
      {"https://127.0.0.1:8384", false},
      {"http://127.0.0.1:8385", false},
      {"http://127.0.0.1", false},
      {"http://127.0.0.1:8384/", false},
      {"http://evil.example", false},
      {"http://localhost:8384.evil.example", false},
      {"http://evil.example#http://localhost:8384", false},
      {"file://", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(originAllowed(c.origin, 8384), c.allowed) << c.origin;
  }
}

// An empty value stands for a header that was not sent, which older browsers do, so it passes and
// the other checks have to decide. Browsers send "none" when the user opens the page directly, for
// example from the address bar. Unknown values are refused, so the rule is a list of what may pass
// and not of what may not.
TEST(PlatformPolicy, FetchSite) {
  EXPECT_TRUE(fetchSiteAllowed(""));
  EXPECT_TRUE(fetchSiteAllowed("same-origin"));
  EXPECT_TRUE(fetchSiteAllowed("none"));
  EXPECT_FALSE(fetchSiteAllowed("cross-site"));
  EXPECT_FALSE(fetchSiteAllowed("Cross-Site"));
  // Another port on localhost is the same site; it must not reach us either.
  EXPECT_FALSE(fetchSiteAllowed("same-site"));
  EXPECT_FALSE(fetchSiteAllowed("bogus"));
}

// Browsers do not keep cookies apart by port, so servers on the same host see each other's
// cookies. The port in the name tells them apart, which is why the whole name must match: 83845
// and a leading x both miss. A repeated name yields every value in header order, since the first
// may be stale. "name=" gives one empty value, while a name without "=" gives none.
TEST(PlatformPolicy, CookieValues) {
  struct Case {
    const char* header;
    std::vector<std::string_view> values;
  };
  const Case cases[] = {
      {"a=1; quillo_token_8384=abc; b=2", {"abc"}},
      {"quillo_token_8384=abc", {"abc"}},
      {"quillo_token_8385=x;quillo_token_8384=y", {"y"}},
      {"quillo_token_8384=old; quillo_token_8384=new", {"old", "new"}},
      {"quillo_token_8384=", {""}},
      {"quillo_token_83845=abc", {}},
      {"xquillo_token_8384=abc", {}},
      {"quillo_token_8384", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cookieValues(c.header, "quillo_token_8384"), c.values) << c.header;
  }
  EXPECT_NE(tokenCookieName(8384), tokenCookieName(8385));
}

// Status 0 means the framing is acceptable; otherwise it is the error to answer with. Equal
// repeated lengths collapse into one, so "12, 12" gives 12, but 12 and 13 conflict and give 400,
// as does a length beside chunked. A chunked body leaves the parsed length empty, just like a
// request with no length at all. A coded body gives 415. A number too large for 64 bits becomes
// UINT64_MAX instead of wrapping round to a small value that could slip under a size cap.
TEST(PlatformPolicy, Framing) {
  struct Case {
    const char* length;
    const char* transfer;
    const char* coding;
    int status;
    std::optional<uint64_t> parsed;
  };
  const Case cases[] = {
      {"", "", "", 0, std::nullopt},
      {"12", "", "", 0, 12},
      {"12,12", "", "", 0, 12},
      {"12, 12", "", "identity", 0, 12},
      {"12,13", "", "", 400, std::nullopt},
      {"12,", "", "", 400, std::nullopt},
      {"-1", "", "", 400, std::nullopt},
      {"0x10", "", "", 400, std::nullopt},
      {"", "chunked", "", 0, std::nullopt},
      {"", "Chunked", "", 0, std::nullopt},
      {"5", "chunked", "", 400, std::nullopt},
      {"", "gzip, chunked", "", 400, std::nullopt},
      {"", "chunked,chunked", "", 400, std::nullopt},
      {"", "identity", "", 400, std::nullopt},
      {"", "chunked", "gzip", 415, std::nullopt},
      {"3", "", "gzip", 415, std::nullopt},
      {"3", "", "identity, br", 415, std::nullopt},
      {"99999999999999999999999", "", "", 0, UINT64_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.length) + " | " + c.transfer + " | " + c.coding);
    Framing f = checkFraming(c.length, c.transfer, c.coding);
    EXPECT_EQ(f.status, c.status);
    EXPECT_EQ(f.contentLength, c.parsed);
  }
}

// The comparison must cover the length as well as the characters: a prefix of the right token is
// refused, and so is an empty string against a real one.
TEST(PlatformPolicy, TokenEqualsAndRandomToken) {
  EXPECT_TRUE(tokenEquals("abcd", "abcd"));
  EXPECT_FALSE(tokenEquals("abcd", "abce"));
  EXPECT_FALSE(tokenEquals("abcd", "abc"));
  EXPECT_FALSE(tokenEquals("", "a"));
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    std::optional<std::string> t = randomToken();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size(), 32u);  // 128 bits
    EXPECT_EQ(t->find_first_not_of("0123456789abcdef"), std::string::npos);
    // A set drops duplicates, so it reaches 20 entries only if all 20 tokens differ.
    seen.insert(*t);
  }
  EXPECT_EQ(seen.size(), 20u);
}

// Each special character is escaped exactly once: the "&" in the text becomes "&amp;", while the
// "&" of "&lt;" is left alone. Content types go by the last extension of the file name in any
// case. A dot in a directory name does not count, so "dir.xhtml/file" falls back to the general
// binary type, as "archive.tar.gz" does.
TEST(PlatformPolicy, HtmlEscapeAndContentType) {
  EXPECT_EQ(htmlEscape("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  struct Case {
    const char* name;
    const char* type;
  };
  const Case cases[] = {
      {"index.xhtml", "application/xhtml+xml"},
      {"INDEX.XHTML", "application/xhtml+xml"},
      {"a/b.css", "text/css; charset=utf-8"},
      {"app.js", "text/javascript; charset=utf-8"},
      {"f.woff2", "font/woff2"},
      {"pic.svg", "image/svg+xml"},
      {"noext", "application/octet-stream"},
      {"dir.xhtml/file", "application/octet-stream"},
      {"archive.tar.gz", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(contentTypeFor(c.name), c.type) << c.name;
}

// Most refused rows break one rule. Those that break two fix the order of the checks: without a
// token, a PUT, an oversized body and a coded body all get 403 and not 405, 413 or 415, so a
// stranger learns nothing more than the refusal.
TEST(PlatformPolicy, CheckRequest) {
  const std::string token = "0123456789abcdef0123456789abcdef";
  const std::string host = "127.0.0.1:8384";
  // Names localhost while the host above is 127.0.0.1. Both count as ours, and the two headers
  // need not agree with each other.
  const std::string origin = "http://localhost:8384";
  const std::string cookie = "quillo_token_8384=" + token;
  const std::string stale = "quillo_token_8384=ffffffffffffffffffffffffffffffff";
  // The table holds views: every text it points into lives here.
  const std::string twice = stale + "; " + cookie;
  const std::string rightFirst = cookie + "; " + stale;
  const std::string staleTwice = stale + "; " + stale;
  // The right token under another port's cookie name, which must not let the request in.
  const std::string otherPort = "quillo_token_1=" + token;
  // 31 of the 32 characters, to show that a partial match is not enough.
  const std::string prefix = token.substr(0, 31);
  struct Case {
    const char* what;
    RequestHead head;
    int status;
    // True when a ?token or a launch code let the request in, so that later requests can rely on
    // the cookie. False when the cookie itself did, and on every refusal.
    bool setCookie;
  };
  // method, host, origin, fetch site, ?token, cookies, launch code, length, transfer, coding
  const Case cases[] = {
      {"query token", {"GET", host, "", "", token, "", false, "", "", ""}, 0, true},
      {"cookie token", {"GET", host, "", "", "", cookie, false, "", "", ""}, 0, false},
      {"launch code", {"GET", host, "", "", "", "", true, "", "", ""}, 0, true},
      {"no token", {"GET", host, "", "", "", "", false, "", "", ""}, 403, false},
      {"wrong token",
       {"GET", host, "", "", "x", "quillo_token_8384=y", false, "", "", ""},
       403,
       false},
      {"token prefix", {"GET", host, "", "", prefix, "", false, "", "", ""}, 403, false},
      {"other port's cookie", {"GET", host, "", "", "", otherPort, false, "", "", ""}, 403, false},
      {"our cookie twice, one right",
       {"GET", host, "", "", "", twice, false, "", "", ""},
       0,
       false},
      {"our cookie twice, right first",
       {"GET", host, "", "", "", rightFirst, false, "", "", ""},
       0,
       false},
      {"our cookie twice, none right",
       {"GET", host, "", "", "", staleTwice, false, "", "", ""},
       403,
       false},
      {"wrong host",
       {"GET", "evil.example:8384", "", "", token, "", false, "", "", ""},
       403,
       false},
      {"launch code, wrong host",
       {"GET", "evil.example:8384", "", "", "", "", true, "", "", ""},
       403,
       false},
      {"cross-site", {"GET", host, "", "cross-site", "", cookie, false, "", "", ""}, 403, false},
      {"same-origin", {"GET", host, "", "same-origin", "", cookie, false, "", "", ""}, 0, false},
      {"post own origin",
       {"POST", host, origin, "same-origin", "", cookie, false, "10", "", ""},
       0,
       false},
      {"post no origin", {"POST", host, "", "", "", cookie, false, "10", "", ""}, 403, false},
      {"post foreign origin",
       {"POST", host, "http://evil.example", "", "", cookie, false, "1", "", ""},
       403,
       false},
      {"put", {"PUT", host, origin, "", "", cookie, false, "", "", ""}, 405, false},
      {"delete", {"DELETE", host, origin, "", "", cookie, false, "", "", ""}, 405, false},
      {"put without token", {"PUT", host, origin, "", "", "", false, "", "", ""}, 403, false},
      {"body at cap", {"POST", host, origin, "", "", cookie, false, "100", "", ""}, 0, false},
      {"body over cap", {"POST", host, origin, "", "", cookie, false, "101", "", ""}, 413, false},
      {"over cap, no token", {"POST", host, origin, "", "", "", false, "101", "", ""}, 403, false},
      {"chunked", {"POST", host, origin, "", "", cookie, false, "", "chunked", ""}, 0, false},
      {"two lengths", {"POST", host, origin, "", "", cookie, false, "10,100", "", ""}, 400, false},
      {"gzip transfer", {"POST", host, origin, "", "", cookie, false, "", "gzip", ""}, 400, false},
      {"coded body", {"POST", host, origin, "", "", cookie, false, "10", "", "gzip"}, 415, false},
      {"coded body, no token",
       {"POST", host, origin, "", "", "", false, "10", "", "gzip"},
       403,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last argument is the body cap in bytes: a declared length of 100 passes and 101 gives
    // 413. A chunked request declares no length, so its head passes and the cap cannot be applied
    // at this point.
    Verdict v = checkRequest(c.head, token, 8384, 100);
    EXPECT_EQ(v.status, c.status);
    EXPECT_EQ(v.setCookie, c.setCookie);
  }
}

}  // namespace
}  // namespace quillo
