// `quillo serve` around its server: one server per data directory (the lock, the hand-over of
// a second one's link, the leftovers of killed ones) and the keys still waiting at shutdown.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/text_utils.h"
#include "cli/data_lock.h"
#include "cli/serve_command.h"
#include "engine/term/term.h"
#include "tests/app/app_fixture.h"
#include "tests/cli/quillo_process.h"

namespace quillo {
namespace {

using namespace test;

// Runs the text through the reader and the signed writer, so the search uses the engine's spelling
// and not the one typed in the test. The tags around it make the match cover a whole element:
// "x+1" is not found inside a longer term. The result of the read is used unchecked, so pass only
// texts that read.
std::string storedTerm(const char* term) {
  return "<term>" + Term::readText(term).term->termToSignedText(true) + "</term>";
}

// The search goes on one character after the last hit, so overlapping hits count too: "aa" is
// found twice in "aaa".
size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A child that has exited keeps its process id until it is waited for. waitpid() releases it, so
// the number returned no longer names a process, unless the system hands it out again.
pid_t deadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

class ServeTest : public ProcessTest {
 protected:
  fs::path docs() const { return dir_ / "docs"; }
};

TEST_F(ServeTest, ASecondServerOnTheDirectoryHandsOverAndWritesNothing) {
  // What servers killed hard left: a temporary file of a save, a runtime file and a
  // half-written one.
  const std::string dead = std::to_string(deadPid());
  fs::create_directories(docs());
  // The three leftovers carry the id of the ended process: this one and the half-written runtime
  // file in their names, the complete runtime file in its JSON.
  const fs::path leftover = docs() / ("MODELS.xml.tmp-" + dead + "-0123abcd");
  std::ofstream(leftover) << "<model>";
  const fs::path runtime = dir_ / "run" / "quillo";
  // The mode is given at creation, so the directory is at no time open to others. The call also
  // fails if the directory exists already, which would mean that the test does not start from a
  // clean state.
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  std::ofstream(runtime / "server-9.json")
      << "{\"url\": \"http://127.0.0.1:9/?token=00\", \"port\": 9, \"token\": \"00\", \"pid\": "
      << dead << "}\n";
  std::ofstream(runtime / ("server-9.json.tmp-" + dead)) << "{";
  // The stream created the file with the default mode; this narrows it to reading and writing by
  // the owner.
  fs::permissions(runtime / "server-9.json", fs::perms::owner_read | fs::perms::owner_write);

  QuilloProcess first({"serve", "--no-browser", "--port", "0"}, env_, dir_, "first");
  const std::optional<std::string> url = first.address();
  ASSERT_TRUE(url) << slurp(dir_ / "first.err");
  const Address a = parse(*url);
  // There is no waiting here: the leftovers have to be gone by the time the server has given its
  // address.
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_FALSE(fs::exists(runtime / "server-9.json"));
  EXPECT_FALSE(fs::exists(runtime / ("server-9.json.tmp-" + dead)));

  for (const char* term : {"x+1", "2*y=6", "z^2"}) {
    EXPECT_EQ(call(a, "POST", "/open", linkOf(term)).status, 200) << term;
  }
  const std::string running =
      "Quillo is already running at " + *url + " for the data directory " + docs().string();

  // Alone, it refuses; with a link, it hands the link over. Either way it never serves.
  const Finished alone = run({"serve", "--no-browser", "--port", "0"});
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.out, "");
  EXPECT_EQ(alone.err, "quillo: " + running + "\n");
  // The second process prints the first one's address and exits with 0. The question put to the
  // first server below shows that the link really arrived there.
  const Finished withLink = run({"serve", "--no-browser", "--port", "0", "--open", linkOf("4*w")});
  EXPECT_EQ(withLink.status, 0) << withLink.err;
  EXPECT_EQ(withLink.out, running + "; the link was opened there\n");
  EXPECT_EQ(currentInput(a), "4*w");
  // A link that is refused ends with 1 and its own message. It must not leave a document behind
  // either, which the count of four further down would show.
  const Finished refused =
      run({"serve", "--no-browser", "--port", "0", "--open", "quillo://?term=x+1__1"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "quillo: the link was refused\n");
  // The directory named on the command line is the one that counts.
  const std::map<std::string, std::string> otherEnv = [&] {
    // A copy, because env_ itself is needed unchanged for the servers started at the end of the
    // test.
    std::map<std::string, std::string> env = env_;
    env["QUILLO_DATA_DIR"] = (dir_ / "other").string();
    return env;
  }();
  const Finished named = QuilloProcess({"--data-dir", docs().string(), "serve", "--no-browser"},
                                       otherEnv, dir_, "named")
                             .wait(std::chrono::seconds(20));
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err, "quillo: " + running + "\n");

