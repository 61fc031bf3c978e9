// The Linux host on the X display (Xvfb in the tests): the service screen in
// its window looks like the headless golden picture of the running state, a
// barcode sent over loopback arrives as key events in a window of the test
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
#include "host_process.h"
#include "loopback_client.h"
#include "plovren/bitmap.h"

using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t kPort = 22222;
const std::string kTitle = "岚石AI助手";

// The address the host's lookup plugin finds: the first IPv4 address of the
// PC's own host name.
std::optional<std::string> hostAddress() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &list) != 0 || !list) return std::nullopt;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr, text, sizeof text);
  freeaddrinfo(list);
  return std::string(text);
}

std::string utf8Title(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  if (XGetWindowProperty(display, window, name, 0, 256, False, utf8, &type, &format, &count, &after, &data) !=
          Success ||
      !data)
    return {};
  std::string title(reinterpret_cast<char*>(data), count);
  XFree(data);
  return title;
}

// The host's top-level window, once the window manager plugin has titled it.
Window findHostWindow(Display* display) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  Window found = None;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return None;
  for (unsigned int i = 0; i < count && found == None; ++i)
    if (utf8Title(display, children[i]) == kTitle) found = children[i];
  if (children) XFree(children);
  return found;
}

// What the window shows, as opaque 0xFFRRGGBB pixels (a 24-bit TrueColor screen).
plovren::Bitmap capture(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return {};
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return {};
  plovren::Bitmap bitmap(attributes.width, attributes.height);
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x)
      bitmap.row(y)[x] = 0xFF000000 | static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
  XDestroyImage(image);
  return bitmap;
}

// Pixels may differ by rounding between the headless and the X11 path, and
// the text caret of nothing: the screens are otherwise the same.
constexpr int kChannelTolerance = 24;
constexpr double kAllowedShare = 0.002;

// The next event of the given types on the window, for at most `limit`.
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

class LinuxHost : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is not set: no X server for the host";
    const auto address = hostAddress();
    // The relay listens only on the looked-up address, and tests connect
    // only to loopback addresses.
    if (!address || address->rfind("127.", 0) != 0)
      GTEST_SKIP() << "this PC's host name resolves to " << address.value_or("nothing")
                   << ", not a loopback address: the relay could not be reached over loopback";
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
      if (auto client = LoopbackClient::connect(kPort)) return client;
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  Display* display_ = nullptr;
};

TEST_F(LinuxHost, ShowsTheRunningServiceTypesABarcodeIntoTheFocusedWindowAndEndsOnSigterm) {
  const plovren::Bitmap golden = plovren::Bitmap::load_png(GOLDEN_DIR "/service_running.png");
  ASSERT_GT(golden.width(), 0) << "no golden picture of the running service screen";

  // Only the host's arguments choose printed keys: a stray switch of that
  // name in the environment changes nothing, the host still types.
  setenv("KORVEL_KEYS", "print", 1);
  HostProcess host(HOST_PATH, {});
  unsetenv("KORVEL_KEYS");
  ASSERT_TRUE(host.started());

  // The window shows the running service screen: start page, two seconds,
  // the lookup and the bind. Nothing reports a repaint, so look every 50 ms.
  plovren::Bitmap shown;
  double share = 1;
  Window window = None;
  const auto deadline = host.startTime() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (window == None) window = findHostWindow(display_);
    if (window != None) {
      shown = capture(display_, window);
      share = frame_probe::differingShare(shown, golden, kChannelTolerance);
      if (share <= kAllowedShare) break;
    }
    std::this_thread::sleep_for(50ms);
  }
  const auto running = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                              host.startTime());
  RecordProperty("service_screen_running_after_start_ms", std::to_string(running.count()));
  std::printf("service screen running %lld ms after the host started\n", static_cast<long long>(running.count()));
  ASSERT_NE(window, None) << "no window titled " << kTitle;
  if (share > kAllowedShare) {
    std::filesystem::create_directories(GOLDEN_OUTPUT_DIR);
    shown.save_png(GOLDEN_OUTPUT_DIR "/host_window.actual.png");
    FAIL() << share * 100 << " % of the window's pixels differ from the running service screen; see "
           << GOLDEN_OUTPUT_DIR "/host_window.actual.png";
  }

  // A window of the test takes the focus from the host, apart from it.
  const Window sink = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 100, 0, 0, 0);
  const long mask = KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
  XSelectInput(display_, sink, mask);
  XMapRaised(display_, sink);
  XEvent event;
  ASSERT_TRUE(nextEvent(display_, sink, StructureNotifyMask, event, 5s));
  XSetInputFocus(display_, sink, RevertToParent, CurrentTime);
  XSync(display_, False);
  ASSERT_TRUE(nextEvent(display_, sink, FocusChangeMask, event, 5s));

  auto client = LoopbackClient::connect(kPort);
  ASSERT_TRUE(client) << "the host does not listen on 127.0.0.1:" << kPort;
  ASSERT_TRUE(client->send(R"({"type":"BARCODE","data":"4096"})"));
  EXPECT_EQ(client->nextAnswer(5s), R"({"code":0,"data":"SUCCESS"})");

  std::string seen;
  for (int i = 0; i < 10; ++i) {
    if (!nextEvent(display_, sink, KeyPressMask | KeyReleaseMask, event, 5s)) break;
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
  HostProcess host(HOST_PATH, {});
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
