// The packaged program under Wine shows in its window what the application
// draws headless: once the start page's two seconds are over and the relay
// runs, the client area of the 729 x 540 window is the running service
// screen as the headless view paints it at the same client size.
//
// The program runs first and the headless application after it has ended:
// both would bind the same address and port.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app_under_test.h"
#include "child_process.h"
#include "client_capture.h"
#include "frame_probe.h"
#include "golden.h"
#include "host_layout.h"
#include "internal_address.h"
#include "plovren/bitmap.h"
#include "window_probe.h"

using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 729;
constexpr int kHeight = 540;

// Both paint with the same software canvas and the bundled fonts, so the
// pictures should be equal; a few pixels of slack, no more: a single other
// digit in the address already changes 75 of them.
constexpr golden::Tolerance kSamePicture{24, 0.00002};

std::string outputFile(const char* name) {
  const auto folder = OutputFolder() / L"service_screen_output";
  std::filesystem::create_directories(folder);
  return (folder / name).string();
}

}  // namespace

TEST(PackagedServiceScreen, ClientAreaIsTheHeadlessRunningScreenAtTheSameSize) {
  const auto app_library = OutputFolder() / L"data" / L"app.so";
  if (!std::filesystem::exists(app_library)) GTEST_SKIP() << "the application library is not built";
  BecomeDpiAware();
  ASSERT_EQ(DisplayDpi(), 96) << "the headless picture is painted at pixel ratio 1";
  // What the program's address lookup finds, by the lookup's own code.
  std::string failure;
  const auto address = plovren_plugins::address_lookup::internal_address(failure);
  ASSERT_TRUE(address) << "the service cannot run: " << failure;

  const HostLayout layout = LayOutHost(L"service_screen", app_library, Assets::kCopy);
  ASSERT_EQ(layout.error, "");
  ChildProcess host(layout.executable.wstring(), layout.command_line());
  ASSERT_TRUE(host.started()) << host.start_error();

  HWND window = WaitForProductWindow(host.id(), kWidth, kHeight, 60s);
  ASSERT_NE(window, nullptr) << "the program's window did not reach its title and size";

  // The running screen shows the stop button. It is taken once the program
  // published it as its screen at rest (nothing due after it: no fade, no
  // transition), so no step of the page transition passes for it. On the
  // way, the white start page at rest tells when the first frame was on the
  // screen (looked at every 10 ms).
  std::optional<std::chrono::milliseconds> startPage;
  const auto sinceStart = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - host.start_time());
  };
  const SettledCapture capture = CaptureSettledClientArea(window, 30s, [&](const ClientPicture& picture) {
    const plovren::Bitmap frame = picture.opaque();
    if (!startPage && frame_probe::isUniform(frame, frame_probe::kWhite)) startPage = sinceStart();
    return frame_probe::showsStartButton(frame) == false;
  });
  const bool settled = capture.settled;
  const plovren::Bitmap shown = capture.picture.opaque();
  const auto running = sinceStart();
  std::printf("client area %dx%d; start page on screen by %lld ms, running service screen by %lld ms after the start\n",
              shown.width(), shown.height(), startPage ? static_cast<long long>(startPage->count()) : -1LL,
              static_cast<long long>(running.count()));
  if (!settled) shown.save_png(outputFile("packaged.actual.png"));
  ASSERT_TRUE(settled) << "the window never showed the running service screen; see "
                       << outputFile("packaged.actual.png");
  // The start page stays for two seconds before the service screen opens.
  EXPECT_GE(running, 2000ms);

  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(host.WaitForExit(30s)) << "the program did not end after WM_CLOSE";
  EXPECT_EQ(host.exit_code(), 0u) << "standard error: " << host.errors();

  // The same application headless, with the address the program found.
  AppUnderTest app(AppUnderTest::Lookup::immediate, address,
                   plovren::Size{static_cast<float>(shown.width()), static_cast<float>(shown.height())});
  ASSERT_TRUE(app.start()) << app.error();
  plovren::Bitmap painted;
  ASSERT_TRUE(app.advanceUntil([](const plovren::Bitmap& f) { return frame_probe::showsStartButton(f) == false; }, 10s,
                               &painted))
      << "the headless service screen did not start the relay";
  // The page transition and any rebuild settle within this time.
  painted = app.advance(400ms);

  const double share = golden::differing_share(shown, painted, kSamePicture.channel);
  std::printf("%.4f %% of the pixels differ from the headless picture\n", share * 100);
  if (share > kSamePicture.share) {
    shown.save_png(outputFile("packaged.actual.png"));
    painted.save_png(outputFile("headless.expected.png"));
  }
  EXPECT_LE(share, kSamePicture.share) << share * 100 << " % of the client area's pixels differ from the headless "
                                       << "picture; see " << outputFile("packaged.actual.png") << " and "
                                       << outputFile("headless.expected.png");
}
