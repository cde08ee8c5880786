// `quillo serve`: the local web application. The server hands every request
// to the screen controllers on its one engine thread and sends their answer to
// the browser as JSON; pages are fetched separately, as XHTML.
#include "cli/serve_command.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/main_view_controller.h"
#include "app/world.h"
#include "cli/browser_fields.h"
#include "cli/data_lock.h"
#include "cli/engine_commands.h"
#include "cli/open_command.h"
#include "cli/saved_page.h"
#include "cli/restart_notice.h"
#include "platform/browser.h"
#include "platform/runtime_file.h"
#include "platform/server.h"
#include "storage/io.h"
#include "storage/temporary_files.h"

namespace quillo::cli {

namespace {

using nlohmann::json;

constexpr const char* kXhtml = "application/xhtml+xml; charset=utf-8";

// A link posted to /open may be this long: a term of the reader's 10 000 characters, each one
// percent-encoded from four bytes of UTF-8, fits. Other calls keep the server's 64 KiB.
constexpr uint64_t kLinkCap = 128 * 1024;

// The pages of the last answers; the browser fetches them by their version. A few are kept, so
// that a window fetching its page after another window's call still gets its own.
struct Pages {
  static constexpr size_t kKept = 8;
  std::map<int, std::string> pages;
  std::map<int, std::string> definitions;
  std::map<int, std::string> tutor;
  std::map<int, std::string> tutorFinished;
  int version = 0;

