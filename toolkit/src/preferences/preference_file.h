#pragma once
// Where the preference file lives and how it is read and written. Blocking
// file I/O: the store calls read_preference_file on a worker thread.

#include <filesystem>

#include <nlohmann/json.hpp>

namespace plovren::preference_file {

// The application-data location (see preferences.h); throws
// PreferenceLoadError when the system names no such folder.
std::filesystem::path default_path();

// The file named by PLOVREN_PREFERENCES_FILE, or an empty path.
std::filesystem::path path_from_environment();

// The JSON object stored in the file; an empty object when there is no file.
// Throws PreferenceLoadError when the file cannot be read, is larger than
// 4 MiB or holds anything but a JSON object.
nlohmann::json read(const std::filesystem::path& path);

// Replaces the file by one holding values, through a temporary file in the
// same folder. Throws PreferenceLoadError on failure.
void write(const std::filesystem::path& path, const nlohmann::json& values);

}  // namespace plovren::preference_file
