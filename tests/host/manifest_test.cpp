// The manifest built into the executable (resource 1): per-monitor DPI
// awareness in both the element that Windows 10 1607 and later read and the
// older one that Windows 7, 8 and 8.1 read, the execution level, and the four
// supported systems.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "host_layout.h"

namespace {

std::string ExecutableManifest() {
  const auto program = OutputFolder() / L"korvel_ai_hid_plugin.exe";
  HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return {};
  std::string text;
  if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */)) {
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    if (bytes) text.assign(bytes, SizeofResource(module, found));
  }
  FreeLibrary(module);
  return text;
}

TEST(HostManifest, DeclaresDpiAwarenessForOldAndNewSystems) {
  const std::string manifest = ExecutableManifest();
  ASSERT_FALSE(manifest.empty()) << "korvel_ai_hid_plugin.exe has no manifest resource 1";
  struct Case {
    const char* what;
    const char* pattern;
  };
  const Case cases[] = {
      {"dpiAware true/pm (Windows 7 to 10 1511)",
       R"(<dpiAware\s+xmlns="http://schemas\.microsoft\.com/SMI/2005/WindowsSettings"\s*>\s*true/pm\s*</dpiAware>)"},
      {"dpiAwareness PerMonitorV2 (Windows 10 1607 on)",
       R"(<dpiAwareness\s+xmlns="http://schemas\.microsoft\.com/SMI/2016/WindowsSettings"\s*>\s*PerMonitorV2\s*</dpiAwareness>)"},
      {"asInvoker without UI access", R"(<requestedExecutionLevel\s+level="asInvoker"\s+uiAccess="false"\s*/>)"},
      {"Windows 10 and 11", R"(<supportedOS\s+Id="\{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a\}"\s*/>)"},
      {"Windows 8.1", R"(<supportedOS\s+Id="\{1f676c76-80e1-4239-95bb-83d0f6d0da78\}"\s*/>)"},
      {"Windows 8", R"(<supportedOS\s+Id="\{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38\}"\s*/>)"},
      {"Windows 7", R"(<supportedOS\s+Id="\{35138b9a-5d96-4fbd-8e2d-a2440225f93a\}"\s*/>)"},
  };
  for (const Case& c : cases) EXPECT_TRUE(std::regex_search(manifest, std::regex(c.pattern))) << c.what;
  // Both DPI elements sit in the one windowsSettings element.
  const std::regex settings(R"(<windowsSettings>([\s\S]*?)</windowsSettings>)");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(manifest, match, settings));
  EXPECT_NE(match[1].str().find("<dpiAware "), std::string::npos);
  EXPECT_NE(match[1].str().find("<dpiAwareness "), std::string::npos);
}

}  // namespace
