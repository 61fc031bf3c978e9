/*
 * Creates a uniquely named folder, points the preference store at a preferences.json in it that
 * does not exist until something writes it, and deletes the folder at the end.
 */
#include "temp_preference_file.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "plovren_toolkit/preferences.h"

TempPreferenceFile::TempPreferenceFile() {
  static std::atomic<int> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The counter keeps two objects apart when the clock gives both the same stamp.
  folder_ = std::filesystem::temp_directory_path() /
            ("plovren-preferences-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(folder_);
  path_ = folder_ / "preferences.json";
  plovren::Preferences::set_file_path(path_);
}

TempPreferenceFile::~TempPreferenceFile() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(folder_, ignored);
}

void TempPreferenceFile::write(std::string_view text) const {
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string TempPreferenceFile::read() const {
  std::ifstream in(path_, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