  // Another directory has a server of its own beside it.
  QuilloProcess beside({"serve", "--no-browser", "--port", "0"}, otherEnv, dir_, "beside");
  ASSERT_TRUE(beside.address()) << slurp(dir_ / "beside.err");
  EXPECT_EQ(beside.stop().status, 0);

  // The stored file is read after the server has ended, so the save at shutdown is complete by
  // then.
  const Finished stopped = first.stop();
  EXPECT_EQ(stopped.status, 0) << stopped.err;
  const std::string stored = models();
  // Three links opened directly and one handed over make four; the starts that were turned away
  // add nothing.
  EXPECT_EQ(countOf(stored, "<model>"), 4u) << stored;
  for (const char* term : {"x+1", "2*y=6", "z^2", "4*w"}) {
    EXPECT_NE(stored.find(storedTerm(term)), std::string::npos) << term;
  }

  // The lock goes with the process, however it ends.
  {
    // There is no stop() here: the object is destroyed at the end of the scope, and the next
    // server must then get the same directory.
    QuilloProcess killed({"serve", "--no-browser", "--port", "0"}, env_, dir_, "killed");
    ASSERT_TRUE(killed.address()) << slurp(dir_ / "killed.err");
  }
  QuilloProcess next({"serve", "--no-browser", "--port", "0"}, env_, dir_, "next");
  EXPECT_TRUE(next.address()) << slurp(dir_ / "next.err");
  EXPECT_EQ(next.stop().status, 0);
}

// Two started at once: the one that gets the directory serves, the other waits until it can
// hand its link over (the first one may still be starting).
TEST_F(ServeTest, TwoStartedAtOnceServeOnce) {
  // Neither start waits for the other, so either process may get the directory. The test therefore
  // accepts both outcomes.
  QuilloProcess one({"serve", "--no-browser", "--port", "0", "--open", linkOf("a+1")}, env_, dir_,
                    "one");
  QuilloProcess two({"serve", "--no-browser", "--port", "0", "--open", linkOf("b+2")}, env_, dir_,
                    "two");
  // The process that hands over writes "Quillo is already running at", which does not begin with
  // this text, so the start of the output tells the two roles apart.
  const std::string serving = "Quillo is running at ";
  const std::string handed = "; the link was opened there\n";
  const auto end = SteadyClock::now() + std::chrono::seconds(30);
  std::string outOne, outTwo;
  while (SteadyClock::now() < end) {
    outOne = slurp(dir_ / "one.out");
    outTwo = slurp(dir_ / "two.out");
    if ((outOne.starts_with(serving) && outTwo.ends_with(handed)) ||
        (outTwo.starts_with(serving) && outOne.ends_with(handed))) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // When the time runs out with neither serving, "two" is taken as the server, and the check of
  // the deferred output below reports what both wrote.
  const bool oneServes = outOne.starts_with(serving);
  QuilloProcess& server = oneServes ? one : two;
  QuilloProcess& deferring = oneServes ? two : one;
  const Finished deferred = deferring.wait(std::chrono::seconds(20));
  EXPECT_EQ(deferred.status, 0) << deferred.err;
  ASSERT_TRUE(deferred.out.ends_with(handed)) << outOne << outTwo << deferred.err;
  const Finished stopped = server.stop();
  EXPECT_EQ(stopped.status, 0) << stopped.err;
  // The link that came from the other process must not make the server announce itself again.
  EXPECT_EQ(countOf(stopped.out, serving), 1u);
  for (const char* term : {"a+1", "b+2"}) {
    EXPECT_NE(models().find(storedTerm(term)), std::string::npos) << term;
  }
}

TEST_F(ServeTest, KeysStillWaitingAreSavedAtSigterm) {
  QuilloProcess server({"serve", "--no-browser", "--port", "0"}, env_, dir_, "serve");
  const std::optional<std::string> url = server.address();
  ASSERT_TRUE(url) << slurp(dir_ / "serve.err");
  const Address a = parse(*url);
  ASSERT_EQ(call(a, "POST", "/api/start", "{}").status, 200);
  // "1", "2", "3": the browser would hand the row over after its delay.
  for (int code : {401, 402, 403}) {
    // Each key is answered before the next is sent, which keeps the digits in order for the 123
    // expected below.
    ASSERT_EQ(call(a, "POST", "/api/key", "{\"code\":" + std::to_string(code) + "}").status, 200);
  }
  // No request hands the row over, so it is still waiting when the server is stopped, and the
  // shutdown has to save it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const Finished stopped = server.stop();
  EXPECT_EQ(stopped.status, 0) << stopped.err;
  EXPECT_NE(models().find(storedTerm("123")), std::string::npos) << models();
}

// Two windows of different layouts: each fetches the page drawn for it, also when the other's
// call came in between.
TEST_F(ServeTest, EachWindowFetchesItsOwnPage) {
  QuilloProcess server({"serve", "--no-browser", "--port", "0"}, env_, dir_, "serve");
  const std::optional<std::string> url = server.address();
  ASSERT_TRUE(url) << slurp(dir_ / "serve.err");
  const Address a = parse(*url);
  // Cuts the value out of the JSON by position. In {"page":"7f"} the key is found at 1 and is 8
  // long, the closing quote is at 11, and 11-1-8 leaves the 2 characters 7f. Without the key the
  // result is empty, which the check below catches.
  auto pageVersion = [](const std::string& answer) {
    const std::string key = "\"page\":\"";
    const size_t at = answer.find(key);
    return at == std::string::npos
               ? std::string()
               : answer.substr(at + key.size(),
                               answer.find('"', at + key.size()) - at - key.size());
  };
  // The order matters: the tablet starts last, so its page is the newest, the one expected from a
  // request without a version.
  const HttpReply phone =
      call(a, "POST", "/api/start", R"({"window":"p","width":390,"height":844,"touch":true})");
  const HttpReply tablet =
      call(a, "POST", "/api/start", R"({"window":"t","width":1024,"height":768,"touch":false})");
  ASSERT_EQ(phone.status, 200);
  ASSERT_EQ(tablet.status, 200);
  const std::string p = pageVersion(phone.body);
  const std::string t = pageVersion(tablet.body);
  ASSERT_FALSE(p.empty());
  ASSERT_NE(p, t);
  const HttpReply phonePage = call(a, "GET", "/page", "");
  HttpRequest r;
  r.target = "/page?v=" + p + "&token=" + a.token;
  // The phone's page is asked for after the tablet's was drawn, so the server must still have the
  // earlier version.
  const HttpReply first = send(a.port, r);
  r.target = "/page?v=" + t + "&token=" + a.token;
  const HttpReply second = send(a.port, r);
  EXPECT_EQ(first.status, 200);
  EXPECT_NE(first.body, second.body) << "the phone's page is drawn in the phone's sizes";
  EXPECT_EQ(phonePage.body, second.body) << "without a version, the newest";
  const Finished stopped = server.stop();
  EXPECT_EQ(stopped.status, 0) << stopped.err;
}

// The same without a process: the shutdown work of the engine thread.
class ShutdownTest : public AppTest {};

TEST_F(ShutdownTest, TheWaitingRowIsHandedOverAndSaved) {
  main_->load();
  for (int digit : {1, 2, 3}) main_->keyInput(KeyboardController::kDigit0 + digit);
  // Without a row that is waiting, the test would not reach the hand-over it is about.
  ASSERT_TRUE(main_->keyboard().isUpdatePending());
  cli::saveAtShutdown(main_);
  // The shutdown takes the object away from its owner. restart() has to provide a new one before
  // main_ is used again, and the text checked after it comes from what was saved.
  EXPECT_EQ(main_, nullptr);
  restart();
  EXPECT_EQ(currentText(), "123");

  // Nothing waiting: the documents are saved as they are.
  open("x+4");
  main_->load();
  ASSERT_FALSE(main_->keyboard().isUpdatePending());
  cli::saveAtShutdown(main_);
  restart();
  EXPECT_EQ(currentText(), "x+4");
  EXPECT_EQ(World::getModels().size(), 2u);
}

class DataLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/quillo-lock-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // With an error code, a removal that fails does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(DataLockTest, OneHolderAtATimeAndWhereItServes) {
  std::string error;
  cli::DataDirectoryLock first(dir_);
  ASSERT_TRUE(first.open(error)) << error;
  ASSERT_TRUE(first.tryLock());
  // Holding the lock is not enough to be reported: nothing has been published yet.
  EXPECT_EQ(first.holder(), std::nullopt);
  EXPECT_TRUE(first.publish(8123));

  // Both objects live in one process and still exclude each other. A lock owned by the process, as
  // fcntl() gives with F_SETLK, would be granted a second time here.
  cli::DataDirectoryLock second(dir_);
  ASSERT_TRUE(second.open(error)) << error;
  EXPECT_FALSE(second.tryLock());
  EXPECT_EQ(second.error(), EWOULDBLOCK);
  // Publishing needs the lock. The refused 9000 must not replace the 8123 that is read back below.
  EXPECT_FALSE(second.publish(9000));
  const std::optional<cli::DataDirectoryLock::Holder> holder = second.holder();
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->pid, getpid());
  EXPECT_EQ(holder->port, 8123);

