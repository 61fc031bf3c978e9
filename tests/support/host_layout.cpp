/*
 * Builds a fresh folder holding the host executable, its DLLs and the chosen data, copied from the
 * folder of the running test. Steps run in order and report through layout.error, which the caller
 * checks before using the result.
 */
#include "host_layout.h"

#include <windows.h>

#include <system_error>

namespace fs = std::filesystem;

fs::path OutputFolder() {
  wchar_t path[MAX_PATH];
  // A null module means the running executable, so the result doesn't depend on the working
  // directory.
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(std::wstring(path, length)).parent_path();
}

namespace {

// Looks at the file name alone, case-sensitively; a folder called test has no effect.
bool IsTestHelper(const fs::path& file) { return file.filename().wstring().find(L"test") != std::wstring::npos; }

}  // namespace

HostLayout LayOutHost(const std::wstring& name, const fs::path& app_library, Assets assets) {
  const fs::path source = OutputFolder();
  HostLayout layout;
  layout.folder = source / L"host_layouts" / name;
  layout.executable = layout.folder / L"korvel_ai_hid_plugin.exe";
  std::error_code error;
  fs::remove_all(layout.folder, error);
  fs::create_directories(layout.folder / L"data", error);
  if (error) {
    layout.error = "cannot make " + layout.folder.string() + ": " + error.message();
    return layout;
  }
  auto copy = [&](const fs::path& from, const fs::path& to, fs::copy_options options) {
    // After a failure later copies are skipped, so the message names the first copy that failed.
    if (!layout.error.empty()) return;
    fs::copy(from, to, options, error);
    if (error) layout.error = "cannot copy " + from.string() + ": " + error.message();
  };
  copy(source / L"korvel_ai_hid_plugin.exe", layout.executable, fs::copy_options::none);
  // Doesn't descend into subfolders, so earlier layouts under host_layouts are not picked up.
  fs::directory_iterator files(source, error);
  if (error) layout.error = "cannot list " + source.string() + ": " + error.message();
  for (const auto& entry : files) {
    if (entry.path().extension() == L".dll" && !IsTestHelper(entry.path()))
      copy(entry.path(), layout.folder / entry.path().filename(), fs::copy_options::none);
  }
  if (!app_library.empty()) copy(app_library, layout.folder / L"data" / L"app.so", fs::copy_options::none);
  // Without the recursive option fs::copy would leave out the subfolders.
  if (assets == Assets::kCopy)
    copy(source / L"data" / L"plovren_assets", layout.folder / L"data" / L"plovren_assets",
         fs::copy_options::recursive);
  return layout;
}