  int keep(std::map<int, std::string>& in, std::string page) {
    in.emplace(++version, std::move(page));
    while (in.size() > kKept) in.erase(in.begin());
    return version;
  }
  // The page of that version; the newest when it is not kept (or none was asked for).
  static const std::string& find(const std::map<int, std::string>& in, const Request& request) {
    static const std::string none;
    if (in.empty()) return none;
    const auto v = request.query.find("v");
    int version = 0;
    if (v != request.query.end()) {
      std::from_chars(v->second.data(), v->second.data() + v->second.size(), version);
    }
    const auto it = in.find(version);
    return it != in.end() ? it->second : in.rbegin()->second;
  }
};

Response jsonAnswer(ViewAction action, Pages& pages) {
  if (action.page) {
    action.page = std::to_string(pages.keep(pages.pages, std::move(*action.page)));
  }
  if (action.definitions && action.definitions->page) {
    action.definitions->page =
        std::to_string(pages.keep(pages.definitions, std::move(*action.definitions->page)));
  }
  if (action.tutorPage) {
    action.tutorPage = std::to_string(pages.keep(pages.tutor, std::move(*action.tutorPage)));
  }
  if (action.tutorFinished) {
    action.tutorFinished =
        std::to_string(pages.keep(pages.tutorFinished, std::move(*action.tutorFinished)));
  }
  Response r;
  r.contentType = "application/json; charset=utf-8";
  r.body = toJSON(action);
  return r;
}

// The body of a browser call; an unreadable one is an empty object.
json body(const Request& request) {
  json j = json::parse(request.body, nullptr, false);
  return j.is_object() ? j : json::object();
}

ViewAction navigate(MainViewController& main, const json& j) {
  const std::string action = textField(j, "action");
  if (action == "documents") return main.showDocuments();
  if (action == "add") return main.addModel();
  if (action == "tutor") return main.showTutor();
  if (action == "choice") return main.actionSheet(intField(j, "index", -1));
  if (action == "addEmpty") return main.addEmptyModel();
  if (action == "addLast") return main.addLastModel();
  if (action == "share") return main.showSharing();
  if (action == "settings") return main.showSettings();
  if (action == "help") return main.showHelp();
  if (action == "about") return main.showAbout();
  if (action == "agb") return main.showAGB();
  return {};
}

ViewAction documents(MainViewController& main, const json& j) {
  const std::string action = textField(j, "action");
  const int row = intField(j, "row", -1);
  DocumentsController& list = main.documents();
  if (action == "select") return list.didSelectRow(row);
  if (action == "delete") return list.deleteRow(row);
  if (action == "move") return list.moveRow(row, intField(j, "to", row));
  if (action == "edit") return list.setEditing(!list.isEditing());
  if (action == "add") return list.addModel();
  if (action == "help") return list.showHelp();
  if (action == "segment") return list.setSegment(intField(j, "segment", 0));
  if (action == "topic") return list.selectTopic(textField(j, "list"), row);
  if (action == "rows") {
    return list.showRows(intField(j, "first", 0),
                         intField(j, "count", DocumentsController::kWindowRows));
  }
  return {};
}

ViewAction definitions(MainViewController& main, const json& j) {
  const std::string action = textField(j, "action");
  DefinitionsController& viewer = main.definitions();
  if (action == "back") return viewer.previousDefinition();
  if (action == "forward") return viewer.nextDefinition();
  if (action == "home") return viewer.homeDefinition();
  if (action == "open") return viewer.followLink(textField(j, "code"));
  if (action == "visited") return viewer.visited(textField(j, "url"));
  if (action == "browser") return viewer.openInSafari();
  return {};
}

ViewAction tutor(MainViewController& main, const json& j) {
  const std::string action = textField(j, "action");
  TutorViewController& screen = main.tutor();
  if (action == "link") return screen.webView(textField(j, "code"));
  if (action == "modus") return screen.changeModus(intField(j, "segment", -1));
  if (action == "alert") return screen.alertView(intField(j, "tag", -1), intField(j, "index", 1));
  if (action == "close") return screen.hideTutor();
  if (action == "themes") return screen.showTestTopicsList();
  if (action == "levels") return screen.showTestLevelsList();
  if (action == "select") return screen.selectListRow(textField(j, "list"), intField(j, "row", -1));
  if (action == "closeList") return screen.closeList();
  if (action == "closeComplete") return screen.closeTestComplete();
  if (action == "help") return screen.showHelp();
  return {};
}

WindowSize windowSize(const json& j) {
  WindowSize size;
  size.width = numberField(j, "width", 0);
  size.height = numberField(j, "height", 0);
  size.touch = flagField(j, "touch");
  size.chrome = numberField(j, "chrome", size.chrome);
  return size;
}

bool hasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// POST /open: the body is a link of the "quillo" scheme, taken as a clicked link is; the new
// document is the current one on the page's next load.
Response openLink(Server& server, const Request& request) {
  return server.post([link = request.body] {
    const bool opened = World::addTermFromUrl(link);
    Response r;
    r.status = opened ? 200 : 400;
    r.contentType = "application/json; charset=utf-8";
    r.body = opened ? json{{"opened", true}, {"documents", World::getModels().size()}}.dump()
                    : json{{"opened", false}, {"error", "the link was refused"}}.dump();
    return r;
  });
}

// How long a second server waits for the first one to say where it serves (it may be starting).
constexpr auto kHolderPatience = std::chrono::seconds(10);

// The running server that holds the lock, once it has published its address and its runtime
// file; none yet.
std::optional<RuntimeEntry> lockHolder(const DataDirectoryLock& lock) {
  const std::optional<DataDirectoryLock::Holder> holder = lock.holder();
  if (!holder) return std::nullopt;
  for (RuntimeEntry& server : runningServers(defaultRuntimeDir())) {
    if (server.port == holder->port && server.pid == holder->pid) return std::move(server);
  }
  return std::nullopt;
}

// Another `quillo serve` writes in this data directory: the link goes to it and this one ends
// with its status. None when the lock became ours meanwhile (the other one ended): this process
// serves then.
std::optional<int> deferToRunningServer(DataDirectoryLock& lock,
                                        const std::optional<std::string>& link, bool browser,
                                        Io& io) {
  const std::string dir = lock.file().parent_path().string();
  const auto end = std::chrono::steady_clock::now() + kHolderPatience;
  do {
    if (lock.tryLock()) return std::nullopt;
    if (const std::optional<RuntimeEntry> server = lockHolder(lock)) {
      const std::string running =
          "Quillo is already running at " + server->url + " for the data directory " + dir;
      if (!link) {
        io.err << "quillo: " << running << "\n";
        return 1;
      }
      const int status = postLink(*server, *link);
      if (status == 200) {
        io.out << running << "; the link was opened there\n" << std::flush;
        // The launch page, as for a first start: the token stays off command lines.
        if (browser && hasDisplay() && !server->launch.empty()) openWithDesktop(server->launch);
        return 0;
      }
      if (status == 400) {
        io.err << "quillo: the link was refused\n";
        return 1;
      }
      // Nothing answered: it is stopping, and the lock will soon be free.
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  const std::optional<DataDirectoryLock::Holder> holder = lock.holder();
  io.err << "quillo: another Quillo";
  if (holder) io.err << " (process " << holder->pid << ", port " << holder->port << ")";
  io.err << " uses the data directory " << dir;
  if (link) io.err << "; the link was not handed over";
  io.err << "\n";
  return 1;
}

// Takes the data directory for this server, or hands the work to the one that has it: its
// status then. A directory that cannot be locked is served all the same (nothing can be
// written in it either) and said so.
std::optional<int> lockDataDirectory(std::optional<DataDirectoryLock>& lock,
                                     const std::optional<std::string>& link, bool browser, Io& io) {
  const std::optional<std::filesystem::path> dir = World::files().documentsDirectory();
  if (!dir) return std::nullopt;
  lock.emplace(*dir);
  std::string error;
  if (!lock->open(error)) {
    io.err << "quillo: cannot lock the data directory " << dir->string() << ": " << error << "\n";
    return std::nullopt;
  }
  if (!lock->tryLock() && lock->error() != EWOULDBLOCK) {
    io.err << "quillo: cannot lock the data directory " << dir->string() << ": "
           << std::strerror(lock->error()) << "\n";
    return std::nullopt;
  }
  if (!lock->held()) {
    if (std::optional<int> status = deferToRunningServer(*lock, link, browser, io)) return status;
  }
  // Ours alone now: what writers killed before their rename left is of no use.
  removeStaleTemporaryFiles(*dir);
  return std::nullopt;
}

}  // namespace

void saveAtShutdown(std::unique_ptr<MainViewController>& main) {
  if (main) main->handOverPending();
  World::saveModelDelayed();
  main.reset();
}

int serveCommand(const std::vector<std::string>& args, Io& io) {
  Server::Config config;
  bool openIt = true;
  std::optional<std::string> openFirst;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--no-browser") {
      openIt = false;
    } else if (args[i] == "--open" && i + 1 < args.size()) {
      openFirst = args[++i];
    } else if (args[i] == "--port" && i + 1 < args.size()) {
      const std::string& text = args[++i];
      int port = -1;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
      if (ec != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
        return usageError(io, "--port takes a port number from 0 to 65535");
      }
      config.port = static_cast<uint16_t>(port);
    } else {
      return usageError(io, "serve takes --port N, --no-browser and --open LINK");
    }
  }
  const std::optional<std::filesystem::path> resources = World::files().resourceDirectory();
  if (!resources) {
    io.err << "quillo: no resource directory\n";
    return 1;
  }
  config.webDir = (*resources / "web").string();
  config.fontsDir = (*resources / "fonts").string();
  config.indexFile = "index.html";

