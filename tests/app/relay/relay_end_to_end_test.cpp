// End to end on Windows (run under Wine): relay_console with the real
// SendInput keyboard types a barcode, received over loopback, into the
// focused edit control of another process, which reports what it got.

#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <plovren/event_loop.h>
#include <plovren/run_until_complete.h>
#include <plovren/socket.h>

#include "piped_child.h"
#include "send_and_receive.h"
#include "netns_lan.h"

using namespace std::chrono_literals;

TEST(RelayEndToEnd, BarcodeIsTypedIntoTheFocusedEditControlOfAnotherProcess) {
  PipedChild sink(besideThisProgram(L"edit_sink.exe"));
  ASSERT_TRUE(sink.started());
  ASSERT_EQ(sink.readLine(60s), "ready");

  PipedChild relay(besideThisProgram(L"relay_console.exe"));
  ASSERT_TRUE(relay.started());
  std::string running;
  for (int i = 0; i < 3 && running.rfind("relay: running on ", 0) != 0; ++i) running = relay.readLine(60s);
  ASSERT_EQ(running.rfind("relay: running on ", 0), 0u) << running;
  const std::string address = running.substr(18, running.rfind(':') - 18);
  // The LAN of the suite's network namespace (scripts/netns-run), never anything else.
  ASSERT_EQ(address, netnsLanAddress());

  EXPECT_EQ(sendAndReceive(address, R"({"type":"BARCODE","data":"4006381333931"})", 20s),
            R"({"code":0,"data":"SUCCESS"})");
  EXPECT_EQ(sink.readLine(), "text: 4006381333931");

  relay.closeInput();
  EXPECT_EQ(relay.readLine(), "relay: exited");
  EXPECT_EQ(relay.wait(), 0);
}

// The product itself: the build folder is laid out like the package (the
// executable and DLLs beside data\app.so and data\plovren_assets). Once its
// service screen runs, a barcode sent to its address is typed into the focused
// edit control of another process; closing the window ends it with 0.
TEST(RelayEndToEnd, TheProgramTypesABarcodeIntoAnotherProcessAndEndsWithZeroWhenClosed) {
  const std::wstring program = besideThisProgram(L"korvel_ai_hid_plugin.exe");
  if (GetFileAttributesW(besideThisProgram(L"data\\app.so").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "data\\app.so is not built";
  PipedChild host(program);
  ASSERT_TRUE(host.started());
  // It listens on the LAN of the suite's network namespace.
  ASSERT_TRUE(waitForListener(netnsLanAddress(), 60s)) << "the service screen never started the relay";

  PipedChild sink(besideThisProgram(L"edit_sink.exe"));
  ASSERT_TRUE(sink.started());
  ASSERT_EQ(sink.readLine(60s), "ready");
  EXPECT_EQ(sendAndReceive(netnsLanAddress(), R"({"type":"BARCODE","data":"6901234567892"})", 20s),
            R"({"code":0,"data":"SUCCESS"})");
  EXPECT_EQ(sink.readLine(), "text: 6901234567892");

  HWND window = FindWindowW(L"PLOVREN_RUNNER_WIN32_WINDOW", nullptr);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(host.wait(30s), 0);
}

#endif
