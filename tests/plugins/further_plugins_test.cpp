// The four plugins that answer one real method each, called through their
// registration entries and channels as the application would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "channel_fixture.h"
#include "network_interfaces.h"
#include "plugin_entries.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#ifdef _WIN32
#include <windows.h>
#else
#include <X11/Xlib.h>
#endif

using plovren::Task;

namespace {

// Sends requests to four plugins over their method channels and checks the JSON answers or error
// codes against what the system itself reports. SetUp registers the plugins before each fixture
// test, so a request can reach them through the fixture's messenger. Both helpers run a coroutine
// through run_on_ui and wait for its result: call returns the answer, and error_code turns a
// ChannelError into its code, or "no error" when the request succeeds. Requests expected to fail
// belong in error_code, because call does not catch the exception. The connectivity rule is tested
// without the fixture, on made-up interface lists.
struct FurtherPlugins : ChannelFixture {
  void SetUp() override {
    NetworkStatusPluginRegisterWithRegistrar(registry.registrar("network_status"));
    DeviceInfoPluginRegisterWithRegistrar(registry.registrar("device_info"));
    ScreenInfoPluginRegisterWithRegistrar(registry.registrar("screen_info"));
    UrlLauncherPluginRegisterWithRegistrar(registry.registrar("url_launcher"));
  }

  nlohmann::json call(const char* channel, const char* method, nlohmann::json arguments = nullptr) {
    return run_on_ui([&]() -> Task<nlohmann::json> {
      co_return co_await plovren::MethodChannel(messenger, channel).invoke_method(method, arguments);
    });
  }

  std::string error_code(const char* channel, const char* method, nlohmann::json arguments = nullptr) {
    return run_on_ui([&]() -> Task<std::string> {
      try {
        co_await plovren::MethodChannel(messenger, channel).invoke_method(method, arguments);
      } catch (const plovren::ChannelError& e) {
        co_return e.code();
      }
      co_return std::string("no error");
    });
  }
};

}  // namespace

// After the name, the flags are up, loopback and has an address. Each negative list breaks the
// rule in a different way, so dropping any one condition makes a check fail.
TEST(NetworkStatus, ConnectedMeansAnAddressedNonLoopbackInterfaceIsUp) {
  using plovren_plugins::network_status::is_connected;
  using Interfaces = std::vector<plovren_plugins::network_status::NetworkInterface>;
  const Interfaces loopback_only = {{"lo", true, true, true}};
  // Loopback is up but does not count, and eth0 still has its address but is down.
  const Interfaces cable_pulled = {{"lo", true, true, true}, {"eth0", false, false, true}};
  const Interfaces up_without_address = {{"eth0", true, false, false}};
  // One qualifying interface is enough, even when another is down.
  const Interfaces one_of_two_up = {{"wlan0", false, false, false}, {"eth0", true, false, true}};
  EXPECT_FALSE(is_connected({}));
  EXPECT_FALSE(is_connected(loopback_only));
  EXPECT_FALSE(is_connected(cable_pulled));
  EXPECT_FALSE(is_connected(up_without_address));
  EXPECT_TRUE(is_connected(one_of_two_up));
}

TEST_F(FurtherPlugins, NetworkStatusAnswersWithABoolean) {
  // Whether the machine is connected is not known here, so only the type of the answer is checked.
  EXPECT_TRUE(call("plovren/network_status", "isConnected").is_boolean());
  EXPECT_EQ(error_code("plovren/network_status", "connectionType"), "not-implemented");
}

TEST_F(FurtherPlugins, DeviceIdIsTheSystemsMachineIdentifier) {
  auto id = call("plovren/device_info", "getDeviceId");
  ASSERT_TRUE(id.is_string());
  // A second request must give the same value, so an identifier generated per call would fail.
  EXPECT_EQ(call("plovren/device_info", "getDeviceId"), id);
#ifdef _WIN32
  // Windows keeps a GUID (Wine creates one with the prefix).
  EXPECT_TRUE(std::regex_match(
      id.get<std::string>(), std::regex("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")))
      << id;
#else
  std::ifstream file("/etc/machine-id");
  std::string expected;
  // Extraction stops at whitespace, which drops the file's final newline. A missing or empty file
  // skips the test instead of failing it.
  if (!(file >> expected)) GTEST_SKIP() << "this system has no /etc/machine-id to compare with";
  EXPECT_EQ(id, expected);
#endif
}

TEST_F(FurtherPlugins, ScreenSizeIsThePrimaryScreensPixelSize) {
  int width = 0, height = 0;
#ifdef _WIN32
  width = GetSystemMetrics(SM_CXSCREEN);
  height = GetSystemMetrics(SM_CYSCREEN);
#else
  const char* name = std::getenv("DISPLAY");
  // Without a display there is no screen size to compare with, so an unset or empty DISPLAY skips
  // the test.
  if (!name || !*name) GTEST_SKIP() << "DISPLAY is not set: run under scripts/xvfb-session";
  // A null name makes Xlib use DISPLAY, the variable checked above.
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "cannot open DISPLAY " << name;
  Window root;
  int x, y;
  unsigned w, h, border, depth;
  // The root window covers the screen, so its width and height are the screen's size in pixels.
  // The other outputs are required by the call but not used.
  XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth);
  // Closed before the assertions below, which can leave the function early.
  XCloseDisplay(display);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
#endif
  ASSERT_GT(width, 0);
  nlohmann::json expected = {{"width", width}, {"height", height}};
  // Compares whole objects, so an extra or missing key fails as well as a wrong number; the order
  // of the keys does not matter.
  EXPECT_EQ(call("plovren/screen_info", "getScreenSize"), expected);
}

TEST_F(FurtherPlugins, CanLaunchOnlyWellFormedWebAndMailLinks) {
  // The accepted links have the scheme http, https or mailto in either case, followed by a host or
  // a recipient. The rejected ones cover other schemes, bare paths, a missing host or recipient, a
  // single slash after the colon, a scheme that starts with a digit, and a space, quote, '|' or
  // line break inside an otherwise valid link.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"http://example.invalid/path?q=1", true},
      {"HTTPS://example.invalid", true},
      {"mailto:someone@example.invalid", true},
      {"https://例子.invalid/页", true},
      {"file:///C:/Windows/System32/cmd.exe", false},
      {"javascript:alert(1)", false},
      {"ms-settings:network", false},
      {"C:\\Windows\\System32\\calc.exe", false},
      {"calc.exe", false},
      {"", false},
      {"http://", false},
      {"http:/example.invalid", false},
      {"https:///path-without-host", false},
      {"mailto:", false},
      {"http://example.invalid/a b", false},
      {"http://example.invalid/\"&calc", false},
      {"https://example.invalid/a|b", false},
      {"https://example.invalid/\ncalc", false},
      {"1http://example.invalid", false},
  };
  for (const auto& [url, expected] : cases) {
    nlohmann::json arguments = {{"url", url}};
    // A rejected link is an ordinary answer of false, not a channel error; that includes the empty
    // string.
    EXPECT_EQ(call("plovren/url_launcher", "canLaunch", arguments), expected) << url;
  }
  // Leaving out "url" altogether is an error, unlike passing an empty one.
  EXPECT_EQ(error_code("plovren/url_launcher", "canLaunch", nlohmann::json::object()), "bad-arguments");
  // The link is one that canLaunch would accept, so the error comes from the method name and not
  // from the argument.
  EXPECT_EQ(error_code("plovren/url_launcher", "launch", {{"url", "https://example.invalid"}}), "not-implemented");
}