  // The address with its token is printed once, below; the server's own
  // start line would be a second copy.
  config.log = [](std::string_view line) {
    if (line.rfind("quillo: serving at", 0) != 0) std::cerr << line << "\n";
  };
  // Before the stop signals are blocked: a wait for another server can be interrupted.
  std::optional<DataDirectoryLock> lock;
  if (const std::optional<int> status = lockDataDirectory(lock, openFirst, openIt, io)) {
    return *status;
  }

  // The stop signals are taken by sigwait below, so every thread leaves them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  World::initWorld();
  // A tab of an earlier start is told how to open Quillo again, in the user's language.
  auto restarted = std::make_shared<RestartNotice>(*resources);
  auto ownLanguage = [] {
    return World::getLanguage() == 100 ? std::string() : World::getLanguageCode().value_or("");
  };
  restarted->setLanguage(ownLanguage());
  config.refusalPage = [restarted](const Refusal& r) { return restarted->answer(r); };
  if (const std::optional<DataFiles::WriteFailure> unwritable =
          World::files().checkDocumentsWritable()) {
    io.err << "quillo: cannot write to the data directory " << unwritable->path << ": "
           << std::strerror(unwritable->error) << "; changes will not be saved\n";
  }
  if (openFirst && !World::addTermFromUrl(*openFirst)) {
    io.err << "quillo: the link was refused\n";
    return 1;
  }
  Server server(config);
  std::unique_ptr<MainViewController> main;
  // Made on first use: a call may come before the browser's start call.
  auto controller = [&main]() -> MainViewController& {
    if (!main) main = std::make_unique<MainViewController>();
    return *main;
  };
  Pages pages;

