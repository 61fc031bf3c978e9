// The Linux host on the X display (Xvfb in the tests): the service screen in
// its window looks like the headless golden picture of the running state, a
// barcode sent to the LAN address of the test's namespace arrives as key events in a window of the test
// that holds the focus, and SIGTERM ends the host with exit code 0. In an
// optimised build a run prints nothing but the paste label.

// gtest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "frame_probe.h"
#include "golden.h"
#include "host_process.h"
#include "loopback_client.h"
#include "netns_lan.h"
#include "plovren/bitmap.h"
#include "x11_windows.h"

using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t kPort = 22222;
const std::string kTitle = "岚石AI助手";

class LinuxHost : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is not set: no X server for the host";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

  // Waits until the relay accepts a connection; the connection, or absent
  // after `limit`. Nothing reports the bind to the test, so it tries again
  // every few milliseconds.
  static std::optional<LoopbackClient> connectWhenListening(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto client = LoopbackClient::connectTo(netnsLanAddress(), kPort)) return client;
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  Display* display_ = nullptr;
};

TEST_F(LinuxHost, ShowsTheRunningServiceTypesABarcodeIntoTheFocusedWindowAndEndsOnSigterm) {
  const plovren::Bitmap running_screen = plovren::Bitmap::load_png(PLOVREN_GOLDEN_DIR "/service_running.png");
  ASSERT_GT(running_screen.width(), 0) << "no golden picture of the running service screen";

  // Only the host's arguments choose printed keys: a stray switch of that
  // name in the environment changes nothing, the host still types.
  setenv("KORVEL_KEYS", "print", 1);
  HostProcess host(HOST_PATH);
  unsetenv("KORVEL_KEYS");
  ASSERT_TRUE(host.started());

  // The window shows the running service screen: start page, two seconds,
  // the lookup and the bind. It is taken once the host published it as its
  // screen at rest (nothing due after it: no fade, no transition) with the
  // stop button, and that picture must be the golden one.
  Window window = None;
  const auto deadline = host.startTime() + 20s;
  while ((window = x11_windows::findTopLevel(display_, kTitle)) == None && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  ASSERT_NE(window, None) << "no window titled " << kTitle;
  const auto settled = x11_windows::captureSettled(
      display_, window,
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
      [](const plovren::Bitmap& frame) { return frame_probe::showsStartButton(frame) == false; });
  const plovren::Bitmap& shown = settled.picture;
  const auto running =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - host.startTime());
  RecordProperty("service_screen_running_after_start_ms", std::to_string(running.count()));
  std::printf("service screen running %lld ms after the host started\n", static_cast<long long>(running.count()));
  const double share = golden::differing_share(shown, running_screen, golden::kFrame.channel);
  if (!settled.settled || share > golden::kFrame.share) {
    std::filesystem::create_directories(PLOVREN_GOLDEN_OUTPUT_DIR);
    shown.save_png(PLOVREN_GOLDEN_OUTPUT_DIR "/host_window.actual.png");
  }
  ASSERT_TRUE(settled.settled) << "the window never came to rest on the running service screen; see "
                               << PLOVREN_GOLDEN_OUTPUT_DIR "/host_window.actual.png";
  ASSERT_LE(share, golden::kFrame.share) << share * 100
                                         << " % of the window's pixels differ from the running service screen; see "
                                         << PLOVREN_GOLDEN_OUTPUT_DIR "/host_window.actual.png";

  // A window of the test takes the focus from the host, apart from it.
  const Window sink = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 100, 0, 0, 0);
  const long mask = KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
  XSelectInput(display_, sink, mask);
  XMapRaised(display_, sink);
  XEvent event;
  ASSERT_TRUE(x11_windows::nextEvent(display_, sink, StructureNotifyMask, event, 5s));
  XSetInputFocus(display_, sink, RevertToParent, CurrentTime);
  XSync(display_, False);
  ASSERT_TRUE(x11_windows::nextEvent(display_, sink, FocusChangeMask, event, 5s));

  auto client = LoopbackClient::connectTo(netnsLanAddress(), kPort);
  ASSERT_TRUE(client) << "the host does not listen on " << netnsLanAddress() << ":" << kPort;
  ASSERT_TRUE(client->send(R"({"type":"BARCODE","data":"4096"})"));
  EXPECT_EQ(client->nextAnswer(5s), R"({"code":0,"data":"SUCCESS"})");

  std::string seen;
  for (int i = 0; i < 10; ++i) {
    if (!x11_windows::nextEvent(display_, sink, KeyPressMask | KeyReleaseMask, event, 5s)) break;
    const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
    seen += std::string(name ? name : "?") + (event.type == KeyPress ? "+ " : "- ");
  }
  EXPECT_EQ(seen, "4+ 4- 0+ 0- 9+ 9- 6+ 6- Return+ Return- ");
  XDestroyWindow(display_, sink);

  ASSERT_TRUE(host.signal(SIGTERM));
  EXPECT_EQ(host.waitForExit(10s), 0);
  EXPECT_TRUE(client->waitForEnd(5s)) << "the connection outlived the host";
}

TEST_F(LinuxHost, AnOptimisedRunPrintsNothingButThePasteLabel) {
#ifndef NDEBUG
  GTEST_SKIP() << "a development build writes page traces; this holds for the optimised build";
#endif
  HostProcess host(HOST_PATH);
  ASSERT_TRUE(host.started());
  auto client = connectWhenListening(20s);
  ASSERT_TRUE(client) << "the host did not start the relay";
  ASSERT_TRUE(client->send(R"({"type":"HANDSHAKE"})"));
  EXPECT_EQ(client->nextAnswer(5s), R"({"code":0,"data":"HELLO"})");
  ASSERT_TRUE(client->send(R"({"type":"HEARTBEAT"})"));
  EXPECT_EQ(client->nextAnswer(5s), R"({"code":0,"data":"OK"})");
  ASSERT_TRUE(host.signal(SIGTERM));
  EXPECT_EQ(host.waitForExit(10s), 0);
  EXPECT_EQ(host.output(), "粘贴\n");
  EXPECT_TRUE(host.errors().empty()) << "standard error:\n" << host.errors();
}

}  // namespace
