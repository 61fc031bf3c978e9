#pragma once
// C++ convenience over the C plugin boundary, compiled into each plugin:
// handlers get parsed JSON and a reply object instead of C strings.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "plovren/plugin_api.h"

namespace plovren::plugin {

// Answers one call exactly once; later answers are ignored.
class Reply {
 public:
  explicit Reply(PlovrenMethodResultRef result) : result_(result) {}
  // A handler that answers later moves the reply away; the moved-from one is empty.
  Reply(Reply&& other) noexcept : result_(other.take()) {}
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  void success(const nlohmann::json& value = nullptr) {
    if (auto r = take()) PlovrenMethodResultSuccess(r, value.dump().c_str());
  }
  void error(const std::string& code, const std::string& message) {
    if (auto r = take()) PlovrenMethodResultError(r, code.c_str(), message.c_str());
  }
  void not_implemented() {
    if (auto r = take()) PlovrenMethodResultNotImplemented(r);
  }

 private:
  PlovrenMethodResultRef take() {
    auto r = result_;
    result_ = nullptr;
    return r;
  }
  PlovrenMethodResultRef result_;
};

using Handler = std::function<void(const std::string& method, const nlohmann::json& arguments, Reply& reply)>;

// Registers handler for every call on channel. The handler lives as long as
// the plugin library, which keeps it in a list of its own.
inline void set_method_handler(PlovrenPluginRegistrarRef registrar, const char* channel, Handler handler) {
  static std::vector<std::unique_ptr<Handler>> handlers;
  auto* owned = handlers.emplace_back(std::make_unique<Handler>(std::move(handler))).get();
  PlovrenRegistrarSetMethodHandler(
      registrar, channel,
      [](const char* method, const char* arguments_json, PlovrenMethodResultRef result, void* user_data) {
        Reply reply(result);
        nlohmann::json arguments = nlohmann::json::parse(arguments_json ? arguments_json : "null", nullptr, false);
        if (arguments.is_discarded()) {
          reply.error("bad-arguments", "arguments are not valid JSON");
          return;
        }
        try {
          (*static_cast<Handler*>(user_data))(method, arguments, reply);
        } catch (const std::exception& e) {
          reply.error("error", e.what());
          return;
        }
        // A handler that returned without answering must not leave the caller waiting.
        reply.not_implemented();
      },
      owned);
}

}  // namespace plovren::plugin