  // A holder killed hard: its lock goes, and what it published goes with the next holder.
  cli::DataDirectoryLock third(fs::path(dir_) / "elsewhere");
  EXPECT_FALSE(third.open(error));
  EXPECT_FALSE(error.empty());
  fs::create_directory(dir_ / "child");
  // The child sends one byte through the pipe once it has locked and published. Without it the
  // parent could try the lock first and get it.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    // Opened after the fork, so the parent has no copy of this descriptor that could keep the lock
    // alive when the child dies.
    cli::DataDirectoryLock held(dir_ / "child");
    std::string ignored;
    const char ok = held.open(ignored) && held.tryLock() && held.publish(8124) ? 1 : 0;
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    // Keeps the lock held until the signal comes. SIGKILL cannot be caught, so the child gets no
    // chance to tidy up.
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  cli::DataDirectoryLock waiting(dir_ / "child");
  ASSERT_TRUE(waiting.open(error));
  EXPECT_FALSE(waiting.tryLock());
  EXPECT_EQ(waiting.holder()->pid, child);
  kill(child, SIGKILL);
  // Once the child has been waited for, its descriptors are closed, so the lock is free before the
  // next attempt.
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(waiting.tryLock());
  // The child's line with port 8124 must not be reported any more once the lock has a new holder.
  EXPECT_EQ(waiting.holder(), std::nullopt);
}

