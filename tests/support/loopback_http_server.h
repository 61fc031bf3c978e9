#pragma once
// A minimal HTTP/1.1 server on 127.0.0.1 and a free port, run on the test's
// own loop: it records each request (head and body) and then answers it the
// way the test asks, or not at all.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plovren/socket.h"
#include "plovren/task.h"

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

class LoopbackHttpServer {
 public:
  // Answers a recorded request on its connection (or keeps quiet).
  using Responder = std::function<void(const std::shared_ptr<plovren::Socket>&, const ReceivedRequest&)>;

  // Answers 200 with body and closes.
  static Responder answer(std::string body);
  // Never answers.
  static Responder silent();

  explicit LoopbackHttpServer(Responder responder) : responder_(std::move(responder)) {}
  ~LoopbackHttpServer() { stop(); }

  plovren::Task<void> start();
  // Closes the listener and every connection.
  void stop();

  std::string url(const std::string& path) const;
  const std::vector<ReceivedRequest>& requests() const { return requests_; }

 private:
  void serve(const std::shared_ptr<plovren::Socket>& connection);

  Responder responder_;
  std::shared_ptr<plovren::ServerSocket> listener_;
  std::vector<std::shared_ptr<plovren::Socket>> connections_;
  std::vector<ReceivedRequest> requests_;
};
