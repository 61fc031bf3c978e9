#include "plovren/messenger.h"

#include <atomic>
#include <coroutine>
#include <optional>

#include "plovren/event_loop.h"
#include "plovren/platform_runner.h"

namespace plovren {

// Shared by the caller's awaiter and the platform-side reply. The reply may
// come from any thread, even after the UI loop is gone (a plugin's worker
// that finishes while the program closes): the caller is resumed on the UI
// loop, or never when the loop no longer exists.
struct MethodResult::State {
  LoopPoster ui_loop;
  std::atomic<bool> answered{false};
  std::coroutine_handle<> caller;
  std::optional<nlohmann::json> value;
  std::optional<ChannelError> error;

  void answer(std::optional<nlohmann::json> v, std::optional<ChannelError> e) {
    if (answered.exchange(true)) return;
    // Values are moved into the posted closure so that only the UI thread
    // touches the state from here on.
    ui_loop.post([this, keep = self.lock(), v = std::move(v), e = std::move(e)]() mutable {
      value = std::move(v);
      error = std::move(e);
      if (caller) std::exchange(caller, {}).resume();
    });
  }
  std::weak_ptr<State> self;
};

void MethodResult::success(nlohmann::json value) const { state_->answer(std::move(value), std::nullopt); }

void MethodResult::error(const std::string& code, const std::string& message) const {
  state_->answer(std::nullopt, ChannelError(code, message));
}

void MethodResult::not_implemented() const {
  state_->answer(std::nullopt, ChannelError("not-implemented", "method not implemented"));
}

Messenger::Messenger(EventLoop& ui_loop, PlatformRunner& platform) : ui_loop_(ui_loop), platform_(platform) {}

Messenger::~Messenger() = default;

void Messenger::set_method_handler(const std::string& channel, MethodHandler handler) {
  std::lock_guard lock(mutex_);
  if (handler)
    handlers_[channel] = std::make_shared<MethodHandler>(std::move(handler));
  else
    handlers_.erase(channel);
}

namespace {
// Holds a plain pointer: the coroutine's own `state` keeps the state alive,
// and g++ 12 mishandles owning temporaries inside co_await expressions.
struct ReplyAwaiter {
  MethodResult::State* state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> caller) { state->caller = caller; }
  void await_resume() const noexcept {}
};
}  // namespace

// Hands one call to the platform thread. Kept out of the coroutine below so
// that the closure's captures are plain locals.
static void post_call(Messenger& messenger, std::mutex& mutex,
                      const std::map<std::string, std::shared_ptr<MethodHandler>>& handlers,
                      std::shared_ptr<MethodResult::State> state, std::string channel, MethodCall call) {
  messenger.platform().post(
      [&mutex, &handlers, state = std::move(state), channel = std::move(channel), call = std::move(call)] {
        std::shared_ptr<MethodHandler> handler;
        {
          std::lock_guard lock(mutex);
          auto it = handlers.find(channel);
          if (it != handlers.end()) handler = it->second;
        }
        MethodResult result(state);
        if (!handler) {
          result.error("no-handler", "no handler registered for channel \"" + channel + "\"");
          return;
        }
        try {
          (*handler)(call, result);
        } catch (const std::exception& e) {
          result.error("error", e.what());
        }
      });
}

Task<nlohmann::json> Messenger::invoke(std::string channel, std::string method, nlohmann::json arguments) {
  auto state = std::make_shared<MethodResult::State>();
  state->ui_loop = ui_loop_.poster();
  state->self = state;
  post_call(*this, mutex_, handlers_, state, std::move(channel), MethodCall{std::move(method), std::move(arguments)});
  co_await ReplyAwaiter{state.get()};
  if (state->error) throw *state->error;
  co_return std::move(*state->value);
}

}  // namespace plovren