// An entry is a positive process id, one space, a port from 1 to 65535 and a line end. "123 80"
// without the line end does not count, so a line cut short is not taken for an address. The lock
// is never taken here: holder() reads without it.
TEST_F(DataLockTest, WhatIsNotAnAddressIsNone) {
  const char* cases[] = {"",        "123",     "123 80",      "x 80\n",    "123 x\n",   "0 80\n",
                         "-5 80\n", "123 0\n", "123 70000\n", "123  80\n", "123 80 1\n"};
  for (const char* text : cases) {
    std::ofstream(dir_ / "serve.lock", std::ios::trunc) << text;
    cli::DataDirectoryLock lock(dir_);
    std::string error;
    ASSERT_TRUE(lock.open(error)) << error;
    EXPECT_EQ(lock.holder(), std::nullopt) << text;
  }
  // The counterpart to the cases above: it shows that this file is the one read, and that open()
  // leaves its content in place.
  std::ofstream(dir_ / "serve.lock", std::ios::trunc) << "123 80\n";
  cli::DataDirectoryLock lock(dir_);
  std::string error;
  ASSERT_TRUE(lock.open(error));
  ASSERT_TRUE(lock.holder());
  EXPECT_EQ(lock.holder()->port, 80);
}

}  // namespace
}  // namespace quillo
