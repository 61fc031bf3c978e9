// One copy of the Linux host per display. Started again while a copy runs,
// the host brings the running copy's window to the front (mapped again when
// it was iconified; the test display runs no window manager, so the test
// unmaps the window itself and covers it with one of its own) and ends with
// 0 without opening a window or a listener of its own. Of two copies started
// at the same moment, exactly one stays.

// gtest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "host_process.h"
#include "poll_until.h"
#include "loopback_client.h"
#include "netns_lan.h"
#include "x11_windows.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint16_t kPort = 22222;
const std::string kTitle = "岚石AI助手";
constexpr char kHeartbeat[] = R"({"type":"HEARTBEAT"})";
constexpr char kHeartbeatAnswer[] = R"({"code":0,"data":"OK"})";
// A second copy only asks the X server to show the first one's window and
// ends: a few milliseconds. One that started an engine of its own would not
// end by itself at all; the bound leaves room for a loaded machine.
constexpr auto kSecondCopyLimit = 5s;

// The topmost viewable child of the root window.
Window topmostViewable(Display* display) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  Window top = None;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return None;
  for (unsigned int i = count; i-- > 0 && top == None;) {  // bottom to top
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
      top = children[i];
  }
  if (children) XFree(children);
  return top;
}

std::optional<std::string> heartbeat(LoopbackClient& client) {
  if (!client.send(kHeartbeat)) return std::nullopt;
  return client.nextAnswer(5s);
}

class LinuxHostSingleCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is not set: no X server for the host";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

  // Waits for the running copy's window and its listener.
  void awaitServing(HostProcess& host, Window& window) {
    ASSERT_TRUE(pollUntil([&] { return (window = x11_windows::findTopLevel(display_, kTitle)) != None; }, 30s))
        << "no window titled " << kTitle << "; its errors: " << host.errors();
    ASSERT_TRUE(pollUntil([&] { return relayAnswers(netnsLanAddress(), kPort); }, 30s))
        << "the host never listened on " << netnsLanAddress() << ":" << kPort << "; its errors: " << host.errors();
  }

  Display* display_ = nullptr;
};

TEST_F(LinuxHostSingleCopy, SecondStartBringsTheIconifiedCoveredWindowForwardAndEndsWithZero) {
  HostProcess first(HOST_PATH);
  ASSERT_TRUE(first.started());
  Window window = None;
  awaitServing(first, window);
  std::optional<LoopbackClient> connection = LoopbackClient::connectTo(netnsLanAddress(), kPort, "127.0.0.2");
  ASSERT_TRUE(connection);

  // Iconified as a window manager does it (unmapped), and a window of the
  // test's own on top of where it was.
  XSelectInput(display_, window, StructureNotifyMask);
  XUnmapWindow(display_, window);
  const int screen = DefaultScreen(display_);
  Window cover = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1400, 800, 0,
                                     BlackPixel(display_, screen), BlackPixel(display_, screen));
  XSelectInput(display_, cover, StructureNotifyMask);
  XMapRaised(display_, cover);
  XFlush(display_);
  ASSERT_TRUE(x11_windows::nextEventOfType(display_, window, UnmapNotify, 5s));
  ASSERT_TRUE(x11_windows::nextEventOfType(display_, cover, MapNotify, 5s));
  ASSERT_EQ(topmostViewable(display_), cover);

  HostProcess second(HOST_PATH);
  ASSERT_TRUE(second.started());
  const std::optional<int> code = second.waitForExit(kSecondCopyLimit);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - second.startTime());
  std::printf("the second copy ended after %lld ms\n", static_cast<long long>(took.count()));
  ASSERT_EQ(code, 0) << "the second copy did not end with 0 within the limit; its errors: " << second.errors();
  EXPECT_EQ(second.errors(), "");
  EXPECT_EQ(second.output(), "");

  EXPECT_TRUE(x11_windows::nextEventOfType(display_, window, MapNotify, 5s)) << "the first window was not mapped";
  EXPECT_TRUE(pollUntil([&] { return topmostViewable(display_) == window; }, 5s))
      << "the first copy's window is not in front";
  EXPECT_EQ(x11_windows::findTopLevel(display_, kTitle), window) << "another window has the title";
  EXPECT_EQ(heartbeat(*connection), kHeartbeatAnswer) << "the first copy's relay after the second start";

  XDestroyWindow(display_, cover);
  ASSERT_TRUE(first.signal(SIGTERM));
  EXPECT_EQ(first.waitForExit(20s), 0) << first.errors();
}

TEST_F(LinuxHostSingleCopy, OfTwoStartedTogetherOneStays) {
  auto a = std::make_unique<HostProcess>(HOST_PATH);
  auto b = std::make_unique<HostProcess>(HOST_PATH);
  ASSERT_TRUE(a->started() && b->started());
  // One of them ends with 0 by itself; the other keeps running.
  std::optional<int> a_code, b_code;
  ASSERT_TRUE(pollUntil(
      [&] {
        if (!a_code) a_code = a->waitForExit(0ms);
        if (!b_code) b_code = b->waitForExit(0ms);
        return a_code || b_code;
      },
      30s))
      << "neither copy ended; errors: " << a->errors() << " / " << b->errors();
  HostProcess& stayed = a_code ? *b : *a;
  EXPECT_EQ(a_code ? a_code : b_code, 0);
  Window window = None;
  awaitServing(stayed, window);
  EXPECT_FALSE(stayed.waitForExit(0ms).has_value()) << "the other copy ended too";
  ASSERT_TRUE(stayed.signal(SIGTERM));
  EXPECT_EQ(stayed.waitForExit(20s), 0) << stayed.errors();
}

}  // namespace
