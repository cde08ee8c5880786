// A minimal HTTP/1.1 client over a plain socket, so tests can send exactly the bytes they mean.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace quillo::test {

struct HttpReply {
  int status = 0;                              // 0: no answer
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
};

// A socket connected to the server on loopback, reads timing out after 10 s; -1 on failure.
inline int connectTo(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  timeval timeout{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends raw bytes and reads until the server closes (requests say Connection: close).
inline HttpReply sendRaw(uint16_t port, const std::string& bytes) {
  HttpReply reply;
  const int fd = connectTo(port);
  if (fd < 0) return reply;
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may stop reading early (413)
    sent += static_cast<size_t>(n);
  }
  std::string raw;
  char buf[4096];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    raw.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  size_t end = raw.find("\r\n\r\n");
  if (raw.compare(0, 9, "HTTP/1.1 ") != 0 || end == std::string::npos) return reply;
  reply.status = std::stoi(raw.substr(9, 3));
  size_t line = raw.find("\r\n") + 2;
  while (line < end) {
    size_t next = raw.find("\r\n", line);
    std::string header = raw.substr(line, next - line);
    size_t colon = header.find(':');
    if (colon != std::string::npos) {
      std::string name = header.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      size_t v = header.find_first_not_of(' ', colon + 1);
      reply.headers[name] = v == std::string::npos ? "" : header.substr(v);
    }
    line = next + 2;
  }
  reply.body = raw.substr(end + 4);
  if (reply.headers["transfer-encoding"] == "chunked") {
    std::string body;
    size_t pos = 0;
    while (pos < reply.body.size()) {
      size_t eol = reply.body.find("\r\n", pos);
      if (eol == std::string::npos) break;
      size_t size = std::stoul(reply.body.substr(pos, eol - pos), nullptr, 16);
      if (size == 0) break;
      body += reply.body.substr(eol + 2, size);
      pos = eol + 2 + size + 2;
    }
    reply.body = body;
  }
  return reply;
}

struct HttpRequest {
  std::string method = "GET";
  std::string target = "/";
  // Host and Connection are added unless given; an empty value leaves the header out.
  std::map<std::string, std::string> headers;
  std::string body;
  bool chunked = false;  // send body as one chunk plus the final one
};

inline HttpReply send(uint16_t port, HttpRequest request) {
  std::string out = request.method + " " + request.target + " HTTP/1.1\r\n";
  if (!request.headers.count("Host")) {
    request.headers["Host"] = "127.0.0.1:" + std::to_string(port);
  }
  request.headers.emplace("Connection", "close");
  if (request.chunked) {
    request.headers["Transfer-Encoding"] = "chunked";
  } else if (!request.body.empty() || request.method == "POST") {
    request.headers.emplace("Content-Length", std::to_string(request.body.size()));
  }
  for (const auto& [name, value] : request.headers) {
    if (!value.empty()) out += name + ": " + value + "\r\n";
  }
  out += "\r\n";
  if (request.chunked) {
    char size[32];
    snprintf(size, sizeof size, "%zx\r\n", request.body.size());
    if (!request.body.empty()) out += size + request.body + "\r\n";
    out += "0\r\n\r\n";
  } else {
    out += request.body;
  }
  return sendRaw(port, out);
}

}  // namespace quillo::test
