// `quillo serve` answering several connections at once: static files, keys, links of the page,
// the page itself and quillo:// links, sent by parallel clients. Every answer comes, every
// link makes a document, and the server ends cleanly. Built with
// ThreadSanitizer (scripts/tsan) the server's own report of a data race fails it too.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/quillo_process.h"

namespace quillo {
namespace {

using namespace test;

struct Call {
  const char* method;
  std::string path;
  std::string body;
};

// What one client sends, round after round; `n` tells the clients apart.
std::vector<Call> callsOf(int n) {
  const std::string digit = std::to_string(401 + n % 9);
  return {
      {"GET", "/", ""},
      {"GET", "/app.js", ""},
      {"GET", "/app.css", ""},
      {"GET", "/fonts/DejaVuSans.ttf", ""},
      {"POST", "/api/key", "{\"code\":" + digit + "}"},
      {"POST", "/api/key", "{\"code\":100}"},
      {"POST", "/api/key", "{\"code\":" + digit + "}"},
      {"POST", "/api/status", "{}"},
      {"POST", "/api/handover", "{\"now\":true}"},
      {"POST", "/api/link", "{\"code\":\"P__NORMALIZE\",\"scrollY\":0}"},
      {"GET", "/page", ""},
      {"GET", "/api/texts", ""},
      {"POST", "/api/link", "{\"code\":\"E\",\"scrollY\":0}"},
      {"POST", "/open", linkOf(("x+" + std::to_string(n)).c_str())},
      {"POST", "/api/documents", "{\"action\":\"rows\",\"first\":0,\"count\":20}"},
      {"POST", "/api/graph", "{\"action\":\"open\",\"width\":390,\"height\":700}"},
      {"POST", "/api/graph", "{\"action\":\"close\"}"},
  };
}

class ServeConcurrentTest : public ProcessTest {};

TEST_F(ServeConcurrentTest, ParallelClientsGetEveryAnswerWithoutARace) {
  QuilloProcess server({"serve", "--no-browser", "--port", "0"}, env_, dir_, "serve");
  const std::optional<std::string> url = server.address();
  ASSERT_TRUE(url) << slurp(dir_ / "serve.err");
  const Address a = parse(*url);
  ASSERT_EQ(call(a, "POST", "/api/start", "{}").status, 200);

  constexpr int kClients = 6;
  constexpr int kRounds = 4;
  std::atomic<int> opened{0};
  std::vector<std::string> faults(kClients);
  // Made here: the term reader of this process is for one thread.
  std::vector<std::vector<Call>> callLists;
  for (int n = 0; n < kClients; ++n) callLists.push_back(callsOf(n));
  std::vector<std::thread> clients;
  for (int n = 0; n < kClients; ++n) {
    clients.emplace_back([&, n] {
      const std::vector<Call>& calls = callLists[n];
      for (int round = 0; round < kRounds; ++round) {
        for (const Call& c : calls) {
          const HttpReply r = call(a, c.method, c.path, c.body);
          if (r.status != 200 && faults[n].empty()) {
            faults[n] = std::string(c.method) + " " + c.path + " " + c.body + ": status " +
                        std::to_string(r.status);
          }
          if (c.path == "/open" && r.status == 200) ++opened;
        }
      }
    });
  }
  for (std::thread& t : clients) t.join();
  for (int n = 0; n < kClients; ++n) EXPECT_EQ(faults[n], "") << "client " << n;

  // Every link made a document, and the server still answers as before.
  EXPECT_EQ(opened.load(), kClients * kRounds);
  EXPECT_EQ(call(a, "POST", "/api/start", "{}").status, 200);
  const Finished stopped = server.stop();
  EXPECT_EQ(stopped.status, 0) << stopped.err;
  EXPECT_EQ(stopped.err.find("ThreadSanitizer"), std::string::npos) << stopped.err;
  EXPECT_EQ(stopped.err.find("Sanitizer"), std::string::npos) << stopped.err;
  // Every link made a document of its own. Its term may have changed since: the documents
  // are one user's, and the other clients' keys go to whichever document is current.
  const std::string stored = models();
  size_t documents = 0;
  for (size_t at = stored.find("<model>"); at != std::string::npos;
       at = stored.find("<model>", at + 1)) {
    ++documents;
  }
  EXPECT_GE(documents, static_cast<size_t>(kClients * kRounds)) << stored;
}

}  // namespace
}  // namespace quillo
