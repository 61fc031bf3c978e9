#pragma once
// Folders laid out like an installed copy of the host: the executable, every
// DLL that sits beside it in the build's output folder, and what the test
// chooses to put into data\.

#include <filesystem>
#include <string>

// The folder of the running test executable (the build's output folder).
std::filesystem::path OutputFolder();

enum class Assets { kLeaveOut, kCopy };

struct HostLayout {
  std::filesystem::path folder;
  std::filesystem::path executable;
  std::string error;  // empty when the layout was made
  // The command line that starts the executable with no arguments.
  std::wstring command_line() const { return L"\"" + executable.wstring() + L"\""; }
};

// Makes <output folder>\host_layouts\<name> afresh. `app_library`, when not
// empty, is copied to data\app.so; with Assets::kCopy the output folder's
// data\plovren_assets comes along. Test helper DLLs stay out, as they do in
// the package.
HostLayout LayOutHost(const std::wstring& name, const std::filesystem::path& app_library, Assets assets);