  // A row still waiting for its delay goes to the document before anything else works on
  // it; the keyboard's own calls keep it waiting.
  auto route = [&](const char* path, std::function<ViewAction(const json&)> work,
                   bool keyboard = false) {
    server.post(path, [&server, &pages, &controller, work, keyboard, restarted,
                       ownLanguage](const Request& request) {
      const json j = body(request);
      return server.post([&, j] {
        // Each window has its own layout; the answer is drawn in the caller's.
        controller().useWindow(textField(j, "window"));
        if (!keyboard) controller().handOverPending();
        Response answer = jsonAnswer(work(j), pages);
        restarted->setLanguage(ownLanguage());
        return answer;
      });
    });
  };
  server.get("/page", [&](const Request& request) {
    return server.post([&, request] {
      Response r;
      r.contentType = kXhtml;
      r.body = Pages::find(pages.pages, request);
      return r;
    });
  });
  server.get("/tutor-page", [&](const Request& request) {
    return server.post([&, request] {
      Response r;
      r.contentType = kXhtml;
      r.body = Pages::find(pages.tutor, request);
      return r;
    });
  });
  server.get("/tutor-finished", [&](const Request& request) {
    return server.post([&, request] {
      Response r;
      r.contentType = kXhtml;
      r.body = Pages::find(pages.tutorFinished, request);
      return r;
    });
  });
  // The page to keep: one file with its fonts in it.
  server.get("/saved-page", [&, fonts = *resources / "fonts"](const Request& request) {
    return server.post([&, fonts, request] {
      Response r;
      r.contentType = kXhtml;
      r.body = withEmbeddedFonts(Pages::find(pages.pages, request), fonts);
      r.headers.emplace_back("Content-Disposition", "attachment; filename=\"quillo.xhtml\"");
      return r;
    });
  });
  // The colours of the chosen theme, for the browser's own elements.
  server.get("/theme.css", [&](const Request&) {
    return server.post([] {
      Response r;
      r.contentType = "text/css; charset=utf-8";
      r.body = paletteCss(World::display().palette());
      r.headers.emplace_back("Cache-Control", "no-store");
      return r;
    });
  });
  server.get("/definition", [&](const Request& request) {
    return server.post([&, request] {
      Response r;
      r.contentType = kXhtml;
      r.body = Pages::find(pages.definitions, request);
      return r;
    });
  });
  route("/api/start", [&](const json& j) {
    const std::string language = textField(j, "language");
    if (!language.empty()) World::setPreferredSystemLanguage(language);
    controller().setWindow(textField(j, "window"), windowSize(j));
    controller().keyboard().inputAreaWidth = static_cast<float>(numberField(j, "lineWidth", 0));
    return controller().load();
  });
  // The window changed its size: its layout is chosen again.
  route(
      "/api/window",
      [&](const json& j) {
        ViewAction out = controller().setWindow(textField(j, "window"), windowSize(j));
        out.merge(controller().setInputAreaWidth(numberField(j, "lineWidth", 0)));
        return out;
      },
      true);
  // The busy text, known before a recommendation is sent.
  server.get("/api/texts", [&](const Request&) {
    return server.post([] {
      Response r;
      r.contentType = "application/json; charset=utf-8";
      r.body = json{{"lang", World::texts().language()},
                    {"calculating", World::texts().getText("SPINNER_CALCULATING")},
                    {"documents", World::texts().getText("GUI_Documents")},
                    {"graph", World::texts().getText("GUI_Graph")},
                    {"tutor", World::texts().getText("GUI_Tutor")},
                    {"add", World::texts().getText("GUI_Add")},
                    {"share", World::texts().getText("GUI_Share")},
                    {"settings", World::texts().getText("GUI_Settings")},
                    {"help", World::texts().getText("GUI_Help")},
                    {"keyboard", World::texts().getText("KEY_KEYBOARD")},
                    {"failed", World::texts().getText("GUI_SERVER_FAULT")},
                    
                    {"pageFrame", World::texts().getText("SPEECH_PAGE_FRAME")},
                    {"definitionFrame", World::texts().getText("SPEECH_DEFINITION_FRAME")},
                    {"moveUp", World::texts().getText("SPEECH_MOVE_UP")},
                    {"back", World::texts().getText("SPEECH_BACK")},
                    {"forward", World::texts().getText("SPEECH_FORWARD")},
                    {"home", World::texts().getText("SPEECH_HOME")},
                    // Kept by the browser for when the server no longer answers.
                    {"notRunning",
                     {{"title", World::texts().getText("GUI_NOT_RUNNING")},
                      {"message", World::texts().getText("GUI_NOT_RUNNING_LONG")}}},
                    {"inputLine", World::texts().getText("KEY_INPUT_LINE")}}
                   .dump();
      return r;
    });
  });
  route("/api/link", [&](const json& j) {
    return controller().webView(textField(j, "code"), intField(j, "scrollY", 0));
  });
  route(
      "/api/key",
      [&](const json& j) {
        return controller().keyInput(intField(j, "code", 0), !flagField(j, "screen"));
      },
      true);
  route(
      "/api/touch",
      [&](const json& j) {
        return controller().touch(textField(j, "phase"), numberField(j, "x", -1),
                                  numberField(j, "y", -1));
      },
      true);
  route(
      "/api/handover", [&](const json& j) { return controller().handOver(flagField(j, "now")); },
      true);
  route(
      "/api/line",
      [&](const json& j) {
        if (j.contains("width")) return controller().setInputAreaWidth(numberField(j, "width", 0));
        return controller().touchLine(numberField(j, "x", 0), flagField(j, "held"));
      },
      true);
  route("/api/graph", [&](const json& j) {
    const std::string action = textField(j, "action");
    if (action == "open") {
      return controller().showGraph(numberField(j, "width", 390), numberField(j, "height", 700));
    }
    return controller().graphAction(action, numberField(j, "a", 0), numberField(j, "b", 0),
                                    numberField(j, "c", 0));
  });
  // One tile of the graph view: /api/tile?g=GENERATION&c=COLUMN&r=ROW.
  server.get("/api/tile", [&](const Request& request) {
    return server.post([&, query = request.query] {
      auto number = [&query](const char* name) -> int64_t {
        const auto it = query.find(name);
        if (it == query.end()) return -1;
        int64_t v = -1;
        const auto [end, ec] =
            std::from_chars(it->second.data(), it->second.data() + it->second.size(), v);
        return ec == std::errc() && end == it->second.data() + it->second.size() ? v : -1;
      };
      Response r;
      const std::optional<std::string> svg =
          main ? main->graph().tile(number("g"), number("c"), number("r")) : std::nullopt;
      if (!svg) {
        r.status = 404;
        return r;
      }
      r.contentType = "image/svg+xml";
      r.body = *svg;
      // Another document or another run draws other tiles under the same numbers.
      r.headers.emplace_back("Cache-Control", "no-store");
      return r;
    });
  });
  route("/api/zoom",
        [&](const json& j) { return controller().handlePinch(numberField(j, "delta", 0)); });
  route("/api/nav", [&](const json& j) { return navigate(controller(), j); });
  route("/api/documents", [&](const json& j) { return documents(controller(), j); });
  route("/api/definitions", [&](const json& j) { return definitions(controller(), j); });
  route("/api/tutor", [&](const json& j) { return tutor(controller(), j); });
  route("/api/settings", [&](const json& j) {
    return controller().settings().perform(textField(j, "id"), numberField(j, "value", 0));
  });
  route("/api/unknown", [&](const json& j) {
    UnknownsController* chooser = controller().unknowns();
    return chooser ? chooser->didSelectRow(intField(j, "row", -1)) : ViewAction{};
  });
  // The browser's poll; like the keyboard's calls it leaves a waiting row waiting.
  route(
      "/api/status", [&](const json&) { return controller().status(); }, true);
  route("/api/banner", [&](const json& j) { return controller().closeBanner(textField(j, "id")); });
  route("/api/notice", [&](const json& j) {
    return controller().alertView(intField(j, "tag", 0), intField(j, "index", 0));
  });
  server.post(
      "/open", [&server](const Request& request) { return openLink(server, request); }, kLinkCap);
  server.onTick([] { World::saveIfDue(); });
  server.onShutdown([&main] { saveAtShutdown(main); });

  if (!server.start()) {
    io.err << "quillo: the server could not start\n";
    return 1;
  }
  if (lock) lock->publish(server.port());
  // The token goes only to the user's own terminal, where it serves a second browser too; the
  // browser itself is given the launch page, whose code works once, so that no command line
  // and no history holds the token.
  io.out << "Quillo is running at " << server.url() << "\n" << std::flush;
  if (openIt && hasDisplay() && !openWithDesktop(server.launchFile())) {
    io.err << "quillo: xdg-open could not be run; open the address above\n";
  }
  int signal = 0;
  while (sigwait(&stopSignals, &signal) != 0) {
  }
  server.stop();
  return 0;
}

}  // namespace quillo::cli
