#pragma once
// What the window-manager tests share: the options the application's entry
// gives its window, its start-up sequence, and the error code a
// window-manager request fails with.

#include <functional>
#include <string>

#include "plovren/messenger.h"
#include "plovren/task.h"
#include "plovren_toolkit/window_manager.h"

namespace product_window {

inline const std::string kTitle = "岚石AI助手";

inline plovren::WindowOptions options() {
  plovren::WindowOptions o;
  o.size = plovren::Size{729, 540};
  o.center = true;
  o.minimum_size = plovren::Size{729, 540};
  o.maximum_size = plovren::Size{729, 540};
  o.skip_taskbar = false;
  o.title = kTitle;
  o.title_bar_style = plovren::TitleBarStyle::normal;
  return o;
}

// What the window manager reports after the start-up.
struct Seen {
  plovren::Rect bounds;
  bool resizable = true, visible = false, focused = false;
};

// What the application's entry does, then what the manager reports:
// initialise, then ready-to-show with the options and a completion that
// shows and then focuses.
inline plovren::Task<Seen> start_up(plovren::Messenger& messenger) {
  plovren::WindowManager manager(messenger);
  co_await manager.ensure_initialized();
  // A local, not a temporary inside co_await: g++ 12 destroys such a
  // temporary twice when it owns something (here the captured manager).
  std::function<plovren::Task<void>()> show_and_focus = [manager]() -> plovren::Task<void> {
    co_await manager.show();
    co_await manager.focus();
  };
  co_await manager.wait_until_ready_to_show(options(), std::move(show_and_focus));
  // One statement per co_await: g++ 12 destroys temporaries of a braced
  // initialiser that spans several suspensions twice.
  Seen s;
  s.bounds = co_await manager.bounds();
  s.resizable = co_await manager.is_resizable();
  s.visible = co_await manager.is_visible();
  s.focused = co_await manager.is_focused();
  co_return s;
}

// The code of the ChannelError that `request(WindowManager)` ends with, or
// "no error", run through the fixture's run_on_ui.
template <class Fixture, class Request>
std::string error_code(Fixture& fixture, Request request) {
  return fixture.run_on_ui([&]() -> plovren::Task<std::string> {
    try {
      co_await request(plovren::WindowManager(fixture.messenger));
    } catch (const plovren::ChannelError& e) {
      co_return e.code();
    }
    co_return std::string("no error");
  });
}

}  // namespace product_window
