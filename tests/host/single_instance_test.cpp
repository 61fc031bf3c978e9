// One copy of the program per session, under Wine: started again while a
// copy runs minimised behind another program's window, the program restores
// the running copy's window, brings it to the front and ends with 0, without
// a window of its own. The application code is a stub: the second copy must
// end before any of it would run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "child_process.h"
#include "host_layout.h"
#include "window_probe.h"

using namespace std::chrono_literals;

namespace {

// A second copy asks for the first window to be shown and ends: the time a
// Wine process takes to start and end. One that opened a window of its own
// would not end by itself at all; the bound leaves room for a loaded machine.
constexpr auto kSecondCopyLimit = 10s;

TEST(SingleInstance, SecondStartRestoresTheMinimisedWindowBringsItToTheFrontAndEndsWithZero) {
  const HostLayout layout =
      LayOutHost(L"single_instance", OutputFolder() / L"host_stub" / L"app.so", Assets::kLeaveOut);
  ASSERT_EQ(layout.error, "");
  ChildProcess first(layout.executable.wstring(), layout.command_line());
  ASSERT_TRUE(first.started()) << first.start_error();
  HWND window = nullptr;
  ASSERT_TRUE(PollUntil(
                  [&] {
                    window = FindTopLevelWindow(first.id(), kHostWindowClass);
                    return window != nullptr || !first.running();
                  },
                  60s) &&
              window)
      << "the first copy showed no window";

  // Another program in front, the first copy minimised behind it.
  const auto sink_program = OutputFolder() / L"edit_sink.exe";
  ChildProcess sink(sink_program.wstring(), L"\"" + sink_program.wstring() + L"\"");
  ASSERT_TRUE(sink.started()) << sink.start_error();
  HWND sink_window = nullptr;
  ASSERT_TRUE(PollUntil(
      [&] {
        sink_window = FindTopLevelWindow(sink.id(), L"EditSinkWindow");
        return sink_window && GetForegroundWindow() == sink_window;
      },
      30s))
      << "the other program's window never came to the front";
  PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(PollUntil([&] { return IsIconic(window) != FALSE; }, 10s)) << "the window was not minimised";

  ChildProcess second(layout.executable.wstring(), layout.command_line());
  ASSERT_TRUE(second.started()) << second.start_error();
  ASSERT_TRUE(second.WaitForExit(kSecondCopyLimit)) << "the second copy is still running";
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - second.start_time());
  std::printf("the second copy ended after %lld ms\n", static_cast<long long>(took.count()));
  EXPECT_EQ(second.exit_code(), 0u) << second.errors();

  EXPECT_TRUE(PollUntil([&] { return IsIconic(window) == FALSE; }, 10s)) << "the first window was not restored";
  EXPECT_TRUE(PollUntil([&] { return GetForegroundWindow() == window; }, 10s)) << "the first window is not in front";
  EXPECT_TRUE(first.running());
  EXPECT_EQ(FindTopLevelWindow(second.id(), kHostWindowClass), nullptr);

  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(first.WaitForExit(30s));
  EXPECT_EQ(first.exit_code(), 0u);
}

}  // namespace
