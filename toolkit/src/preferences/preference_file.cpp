#include "preference_file.h"

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "plovren_toolkit/preference_error.h"

#ifdef _WIN32
#include <stdlib.h>  // _wgetenv
#endif

namespace plovren::preference_file {

namespace {

constexpr const char* kAppFolder = "korvel_ai_hid_plugin";
constexpr const char* kFileName = "preferences.json";
// The store holds a few short values. A file past this is not read at all,
// so that a huge or endless one cannot take the process's memory.
constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;

#ifdef _WIN32
std::filesystem::path environment_path(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}
#else
std::filesystem::path environment_path(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}
#endif

std::filesystem::path data_folder() {
#ifdef _WIN32
  // The roaming application-data folder of the user's profile.
  return environment_path(L"APPDATA");
#else
  // XDG asks to ignore a relative XDG_CONFIG_HOME.
  auto folder = environment_path("XDG_CONFIG_HOME");
  if (!folder.empty() && folder.is_absolute()) return folder;
  auto home = environment_path("HOME");
  return home.empty() ? std::filesystem::path() : home / ".config";
#endif
}

// UTF-8 on every platform: path::string() throws on Windows for names outside
// the ANSI code page, and user folders often have such names.
std::string describe(const std::filesystem::path& path) {
  auto text = path.u8string();
  return "preference file " + std::string(text.begin(), text.end());
}

}  // namespace

std::filesystem::path default_path() {
  auto folder = data_folder();
  if (folder.empty()) throw PreferenceLoadError("no application-data folder to hold the preference file");
  return folder / kAppFolder / kFileName;
}

std::filesystem::path path_from_environment() {
#ifdef _WIN32
  return environment_path(L"PLOVREN_PREFERENCES_FILE");
#else
  return environment_path("PLOVREN_PREFERENCES_FILE");
#endif
}

nlohmann::json read(const std::filesystem::path& path) {
  std::error_code error;
  auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return nlohmann::json::object();
  if (error) throw PreferenceLoadError(describe(path) + ": " + error.message());
  if (status.type() != std::filesystem::file_type::regular) {
    throw PreferenceLoadError(describe(path) + " is not a regular file");
  }
  const auto too_large = [&] { return PreferenceLoadError(describe(path) + " is larger than 4 MiB"); };
  const auto size = std::filesystem::file_size(path, error);
  if (!error && size > kMaxFileSize) throw too_large();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PreferenceLoadError("cannot open " + describe(path));
  // Read in bounded steps as well: the file may grow after its size was seen.
  std::string text;
  char chunk[16 * 1024];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileSize) throw too_large();
  }
  if (in.bad()) throw PreferenceLoadError("cannot read " + describe(path));
  // A damaged file is reported, not repaired: the user's values may still be
  // recoverable from it by hand.
  auto values = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (values.is_discarded()) throw PreferenceLoadError(describe(path) + " is not valid JSON");
  if (!values.is_object()) throw PreferenceLoadError(describe(path) + " does not hold a JSON object");
  return values;
}

void write(const std::filesystem::path& path, const nlohmann::json& values) {
  std::error_code error;
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) throw PreferenceLoadError("cannot create the folder of " + describe(path) + ": " + error.message());
  }
  auto temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << values.dump(2) << '\n';
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temporary, error);
      throw PreferenceLoadError("cannot write " + describe(path));
    }
  }
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw PreferenceLoadError("cannot replace " + describe(path) + ": " + error.message());
  }
}

}  // namespace plovren::preference_file
