// A tab left open from an earlier start: the server still refuses it (403), but says in the
// user's language how to open Quillo again, as a page for a page and as a notice for a call.
#include "cli/restart_notice.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/cli/quillo_process.h"

namespace quillo {
namespace {

using namespace test;
using cli::RestartNotice;

struct Pick {
  const char* acceptLanguage;
  int own;  // Quillo's own language, -1 while it follows the system
  const char* language;
};

TEST(RestartNoticeTest, PicksQuillosLanguageThenTheBrowsers) {
  const Pick picks[] = {
      {"fr-FR,fr;q=0.9,en;q=0.8", -1, "fr"},
      {"", -1, "en"},
      {"ja,es-MX;q=0.7", -1, "es"},  // the first that Quillo speaks
      {"DE_at", -1, "de"},           // written any which way
      {"fr-FR", 0, "de"},            // Quillo's own choice comes first
      {"*", -1, "en"},
      {"en-GB;q=0.5, de;q=0.9", -1, "en"},  // in the order given
  };
  for (const Pick& p : picks) {
    EXPECT_EQ(RestartNotice::pickLanguage(p.acceptLanguage, p.own), p.language)
        << p.acceptLanguage << " / " << p.own;
  }
}

class RestartServeTest : public ProcessTest {};

HttpReply stale(uint16_t port, const std::string& method, const std::string& path,
                const std::map<std::string, std::string>& headers) {
  HttpRequest r;
  r.method = method;
  r.target = path;
  r.headers = headers;
  // The cookie of an earlier start on the same port.
  r.headers["Cookie"] =
      "quillo_token_" + std::to_string(port) + "=0123456789abcdef0123456789abcdef";
  if (method == "POST") {
    r.headers["Origin"] = "http://127.0.0.1:" + std::to_string(port);
    r.body = "{\"code\":401}";
  }
  return send(port, r);
}

TEST_F(RestartServeTest, AStaleTabGetsWordsNotABareStatus) {
  QuilloProcess server({"serve", "--no-browser", "--port", "0"}, env_, dir_, "serve");
  const std::optional<std::string> url = server.address();
  ASSERT_TRUE(url) << slurp(dir_ / "serve.err");
  const Address a = parse(*url);

  // Reloading the tab: a page in the browser's language, with no token in it.
  const HttpReply page =
      stale(a.port, "GET", "/", {{"Sec-Fetch-Dest", "document"}, {"Accept-Language", "fr-FR,fr"}});
  EXPECT_EQ(page.status, 403);
  EXPECT_EQ(page.headers.at("content-type").rfind("text/html", 0), 0u);
  EXPECT_NE(page.body.find("<html lang=\"fr\">"), std::string::npos) << page.body;
  EXPECT_NE(page.body.find("Quillo a été redémarré"), std::string::npos) << page.body;
  EXPECT_NE(page.body.find("quillo serve"), std::string::npos);
  EXPECT_EQ(page.body.find(a.token), std::string::npos);

  // A key typed in the old tab: the notice as JSON, for the page to show.
  const HttpReply key = stale(a.port, "POST", "/api/key", {});
  EXPECT_EQ(key.status, 403);
  const nlohmann::json j = nlohmann::json::parse(key.body, nullptr, false);
  ASSERT_TRUE(j.is_object()) << key.body;
  EXPECT_EQ(j["error"], "restarted");
  EXPECT_EQ(j["notice"]["title"], "Quillo was restarted");
  EXPECT_NE(j["notice"]["message"].get<std::string>().find("quillo serve"), std::string::npos);

  // Once the user has chosen German in Quillo, the page is German whatever the browser says.
  ASSERT_EQ(call(a, "POST", "/api/settings", "{\"id\":\"lang_de\",\"value\":1}").status, 200);
  const HttpReply german =
      stale(a.port, "GET", "/", {{"Sec-Fetch-Dest", "document"}, {"Accept-Language", "fr"}});
  EXPECT_NE(german.body.find("Quillo wurde neu gestartet"), std::string::npos) << german.body;

  // Another site's request stays a bare refusal: nothing is said to a Host that is not ours.
  HttpRequest foreign;
  foreign.headers["Host"] = "example.com";
  foreign.headers["Sec-Fetch-Dest"] = "document";
  const HttpReply other = send(a.port, foreign);
  EXPECT_EQ(other.status, 403);
  EXPECT_EQ(other.body.find("Quillo"), std::string::npos) << other.body;

  // The right token still gets in.
  EXPECT_EQ(call(a, "POST", "/api/start", "{}").status, 200);
  const Finished stopped = server.stop();
  EXPECT_EQ(stopped.status, 0) << stopped.err;
}

}  // namespace
}  // namespace quillo
