#pragma once
// Short notices at the top of the window, shown above every screen.

#include <string>

#include "plovren_toolkit/ui/app_settings.h"

class ToastMan {
 public:
  // The frame builder that puts the toast host above every screen; the
  // application frame installs it.
  static plovren::ui::FrameBuilder init();
  // Shows text as a white notice at 20 design units (text factor applied);
  // clicks pass through to the screen below and tapping the notice does not
  // close it. Returns at once.
  static void show(const std::string& text);
};
