// Links of the "quillo" scheme on a desktop: handing them to the running server through its
// runtime file, and the desktop entry that routes them here.
#include "cli/open_command.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/browser.h"
#include "platform/runtime_file.h"

namespace quillo::cli {

namespace {

namespace fs = std::filesystem;

// Both names appear in the xdg-mime command as well as in the file's name or its MimeType line, so
// they have to stay the same in both places.
constexpr const char* kDesktopFile = "quillo.desktop";
constexpr const char* kSchemeType = "x-scheme-handler/quillo";

}  // namespace

int postLink(const RuntimeEntry& server, const std::string& link) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  // Ten seconds for each single send or recv, not for the whole exchange, so a listener that
  // accepts and then stays silent does not block the command forever.
  timeval timeout{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(server.port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return 0;
  }
  const std::string origin = "127.0.0.1:" + std::to_string(server.port);
  // Content-Length counts the bytes of the link, which follows the blank line as the body.
  // Connection: close asks for one answer only.
  const std::string request = "POST /open?token=" + server.token + " HTTP/1.1\r\nHost: " + origin +
                              "\r\nOrigin: http://" + origin +
                              "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                              std::to_string(link.size()) + "\r\nConnection: close\r\n\r\n" + link;
  size_t sent = 0;
  while (sent < request.size()) {
    // send may take only part of the request, so the loop continues from the bytes already sent.
    // MSG_NOSIGNAL turns a connection closed by the other side into an error return; otherwise
    // SIGPIPE could end the program.
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string answer;
  char buffer[1024];
  // Only the status line matters, so reading stops at the first line end. The size limit ends it
  // for a program that sends data without one.
  while (answer.find("\r\n") == std::string::npos && answer.size() < 4096) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  // "HTTP/1.1 200 OK"
  if (answer.size() < 12 || answer.compare(0, 5, "HTTP/") != 0) return 0;
  const size_t space = answer.find(' ');
  if (space == std::string::npos) return 0;
  // For "HTTP/1.1 200 OK" the space is at index 8; atoi starts at 9 and stops at the next space,
  // giving 200. Without digits it gives 0, the same as no answer.
  return std::atoi(answer.c_str() + space + 1);
}

namespace {

bool hasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// Runs a program with its arguments and waits for it; its exit status, or -1 when it could
// not run.
int runProgram(const std::vector<std::string>& argv) {
  // The pointers refer to the strings in argv, which outlive the call. execvp needs the closing
  // null pointer to find the end of the list.
  std::vector<char*> raw;
  for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
  raw.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execvp(raw[0], raw.data());
    // _exit leaves the child's copy of the parent's stream buffers unflushed, so pending output is
    // not printed twice. The 127 tells the parent that execvp failed.
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status)) return -1;
  // A program that itself exits with 127 is reported as not run too, since the two cases look
  // alike here.
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

// Only absolute paths count: an empty or relative XDG_DATA_HOME falls through to HOME, where
// /home/u gives /home/u/.local/share/applications.
std::optional<fs::path> applicationsDirectory() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return fs::path(data) / "applications";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return fs::path(home) / ".local" / "share" / "applications";
  return std::nullopt;
}

std::optional<std::string> thisBinary() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return std::nullopt;
  return self.string();
}

}  // namespace

std::optional<std::string> desktopExec(const std::string& binary) {
  if (binary.find_first_of("\n\r") != std::string::npos) return std::nullopt;
  // Reserved characters need the argument quoted; inside quotes " ` $ \ take a backslash.
  const bool quote = binary.find_first_of(" \t\"'\\><~|&;$*?#()`=%") != std::string::npos;
  // Two passes, and their order matters. The path /opt/a$b%c first becomes "/opt/a\$b%c" with its
  // quotes, then "/opt/a\\$b%%c". A backslash in the path ends up as four.
  std::string arg;
  for (char c : binary) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) arg += '\\';
    arg += c;
  }
  if (quote) arg = '"' + arg + '"';
  // Field codes: a literal % is doubled. The value is also a string, whose escapes come first:
  // every backslash is doubled once more.
  std::string value;
  for (char c : arg) {
    if (c == '%') value += '%';
    if (c == '\\') value += '\\';
    value += c;
  }
  return value + " open %u";
}

