#pragma once
// The key-value preference store.
//
// The pairs live in one JSON object in a file of the user's application-data
// folder:
//   Windows  %APPDATA%\korvel_ai_hid_plugin\preferences.json
//   Linux    $XDG_CONFIG_HOME/korvel_ai_hid_plugin/preferences.json,
//            else ~/.config/korvel_ai_hid_plugin/preferences.json
// The environment variable PLOVREN_PREFERENCES_FILE names another file (for
// running the product against a prepared store); set_file_path() overrides
// both (for tests).
//
// The store has one process-wide instance. instance() reads the file once, on
// a worker thread, into memory; requests made while that load is pending wait
// for the same load, and later ones get the loaded instance at once. A missing
// file is an empty store. A file that cannot be read, is larger than 4 MiB
// (it is then not read at all) or is not a JSON object fails the load
// (PreferenceLoadError); the failed attempt is forgotten, so
// the next request reads the file again, and the file is left as it is.
//
// Reads are synchronous and only look at the in-memory copy. Everything here
// runs on the UI loop's thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "plovren/task.h"
#include "plovren_toolkit/preference_error.h"

namespace plovren {

class Preferences {
 public:
  // The process-wide store, loaded on the first request.
  static Task<std::shared_ptr<Preferences>> instance();

  // Points the store at another file and forgets a loaded instance, so that
  // the next instance() reads that file. Must not be called during a load.
  static void set_file_path(std::filesystem::path path);
  // The file the next load reads: set_file_path(), else the environment
  // variable, else default_file_path().
  static std::filesystem::path file_path();
  // The file in the user's application-data folder; throws
  // PreferenceLoadError when the system names no such folder.
  static std::filesystem::path default_file_path();

  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Typed reads: absent when the key is missing (or holds null); a value of
  // another type throws PreferenceTypeError.
  std::optional<std::string> get_string(std::string_view key) const;
  std::optional<std::int64_t> get_int(std::string_view key) const;
  std::optional<double> get_double(std::string_view key) const;  // integers count as numbers
  std::optional<bool> get_bool(std::string_view key) const;
  bool contains(std::string_view key) const;

  // Writes change memory and then the file (written whole to a temporary file
  // and renamed over the old one, so a failed write leaves the old file).
  // Throw PreferenceLoadError when the file cannot be written; memory is then
  // unchanged. The application itself never writes.
  void set_string(std::string_view key, std::string_view value);
  void set_int(std::string_view key, std::int64_t value);
  void remove(std::string_view key);

  // The file this instance was loaded from.
  const std::filesystem::path& path() const { return path_; }

 private:
  struct PendingLoad;
  struct Registry;
  static Registry& registry();
  Preferences(std::filesystem::path path, nlohmann::json values);
  static Task<void> load(std::shared_ptr<PendingLoad> pending, std::filesystem::path path);
  const nlohmann::json* find(std::string_view key) const;
  void write(nlohmann::json values);

  std::filesystem::path path_;
  nlohmann::json values_;  // always an object
};

}  // namespace plovren
