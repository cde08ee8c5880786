// The local HTTP server through which the user works in the browser: loopback only,
// guarded by a per-start token, with all application work on one engine thread. A few polling
// threads answer the sockets; a request that needs the engine waits suspended, not in a thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/connection_watch.h"
#include "platform/engine_queue.h"
#include "platform/http.h"
#include "platform/launch.h"
#include "platform/log_limit.h"
#include "platform/static_files.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace quillo {

class Server {
 public:
  struct Config {
    uint16_t port = 8384;   // 0: any free port; otherwise the next free one when taken
    int portAttempts = 32;  // ports tried from port upwards
    std::string webDir;
    std::string fontsDir;  // served under /fonts/
    std::string indexFile = "index.xhtml";
    uint64_t bodyCap = 64 * 1024;         // larger bodies get 413, unless the route says
    size_t connectionMemory = 64 * 1024;  // per connection, headers included
    unsigned maxConnections = 512;        // a browser opens about six
    unsigned pollingThreads = 4;          // each with its own epoll; none waits for the engine
    unsigned idleTimeoutSeconds = 5;      // a connection that does nothing for as long
    // From a connection's start, or the end of its last answer, to the whole next request.
    std::chrono::milliseconds requestTimeLimit{5000};
    std::chrono::milliseconds tickInterval{100};
    std::string runtimeDir;                     // empty: defaultRuntimeDir()
    std::function<void(std::string_view)> log;  // one line per call; empty: stderr
    // Its body and type answer a refusal for want of the token (the status stays 403); runs on
    // a polling thread. Empty: the plain status text.
    RefusalPage refusalPage;
  };

  explicit Server(Config config);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server();

  // Routes are registered before start(). Handlers run on the engine thread, in the order
  // the requests came; a POST route may take bodies up to its own cap (0: the config's).
  void get(std::string path, Handler handler);
  void post(std::string path, Handler handler, uint64_t bodyCap = 0);

  // Runs task on the engine thread, after everything posted before it, and returns its
  // result; 503 when the server is not running.
  Response post(std::function<Response()> task);

  // Engine-thread hooks, set before start(): periodic work, and the last work at stop.
  void onTick(std::function<void()> tick);
  void onShutdown(std::function<void()> hook);

  // Binds, starts the engine thread, writes the runtime file. False (and nothing left
  // running) when any of it fails.
  bool start();
  // Stops accepting, lets running requests finish, drains the engine queue, runs the
  // shutdown hook and removes the runtime file. Not from a handler or an engine task.
  void stop();

  uint16_t port() const { return port_; }
  const std::string& token() const { return token_; }
  // The address with the token, for the user's own terminal.
  std::string url() const;
  const std::string& runtimeFile() const { return runtimeFile_; }
  // A page only the user can read that sends a browser to the address with a one-time launch
  // code; a fresh code is written into it whenever one is used. Give this to the browser.
  const std::string& launchFile() const { return launchFile_; }

  // start(), then wait for SIGINT or SIGTERM, then stop(). Call it before other threads
  // exist, so that they all leave those signals to it. 0 on a clean stop, 1 if start failed.
  int run();

 private:
  struct Pending;
  struct Route {
    Handler handler;
    uint64_t bodyCap;
  };
  friend struct ServerCallbacks;

  void log(std::string_view line) const;
  // Refusals and failures: at a bounded rate.
  void logLimited(std::string line);
  const Route* route(std::string_view method, std::string_view path) const;
  bool redeemLaunchCode(std::string_view code);
  bool writeLaunchFile();
  int dispatch(MHD_Connection* connection, Pending& pending, const Route& route,
               std::string_view method, std::string_view path);
  int answer(MHD_Connection* connection, const Response& response, bool setCookie,
             std::string_view method, std::string_view path, bool close = false);
  int answerFile(MHD_Connection* connection, std::string_view path, bool setCookie,
                 std::string_view method);
  void addCommonHeaders(void* response, bool setCookie, bool dynamic) const;

  Config config_;
  StaticFiles files_;
  EngineQueue engine_;
  ConnectionWatch watch_;
  LaunchCodes launchCodes_;
  std::map<std::string, Route> gets_;
  std::map<std::string, Route> posts_;
  MHD_Daemon* daemon_ = nullptr;
  uint16_t port_ = 0;
  std::string token_;
  std::string runtimeDir_;
  std::string runtimeFile_;
  std::string launchFile_;
  std::mutex launchMutex_;
  std::atomic<bool> accepting_{false};  // new connections are taken
  std::atomic<int> inFlight_{0};        // requests handed to the engine and not yet completed
  mutable std::mutex logMutex_;
  LogLimit logLimit_{20, std::chrono::seconds(10)};
};

}  // namespace quillo
