// The Linux host keeps serving while its window is iconified (a window
// manager unmaps an iconified window; the test display runs none, so the
// test unmaps it itself): a connection opened before and new ones are
// answered, and after the window is mapped again the old connection still
// answers and the window shows what it showed before at once.

// gtest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host_process.h"
#include "loopback_client.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint16_t kPort = 22222;
const std::string kTitle = "岚石AI助手";
constexpr char kHeartbeat[] = R"({"type":"HEARTBEAT"})";
constexpr char kHeartbeatAnswer[] = R"({"code":0,"data":"OK"})";
// The relay keeps one connection per client address.
const std::string kLongLived = "127.0.0.2";
const std::string kShortLived = "127.0.0.3";

std::string utf8Title(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 256, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) != Success ||
      !data)
    return {};
  std::string title(reinterpret_cast<char*>(data), count);
  XFree(data);
  return title;
}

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

// What a viewable window shows; empty otherwise.
std::vector<unsigned long> capture(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return {};
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<unsigned long> pixels;
  pixels.reserve(static_cast<std::size_t>(attributes.width) * attributes.height);
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
  XDestroyImage(image);
  return pixels;
}

bool uniform(const std::vector<unsigned long>& pixels) {
  for (unsigned long p : pixels)
    if (p != pixels.front()) return false;
  return true;
}

// The next event of type `type` on the window, for at most `limit`.
bool nextEvent(Display* display, Window window, int type, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  XEvent event;
  for (;;) {
    if (XCheckTypedWindowEvent(display, window, type, &event)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
}

// Another process's state offers no event: looked at every 20 ms until the deadline.
template <typename Ready>
bool pollUntil(Ready ready, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!ready()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::optional<std::string> heartbeat(LoopbackClient& client) {
  if (!client.send(kHeartbeat)) return std::nullopt;
  return client.nextAnswer(5s);
}

TEST(LinuxHostWindow, KeepsServingWhileUnmappedAndShowsTheSameScreenWhenMappedAgain) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is not set: no X server for the host";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  HostProcess host(HOST_PATH, {});
  ASSERT_TRUE(host.started());

  Window window = None;
  ASSERT_TRUE(pollUntil([&] { return (window = findHostWindow(display)) != None; }, 30s)) << "no window titled "
                                                                                          << kTitle;
  ASSERT_TRUE(pollUntil([&] { return LoopbackClient::connect(kPort, kShortLived).has_value(); }, 30s))
      << "the host never listened on 127.0.0.1:" << kPort << "; its errors: " << host.errors();
  std::optional<LoopbackClient> old_connection = LoopbackClient::connect(kPort, kLongLived);
  ASSERT_TRUE(old_connection);
  ASSERT_EQ(heartbeat(*old_connection), kHeartbeatAnswer);
  // The running screen: not a plain start page, the same in two looks.
  std::vector<unsigned long> before, previous;
  ASSERT_TRUE(pollUntil(
      [&] {
        previous = std::move(before);
        before = capture(display, window);
        return !before.empty() && !uniform(before) && before == previous;
      },
      10s));

  XSelectInput(display, window, StructureNotifyMask);
  XUnmapWindow(display, window);
  XFlush(display);
  ASSERT_TRUE(nextEvent(display, window, UnmapNotify, 5s));
  const auto unmapped_at = Clock::now();
  // For two seconds, a round every 20 ms or so: the old connection and a
  // new one are answered.
  int rounds = 0;
  std::string failure;
  pollUntil(
      [&] {
        ++rounds;
        const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - unmapped_at).count();
        const std::string when = std::to_string(at) + " ms after unmapping";
        auto fresh = LoopbackClient::connect(kPort, kShortLived);
        if (heartbeat(*old_connection) != kHeartbeatAnswer)
          failure = "the old connection got no answer " + when;
        else if (!fresh)
          failure = "a new connection was refused " + when;
        else if (heartbeat(*fresh) != kHeartbeatAnswer)
          failure = "a new connection got no answer " + when;
        return !failure.empty() || Clock::now() - unmapped_at >= 2s;
      },
      10s);
  ASSERT_EQ(failure, "");
  std::printf("%d heartbeat rounds answered while unmapped\n", rounds);

  XMapWindow(display, window);
  XFlush(display);
  ASSERT_TRUE(nextEvent(display, window, MapNotify, 5s));
  const auto mapped_at = Clock::now();
  EXPECT_EQ(heartbeat(*old_connection), kHeartbeatAnswer) << "old connection after mapping again";
  const bool same = pollUntil([&] { return capture(display, window) == before; }, 500ms);
  std::printf("mapped again, the screen was %s by %lld ms\n", same ? "the same" : "NOT the same",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - mapped_at).count()));
  EXPECT_TRUE(same) << "the window does not show what it showed before it was unmapped";

  ASSERT_TRUE(host.signal(SIGTERM));
  EXPECT_EQ(host.waitForExit(10s), 0);
  XCloseDisplay(display);
}

}  // namespace
