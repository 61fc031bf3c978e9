// The packaged program under Wine on a shop's LAN that comes late, changes,
// goes and comes back, with the real address lookup in a network namespace
// of the test's own (made by in_own_namespace.sh, loopback only at first).
// lan_changes.py, which runs this test, makes each change when the test asks
// for it. The program must serve where the LAN is within 5 s of each change
// and never on loopback, keep the user's Stop across a change, and Start
// must bind the address the network has then. Each state's window is
// compared with the same application drawing that state headless.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "app_under_test.h"
#include "child_process.h"
#include "client_capture.h"
#include "frame_probe.h"
#include "golden.h"
#include "host_layout.h"
#include "plovren/bitmap.h"
#include "send_and_receive.h"
#include "window_probe.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using plovren::Bitmap;

namespace {

constexpr int kWidth = 729;
constexpr int kHeight = 540;
constexpr auto kFollowLimit = 5s;
constexpr char kFirstAddress[] = "10.77.0.2";
constexpr char kNewAddress[] = "10.77.0.9";
// The window and the headless view paint with the same canvas and fonts: a
// few pixels of slack, no more (one other digit in the address changes 75).
constexpr golden::Tolerance kSamePicture{24, 0.00002};
// Headless: long enough for the page transition and any rebuild to settle.
constexpr auto kSettle = 400ms;

using Wanted = std::function<bool(const Bitmap&)>;

// Asks lan_changes.py for a change of the LAN and waits until it is made.
bool changeLan(const std::string& request) {
  std::printf("network: %s\n", request.c_str());
  std::fflush(stdout);
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return answer == "done";
}

bool answersHeartbeat(const std::string& address) {
  try {
    return sendAndReceive(address, R"({"type":"HEARTBEAT","data":null})", 3s) == R"({"code":0,"data":"OK"})";
  } catch (const std::exception&) {
    return false;
  }
}

// The time from `since` until `address` answers a heartbeat; absent when
// `limit` passes first. Another process's listener announces nothing, so
// the address is tried every 100 ms.
std::optional<std::chrono::milliseconds> servedWithin(const std::string& address, Clock::time_point since,
                                                      std::chrono::milliseconds limit) {
  while (Clock::now() < since + limit) {
    if (answersHeartbeat(address)) return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since);
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

std::string outputFile(const std::string& name) {
  const auto folder = OutputFolder() / L"follows_network_output";
  std::filesystem::create_directories(folder);
  return (folder / name).string();
}

bool serviceScreen(const Bitmap& f) {
  return frame_probe::showsStartButton(f).has_value() && !frame_probe::showsToast(f);
}
bool running(const Bitmap& f) { return frame_probe::showsStartButton(f) == false && !frame_probe::showsToast(f); }
bool stopped(const Bitmap& f) { return frame_probe::showsStartButton(f) == true && !frame_probe::showsToast(f); }
bool samePicture(const Bitmap& a, const Bitmap& b) {
  return golden::differing_share(a, b, kSamePicture.channel) <= kSamePicture.share;
}

// The window's picture once it is at rest in a state `wanted` accepts;
// empty when `limit` passes first (the last capture is saved as `name`).
Bitmap settledScreen(HWND window, std::chrono::milliseconds limit, const Wanted& wanted, const std::string& name) {
  const SettledCapture capture =
      CaptureSettledClientArea(window, limit, [&](const ClientPicture& picture) { return wanted(picture.opaque()); });
  if (capture.settled) return capture.picture.opaque();
  capture.picture.opaque().save_png(outputFile(name + ".last.png"));
  return {};
}

// Whether a toast shows within `limit`; a toast is not a screen at rest, so
// the window is looked at every 10 ms.
bool toastShown(HWND window, std::chrono::milliseconds limit) {
  return PollUntil([&] { return frame_probe::showsToast(CaptureClientArea(window).opaque()); }, limit);
}

// A click of the left button at a position of the engine's view, which
// fills the client area.
void click(HWND window, plovren::Point at) {
  HWND view = GetWindow(window, GW_CHILD);
  const LPARAM where = MAKELPARAM(std::lround(at.x), std::lround(at.y));
  PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, where);
  PostMessageW(view, WM_LBUTTONUP, 0, where);
}

void expectShownAsHeadless(const Bitmap& shown, const Bitmap& painted, const std::string& state) {
  const double share = golden::differing_share(shown, painted, kSamePicture.channel);
  std::printf("%s: %.4f %% of the pixels differ from the headless picture\n", state.c_str(), share * 100);
  if (share <= kSamePicture.share) return;
  shown.save_png(outputFile(state + ".actual.png"));
  painted.save_png(outputFile(state + ".expected.png"));
  ADD_FAILURE() << state << ": the window differs from the headless picture in " << share * 100
                << " % of its pixels; see " << outputFile(state + ".actual.png");
}

long long ms(std::chrono::milliseconds d) { return static_cast<long long>(d.count()); }

}  // namespace

