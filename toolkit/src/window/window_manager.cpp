/*
 * Sends window requests over a method channel and turns the JSON answers into C++ values. Each
 * request method picks a method name and hands channel_ to a free coroutine: call for requests
 * without a result, ask_flag and ask_bounds for answers to parse, ready_to_show for a request with
 * a follow-up step. An answer of the wrong JSON type throws inside the coroutine.
 */
#include "plovren_toolkit/window_manager.h"

#include <utility>

namespace plovren {

namespace {

nlohmann::json size_json(const Size& size) { return {{"width", size.width}, {"height", size.height}}; }

// Free coroutines that own a copy of the channel: a WindowManager may be gone
// before a request it started is answered.
Task<void> call(MethodChannel channel, std::string method, nlohmann::json arguments = nullptr) {
  co_await channel.invoke_method(std::move(method), std::move(arguments));
}

// Parameters are taken by value because a coroutine frame stores copies of those, but would keep a
// reference only as such, which could dangle after a suspension.
Task<bool> ask_flag(MethodChannel channel, std::string method) {
  nlohmann::json answer = co_await channel.invoke_method(std::move(method));
  co_return answer.get<bool>();
}

Task<void> ready_to_show(MethodChannel channel, nlohmann::json options, std::function<Task<void>()> on_ready) {
  co_await channel.invoke_method("waitUntilReadyToShow", std::move(options));
  // on_ready sits in this coroutine's frame, so a lambda's captures stay alive while the task it
  // returned is awaited.
  if (on_ready) co_await on_ready();
}

Task<Rect> ask_bounds(MethodChannel channel) {
  nlohmann::json answer = co_await channel.invoke_method("getBounds");
  // at throws when a field is missing, so a partial answer never yields a half-filled Rect.
  co_return Rect{answer.at("x").get<float>(), answer.at("y").get<float>(), answer.at("width").get<float>(),
                 answer.at("height").get<float>()};
}

}  // namespace

nlohmann::json WindowOptions::to_json() const {
  // A default json value is null; starting from an object sends {} when no option is set.
  nlohmann::json json = nlohmann::json::object();
  if (size) json["size"] = size_json(*size);
  if (center) json["center"] = true;
  if (minimum_size) json["minimumSize"] = size_json(*minimum_size);
  if (maximum_size) json["maximumSize"] = size_json(*maximum_size);
  // An explicit false is sent as well; only an unset option is left out.
  if (skip_taskbar) json["skipTaskbar"] = *skip_taskbar;
  if (title) json["title"] = *title;
  if (title_bar_style) json["titleBarStyle"] = *title_bar_style == TitleBarStyle::normal ? "normal" : "hidden";
  return json;
}

Task<void> WindowManager::ensure_initialized() const { return call(channel_, "ensureInitialized"); }

Task<void> WindowManager::wait_until_ready_to_show(WindowOptions options, std::function<Task<void>()> on_ready) const {
  // The options become JSON before the coroutine is entered, so it needs nothing more from them.
  return ready_to_show(channel_, options.to_json(), std::move(on_ready));
}

Task<void> WindowManager::show() const { return call(channel_, "show"); }

Task<void> WindowManager::focus() const { return call(channel_, "focus"); }

Task<Rect> WindowManager::bounds() const { return ask_bounds(channel_); }

Task<bool> WindowManager::is_resizable() const { return ask_flag(channel_, "isResizable"); }

Task<bool> WindowManager::is_visible() const { return ask_flag(channel_, "isVisible"); }

Task<bool> WindowManager::is_focused() const { return ask_flag(channel_, "isFocused"); }

}  // namespace plovren
