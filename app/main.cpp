// The application's entry: the engine runs PlovrenAppMain on its UI thread.
// It prepares the toolkit, has the window-management plugin give the window
// its fixed size, place and title, and starts the application frame.

#include <cstdio>

#include "app.h"
#include "plovren/engine.h"
#include "plovren/task.h"
#include "plovren_toolkit/ui/ui_binding.h"
#include "plovren_toolkit/window_manager.h"

#if defined(_WIN32)
#define APP_ENTRY extern "C" __declspec(dllexport)
#else
#define APP_ENTRY extern "C" __attribute__((visibility("default")))
#endif

namespace {

bool isDesktopSystem() {
#if defined(_WIN32) || defined(__linux__) || defined(__APPLE__)
  return true;
#else
  return false;
#endif
}

// Only the two landscape orientations; a desktop window has no orientation,
// so the request changes nothing here and nobody waits for it.
void requestLandscapeOrientations() {}

plovren::WindowOptions windowOptions() {
  plovren::WindowOptions options;
  options.size = plovren::Size{729, 540};
  options.center = true;
  options.minimum_size = plovren::Size{729, 540};
  options.maximum_size = plovren::Size{729, 540};
  options.skip_taskbar = false;
  options.title = "岚石AI助手";
  options.title_bar_style = plovren::TitleBarStyle::normal;
  return options;
}

// Shows the window and then gives it the keyboard focus, each awaited.
plovren::Task<void> showAndFocus(plovren::Messenger* messenger) {
  plovren::WindowManager windowManager(*messenger);
  co_await windowManager.show();
  co_await windowManager.focus();
}

plovren::Task<void> appMain(plovren::AppContext* context) {
  auto& binding = plovren::ui::UiBinding::instance();
  binding.set_messenger(&context->messenger());
  binding.set_asset_folder(context->asset_folder());

  requestLandscapeOrientations();

  if (isDesktopSystem()) {
    plovren::WindowManager windowManager(context->messenger());
    co_await windowManager.ensure_initialized();
    plovren::Messenger* messenger = &context->messenger();
    std::function<plovren::Task<void>()> onReady = [messenger] { return showAndFocus(messenger); };
    // Not awaited: the frame starts while the window options are applied.
    windowManager.wait_until_ready_to_show(windowOptions(), onReady);
  }

  static plovren::ui::AppFrame* frame =
      App::createFrame(keyOutputFromArguments(context->arguments())).release();  // lives until the process ends
  context->set_frame_client(frame);
  context->on_shutdown([] { frame->shutdown(); });
}

}  // namespace

APP_ENTRY void PlovrenAppMain(plovren::AppContext* context) {
  appMain(context);  // a failure before the frame starts surfaces as an unhandled async error
}
