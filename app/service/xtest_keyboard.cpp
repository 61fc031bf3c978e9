#ifndef _WIN32

#include "service/xtest_keyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Position of a key in the keycode table: the digits first, then Return.
std::size_t slot(VirtualKey key) {
  if (key == VirtualKey::VK_RETURN) return 10;
  return vkCode(key) - vkCode(VirtualKey::VK_0);
}

}  // namespace

std::unique_ptr<XTestKeyboard> XTestKeyboard::open(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (display == nullptr) {
    const std::string shown = display_name.empty() ? XDisplayName(nullptr) : display_name;
    throw KeyboardUnavailable(shown.empty() ? std::string("DISPLAY is not set: keys cannot be typed")
                                            : "cannot open the X display \"" + shown + "\": keys cannot be typed");
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    std::string name = DisplayString(display);
    XCloseDisplay(display);
    throw KeyboardUnavailable("the X display \"" + name + "\" has no XTEST extension: keys cannot be typed");
  }
  std::array<unsigned char, 11> keycodes{};
  for (int digit = 0; digit < 10; ++digit) keycodes[digit] = XKeysymToKeycode(display, XK_0 + digit);
  keycodes[10] = XKeysymToKeycode(display, XK_Return);
  for (std::size_t i = 0; i < keycodes.size(); ++i) {
    if (keycodes[i] == 0) {
      XCloseDisplay(display);
      throw KeyboardUnavailable(std::string("the keyboard map has no key for ") +
                                (i == 10 ? "Return" : "the digit " + std::to_string(i)));
    }
  }
  return std::unique_ptr<XTestKeyboard>(new XTestKeyboard(display, keycodes));
}

XTestKeyboard::XTestKeyboard(_XDisplay* display, std::array<unsigned char, 11> keycodes)
    : display_(display), keycodes_(keycodes) {}

XTestKeyboard::~XTestKeyboard() { XCloseDisplay(display_); }

void XTestKeyboard::sendKey(VirtualKey key) {
  const unsigned keycode = keycodes_[slot(key)];
  XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
  XFlush(display_);
  XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
  XFlush(display_);
}

std::shared_ptr<KeyboardManager> KeyboardManager::createSystem() { return XTestKeyboard::open(); }

#endif
