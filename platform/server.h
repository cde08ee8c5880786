// The local HTTP server through which the user works in the browser: loopback only,
// guarded by a per-start token, with all application work on one engine thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine_queue.h"
#include "platform/http.h"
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
    uint64_t bodyCap = 1 << 20;           // larger request bodies get 413
    size_t connectionMemory = 64 * 1024;  // per connection, headers included
    unsigned maxConnections = 32;         // each has its own thread
    unsigned idleTimeoutSeconds = 60;
    std::chrono::milliseconds tickInterval{100};
    std::string runtimeDir;                     // empty: defaultRuntimeDir()
    std::function<void(std::string_view)> log;  // one line per call; empty: stderr
  };

  explicit Server(Config config);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server();

  // Routes are registered before start(). Handlers run on the server's connection threads;
  // application work goes through post(task).
  void get(std::string path, Handler handler);
  void post(std::string path, Handler handler);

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
  std::string url() const;
  const std::string& runtimeFile() const { return runtimeFile_; }

  // start(), then wait for SIGINT or SIGTERM, then stop(). Call it before other threads
  // exist, so that they all leave those signals to it. 0 on a clean stop, 1 if start failed.
  int run();

 private:
  struct Pending;
  friend struct ServerCallbacks;

  void log(std::string_view line) const;
  Response dispatch(MHD_Connection* connection, Pending& pending, std::string_view method,
                    std::string_view path);
  int answer(MHD_Connection* connection, const Response& response, bool setCookie,
             std::string_view method, std::string_view path);
  int answerFile(MHD_Connection* connection, std::string_view path, bool setCookie,
                 std::string_view method);
  void addCommonHeaders(void* response, bool setCookie, bool dynamic) const;

  Config config_;
  StaticFiles files_;
  EngineQueue engine_;
  std::map<std::string, Handler> gets_;
  std::map<std::string, Handler> posts_;
  MHD_Daemon* daemon_ = nullptr;
  uint16_t port_ = 0;
  std::string token_;
  std::string runtimeFile_;
};

}  // namespace quillo
