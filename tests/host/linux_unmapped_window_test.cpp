// The Linux host keeps serving while its window is iconified (a window
// manager unmaps an iconified window; the test display runs none, so the
// test unmaps it itself): a connection opened before and new ones are
// answered, and after the window is mapped again the old connection still
// answers and the window shows what it showed before, with no other screen
// in between.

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
// The relay keeps one connection per client address.
const std::string kLongLived = "127.0.0.2";
const std::string kShortLived = "127.0.0.3";

// Every pixel has the first pixel's colour.
bool uniform(const plovren::Bitmap& picture) {
  for (std::uint32_t p : picture.pixels())
    if (p != picture.pixels().front()) return false;
  return true;
}

// Every pixel of `now` is the view window's white background or the one
// `picture` has there.
bool partOf(const plovren::Bitmap& now, const plovren::Bitmap& picture) {
  constexpr std::uint32_t kBackground = 0xFFFFFFFF;
  if (now.width() != picture.width() || now.height() != picture.height()) return false;
  for (std::size_t i = 0; i < now.pixels().size(); ++i)
    if (now.pixels()[i] != kBackground && now.pixels()[i] != picture.pixels()[i]) return false;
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
  HostProcess host(HOST_PATH);
  ASSERT_TRUE(host.started());

  Window window = None;
  ASSERT_TRUE(pollUntil([&] { return (window = x11_windows::findTopLevel(display, kTitle)) != None; }, 30s))
      << "no window titled " << kTitle;
  ASSERT_TRUE(pollUntil([&] { return relayAnswers(netnsLanAddress(), kPort, kShortLived); }, 30s))
      << "the host never listened on " << netnsLanAddress() << ":" << kPort << "; its errors: " << host.errors();
  std::optional<LoopbackClient> old_connection = LoopbackClient::connectTo(netnsLanAddress(), kPort, kLongLived);
  ASSERT_TRUE(old_connection);
  ASSERT_EQ(heartbeat(*old_connection), kHeartbeatAnswer);
  // The running screen at rest: published by the host's view as its frame
  // after which nothing is due (no fade, no transition), not the plain start
  // page. The answer above came after the running state was handed to the
  // screen.
  const auto settled =
      x11_windows::captureSettled(display, window, 10s, [](const plovren::Bitmap& frame) { return !uniform(frame); });
  ASSERT_TRUE(settled.settled) << "the running screen never came to rest";
  const plovren::Bitmap before = settled.picture;

  XSelectInput(display, window, StructureNotifyMask);
  XUnmapWindow(display, window);
  XFlush(display);
  ASSERT_TRUE(x11_windows::nextEventOfType(display, window, UnmapNotify, 5s));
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
        auto fresh = LoopbackClient::connectTo(netnsLanAddress(), kPort, kShortLived);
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
  ASSERT_TRUE(x11_windows::nextEventOfType(display, window, MapNotify, 5s));
  const auto mapped_at = Clock::now();
  EXPECT_EQ(heartbeat(*old_connection), kHeartbeatAnswer) << "old connection after mapping again";
  // The view's thread puts its last frame back when the server tells it the
  // window is exposed. When that happens depends on the machine (it once took
  // 0.9 s with a thread checker on a loaded machine, 0.2 s idle), so the
  // deadline is a generous 10 s; what "at once" means is checked by what the
  // window shows until then: nothing but its background and parts of the old
  // picture (which reaches the server in strips), never another screen such
  // as the start page again or a fade.
  bool same = false;
  std::string other;
  pollUntil(
      [&] {
        const plovren::Bitmap now = x11_windows::capture(display, window);
        same = x11_windows::samePicture(now, before);
        if (!same && now.width() > 0 && !partOf(now, before)) other = "another picture was shown before the old one";
        return same || !other.empty();
      },
      10s);
  std::printf(
      "mapped again, the screen was %s by %lld ms\n", same ? "the same" : "NOT the same",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - mapped_at).count()));
  EXPECT_EQ(other, "");
  EXPECT_TRUE(same) << "the window does not show what it showed before it was unmapped";

  ASSERT_TRUE(host.signal(SIGTERM));
  EXPECT_EQ(host.waitForExit(10s), 0);
  XCloseDisplay(display);
}

}  // namespace
