#pragma once
// The one notice of the toast facility and its timeline; ticked by the frame
// that shows the application while a notice is shown. Notices are asked for
// from anywhere (a service's callback), so the host reaches that frame
// through the UiBinding.

#include <memory>
#include <optional>
#include <string>

#include "plovren/text.h"
#include "plovren_toolkit/ui/ticker.h"
#include "plovren_toolkit/ui/toast_settings.h"

namespace plovren::ui {

class ToastHost : public Ticker, public std::enable_shared_from_this<ToastHost> {
 public:
  struct Notice {
    std::string text;
    ToastSettings settings;  // as they were when the notice was asked for
    std::optional<FrameTime> start;
    float opacity = 0;
    TextLayout layout;
    Rect box;  // window coordinates, set by the layer's layout
  };

  static ToastHost& instance();

  void show(std::string text, const ToastSettings& settings);
  void clear();
  Notice* notice() { return notice_ ? &*notice_ : nullptr; }
  std::optional<FrameTime> tick(FrameTime now) override;

 private:
  std::optional<Notice> notice_;
};

}  // namespace plovren::ui
