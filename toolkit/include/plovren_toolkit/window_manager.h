#pragma once
// The application's side of the window-management plugin: asks the native
// side (channel "plovren/window_manager") to initialise, to apply window
// options once the window is ready to be shown, to show and to focus the
// host's top-level window.
//
// Every call is a request to the platform thread; the returned task finishes
// with its reply and fails with ChannelError when the native side refuses.
// Requests copy what they need, so a WindowManager may be a temporary even
// when nobody waits for its requests. The Messenger must outlive them.
// UI thread only.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "plovren/geometry.h"
#include "plovren/messenger.h"
#include "plovren/task.h"

namespace plovren {

enum class TitleBarStyle { normal, hidden };

// Options applied by wait_until_ready_to_show. Unset options leave the window
// as it is. Sizes are logical pixels; the size is the window's outer size.
struct WindowOptions {
  std::optional<Size> size;
  bool center = false;  // on the primary display's work area
  std::optional<Size> minimum_size;
  std::optional<Size> maximum_size;
  std::optional<bool> skip_taskbar;
  std::optional<std::string> title;
  std::optional<TitleBarStyle> title_bar_style;

  // The form the channel carries.
  nlohmann::json to_json() const;
};

class WindowManager {
 public:
  static constexpr const char* kChannel = "plovren/window_manager";

  explicit WindowManager(Messenger& messenger) : channel_(messenger, kChannel) {}

  // Finishes once the native side has a window to work on.
  Task<void> ensure_initialized() const;

  // Has the native side bring the window out of full-screen, maximised or
  // minimised state and apply the options (size, centring, minimum size,
  // maximum size, taskbar, title, title-bar style, in that order); then runs
  // on_ready, if given, and waits for it. When applying fails, on_ready does
  // not run and the task fails. (With g++ 12, pass a completion that owns
  // captures as a named local, not as a temporary inside co_await: the
  // compiler destroys such temporaries twice.)
  Task<void> wait_until_ready_to_show(WindowOptions options, std::function<Task<void>()> on_ready = {}) const;

  Task<void> show() const;
  Task<void> focus() const;

  // Queries, mostly for tests: the outer rectangle in logical pixels, and
  // whether the user can resize, sees, or types into the window.
  Task<Rect> bounds() const;
  Task<bool> is_resizable() const;
  Task<bool> is_visible() const;
  Task<bool> is_focused() const;

 private:
  MethodChannel channel_;
};

}  // namespace plovren
