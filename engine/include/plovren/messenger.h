#pragma once
// Platform channels: named method channels from the UI thread to handlers
// that plugins register on the platform thread. Arguments and results are
// JSON values; the reply resumes the caller on the UI thread.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "plovren/task.h"

namespace plovren {

class EventLoop;
class PlatformRunner;

// A channel call that failed: the handler's error, "not implemented", or no
// handler at all ("no-handler").
class ChannelError : public std::runtime_error {
 public:
  ChannelError(std::string code, const std::string& message)
      : std::runtime_error(code + ": " + message), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

struct MethodCall {
  std::string method;
  nlohmann::json arguments;
};

// The reply to one call; the first of success/error/not_implemented counts,
// later ones are ignored. Dropping it unanswered fails the call.
class MethodResult {
 public:
  struct State;
  explicit MethodResult(std::shared_ptr<State> state) : state_(std::move(state)) {}
  void success(nlohmann::json value = nullptr) const;
  void error(const std::string& code, const std::string& message) const;
  void not_implemented() const;

 private:
  std::shared_ptr<State> state_;
};

using MethodHandler = std::function<void(const MethodCall&, MethodResult)>;

class Messenger {
 public:
  Messenger(EventLoop& ui_loop, PlatformRunner& platform);
  ~Messenger();
  Messenger(const Messenger&) = delete;
  Messenger& operator=(const Messenger&) = delete;

  // Platform thread: the handler for every call on a channel (empty removes it).
  void set_method_handler(const std::string& channel, MethodHandler handler);

  // UI thread: calls a method and waits for the reply.
  Task<nlohmann::json> invoke(std::string channel, std::string method, nlohmann::json arguments = nullptr);

  EventLoop& ui_loop() { return ui_loop_; }
  PlatformRunner& platform() { return platform_; }

 private:
  EventLoop& ui_loop_;
  PlatformRunner& platform_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<MethodHandler>> handlers_;
};

// The UI side of one named channel.
class MethodChannel {
 public:
  MethodChannel(Messenger& messenger, std::string name) : messenger_(&messenger), name_(std::move(name)) {}
  Task<nlohmann::json> invoke_method(std::string method, nlohmann::json arguments = nullptr) const {
    return messenger_->invoke(name_, std::move(method), std::move(arguments));
  }
  const std::string& name() const { return name_; }

 private:
  Messenger* messenger_;
  std::string name_;
};

}  // namespace plovren
