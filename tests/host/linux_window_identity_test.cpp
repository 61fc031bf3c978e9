// What a desktop reads of the Linux host's window, present when the window
// is first mapped (before the application has run a line): the title
// "岚石AI助手" as _NET_WM_NAME and as WM_NAME, WM_CLASS, _NET_WM_PID with
// WM_CLIENT_MACHINE, and _NET_WM_ICON made from the program's own icon file.

// gtest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host_process.h"
#include "loopback_client.h"
#include "netns_lan.h"
#include "x11_windows.h"

using namespace std::chrono_literals;

namespace {

const std::string kTitle = "岚石AI助手";

// A property of 32-bit items; empty when absent. Xlib hands them over as
// longs, sign-extended from 32 bits: cut back to 32.
std::vector<unsigned long> cardinals(Display* display, Window window, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 20, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    if (format == 32)
      for (unsigned long i = 0; i < count; ++i)
        values.push_back(reinterpret_cast<unsigned long*>(data)[i] & 0xFFFFFFFF);
    XFree(data);
  }
  return values;
}

std::string wmName(Display* display, Window window) {
  XTextProperty property{};
  if (!XGetWMName(display, window, &property)) return {};
  char** list = nullptr;
  int count = 0;
  std::string name;
  if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && count > 0) name = list[0];
  if (list) XFreeStringList(list);
  XFree(property.value);
  return name;
}

std::string textProperty(Display* display, Window window, Atom name) {
  XTextProperty property{};
  if (!XGetTextProperty(display, window, &property, name)) return {};
  std::string text(reinterpret_cast<char*>(property.value), property.nitems);
  XFree(property.value);
  return text;
}

TEST(LinuxHostWindowIdentity, TitleClassPidAndIconFromTheFirstMap) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is not set: no X server for the host";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  // Every top-level window's map is reported to a client that selects
  // SubstructureNotify on the root.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  HostProcess host(HOST_PATH);
  ASSERT_TRUE(host.started());
  XEvent event{};
  ASSERT_TRUE(x11_windows::nextEvent(display, DefaultRootWindow(display), SubstructureNotifyMask, event, 30s));
  while (event.type != MapNotify)
    ASSERT_TRUE(x11_windows::nextEvent(display, DefaultRootWindow(display), SubstructureNotifyMask, event, 30s))
        << "no window was mapped; the host's errors: " << host.errors();
  // Read at once: the application has not had its say yet.
  const Window window = event.xmap.window;
  XGrabServer(display);
  const std::string net_name = x11_windows::utf8Title(display, window), name = wmName(display, window);
  const std::vector<unsigned long> pid = cardinals(display, window, "_NET_WM_PID");
  const std::vector<unsigned long> icon = cardinals(display, window, "_NET_WM_ICON");
  XClassHint class_hint{};
  const bool has_class = XGetClassHint(display, window, &class_hint);
  const std::string machine = textProperty(display, window, XA_WM_CLIENT_MACHINE);
  XUngrabServer(display);
  XFlush(display);

  EXPECT_EQ(net_name, kTitle);
  EXPECT_EQ(name, kTitle);
  ASSERT_TRUE(has_class);
  EXPECT_STREQ(class_hint.res_name, "korvel_ai_hid_plugin");
  EXPECT_STREQ(class_hint.res_class, "korvel_ai_hid_plugin");
  XFree(class_hint.res_name);
  XFree(class_hint.res_class);
  EXPECT_EQ(pid, std::vector<unsigned long>{static_cast<unsigned long>(host.pid())});
  char this_machine[256] = {};
  gethostname(this_machine, sizeof this_machine - 1);
  EXPECT_EQ(machine, this_machine);

  // The icon file holds one 128 x 128 picture of 32 bits, stored bottom-up
  // after a 40-byte header; _NET_WM_ICON wants it top-down as ARGB.
  std::ifstream file(ICON_FILE, std::ios::binary);
  const std::vector<std::uint8_t> ico((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GE(ico.size(), 22u + 40 + 128 * 128 * 4);
  ASSERT_EQ(icon.size(), 2u + 128 * 128);
  EXPECT_EQ(icon[0], 128u);
  EXPECT_EQ(icon[1], 128u);
  const std::size_t pixels = 22 + 40;
  int differing = 0;
  for (int y : {0, 20, 64, 127})
    for (int x : {0, 30, 64, 127}) {
      const std::size_t at = pixels + (static_cast<std::size_t>(127 - y) * 128 + x) * 4;
      const unsigned long argb =
          static_cast<unsigned long>(ico[at + 3]) << 24 | ico[at + 2] << 16 | ico[at + 1] << 8 | ico[at];
      EXPECT_EQ(icon[2 + y * 128 + x], argb) << "pixel " << x << "," << y;
      differing += icon[2 + y * 128 + x] != icon[2];
    }
  EXPECT_GT(differing, 0) << "the sampled pixels are all alike: a flip would not show";

  // Stopped once it serves, as the other host tests stop it.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!relayAnswers(netnsLanAddress(), 22222) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);  // another process's listener offers no event
  ASSERT_TRUE(host.signal(SIGTERM));
  EXPECT_EQ(host.waitForExit(20s), 0) << host.errors();
  XCloseDisplay(display);
}

}  // namespace