int openCommand(const std::vector<std::string>& args, Io& io) {
  std::optional<std::string> link;
  bool browser = true;
  for (const std::string& a : args) {
    if (a == "--no-browser") {
      browser = false;
    } else if (a.rfind("--", 0) == 0 || link) {
      return usageError(io, "open takes one link and --no-browser");
    } else {
      link = a;
    }
  }
  if (!link) return usageError(io, "open takes one link and --no-browser");

  // Servers are tried in turn until one answers 200 or 400. A refusal ends the search with status
  // 1, and no new server is started for that link.
  for (const RuntimeEntry& server : runningServers(defaultRuntimeDir())) {
    const int status = postLink(server, *link);
    if (status == 200) {
      io.out << "Opened in Quillo at " << server.url << "\n";
      if (browser && hasDisplay() && !server.launch.empty()) openWithDesktop(server.launch);
      return 0;
    }
    if (status == 400) {
      io.err << "quillo: the link was refused\n";
      return 1;
    }
    // Another status: not our server (the port was taken over) or one that is stopping.
  }
  // No running server took the link, so this process becomes the server and its exit status is
  // passed on.
  std::vector<std::string> serve = {"--open", *link};
  if (!browser) serve.push_back("--no-browser");
  return serveCommand(serve, io);
}

int installDesktopCommand(const std::vector<std::string>& args, Io& io) {
  bool registerIt = false;
  for (const std::string& a : args) {
    if (a != "--register") return usageError(io, "install-desktop takes only --register");
    registerIt = true;
  }
  const std::optional<fs::path> dir = applicationsDirectory();
  if (!dir) {
    io.err << "quillo: neither XDG_DATA_HOME nor HOME names a folder\n";
    return 1;
  }
  const std::optional<std::string> binary = thisBinary();
  // An unknown program path and a path that desktopExec turns down both leave this empty and share
  // one message.
  const std::optional<std::string> exec = binary ? desktopExec(*binary) : std::nullopt;
  if (!exec) {
    io.err << "quillo: cannot tell where this program is\n";
    return 1;
  }
  std::error_code ec;
  // The error is not looked at here: if the folder is still missing, writing the temporary file
  // fails and is reported below.
  fs::create_directories(*dir, ec);
  const fs::path file = *dir / kDesktopFile;
  // The temporary file lies in the same folder, so the rename stays on one file system and
  // replaces an older entry in one step; a reader does not meet a half-written one.
  const fs::path temp = *dir / (std::string(kDesktopFile) + ".tmp");
  {
    std::ofstream out(temp, std::ios::trunc);
    out << "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quillo\n"
           "Comment=Opens quillo links in the maths assistant\n"
        << "Exec=" << *exec << "\n"
        << "Terminal=false\n"
           "NoDisplay=true\n"
           "MimeType="
        << kSchemeType << ";\n";
    // Closing flushes the buffer, so a late write error, such as a full disk, shows in the stream
    // state before the rename.
    out.close();
    bool written = static_cast<bool>(out);
    if (written) {
      fs::rename(temp, file, ec);
      written = !ec;
    }
    if (!written) {
      fs::remove(temp, ec);
      io.err << "quillo: cannot write " << file.string() << "\n";
      return 1;
    }
  }
  io.out << "Wrote " << file.string() << "\n";
  const std::vector<std::string> command = {"xdg-mime", "default", kDesktopFile, kSchemeType};
  if (!registerIt) {
    io.out << "To let it open quillo links, run: xdg-mime default " << kDesktopFile << " "
           << kSchemeType << "\n";
    return 0;
  }
  const int status = runProgram(command);
  if (status != 0) {
    io.err << "quillo: xdg-mime default " << kDesktopFile << " " << kSchemeType
           << (status < 0 ? " could not run\n" : " failed\n");
    return 1;
  }
  io.out << "Registered " << kDesktopFile << " for " << kSchemeType << "\n";
  return 0;
}

}  // namespace quillo::cli