TEST(PackagedProgramOnAChangingLan, ServesWhereTheLanIsAndKeepsTheUsersStop) {
  if (!std::getenv("PLOVREN_LAN_CHANGES")) GTEST_SKIP() << "run by lan_changes.py, which makes the LAN";
  const auto app_library = OutputFolder() / L"data" / L"app.so";
  if (!std::filesystem::exists(app_library)) GTEST_SKIP() << "the application library is not built";
  BecomeDpiAware();
  ASSERT_EQ(DisplayDpi(), 96) << "the headless pictures are painted at pixel ratio 1";

  const HostLayout layout = LayOutHost(L"follows_network", app_library, Assets::kCopy);
  ASSERT_EQ(layout.error, "");
  ChildProcess host(layout.executable.wstring(), layout.command_line());
  ASSERT_TRUE(host.started()) << host.start_error();
  HWND window = WaitForProductWindow(host.id(), kWidth, kHeight, 60s);
  ASSERT_NE(window, nullptr) << "the program's window did not reach its title and size";

  // Loopback only, as at a login before the Wi-Fi: no address, stopped, one
  // toast; nothing serves on loopback.
  ASSERT_TRUE(toastShown(window, 60s)) << "no toast without a network";
  const Bitmap noAddress = settledScreen(window, 30s, serviceScreen, "no_address");
  ASSERT_GT(noAddress.width(), 0) << "the service screen did not come to rest";
  EXPECT_EQ(frame_probe::showsStartButton(noAddress), true) << "running without a network";
  EXPECT_FALSE(answersHeartbeat("127.0.0.1")) << "the relay serves on loopback";

  // The LAN comes up: serving on its address.
  ASSERT_TRUE(changeLan(std::string("lan ") + kFirstAddress));
  auto since = Clock::now();
  const auto lanUp = servedWithin(kFirstAddress, since, kFollowLimit + 2s);
  ASSERT_TRUE(lanUp) << kFirstAddress << " was not served";
  EXPECT_LE(*lanUp, kFollowLimit);
  const Bitmap firstRunning = settledScreen(window, 10s, running, "first_running");
  ASSERT_GT(firstRunning.width(), 0) << "the screen does not show the service running";

  // A new lease: serving on the new address, the old one gone, the screen
  // showing the new address.
  ASSERT_TRUE(changeLan(std::string("lease ") + kNewAddress));
  since = Clock::now();
  const auto newLease = servedWithin(kNewAddress, since, kFollowLimit + 2s);
  ASSERT_TRUE(newLease) << kNewAddress << " was not served";
  EXPECT_LE(*newLease, kFollowLimit);
  EXPECT_FALSE(answersHeartbeat(kFirstAddress)) << "the old address still answers";
  const Bitmap newRunning = settledScreen(
      window, 10s, [&](const Bitmap& f) { return running(f) && !samePicture(f, firstRunning); }, "new_running");
  ASSERT_GT(newRunning.width(), 0) << "the screen does not show the new address";

  // The cable is pulled: stopped, shown with a toast, nothing listens.
  ASSERT_TRUE(changeLan("gone"));
  since = Clock::now();
  ASSERT_TRUE(toastShown(window, kFollowLimit + 2s)) << "no toast when the LAN went";
  const auto lanGone = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since);
  const Bitmap goneScreen = settledScreen(window, 10s, serviceScreen, "lan_gone");
  ASSERT_GT(goneScreen.width(), 0);
  EXPECT_TRUE(samePicture(goneScreen, noAddress)) << "the screen without a LAN differs from the one at the start";
  EXPECT_FALSE(answersHeartbeat("127.0.0.1")) << "the relay serves on loopback";

  // The LAN comes back: serving again by itself.
  ASSERT_TRUE(changeLan(std::string("lan ") + kFirstAddress));
  since = Clock::now();
  const auto lanBack = servedWithin(kFirstAddress, since, kFollowLimit + 2s);
  ASSERT_TRUE(lanBack) << kFirstAddress << " was not served again";
  EXPECT_LE(*lanBack, kFollowLimit);
  const Bitmap backRunning = settledScreen(window, 10s, running, "back_running");
  ASSERT_GT(backRunning.width(), 0);
  EXPECT_TRUE(samePicture(backRunning, firstRunning)) << "the screen differs from the first time on this address";

  // The user stops the service; a new lease does not start it again, and the
  // screen shows the new address.
  const auto stopButton = frame_probe::buttonCenter(backRunning);
  ASSERT_TRUE(stopButton);
  click(window, *stopButton);
  const Bitmap firstStopped = settledScreen(window, 10s, stopped, "first_stopped");
  ASSERT_GT(firstStopped.width(), 0) << "the Stop button did not stop the service";
  EXPECT_TRUE(PollUntil([&] { return !answersHeartbeat(kFirstAddress); }, 5s)) << "still serving after Stop";
  ASSERT_TRUE(changeLan(std::string("lease ") + kNewAddress));
  const Bitmap newStopped = settledScreen(
      window, kFollowLimit + 2s, [&](const Bitmap& f) { return stopped(f) && !samePicture(f, firstStopped); },
      "new_stopped");
  ASSERT_GT(newStopped.width(), 0) << "the stopped screen does not show the new address";
  EXPECT_FALSE(waitForListener(kNewAddress, 2s)) << "the service started by itself after the user's Stop";

  // Start binds the address the network has now.
  const auto startButton = frame_probe::buttonCenter(newStopped);
  ASSERT_TRUE(startButton);
  click(window, *startButton);
  since = Clock::now();
  const auto started = servedWithin(kNewAddress, since, kFollowLimit);
  ASSERT_TRUE(started) << "Start did not bind " << kNewAddress;
  const Bitmap startedRunning = settledScreen(window, 10s, running, "started_running");
  ASSERT_GT(startedRunning.width(), 0);
  EXPECT_TRUE(samePicture(startedRunning, newRunning)) << "the screen differs from the first time on this address";

  std::printf(
      "from the change to serving under Wine: LAN appears %lld ms, new lease %lld ms, LAN back %lld ms; "
      "LAN gone to the toast %lld ms; Start to serving %lld ms\n",
      ms(*lanUp), ms(*newLease), ms(*lanBack), ms(lanGone), ms(*started));
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(host.WaitForExit(30s)) << "the program did not end after WM_CLOSE";
  EXPECT_EQ(host.exit_code(), 0u) << "standard error: " << host.errors();

  // The same states drawn by the application headless, its lookups answered
  // by the test as the network now stands (the LAN has the new address).
  AppUnderTest app(AppUnderTest::Lookup::immediate, std::nullopt,
                   plovren::Size{static_cast<float>(noAddress.width()), static_cast<float>(noAddress.height())});
  ASSERT_TRUE(app.start()) << app.error();
  Bitmap painted;
  // The toast fades in and out again before the screen is at rest.
  ASSERT_TRUE(app.advanceUntil(frame_probe::showsToast, 20s, &painted)) << "headless: no toast without an address";
  ASSERT_TRUE(app.advanceUntil(stopped, 10s, &painted)) << "headless: no stopped screen without an address";
  painted = app.advance(kSettle);
  expectShownAsHeadless(noAddress, painted, "no_address");

  ASSERT_TRUE(app.changeAddress(kNewAddress, 5s));
  ASSERT_TRUE(app.advanceUntil(running, 10s, &painted)) << "headless: the service did not start";
  painted = app.advance(kSettle);
  expectShownAsHeadless(newRunning, painted, "new_running");

  const auto headlessStop = frame_probe::buttonCenter(painted);
  ASSERT_TRUE(headlessStop);
  app.click(*headlessStop);
  ASSERT_TRUE(app.advanceUntil(stopped, 10s, &painted));
  painted = app.advance(kSettle);
  expectShownAsHeadless(newStopped, painted, "new_stopped");

  ASSERT_TRUE(changeLan(std::string("lease ") + kFirstAddress));
  ASSERT_TRUE(app.changeAddress(kFirstAddress, 5s));
  const Bitmap stoppedBefore = painted;
  ASSERT_TRUE(
      app.advanceUntil([&](const Bitmap& f) { return stopped(f) && !samePicture(f, stoppedBefore); }, 10s, &painted))
      << "headless: the stopped screen does not show the new address";
  painted = app.advance(kSettle);
  expectShownAsHeadless(firstStopped, painted, "first_stopped");

  const auto headlessStart = frame_probe::buttonCenter(painted);
  ASSERT_TRUE(headlessStart);
  app.click(*headlessStart);
  ASSERT_TRUE(app.advanceUntil(running, 10s, &painted)) << "headless: Start did not start the service";
  painted = app.advance(kSettle);
  expectShownAsHeadless(firstRunning, painted, "first_running");
}
