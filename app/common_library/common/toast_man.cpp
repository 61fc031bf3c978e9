#include "common_library/common/toast_man.h"

#include "common_library/common/common_component.h"
#include "plovren_toolkit/ui/toast.h"

using plovren::ui::Toast;

plovren::ui::FrameBuilder ToastMan::init() { return Toast::frame_builder(); }

void ToastMan::show(const std::string& text) {
  // The settings are shared by every caller, so all four are written
  // before each notice.
  plovren::ui::ToastSettings& settings = Toast::settings();
  settings.text_color = plovren::Color(0xFFFFFFFF);
  settings.font_size = static_cast<float>(SizeAdapter::textSize());
  settings.pass_through = true;
  settings.dismiss_on_tap = false;
  Toast::show(text);
}
