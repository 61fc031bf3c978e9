// The window-manager plugin on an X11 window that the test creates, as the
// Linux host's top-level window. Runs on a display without a window manager
// (scripts/xvfb-session), where the window's size is its outer size.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "channel_fixture.h"
#include "plugin_entries.h"
#include "product_window.h"
#include "plovren_toolkit/window_manager.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using product_window::kTitle;

// Keeps its own display connection, through which the tests read back what the X server holds for
// the window. display stays null until the connection is open, and TearDown relies on that.
struct X11WindowManager : ChannelFixture {
  Display* display = nullptr;
  Window window = 0;

  void SetUp() override {
    const char* name = std::getenv("DISPLAY");
    // The skip returns from SetUp and the test body does not run, but TearDown still does.
    if (!name || !*name) GTEST_SKIP() << "DISPLAY is not set: run under scripts/xvfb-session";
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "cannot open DISPLAY " << name;
    // Where and how big the Linux host opens its window.
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 1280, 720, 0, 0, 0);
    XMapWindow(display, window);
    // Xlib buffers requests. This waits until the server has handled the creation and the mapping,
    // so the window exists before its id goes to the registry.
    XSync(display, False);
    registry.set_top_level_window(static_cast<std::intptr_t>(window));
    WindowManagerPluginRegisterWithRegistrar(registry.registrar("window_manager"));
  }

  void TearDown() override {
    if (!display) return;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }

  std::string utf8_property(const char* property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    // The length is counted in 32-bit units, so at most 4096 bytes are read. For 8-bit text, count
    // is the number of bytes. A property that is not set yields an empty string.
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1024, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
      value.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
    }
    return value;
  }

  // WM_NAME in whatever encoding the plugin chose, as UTF-8.
  std::string wm_name() {
    XTextProperty property{};
    if (!XGetWMName(display, window, &property)) return {};
    std::string value;
    if (property.encoding == XInternAtom(display, "UTF8_STRING", False)) {
      value.assign(reinterpret_cast<char*>(property.value), property.nitems);
    } else {
      char** list = nullptr;
      int count = 0;
      // A positive result means some characters could not be converted. Only a complete conversion
      // is accepted; otherwise the value stays empty.
      if (Xutf8TextPropertyToTextList(display, &property, &list, &count) == Success && count > 0) value = list[0];
      if (list) XFreeStringList(list);
    }
    // Xlib allocated the value for the caller, so it is freed here on both paths, after the text
    // has been copied.
    XFree(property.value);
    return value;
  }
};

}  // namespace

TEST_F(X11WindowManager, StartUpOptionsShapeTitleShowAndFocusTheWindow) {
  const auto seen = run_on_ui([&] { return product_window::start_up(messenger); });

  Window root;
  int x, y;
  unsigned width, height, border, depth;
  XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
  EXPECT_EQ(width, 729u);
  EXPECT_EQ(height, 540u);
  int screen = DefaultScreen(display);
  // Centring is measured against the whole screen with integer division: a screen 1920 wide gives
  // (1920 - 729) / 2 = 595. XGetGeometry reports a position relative to the parent, which is the
  // root window here because no window manager reparents it.
  EXPECT_EQ(x, (DisplayWidth(display, screen) - 729) / 2);
  EXPECT_EQ(y, (DisplayHeight(display, screen) - 540) / 2);
  EXPECT_EQ(seen.bounds, (plovren::Rect{float(x), float(y), 729, 540}));

  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(display, window, &hints, &supplied));
  // Without its flag a hint field carries no meaning, so the flags are checked before the numbers.
  // Equal minimum and maximum sizes are what make the window fixed, matching resizable being false
  // below.
  EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
  EXPECT_EQ(hints.min_width, 729);
  EXPECT_EQ(hints.min_height, 540);
  EXPECT_EQ(hints.max_width, 729);
  EXPECT_EQ(hints.max_height, 540);
  EXPECT_FALSE(seen.resizable);

  EXPECT_EQ(utf8_property("_NET_WM_NAME"), kTitle);
  EXPECT_EQ(wm_name(), kTitle);
  EXPECT_EQ(utf8_property("_NET_WM_STATE").find("SKIP"), std::string::npos);

  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  // IsViewable needs the window and all its ancestors to be mapped, so this is stricter than
  // checking that it was mapped.
  EXPECT_EQ(attributes.map_state, IsViewable);
  Window focused = None;
  int revert = 0;
  XGetInputFocus(display, &focused, &revert);
  EXPECT_EQ(focused, window);
  EXPECT_TRUE(seen.visible);
  EXPECT_TRUE(seen.focused);
}

TEST_F(X11WindowManager, BadOptionsChangeNothingAndAMissingWindowFailsInitialisation) {
  auto code_of = [&](auto request) { return product_window::error_code(*this, request); };
  std::vector<std::string> codes;
  plovren::WindowOptions bad = product_window::options();
  bad.minimum_size = plovren::Size{800, 600};  // above the maximum
  // This request must come before the handle is cleared, so that the options are refused while a
  // window is registered. The minimum of 800x600 exceeds the maximum of 729x540.
  codes.push_back(code_of([&](plovren::WindowManager m) { return m.wait_until_ready_to_show(bad); }));
  registry.set_top_level_window(0);
  codes.push_back(code_of([](plovren::WindowManager m) { return m.ensure_initialized(); }));
  EXPECT_EQ(codes, (std::vector<std::string>{"bad-arguments", "no-window"}));
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  // Clearing the registered handle leaves the X window itself alive, so it can still be queried.
  // It must keep its creation size; 729x540 here would mean the refused options had been partly
  // applied.
  EXPECT_EQ(attributes.width, 1280);
  EXPECT_EQ(attributes.height, 720);
  EXPECT_EQ(utf8_property("_NET_WM_NAME"), "");
}
