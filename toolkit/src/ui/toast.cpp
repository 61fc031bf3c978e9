/*
 * A static front for the single ToastHost: show hands it a new notice, frame_builder lays the
 * layer that draws it over the application, and the queries report the notice as the last tick and
 * layout left it.
 */
#include "plovren_toolkit/ui/toast.h"

#include "plovren_toolkit/ui/stack.h"
#include "toast_host.h"
#include "toast_layer.h"

namespace plovren::ui {

ToastSettings& Toast::settings() {
  static ToastSettings shared;
  return shared;
}

// The settings are copied into the notice, so later changes to settings() affect only later
// notices.
void Toast::show(std::string text) { ToastHost::instance().show(std::move(text), settings()); }

FrameBuilder Toast::frame_builder() {
  return [](BuildContext&, ElementPtr child) -> ElementPtr {
    // The toast layer comes last so that it lies above the application.
    std::vector<ElementPtr> layers{std::move(child), std::make_shared<ToastLayer>()};
    return std::make_shared<Stack>(std::move(layers), StackFit::expand);
  };
}

std::optional<std::string> Toast::current_text() {
  if (auto* notice = ToastHost::instance().notice()) return notice->text;
  return std::nullopt;
}

float Toast::current_opacity() {
  auto* notice = ToastHost::instance().notice();
  return notice ? notice->opacity : 0.f;
}

std::optional<Rect> Toast::current_box() {
  if (auto* notice = ToastHost::instance().notice()) return notice->box;
  return std::nullopt;
}

void Toast::clear() { ToastHost::instance().clear(); }

}  // namespace plovren::ui
