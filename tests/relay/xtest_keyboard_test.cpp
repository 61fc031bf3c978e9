// The XTest back end types into a real X11 window: the test opens a window
// of its own, gives it the focus and records the key events it receives.

#ifndef _WIN32

#include "service/xtest_keyboard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Waits for the next event of the given types on the window, for at most
// `limit`; false on time-out.
bool nextEvent(Display* display, Window window, long mask, XEvent& event, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (XCheckWindowEvent(display, window, mask, &event)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
}

}  // namespace

TEST(XTestKeyboard, KeysReachTheFocusedWindow) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "DISPLAY is not set: no X server to type into";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "cannot open the display " << std::getenv("DISPLAY");
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 200, 100, 0, 0, 0);
  const long mask = KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
  XSelectInput(display, window, mask);
  XMapRaised(display, window);
  XEvent event;
  ASSERT_TRUE(nextEvent(display, window, StructureNotifyMask, event, std::chrono::seconds(5)));
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  ASSERT_TRUE(nextEvent(display, window, FocusChangeMask, event, std::chrono::seconds(5)));

  auto keyboard = XTestKeyboard::open();
  const std::vector<VirtualKey> keys = {VirtualKey::VK_0, VirtualKey::VK_1, VirtualKey::VK_2,
                                        VirtualKey::VK_3, VirtualKey::VK_4, VirtualKey::VK_5,
                                        VirtualKey::VK_6, VirtualKey::VK_7, VirtualKey::VK_8,
                                        VirtualKey::VK_9, VirtualKey::VK_RETURN};
  for (VirtualKey key : keys) keyboard->sendKey(key);

  // Each key as the window saw it: its keysym and whether pressed.
  std::string seen;
  std::string expected;
  for (VirtualKey key : keys) {
    const std::string name = key == VirtualKey::VK_RETURN ? "Return" : std::string(1, char('0' + (vkCode(key) - 0x30)));
    expected += name + "+ " + name + "- ";
  }
  for (std::size_t i = 0; i < 2 * keys.size(); ++i) {
    if (!nextEvent(display, window, KeyPressMask | KeyReleaseMask, event, std::chrono::seconds(5))) break;
    const KeySym symbol = XLookupKeysym(&event.xkey, 0);
    const char* name = XKeysymToString(symbol);
    seen += std::string(name ? name : "?") + (event.type == KeyPress ? "+ " : "- ");
  }
  EXPECT_EQ(seen, expected);

  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

TEST(XTestKeyboard, MissingDisplayIsReportedClearly) {
  try {
    XTestKeyboard::open(":999");
    ADD_FAILURE() << "a display that does not exist was opened";
  } catch (const KeyboardUnavailable& e) {
    EXPECT_NE(std::string(e.what()).find(":999"), std::string::npos) << e.what();
  }
}

#endif
