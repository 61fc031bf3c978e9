// The Linux host started from folders where the engine cannot run the
// application code: it writes the reason and one line more on standard
// error and ends by itself, with exit code 1. The
// host has made its window, the engine and the view by then, and takes them
// down again on that path; in this build the sanitizers watch that, and any
// use of a freed object would add their report to standard error.

// gtest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host_process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// How the broken folder differs from a working one.
enum class AppFile { kMissing, kNotALibrary, kLibraryWithoutEntry };

struct BrokenLayoutCase {
  const char* name;
  AppFile app_file;
  const char* reason_start;  // the first line of standard error starts so
};

// <folder>/korvel_ai_hid_plugin (the built host: linked where the file
// system allows, else copied), links to the libraries of the build beside
// it, and <folder>/data, with app.so as the case asks. The host finds its
// data and its libraries beside its own file.
fs::path layOut(const BrokenLayoutCase& c) {
  const fs::path folder = fs::path(FAILED_START_DIR) / ("broken_" + std::to_string(static_cast<int>(c.app_file)));
  fs::remove_all(folder);
  fs::create_directories(folder / "data");
  const fs::path host = folder / fs::path(HOST_PATH).filename();
  std::error_code linked;
  fs::create_hard_link(HOST_PATH, host, linked);
  if (linked) fs::copy_file(HOST_PATH, host);
  for (const auto& entry : fs::directory_iterator(fs::path(HOST_PATH).parent_path()))
    if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), folder / entry.path().filename());
  switch (c.app_file) {
    case AppFile::kMissing:
      break;
    case AppFile::kNotALibrary:
      std::ofstream(folder / "data" / "app.so") << "not a library\n";
      break;
    case AppFile::kLibraryWithoutEntry:
      // A real library of the build that exports no application entry: the
      // engine's, which the host has loaded already (a second copy of it
      // would be a program error of its own).
      fs::create_symlink(NO_ENTRY_LIBRARY, folder / "data" / "app.so");
      break;
  }
  return host;
}

TEST(LinuxHostWithoutApp, WritesTheReasonAndOneLineThenExitsWithOne) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is not set: no X server for the host";
  const BrokenLayoutCase cases[] = {
      {"no data/app.so", AppFile::kMissing, "cannot load application code "},
      {"data/app.so is not a library", AppFile::kNotALibrary, "cannot load application code "},
      {"data/app.so has no application entry", AppFile::kLibraryWithoutEntry, "application code "},
  };
  const std::string last_line = "Failed to create view controller.\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path host_path = layOut(c);

    HostProcess host(host_path.string());
    ASSERT_TRUE(host.started());
    // An event loop would keep the process alive for good; the bound is far
    // above the second a start takes in this build.
    const auto exit_code = host.waitForExit(60s);
    EXPECT_EQ(exit_code, 1) << "standard error: [" << host.errors() << "]";

    const std::string errors = host.errors();
    ASSERT_TRUE(errors.size() > last_line.size() && errors.ends_with(last_line))
        << "standard error: [" << errors << "]";
    const std::string reason = errors.substr(0, errors.size() - last_line.size());
    // One line of reason and nothing else: a sanitizer's report would be more.
    EXPECT_EQ(std::count(reason.begin(), reason.end(), '\n'), 1) << "standard error: [" << errors << "]";
    EXPECT_TRUE(reason.starts_with(c.reason_start)) << "standard error: [" << errors << "]";
    EXPECT_NE(reason.find((host_path.parent_path() / "data" / "app.so").string()), std::string::npos)
        << "the reason names another file: [" << reason << "]";
    EXPECT_EQ(host.output(), "");
  }
}

}  // namespace
