// The XTest back end types into a real X11 window: the test opens a window
// of its own, gives it the focus and records the key events it receives.

#ifndef _WIN32

#include "service/xtest_keyboard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "x11_windows.h"

namespace {

using x11_windows::nextEvent;

// A window of the test on its own connection, mapped and holding the focus;
// it turns the key presses it receives into text as any X client would.
class FocusedWindow {
 public:
  FocusedWindow() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 10, 10, 200, 100, 0, 0, 0);
    const long mask = KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
    XSelectInput(display_, window_, mask);
    XMapRaised(display_, window_);
    XEvent event;
    if (!nextEvent(display_, window_, StructureNotifyMask, event, std::chrono::seconds(5))) return;
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    focused_ = nextEvent(display_, window_, FocusChangeMask, event, std::chrono::seconds(5));
  }
  ~FocusedWindow() {
    if (display_ == nullptr) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  bool focused() const { return focused_; }
  Display* display() const { return display_; }

  // The text typed until Return ("\r" ends it), or what came until `limit`.
  // `stateSeen` collects the modifier state of every key press.
  std::string textUntilReturn(unsigned* stateSeen = nullptr,
                              std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::string text;
    XEvent event;
    while (nextEvent(display_, window_, KeyPressMask | KeyReleaseMask, event, limit)) {
      if (event.type != KeyPress) continue;
      char buffer[16] = {};
      KeySym symbol = NoSymbol;
      const int n = XLookupString(&event.xkey, buffer, sizeof buffer, &symbol, nullptr);
      // Modifier keys (held by the test, lifted and pressed again) type nothing.
      if (IsModifierKey(symbol)) continue;
      if (stateSeen) *stateSeen |= event.xkey.state;
      text.append(buffer, static_cast<std::size_t>(n));
      if (symbol == XK_Return) break;
    }
    return text;
  }

  // Waits for the next press of `keycode`; false after `limit`.
  bool pressOf(unsigned keycode, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    XEvent event;
    while (nextEvent(display_, window_, KeyPressMask | KeyReleaseMask, event, limit))
      if (event.type == KeyPress && event.xkey.keycode == keycode) return true;
    return false;
  }

 private:
  Display* display_;
  Window window_ = 0;
  bool focused_ = false;
};

// Sets the X keymap of the display to a layout with setxkbmap; the keymap
// goes back to us when the test ends.
bool setLayout(const std::string& layout) {
  const std::string command = "setxkbmap -display \"" + std::string(std::getenv("DISPLAY")) + "\" -layout " + layout;
  return std::system(command.c_str()) == 0;
}

struct UsLayoutAtEnd {
  ~UsLayoutAtEnd() { setLayout("us"); }
};

void setCapsLock(Display* display, bool on) {
  XkbLockModifiers(display, XkbUseCoreKbd, LockMask, on ? LockMask : 0);
  XSync(display, False);
}

void type(KeyboardManager& keyboard, const std::string& digits) {
  for (char c : digits) keyboard.sendKey(static_cast<char16_t>(c));
  keyboard.sendKey(u'\r');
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
  const std::u16string keys = u"0123456789\r";
  for (char16_t key : keys) keyboard->sendKey(key);

  // Each key as the window saw it: its keysym and whether pressed.
  std::string seen;
  std::string expected;
  for (char16_t key : keys) {
    const std::string name = key == u'\r' ? "Return" : std::string(1, static_cast<char>(key));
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

// One keyboard, opened before the layouts change, types the digits exactly on
// each layout (it must notice each new keymap), with Caps Lock off and on.
TEST(XTestKeyboard, TypesTheDigitsOnEveryLayoutWhateverCapsLock) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "DISPLAY is not set: no X server to type into";
  UsLayoutAtEnd restore;
  auto keyboard = XTestKeyboard::open();
  for (const char* layout : {"us", "fr", "de", "cz", "be", "lt", "us"}) {
    ASSERT_TRUE(setLayout(layout)) << "setxkbmap failed for " << layout;
    FocusedWindow sink;
    ASSERT_TRUE(sink.focused());
    for (bool caps : {false, true}) {
      SCOPED_TRACE(std::string(layout) + (caps ? ", Caps Lock on" : ", Caps Lock off"));
      setCapsLock(sink.display(), caps);
      for (const std::string digits : {"4006381333931", "1234567890"}) {
        const auto start = std::chrono::steady_clock::now();
        type(*keyboard, digits);
        const auto spent = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(sink.textUntilReturn(), digits + "\r");
        if (digits.size() == 10)
          std::printf("%s caps %s: %.1f us per key\n", layout, caps ? "on" : "off",
                      std::chrono::duration<double, std::micro>(spent).count() / 11);
      }
    }
    setCapsLock(sink.display(), false);
  }
}

// A digit that no key of the keymap carries is typed through a spare keycode.
TEST(XTestKeyboard, ADigitMissingFromTheKeymapIsTypedAllTheSame) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "DISPLAY is not set: no X server to type into";
  UsLayoutAtEnd restore;
  ASSERT_TRUE(setLayout("us"));
  FocusedWindow sink;
  ASSERT_TRUE(sink.focused());
  Display* display = sink.display();
  const KeyCode five = XKeysymToKeycode(display, XK_5);
  ASSERT_NE(five, 0);
  KeySym nothing = NoSymbol;
  XChangeKeyboardMapping(display, five, 1, &nothing, 1);
  XSync(display, False);
  ASSERT_EQ(XkbKeycodeToKeysym(display, five, 0, 0), static_cast<KeySym>(NoSymbol));
  {
    auto keyboard = XTestKeyboard::open();
    type(*keyboard, "151");
    EXPECT_EQ(sink.textUntilReturn(), "151\r");
  }
}

// Modifiers the user holds while a barcode arrives are lifted for each digit
// (a held Ctrl would make shortcuts of them) and are held again afterwards.
TEST(XTestKeyboard, HeldModifiersDoNotReachTheDigitsAndStayHeld) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "DISPLAY is not set: no X server to type into";
  UsLayoutAtEnd restore;
  auto keyboard = XTestKeyboard::open();
  for (const char* layout : {"us", "fr"}) {
    ASSERT_TRUE(setLayout(layout));
    FocusedWindow sink;
    ASSERT_TRUE(sink.focused());
    Display* display = sink.display();
    for (KeySym held : {XK_Control_L, XK_Shift_L, XK_Alt_L}) {
      SCOPED_TRACE(std::string(layout) + " holding " + XKeysymToString(held));
      const KeyCode code = XKeysymToKeycode(display, held);
      XTestFakeKeyEvent(display, code, True, CurrentTime);
      XSync(display, False);
      type(*keyboard, "4096");
      unsigned state = 0;
      EXPECT_EQ(sink.textUntilReturn(&state), "4096\r");
      EXPECT_EQ(state & (ControlMask | Mod1Mask), 0u);
      // The last event of the Enter's stroke presses the held key again.
      EXPECT_TRUE(sink.pressOf(code)) << "the held key was not pressed again";
      char down[32] = {};
      XQueryKeymap(display, down);
      EXPECT_TRUE((down[code / 8] >> (code % 8)) & 1) << "the held key was left released";
      XTestFakeKeyEvent(display, code, False, CurrentTime);
      XSync(display, False);
    }
  }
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
