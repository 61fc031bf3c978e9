// The Linux host's window ends in two ways that are not the host's own
// doing: the window manager asks it to close (WM_DELETE_WINDOW), or another
// X client destroys it outright. Both end the host as a closed window does:
// the relay first, then the process, with 0, and no X error on standard
// error. The end comes while the service screen fades in, so that frames
// are on their way to the window that is being destroyed.

// gtest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "host_process.h"
#include "poll_until.h"
#include "loopback_client.h"
#include "netns_lan.h"
#include "x11_windows.h"

using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t kPort = 22222;
const std::string kTitle = "岚石AI助手";

void askToClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
}

TEST(LinuxHostWindowEnd, ClosedOrDestroyedByAnotherClientEndsWithZeroAndNoXError) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is not set: no X server for the host";
  struct Case {
    const char* name;
    void (*end)(Display*, Window);
  };
  const Case cases[] = {
      {"the window manager asks to close", askToClose},
      {"another client destroys the window", [](Display* d, Window w) { XDestroyWindow(d, w); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    HostProcess host(HOST_PATH);
    ASSERT_TRUE(host.started());
    Window window = None;
    ASSERT_TRUE(pollUntil([&] { return (window = x11_windows::findTopLevel(display, kTitle)) != None; }, 30s))
        << "no window titled " << kTitle << "; its errors: " << host.errors();
    ASSERT_TRUE(pollUntil([&] { return relayAnswers(netnsLanAddress(), kPort); }, 30s))
        << "the host never listened on " << netnsLanAddress() << ":" << kPort << "; its errors: " << host.errors();

    c.end(display, window);
    XFlush(display);
    EXPECT_EQ(host.waitForExit(20s), 0) << "standard error: [" << host.errors() << "]";
    EXPECT_EQ(host.errors().find("X Error"), std::string::npos) << host.errors();
    EXPECT_FALSE(LoopbackClient::connectTo(netnsLanAddress(), kPort).has_value()) << "the relay still listens";
    XCloseDisplay(display);
  }
}

}  // namespace
