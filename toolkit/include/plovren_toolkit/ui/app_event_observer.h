#pragma once
// Observer of application-wide events, registered with the UiBinding.

namespace plovren::ui {

enum class AppLifecycleState { resumed, inactive, paused, detached };

class AppEventObserver {
 public:
  virtual ~AppEventObserver() = default;
  // The window's metrics (size, pixel ratio, text scale) changed.
  virtual void did_change_metrics() {}
  virtual void did_change_app_lifecycle_state(AppLifecycleState) {}
};

}  // namespace plovren::ui
