#pragma once
// A preference file in a fresh folder of its own, which the store is pointed
// at for the lifetime of the object; the folder is removed afterwards.

#include <filesystem>
#include <string_view>

class TempPreferenceFile {
 public:
  TempPreferenceFile();
  ~TempPreferenceFile();
  TempPreferenceFile(const TempPreferenceFile&) = delete;
  TempPreferenceFile& operator=(const TempPreferenceFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& folder() const { return folder_; }
  // Replaces the file's bytes.
  void write(std::string_view text) const;
  std::string read() const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};
