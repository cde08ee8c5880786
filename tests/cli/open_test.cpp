// quillo:// links on a desktop: `open` against a running server and with none, the server's
// /open route, and the desktop entry written by `install-desktop`.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "base/text_utils.h"
#include "cli/commands.h"
#include "cli/open_command.h"
#include "engine/term/term.h"
#include "tests/cli/quillo_process.h"
#include "tests/platform/http_client.h"

namespace quillo {
namespace {

using namespace test;

namespace fs = std::filesystem;

// Runs the real binary as child processes and checks both ends of a link: what the command prints,
// and what the server then stores and shows. The server tests wait for address() before sending
// anything, then read the result back through models() and currentInput(). Processes of one test
// share env_ and dir_, so a later `open` meets the server the test started earlier. The last two
// tests call desktopExec and runCli inside this process and need no binary.
std::string signedOf(const char* term) {
  return Term::readText(term).term->termToSignedText(true);
}

// The fixture skips its tests when QUILLO_BINARY is not set and otherwise gives each one a fresh
// folder.
class OpenTest : public ProcessTest {};

TEST_F(OpenTest, HandsTheLinkToTheRunningServer) {
  // Port 0 lets the system pick a free port; the real one is known only from the printed address.
  QuilloProcess server({"serve", "--no-browser", "--port", "0"}, env_, dir_, "serve");
  const std::optional<std::string> url = server.address();
  ASSERT_TRUE(url) << slurp(dir_ / "serve.err");
  const Address a = parse(*url);

  // "^" travels percent-encoded, "=" as it is.
  const Finished opened = run({"open", linkOf("x^2=4"), "--no-browser"});
  EXPECT_EQ(opened.status, 0) << opened.err;
  EXPECT_EQ(opened.out, "Opened in Quillo at " + *url + "\n");
  EXPECT_NE(models().find("<term>" + signedOf("x^2=4") + "</term>"), std::string::npos);
  EXPECT_EQ(currentInput(a), "x^2=4");

  // A link whose check number fails changes nothing.
  const std::string before = models();
  const Finished refused = run({"open", "quillo://?term=x+1__1", "--no-browser"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "quillo: the link was refused\n");
  // The whole file is compared, so an added document would show as well as a changed one.
  EXPECT_EQ(models(), before);
  EXPECT_EQ(currentInput(a), "x^2=4");

  // The route itself: checked as a clicked link is, and guarded like every other one.
  const struct {
    const char* name;
    test::HttpRequest request;
    int status;
    // Null where only the status matters.
    const char* body;
  } cases[] = {
      {"a link",
       {"POST", "/open?token=" + a.token, {}, linkOf("2*y=6")},
       200,
       "{\"documents\":2,\"opened\":true}"},
      {"another scheme",
       {"POST", "/open?token=" + a.token, {}, "http://?term=" + signedOf("x+1")},
       400,
       "{\"error\":\"the link was refused\",\"opened\":false}"},
      {"another key",
       {"POST", "/open?token=" + a.token, {}, "quillo://?text=" + signedOf("x")},
       400,
       nullptr},
      {"a line break after it",
       {"POST", "/open?token=" + a.token, {}, linkOf("x+1") + "\n"},
       400,
       nullptr},
      {"no token", {"POST", "/open", {}, linkOf("x+2")}, 403, nullptr},
      {"GET", {"GET", "/open?token=" + a.token, {}, ""}, 405, nullptr},
  };
  // Copied, because the loop adds a header to the request. The first case reports two documents,
  // x^2=4 from the command and its own 2*y=6: the refused link added none.
  for (auto c : cases) {
    // The case without a token gets its Origin too, so its 403 is due to the token alone.
    if (c.request.method == "POST") {
      c.request.headers["Origin"] = "http://127.0.0.1:" + std::to_string(a.port);
    }
    const test::HttpReply reply = test::send(a.port, c.request);
    EXPECT_EQ(reply.status, c.status) << c.name;
    if (c.body) {
      EXPECT_EQ(reply.body, c.body) << c.name;
    }
  }
  // Token and link are both good here; only the Origin can cause the 403.
  test::HttpRequest foreign{"POST", "/open?token=" + a.token, {}, linkOf("x+3")};
  foreign.headers["Origin"] = "http://evil.example";
  EXPECT_EQ(test::send(a.port, foreign).status, 403);
  // 2*y=6 was the one accepted link of the table, so none of the refused requests got through.
  EXPECT_EQ(currentInput(a), "2*y=6");

  const Finished stopped = server.stop();
  // stop() sends SIGTERM. A server that died of the signal would give -1, so 0 means it handled
  // the signal and exited by itself.
  EXPECT_EQ(stopped.status, 0) << stopped.err;
}

TEST_F(OpenTest, ServeTakesTheDataDirectoryAfterTheCommand) {
  const fs::path other = dir_ / "other";
  // env_ still names dir_/docs as the data directory, so the option has to win over the
  // environment.
  QuilloProcess server({"serve", "--data-dir", other.string(), "--port", "0", "--no-browser"}, env_,
                       dir_, "serve");
  const std::optional<std::string> url = server.address();
  ASSERT_TRUE(url) << slurp(dir_ / "serve.err");
  const Finished opened = run({"open", linkOf("x+5"), "--no-browser"});
  EXPECT_EQ(opened.status, 0) << opened.err;
  EXPECT_NE(slurp(other / "MODELS.xml").find("<term>" + signedOf("x+5") + "</term>"),
            std::string::npos);
  // Neither the server nor the `open` command, which got no --data-dir, may write to the folder
  // from the environment.
  EXPECT_FALSE(fs::exists(dir_ / "docs" / "MODELS.xml"));
  EXPECT_EQ(server.stop().status, 0);
}

TEST_F(OpenTest, StartsAServerWhenNoneRuns) {
  // What a server killed hard leaves behind: a runtime file of a process that is gone.
  const pid_t gone = fork();
  // _exit keeps the child from running the test program's exit handlers or flushing its buffers a
  // second time.
  if (gone == 0) _exit(0);
  // Reaping is needed: an unreaped child is a zombie whose pid still exists.
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const fs::path runtime = dir_ / "run" / "quillo";
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  {
    // The block closes the stream, so the file is complete before the opener starts.
    std::ofstream stale(runtime / "server-9.json");
    stale << "{\"url\": \"http://127.0.0.1:9/?token=00\", \"port\": 9, \"token\": \"00\", "
             "\"pid\": "
          << gone << "}\n";
  }
  ASSERT_EQ(chmod((runtime / "server-9.json").c_str(), 0600), 0);

  // Not run(): this process goes on as the server, and run() would kill it after 20 seconds.
  QuilloProcess opener({"open", linkOf("3*z=9"), "--no-browser"}, env_, dir_, "opener");
  const std::optional<std::string> url = opener.address();
  ASSERT_TRUE(url) << slurp(dir_ / "opener.err");
  EXPECT_EQ(currentInput(parse(*url)), "3*z=9");

  // It is the server now: a second link goes to it.
  const Finished second = run({"open", linkOf("z+1"), "--no-browser"});
  EXPECT_EQ(second.status, 0) << second.err;
  // The same address as before shows that no second server was started.
  EXPECT_EQ(second.out, "Opened in Quillo at " + *url + "\n");
  EXPECT_EQ(currentInput(parse(*url)), "z+1");
  const Finished stopped = opener.stop();
  EXPECT_EQ(stopped.status, 0) << stopped.err;

  // With no server a refused link starts none.
  const Finished refused = run({"open", "quillo://?term=z__1", "--no-browser"});
  // Had it gone on to serve, run() would have killed it and the status would be -1.
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("quillo: the link was refused\n"), std::string::npos);
}

TEST_F(OpenTest, InstallDesktopWritesTheEntry) {
  // The entry is expected to name the absolute path with symbolic links resolved.
  const std::string binary = fs::canonical(std::getenv("QUILLO_BINARY")).string();
  const std::string scheme = "x-scheme-handler/quillo";

  // Into $XDG_DATA_HOME/applications, made when missing.
  env_["XDG_DATA_HOME"] = (dir_ / "data" / "home").string();
  const fs::path entry = dir_ / "data" / "home" / "applications" / "quillo.desktop";
  const Finished written = run({"install-desktop"});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "Wrote " + entry.string() +
                             "\nTo let it open quillo links, run: xdg-mime default "
                             "quillo.desktop " +
                             scheme + "\n");
  const std::string text = slurp(entry);
  // rfind at position 0 can match only at the start, so this is a "starts with" test.
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
  // The path is expected without quotes, so the binary must not lie in a folder whose name
  // desktopExec would quote, such as one with a space.
  EXPECT_NE(text.find("\nExec=" + binary + " open %u\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMimeType=" + scheme + ";\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(entry.string() + ".tmp"));

  // Without it (a relative value does not count), below $HOME.
  env_["XDG_DATA_HOME"] = "relative";
  env_["HOME"] = (dir_ / "user").string();
  const Finished home = run({"install-desktop"});
  EXPECT_EQ(home.status, 0) << home.err;
  EXPECT_EQ(slurp(dir_ / "user" / ".local" / "share" / "applications" / "quillo.desktop"), text);

  // --register runs xdg-mime, and says so when it fails.
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  // Writes a script that saves its arguments to dir_/args and exits with the given status. The
  // temporary stream is closed at the end of its statement, before the script is made executable
  // and run.
  const auto fakeXdgMime = [&](int status) {
    std::ofstream(bin / "xdg-mime")
        << "#!/bin/sh\necho \"$@\" > '" << (dir_ / "args").string() << "'\nexit " << status << "\n";
    fs::permissions(bin / "xdg-mime", fs::perms::owner_all);
  };
  // The script's folder comes first so that it hides an installed xdg-mime and the user's own
  // settings stay as they are.
  env_["PATH"] = bin.string() + ":/usr/bin:/bin";
  fakeXdgMime(0);
  const Finished registered = run({"install-desktop", "--register"});
  EXPECT_EQ(registered.status, 0) << registered.err;
  EXPECT_EQ(slurp(dir_ / "args"), "default quillo.desktop " + scheme + "\n");
  EXPECT_NE(registered.out.find("Registered quillo.desktop for " + scheme + "\n"),
            std::string::npos);
  fakeXdgMime(3);
  const Finished failed = run({"install-desktop", "--register"});
  // The script's 3 is not passed on; the command has its own status for the failure.
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("xdg-mime default quillo.desktop " + scheme + " failed"),
            std::string::npos);

  // Empty values remove both variables from the child, which leaves no place for the entry.
  env_["XDG_DATA_HOME"] = "";
  env_["HOME"] = "";
  EXPECT_EQ(run({"install-desktop"}).status, 1);
}

// Two layers of escaping meet here. A backslash in the path becomes two inside the quotes, and
// each of those is doubled again, so four are written; the C++ literals then double them once
// more. "%" is doubled because a single one starts a field code such as %u.
TEST(DesktopExec, QuotesAndEscapesThePath) {
  const struct {
    const char* binary;
    // Empty when the path cannot be written at all, as with a line break.
    std::optional<std::string> exec;
  } cases[] = {
      {"/usr/bin/quillo", "/usr/bin/quillo open %u"},
      {"/opt/my apps/quillo", "\"/opt/my apps/quillo\" open %u"},
      {"/opt/100%/quillo", "\"/opt/100%%/quillo\" open %u"},
      // Inside quotes "$" takes a backslash, which the string escapes double.
      {"/opt/$x/quillo", "\"/opt/\\\\$x/quillo\" open %u"},
      {"/opt/a\\b/quillo", "\"/opt/a\\\\\\\\b/quillo\" open %u"},
      {"/opt/\"q\"/quillo", "\"/opt/\\\\\"q\\\\\"/quillo\" open %u"},
      {"/opt/line\nbreak/quillo", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::desktopExec(c.binary), c.exec) << c.binary;
}

TEST(OpenUsage, MisusesExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"open"},
      {"open", "quillo://?term=x", "quillo://?term=y"},
      {"open", "--bogus", "quillo://?term=x"},
      {"install-desktop", "now"},
      {"install-desktop", "--force"},
      {"serve", "--open"},
  };
  for (const auto& args : cases) {
    std::istringstream in;
    std::ostringstream out, err;
    // 2 stands for wrong usage, unlike the 1 of a refused link.
    EXPECT_EQ(runCli(args, in, out, err), 2) << args.back();
    EXPECT_EQ(out.str(), "") << args.back();
    EXPECT_NE(err.str().find("usage: quillo"), std::string::npos) << args.back();
  }
}

}  // namespace
}  // namespace quillo
