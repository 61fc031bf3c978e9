#pragma once
// The engine's start parameters as the host fills them.

#include <string>
#include <vector>

struct EngineProject {
  std::wstring asset_folder;
  std::wstring icu_data_path;
  std::wstring app_library_path;
  std::vector<std::string> entry_arguments;  // UTF-8

  // The project for a base folder: <base>\plovren_assets, <base>\icudtl.dat, <base>\app.so.
  static EngineProject FromBaseFolder(const std::wstring& base) {
    return {base + L"\\plovren_assets", base + L"\\icudtl.dat", base + L"\\app.so", {}};
  }
};
