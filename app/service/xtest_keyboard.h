#pragma once
// XTestKeyboard: the X11 back end of KeyboardManager, through the XTEST
// extension, for the native Linux build.

#ifndef _WIN32

#include <array>
#include <memory>
#include <string>

#include "service/keyboard_manager.h"

struct _XDisplay;

class XTestKeyboard : public KeyboardManager {
 public:
  // Connects to the display (DISPLAY when empty), checks for XTEST and looks
  // up the keycodes of the digits and Return once. Throws KeyboardUnavailable
  // with the reason when any of that fails.
  static std::unique_ptr<XTestKeyboard> open(const std::string& display_name = {});
  ~XTestKeyboard() override;
  XTestKeyboard(const XTestKeyboard&) = delete;
  XTestKeyboard& operator=(const XTestKeyboard&) = delete;

  // A fake press and release of the key's keycode, each flushed to the server
  // at once so that it is not held back in Xlib's output buffer.
  void sendKey(VirtualKey key) override;

 private:
  XTestKeyboard(_XDisplay* display, std::array<unsigned char, 11> keycodes);

  _XDisplay* display_;
  std::array<unsigned char, 11> keycodes_;  // VK_0 … VK_9, then VK_RETURN
};

#endif
