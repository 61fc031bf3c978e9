#pragma once
// The one notice of the toast facility and its timeline; ticked by the
// UiBinding while a notice is shown.

#include <optional>
#include <string>

#include "plovren/text.h"
#include "plovren_toolkit/ui/ticker.h"
#include "plovren_toolkit/ui/toast_settings.h"

namespace plovren::ui {

class ToastHost : public Ticker {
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
