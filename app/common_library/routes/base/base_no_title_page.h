#pragma once
// Full-window pages without a title bar. The layout, outside in: a
// transparent scaffold, a safe area, a box painted 0xFFEDEFF2, and the page
// body. The default body is a white area of the full width with two layers:
// the common background picture spanning the page and, on top, the page's
// buildContent(), which is called again at every build.

#include "common_library/routes/base/base_page.h"
#include "plovren_toolkit/ui/element.h"

class BaseNoTitlePage : public BaseWidget {};

class BaseNoTitlePageState : public BaseWidgetState {
 public:
  static constexpr const char* kBackgroundAsset = "images/icon_common_dialog_background.png";

  plovren::ui::ElementPtr build(plovren::ui::BuildContext& context) override;

  // The page body inside the common frame; pages with a body of their own
  // (the start screen's blank page) override it.
  virtual plovren::ui::ElementPtr buildBody();
  // The page's content above the background picture; empty by default.
  virtual plovren::ui::ElementPtr buildContent();
};
