// The host started from folders where the engine cannot run the application
// code: one line on standard error, exit code 1, and no message loop, so
// the process ends by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "child_process.h"
#include "host_layout.h"

namespace {

// How the broken folder differs from a working one.
enum class AppFile { kMissing, kNotADll, kDllWithoutEntry };

struct BrokenLayoutCase {
  const char* name;
  AppFile app_file;
};

HostLayout LayOut(const BrokenLayoutCase& c) {
  const std::wstring name = L"broken_" + std::to_wstring(static_cast<int>(c.app_file));
  switch (c.app_file) {
    case AppFile::kMissing:
      return LayOutHost(name, {}, Assets::kLeaveOut);
    case AppFile::kNotADll: {
      HostLayout layout = LayOutHost(name, {}, Assets::kLeaveOut);
      std::ofstream(layout.folder / L"data" / L"app.so") << "not a library\n";
      return layout;
    }
    case AppFile::kDllWithoutEntry:
      // A real DLL of the build that exports no application entry.
      return LayOutHost(name, OutputFolder() / L"url_launcher_plugin.dll", Assets::kLeaveOut);
  }
  return {};
}

TEST(HostWithoutApp, WritesOneLineAndExitsWithOne) {
  const BrokenLayoutCase cases[] = {
      {"no data\\app.so", AppFile::kMissing},
      {"data\\app.so is not a DLL", AppFile::kNotADll},
      {"data\\app.so has no application entry", AppFile::kDllWithoutEntry},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HostLayout layout = LayOut(c);
    ASSERT_EQ(layout.error, "");

    ChildProcess host(layout.executable.wstring(), layout.command_line());
    ASSERT_TRUE(host.started()) << host.start_error();
    // A message loop would keep the process alive for good; the bound is
    // far above the few seconds a start under Wine takes.
    ASSERT_TRUE(host.WaitForExit(std::chrono::seconds(60))) << "the host kept running";
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - host.start_time()).count();
    std::printf("%s: ended after %.2f s\n", c.name, seconds);

    EXPECT_EQ(host.exit_code(), 1u);
    // The runtime writes the line end of a text stream as CR LF on Windows.
    EXPECT_TRUE(host.errors() == "Failed to create view controller.\r\n" ||
                host.errors() == "Failed to create view controller.\n")
        << "standard error: [" << host.errors() << "]";
    EXPECT_EQ(host.output(), "");
  }
}

}  // namespace
